// What the receiver tells its SDR: the orders' text read back as written, its bad lines left
// out, and the out= folder of a port entry found as the device finds it.
#include "sdr/ionogram_orders.h"

#include <gtest/gtest.h>

namespace zelvoran::sdr {
namespace {

TEST(IonogramOrders, ReadBackAsWritten) {
  const IonogramOrders orders{"/home/me/.local/state/zelvoran/ionograms",
                              {{"Inskip", 300, 12.345678901, 100e3},
                               {"", 600, 0, 125e3},
                               {"Two words\nand a line", 450, 449.999999, 100e3}}};
  const IonogramOrders back = ParseIonogramOrders(IonogramOrdersText(orders));
  EXPECT_EQ(back.folder, orders.folder);
  ASSERT_EQ(back.sounders.size(), 3u);
  EXPECT_EQ(back.sounders[0], orders.sounders[0]);  // every bit of the chirp time
  EXPECT_EQ(back.sounders[1], orders.sounders[1]);
  EXPECT_EQ(back.sounders[2].name, "Two words and a line");  // a name stays on its line
  EXPECT_TRUE(ParseIonogramOrders("").sounders.empty());
}

TEST(IonogramOrders, LeavesOutLinesThatDoNotRead) {
  const IonogramOrders back = ParseIonogramOrders(
      "sounder=300 12.5 100000 Good\n"
      "sounder=300 300 100000 chirp not within the period\n"
      "sounder=0 1 100000 no period\n"
      "sounder=300 -1 100000 before the period\n"
      "sounder=300 1 0 no rate\n"
      "sounder=300 1,5 100000 a comma\n"
      "sounder=300 nan 100000\n"
      "sounder=300\n"
      "colour=red\n"
      "sounder=60 1 100000\n");
  ASSERT_EQ(back.sounders.size(), 2u);
  EXPECT_EQ(back.sounders[0].chirpS, 12.5);
  EXPECT_EQ(back.sounders[1].periodS, 60);
  EXPECT_EQ(back.sounders[1].name, "");
  EXPECT_EQ(back.folder, "");
}

TEST(IonogramOrders, FindsTheEntrysOutFolder) {
  struct Case {
    const char* entry;
    const char* folder;
  };
  for (const Case& c : {Case{"sdr,input=/b.sigmf-meta,dial=7150,out=/srv/iono", "/srv/iono"},
                        Case{" sdr, out = /srv/iono , dial=7150", "/srv/iono"},
                        Case{"sdr,input=/b.sigmf-meta,dial=7150", ""},
                        // SoapySDR's own arguments take the rest of the entry.
                        Case{"sdr,dial=7150,centre=7.2,device=driver=x,out=/not/ours", ""},
                        Case{"dsp,input=x.wav,out=/srv/iono", ""}, Case{"sdr,out", ""}}) {
    EXPECT_EQ(EntryIonogramFolder(c.entry), c.folder) << c.entry;
  }
}

}  // namespace
}  // namespace zelvoran::sdr
