// The floor of a listening receiver: a bare Qt main window with one 40 ms timer and nothing
// else, on the same event loop and platform as the receiver. bench/live_cost.sh measures it
// beside the receiver. With --text the window shows one line of text, so its start loads the
// fonts as any window with words in it does (bench/start_cost.sh's second floor). With --look
// it is dressed as the receiver's main window is at its first paint, with no receiver behind
// it: its size, font, menus, labels, the bold time box and the frequency box (the third floor).
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QTimer>
#include <cstring>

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
  QFont bold = font;
  bold.setBold(true);
  const struct {
    const char* text;
    QRect place;
    bool bold;
  } labels[] = {{"UTC", {26, 0, 30, 16}, false},
                {" NO EVM", {8, 16, 73, 24}, true},
                {"USB Frequency kHz", {90, 0, 137, 16}, false},
                {"Level dB", {240, 0, 65, 16}, false},
                {"00.00", {244, 16, 49, 24}, false}};
  for (const auto& label : labels) {
    auto* shown = new QLabel(QString::fromUtf8(label.text), client);
    shown->setGeometry(label.place);
    if (label.bold) shown->setFont(bold);
  }
  (new QLineEdit(QStringLiteral("7150.000"), client))->setGeometry(118, 16, 73, 24);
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
