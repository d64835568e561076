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

const options::Range kPeriods{0, 86400, true};
const options::Range kRatesKhzPerS{1, 10000};
const options::Range kMaxDelaysMs{1, 100};

// "PERIOD:CHIRP[:RATE]": seconds, seconds within the period, kHz/s (100 when not given).
std::optional<std::string> ReadSounder(const std::string& text, std::vector<KnownSounder>& into) {
  const std::string wants =
      "wants PERIOD:CHIRP[:RATE] (seconds, seconds, kHz/s), not \"" + text + "\"";
  const size_t first = text.find(':');
  if (first == std::string::npos) return wants;
  const size_t second = text.find(':', first + 1);
  KnownSounder s;
  if (auto problem = options::ReadDecimal(text.substr(0, first), kPeriods, s.periodS)) {
    return "wants PERIOD:CHIRP[:RATE]: the period " + *problem;
  }
  const options::Range chirps{0, s.periodS, false, true};
  const std::string chirp = text.substr(first + 1, second - first - 1);
  if (auto problem = options::ReadDecimal(chirp, chirps, s.chirpS)) {
    return "wants PERIOD:CHIRP[:RATE]: the chirp time " + *problem;
  }
  if (second != std::string::npos) {
    double khz = 0;
    if (auto problem = options::ReadDecimal(text.substr(second + 1), kRatesKhzPerS, khz)) {
      return "wants PERIOD:CHIRP[:RATE]: the rate " + *problem;
    }
    s.rateHzPerS = khz * 1e3;
  }
  into.push_back(s);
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
  if (live && !o.centreHz && !o.fromHz) return "--device needs --centre MHZ or --from and --to";
  if (!live && (o.centreHz || sawRate || o.gainDb || !o.retunes.empty() || o.fromHz)) {
    return "--centre, --rate, --gain, --retune and --from/--to are for --device: a recording "
           "says its own tuning";
  }
  if (o.fromHz.has_value() != o.toHz.has_value()) return "--from and --to go together";
  if (o.fromHz && *o.fromHz >= *o.toHz) return "--from must be below --to";
  if (o.fromHz && !o.retunes.empty()) return "--retune and --from/--to both retune: give one";
  if (o.fromHz && o.dialHz) return "--dial leaves the band when --from/--to follows the sweeps";
  if (o.fromHz && o.sounders.empty() && o.soundersFile.empty()) {
    return "--from/--to needs a --sounder or --sounders FILE whose sweeps to follow";
  }
  if (!live && (!o.nmea.empty() || !o.gpsd.empty() || !o.record.empty())) {
    return "--nmea, --gpsd and --record are for --device";
  }
  if (!o.out.empty() && o.sounders.empty() && o.soundersFile.empty()) {
    return "--out needs a --sounder or --sounders FILE to make ionograms of";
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
  std::optional<double> rate, centreMhz, dialKhz, fromMhz, toMhz;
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
  line.Custom(
      "--sounder", "PERIOD:CHIRP[:RATE]",
      [&o](const std::string& text) { return ReadSounder(text, o.sounders); },
      "a sounder whose ionograms to make: period and chirp time in seconds, rate in kHz/s "
      "(100); repeatable",
      true);
  line.Text("--sounders", o.soundersFile,
            "a catalogue of sounders (CSV) whose ionograms to make, naming the --sounder ones")
      ->type_name("FILE");
  line.Decimal("--from", fromMhz, kCentresMhz, "follow the sweeps from here, MHz (with --to)");
  line.Decimal("--to", toMhz, kCentresMhz, "follow the sweeps up to here, MHz");
  line.Text("--out", o.out, "write each sweep's ionogram here (HDF5 and PNG)")->type_name("DIR");
  std::optional<double> maxDelayMs;
  line.Decimal("--max-delay", maxDelayMs, kMaxDelaysMs, "the ionograms' longest delay, ms (20)");
  if (auto ending = line.Parse(args)) return *ending;
  if (rate) o.rate = *rate;
  if (centreMhz) o.centreHz = *centreMhz * 1e6;
  if (dialKhz) o.dialHz = *dialKhz * 1e3;
  if (maxDelayMs) o.maxDelayS = *maxDelayMs * 1e-3;
  if (fromMhz) o.fromHz = *fromMhz * 1e6;
  if (toMhz) o.toHz = *toMhz * 1e6;
  if (auto problem = Check(o, rate.has_value())) return options::Ending{2, *problem};
  return o;
}

}  // namespace zelvoran::sdr
