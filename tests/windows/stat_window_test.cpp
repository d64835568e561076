// The statistics window, offscreen.
#include "windows/stat_window.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenuBar>
#include <QStyle>
#include <QTableWidget>
#include <QTest>

#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

using namespace zelvoran;

namespace {

struct Forward : StatTableObserver {
  void SetStatCaption(const std::string& c) override {
    if (window != nullptr) window->SetCaption(c);
  }
  void StatCellsChanged() override {
    if (window != nullptr) window->ShowCells();
  }
  TStatWin* window = nullptr;
};

struct Fixture {
  Fixture() { forward.window = &window; }
  Forward forward;
  StatTable table{forward};
  testing::ScriptedDialogs dialogs;
  testing::RecordingBoxes boxes;
  ReceiverSettings settings;
  SounderNaming naming{settings};
  TStatWin window{table, dialogs, boxes,
                  StatReportSource{[] { return std::string("Chirp Beacons G4XYZ"); },
                                   [] { return 43199.0L; }, [] { return 71500; }},
                  naming};
};

}  // namespace

class StatWindowTest : public QObject {
  Q_OBJECT

 private slots:
  // The desktop's font made large must not cut a Chirp cell nor make the rows taller than
  // 16 pixels.
  void showsWholeCellsWithALargeDesktopFont() {
    const QFont desktop = QApplication::font();
    QFont large = desktop;
    large.setPixelSize(22);
    QApplication::setFont(large);
    Fixture f;
    QApplication::setFont(desktop);
    f.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    QTableWidget* grid = f.window.StatGrid;
    const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
    const QFontMetrics metrics(grid->font());
    QCOMPARE(grid->columnWidth(1), 90);
    QVERIFY(metrics.horizontalAdvance(QStringLiteral("1799.999999")) + 2 * margin <= 90);
    QVERIFY(metrics.height() <= 16);
    for (int row : {0, 50, 99}) QCOMPARE(grid->rowHeight(row), 16);
  }
  void showsRowsAndTheirCount() {
    Fixture f;
    QCOMPARE(f.window.windowTitle(), QStringLiteral("Chirp Statistics [0]"));
    QCOMPARE(f.window.StatGrid->rowCount(), 100);
    QCOMPARE(f.window.StatGrid->columnWidth(1), 90);
    f.table.AddStat("10:01", "10:06", 300, 12.3573L);
    QCOMPARE(f.window.windowTitle(), QStringLiteral("Chirp Statistics [1]"));
    QCOMPARE(f.window.StatGrid->item(0, 1)->text(), QStringLiteral("12.357300"));
    QCOMPARE(f.window.StatGrid->item(0, 4)->text(), QStringLiteral("2"));
  }

  void deleteAndCopyKeys() {
    Fixture f;
    f.table.AddStat("a", "b", 300, 1);
    f.table.AddStat("a", "b", 450, 2);
    f.window.show();
    f.window.StatGrid->setFocus();
    f.window.StatGrid->setCurrentCell(1, 0);
    QTest::keyClick(f.window.StatGrid, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("2.000000"));
    f.window.StatGrid->setCurrentCell(5, 0);  // an empty row: Ctrl+C copies nothing ...
    QTest::keyClick(f.window.StatGrid, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QString());
    QTest::keyClick(f.window.StatGrid, Qt::Key_Delete);  // ... and Delete deletes nothing
    QCOMPARE(f.table.StatCount(), 2);
    f.window.StatGrid->setCurrentCell(0, 0);
    QTest::keyClick(f.window.StatGrid, Qt::Key_Delete);
    QCOMPARE(f.table.StatCount(), 1);
    QCOMPARE(f.window.StatGrid->item(0, 0)->text(), QStringLiteral("450"));
    QCOMPARE(f.window.StatGrid->item(1, 0)->text(), QString());
  }

  // Enter or a double click on a row asks for a waterfall at its period and chirp time.
  void aRowOpensInAWaterfall() {
    Fixture f;
    f.table.AddStat("10:01", "11:56", 300, 12.3573L);
    std::vector<std::pair<uint16_t, long double>> opened;
    f.window.SetOpenWaterfall([&](uint16_t p, long double phase) { opened.push_back({p, phase}); });
    f.window.StatGrid->setCurrentCell(0, 0);
    QTest::keyClick(f.window.StatGrid, Qt::Key_Return);
    emit f.window.StatGrid->cellDoubleClicked(0, 2);
    emit f.window.StatGrid->cellDoubleClicked(1, 0);  // an empty row opens nothing
    QCOMPARE(opened.size(), size_t{2});
    QCOMPARE(opened[0].first, uint16_t{300});
    QCOMPARE(opened[1].second, 12.3573L);
  }

  void saveAndClear() {
    testing::TempDir dir;
    Fixture f;
    f.table.AddStat("10:01", "11:56", 300, 12.3573L);
    f.dialogs.files.push_back(std::nullopt);
    f.window.Save1Click();  // cancelled: nothing written
    f.dialogs.files.push_back(dir.File("chstats.txt"));
    f.window.Save1Click();
    const std::string report = testing::ReadFile(dir.File("chstats.txt"));
    QVERIFY(report.rfind("Chirp Beacons G4XYZ statistics\r\nStart (computer clock): ", 0) == 0);
    QVERIFY(report.find("End (gps clock): 11:59:59\r\nFrequency 7150.0 kHz\r\n"
                        "300  12.357300  10:01  11:56  2\r\n") != std::string::npos);
    QCOMPARE(f.dialogs.asked.back(), std::string("Save Statistics"));

    f.boxes.answers = {1, -1, 0};  // Cancel, the box closed, Clear
    f.window.Clear1Click();
    f.window.Clear1Click();
    QCOMPARE(f.window.windowTitle(), QStringLiteral("Chirp Statistics [1]"));
    f.window.Clear1Click();
    QCOMPARE(f.boxes.shown.back(),
             std::string("ask: Clear the statistics table? Its 1 row is lost. [Clear|*Cancel]"));
    QCOMPARE(f.window.windowTitle(), QStringLiteral("Chirp Statistics [0]"));
    f.boxes.shown.clear();
    f.window.Clear1Click();  // an empty table is cleared without a question
    QVERIFY(f.boxes.shown.empty());
    QCOMPARE(f.window.StatGrid->item(0, 0)->text(), QString());
    f.dialogs.files.push_back(std::string("/nonexistent/dir/chstats.txt"));
    f.window.Save1Click();
    QCOMPARE(f.boxes.shown.size(), size_t{1});
  }

  // The catalogue's columns follow the five; "km" and a wider window come with the position.
  void namesRowsDelaysAndDistances() {
    testing::TempDir dir;
    testing::WriteFile(dir.File("shipped.csv"),
                       "name,period,chirp,lat,lon\nAkrotiri,300,12.345,35.19,33.38\n");
    Fixture f;
    f.naming.catalogue().Load(dir.File("shipped.csv"), "");
    const int narrow = f.window.width();
    f.table.AddStat("10:01", "10:06", 300, 12.3573L);
    f.table.AddStat("10:01", "10:06", 300, 100.5L);
    QCOMPARE(f.window.StatGrid->item(0, 5)->text(), QStringLiteral("Akrotiri"));
    QCOMPARE(f.window.StatGrid->item(0, 6)->text(), QStringLiteral("+12.30"));
    QCOMPARE(f.window.StatGrid->item(1, 5)->text(), QString());
    QVERIFY(f.window.StatGrid->isColumnHidden(7));
    QCOMPARE(f.window.StatGrid->columnWidth(1), 90);  // the first five stay as they are

    f.settings.StationPosition = "51.5,-0.1";
    f.window.ShowCells();
    QVERIFY(!f.window.StatGrid->isColumnHidden(7));
    QCOMPARE(f.window.StatGrid->item(0, 7)->text(), QStringLiteral("3215"));
    QVERIFY(f.window.width() > narrow);

    f.dialogs.files.push_back(dir.File("chstats.txt"));
    f.window.Save1Click();
    const std::string report = testing::ReadFile(dir.File("chstats.txt"));
    QVERIFY(report.find("\r\n300  12.357300  10:01  10:06  2  Akrotiri  +12.30  3215\r\n"
                        "300  100.500000  10:01  10:06  2\r\n") != std::string::npos);
  }

  // A station whose position is known before the window is made gets the km column at once.
  void fitsTheColumnsFromTheStart() {
    Fixture known;
    known.settings.StationPosition = "IO91wm";
    TStatWin window{known.table, known.dialogs, known.boxes, {}, known.naming};
    QVERIFY(!window.StatGrid->isColumnHidden(7));
    QCOMPARE(window.StatGrid->y(), window.MainMenu1->height() + 18);
    QCOMPARE(window.StatGrid->width(), 302 + 90 + 52 + 45);
    QCOMPARE(window.width(), 307 + 90 + 52 + 45);
    QCOMPARE(known.window.StatGrid->width(), 302 + 90 + 52);  // made before: no km yet
  }

  // From a row, the menu item or key N writes a user's row: the period and the chirp time
  // less the delay typed.
  void namesTheSounderOfARow() {
    testing::TempDir dir;
    Fixture f;
    f.naming.catalogue().Load("", dir.File("sounders.csv"));
    f.table.AddStat("10:01", "10:06", 300, 12.3573L);
    f.window.show();
    f.window.StatGrid->setFocus();
    f.window.StatGrid->setCurrentCell(0, 0);
    f.dialogs.texts = {std::string("Inskip"), std::string("12.3")};
    QTest::keyClick(f.window.StatGrid, Qt::Key_N);
    QCOMPARE(f.dialogs.asked.front(),
             std::string("Name this sounder|Name of the sounder heard at 300:12.357300|"));
    QVERIFY(testing::ReadFile(dir.File("sounders.csv")).find("\r\nInskip,300,12.345,") !=
            std::string::npos);
    QCOMPARE(f.window.StatGrid->item(0, 5)->text(), QStringLiteral("Inskip"));
    QCOMPARE(f.window.StatGrid->item(0, 6)->text(), QStringLiteral("+12.30"));

    f.dialogs.texts = {std::string("Other"), std::string("soon")};
    f.window.NameSounder1Click();
    QCOMPARE(f.boxes.shown.back(),
             std::string("error: The path delay \"soon\" is not a number of milliseconds."));
    f.window.StatGrid->setCurrentCell(3, 0);
    f.window.NameSounder1Click();
    QCOMPARE(f.boxes.shown.back(),
             std::string("info: Select the row of the sounder to name first."));
  }
};

QTEST_MAIN(StatWindowTest)
#include "stat_window_test.moc"
