// Matching, inserting and folding rows of the sounder table. The First and Last texts live
// only in the cells, as the window shows them.
#include "stats/stat_table.h"

#include <algorithm>
#include <cmath>

#include "texts/number_text.h"
#include "texts/time_text.h"

namespace zelvoran {
namespace {

// Within the tolerance, decided on whole nanoseconds: the last binary digits of a phase differ
// between an 80-bit and a 128-bit extended real, and phases exactly 2 ms apart must be told
// apart the same way on every machine.
bool WithinTolerance(long double a, long double b) {
  const long double d = std::fabs(a - b);
  return d < 1 && Round(d * 1e9L) < Round(kStatMatchTolerance * 1e9L);
}

}  // namespace

void StatTable::Start(const std::string& now) {
  SetStatCount(0);
  startText_ = now;
}

void StatTable::SetStatCount(uint16_t n) {
  if (n > kStatRows) return;
  statCount_ = n;
  observer_.SetStatCaption(Caption());
}

void StatTable::MoveRow(uint16_t from, uint16_t to) {
  rows_[to] = rows_[from];
  cells_[to] = cells_[from];
}

void StatTable::SetCount(uint16_t row, uint16_t count) {
  rows_[row].Count = count;
  cells_[row][kColCount] = std::to_string(count);
}

void StatTable::AddStat(const std::string& first, const std::string& last, uint16_t period,
                        long double phase) {
  const std::string first5 = first.substr(0, 5);
  const std::string last5 = last.substr(0, 5);
  int match = -1;
  uint16_t place = statCount_;
  for (uint16_t i = 0; i < statCount_; ++i) {
    if (match < 0 && rows_[i].Period == period && WithinTolerance(rows_[i].Phase, phase)) {
      match = i;
    }
    if (place == statCount_ && rows_[i].Phase > phase) place = i;
  }

  uint16_t target = 0;
  if (match >= 0) {
    target = static_cast<uint16_t>(match);
    rows_[target].Phase = phase;
    cells_[target][kColChirp] = FixedText(phase, 10, 6);
    cells_[target][kColLast] = last5;
    SetCount(target, static_cast<uint16_t>(rows_[target].Count + 1));
  } else {
    if (statCount_ == kStatRows) return;
    for (uint16_t i = statCount_; i > place; --i) MoveRow(static_cast<uint16_t>(i - 1), i);
    target = place;
    rows_[target] = StatRow{period, 0, phase};
    cells_[target] = {std::to_string(period), FixedText(phase, 10, 6), first5, last5, ""};
    SetCount(target, 2);  // the chirp named in First and this one
    SetStatCount(static_cast<uint16_t>(statCount_ + 1));
  }
  MergeMultiples(target);
  observer_.StatCellsChanged();
}

void StatTable::MergeMultiples(uint16_t target) {
  const StatRow& t = rows_[target];
  const uint16_t period = t.Period;
  uint16_t i = 0;
  while (i < statCount_) {
    const StatRow& r = rows_[i];
    const bool multiple = i != target && r.Period > period && r.Period % period == 0;
    const long double folded = Frac(r.Phase / period) * period;
    if (multiple && WithinTolerance(folded, rows_[target].Phase)) {
      cells_[target][kColFirst] = cells_[i][kColFirst];
      SetCount(target, static_cast<uint16_t>(r.Count + 1));
      DeleteStatRow(i);
      if (i < target) --target;
      continue;  // the row that moved up into i is examined next
    }
    ++i;
  }
}

void StatTable::DeleteStatRow(uint16_t k) {
  if (k >= statCount_) return;
  for (uint16_t i = k; i + 1 < statCount_; ++i) MoveRow(static_cast<uint16_t>(i + 1), i);
  cells_[statCount_ - 1] = {};
  SetStatCount(static_cast<uint16_t>(statCount_ - 1));
  observer_.StatCellsChanged();
}

void StatTable::Clear(const std::string& now) {
  for (auto& row : cells_) row = {};
  SetStatCount(0);
  startText_ = now;
  observer_.StatCellsChanged();
}

std::vector<StatRecord> StatTable::Records() const {
  std::vector<StatRecord> records;
  for (uint16_t i = 0; i < statCount_; ++i) {
    records.push_back({rows_[i], cells_[i][kColFirst], cells_[i][kColLast]});
  }
  return records;
}

void StatTable::Restore(const std::string& startText, std::vector<StatRecord> records) {
  std::stable_sort(records.begin(), records.end(), [](const StatRecord& a, const StatRecord& b) {
    return a.row.Phase < b.row.Phase;
  });
  if (records.size() > kStatRows) records.resize(kStatRows);
  for (auto& row : cells_) row = {};
  for (size_t i = 0; i < records.size(); ++i) {
    const StatRecord& r = records[i];
    rows_[i] = r.row;
    cells_[i] = {std::to_string(r.row.Period), FixedText(r.row.Phase, 10, 6), r.first, r.last,
                 std::to_string(r.row.Count)};
  }
  startText_ = startText;
  SetStatCount(static_cast<uint16_t>(records.size()));
  observer_.StatCellsChanged();
}

std::vector<std::string> StatTable::Report(const std::string& mainCaption, const std::string& now,
                                           long double ppsTime, int32_t usbFrequency,
                                           const RowNote& rowNote) const {
  std::vector<std::string> lines = {
      mainCaption + " statistics",
      "Start (computer clock): " + startText_,
      "End (computer clock): " + now,
      "End (gps clock): " + TimeText(ppsTime).substr(0, 8),
      "Frequency " + FixedText(usbFrequency / 10.0L, 10, 1) + " kHz",
  };
  for (uint16_t i = 0; i < statCount_; ++i) {
    std::string line = cells_[i][0];
    for (int c = 1; c < kStatColumns; ++c) line += "  " + cells_[i][c];
    if (line.size() > 80) line.resize(80);
    if (rowNote) line += rowNote(rows_[i]);
    lines.push_back(line);
  }
  return lines;
}

}  // namespace zelvoran
