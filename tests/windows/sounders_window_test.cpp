// The Sounders window, offscreen: the catalogue with distance, bearing and what the table
// heard, and the user's rows added, edited and deleted through the file.
#include "windows/sounders_window.h"

#include <QTableWidget>
#include <QTest>
#include <deque>

#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

using namespace zelvoran;

namespace {

struct NoTable : StatTableObserver {
  void SetStatCaption(const std::string&) override {}
  void StatCellsChanged() override {}
};

struct Fixture {
  Fixture() {
    testing::WriteFile(dir.File("shipped.csv"),
                       "name,period,chirp,locator,source\n"
                       "Inskip,300,78.000,IO83qu,a listener's report\n"
                       "Cordova,300,285,,notes\n");
    settings.StationPosition = "IO91wm";
    naming.catalogue().Load(dir.File("shipped.csv"), dir.File("sounders.csv"));
  }
  QString Cell(int row, int column) const { return window.SounderGrid->item(row, column)->text(); }

  testing::TempDir dir;
  ReceiverSettings settings;
  SounderNaming naming{settings};
  NoTable observer;
  StatTable table{observer};
  testing::RecordingBoxes boxes;
  std::deque<std::optional<SounderEntry>> answers;  // what the editor is given back
  std::vector<std::string> captions;
  TSoundersWin window{naming, table, boxes,
                      [this](const std::string& caption, const SounderEntry&) {
                        captions.push_back(caption);
                        auto answer = answers.front();
                        answers.pop_front();
                        return answer;
                      }};
};

}  // namespace

class SoundersWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void showsTheCatalogueWithWhatWasHeard() {
    Fixture f;
    f.table.AddStat("10:01", "10:41", 300, 78.0031L);
    f.window.ShowRows();
    QCOMPARE(f.window.windowTitle(), QStringLiteral("Sounders [2]"));
    QCOMPARE(f.Cell(0, 0), QStringLiteral("Inskip"));
    QCOMPARE(f.Cell(0, 1), QStringLiteral("300:78.000"));
    QCOMPARE(f.Cell(0, 2), QStringLiteral("309"));        // km from London
    QCOMPARE(f.Cell(0, 3), QStringLiteral("328\u00B0"));  // bearing, north-north-west
    QCOMPARE(f.Cell(0, 4), QStringLiteral("10:41"));
    QCOMPARE(f.Cell(0, 5), QStringLiteral("2"));
    QCOMPARE(f.Cell(0, 6), QStringLiteral("+3.10"));
    QCOMPARE(f.Cell(0, 7), QStringLiteral("shipped"));
    QCOMPARE(f.Cell(1, 2), QString());  // no place: no distance
    QCOMPARE(f.Cell(1, 4), QString());  // not heard
  }

  void addsEditsAndDeletesTheUsersRows() {
    Fixture f;
    f.answers = {SounderEntry{"Mine", "600:5.5", "JO01", "", "", ""}};
    f.window.Add1Click();
    QCOMPARE(f.window.SounderGrid->rowCount(), 3);
    QCOMPARE(f.Cell(2, 7), QStringLiteral("yours"));
    QVERIFY(testing::ReadFile(f.dir.File("sounders.csv")).find("\r\nMine,600,5.5,") !=
            std::string::npos);

    // A shipped row edited becomes the user's, in its place.
    f.window.SounderGrid->setCurrentCell(0, 0);
    f.answers = {SounderEntry{"Inskip", "300:78.012", "IO83qu", "", "mine", ""}};
    f.window.Edit1Click();
    QCOMPARE(f.captions.back(), std::string("Edit as a sounder of your own"));
    QCOMPARE(f.window.SounderGrid->rowCount(), 3);
    QCOMPARE(f.Cell(0, 0), QStringLiteral("Cordova"));
    QCOMPARE(f.Cell(2, 1), QStringLiteral("300:78.012"));

    f.window.SounderGrid->setCurrentCell(0, 0);
    f.window.Delete1Click();
    QVERIFY(f.boxes.shown.back().rfind("info: Cordova is in the shipped catalogue", 0) == 0);

    f.window.SounderGrid->setCurrentCell(1, 0);  // Mine
    f.answers = {SounderEntry{"Mine", "600:x", "", "", "", ""}};
    f.window.Edit1Click();
    QCOMPARE(f.boxes.shown.back(), std::string("error: The sounder was not written: chirp \"x\" "
                                               "is not a decimal number of seconds"));
    f.boxes.answers = {0};
    f.window.Delete1Click();
    QCOMPARE(f.boxes.shown.back(),
             std::string("ask: Delete Mine from your sounders? [Delete|*Cancel]"));
    QCOMPARE(f.window.SounderGrid->rowCount(), 2);
    QVERIFY(testing::ReadFile(f.dir.File("sounders.csv")).find("Mine") == std::string::npos);
  }
};

QTEST_MAIN(SoundersWindowTest)
#include "sounders_window_test.moc"
