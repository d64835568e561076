// Options, the text-line view and the run of zelvoran-replay.
#include "app/replay.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>

#include "app/frequency_entry.h"
#include "app/problem_report.h"
#include "app/receiver.h"
#include "app/settings.h"
#include "app/start_up.h"
#include "catalogue/geo_point.h"
#include "display/waterfall_bmp.h"
#include "display/waterfall_controls.h"
#include "platform/clock_text.h"
#include "platform/file_overwrite.h"
#include "platform/mapped_file.h"
#include "platform/profile.h"
#include "platform/regular_file.h"
#include "platform/system_error.h"
#include "stats/calibration.h"

namespace zelvoran {
namespace {

constexpr std::string_view kProgram = "zelvoran-replay";

class NoPump : public MessagePump {
 public:
  void ProcessMessages() override {}
  bool Terminated() const override { return false; }
};

// Log lines alone, or with --trace every text the receiver sets, as "NAME<TAB>TEXT".
class LineView : public ReceiverView {
 public:
  LineView(std::FILE* out, bool trace, bool calibrate)
      : out_(out), trace_(trace), calibrate_(calibrate) {}

  void SetTimeText(const std::string& t) override { Trace("TimeEdit", t); }
  void SetLevelText(const std::string& t) override { Trace("dBEdit", t); }
  void SetPpsLevelText(const std::string& t) override { Trace("Label1", t); }
  void SetPpsTimingText(const std::string& t) override { Trace("Label2", t); }
  bool ShowsStatusTexts() const override { return trace_; }
  void LogLineAdded(const std::string& t) override {
    if (trace_) {
      Trace("ChpLog", t);
    } else {
      Line(t);
    }
  }
  void SetLogCaption(const std::string& t) override { Trace("LogBox", t); }
  void LogFileFailed(const std::string&) override {}
  void SetStatCaption(const std::string& t) override { Trace("StatWin", t); }
  void StatCellsChanged() override {}
  bool CalibrationShowing() const override { return calibrate_; }
  void ShowDetectedTime(long double fraction) override {
    Trace("DetEdit", DetectedTimeText(fraction));
  }
  void WaterfallPictureChanged(int) override {}
  void WaterfallNextLabel(int, const std::string&) override {}

 private:
  void Trace(const char* name, const std::string& text) {
    if (!trace_) return;
    std::fputs(name, out_);
    std::fputc('\t', out_);
    Line(text);
  }
  void Line(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), out_);
    std::fputc('\n', out_);
  }

  std::FILE* out_;
  bool trace_;
  bool calibrate_;
};

int Fail(std::FILE* err, const std::string& message) {
  ReportProblem(err, kProgram, message);
  return 2;
}

bool Decode(Receiver& receiver, std::FILE* in) {
  if (const auto mapped = MappedFile::Map(::fileno(in))) {
    receiver.Decode(mapped->data(), mapped->size());
    return true;
  }
  static thread_local std::vector<uint8_t> buffer(1 << 16);
  for (;;) {
    const size_t n = std::fread(buffer.data(), 1, buffer.size(), in);
    if (n > 0) receiver.Decode(buffer.data(), n);
    if (n < buffer.size()) return std::ferror(in) == 0;
  }
}

bool WriteReport(const std::vector<std::string>& lines, const std::string& path) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  for (const std::string& line : lines) file << line << "\r\n";
  file.close();
  return static_cast<bool>(file);
}

// "N:SLOT:CHIRP:FILE", the file name taking every colon after the third.
std::optional<WaterfallRequest> ParseWaterfall(const std::string& text) {
  const size_t a = text.find(':');
  const size_t b = a == std::string::npos ? a : text.find(':', a + 1);
  const size_t c = b == std::string::npos ? b : text.find(':', b + 1);
  if (c == std::string::npos || c + 1 >= text.size()) return std::nullopt;
  const std::string index = text.substr(0, a);
  const std::string slot = text.substr(a + 1, b - a - 1);
  auto digit = [](const std::string& s, int most) {
    return s.size() == 1 && s[0] >= '0' && s[0] - '0' <= most ? s[0] - '0' : -1;
  };
  WaterfallRequest request{digit(index, kWaterfalls - 1), digit(slot, kPeriodSlots - 1),
                           text.substr(b + 1, c - b - 1), text.substr(c + 1)};
  if (request.index < 0 || request.slot < 0) return std::nullopt;
  return request;
}

// A settings file named on the command line must exist and be a regular file.
std::optional<std::string> SettingsProblem(const std::string& path) {
  if (::access(path.c_str(), F_OK) != 0) return LastSystemError(path).Text();
  std::string problem;
  if (!ProfileFile::Load(path, &problem)) return problem;
  return std::nullopt;
}

// Lines that did not reach the output (a full disk, /dev/full) make the run a failure.
std::optional<std::string> OutputProblem(std::FILE* out) {
  errno = 0;
  if (std::fflush(out) == 0 && std::ferror(out) == 0) return std::nullopt;
  return errno != 0 ? SystemReason(errno) : "write error";
}

bool SavePicture(const Waterfall& w, const std::string& path) {
  return OverwriteFile(path, WaterfallBmp(w));
}

}  // namespace

options::Parsed<ReplayOptions> ParseReplayArgs(const std::vector<std::string>& args) {
  ReplayOptions o;
  options::CommandLine line(std::string(kProgram),
                            "Runs a captured stream through the receiver without windows and "
                            "prints its log lines.");
  line.Text("--settings", o.settingsFile, "read the settings from FILE")->type_name("FILE");
  line.Text("--frequency", o.frequency, "the dial frequency in kHz, as typed into its box");
  line.Flag("--trace", o.trace, "print every text the receiver sets, as NAME<TAB>TEXT");
  line.Flag("--calibrate", o.calibrate, "show the detections as the calibration dialog does");
  line.Text("--stats", o.statsFile, "write the statistics report to FILE at the end")
      ->type_name("FILE");
  line.Text("--sounders", o.soundersFile,
            "name the sounders of the catalogue FILE (and of no other catalogue)")
      ->type_name("FILE");
  line.Custom(
      "--position", "LOCATOR|LAT,LON",
      [&o](const std::string& text) -> std::optional<std::string> {
        if (!ParsePosition(text)) return "wants a locator or LAT,LON, not " + text;
        o.position = text;
        return std::nullopt;
      },
      "the station's position, over the settings file's", false);
  line.Custom(
      "--waterfall", "N:SLOT:CHIRP:FILE",
      [&o](const std::string& text) -> std::optional<std::string> {
        const auto request = ParseWaterfall(text);
        if (!request) return "must be N:SLOT:CHIRP:FILE with N 0..7 and SLOT 0..9, not " + text;
        o.waterfalls.push_back(*request);
        return std::nullopt;
      },
      "set waterfall N to period slot SLOT at chirp time CHIRP and save its picture to FILE", true);
  line.Positional("STREAM", o.stream, "the captured stream, - for standard input");
  if (auto ending = line.Parse(args)) return *ending;
  return o;
}

int RunReplay(const ReplayOptions& options, std::FILE* out, std::FILE* err) {
  if (options.settingsFile) {
    if (const auto problem = SettingsProblem(*options.settingsFile)) {
      return Fail(err, "cannot read the settings file " + *problem);
    }
  }
  std::FILE* in = options.stream == "-" ? stdin : std::fopen(options.stream.c_str(), "rb");
  if (in == nullptr) {
    return Fail(err, "cannot open the stream " + LastSystemError(options.stream).Text());
  }

  if (options.soundersFile) {
    std::string problem;
    const int fd = OpenRegularFile(*options.soundersFile, O_RDONLY, problem);
    if (fd < 0) return Fail(err, "cannot read the sounder catalogue " + problem);
    ::close(fd);
  }

  SerialPorts ports(nullptr);
  NoPump pump;
  LineView view(out, options.trace, options.calibrate);
  Receiver receiver(ports, pump, view);
  ReceiverState& s = receiver.state();
  // No file named: every default.
  StartReceiver(receiver, options.settingsFile.value_or(""), ComputerClockText());
  for (const WaterfallRequest& request : options.waterfalls) {
    Waterfall& w = receiver.waterfall(request.index);
    w.PeriodIndex = static_cast<uint8_t>(request.slot);
    ApplyChirpTime(w, request.chirp);
  }
  if (options.frequency) ApplyFrequency(s, *options.frequency);
  if (options.position) s.StationPosition = *options.position;
  // Only the named file, so that a replay names the same on every machine.
  if (options.soundersFile) {
    Catalogue& catalogue = receiver.naming().catalogue();
    catalogue.Load(*options.soundersFile, "");
    for (const std::string& problem : catalogue.Problems()) ReportProblem(err, kProgram, problem);
  }

  const bool read = Decode(receiver, in);
  if (in != stdin) std::fclose(in);
  if (!read) return Fail(err, "cannot read the stream " + options.stream);
  if (const auto problem = OutputProblem(out)) {
    return Fail(err, "cannot write the output: " + *problem);
  }

  if (options.statsFile) {
    const SounderNaming& naming = receiver.naming();
    const auto lines = receiver.stats().Report(
        "Chirp Beacons " + s.StationName, ComputerClockText(), s.PpsTime, s.UsbFrequency,
        [&naming](const StatRow& row) { return naming.ReportText(row); });
    if (!WriteReport(lines, *options.statsFile)) {
      return Fail(err, "cannot write the statistics report " + *options.statsFile);
    }
  }
  for (const WaterfallRequest& request : options.waterfalls) {
    if (!SavePicture(receiver.waterfall(request.index), request.file)) {
      return Fail(err, "cannot write the waterfall picture " + request.file);
    }
  }
  return 0;
}

}  // namespace zelvoran
