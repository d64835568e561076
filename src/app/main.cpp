// Program entry: the application, the serial layer and the windows, then the message loop.
#include <QApplication>
#include <memory>

#include "app/main_window.h"
#include "app/port_devices.h"
#include "app/settings.h"
#include "platform/qt_message_boxes.h"
#include "platform/qt_message_pump.h"
#include "platform/quit_signals.h"
#include "platform/regional.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QString::fromUtf8(zelvoran::kApplicationTitle));
  zelvoran::TakeRegionalSettings();

  const std::string programDir = QCoreApplication::applicationDirPath().toStdString() + "/";
  zelvoran::SerialPorts ports(zelvoran::MakeDeviceOpener(programDir + zelvoran::kSettingsFileName));
  zelvoran::QtMessagePump pump;
  zelvoran::QtMessageBoxes boxes;

  auto form1 = std::make_unique<zelvoran::TForm1>(ports, pump, boxes, programDir);
  zelvoran::QuitSignals quitSignals([&] { form1->Quit1Click(); });
  form1->show();
  QApplication::exec();
  form1.reset();
  return 0;
}
