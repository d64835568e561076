// A recording's first seconds in the receiver: the main window starts as the program starts it
// (shown, then the port opened, the board booted when the settings say so, the stream started),
// on a port entry naming a recording (dsp or sdr), and every byte the device hands the port is
// kept. At the recording's end the stream is decoded as the receiver decodes it: how many of
// the level, PPS and sweep messages of its first seconds came through intact, and when the
// receiver set the stream's rate.
//   first_seconds_bench --entry ENTRY --start SECOND_OF_DAY [--seconds N] [--length S] [--boot]
// With --boot the load file beside the program is downloaded at start, as qtmboot=TRUE does.
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "link/frame_codec.h"
#include "options/command_line.h"
#include "platform/app_paths.h"
#include "platform/dialogs.h"
#include "platform/message_boxes.h"
#include "platform/qt_message_pump.h"
#include "windows/log_window.h"
#include "windows/main_window.h"
#include "windows/port_devices.h"
#include "windows/stat_window.h"

namespace zelvoran {
namespace {

namespace fs = std::filesystem;

// No box may wait for a click: each is said on standard error instead.
class SaidBoxes final : public MessageBoxes {
 public:
  void ErrorBox(const std::string& text) override { Say(text); }
  void InformationBox(const std::string& text) override { Say(text); }
  void PlainBox(const std::string& text) override { Say(text); }
  int Ask(const std::string& text, const std::vector<std::string>&, int preferred) override {
    Say(text);
    return preferred;
  }

 private:
  static void Say(const std::string& text) { std::fprintf(stderr, "box: %s\n", text.c_str()); }
};

class NoDialogs final : public Dialogs {
 public:
  std::optional<std::string> ChooseFile(const FileQuestion&) override { return std::nullopt; }
  std::optional<std::string> InputText(const std::string&, const std::string&, const std::string&,
                                       int) override {
    return std::nullopt;
  }
};

// What the device handed the port, and when the receiver set the stream's rate.
struct Tapped {
  QElapsedTimer opened;
  std::optional<qint64> streamRateMs;
  std::vector<uint8_t> bytes;
  bool ended = false;
};

// Stands between the port and the real device, keeping what passes to the port.
class TapDevice final : public CommDevice, private DeviceEvents {
 public:
  TapDevice(std::unique_ptr<CommDevice> inner, Tapped& tapped)
      : inner_(std::move(inner)), tapped_(tapped) {}

  void Attach(DeviceEvents* events) override {
    if (events != nullptr && events_ == nullptr) tapped_.opened.start();
    events_ = events;
    inner_->Attach(events != nullptr ? this : nullptr);
  }
  size_t Send(const uint8_t* data, size_t count) override { return inner_->Send(data, count); }
  void SetLine(const LineState& line) override {
    if (line.baud == 19200 && !tapped_.streamRateMs && tapped_.opened.isValid()) {
      tapped_.streamRateMs = tapped_.opened.elapsed();
    }
    inner_->SetLine(line);
  }
  void ReceiveQueueEmptied() override { inner_->ReceiveQueueEmptied(); }
  void Configure(std::string_view settings) override { inner_->Configure(settings); }

 private:
  void DeviceReceived(const uint8_t* data, size_t count) override {
    tapped_.bytes.insert(tapped_.bytes.end(), data, data + count);
    events_->DeviceReceived(data, count);
  }
  void DeviceBreak() override { events_->DeviceBreak(); }
  void DeviceLineError() override { events_->DeviceLineError(); }
  void DeviceOverrun() override { events_->DeviceOverrun(); }
  void DeviceWritable() override { events_->DeviceWritable(); }
  void DeviceLost(int error) override { events_->DeviceLost(error); }
  void DeviceNoticed(const DeviceNotice& notice) override {
    tapped_.ended = tapped_.ended || notice.ended;
    events_->DeviceNoticed(notice);
  }
  size_t ReceiveRoom() const override { return events_->ReceiveRoom(); }
  void DeviceTurnBegan() override { events_->DeviceTurnBegan(); }
  void DeviceTurnEnded() override { events_->DeviceTurnEnded(); }

  const std::unique_ptr<CommDevice> inner_;
  Tapped& tapped_;
  DeviceEvents* events_ = nullptr;
};

// The messages of the stream, in order: a level message with its second of day.
struct Message {
  uint8_t type;
  int32_t second;  // level messages only
};

class MessageList {
 public:
  void RawSample(uint8_t) {}
  void RawSamples(const uint8_t*, size_t) {}
  void NmeaMessageByte(uint8_t) {
    if (state.RxState == kRxNmea + 3) {
      messages.push_back({kLevelMessage, static_cast<int32_t>(state.RxShift & kSecondOfDayMask)});
    }
  }
  void DetectMessageByte(uint8_t) {
    if (state.RxState == kRxDetect + 3) messages.push_back({kDetectionMessage, -1});
  }
  void PpsMessageByte(uint8_t) {
    if (state.RxState == kRxPps + 3) messages.push_back({kPpsMessage, -1});
  }
  DecoderState state;
  std::vector<Message> messages;
};

// A level message is intact when it names a second of the recording; the stream is clean
// from the first of them on.
struct Counts {
  int levels = 0, pps = 0, sweeps = 0;
  std::optional<int32_t> firstSecond;
};

Counts Count(const std::vector<Message>& messages, int32_t start, int32_t seconds, int32_t length) {
  Counts c;
  bool clean = false;
  std::vector<bool> seen(static_cast<size_t>(seconds), false);
  for (const Message& m : messages) {
    if (m.type == kLevelMessage) {
      const int32_t at = m.second - start;
      if (at < 0 || at > length) continue;
      if (!clean) c.firstSecond = at;
      clean = true;
      if (at >= seconds) break;
      if (!seen[static_cast<size_t>(at)]) ++c.levels;
      seen[static_cast<size_t>(at)] = true;
    } else if (clean) {
      (m.type == kPpsMessage ? c.pps : c.sweeps) += 1;
    }
  }
  return c;
}

int Run(int argc, char** argv) {
  std::string entry;
  int64_t start = 0;
  int64_t seconds = 10;
  int64_t length = 60;
  bool boot = false;
  options::CommandLine line("first_seconds_bench",
                            "How much of a recording's first seconds reaches the receiver.");
  line.Text("--entry", entry, "the port entry, dsp,input=... or sdr,input=...")->required();
  line.Whole("--start", start, {0, 86399}, "the recording's first second of day")->required();
  line.Whole("--seconds", seconds, {1, 3600}, "how many first seconds to count");
  line.Whole("--length", length, {1, 3600}, "the recording's length, seconds");
  line.Flag("--boot", boot, "download the load file at start");
  if (const auto ending = line.Parse(options::Arguments(argc, argv))) {
    return options::Finish(*ending, "first_seconds_bench");
  }

  QApplication app(argc, argv);
  const fs::path dir = fs::temp_directory_path() / ("first_seconds." + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string ini = (dir / "zelvoran.ini").string();
  std::ofstream(ini) << ("[zelvoran]\ncomport=COM1\nfrequency=7150\nqtmboot=" +
                         std::string(boot ? "TRUE" : "FALSE") + "\n[ports]\nCOM1=" + entry + "\n");
  if (boot) {
    fs::copy_file(QCoreApplication::applicationDirPath().toStdString() + "/zelvoran.cld",
                  dir / "zelvoran.cld");
  }
  Tapped tapped;
  const DeviceOpener real = MakeDeviceOpener(ini);
  SerialPorts ports([&](std::string_view com) {
    OpenedDevice opened = real(com);
    if (opened.device)
      opened.device = std::make_unique<TapDevice>(std::move(opened.device), tapped);
    return opened;
  });
  QtMessagePump pump;
  SaidBoxes boxes;
  NoDialogs dialogs;
  {
    auto form =
        std::make_unique<TForm1>(ports, pump, boxes, dialogs, PortablePaths(dir.string() + "/"));
    Receiver& receiver = form->receiver();
    form->show();
    form->FinishStart();
    TStatWin statWin(receiver.stats(), dialogs, boxes, {}, receiver.naming());
    TLogBox logBox(receiver.log(), dialogs, boxes);
    form->AttachWindows(&statWin, &logBox, nullptr);
    form->ShowWindowsWherePlaced();
    QElapsedTimer wall;
    wall.start();
    while (!tapped.ended && wall.elapsed() < 600000) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    form->AttachWindows(nullptr, nullptr, nullptr);
  }
  fs::remove_all(dir);

  MessageList list;
  for (const uint8_t b : tapped.bytes) DecodeByte(list.state, b, list);
  const auto first = static_cast<int32_t>(start);
  const Counts c =
      Count(list.messages, first, static_cast<int32_t>(seconds), static_cast<int32_t>(length));
  std::printf("stream's rate set after %lld ms\n",
              static_cast<long long>(tapped.streamRateMs.value_or(-1)));
  std::printf("first intact level message: second %d of the recording\n",
              c.firstSecond.value_or(-1));
  std::printf("first %d s: level %d, PPS %d, sweeps %d\n", static_cast<int>(seconds), c.levels,
              c.pps, c.sweeps);
  return tapped.ended ? 0 : 1;
}

}  // namespace
}  // namespace zelvoran

int main(int argc, char** argv) {
  return zelvoran::Run(argc, argv);
}
