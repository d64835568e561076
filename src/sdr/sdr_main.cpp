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
#include "sdr/sdr_sounders.h"
#include "sdr/soapy_source.h"
#include "sdr/sweep_annotation.h"
#include "sdr/sweep_tuner.h"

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

// Where each ionogram went, or why it did not; the run goes on either way. A recording being
// made gets an annotation for each sweep whose echoes show.
void TakeIonogram(const std::string& dir, SigmfWriter* record, const Ionogram& ionogram,
                  const IonogramHeader& header) {
  std::string error;
  if (!dir.empty() && !WriteIonogramOutput(dir, ionogram, header, error)) {
    std::fprintf(stderr, "%s: %s\n", kProgram, error.c_str());
  }
  if (record != nullptr && ShowsEchoes(ionogram)) {
    record->Annotate(SweepAnnotation(ionogram, header, record->FileSample(ionogram.firstSample),
                                     record->meta().sampleRate));
  }
}

// Following sweeps, the ionograms' grid and the band the device opens at.
SweepFollowSetup FollowSetup(const SdrOptions& options, double sampleRate,
                             const std::vector<KnownSounder>& sounders) {
  SweepFollowSetup follow;
  follow.ionogram.sampleRate = sampleRate;
  follow.ionogram.maxDelayS = options.maxDelayS;
  follow.fromHz = *options.fromHz;
  follow.toHz = *options.toHz;
  follow.sounders = sounders;
  return follow;
}

}  // namespace

int main(int argc, char** argv) {
  auto parsed = ParseSdrArgs(zelvoran::options::Arguments(argc, argv));
  if (const auto* ending = std::get_if<zelvoran::options::Ending>(&parsed)) {
    return zelvoran::options::Finish(*ending, kProgram);
  }
  SdrOptions options = std::get<SdrOptions>(parsed);
  std::string error;
  if (!options.out.empty() && !CheckIonogramDirectory(options.out, error)) return Fail(error);
  const auto sounders = SoundersToFollow(options, error);
  if (!sounders) return Fail(error);
  if (options.fromHz && !options.centreHz) {
    const SweepFollower plan(FollowSetup(options, options.rate, *sounders));
    options.centreHz = plan.StartCentre(sounders->front());
  }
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
  setup.annotateSweeps = !options.fromHz;  // a followed sweep is annotated from its ionogram
  const bool printing = options.capture.empty() && options.link.empty();
  SdrBoard* boardForPrint = nullptr;
  if (printing)
    setup.sweep = [&boardForPrint](const BandSweep& s) { PrintSweep(*boardForPrint, s); };
  std::unique_ptr<IonogramSchedule> ionograms;
  for (const KnownSounder& s : *sounders) {
    IonogramSetup wanted;
    wanted.sampleRate = input.source->SampleRate();
    wanted.rateHzPerS = s.rateHzPerS;
    wanted.maxDelayS = options.maxDelayS;
    if (const std::string problem = IonogramSetupProblem(wanted); !problem.empty()) {
      return Fail(problem);
    }
  }
  std::unique_ptr<SweepFollower> follower;
  if (options.fromHz) {
    follower = std::make_unique<SweepFollower>(
        FollowSetup(options, input.source->SampleRate(), *sounders));
  }
  if (!options.out.empty() || (record && follower)) {
    ionograms = std::make_unique<IonogramSchedule>(
        input.source->SampleRate(), *sounders, options.maxDelayS,
        // Followed sweeps are annotated from their ionograms: the band finder sees no whole
        // crossing of a band that moves with the sweep.
        [&options, annotate = follower ? record.get() : nullptr](const Ionogram& g,
                                                                 const IonogramHeader& h) {
          TakeIonogram(options.out, annotate, g, h);
        });
  }
  if (ionograms && options.toHz) ionograms->FollowTo(*options.toHz);
  std::unique_ptr<SweepTuner> tuner;
  if (follower) tuner = std::make_unique<SweepTuner>(*input.source, *follower);
  setup.block = [&ionograms, &tuner, told = false](const IqBlock& b, const SampleClock& c) mutable {
    if (ionograms) ionograms->Take(b, c);
    if (!tuner) return;
    tuner->Take(b, c);
    if (!told && tuner->MeasuredSettle()) {
      std::fprintf(stderr, "%s: a retune settles in %.0f ms; the band moves %.0f ms ahead\n",
                   kProgram, *tuner->MeasuredSettle() * 1e3, tuner->LeadS() * 1e3);
      told = true;
    }
  };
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
