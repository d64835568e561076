// Values checked here so that the program fails before it opens anything.
#include "dsp/dsp_options.h"

#include "dsp/gpsd_utc.h"
#include "dsp/nmea_utc.h"

namespace zelvoran::dsp {
namespace {

const options::Range kPorts{1, 65535};

std::string Quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

// "DEVICE" or "DEVICE,BAUD".
std::optional<std::string> ReadNmea(const std::string& text, DspOptions& into) {
  const size_t comma = text.find(',');
  if (comma == 0 || text.empty()) return "must name the GPS's device, not " + Quoted(text);
  if (comma != std::string::npos) {
    if (auto problem = ReadBaud(std::string_view(text).substr(comma + 1), into.nmeaBaud)) {
      return "wants DEVICE[,BAUD]: the baud rate " + *problem;
    }
  }
  into.nmea = text.substr(0, comma);
  return std::nullopt;
}

// What the options cannot do together, in one line; nothing when they can.
std::optional<std::string> Conflict(const DspOptions& o) {
  if (o.input.empty() == o.device.empty()) return "give either --input FILE or --device NAME";
  if (!o.input.empty() && !o.start) {
    return "a recording needs --start HH:MM:SS, the UTC of its first sample";
  }
  if (!o.input.empty() && (!o.nmea.empty() || !o.gpsd.empty())) {
    return "--nmea and --gpsd are for live input; a recording is timed by --start";
  }
  if (!o.device.empty() && o.start) {
    return "--start is for a recording; live input is timed by its clock";
  }
  const bool onlyDevice = !o.start && !o.pps && o.polarity == PpsPolarity::Auto && o.nmea.empty() &&
                          o.gpsd.empty() && o.capture.empty() && o.link.empty() && !o.seconds;
  if (o.device == "list" && !onlyDevice) return "--device list takes no other option";
  return std::nullopt;
}

}  // namespace

std::optional<std::string> ReadPps(std::string_view text, std::optional<PpsChannel>& into) {
  if (text == "left") {
    into = PpsChannel::Left;
  } else if (text == "right") {
    into = PpsChannel::Right;
  } else if (text == "none") {
    into = PpsChannel::None;
  } else {
    return "must be left, right or none, not " + Quoted(text);
  }
  return std::nullopt;
}

std::optional<std::string> ReadPolarity(std::string_view text, PpsPolarity& into) {
  if (text == "rising") {
    into = PpsPolarity::Rising;
  } else if (text == "falling") {
    into = PpsPolarity::Falling;
  } else if (text == "auto") {
    into = PpsPolarity::Auto;
  } else {
    return "must be rising, falling or auto, not " + Quoted(text);
  }
  return std::nullopt;
}

std::optional<std::string> ReadBaud(std::string_view text, int& into) {
  const auto baud = options::ParseWhole(text);
  if (!baud || *baud > 115200 || !NmeaUtc::IsGpsBaud(static_cast<int>(*baud))) {
    return "must be 4800, 9600, 19200, 38400, 57600 or 115200, not " + Quoted(text);
  }
  into = static_cast<int>(*baud);
  return std::nullopt;
}

std::optional<std::string> ReadGpsd(std::string_view text, std::string& into) {
  std::string host, port;
  int64_t number = 0;
  if (!SplitHostPort(std::string(text), host, port) || options::ReadWhole(port, kPorts, number)) {
    return "must be HOST, HOST:PORT or [ADDRESS]:PORT with a port from 1 to 65535, not " +
           Quoted(text);
  }
  into = text;
  return std::nullopt;
}

options::Parsed<DspOptions> ParseDspArgs(const std::vector<std::string>& args) {
  DspOptions o;
  options::CommandLine line("zelvoran-dsp",
                            "The software board: the board's stream from a recording or a "
                            "sound card, to a capture, a pseudo-terminal or standard output.");
  CLI::Option* input = line.Text("--input", o.input, "a recording to read")->type_name("FILE");
  line.Text("--device", o.device, "a sound card to listen to; list: say which there are")
      ->type_name("NAME")
      ->excludes(input);
  line.TimeOfDay("--start", o.start, "the UTC time of the recording's first sample");
  line.Custom(
      "--pps", "left|right|none", [&o](const std::string& v) { return ReadPps(v, o.pps); },
      "the channel that carries the PPS pulse");
  line.Custom(
      "--polarity", "rising|falling|auto",
      [&o](const std::string& v) { return ReadPolarity(v, o.polarity); },
      "the PPS edge on time (auto: the pulse's leading one) until the receiver chooses");
  CLI::Option* nmea = line.Custom(
      "--nmea", "DEVICE[,BAUD]", [&o](const std::string& v) { return ReadNmea(v, o); },
      "read UTC from a GPS on a serial device");
  line.Custom(
          "--gpsd", "HOST[:PORT]", [&o](const std::string& v) { return ReadGpsd(v, o.gpsd); },
          "read UTC from gpsd (port 2947 by default)")
      ->excludes(nmea);
  CLI::Option* capture =
      line.Text("--capture", o.capture, "write the stream to FILE (- for standard output)")
          ->type_name("FILE");
  line.Text("--link", o.link, "serve the stream on a pseudo-terminal linked from PATH")
      ->type_name("PATH")
      ->excludes(capture);
  line.Decimal("--seconds", o.seconds, options::kRunSeconds, "stop after N seconds of input");
  if (auto ending = line.Parse(args)) return *ending;
  if (auto conflict = Conflict(o)) return options::Ending{2, *conflict};
  return o;
}

}  // namespace zelvoran::dsp
