// The floor of a listening receiver: a bare Qt main window with one 40 ms timer and nothing
// else, on the same event loop and platform as the receiver. bench/live_cost.sh measures it
// beside the receiver. With --text the window shows one line of text, so its start loads the
// fonts as any window with words in it does (bench/start_cost.sh's second floor). With --look
// it is dressed as the receiver's main window is at its first paint, with no receiver behind
// it: its size, font, menus, labels, the bold time box and the level box as read-only line
// edits, and the frequency box (the third floor).
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QTimer>
#include <cstring>
#include <tuple>

namespace {

void Dress(QMainWindow& window) {
  window.resize(689, 485);
  QFont font = window.font();
  font.setPixelSize(13);
  window.setFont(font);
  for (const char* menu : {"&File", "&Setup", "&Window", "&Help", "&About"}) {
    window.menuBar()->addMenu(QString::fromUtf8(menu));
  }
  auto* client = new QWidget;
  client->setAutoFillBackground(true);
  client->setBackgroundRole(QPalette::Dark);
  window.setCentralWidget(client);
  for (const auto& [text, left, width] :
       {std::tuple{"UTC", 26, 30}, std::tuple{"USB Frequency kHz", 90, 137},
        std::tuple{"Level dB", 240, 65}}) {
    (new QLabel(QString::fromUtf8(text), client))->setGeometry(left, 0, width, 16);
  }
  // The readouts look as read-only line edits; the time box is bold.
  QFont bold = font;
  bold.setBold(true);
  for (const auto& [text, left, width, readOnly] :
       {std::tuple{" NO EVM", 8, 73, true}, std::tuple{"7150.000", 118, 73, false},
        std::tuple{"00.00", 244, 49, true}}) {
    auto* box = new QLineEdit(QString::fromUtf8(text), client);
    box->setGeometry(left, 16, width, 24);
    box->setReadOnly(readOnly);
    if (left == 8) box->setFont(bold);
  }
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  if (argc > 1 && std::strcmp(argv[1], "--text") == 0) {
    window.setCentralWidget(new QLabel(QStringLiteral("UTC 00:00:00")));
  }
  if (argc > 1 && std::strcmp(argv[1], "--look") == 0) Dress(window);
  window.show();
  QTimer tick;
  int ticks = 0;
  QObject::connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
  tick.start(40);
  return app.exec();
}
