// The log window shows the log model and turns its controls into calls on it.
#include "windows/log_window.h"

#include <QCheckBox>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>

#include "widgets/fitted_font.h"

namespace zelvoran {
namespace {

// Beyond the longest line of the form, the room a sounder's name takes after period:chirp.
constexpr int kNameRoom = 110;

}  // namespace

TLogBox::TLogBox(ChirpLog& log, Dialogs& dialogs, MessageBoxes& boxes)
    : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                           Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint),
      log_(log),
      dialogs_(dialogs),
      boxes_(boxes) {
  setWindowTitle(QStringLiteral("Chirp Detect Log"));
  MainMenu1 = new QMenuBar(this);
  QAction* close1 = MainMenu1->addAction(QStringLiteral("Close"));
  QAction* filter1 = MainMenu1->addAction(QStringLiteral("Filter"));
  connect(close1, &QAction::triggered, this, &TLogBox::Close1Click);
  connect(filter1, &QAction::triggered, this, &TLogBox::Filter1Click);
  const int top = MainMenu1->sizeHint().height();
  MainMenu1->setGeometry(0, 0, 359 + kNameRoom, top);
  setFixedSize(359 + kNameRoom, 412 + top);
  move(320, 24);

  Label1 =
      new QLabel(QStringLiteral("    UTC        ChTime           Level     Period:chirp"), this);
  Label1->setGeometry(0, top, 359, 16);
  Label1->setFont(FittedFont(Label1->font(), 13, 7, {{Label1->text(), 359}}, 16));
  ChpLog = new QPlainTextEdit(this);
  ChpLog->setGeometry(0, top + 16, 353 + kNameRoom, 368);
  FitMemoFont();
  ChpLog->setReadOnly(true);
  ChpLog->setFocusPolicy(Qt::NoFocus);
  ChpLog->setLineWrapMode(QPlainTextEdit::NoWrap);
  ChpLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ChpLog->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  LogCkBox = new QCheckBox(QStringLiteral("Log to file"), this);
  LogCkBox->setGeometry(2, top + 386, 81, 17);
  connect(LogCkBox, &QCheckBox::toggled, this, &TLogBox::LogCkBoxClick);
  filtchkbox = new QCheckBox(QStringLiteral("Filter []"), this);
  filtchkbox->setGeometry(96, top + 387, 257, 17);
  filtchkbox->setEnabled(false);
  connect(filtchkbox, &QCheckBox::toggled, this, [this](bool on) { log_.SetFilterTicked(on); });
  FormCreate();
}

TLogBox::~TLogBox() {
  FormDestroy();
}

// Fixed pitch, so the detection lines stand in columns; as large as lets the longest line
// and all 21 lines show whole in the memo.
void TLogBox::FitMemoFont() {
  const int margin = static_cast<int>(ChpLog->document()->documentMargin());
  const QRect room = ChpLog->contentsRect();
  const int width = room.width() - kNameRoom - 2 * margin - ChpLog->cursorWidth();
  const int lineHeight = (room.height() - 2 * margin) / static_cast<int>(kMaxLogLines);
  ChpLog->setFont(FittedFont(
      FixedPitchFont(), 13, 7,
      {{QString(static_cast<int>(kLongestLogLine), QLatin1Char('0')), width}}, lineHeight));
}

void TLogBox::FormCreate() {
  log_.SetLogFilter("");
}

void TLogBox::FormDestroy() {
  if (const auto error = log_.CloseLogFile()) boxes_.ErrorBox(*error);
}

void TLogBox::ShowLines() {
  QStringList lines;
  for (const std::string& line : log_.lines()) lines << QString::fromStdString(line);
  ChpLog->setPlainText(lines.join(QLatin1Char('\n')));
}

void TLogBox::SetCaption(const std::string& caption) {
  setWindowTitle(QString::fromStdString(caption));
}

void TLogBox::ShowFileError(const std::string& error) {
  boxes_.ErrorBox(error);
}

void TLogBox::Close1Click() {
  hide();
}

void TLogBox::Filter1Click() {
  const auto text = dialogs_.InputText("Log filter", "Enter \"must have\" string", log_.LogFilter(),
                                       static_cast<int>(kMaxLogFilter));
  if (text) log_.SetLogFilter(*text);
  filtchkbox->setText(QString::fromStdString("Filter: [" + log_.LogFilter() + "]"));
}

// Nothing when the user cancels; else whether to add to the file rather than empty it.
std::optional<bool> TLogBox::AskToAppend(const std::string& path) {
  const LogFileFound found = FindLogFile(path);
  if (found == LogFileFound::kNone) return false;
  const bool logLines = found == LogFileFound::kLogLines;
  const std::string text = path +
                           (logLines ? " already holds chirp log lines." : " already exists.") +
                           "\nAdd the new lines to its end, or replace what it holds?";
  const int answer = boxes_.Ask(text, {"Append", "Replace", "Cancel"}, logLines ? 0 : 2);
  if (answer != 0 && answer != 1) return std::nullopt;
  return answer == 0;
}

void TLogBox::LogCkBoxClick() {
  if (LogCkBox->isChecked()) {
    FileQuestion question{"Open Chirp Log file", "chirplog.txt", "ChirpLog Text files (*.txt)",
                          "log"};
    question.askBeforeReplacing = false;  // the question here offers to append as well
    const auto path = dialogs_.ChooseFile(question);
    const auto append = path ? AskToAppend(*path) : std::nullopt;
    const auto error = append ? log_.OpenLogFile(*path, *append) : std::nullopt;
    if (!append || error) {
      LogCkBox->setChecked(false);  // runs this handler again, unticked: the box says the truth
      if (error) boxes_.ErrorBox(*error);
      return;
    }
  } else if (const auto error = log_.CloseLogFile()) {
    boxes_.ErrorBox(*error);
  }
  filtchkbox->setEnabled(LogCkBox->isChecked());
}

}  // namespace zelvoran
