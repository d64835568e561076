// The box in which the listener writes one sounder of the catalogue: its name, its schedule
// as period:chirp, where it stands, and who runs it.
#pragma once

#include <QDialog>
#include <optional>
#include <string>

#include "catalogue/catalogue.h"

class QLineEdit;

namespace zelvoran {

class TSounderDlg : public QDialog {
  Q_OBJECT

 public:
  TSounderDlg(const std::string& caption, const SounderEntry& start, QWidget* owner);

  SounderEntry Entry() const;

  QLineEdit* NameEdit = nullptr;
  QLineEdit* ScheduleEdit = nullptr;
  QLineEdit* PositionEdit = nullptr;
  QLineEdit* OperatorEdit = nullptr;
  QLineEdit* SourceEdit = nullptr;
  QLineEdit* NotesEdit = nullptr;
};

// Runs the box modally over `owner`: the row, or nothing when cancelled.
std::optional<SounderEntry> AskSounder(const std::string& caption, const SounderEntry& start,
                                       QWidget* owner);

}  // namespace zelvoran
