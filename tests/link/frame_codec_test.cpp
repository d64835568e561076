// Framing both ways: frames as they leave the ring, and the decoder's routing of bytes.
#include "link/frame_codec.h"

#include <gtest/gtest.h>

#include <random>

#include "support/scripted_device.h"

namespace zelvoran {
namespace {

using Bytes = std::vector<uint8_t>;

// Every byte value, sent by one side and read back by the other's escaping, is itself again;
// only the frame start begins a frame.
TEST(FrameEscapeTest, EveryByteComesBackThroughTheEscapingAndOnlyOneFrameStarts) {
  Bytes body(256);
  for (int i = 0; i < 256; ++i) body[i] = static_cast<uint8_t>(i);
  Bytes line;
  EncodeFrame(body.data(), body.size(), [&line](uint8_t b) { line.push_back(b); });
  ASSERT_EQ(line.size(), EncodedFrameLength(body.data(), body.size()));
  EXPECT_EQ(line.size(), 1 + 256 + 2u);
  Bytes read;
  int frameStarts = 0;
  bool escaped = false;
  for (uint8_t b : line) {
    switch (Unescape(b, escaped)) {
      case LineByte::FrameStart:
        ++frameStarts;
        break;
      case LineByte::Escape:
        break;
      case LineByte::Data:
        read.push_back(b);
        break;
    }
  }
  EXPECT_EQ(frameStarts, 1);
  EXPECT_EQ(read, body);
}

// The raw stream's scan finds the first special byte wherever it stands: in a block of 64, of
// 16, or in the tail after the last whole block.
TEST(FrameByteScanTest, FindsTheFirstFrameStartOrEscapeAtEveryPlace) {
  for (size_t length = 0; length <= 200; ++length) {
    Bytes raw(length);
    for (size_t k = 0; k < length; ++k) raw[k] = static_cast<uint8_t>((k * 37 + 11) % 0xC0);
    ASSERT_EQ(FindFrameByte(raw.data(), length), length) << length;
    for (size_t at = 0; at < length; ++at) {
      for (uint8_t special : {kFrameStart, kEscape}) {
        Bytes line = raw;
        line[at] = special;
        if (at + 1 < length) line[length - 1] = kFrameStart;  // a later one does not count
        ASSERT_EQ(FindFrameByte(line.data(), length), at) << length << " " << at;
      }
    }
  }
}

TEST(SendFrameTest, EscapesTheBodyOnTheLine) {
  testing::ScriptedPort port;
  const struct {
    Bytes body;
    Bytes line;
  } cases[] = {{{0x01, 0x3C}, {0xC0, 0x01, 0x3C}},
               {{0x03, 0x05, 0xC0, 0x00, 0xDB}, {0xC0, 0x03, 0x05, 0xDB, 0xDC, 0x00, 0xDB, 0xDD}},
               {{}, {0xC0}}};
  for (const auto& c : cases) {
    port.device->sent.clear();
    SendFrame(port.s, port.ports, c.body.data(), static_cast<uint8_t>(c.body.size()));
    EXPECT_EQ(port.device->sent, c.line);
  }
}

TEST(SendFrameTest, WithoutAPortFramesWaitInTheRingAndLeaveWithTheNextPump) {
  testing::ScriptedPort port;
  const int16_t id = port.s.CommId;
  port.s.CommId = -1;
  const Bytes body = {0x02, 0x01};
  for (int i = 0; i < 3; ++i) SendFrame(port.s, port.ports, body.data(), 2);
  EXPECT_TRUE(port.device->sent.empty());
  port.s.CommId = id;
  PumpTx(port.s, port.ports);
  EXPECT_EQ(port.device->sent, (Bytes{0xC0, 0x02, 0x01, 0xC0, 0x02, 0x01, 0xC0, 0x02, 0x01}));
}

TEST(SendFrameTest, AFrameThatDoesNotFitWholeIsNotQueued) {
  testing::ScriptedPort port;
  port.s.CommId = -1;
  const Bytes body = {0x03, 0x00, 0xC0, 0xC0, 0xC0};  // 9 bytes on the line
  int queued = 0;
  while (SendFrame(port.s, port.ports, body.data(), 5)) ++queued;
  EXPECT_EQ(queued, 255 / 9);
  const Bytes small = {0x01, 0x3C};  // 3 bytes still fit into the 3 free slots
  EXPECT_TRUE(SendFrame(port.s, port.ports, small.data(), 2));
  EXPECT_FALSE(SendFrame(port.s, port.ports, small.data(), 2));
}

// A ring filled while no port was open must not stay full for ever once one is: the next
// frame pumps before it decides that it does not fit.
TEST(SendFrameTest, AFullRingDrainsWithTheNextFrameOnceAPortIsOpen) {
  testing::ScriptedPort port;
  const int16_t id = port.s.CommId;
  port.s.CommId = -1;
  const Bytes body = {0x01, 0x3C};
  int queued = 0;
  while (SendFrame(port.s, port.ports, body.data(), 2)) ++queued;
  EXPECT_EQ(queued, 255 / 3);
  port.s.CommId = id;
  EXPECT_TRUE(SendFrame(port.s, port.ports, body.data(), 2));
  EXPECT_EQ(port.device->sent.size(), 3u * (queued + 1));
  EXPECT_EQ(port.s.TxHead, port.s.TxTail);
}

TEST(PumpTxTest, WritesOnlyWhatTheTransmitQueueHasRoomFor) {
  testing::ScriptedPort port;
  port.device->accept = 0;  // the line is busy: bytes stay in the port's queue
  const Bytes body(200, 0x11);
  SendFrame(port.s, port.ports, body.data(), 200);
  SendFrame(port.s, port.ports, body.data(), 50);
  ComStat status;
  port.ports.GetCommError(port.s.CommId, &status);
  EXPECT_EQ(status.cbOutQue, 252);  // 201 + 51 bytes: the queue holds 256
  port.device->accept = 1000;
  const Bytes more(10, 0x22);
  SendFrame(port.s, port.ports, more.data(), 10);
  port.device->Writable();
  PumpTx(port.s, port.ports);
  EXPECT_EQ(port.device->sent.size(), 201u + 51u + 11u);
}

// Records what the decoder hands to each handler, with the RxState it was handed in.
struct RecordingHandlers {
  explicit RecordingHandlers(ReceiverState& state) : s(state) {}
  void RawSample(uint8_t b) { calls.push_back("raw " + std::to_string(b)); }
  void RawSamples(const uint8_t* b, size_t n) {
    for (size_t i = 0; i < n; ++i) RawSample(b[i]);
  }
  void NmeaMessageByte(uint8_t b) { Message("nmea", b); }
  void DetectMessageByte(uint8_t b) { Message("detect", b); }
  void PpsMessageByte(uint8_t b) { Message("pps", b); }
  void Message(const char* kind, uint8_t b) {
    calls.push_back(std::string(kind) + " " + std::to_string(s.RxState) + " " + std::to_string(b));
  }
  ReceiverState& s;
  std::vector<std::string> calls;
};

std::vector<std::string> Decode(ReceiverState& s, const Bytes& bytes) {
  RecordingHandlers handlers(s);
  DecodeBytes(s, bytes.data(), bytes.size(), handlers);
  return handlers.calls;
}

TEST(DecoderTest, RoutesBytesByState) {
  using V = std::vector<std::string>;
  const struct {
    Bytes in;
    V out;
  } cases[] = {
      {{0xC0, 0x02, 0x00, 0x12, 0x34, 0x56, 0x07},
       {"pps 30 0", "pps 31 18", "pps 32 52", "pps 33 86", "raw 7"}},
      {{0xC0, 0x07, 0x55}, {"raw 85"}},                    // 7 is no message type
      {{0xDB, 0xDC, 0xDB, 0xDD}, {"raw 192", "raw 219"}},  // escaped samples
      {{0xDB, 0x41}, {"raw 65"}},                          // a malformed escape passes the byte
      {{0xC0, 0x00, 0x11, 0xC0, 0x01, 0x01, 0x02, 0x03, 0x04},
       {"nmea 10 17", "detect 20 1", "detect 21 2", "detect 22 3", "detect 23 4"}},
  };
  for (const auto& c : cases) {
    ReceiverState s;
    EXPECT_EQ(Decode(s, c.in), c.out);
  }
}

TEST(DecoderTest, ShiftRegisterHoldsTheLatestFourDataBytes) {
  ReceiverState s;
  Decode(s, {0xC0, 0x02, 0x00, 0x12, 0x34, 0x56});
  EXPECT_EQ(s.RxShift, 0x00123456u);  // body byte 1 on top
  Decode(s, {0x01, 0x02, 0x03, 0x04, 0x05, 0x06});
  EXPECT_EQ(s.RxShift, 0x03040506u);
  Decode(s, {0x07, 0xDB, 0xDC});
  EXPECT_EQ(s.RxShift, 0x050607C0u);
}

// A stream of every kind of frame: whole messages, escapes in their bodies, unknown types,
// frames cut short by the next frame start, escapes before a frame start, raw runs long and
// short. Decoded in pieces of every size it must give what DecodeByte gives a byte at a time,
// with the same state after it.
TEST(DecoderTest, PiecesOfAnySizeDecodeAsSingleBytes) {
  std::mt19937 random(7);
  Bytes line;
  for (int frame = 0; frame < 400; ++frame) {
    const int raw = std::uniform_int_distribution<int>(0, frame % 5 == 0 ? 200 : 9)(random);
    for (int k = 0; k < raw; ++k) {
      EscapeByte(static_cast<uint8_t>(random()), [&line](uint8_t b) { line.push_back(b); });
    }
    const uint8_t kinds[] = {kLevelMessage, kDetectionMessage, kPpsMessage, 3, 0xDB, 0xC0};
    Bytes body = {kinds[random() % 6]};
    const int length = random() % 8 == 0 ? static_cast<int>(random() % 4) : 4;
    for (int k = 0; k < length; ++k) {
      body.push_back(random() % 6 == 0 ? (random() % 2 == 0 ? 0xC0 : 0xDB)
                                       : static_cast<uint8_t>(random()));
    }
    if (random() % 10 == 0) line.push_back(kEscape);  // left pending before the frame start
    if (random() % 4 == 0) {
      line.push_back(kFrameStart);
      line.insert(line.end(), body.begin(), body.end());  // unescaped: frame bytes inside
    } else {
      EncodeFrame(body.data(), body.size(), [&line](uint8_t b) { line.push_back(b); });
    }
  }
  ReceiverState single;
  RecordingHandlers byByte(single);
  for (const uint8_t b : line) DecodeByte(single, b, byByte);
  for (const size_t piece : {size_t{1}, size_t{2}, size_t{5}, size_t{6}, size_t{7}, size_t{63},
                             size_t{64}, size_t{65}, size_t{1000}, line.size()}) {
    ReceiverState s;
    RecordingHandlers handlers(s);
    for (size_t at = 0; at < line.size(); at += piece) {
      DecodeBytes(s, line.data() + at, std::min(piece, line.size() - at), handlers);
    }
    EXPECT_EQ(handlers.calls, byByte.calls) << "pieces of " << piece;
    EXPECT_EQ(s.RxShift, single.RxShift);
    EXPECT_EQ(s.RxState, single.RxState);
    EXPECT_EQ(s.RxEscape, single.RxEscape);
  }
}

TEST(DecoderTest, EscapeBeforeAFrameStartStaysForTheTypeByte) {
  ReceiverState s;
  // 0xDB then 0xC0 starts a frame; the still-set escape turns 0xDC into 0xC0, no type.
  EXPECT_EQ(Decode(s, {0xDB, 0xC0, 0xDC, 0x42}), (std::vector<std::string>{"raw 66"}));
}

}  // namespace
}  // namespace zelvoran
