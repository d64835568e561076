// The options of a [ports] entry that names one of our devices: comma-separated KEY=VALUE
// items after its kind, "sim,speed=60, scenario=/home/me/sounders.txt". Blanks around the
// kind, a key or a value do not count. Every comma begins an item, so an empty one ("sim,",
// "dsp,,input=…") is read as an item without a key, for the device to refuse.
#pragma once

#include <string_view>

namespace zelvoran::options {

struct EntryItem {
  std::string_view text;   // the whole item
  std::string_view key;    // before its '='; the whole item when it has none
  std::string_view value;  // after its '='
  bool keyed = false;      // it has an '='
};

class EntryItems {
 public:
  // The items of `entry` after its kind; none when the entry names another kind.
  EntryItems(std::string_view entry, std::string_view kind);

  bool OfKind() const { return ofKind_; }

  // The next item; false when none is left.
  bool Next(EntryItem& item);

  // The last item's value run on to the end of the entry, commas and all, for a value that
  // holds commas of its own (SoapySDR's arguments). No item is left after it.
  std::string_view ValueToTheEnd();

 private:
  std::string_view entry_;
  std::string_view rest_;  // from the comma before the next item on
  size_t valueAt_ = 0;     // where the last item's value begins in entry_
  bool ofKind_ = false;
};

}  // namespace zelvoran::options
