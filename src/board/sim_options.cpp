// Reads the options of the board stand-in's port entry.
#include "board/sim_options.h"

#include "options/entry_items.h"

namespace zelvoran::board {

bool IsSimDevice(std::string_view device) {
  return options::EntryItems(device, "sim").OfKind();
}

std::optional<SimOptions> ParseSimOptions(std::string_view device) {
  options::EntryItems items(device, "sim");
  if (!items.OfKind()) return std::nullopt;
  SimOptions options;
  options::EntryItem item;
  while (items.Next(item)) {
    if (!item.keyed) return std::nullopt;
    if (item.key == "speed") {
      if (options::ReadDecimal(item.value, kSimSpeeds, options.speed)) return std::nullopt;
    } else if (item.key == "scenario" && !item.value.empty()) {
      options.scenarioFile = std::string(item.value);
    } else {
      return std::nullopt;
    }
  }
  return options;
}

}  // namespace zelvoran::board
