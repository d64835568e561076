// The floor of a listening receiver: a bare Qt main window with one 40 ms timer and nothing
// else, on the same event loop and platform as the receiver. bench/live_cost.sh measures it
// beside the receiver.
#include <QApplication>
#include <QMainWindow>
#include <QTimer>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.show();
  QTimer tick;
  int ticks = 0;
  QObject::connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
  tick.start(40);
  return app.exec();
}
