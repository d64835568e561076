// One waterfall: the received amplitude folded at a sounder period. Once a period, around
// the chosen chirp time, 161 samples become one column of grey pixels; the columns march
// left to right at 300 s of UTC a pixel, 24 hours wide. The picture is the only store.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "display/picture_memory.h"
#include "texts/receiver_settings.h"
#include "texts/state_parts.h"
#include "timing/time_base_state.h"

class QImage;

namespace zelvoran {

constexpr int kWaterfallWidth = 326;
constexpr int kWaterfallHeight = 190;
constexpr int kPlotLeft = 30;
constexpr int kPlotRight = 317;
constexpr int kPlotTop = 10;
constexpr int kPlotBottom = 170;
constexpr int kCaptureRows = 161;  // 10 ms before the chirp time to 150 ms after it
constexpr int32_t kIdle = -1;
constexpr int kWaterfalls = 8;
constexpr int kPictureDotsPerMetre = 3780;  // 96 dots per inch, the screen it was drawn for

class WaterfallObserver {
 public:
  virtual void WaterfallPictureChanged(int index) = 0;
  virtual void WaterfallNextLabel(int index, const std::string& text) = 0;

 protected:
  ~WaterfallObserver() = default;
};

class Waterfall {
 public:
  Waterfall(const ReceiverSettings& settings, const TimeBaseState& time,
            WaterfallObserver& observer, int index);
  template <class State>
  requires Composes<State, ReceiverSettings, TimeBaseState> Waterfall(const State& state,
                                                                      WaterfallObserver& observer,
                                                                      int index)
      : Waterfall(state, state, observer, index) {}

  // Idle, with a cleared picture, as a new window starts; the period slot stays as chosen.
  void Reset();
  // Background, frame and millisecond scale; the capture starts again from the left.
  void ClearPicture();

  // One raw sample at its millisecond of day on the chirp-time scale.
  void AddSample(uint8_t sample, int32_t timeMs) { AddSamples(&sample, 1, timeMs); }

  // Raw samples one millisecond apart, the first at `firstTimeMs`: the same as AddSample
  // for each, but a window waiting for its trigger jumps straight to it.
  void AddSamples(const uint8_t* samples, size_t count, int32_t firstTimeMs) {
    if (ChirpMs < 0) return;
    // Nearly every run passes a waiting window by whole.
    if (Row < 0 && firstTimeMs == wait_.nextMs &&
        static_cast<size_t>(wait_.untilTrigger) >= count && ChirpMs == wait_.chirpMs &&
        Period() == wait_.period) {
      wait_.nextMs += static_cast<int32_t>(count);
      wait_.untilTrigger -= static_cast<int32_t>(count);
      return;
    }
    AddRun(samples, count, firstTimeMs);
  }

  // A capture that fell due while the receiver was not running, at UTC second of day
  // `utcSecond`: the column moves on blank, with the scroll, hour tick and next-capture label
  // that capture would have made.
  void SkipCapture(long double utcSecond);
  // A picture saved by an earlier run, with where its capture had come to; no capture is in
  // progress. A picture of another size is not taken (false). (waterfall_image.cpp)
  bool RestorePicture(const QImage& picture, long double column, int16_t lastHour,
                      const std::string& nextLabel);

  // The period this window folds at (0 for an empty slot).
  int32_t Period() const { return settings_.Periods[PeriodIndex < kPeriodSlots ? PeriodIndex : 0]; }
  // What keeps the picture for the windows up to date, once there is one.
  struct Mirror {
    virtual ~Mirror() = default;
    virtual void Refresh(const uint32_t* pixels) = 0;
  };
  // The picture's pixels, 0xFFRRGGBB, row by row from the top, kWaterfallWidth to a row.
  const uint32_t* pixels() const { return pixels_.data(); }
  uint32_t Pixel(int x, int y) const {
    return pixels_[static_cast<size_t>(y * kWaterfallWidth + x)];
  }
  // The picture for the windows and the picture files, made on the first call (the replay
  // never asks, so it needs no image library) and up to date at every call and every
  // notice of a change; a copy of it is a picture of that moment. (waterfall_image.cpp)
  const QImage& picture() const;
  const std::string& nextLabel() const { return nextLabel_; }
  void SetNextLabel(const std::string& text);
  int index() const { return index_; }

  uint8_t PeriodIndex = 0;
  int32_t ChirpMs = kIdle;
  long double Column = 0;
  uint8_t ColumnWidth = 0;
  int16_t Row = -1;
  int16_t LastHour = -1;

 private:
  // Milliseconds from `now` to the next trigger at `target` within the period.
  static int32_t UntilTrigger(int32_t now, int32_t periodMs, int32_t target) {
    const int32_t until = target - now % periodMs;
    return until < 0 ? until + periodMs : until;
  }
  // A window waiting for its trigger sees nearly every run pass by whole: the next run, if it
  // goes on from where this one ended, is as far from the trigger as this one left it, and
  // needs no division.
  struct Wait {
    int32_t nextMs = -1;
    int32_t untilTrigger = 0;
    int32_t chirpMs = kIdle;  // the chirp time and period the wait was worked out for
    int32_t period = 0;
  };
  // AddSamples for a run that a trigger or a capture falls in, or that does not go on from the
  // last.
  void AddRun(const uint8_t* samples, size_t count, int32_t firstTimeMs);

  // Captures from `samples` up to the end of the capture, of the run or of the stretch before
  // the next trigger, `untilTrigger` samples on (0: the first sample is one); how many it took.
  size_t CaptureStretch(const uint8_t* samples, size_t count, int32_t untilTrigger, int32_t period);
  void Trigger(int32_t period, long double utcSecond);
  void Scroll(int by);
  void HourTick(int x0);
  void Line(int x0, int y0, int x1, int y1);  // end point not drawn
  void Text(int left, int top, const std::string& digits);
  void Fill(int left, int top, int right, int bottom);  // right and bottom excluded
  uint32_t* PixelRow(int y) { return pixels_.data() + static_cast<ptrdiff_t>(y) * kWaterfallWidth; }
  // Brings the picture for the windows up to date and tells the observer.
  void PictureChanged();

  const ReceiverSettings& settings_;
  const TimeBaseState& time_;
  WaterfallObserver& observer_;
  int index_;
  std::vector<uint32_t, PictureAllocator<uint32_t>> pixels_;
  mutable std::unique_ptr<Mirror> mirror_;
  std::string nextLabel_;
  Wait wait_;
};

}  // namespace zelvoran
