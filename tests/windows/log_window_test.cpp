// The chirp detect log window, offscreen.
#include "windows/log_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QTest>

#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

using namespace zelvoran;

class LogWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void showsTheLatestLinesWhateverTheFilter() {
    ChirpLog log;
    testing::ScriptedDialogs dialogs;
    testing::RecordingBoxes boxes;
    TLogBox window(log, dialogs, boxes);
    QCOMPARE(window.windowTitle(), QStringLiteral("Chirp Detect Log"));
    QVERIFY(!window.filtchkbox->isEnabled());
    for (int i = 1; i <= 22; ++i) log.AddLogLine("line " + std::to_string(i));
    window.ShowLines();
    const QStringList shown = window.ChpLog->toPlainText().split(QLatin1Char('\n'));
    QCOMPARE(shown.size(), 21);
    QCOMPARE(shown.front(), QStringLiteral("line 2"));
  }

  // The desktop's font made large must not cut a line.
  void showsWholeLinesWithALargeDesktopFont() {
    const QFont desktop = QApplication::font();
    QFont large = desktop;
    large.setPixelSize(22);
    QApplication::setFont(large);
    ChirpLog log;
    testing::ScriptedDialogs dialogs;
    testing::RecordingBoxes boxes;
    TLogBox window(log, dialogs, boxes);
    const std::string longest = "23:59:59  86399.999999  63.75  1800 1799.999999";
    QCOMPARE(longest.size(), kLongestLogLine);
    for (size_t i = 0; i < kMaxLogLines; ++i) log.AddLogLine(longest);
    window.ShowLines();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QApplication::setFont(desktop);
    const QPlainTextEdit* memo = window.ChpLog;
    const QFontMetrics metrics(memo->font());
    const int margin = static_cast<int>(memo->document()->documentMargin());
    // No line runs past the right edge, and all 21 lines show.
    QVERIFY(metrics.horizontalAdvance(QString::fromStdString(longest)) + 2 * margin <=
            memo->viewport()->width());
    QVERIFY(metrics.lineSpacing() * static_cast<int>(kMaxLogLines) + 2 * margin <=
            memo->viewport()->height());
    QCOMPARE(memo->document()->blockCount(), static_cast<int>(kMaxLogLines));
  }

  void loggingOnAndOff() {
    testing::TempDir dir;
    ChirpLog log;
    testing::ScriptedDialogs dialogs;
    testing::RecordingBoxes boxes;
    TLogBox window(log, dialogs, boxes);

    dialogs.files.push_back(std::nullopt);  // Cancel: the box unticks itself
    window.LogCkBox->setChecked(true);
    QVERIFY(!window.LogCkBox->isChecked());
    QVERIFY(!window.filtchkbox->isEnabled());
    QVERIFY(!log.LogFileOpen());

    dialogs.files.push_back(dir.File("chirplog.txt"));
    window.LogCkBox->setChecked(true);
    QVERIFY(log.LogFileOpen());
    QVERIFY(window.filtchkbox->isEnabled());
    QCOMPARE(dialogs.asked.back(), std::string("Open Chirp Log file"));
    dialogs.texts.push_back("450");
    window.Filter1Click();
    QCOMPARE(window.filtchkbox->text(), QStringLiteral("Filter: [450]"));
    QTest::mouseClick(window.filtchkbox, Qt::LeftButton, {}, QPoint(4, 8));
    QVERIFY(window.filtchkbox->isChecked());
    log.AddLogLine("a  300 1.0");
    log.AddLogLine("b  450 2.0");
    window.LogCkBox->setChecked(false);
    QVERIFY(!log.LogFileOpen());
    QVERIFY(!window.filtchkbox->isEnabled());
    QVERIFY(window.filtchkbox->isChecked());  // kept for the next time
    QCOMPARE(testing::ReadFile(dir.File("chirplog.txt")), std::string("b  450 2.0\r\n"));

    dialogs.texts.push_back(std::nullopt);  // Cancel keeps the filter, rewrites the caption
    window.filtchkbox->setText(QStringLiteral("changed"));
    window.Filter1Click();
    QCOMPARE(dialogs.asked.back(), std::string("Log filter|Enter \"must have\" string|450"));
    QCOMPARE(window.filtchkbox->text(), QStringLiteral("Filter: [450]"));
    QVERIFY(boxes.shown.empty());
  }

  void aFileThatWillNotOpenSaysSo() {
    ChirpLog log;
    testing::ScriptedDialogs dialogs;
    testing::RecordingBoxes boxes;
    TLogBox window(log, dialogs, boxes);
    dialogs.files.push_back(std::string("/nonexistent/dir/chirplog.txt"));
    window.LogCkBox->setChecked(true);
    QCOMPARE(boxes.shown.size(), size_t{1});
    QVERIFY(boxes.shown[0].rfind("error: Cannot open the chirp log file", 0) == 0);
    QVERIFY(!log.LogFileOpen());
    QVERIFY(!window.LogCkBox->isChecked());  // nothing is logged, and the box says so
    QVERIFY(!window.filtchkbox->isEnabled());
  }

  // An existing file is added to or replaced as the user answers; a file of log lines offers
  // to add to it, any other file offers nothing the user did not choose.
  void anExistingFileIsAppendedToOrReplacedAsAnswered() {
    testing::TempDir dir;
    const std::string logLines = "12:00:00  000012.345  30.00\r\n";
    struct Case {
      std::string held;
      int answer;  // -1: the box closed without an answer
      std::string preferred;
      std::string after;
      bool logging;
    };
    const Case cases[] = {
        {logLines, 0, "*Append", logLines + "new\r\n", true},
        {logLines, 1, "*Append", "new\r\n", true},
        {logLines, 2, "*Append", logLines, false},
        {logLines, -1, "*Append", logLines, false},
        {"notes\n", 1, "*Cancel", "new\r\n", true},
        {"notes\n", 2, "*Cancel", "notes\n", false},
    };
    for (const Case& c : cases) {
      const std::string path = dir.File("chirplog.txt");
      testing::WriteFile(path, c.held);
      ChirpLog log;
      testing::ScriptedDialogs dialogs;
      testing::RecordingBoxes boxes;
      TLogBox window(log, dialogs, boxes);
      dialogs.files.push_back(path);
      boxes.answers.push_back(c.answer);
      window.LogCkBox->setChecked(true);
      QCOMPARE(boxes.shown.size(), size_t{1});
      QVERIFY(boxes.shown[0].find(c.preferred) != std::string::npos);
      QCOMPARE(window.LogCkBox->isChecked(), c.logging);
      QCOMPARE(window.filtchkbox->isEnabled(), c.logging);
      log.AddLogLine("new");
      window.LogCkBox->setChecked(false);
      QCOMPARE(testing::ReadFile(path), c.after);
    }
  }

  void theFilterBoxTakesNoMoreThanTheFilterKeeps() {
    ChirpLog log;
    testing::ScriptedDialogs dialogs;
    testing::RecordingBoxes boxes;
    TLogBox window(log, dialogs, boxes);
    window.Filter1Click();
    QCOMPARE(dialogs.lastMaxLength, static_cast<int>(kMaxLogFilter));
  }

  void closeHides() {
    ChirpLog log;
    testing::ScriptedDialogs dialogs;
    testing::RecordingBoxes boxes;
    TLogBox window(log, dialogs, boxes);
    window.show();
    window.Close1Click();
    QVERIFY(!window.isVisible());
  }
};

QTEST_MAIN(LogWindowTest)
#include "log_window_test.moc"
