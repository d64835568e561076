// Modal Qt message boxes with a single OK button.
#include "platform/qt_message_boxes.h"

#include <QMessageBox>

namespace zelvoran {
namespace {

void Show(QMessageBox::Icon icon, const QString& caption, const std::string& text) {
  QMessageBox box(icon, caption, QString::fromStdString(text), QMessageBox::Ok);
  box.exec();
}

}  // namespace

void QtMessageBoxes::ErrorBox(const std::string& text) {
  Show(QMessageBox::Critical, QStringLiteral("Error"), text);
}

void QtMessageBoxes::InformationBox(const std::string& text) {
  Show(QMessageBox::Information, QStringLiteral("Information"), text);
}

void QtMessageBoxes::PlainBox(const std::string& text) {
  Show(QMessageBox::NoIcon, QString::fromUtf8(kApplicationTitle), text);
}

}  // namespace zelvoran
