// Modal Qt message boxes: one OK button, or the answers of a question.
#include "widgets/qt_message_boxes.h"

#include <QMessageBox>
#include <QPushButton>

#include "widgets/dialog_owner.h"

namespace zelvoran {

void QtMessageBoxes::Show(int icon, const char* caption, const std::string& text) {
  if (!showing_) return;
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

int QtMessageBoxes::Ask(const std::string& text, const std::vector<std::string>& answers,
                        int preferred) {
  if (!showing_) return -1;
  QMessageBox box(QMessageBox::Question, QString::fromUtf8(kApplicationTitle),
                  QString::fromStdString(text));
  std::vector<QPushButton*> buttons;
  for (const std::string& answer : answers) {
    buttons.push_back(box.addButton(QString::fromStdString(answer), QMessageBox::ActionRole));
  }
  if (preferred >= 0 && static_cast<size_t>(preferred) < buttons.size()) {
    box.setDefaultButton(buttons[static_cast<size_t>(preferred)]);
  }
  OwnDialog(&box, DialogOwner(fallbackOwner_));
  box.exec();
  for (size_t i = 0; i < buttons.size(); ++i) {
    if (box.clickedButton() == buttons[i]) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace zelvoran
