// Modal Qt message boxes with a single OK button.
#include "widgets/qt_message_boxes.h"

#include <QMessageBox>

#include "widgets/dialog_owner.h"

namespace zelvoran {

void QtMessageBoxes::Show(int icon, const char* caption, const std::string& text) {
  QMessageBox box(static_cast<QMessageBox::Icon>(icon), QString::fromUtf8(caption),
                  QString::fromStdString(text), QMessageBox::Ok);
  OwnDialog(&box, DialogOwner(fallbackOwner_));
  box.exec();
}

void QtMessageBoxes::ErrorBox(const std::string& text) {
  Show(QMessageBox::Critical, "Error", text);
}

void QtMessageBoxes::InformationBox(const std::string& text) {
  Show(QMessageBox::Information, "Information", text);
}

void QtMessageBoxes::PlainBox(const std::string& text) {
  Show(QMessageBox::NoIcon, kApplicationTitle, text);
}

}  // namespace zelvoran
