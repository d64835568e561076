// SoapySDR reports failure by exceptions from make() and the setters, and by negative codes from
// readStream: both become the one line the user sees.
#include "sdr/soapy_source.h"

#include <SoapySDR/Device.hpp>
#include <SoapySDR/Errors.hpp>
#include <SoapySDR/Formats.hpp>
#include <SoapySDR/Types.hpp>

#include <cmath>

#include "dsp/host_clock.h"

namespace zelvoran::sdr {
namespace {

constexpr long kTimeoutUs = 1000000;
constexpr int kMostTimeouts = 5;  // seconds without samples: the device is gone
constexpr long long kNsPerSecond = 1000000000;

UtcStamp DeviceUtc(long long ns) {
  const long long seconds =
      ns >= 0 ? ns / kNsPerSecond : -((-ns + kNsPerSecond - 1) / kNsPerSecond);
  return UtcStamp{seconds, static_cast<double>(ns - seconds * kNsPerSecond) * 1e-9};
}

}  // namespace

std::unique_ptr<SoapySource> SoapySource::Open(const SoapySetup& setup, std::string& error) {
  SoapySDR::Device* device = nullptr;
  try {
    device = SoapySDR::Device::make(setup.args);
  } catch (const std::exception& e) {
    error = "no SDR \"" + setup.args + "\": " + e.what();
    return nullptr;
  }
  if (device == nullptr) {
    error = "no SDR \"" + setup.args + "\"";
    return nullptr;
  }
  SoapySDR::Stream* stream = nullptr;
  try {
    device->setSampleRate(SOAPY_SDR_RX, 0, setup.sampleRate);
    device->setFrequency(SOAPY_SDR_RX, 0, setup.centreHz);
    if (setup.gainDb) {
      device->setGainMode(SOAPY_SDR_RX, 0, false);
      device->setGain(SOAPY_SDR_RX, 0, *setup.gainDb);
    } else if (device->hasGainMode(SOAPY_SDR_RX, 0)) {
      device->setGainMode(SOAPY_SDR_RX, 0, true);
    }
    stream = device->setupStream(SOAPY_SDR_RX, SOAPY_SDR_CF32);
    if (device->activateStream(stream) != 0) throw std::runtime_error("the stream does not start");
  } catch (const std::exception& e) {
    error = "SDR \"" + setup.args + "\": " + e.what();
    if (stream != nullptr) device->closeStream(stream);
    SoapySDR::Device::unmake(device);
    return nullptr;
  }
  const double rate = device->getSampleRate(SOAPY_SDR_RX, 0);
  const double centre = device->getFrequency(SOAPY_SDR_RX, 0);
  auto source = std::unique_ptr<SoapySource>(new SoapySource(device, stream, rate, centre));
  source->hardware_ = device->getHardwareKey();
  return source;
}

SoapySource::SoapySource(SoapySDR::Device* device, SoapySDR::Stream* stream, double rate,
                         double centre)
    : device_(device), stream_(stream), rate_(rate), centre_(centre) {}

SoapySource::~SoapySource() {
  device_->deactivateStream(stream_);
  device_->closeStream(stream_);
  SoapySDR::Device::unmake(device_);
}

bool SoapySource::Retune(double hz) {
  try {
    device_->setFrequency(SOAPY_SDR_RX, 0, hz);
  } catch (const std::exception& e) {
    problem_ = std::string("retune to ") + std::to_string(hz) + " Hz: " + e.what();
    return false;
  }
  // A device that tells the tuning of the samples it hands on starts the capture where they
  // change; one that tells the frequency asked for starts it with the next block.
  const double centre = device_->getFrequency(SOAPY_SDR_RX, 0);
  if (centre != centre_) {
    centre_ = centre;
    newCapture_ = true;
  }
  return true;
}

void SoapySource::NewCapture(IqBlock& block, const UtcStamp& at) {
  captureStart_ = next_;
  captureUtc_ = at;
  newCapture_ = false;
  block.captureStart = captureStart_;
}

bool SoapySource::Read(IqBlock& block, size_t maxSamples) {
  block.samples.resize(maxSamples);
  void* buffers[] = {block.samples.data()};
  int got = 0;
  int flags = 0;
  long long timeNs = 0;
  while (problem_.empty()) {
    got = device_->readStream(stream_, buffers, maxSamples, flags, timeNs, kTimeoutUs);
    if (got > 0) break;
    if (got == SOAPY_SDR_TIMEOUT || got == 0) {
      if (++timeouts_ >= kMostTimeouts) problem_ = "the SDR sends no samples";
    } else if (got == SOAPY_SDR_OVERFLOW) {
      newCapture_ = true;  // samples were lost: what follows is placed by the clock anew
    } else {
      problem_ = std::string("the SDR failed: ") + SoapySDR::errToStr(got);
    }
  }
  if (!problem_.empty()) return false;
  const double host = dsp::RealtimeSeconds() - got / rate_;
  timeouts_ = 0;
  const double centre = device_->getFrequency(SOAPY_SDR_RX, 0);
  if (centre != centre_) {
    centre_ = centre;
    newCapture_ = true;
  }
  block.samples.resize(static_cast<size_t>(got));
  block.firstSample = next_;
  block.sampleRate = rate_;
  block.centreHz = centre_;
  const bool timed = (flags & SOAPY_SDR_HAS_TIME) != 0;
  // The device's own time names the capture where it keeps one: a GPS-disciplined SDR's.
  if (newCapture_) NewCapture(block, timed ? DeviceUtc(timeNs) : UtcStamp{0, 0}.Plus(host));
  block.captureStart = captureStart_;
  block.captureUtc = captureUtc_;
  block.hostSeconds = host;
  block.hardwareTimeNs.reset();
  if (timed) block.hardwareTimeNs = timeNs;
  next_ += static_cast<uint64_t>(got);
  return true;
}

void ListSoapyDevices(std::ostream& out) {
  const SoapySDR::KwargsList found = SoapySDR::Device::enumerate();
  if (found.empty()) out << "no SDR found\n";
  for (const SoapySDR::Kwargs& args : found) out << SoapySDR::KwargsToString(args) << "\n";
}

}  // namespace zelvoran::sdr
