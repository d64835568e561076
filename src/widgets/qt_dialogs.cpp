// Modal Qt dialogs. Every file chosen here is written, so the dialog is a save dialog that
// asks before an existing file is replaced, unless its caller asks a question of its own.
#include "widgets/qt_dialogs.h"

#include <QFileDialog>
#include <QFileIconProvider>
#include <QInputDialog>
#include <QLineEdit>
#include <QMimeDatabase>

#include "widgets/dialog_owner.h"

namespace zelvoran {
namespace {

// Icons and types by name only. The dialog runs on the receiver's one thread, and finding a
// file's type by its content reads the file: in /proc or on a hung mount such a read can
// block, and the stream would stop being decoded.
class NameOnlyIcons : public QFileIconProvider {
 public:
  QIcon icon(const QFileInfo& info) const override {
    return QFileIconProvider::icon(info.isDir() ? Folder : File);
  }
  QString type(const QFileInfo& info) const override {
    if (info.isDir()) return QStringLiteral("Folder");
    return QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchExtension).comment();
  }
};

}  // namespace

std::optional<std::string> QtDialogs::ChooseFile(const FileQuestion& question) {
  NameOnlyIcons icons;  // outlives the dialog, which only borrows it
  QFileDialog dialog;
  OwnDialog(&dialog, DialogOwner(fallbackOwner_));
  dialog.setWindowTitle(QString::fromStdString(question.title));
  // Qt's own dialog: one that a desktop theme draws cannot be kept over our windows.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setIconProvider(&icons);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  if (!startFolder_.empty()) dialog.setDirectory(QString::fromStdString(startFolder_));
  dialog.setNameFilter(QString::fromStdString(question.filter));
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !question.askBeforeReplacing);
  dialog.setDefaultSuffix(QString::fromStdString(question.defaultSuffix));
  dialog.selectFile(QString::fromStdString(question.fileName));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().front().toStdString();
}

std::optional<std::string> QtDialogs::InputText(const std::string& caption,
                                                const std::string& prompt, const std::string& value,
                                                int maxLength) {
  QInputDialog dialog;
  OwnDialog(&dialog, DialogOwner(fallbackOwner_));
  dialog.setWindowTitle(QString::fromStdString(caption));
  dialog.setLabelText(QString::fromStdString(prompt));
  dialog.setTextValue(QString::fromStdString(value));
  if (auto* edit = dialog.findChild<QLineEdit*>()) edit->setMaxLength(maxLength);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.textValue().toStdString();
}

}  // namespace zelvoran
