// The floor of a listening receiver: a bare Qt main window with one 40 ms timer and nothing
// else, on the same event loop and platform as the receiver. bench/live_cost.sh measures it
// beside the receiver. With --text the window shows one line of text, so its start loads the
// fonts as any window with words in it does (bench/start_cost.sh's second floor).
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>
#include <cstring>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  if (argc > 1 && std::strcmp(argv[1], "--text") == 0) {
    window.setCentralWidget(new QLabel(QStringLiteral("UTC 00:00:00")));
  }
  window.show();
  QTimer tick;
  int ticks = 0;
  QObject::connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
  tick.start(40);
  return app.exec();
}
