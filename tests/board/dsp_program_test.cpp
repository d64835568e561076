// The board stand-in's stream, heard through the receiver's own decoder and time base.
#include "board/dsp_program.h"

#include <gtest/gtest.h>

#include "link/commands.h"
#include "support/hub_fixture.h"
#include "support/scripted_device.h"

namespace zelvoran::board {
namespace {

struct CountingHub : zelvoran::testing::HubFixture {
  void RunBoard(DspProgram& board, int ms) {
    std::vector<uint8_t> line;
    for (int i = 0; i < ms; ++i) {
      line.clear();
      board.RunMillisecond(line);
      for (uint8_t b : line) {
        const uint8_t before = s().RxState;
        receiver.Decode(&b, 1);
        if (before == kRxRaw && s().RxState == kRxRaw && b != 0xDB) ++samples;
      }
    }
  }
  int samples = 0;
};

BoardSetup BoardAt(int64_t startMs) {
  BoardSetup setup;
  setup.startMs = startMs;
  setup.codecPhaseSamples = 1234.75;
  return setup;
}

TEST(DspProgramTest, StreamKeepsTheBoardsUtcSecondAndOneSamplePerMillisecond) {
  CountingHub hub;
  DspProgram board(BoardAt(43'199'000));  // 11:59:59.000
  hub.RunBoard(board, 3000);
  EXPECT_EQ(hub.samples, 3000);
  EXPECT_EQ(hub.view.Last("TimeEdit"), "12:00:01");
  EXPECT_EQ(hub.s().PpsTime, 43201);
  EXPECT_EQ(hub.s().PpsSampleOffset, 1234);
  EXPECT_EQ(hub.s().PpsFraction, 0.75L);
  EXPECT_EQ(hub.view.Last("Label1"), "PPS level=78%");
  EXPECT_EQ(hub.view.Last("dBEdit"), "20.00");
  // The raw sample just before the next edge stands for 12:00:01.999, less the fixed delay.
  EXPECT_EQ(hub.receiver.lastTimeMs(), 43'201'999 - 31);
}

TEST(DspProgramTest, MidnightWrapsTheSecondIntoTheNewDay) {
  CountingHub hub;
  DspProgram board(BoardAt(86'399'000));
  hub.RunBoard(board, 1500);
  EXPECT_EQ(hub.view.Last("TimeEdit"), "00:00:00");
}

TEST(DspProgramTest, ObeysGainThresholdPolarityAndCoefficientCommands) {
  zelvoran::testing::ScriptedPort port;
  SendGain(port.s, port.ports, 10);
  SendThreshold(port.s, port.ports, 12.5L);
  SendPpsPolarity(port.s, port.ports, true);
  SendCoefficient(port.s, port.ports, 0, -0.5L);  // its body holds 0xC0: escaped on the line
  SendCoefficient(port.s, port.ports, 15, 0.999999L);
  DspProgram board(BoardAt(0));
  board.Receive(port.device->sent.data(), port.device->sent.size());
  EXPECT_EQ(board.gain(), 10);
  EXPECT_EQ(board.thresholdQuarterDb(), 50);
  EXPECT_TRUE(board.ppsInverted());
  EXPECT_EQ(board.coefficients()[0], -4194304);
  EXPECT_EQ(board.coefficients()[15], 8388599);

  CountingHub hub;
  hub.RunBoard(board, 2000);
  EXPECT_EQ(hub.view.Last("dBEdit"), "35.00");  // 20 dB of noise plus 10 steps of 1.5 dB
}

TEST(DspProgramTest, WrongPolarityTimesTheTrailingEdge) {
  DspProgram board(BoardAt(10'000));
  const uint8_t inverted[] = {0xC0, 0x02, 0x01};
  board.Receive(inverted, sizeof inverted);
  CountingHub hub;
  hub.RunBoard(board, 1050);
  EXPECT_EQ(hub.s().PpsTime, -1);  // the edge at 11.000 s is not seen yet
  hub.RunBoard(board, 100);
  EXPECT_EQ(hub.s().PpsTime, 11);  // it arrives with the pulse's end, 100 ms late
}

}  // namespace
}  // namespace zelvoran::board
