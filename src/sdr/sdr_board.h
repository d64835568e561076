// The board's job done on an SDR: the IQ timed by its clock, every sweep across the band found,
// and the board's byte stream written as if a board listened at the dial frequency: a raw
// amplitude byte per millisecond (the dial's channel), a level and NMEA second and a PPS
// message every second, and a detection message for each sweep, timed where it passed the
// dial. The stream runs a crossing (plus a little) behind the IQ, since a sweep is known only
// once it has crossed the whole band; the receiver's clock shows that much late, its times do
// not. Optionally every block is recorded, with an annotation per sweep.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "dsp/utc_source.h"
#include "sdr/band_sweep_finder.h"
#include "sdr/iq_source.h"
#include "sdr/sample_clock.h"
#include "sdr/sigmf_writer.h"

namespace zelvoran::sdr {

struct SdrBoardSetup {
  double dialHz = 0;  // must lie in the tuned band
  bool ppsInjected = false;
  dsp::UtcSource* utc = nullptr;  // live: names the clicks' seconds
  SigmfWriter* record = nullptr;  // live input written here when given
  bool annotateSweeps = true;     // each sweep found annotated in the record
  // Each sweep found, as it is found (for a log, or an ionogram's schedule).
  std::function<void(const BandSweep&)> sweep;
  // Each dechirped window (for ionograms).
  BandSweepFinder::WindowSink window;
  // Each block, once the clock has taken it (for ionograms of known sounders).
  std::function<void(const IqBlock&, const SampleClock&)> block;
};

class SdrBoard {
 public:
  SdrBoard(IqSource& source, const SdrBoardSetup& setup);
  ~SdrBoard();
  SdrBoard(const SdrBoard&) = delete;
  SdrBoard& operator=(const SdrBoard&) = delete;

  // Takes the next block and appends the stream's bytes to `out`. False at the end of the
  // input, when the rest of the stream has been written.
  bool Step(std::vector<uint8_t>& out);
  // Framed commands from the PC. The SDR's detections are decided by whole crossings, not by
  // the board's threshold, and its gain is set where the device is opened: they are read and
  // let be.
  void Receive(const uint8_t* data, size_t count);
  // Seconds of input taken so far, at the nominal rate: what paces a recording served live.
  double InputSeconds() const;
  const SampleClock& clock() const;

 private:
  struct Engine;
  std::unique_ptr<Engine> engine_;
};

}  // namespace zelvoran::sdr
