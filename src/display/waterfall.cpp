// Capture and drawing of a waterfall. Lines and fills are set pixel by pixel, as the canvas
// draws them (one pixel wide, end point left out); the texts in the canvas's own digits.
#include "display/waterfall.h"

#include <cmath>
#include <cstring>

#include "display/canvas_digits.h"
#include "texts/number_text.h"
#include "texts/time_text.h"

namespace zelvoran {
namespace {

constexpr uint32_t kBackground = 0xFFFFFFFF;
constexpr uint32_t kInk = 0xFF000000;
constexpr int kAxisTop = 172;
constexpr int kAxisBottom = 189;

}  // namespace

Waterfall::Waterfall(const ReceiverSettings& settings, const TimeBaseState& time,
                     WaterfallObserver& observer, int index)
    : settings_(settings),
      time_(time),
      observer_(observer),
      index_(index),
      pixels_(static_cast<size_t>(kWaterfallWidth * kWaterfallHeight), kBackground) {}

void Waterfall::PictureChanged() {
  if (mirror_) mirror_->Refresh(pixels_.data());
  observer_.WaterfallPictureChanged(index_);
}

void Waterfall::Reset() {
  ChirpMs = kIdle;
  ClearPicture();
}

void Waterfall::SetNextLabel(const std::string& text) {
  nextLabel_ = text;
  observer_.WaterfallNextLabel(index_, nextLabel_);
}

void Waterfall::ClearPicture() {
  Fill(0, 0, kWaterfallWidth, kWaterfallHeight);
  Line(29, 171, 318, 171);
  Line(29, 9, 318, 9);
  Line(29, 0, 29, 189);
  for (int i = 0; i < 4; ++i) {
    const std::string text = std::to_string(50 * i);
    Line(29, 160 - 50 * i, 25, 160 - 50 * i);
    Text(25 - DigitsWidth(text), 152 - 50 * i, text);
  }
  Column = 0;
  LastHour = -1;
  Row = -1;
  SetNextLabel("");
  PictureChanged();
}

void Waterfall::AddRun(const uint8_t* samples, size_t count, int32_t firstTimeMs) {
  const int32_t period = Period();
  if (period <= 0) return;  // an empty slot: as idle, no division by zero
  const int32_t periodMs = period * 1000;
  int32_t target = ChirpMs - 10;
  if (target < 0) target += periodMs;
  for (size_t i = 0; i < count;) {
    const int32_t now = firstTimeMs + static_cast<int32_t>(i);
    const bool continues =
        now == wait_.nextMs && ChirpMs == wait_.chirpMs && period == wait_.period;
    int32_t untilTrigger = continues ? wait_.untilTrigger : UntilTrigger(now, periodMs, target);
    if (Row < 0) {
      if (static_cast<size_t>(untilTrigger) >= count - i) {
        wait_ = {now + static_cast<int32_t>(count - i),
                 untilTrigger - static_cast<int32_t>(count - i), ChirpMs, period};
        return;
      }
      i += static_cast<size_t>(untilTrigger);
      untilTrigger = 0;
    }
    i += CaptureStretch(samples + i, count - i, untilTrigger, period);
  }
}

size_t Waterfall::CaptureStretch(const uint8_t* samples, size_t count, int32_t untilTrigger,
                                 int32_t period) {
  if (untilTrigger == 0) Trigger(period, time_.PpsTime);
  // No trigger falls inside the stretch but at its first sample.
  const size_t rowsLeft = static_cast<size_t>(kCaptureRows - Row);
  size_t n = std::min(count, rowsLeft);
  if (untilTrigger > 0) n = std::min(n, static_cast<size_t>(untilTrigger));
  const int x0 = static_cast<int>(Column) + kPlotLeft;
  const int x1 = std::min(x0 + ColumnWidth, kWaterfallWidth);
  for (size_t k = 0; k < n; ++k) {
    const uint32_t v = 255u - samples[k];
    uint32_t* line = PixelRow(kPlotBottom - Row - static_cast<int>(k));
    for (int x = x0; x < x1; ++x) line[x] = 0xFF000000u | v << 16 | v << 8 | v;
  }
  if (n == rowsLeft) {
    Row = -1;
    Column += period / 300.0L;
    PictureChanged();
  } else {
    Row = static_cast<int16_t>(Row + static_cast<int>(n));
  }
  return n;
}

void Waterfall::Trigger(int32_t period, long double utcSecond) {
  const auto hour = static_cast<int16_t>(Trunc(utcSecond / 3600));
  Row = 0;
  if (LastHour == -1) LastHour = hour;
  int x0 = static_cast<int>(Column);
  ColumnWidth = static_cast<uint8_t>(static_cast<int>(Column + period / 300.0L) - x0);
  if (x0 + ColumnWidth > kPlotRight - kPlotLeft) {
    const int by = x0 + ColumnWidth - (kPlotRight - kPlotLeft);
    Scroll(by);
    Column -= by;
    x0 = kPlotRight - kPlotLeft - ColumnWidth;
  }
  if (hour != LastHour) {
    LastHour = hour;
    HourTick(x0);
  }
  long double next = utcSecond + period;
  if (next > 86399) next -= 86400;
  SetNextLabel("next: " + TimeText(static_cast<long double>(Round(next))).substr(0, 8));
}

void Waterfall::SkipCapture(long double utcSecond) {
  const int32_t period = Period();
  if (ChirpMs < 0 || period <= 0) return;
  Trigger(period, utcSecond);
  Row = -1;
  Column += period / 300.0L;
  PictureChanged();
}

void Waterfall::Scroll(int by) {
  if (by <= 0) return;
  auto shift = [&](int top, int bottomExcluded, int rightExcluded) {
    const int width = rightExcluded - (kPlotLeft + by);
    for (int y = top; y < bottomExcluded; ++y) {
      uint32_t* line = PixelRow(y);
      if (width > 0) {
        std::memmove(line + kPlotLeft, line + kPlotLeft + by, width * sizeof(uint32_t));
      }
    }
    Fill(std::max(rightExcluded - by, kPlotLeft), top, rightExcluded, bottomExcluded);
  };
  shift(kPlotTop, kPlotBottom + 1, kPlotRight + 1);
  shift(kAxisTop, kAxisBottom + 1, kWaterfallWidth);
}

void Waterfall::HourTick(int x0) {
  const int x = x0 + kPlotLeft;
  if (LastHour % 3 != 0) {
    Line(x, 172, x, 175);
    return;
  }
  Line(x, 172, x, 178);
  const std::string text = std::to_string(LastHour % 24);
  const int half = DigitsWidth(text) / 2;
  if (half < x0) Text(x - half, 176, text);
}

void Waterfall::Line(int x0, int y0, int x1, int y1) {
  const int dx = (x1 > x0) - (x1 < x0);
  const int dy = (y1 > y0) - (y1 < y0);
  for (int x = x0, y = y0; x != x1 || y != y1; x += dx, y += dy) {
    if (x >= 0 && x < kWaterfallWidth && y >= 0 && y < kWaterfallHeight) PixelRow(y)[x] = kInk;
  }
}

void Waterfall::Fill(int left, int top, int right, int bottom) {
  for (int y = std::max(top, 0); y < std::min(bottom, kWaterfallHeight); ++y) {
    uint32_t* line = PixelRow(y);
    for (int x = std::max(left, 0); x < std::min(right, kWaterfallWidth); ++x)
      line[x] = kBackground;
  }
}

void Waterfall::Text(int left, int top, const std::string& text) {
  DrawDigits(pixels_.data(), kWaterfallWidth, kWaterfallHeight, left, top, text, kInk, kBackground);
}

}  // namespace zelvoran
