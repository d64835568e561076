// The help window: its pages, and Back from the keyboard.
#include "widgets/help_viewer.h"

#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>

#include "support/temp_dir.h"

using namespace zelvoran;

class HelpViewerTest : public QObject {
  Q_OBJECT

 private slots:
  // A link followed and then Back returns to the place left, by either key.
  void backReturnsToThePageShownBefore() {
    testing::TempDir dir;
    QString html = QStringLiteral("<html><body><a name=\"contents\"></a><a href=\"#far\">far</a>");
    for (int i = 0; i < 300; ++i) html += QStringLiteral("<p>line %1</p>").arg(i);
    html += QStringLiteral("<a name=\"far\"></a><p>far away</p></body></html>");
    testing::WriteFile(dir.File("ZELVORAN.HLP"), html.toStdString());
    HelpViewer help(dir.File("ZELVORAN.HLP"), nullptr);
    QVERIFY(help.ShowContents());
    QVERIFY(help.JumpTo("contents"));
    QTextBrowser* browser = help.window();
    QVERIFY(QTest::qWaitForWindowExposed(browser));
    const QList<QKeyCombination> backs = {QKeyCombination(Qt::AltModifier, Qt::Key_Left),
                                          QKeyCombination(Qt::Key_Backspace)};
    const int contents = browser->verticalScrollBar()->value();
    for (const QKeyCombination back : backs) {
      browser->setSource(QUrl(QStringLiteral("#far")));  // as a click on the link does
      QTRY_VERIFY(browser->verticalScrollBar()->value() > contents + 1000);
      QTest::keyClick(browser, back.key(), back.keyboardModifiers());
      QTRY_COMPARE(browser->verticalScrollBar()->value(), contents);
    }
  }
};

QTEST_MAIN(HelpViewerTest)
#include "help_viewer_test.moc"
