// The chirp detect log window: the latest detection lines, logging to a file and its filter.
#pragma once

#include <QWidget>
#include <optional>
#include <string>

#include "display/chirp_log.h"
#include "platform/dialogs.h"
#include "platform/message_boxes.h"

class QCheckBox;
class QLabel;
class QMenuBar;
class QPlainTextEdit;

namespace zelvoran {

class TLogBox : public QWidget {
  Q_OBJECT

 public:
  TLogBox(ChirpLog& log, Dialogs& dialogs, MessageBoxes& boxes);
  ~TLogBox() override;

  // Shows the log's latest lines; called after the log took a new one.
  void ShowLines();
  void SetCaption(const std::string& caption);
  void ShowFileError(const std::string& error);

  void Close1Click();
  void Filter1Click();
  void LogCkBoxClick();

  QLabel* Label1 = nullptr;
  QPlainTextEdit* ChpLog = nullptr;
  QCheckBox* LogCkBox = nullptr;
  QCheckBox* filtchkbox = nullptr;
  QMenuBar* MainMenu1 = nullptr;

 private:
  void FormCreate();
  void FormDestroy();
  void FitMemoFont();
  std::optional<bool> AskToAppend(const std::string& path);

  ChirpLog& log_;
  Dialogs& dialogs_;
  MessageBoxes& boxes_;
};

}  // namespace zelvoran
