#include "sdr/sdr_options.h"

#include "dsp/nmea_utc.h"

namespace zelvoran::sdr {
namespace {

const options::Range kRates{1e3, 1e9};
const options::Range kGains{-100, 200};
const options::Range kCentresMhz{0.001, 7000};
const options::Range kDialsKhz{1, 7e6};
const options::Range kRetuneSeconds{0, options::kRunSeconds.high, true};

// "SECONDS:MHZ", a retune that long after the start to that centre.
std::optional<std::string> ReadRetune(const std::string& text, std::vector<Retune>& into) {
  const size_t colon = text.find(':');
  if (colon == std::string::npos) return "wants SECONDS:MHZ, not \"" + text + "\"";
  Retune retune;
  double mhz = 0;
  if (auto problem = options::ReadDecimal(text.substr(0, colon), kRetuneSeconds, retune.atS)) {
    return "wants SECONDS:MHZ: the second " + *problem;
  }
  if (auto problem = options::ReadDecimal(text.substr(colon + 1), kCentresMhz, mhz)) {
    return "wants SECONDS:MHZ: the centre " + *problem;
  }
  if (!into.empty() && retune.atS <= into.back().atS)
    return "the retunes must come in order of time";
  retune.centreHz = mhz * 1e6;
  into.push_back(retune);
  return std::nullopt;
}

// "DEV" or "DEV,BAUD".
std::optional<std::string> ReadNmea(const std::string& text, SdrOptions& o) {
  const size_t comma = text.find(',');
  o.nmea = text.substr(0, comma);
  if (o.nmea.empty()) return "wants DEV or DEV,BAUD";
  if (comma == std::string::npos) return std::nullopt;
  double baud = 0;
  if (options::ReadDecimal(text.substr(comma + 1), {4800, 115200}, baud) ||
      !dsp::NmeaUtc::IsGpsBaud(static_cast<int>(baud))) {
    return "wants a GPS's baud rate (4800 to 115200), not " + text.substr(comma + 1);
  }
  o.nmeaBaud = static_cast<int>(baud);
  return std::nullopt;
}

std::optional<std::string> Check(const SdrOptions& o, bool sawRate) {
  if (o.input.empty() == o.device.empty()) return "give one of --input FILE and --device ARGS";
  if (o.device == "list") return std::nullopt;
  const bool live = !o.device.empty();
  if (live && !o.centreHz) return "--device needs --centre MHZ";
  if (!live && (o.centreHz || sawRate || o.gainDb || !o.retunes.empty())) {
    return "--centre, --rate, --gain and --retune are for --device: a recording says its own";
  }
  if (!live && (!o.nmea.empty() || !o.gpsd.empty() || !o.record.empty())) {
    return "--nmea, --gpsd and --record are for --device";
  }
  if ((!o.capture.empty() || !o.link.empty()) && !o.dialHz) {
    return "--capture and --link need --dial KHZ";
  }
  return std::nullopt;
}

}  // namespace

options::Parsed<SdrOptions> ParseSdrArgs(const std::vector<std::string>& args) {
  options::CommandLine line("zelvoran-sdr", "An SDR as the chirp-sounder receiver's board");
  SdrOptions o;
  std::optional<double> rate, centreMhz, dialKhz;
  line.Text("--input", o.input, "a SigMF recording (.sigmf-meta)")->type_name("FILE");
  line.Text("--device", o.device, "SoapySDR arguments (driver=rtlsdr,...), or list")
      ->type_name("ARGS");
  line.Decimal("--rate", rate, kRates, "samples per second (2400000)");
  line.Decimal("--gain", o.gainDb, kGains, "dB; the device's own gain control when not given");
  line.Decimal("--centre", centreMhz, kCentresMhz, "tuned centre, MHz");
  line.Custom(
      "--retune", "SECONDS:MHZ",
      [&o](const std::string& text) { return ReadRetune(text, o.retunes); },
      "a retune that long after the start; repeatable, in order of time", true);
  line.Flag("--pps-injected", o.ppsInjected, "the GPS's PPS is coupled into the antenna input");
  auto* nmea = line.Custom(
      "--nmea", "DEV[,BAUD]", [&o](const std::string& text) { return ReadNmea(text, o); },
      "a serial GPS naming the seconds");
  auto* gpsd = line.Text("--gpsd", o.gpsd, "gpsd naming the seconds")->type_name("HOST:PORT");
  nmea->excludes(gpsd);
  line.Text("--record", o.record, "write the IQ as a SigMF recording")->type_name("FILE");
  line.Decimal("--dial", dialKhz, kDialsKhz, "dial frequency of the board's stream, kHz");
  auto* capture =
      line.Text("--capture", o.capture, "the board's stream into FILE")->type_name("FILE");
  auto* link =
      line.Text("--link", o.link, "the board's stream on a pseudo-terminal")->type_name("PATH");
  capture->excludes(link);
  line.Decimal("--seconds", o.seconds, options::kRunSeconds, "stop after this much input");
  if (auto ending = line.Parse(args)) return *ending;
  if (rate) o.rate = *rate;
  if (centreMhz) o.centreHz = *centreMhz * 1e6;
  if (dialKhz) o.dialHz = *dialKhz * 1e3;
  if (auto problem = Check(o, rate.has_value())) return options::Ending{2, *problem};
  return o;
}

}  // namespace zelvoran::sdr
