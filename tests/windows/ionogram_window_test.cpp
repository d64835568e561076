// The Ionograms window, offscreen, on a folder of ionograms written by the receiver's own
// writer: the latest of each sounder listed, stepping back and forward, a picture that does not
// read passed over, a new ionogram and a folder that comes later both shown as they appear.
#include "windows/ionogram_window.h"

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <filesystem>

#include "sdr/ionogram_output.h"
#include "support/temp_dir.h"

using namespace zelvoran;

namespace {

// 2026-03-20 14:00:00 UTC.
constexpr int64_t kStart = 1774015200;

// A small ionogram with one trace, so the picture is a real one.
sdr::Ionogram SmallIonogram() {
  sdr::Ionogram g;
  for (int f = 0; f < 6; ++f) g.frequencyHz.push_back(7.1e6 + 50e3 * f);
  for (int d = 0; d < 100; ++d) g.delayS.push_back(20e-6 * d);
  for (int f = 0; f < 6; ++f) {
    for (int d = 0; d < 100; ++d) g.powerDb.push_back(d == 40 + f ? 25.0F : 0.0F);
  }
  return g;
}

// The file's name.
std::string Write(const std::string& dir, int64_t start, double period, double chirp,
                  const std::string& name) {
  const sdr::IonogramHeader h{{start, 0.25}, period, chirp, 100e3, sdr::Timing::Pps, name};
  std::string error;
  if (!sdr::WriteIonogramOutput(dir, SmallIonogram(), h, error)) qFatal("%s", error.c_str());
  return sdr::IonogramFileStem(h) + ".png";
}

void CutInHalf(const std::string& path) {
  const std::string whole = testing::ReadFile(path);
  testing::WriteFile(path, whole.substr(0, whole.size() / 2));
}

QString Cell(const TIonogramWin& w, int row, int column) {
  return w.SounderList->item(row, column)->text();
}

}  // namespace

class IonogramWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void listsTheLatestOfEachSounderAndStepsThroughTheirs() {
    testing::TempDir dir;
    for (int i = 0; i < 3; ++i) Write(dir.Dir(), kStart + 300 * i, 300, 12.5, "Inskip");
    Write(dir.Dir(), kStart + 60, 600, 100.123456, "");
    testing::WriteFile(dir.File("notes.txt"), "not an ionogram");
    TIonogramWin w([&dir] { return dir.Dir(); });
    w.show();

    QCOMPARE(w.SounderList->rowCount(), 2);
    QCOMPARE(Cell(w, 0, 0), QStringLiteral("Inskip"));
    QCOMPARE(Cell(w, 0, 1), QStringLiteral("300"));
    QCOMPARE(Cell(w, 0, 2), QStringLiteral("12.5"));
    QCOMPARE(Cell(w, 0, 3), QStringLiteral("2026-03-20 14:10:00"));
    QCOMPARE(Cell(w, 1, 0), QString());
    QCOMPARE(Cell(w, 1, 2), QStringLiteral("100.123456"));
    QCOMPARE(Cell(w, 1, 3), QStringLiteral("2026-03-20 14:01:00"));
    QCOMPARE(w.Status->text(), QStringLiteral("3 of 3, 2026-03-20 14:10:00 UTC"));
    QVERIFY(!w.Picture->pixmap().isNull());
    QVERIFY(!w.LaterButton->isEnabled());

    QTest::mouseClick(w.EarlierButton, Qt::LeftButton);
    QCOMPARE(w.Status->text(), QStringLiteral("2 of 3, 2026-03-20 14:05:00 UTC"));
    QTest::keyClick(w.SounderList, Qt::Key_Left);  // the list does not take it for its columns
    QCOMPARE(w.Status->text(), QStringLiteral("1 of 3, 2026-03-20 14:00:00 UTC"));
    QVERIFY(!w.EarlierButton->isEnabled());
    QTest::keyClick(w.SounderList, Qt::Key_Left);
    QCOMPARE(w.Status->text(), QStringLiteral("1 of 3, 2026-03-20 14:00:00 UTC"));
    QTest::keyClick(w.SounderList, Qt::Key_Right);
    QCOMPARE(w.Status->text(), QStringLiteral("2 of 3, 2026-03-20 14:05:00 UTC"));
    QTest::keyClick(w.SounderList, Qt::Key_End);
    QCOMPARE(w.Status->text(), QStringLiteral("3 of 3, 2026-03-20 14:10:00 UTC"));

    // The other sounder, by the list's own keys.
    QTest::keyClick(w.SounderList, Qt::Key_Down);
    QCOMPARE(w.Status->text(), QStringLiteral("1 of 1, 2026-03-20 14:01:00 UTC"));
    QVERIFY(!w.EarlierButton->isEnabled());
  }

  void passesOverPicturesThatDoNotRead() {
    testing::TempDir dir;
    std::vector<std::string> names;
    for (int i = 0; i < 4; ++i) names.push_back(Write(dir.Dir(), kStart + 300 * i, 300, 12.5, "X"));
    CutInHalf(dir.File(names[1]));                                      // cut short
    testing::WriteFile(dir.File(names[3]), std::string(5000, '\x89'));  // not a PNG at all
    TIonogramWin w([&dir] { return dir.Dir(); });
    w.show();

    // The latest does not read: the one before it is shown, and the window says why.
    QVERIFY(w.Status->text().startsWith(QStringLiteral("3 of 4, 2026-03-20 14:10:00 UTC")));
    QVERIFY(w.Status->text().contains(QString::fromStdString(names[3])));
    QTest::keyClick(w.SounderList, Qt::Key_Left);
    QVERIFY(w.Status->text().startsWith(QStringLiteral("1 of 4, 2026-03-20 14:00:00 UTC")));
    QVERIFY(w.Status->text().contains(QString::fromStdString(names[1])));
    QTest::keyClick(w.SounderList, Qt::Key_End);
    QVERIFY(w.Status->text().startsWith(QStringLiteral("3 of 4")));

    // Nothing of a sounder reads: a word, no picture, no crash.
    testing::TempDir bad;
    testing::WriteFile(bad.File(names[0]), "");
    TIonogramWin none([&bad] { return bad.Dir(); });
    none.show();
    QCOMPARE(none.SounderList->rowCount(), 1);
    QVERIFY(none.Status->text().startsWith(QStringLiteral("Does not read: ")));
    QVERIFY(none.Picture->pixmap().isNull());
  }

  void showsNewIonogramsAsTheyAreWritten() {
    testing::TempDir dir;
    const std::string folder = dir.File("ionograms");
    TIonogramWin w([&folder] { return folder; });
    w.show();
    QCOMPARE(w.SounderList->rowCount(), 0);
    QVERIFY(w.Status->text().startsWith(QStringLiteral("No ionograms yet")));

    // The folder comes once the SDR writes its first ionogram.
    std::filesystem::create_directory(folder);
    Write(folder, kStart, 300, 12.5, "Inskip");
    QTRY_COMPARE_WITH_TIMEOUT(w.SounderList->rowCount(), 1, 10000);
    QCOMPARE(w.Status->text(), QStringLiteral("1 of 1, 2026-03-20 14:00:00 UTC"));

    // At the latest, the window follows the new one; stepped back, it stays where it is.
    Write(folder, kStart + 300, 300, 12.5, "Inskip");
    QTRY_COMPARE_WITH_TIMEOUT(w.Status->text(), QStringLiteral("2 of 2, 2026-03-20 14:05:00 UTC"),
                              10000);
    w.Earlier();
    Write(folder, kStart + 600, 300, 12.5, "Inskip");
    Write(folder, kStart + 620, 450, 3, "Other");
    QTRY_COMPARE_WITH_TIMEOUT(w.SounderList->rowCount(), 2, 10000);
    QCOMPARE(w.Status->text(), QStringLiteral("1 of 3, 2026-03-20 14:00:00 UTC"));
    QCOMPARE(Cell(w, 0, 3), QStringLiteral("2026-03-20 14:10:00"));
    QCOMPARE(Cell(w, 1, 0), QStringLiteral("Other"));
  }

  // Until the first ionogram the window says why none has come, as the reason changes.
  void saysWhyNoIonogramHasComeYet() {
    testing::TempDir dir;
    const std::string folder = dir.File("ionograms");
    QString reason = QStringLiteral("waiting");
    TIonogramWin w([&folder] { return folder; }, [&reason] { return reason; });
    w.show();
    QCOMPARE(w.Status->text(), QStringLiteral("No ionograms yet: waiting; no folder ") +
                                   QString::fromStdString(folder));
    QCOMPARE(w.Picture->text(), w.Status->text());

    reason = QStringLiteral("followed");
    std::filesystem::create_directory(folder);
    QTRY_COMPARE_WITH_TIMEOUT(w.Status->text(), QStringLiteral("No ionograms yet: followed"),
                              10000);
    reason = QStringLiteral("still followed");
    QTRY_COMPARE_WITH_TIMEOUT(w.Status->text(), QStringLiteral("No ionograms yet: still followed"),
                              10000);

    Write(folder, kStart, 300, 12.5, "Inskip");
    QTRY_COMPARE_WITH_TIMEOUT(w.Status->text(), QStringLiteral("1 of 1, 2026-03-20 14:00:00 UTC"),
                              10000);
    reason = QStringLiteral("not shown over a picture");
    QTest::qWait(2500);
    QCOMPARE(w.Status->text(), QStringLiteral("1 of 1, 2026-03-20 14:00:00 UTC"));
  }
};

QTEST_MAIN(IonogramWindowTest)
#include "ionogram_window_test.moc"
