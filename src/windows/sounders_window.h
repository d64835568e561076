// The Sounders window: the catalogue, each sounder with its distance and bearing from the
// station and what the statistics table says of it (last heard, chirps counted, path delay);
// the user's rows added, edited and deleted. A shipped row edited becomes a row of the user's
// own, which replaces it.
#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "app/sounder_naming.h"
#include "platform/message_boxes.h"
#include "stats/stat_table.h"

class QMenuBar;
class QTableWidget;

namespace zelvoran {

class TSoundersWin : public QWidget {
  Q_OBJECT

 public:
  // Asks the listener for a row, starting from `start`; nothing when cancelled.
  using RowEditor =
      std::function<std::optional<SounderEntry>(const std::string& caption, const SounderEntry&)>;

  TSoundersWin(SounderNaming& naming, const StatTable& table, MessageBoxes& boxes,
               RowEditor editor);

  // The catalogue and the table as they are now.
  void ShowRows();

  void Close1Click();
  void Add1Click();
  void Edit1Click();
  void Delete1Click();

  QMenuBar* MainMenu1 = nullptr;
  QTableWidget* SounderGrid = nullptr;

 private:
  const Sounder* SelectedSounder() const;
  // The row written, or the reason shown; true when written.
  bool Put(std::optional<int> line, const std::optional<SounderEntry>& entry);

  SounderNaming& naming_;
  const StatTable& table_;
  MessageBoxes& boxes_;
  RowEditor editor_;
};

// The row as the editor starts from it.
SounderEntry EntryOf(const Sounder& s);

}  // namespace zelvoran
