// The board's job done on real audio: PPS edges, resampling to the codec's 8000 samples/s,
// the matched filter for the sweep, and the board's byte stream. Single-threaded; no
// allocation per block once running.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "dsp/audio_source.h"
#include "dsp/board_notice.h"
#include "dsp/on_time_edges.h"
#include "dsp/utc_source.h"

namespace zelvoran::dsp {

enum class PpsChannel { None, Left, Right };

struct SoftwareBoardSetup {
  PpsChannel pps = PpsChannel::Right;
  // UTC second of day of a recording's first sample; NaN for live input.
  double startSecondOfDay = std::numeric_limits<double>::quiet_NaN();
  // Live: NMEA or gpsd. nullptr: the start time (recording) or the computer's clock (live).
  UtcSource* utc = nullptr;
  // The PPS edge on time until the receiver's polarity command chooses one.
  PpsPolarity polarity = PpsPolarity::Auto;
  // Where the board's notices for the listener go (the live input's, the engine's own: a PPS
  // pulse that looks inverted, a PPS channel without edges).
  NoticeSink notice;
};

class SoftwareBoard {
 public:
  SoftwareBoard(AudioSource& source, const SoftwareBoardSetup& setup);
  ~SoftwareBoard();
  SoftwareBoard(const SoftwareBoard&) = delete;
  SoftwareBoard& operator=(const SoftwareBoard&) = delete;

  // Processes the next block of input and appends the stream's bytes, exactly as the board
  // sends them, to `out`. Returns false at the end of the input.
  bool Step(std::vector<uint8_t>& out);
  // Framed commands from the PC.
  void Receive(const uint8_t* data, size_t count);
  // Seconds of input taken so far, at the nominal rate: what paces a recording served live.
  double InputSeconds() const;

 private:
  struct Engine;
  std::unique_ptr<Engine> engine_;
};

}  // namespace zelvoran::dsp
