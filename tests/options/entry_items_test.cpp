// A device entry's items: what the stand-in, the software board and the SDR all read.
#include "options/entry_items.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace zelvoran::options {
namespace {

// Items as "key=value", "key" for one without '='.
std::vector<std::string> Items(std::string_view entry, std::string_view kind) {
  EntryItems items(entry, kind);
  std::vector<std::string> read;
  EntryItem item;
  while (items.Next(item)) {
    std::string text(item.key);
    if (item.keyed) text.append("=").append(item.value);
    read.push_back(std::move(text));
  }
  return read;
}

TEST(EntryItemsTest, ItemsAfterTheKindWithBlanksCut) {
  using V = std::vector<std::string>;
  const struct {
    const char* entry;
    bool ofKind;
    V items;
  } cases[] = {
      {"sim", true, {}},
      {" sim\t", true, {}},
      {"sim,speed=60", true, {"speed=60"}},
      {" sim , speed = 60 ,\tscenario=/a b/c ", true, {"speed=60", "scenario=/a b/c"}},
      {"sim,", true, {""}},  // an empty item is there for the device to refuse
      {"sim,,speed=1", true, {"", "speed=1"}},
      {"sim,speed", true, {"speed"}},
      {"sim,a=b=c", true, {"a=b=c"}},
      {"simple,speed=1", false, {}},
      {"dsp,speed=1", false, {}},
      {"/dev/ttyS0", false, {}},
      {"", false, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EntryItems(c.entry, "sim").OfKind(), c.ofKind) << c.entry;
    EXPECT_EQ(Items(c.entry, "sim"), c.items) << c.entry;
  }
}

TEST(EntryItemsTest, AValueMayRunOnToTheEndWithItsCommas) {
  EntryItems items("sdr,dial=7150, device = driver=rtlsdr,serial=01 ", "sdr");
  EntryItem item;
  ASSERT_TRUE(items.Next(item));
  EXPECT_EQ(item.key, "dial");
  ASSERT_TRUE(items.Next(item));
  EXPECT_EQ(item.key, "device");
  EXPECT_EQ(items.ValueToTheEnd(), "driver=rtlsdr,serial=01");
  EXPECT_FALSE(items.Next(item));

  EntryItems bare("sdr,device", "sdr");
  ASSERT_TRUE(bare.Next(item));
  EXPECT_EQ(bare.ValueToTheEnd(), "");  // no '=': no value, not the item's own name
}

}  // namespace
}  // namespace zelvoran::options
