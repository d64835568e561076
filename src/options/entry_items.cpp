// Reads a device entry's items one at a time.
#include "options/entry_items.h"

#include "platform/device_module.h"

namespace zelvoran::options {
namespace {

bool Blank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && Blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && Blank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

EntryItems::EntryItems(std::string_view entry, std::string_view kind)
    : entry_(entry), ofKind_(EntryKind(entry) == kind) {
  const size_t comma = entry.find(',');
  if (ofKind_ && comma != std::string_view::npos) rest_ = entry.substr(comma);
}

bool EntryItems::Next(EntryItem& item) {
  if (rest_.empty()) return false;
  rest_.remove_prefix(1);  // the comma
  const size_t next = rest_.find(',');
  const std::string_view text = rest_.substr(0, next);
  rest_ = next == std::string_view::npos ? std::string_view{} : rest_.substr(next);
  const size_t equals = text.find('=');
  item.text = Trim(text);
  item.keyed = equals != std::string_view::npos;
  item.key = Trim(text.substr(0, equals));
  item.value = item.keyed ? Trim(text.substr(equals + 1)) : std::string_view{};
  valueAt_ =
      item.keyed ? static_cast<size_t>(text.data() + equals + 1 - entry_.data()) : entry_.size();
  return true;
}

std::string_view EntryItems::ValueToTheEnd() {
  rest_ = {};
  return Trim(entry_.substr(valueAt_));
}

}  // namespace zelvoran::options
