// The table of sounders heard: one row per period and chirp time, kept in chirp-time order,
// rows at a multiple of a shorter period folded into it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zelvoran {

constexpr uint16_t kStatRows = 100;
constexpr long double kStatMatchTolerance = 0.002L;

enum StatColumn { kColPeriod, kColChirp, kColFirst, kColLast, kColCount, kStatColumns };

struct StatRow {
  uint16_t Period = 0;
  uint16_t Count = 0;
  long double Phase = 0;
};

// A row with the times of day it was first and last heard ("HH:MM"), as kept across a
// restart.
struct StatRecord {
  StatRow row;
  std::string first;
  std::string last;
};

// What the table tells its window.
class StatTableObserver {
 public:
  virtual void SetStatCaption(const std::string& caption) = 0;
  virtual void StatCellsChanged() = 0;

 protected:
  ~StatTableObserver() = default;
};

class StatTable {
 public:
  explicit StatTable(StatTableObserver& observer) : observer_(observer) {}

  // The window's creation: an empty table, collection starting now.
  void Start(const std::string& now);

  void AddStat(const std::string& first, const std::string& last, uint16_t period,
               long double phase);
  void DeleteStatRow(uint16_t k);
  void SetStatCount(uint16_t n);
  // All cells emptied, collection restarting now.
  void Clear(const std::string& now);

  uint16_t StatCount() const { return statCount_; }
  std::string Caption() const { return "Chirp Statistics [" + std::to_string(statCount_) + "]"; }
  const StatRow& Row(uint16_t i) const { return rows_[i]; }
  const std::string& Cell(uint16_t row, int column) const { return cells_[row][column]; }
  const std::string& StatStartText() const { return startText_; }

  // The rows top to bottom, and the table as an earlier run left them: collection started at
  // `startText`, the rows put in chirp-time order, at most kStatRows of them.
  std::vector<StatRecord> Records() const;
  void Restore(const std::string& startText, std::vector<StatRecord> records);

  // What follows a row's five cells in the report: empty for a sounder not known by name.
  using RowNote = std::function<std::string(const StatRow&)>;

  // The saved report, line by line (each to be ended by CR LF).
  std::vector<std::string> Report(const std::string& mainCaption, const std::string& now,
                                  long double ppsTime, int32_t usbFrequency,
                                  const RowNote& rowNote = {}) const;

 private:
  void MoveRow(uint16_t from, uint16_t to);
  void SetCount(uint16_t row, uint16_t count);
  void MergeMultiples(uint16_t target);

  StatTableObserver& observer_;
  std::array<StatRow, kStatRows> rows_{};
  std::array<std::array<std::string, kStatColumns>, kStatRows> cells_{};
  uint16_t statCount_ = 0;
  std::string startText_;
};

}  // namespace zelvoran
