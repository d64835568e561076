// zelvoran-sdr: an SDR (or a SigMF recording of one) as the receiver's board. The stream goes
// to --capture FILE (as fast as the input allows) or to a pseudo-terminal (--link PATH, in real
// time); without either, each sweep found is written as a line on standard output. With --out,
// each sweep of a --sounder that crosses the band gives its ionogram there.

#include <QCoreApplication>
#include <QGuiApplication>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <optional>

#include "board/stream_outlet.h"
#include "sdr/ionogram_output.h"
#include "sdr/ionogram_schedule.h"
#include "sdr/sdr_board.h"
#include "sdr/sdr_input.h"
#include "sdr/soapy_source.h"

namespace {

using namespace zelvoran::sdr;

constexpr const char* kProgram = "zelvoran-sdr";
volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int) {
  g_stop = 1;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str());
  return 2;
}

// 0, or the problem on standard error and 2.
int Ended(const std::optional<std::string>& problem) {
  return problem ? Fail(*problem) : 0;
}

// One line per sweep: the UTC it passed the dial (the centre without --dial), its chirp time
// (when it passed 0 Hz, less its delay) and its strength.
void PrintSweep(const SdrBoard& board, const BandSweep& s) {
  const UtcStamp midnight{board.clock().DayOrigin(), 0};
  std::printf("%s  chirp %s  %+.1f dB%s\n", IsoTimeText(midnight.Plus(s.atDialSeconds)).c_str(),
              IsoTimeText(midnight.Plus(s.zeroSeconds)).c_str(), s.snrDb,
              s.timedAtDial ? "" : "  (not heard at the dial)");
  std::fflush(stdout);
}

// Where each ionogram went, or why it did not; the run goes on either way.
void WriteIonogram(const std::string& dir, const Ionogram& ionogram, const IonogramHeader& header) {
  std::string error;
  if (!WriteIonogramOutput(dir, ionogram, header, error)) {
    std::fprintf(stderr, "%s: %s\n", kProgram, error.c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  auto parsed = ParseSdrArgs(zelvoran::options::Arguments(argc, argv));
  if (const auto* ending = std::get_if<zelvoran::options::Ending>(&parsed)) {
    return zelvoran::options::Finish(*ending, kProgram);
  }
  const SdrOptions& options = std::get<SdrOptions>(parsed);
  std::string error;
  if (!options.out.empty() && !CheckIonogramDirectory(options.out, error)) return Fail(error);
  // A serial GPS is read on a thread with an event loop of its own, which needs the
  // application object; the ionograms' pictures need its fonts too, and no screen.
  std::unique_ptr<QCoreApplication> app;
  if (options.out.empty()) {
    app = std::make_unique<QCoreApplication>(argc, argv);
  } else {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    app = std::make_unique<QGuiApplication>(argc, argv);
  }
  if (options.device == "list") {
    ListSoapyDevices(std::cout);
    return 0;
  }
  SdrInput input;
  if (!OpenSdrInput(options, input, error)) return Fail(error);
  std::unique_ptr<SigmfWriter> record;
  if (!options.record.empty()) {
    record = SigmfWriter::Open(
        options.record,
        {SampleFormat::Ci16Le, input.source->SampleRate(), "zelvoran-sdr", input.hardware}, error);
    if (!record) return Fail(error);
  }
  SdrBoardSetup setup;
  setup.dialHz = options.dialHz.value_or(input.source->CentreHz());
  setup.ppsInjected = options.ppsInjected;
  setup.utc = input.utc.get();
  setup.record = record.get();
  const bool printing = options.capture.empty() && options.link.empty();
  SdrBoard* boardForPrint = nullptr;
  if (printing)
    setup.sweep = [&boardForPrint](const BandSweep& s) { PrintSweep(*boardForPrint, s); };
  std::unique_ptr<IonogramSchedule> ionograms;
  for (const KnownSounder& s : options.sounders) {
    IonogramSetup wanted;
    wanted.sampleRate = input.source->SampleRate();
    wanted.rateHzPerS = s.rateHzPerS;
    wanted.maxDelayS = options.maxDelayS;
    if (const std::string problem = IonogramSetupProblem(wanted); !problem.empty()) {
      return Fail(problem);
    }
  }
  if (!options.out.empty()) {
    ionograms = std::make_unique<IonogramSchedule>(
        input.source->SampleRate(), options.sounders, options.maxDelayS,
        [&options](const Ionogram& g, const IonogramHeader& h) {
          WriteIonogram(options.out, g, h);
        });
    setup.block = [&ionograms](const IqBlock& b, const SampleClock& c) { ionograms->Take(b, c); };
  }
  SdrBoard board(*input.source, setup);
  boardForPrint = &board;
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  int result = 0;
  if (!options.link.empty()) {
    result = Ended(zelvoran::board::ServeStream(board, options.link, !input.live, g_stop, stdout));
  } else if (!options.capture.empty()) {
    result = Ended(zelvoran::board::CaptureStream(board, options.capture, g_stop));
  } else {
    std::vector<uint8_t> ignored;
    while (g_stop == 0 && board.Step(ignored)) ignored.clear();
  }
  if (ionograms) ionograms->Finish();
  if (record && !record->Close()) return Fail(record->Problem());
  const std::string problem = input.source->Problem();
  if (result == 0 && !problem.empty()) {
    std::fprintf(stderr, "%s: %s\n", kProgram, problem.c_str());
    return 1;
  }
  return result;
}
