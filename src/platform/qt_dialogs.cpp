// Modal Qt dialogs.
#include "platform/qt_dialogs.h"

#include <QFileDialog>
#include <QInputDialog>

namespace zelvoran {

std::optional<std::string> QtDialogs::ChooseFile(const FileQuestion& question) {
  QFileDialog dialog(nullptr, QString::fromStdString(question.title));
  dialog.setFileMode(QFileDialog::AnyFile);
  if (!startFolder_.empty()) dialog.setDirectory(QString::fromStdString(startFolder_));
  dialog.setNameFilter(QString::fromStdString(question.filter));
  dialog.setDefaultSuffix(QString::fromStdString(question.defaultSuffix));
  dialog.selectFile(QString::fromStdString(question.fileName));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().front().toStdString();
}

std::optional<std::string> QtDialogs::InputText(const std::string& caption,
                                                const std::string& prompt,
                                                const std::string& value) {
  bool ok = false;
  const QString text = QInputDialog::getText(nullptr, QString::fromStdString(caption),
                                             QString::fromStdString(prompt), QLineEdit::Normal,
                                             QString::fromStdString(value), &ok);
  if (!ok) return std::nullopt;
  return text.toStdString();
}

}  // namespace zelvoran
