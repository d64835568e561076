// Command frames as the board receives them, and the values the senders record.
#include "link/commands.h"

#include <gtest/gtest.h>

#include "link/frame_codec.h"
#include "support/scripted_device.h"

namespace zelvoran {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(CommandsTest, ThresholdInQuarterDecibelsRoundedToEven) {
  const std::pair<long double, uint8_t> cases[] = {{15, 0x3C},    {8.25L, 0x21}, {23.75L, 0x5F},
                                                   {15.125L, 60}, {15.375L, 62}, {64, 0x00},
                                                   {12.5L, 50}};
  for (const auto& [db, byte] : cases)
    EXPECT_EQ(ThresholdByte(db), byte) << static_cast<double>(db);
}

TEST(CommandsTest, CoefficientAsA24BitFraction) {
  const struct {
    long double value;
    Bytes bytes;
  } cases[] = {{0.5L, {0x40, 0x00, 0x00}},      {-0.25L, {0xE0, 0x00, 0x00}},
               {0.999999L, {0x7F, 0xFF, 0xF7}}, {0, {0x00, 0x00, 0x00}},
               {1.0L, {0x80, 0x00, 0x00}},      {-0.5L, {0xC0, 0x00, 0x00}},
               {0.3L, {0x26, 0x66, 0x66}},      {-0.3L, {0xD9, 0x99, 0x9A}}};
  for (const auto& c : cases) {
    const CoefficientBytes b = CoefficientToBytes(c.value);
    EXPECT_EQ((Bytes{b.high, b.middle, b.low}), c.bytes) << static_cast<double>(c.value);
  }
}

TEST(CommandsTest, FramesOnTheLineAndRecordedValues) {
  testing::ScriptedPort port;
  SendThreshold(port.s, port.ports, 12.5L);
  EXPECT_EQ(port.s.Threshold, 12.5L);
  SendGain(port.s, port.ports, 3);
  EXPECT_EQ(port.s.CodecGain, 3);
  SendGain(port.s, port.ports, 15);
  SendPpsPolarity(port.s, port.ports, true);
  SendPpsPolarity(port.s, port.ports, false);
  SendCoefficient(port.s, port.ports, 5, 0.5L);
  SendCoefficient(port.s, port.ports, 0, -0.5L);
  EXPECT_EQ(port.device->sent, (Bytes{0xC0, 0x01, 0x32, 0xC0, 0x00, 0x03, 0xC0, 0x00, 0x0F, 0xC0,
                                      0x02, 0x01, 0xC0, 0x02, 0x00, 0xC0, 0x03, 0x05, 0x40, 0x00,
                                      0x00, 0xC0, 0x03, 0x00, 0xDB, 0xDC, 0x00, 0x00}));
}

TEST(CommandsTest, ACoefficientSetGoesWholeOrNotAtAll) {
  testing::ScriptedPort port;
  port.s.CommId = -1;                             // no port: frames stay in the ring
  const std::vector<long double> set(16, -0.5L);  // 16 frames of 7 bytes: C0 03 i DB DC 00 00
  const Bytes filler = {0x01, 0x3C};
  for (int i = 0; i < 49; ++i) SendFrame(port.s, port.ports, filler.data(), 2);  // 108 free
  const uint16_t head = port.s.TxHead;
  EXPECT_FALSE(SendCoefficients(port.s, port.ports, set));
  EXPECT_EQ(port.s.TxHead, head);  // not one frame of the set
  port.s.CommId = 0;  // a port: the ring is pumped to make room, then the whole set goes
  EXPECT_TRUE(SendCoefficients(port.s, port.ports, set));
  ASSERT_EQ(port.device->sent.size(), 49u * 3 + 16 * 7);
  const Bytes last(port.device->sent.end() - 7, port.device->sent.end());
  EXPECT_EQ(last, (Bytes{0xC0, 0x03, 0x0F, 0xDB, 0xDC, 0x00, 0x00}));
}

}  // namespace
}  // namespace zelvoran
