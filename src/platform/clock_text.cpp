// Local date and time in the system locale's formats.
#include "platform/clock_text.h"

#include <QDateTime>
#include <QLocale>

namespace zelvoran {

std::string ComputerClockText() {
  const QDateTime now = QDateTime::currentDateTime();
  const QLocale locale = QLocale::system();
  return (locale.toString(now.date(), QLocale::ShortFormat) + " " +
          locale.toString(now.time(), QLocale::LongFormat))
      .toStdString();
}

}  // namespace zelvoran
