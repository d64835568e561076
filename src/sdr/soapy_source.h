// A live SDR through SoapySDR, any module (rtlsdr, hackrf, airspy, uhd, remote ...), opened by
// its argument string ("driver=rtlsdr,direct_samp=2"). Samples come as complex float; the
// device's timestamps, when it gives them, travel with each block. A retune starts a new
// capture, and so does an overflow (samples lost), with the computer's clock where it resumed.
#pragma once

#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "sdr/iq_source.h"

namespace SoapySDR {
class Device;
class Stream;
}  // namespace SoapySDR

namespace zelvoran::sdr {

struct SoapySetup {
  std::string args;
  double sampleRate = 2.4e6;
  double centreHz = 0;
  std::optional<double> gainDb;  // the device's automatic gain when not given
};

class SoapySource final : public IqSource {
 public:
  // nullptr, with `error` saying why (SoapySDR's own words), when the device does not open or
  // refuses the rate or frequency.
  static std::unique_ptr<SoapySource> Open(const SoapySetup& setup, std::string& error);
  ~SoapySource() override;

  double SampleRate() const override { return rate_; }
  double CentreHz() const override { return centre_; }
  bool Read(IqBlock& block, size_t maxSamples) override;
  bool Retune(double hz) override;
  std::string Problem() const override { return problem_; }
  std::string Hardware() const { return hardware_; }

 private:
  SoapySource(SoapySDR::Device* device, SoapySDR::Stream* stream, double rate, double centre);
  void NewCapture(IqBlock& block, const UtcStamp& at);

  SoapySDR::Device* device_;
  SoapySDR::Stream* stream_;
  double rate_;
  double centre_;
  std::string hardware_;
  uint64_t next_ = 0;
  uint64_t captureStart_ = 0;
  std::optional<UtcStamp> captureUtc_;
  bool newCapture_ = true;
  int timeouts_ = 0;
  std::string problem_;
};

// Every device SoapySDR's modules find, one line each, for --device list.
void ListSoapyDevices(std::ostream& out);

}  // namespace zelvoran::sdr
