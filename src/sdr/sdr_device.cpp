// The engine's thread never touches the port; the GUI thread never runs the engine.
#include "sdr/sdr_device.h"

#include <chrono>
#include <filesystem>

#include "sdr/ionogram_output.h"

namespace zelvoran::sdr {
namespace {

constexpr size_t kLineBytes = 1 << 16;  // about 3 s of the stream
constexpr size_t kCommandBytes = 8192;
constexpr int kDeliverMs = 40;
constexpr auto kWait = std::chrono::milliseconds(2);

SdrBoardSetup SetupOf(const SdrDeviceOptions& options, const SdrInput& input,
                      std::function<void(const IqBlock&, const SampleClock&)> block) {
  SdrBoardSetup setup;
  setup.block = std::move(block);
  setup.dialHz = *options.source.dialHz;
  setup.ppsInjected = options.source.ppsInjected;
  setup.utc = input.utc.get();
  return setup;
}

}  // namespace

std::unique_ptr<SdrDevice> SdrDevice::Open(const SdrDeviceOptions& options, std::string& error,
                                           dsp::NoticeSink report) {
  SdrInput input;
  if (!OpenSdrInput(options.source, input, error)) return nullptr;
  return std::unique_ptr<SdrDevice>(new SdrDevice(std::move(input), options, std::move(report)));
}

SdrDevice::SdrDevice(SdrInput input, const SdrDeviceOptions& options, dsp::NoticeSink report)
    : input_(std::move(input)),
      board_(*input_.source,
             SetupOf(options, input_,
                     [this](const IqBlock& b, const SampleClock& c) { ionograms_.Take(b, c); })),
      speed_(input_.live ? 1.0 : options.speed),
      entryFolder_(options.source.out),
      sampleRate_(input_.source->SampleRate()),
      maxDelayS_(options.source.maxDelayS),
      report_(std::move(report)),
      out_(kLineBytes),
      commands_(kCommandBytes),
      ionograms_(sampleRate_, {}, maxDelayS_,
                 [this](const Ionogram& g, const IonogramHeader& h) { WriteIonogram(g, h); }),
      folder_(entryFolder_) {
  timer_.setInterval(kDeliverMs);
  QObject::connect(&timer_, &QTimer::timeout, [this] { Deliver(); });
}

SdrDevice::~SdrDevice() {
  stop_ = true;
  if (engine_.joinable()) engine_.join();
}

void SdrDevice::Attach(DeviceEvents* events) {
  events_ = events;
  if (events_ == nullptr) {
    timer_.stop();
    return;
  }
  if (!engine_.joinable()) engine_ = std::thread([this] { Run(); });
  timer_.start();
}

size_t SdrDevice::Send(const uint8_t* data, size_t count) {
  if (boot_.mode() == board::BootCode::Mode::kProgram) {
    const std::scoped_lock lock(mutex_);
    size_t taken = 0;
    while (taken < count && commands_.room() > 0) commands_.Push(&data[taken++], 1);
    return taken;
  }
  const board::BootCode::Answer answer = boot_.Receive(data, count, line_.baud);
  talking_ = boot_.mode() == board::BootCode::Mode::kProgram;
  if (events_ != nullptr && answer.lineBreak) events_->DeviceBreak();
  if (events_ != nullptr && answer.acknowledge) {
    const uint8_t ack = boot_.Hears(line_.baud) ? 0x06 : board::Garbled(0x06);
    events_->DeviceReceived(&ack, 1);
  }
  return count;
}

void SdrDevice::SetLine(const LineState& line) {
  line_ = line;
  boot_.LineChanged(line);
  talking_ = boot_.mode() == board::BootCode::Mode::kProgram;
}

void SdrDevice::Configure(std::string_view settings) {
  if (settings == ordersText_) return;
  ordersText_ = settings;
  IonogramOrders orders = ParseIonogramOrders(settings);
  const std::scoped_lock lock(mutex_);
  orders_ = std::move(orders);
}

void SdrDevice::TakeOrders() {
  std::optional<IonogramOrders> orders;
  {
    const std::scoped_lock lock(mutex_);
    orders.swap(orders_);
  }
  if (!orders) return;
  if (entryFolder_.empty()) folder_ = orders->folder;
  std::vector<KnownSounder> followed;
  for (KnownSounder& s : orders->sounders) {
    IonogramSetup wanted;
    wanted.sampleRate = sampleRate_;
    wanted.rateHzPerS = s.rateHzPerS;
    wanted.maxDelayS = maxDelayS_;
    if (const std::string problem = IonogramSetupProblem(wanted); !problem.empty()) {
      Tell("no ionograms of " + (s.name.empty() ? std::string("a sounder") : s.name) + ": " +
           problem);
      continue;
    }
    followed.push_back(std::move(s));
  }
  ionograms_.SetSounders(std::move(followed));
}

void SdrDevice::WriteIonogram(const Ionogram& ionogram, const IonogramHeader& header) {
  if (folder_.empty()) return;
  std::error_code failed;
  std::filesystem::create_directories(folder_, failed);
  std::string error;
  if (failed) {
    Tell("cannot make the ionogram folder " + folder_ + ": " + failed.message());
  } else if (!WriteIonogramOutput(folder_, ionogram, header, error)) {
    Tell(error);
  } else {
    told_.clear();
  }
}

void SdrDevice::Tell(const std::string& problem) {
  if (problem == told_) return;
  told_ = problem;
  notices_.Post({problem, false});
  if (report_) report_(problem);
}

void SdrDevice::TakeCommands(std::vector<uint8_t>& into) {
  into.resize(kCommandBytes);
  const std::scoped_lock lock(mutex_);
  into.resize(commands_.Pop(into.data(), into.size()));
}

// The engine's thread. A recording is paced to `speed_` times real time; live input is paced
// by the device.
void SdrDevice::Run() {
  std::vector<uint8_t> bytes;
  std::vector<uint8_t> commands;
  const auto start = std::chrono::steady_clock::now();
  while (!stop_) {
    TakeOrders();
    TakeCommands(commands);
    if (!commands.empty()) board_.Receive(commands.data(), commands.size());
    if (!input_.live) {
      const double due =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() * speed_;
      if (board_.InputSeconds() >= due) {
        std::this_thread::sleep_for(kWait);
        continue;
      }
    }
    bytes.clear();
    const bool more = board_.Step(bytes);
    if (talking_ && !PushOut(bytes)) return;
    if (!more) {
      ionograms_.Finish();
      const std::string problem = input_.source->Problem();
      const std::string why = problem.empty() ? std::string("recording ended") : problem;
      notices_.Post({why, true});
      if (report_) report_(why);
      return;
    }
  }
}

bool SdrDevice::PushOut(const std::vector<uint8_t>& bytes) {
  for (size_t done = 0; done < bytes.size();) {
    const size_t n = std::min(bytes.size() - done, kLineBytes / 2);
    while (!out_.Push(bytes.data() + done, n)) {
      if (stop_) return false;
      std::this_thread::sleep_for(kWait);
    }
    done += n;
  }
  return true;
}

// The GUI thread: no more than the receive queue takes, so no byte is lost; the notices follow
// the bytes that were out before them.
void SdrDevice::Deliver() {
  if (events_ == nullptr) return;
  std::vector<DeviceNotice> notices = notices_.Take();
  const bool garble = !boot_.Hears(line_.baud);
  uint8_t chunk[1024];
  for (;;) {
    const size_t n = out_.Pop(chunk, std::min(sizeof chunk, events_->ReceiveRoom()));
    if (n == 0) break;
    if (garble) {
      for (size_t i = 0; i < n; ++i) chunk[i] = board::Garbled(chunk[i]);
    }
    events_->DeviceReceived(chunk, n);
  }
  for (const DeviceNotice& notice : notices) events_->DeviceNoticed(notice);
}

}  // namespace zelvoran::sdr
