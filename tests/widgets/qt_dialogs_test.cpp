// The file dialog, offscreen: whatever folder it shows, the receiver's one thread goes on.
#include "widgets/qt_dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QTest>
#include <QTimer>

using namespace zelvoran;

class QtDialogsTest : public QObject {
  Q_OBJECT

 private slots:
  // Reading /proc/kmsg waits for the next kernel message: a dialog that looked into files to
  // tell their types would stop there, and so would the stream.
  void aFolderWithFilesThatBlockOnReadKeepsTheLoopRunning() {
    QFile kmsg(QStringLiteral("/proc/kmsg"));
    if (!kmsg.open(QIODevice::ReadOnly)) QSKIP("no file here that blocks on read");
    kmsg.close();
    QtDialogs dialogs;
    int ticks = 0;
    QTimer tick;
    connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(20);
    QTimer::singleShot(1500, [] {
      if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        dialog->reject();
      }
    });
    const auto chosen =
        dialogs.ChooseFile({"Save Statistics", "/proc/chstats.txt", "Text files (*.txt)", ""});
    QVERIFY(!chosen);
    QVERIFY2(ticks > 30, qPrintable(QString::number(ticks)));
  }
};

QTEST_MAIN(QtDialogsTest)
#include "qt_dialogs_test.moc"
