#include "sdr/sdr_options.h"

#include <CLI/CLI.hpp>
#include <cstdio>

#include "dsp/nmea_utc.h"

namespace zelvoran::sdr {
namespace {

bool ParseRetune(const std::string& text, Retune& retune) {
  double seconds = 0, mhz = 0;
  char tail = 0;
  if (std::sscanf(text.c_str(), "%lf:%lf%c", &seconds, &mhz, &tail) != 2) return false;
  retune = {seconds, mhz * 1e6};
  return seconds > 0 && mhz > 0;
}

bool ParseNmea(const std::string& text, SdrOptions& o) {
  const size_t comma = text.find(',');
  o.nmea = text.substr(0, comma);
  if (comma == std::string::npos) return !o.nmea.empty();
  char tail = 0;
  return !o.nmea.empty() &&
         std::sscanf(text.c_str() + comma + 1, "%d%c", &o.nmeaBaud, &tail) == 1 &&
         dsp::NmeaUtc::IsGpsBaud(o.nmeaBaud);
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
  if ((!o.capture.empty() || !o.link.empty()) && !o.dialHz)
    return "--capture and --link need --dial KHZ";
  for (size_t i = 1; i < o.retunes.size(); ++i) {
    if (o.retunes[i].atS <= o.retunes[i - 1].atS)
      return "--retune: the retunes must come in order of time";
  }
  return std::nullopt;
}

}  // namespace

std::variant<SdrOptions, SdrHelp, std::string> ParseSdrArgs(int argc, const char* const* argv) {
  CLI::App app{"The SDR as a chirp-sounder receiver's board", "zelvoran-sdr"};
  SdrOptions o;
  double centreMHz = 0, dialKHz = 0;
  std::string nmea;
  std::vector<std::string> retunes;
  app.add_option("--input", o.input, "a SigMF recording (.sigmf-meta)");
  app.add_option("--device", o.device, "SoapySDR arguments (driver=rtlsdr,...), or list");
  auto* rate = app.add_option("--rate", o.rate, "samples per second")->check(CLI::Range(1e3, 1e9));
  app.add_option("--gain", o.gainDb, "dB; the device's own gain control when not given");
  auto* centre =
      app.add_option("--centre", centreMHz, "tuned centre, MHz")->check(CLI::Range(0.001, 7000.0));
  app.add_option("--retune", retunes, "SECONDS:MHZ, a retune that long after the start");
  app.add_flag("--pps-injected", o.ppsInjected, "the GPS's PPS is coupled into the antenna input");
  auto* nmeaOption = app.add_option("--nmea", nmea, "a serial GPS naming the seconds: DEV[,BAUD]");
  auto* gpsd = app.add_option("--gpsd", o.gpsd, "gpsd naming the seconds: HOST:PORT");
  nmeaOption->excludes(gpsd);
  app.add_option("--record", o.record, "write the IQ as a SigMF recording");
  auto* dial = app.add_option("--dial", dialKHz, "dial frequency of the board's stream, kHz")
                   ->check(CLI::Range(1.0, 7e6));
  auto* capture = app.add_option("--capture", o.capture, "the board's stream into FILE");
  auto* link = app.add_option("--link", o.link, "the board's stream on a pseudo-terminal, PATH");
  capture->excludes(link);
  app.add_option("--seconds", o.seconds, "stop after this much input")->check(CLI::PositiveNumber);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    return SdrHelp{app.help()};
  } catch (const CLI::ParseError& e) {
    return std::string(e.what());
  }
  if (centre->count() > 0) o.centreHz = centreMHz * 1e6;
  if (dial->count() > 0) o.dialHz = dialKHz * 1e3;
  if (nmeaOption->count() > 0 && !ParseNmea(nmea, o))
    return "--nmea wants DEV or DEV,BAUD (4800..115200), not " + nmea;
  for (const std::string& text : retunes) {
    Retune r;
    if (!ParseRetune(text, r)) return "--retune wants SECONDS:MHZ, not " + text;
    o.retunes.push_back(r);
  }
  if (auto problem = Check(o, rate->count() > 0)) return *problem;
  return o;
}

}  // namespace zelvoran::sdr
