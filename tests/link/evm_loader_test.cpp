// The loader against a scripted board and against the board stand-in, on a fake tick clock.
#include "link/evm_loader.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "board/board_device.h"
#include "link/cld_writer.h"
#include "link/coff.h"
#include "support/scripted_device.h"
#include "support/temp_dir.h"

namespace zelvoran {
namespace {

using Bytes = std::vector<uint8_t>;

// Ticks that pass only while the loader pumps messages: a wait of n ticks is n passes.
struct FakeTicks : TickCounter, MessagePump {
  uint32_t Ticks() override { return now; }
  void ProcessMessages() override {
    ++now;
    ++pumped;
  }
  bool Terminated() const override { return false; }
  uint32_t now = 65530;  // the waits must survive the counter's wrap
  int pumped = 0;
};

// A board that answers the divider with a break and the start command with a byte.
struct AnsweringDevice : testing::ScriptedDevice {
  size_t Send(const uint8_t* data, size_t count) override {
    const size_t n = ScriptedDevice::Send(data, count);
    if (breakAfter > 0 && sent.size() >= breakAfter && !broke) {
      broke = true;
      events->DeviceBreak();
    }
    if (ackAfter > 0 && sent.size() >= ackAfter && !acked) {
      acked = true;
      Receive({0x06});
    }
    return n;
  }
  size_t breakAfter = 2;
  size_t ackAfter = 0;
  bool broke = false;
  bool acked = false;
};

struct LoaderFixture {
  LoaderFixture() {
    s.CommId = ports.OpenComm("COM1", 8192, 256);
    SerialPorts::BuildCommDCB("COM1 1200,n,8,1", s.CommDcb);
    s.CommDcb.Id = static_cast<uint8_t>(s.CommId);
  }
  int16_t Load(const std::string& file, bool start = true) {
    loader.LoadEvm(file, 57600, start);
    return loader.TakeLoadResult();
  }
  std::string Write(const std::string& name, const Bytes& bytes) {
    const std::string path = dir.File(name);
    testing::WriteFile(path, std::string(bytes.begin(), bytes.end()));
    return path;
  }

  testing::TempDir dir;
  AnsweringDevice* device = nullptr;
  SerialPorts ports{[this](std::string_view) {
    auto d = std::make_unique<AnsweringDevice>();
    device = d.get();
    return d;
  }};
  ReceiverState s;
  FakeTicks clock;
  EvmLoader loader{s, ports, clock, clock};
};

Bytes Field(uint32_t v) {
  return {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
          static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
}

// A file header with the given fields, then `rest`.
Bytes Header(uint32_t magic, int32_t sections, uint32_t optional, const Bytes& rest = {}) {
  Bytes out;
  for (uint32_t v : {magic, static_cast<uint32_t>(sections), 0u, 0u, 0u, optional, 0u}) {
    const Bytes f = Field(v);
    out.insert(out.end(), f.begin(), f.end());
  }
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

TEST(EvmLoaderTest, ResultCodesOfBrokenFiles) {
  LoaderFixture f;
  const Bytes optional(60, 0);
  const struct {
    Bytes file;
    int16_t code;
  } cases[] = {
      {{1, 2, 3}, 2},
      {Header(708, 0, 60), 3},
      {Header(0, 0, 0), 3},  // the magic is checked first
      {Header(709, 0, 0), 4},
      {Header(709, 256, 60, optional), 5},
      {Header(709, 0, 60, Bytes(59, 0)), 6},
      {Header(709, 1, 60, optional), 8},   // no section header follows
      {Header(709, -1, 60, optional), 8},  // a negative count is no count of headers
  };
  for (const auto& c : cases) {
    f.device->broke = false;
    EXPECT_EQ(f.Load(f.Write("t.cld", c.file)), c.code);
  }
  EXPECT_EQ(f.Load(f.dir.File("missing.cld")), 1);
  EXPECT_EQ(LoadResultText(1), "Can't find load file");
  EXPECT_EQ(LoadResultText(11), "COM port in use or not present");
}

TEST(EvmLoaderTest, EveryLoadResetsTheBoardFirst) {
  LoaderFixture f;
  EXPECT_EQ(f.Load(f.dir.File("missing.cld")), 1);
  ASSERT_EQ(f.device->lines.size(), 2u);
  EXPECT_TRUE(f.device->lines[0].dtr && f.device->lines[0].rts);
  EXPECT_FALSE(f.device->lines[1].dtr || f.device->lines[1].rts);
  EXPECT_EQ(f.device->lines[1].baud, 1200u);
  EXPECT_EQ(f.s.CommDcb.Flags, 0x0083);
}

TEST(EvmLoaderTest, RecordsOfOrdinaryLongAndBlockSections) {
  LoaderFixture f;
  CldImage image;
  image.entry = 0x1234;
  std::vector<uint32_t> twenty;
  for (uint32_t i = 0; i < 20; ++i) twenty.push_back(0xFF000000 | i);  // top byte never sent
  image.sections = {{1, 0x0100, twenty},
                    {3, 0x0040, {1, 2, 3, 4, 5, 6}},
                    {0, 0x0010, {}},
                    {2, 0x0020, {0xABCDEF}, true, 3}};
  Bytes expected = {0x00, 0x0A};  // the divider for 57600
  auto record = [&](uint8_t space, uint16_t address, uint16_t count, std::vector<uint32_t> words) {
    for (uint8_t b : {space, static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address),
                      static_cast<uint8_t>(count >> 8), static_cast<uint8_t>(count)}) {
      expected.push_back(b);
    }
    for (uint32_t w : words) {
      for (int shift = 16; shift >= 0; shift -= 8)
        expected.push_back(static_cast<uint8_t>(w >> shift));
    }
  };
  record(1, 0x0100, 8, {twenty.begin(), twenty.begin() + 8});
  record(1, 0x0108, 8, {twenty.begin() + 8, twenty.begin() + 16});
  record(1, 0x0110, 4, {twenty.begin() + 16, twenty.end()});
  record(3, 0x0040, 3, {1, 2, 3, 4, 5, 6});
  record(2, 0x0020, 3, {0xABCDEF, 0xABCDEF, 0xABCDEF});
  for (uint8_t b : {0x04, 0x12, 0x34}) expected.push_back(b);
  f.device->ackAfter = expected.size();  // the board answers once the start command is in
  std::vector<std::string> progress;
  f.loader.SetProgress(
      [&](int sent, int sections) { progress.push_back(DownloadProgressText(sent, sections)); });
  EXPECT_EQ(f.Load(f.Write("p.cld", WriteCld(image))), 0);
  EXPECT_EQ(f.device->sent, expected);
  EXPECT_EQ(f.device->lines.back().baud, 57600u);
  EXPECT_EQ(progress, (std::vector<std::string>{"section 0 of 4 sent", "section 1 of 4 sent",
                                                "section 2 of 4 sent", "section 3 of 4 sent",
                                                "section 4 of 4 sent"}));
}

TEST(EvmLoaderTest, SilentBoardsAndFinishing) {
  LoaderFixture f;
  const std::string file = f.Write("p.cld", WriteCld(CldImage{}));
  f.device->breakAfter = 0;  // no break: the rate step times out
  EXPECT_EQ(f.Load(file), 7);
  f.device->ackAfter = 2;  // a byte is no break either
  EXPECT_EQ(f.Load(file), 7);
  f.device->ackAfter = 0;
  EXPECT_EQ(f.device->lines.back().baud, 1200u);
  f.device->breakAfter = 2;
  f.device->broke = false;
  EXPECT_EQ(f.Load(file), 10);  // all sent, but no answer to the start command
  f.device->broke = false;
  f.device->sent.clear();
  EXPECT_EQ(f.Load(file, false), 0);
  EXPECT_EQ(f.device->sent, (Bytes{0x00, 0x0A, 0x05}));
  EXPECT_EQ(f.loader.TakeLoadResult(), 0);  // taken once
}

TEST(EvmLoaderTest, MalformedSectionsEndWithACode) {
  const struct {
    CldSection section;
    int16_t code;
  } cases[] = {
      {{2, 0, {7}, true, 0}, 9},                          // repeated 0 times
      {{2, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9}, true, 2}, 9},  // more than a record
      {{7, 0, {1}}, 8},                                   // no such memory space
  };
  for (const auto& c : cases) {
    LoaderFixture f;
    CldImage image;
    image.sections = {c.section};
    EXPECT_EQ(f.Load(f.Write("p.cld", WriteCld(image))), c.code);
  }
  LoaderFixture f;  // data that runs past the end of the file
  Bytes bytes = WriteCld(CldImage{0, {{0, 0, {1, 2, 3}}}});
  bytes.resize(bytes.size() - 4);
  EXPECT_EQ(f.Load(f.Write("short.cld", bytes)), 9);
}

TEST(EvmLoaderTest, SizesAndPositionsWithTheTopBitSetAreNotAboveZero) {
  constexpr size_t kFirstSection = kFileHeaderSize + kOptionalHeaderSize;
  const struct {
    size_t field;  // 24 the size, 28 the data position
    uint32_t value;
  } cases[] = {{24, 0x80000000}, {24, 0xFFFFFFFF}, {28, 0x80000000}, {28, 0xFFFFFFF0}};
  for (const auto& c : cases) {
    LoaderFixture f;
    Bytes bytes = WriteCld(CldImage{0x0002, {{1, 0x0100, {1, 2}}, {2, 0x0200, {3}}}});
    const Bytes field = Field(c.value);
    std::copy(field.begin(), field.end(), bytes.begin() + kFirstSection + c.field);
    // the divider, the Y record alone and the start command
    const Bytes expected = {0x00, 0x0A, 2, 0x02, 0x00, 0x00, 0x01, 0, 0, 3, 4, 0, 2};
    f.device->ackAfter = expected.size();
    EXPECT_EQ(f.Load(f.Write("p.cld", bytes)), 0) << c.field << " " << c.value;
    EXPECT_EQ(f.device->sent, expected);
  }
}

TEST(EvmLoaderTest, WhatIsNotARegularFileCannotBeFound) {
  LoaderFixture f;
  ASSERT_EQ(mkfifo(f.dir.File("fifo.cld").c_str(), 0600), 0);
  EXPECT_EQ(f.Load(f.dir.File("fifo.cld")), 1);  // at once: no writer is waited for
  EXPECT_EQ(f.Load(f.dir.Dir()), 1);
  EXPECT_EQ(f.device->lines.size(), 4u);  // each load still reset the board
}

TEST(EvmLoaderTest, APortClosedDuringTheDownloadEndsIt) {
  LoaderFixture f;
  const std::string file = f.Write("p.cld", WriteCld(StandInProgram()));
  f.ports.CloseComm(f.s.CommId);
  EXPECT_EQ(f.Load(file), 7);  // nothing reaches the board, and nothing waits for ever
}

// A real port's kernel holds kilobytes beyond the layer's queue. The board answers the start
// command within a tick of hearing it; the answer must be awaited from then, not from when
// the command was queued behind hundreds of record bytes still on their way.
TEST(EvmLoaderTest, TheAnswerIsAwaitedOnceTheStartCommandHasLeft) {
  struct SlowLine : AnsweringDevice {
    size_t Send(const uint8_t* data, size_t count) override {
      pending += count;  // the kernel takes it all and sends 32 bytes a tick
      return AnsweringDevice::Send(data, count);
    }
    void Tick() {
      pending -= std::min<size_t>(pending, 32);
      if (pending == 0 && sent.size() >= startAt && !acked) {
        acked = true;
        Receive({0x06});
      }
    }
    size_t startAt = static_cast<size_t>(-1);
  };
  struct LineTicks : FakeTicks {
    void ProcessMessages() override {
      FakeTicks::ProcessMessages();
      if (line != nullptr) line->Tick();
    }
    SlowLine* line = nullptr;
  };
  testing::TempDir dir;
  CldImage image;
  image.sections = {{0, 0x0040, std::vector<uint32_t>(600, 0x123456)}};  // 2175 record bytes
  const Bytes bytes = WriteCld(image);
  const std::string file = dir.File("big.cld");
  testing::WriteFile(file, std::string(bytes.begin(), bytes.end()));
  SlowLine* line = nullptr;
  SerialPorts ports([&](std::string_view) {
    auto d = std::make_unique<SlowLine>();
    line = d.get();
    return d;
  });
  ReceiverState s;
  s.CommId = ports.OpenComm("COM1", 8192, 256);
  SerialPorts::BuildCommDCB("COM1 1200,n,8,1", s.CommDcb);
  s.CommDcb.Id = static_cast<uint8_t>(s.CommId);
  line->startAt = 2 + 75 * 5 + 1800 + 3;  // divider, records, start command
  LineTicks clock;
  clock.line = line;
  EvmLoader loader(s, ports, clock, clock);
  loader.LoadEvm(file, 57600, true);
  EXPECT_EQ(loader.TakeLoadResult(), 0);
  EXPECT_EQ(line->sent.size(), line->startAt);
}

TEST(EvmLoaderTest, ClockDividers) {
  EXPECT_EQ(ClockDivider(57600), 10);
  EXPECT_EQ(ClockDivider(19200), 32);
}

TEST(EvmLoaderTest, TheBoardStandInLoadsTheFileWordForWord) {
  testing::TempDir dir;
  const CldImage image = StandInProgram();
  const std::string file = dir.File("zelvoran.cld");
  const Bytes bytes = WriteCld(image);
  testing::WriteFile(file, std::string(bytes.begin(), bytes.end()));

  const board::BoardDevice* board = nullptr;
  SerialPorts ports([&](std::string_view) {
    auto d = std::make_unique<board::BoardDevice>(board::SimOptions{}, board::BoardSetup{});
    board = d.get();
    return d;
  });
  ReceiverState s;
  s.CommId = ports.OpenComm("COM1", 8192, 256);
  SerialPorts::BuildCommDCB("COM1 1200,n,8,1", s.CommDcb);
  s.CommDcb.Id = static_cast<uint8_t>(s.CommId);
  FakeTicks clock;
  EvmLoader loader(s, ports, clock, clock);
  loader.LoadEvm(file, 57600, true);
  ASSERT_EQ(loader.TakeLoadResult(), 0);
  EXPECT_EQ(board->boot().mode(), board::BootCode::Mode::kProgram);
  EXPECT_EQ(board->boot().entry(), image.entry);
  for (const CldSection& section : image.sections) {
    const auto& memory = board->boot().Memory(section.space);
    const size_t times = section.block ? section.repeat : 1;
    for (size_t t = 0; t < times; ++t) {
      for (size_t i = 0; i < section.words.size(); ++i) {
        const size_t word = t * section.words.size() + i;
        const size_t cell = section.space == 3 ? (section.address + word / 2) * 2 + word % 2
                                               : section.address + word;
        EXPECT_EQ(memory[cell], section.words[i] & 0xFFFFFF) << section.space << ":" << cell;
      }
    }
  }

  // At another rate the boot code hears garbage: a divider for some other rate.
  loader.ResetEvm();
  EXPECT_EQ(board->boot().mode(), board::BootCode::Mode::kAwaitDivider);
  s.CommDcb.BaudRate = 9600;
  ports.SetCommState(s.CommDcb);
  const Bytes divider = {0x00, 0x0A};
  ports.WriteComm(s.CommId, divider.data(), 2);
  EXPECT_EQ(board->boot().mode(), board::BootCode::Mode::kRecords);
  EXPECT_NE(board->boot().ListenBaud(), 56818u);
}

}  // namespace
}  // namespace zelvoran
