// What is typed is checked by the catalogue when it is written, with the reason told there.
#include "windows/sounder_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

namespace zelvoran {
namespace {

QLineEdit* AddRow(QFormLayout* form, const char* label, const std::string& text,
                  const char* placeholder) {
  auto* edit = new QLineEdit(QString::fromStdString(text));
  edit->setPlaceholderText(QString::fromUtf8(placeholder));
  edit->setMinimumWidth(240);
  form->addRow(QString::fromUtf8(label), edit);
  return edit;
}

std::string Text(const QLineEdit* edit) {
  return edit->text().trimmed().toStdString();
}

}  // namespace

TSounderDlg::TSounderDlg(const std::string& caption, const SounderEntry& start, QWidget* owner)
    : QDialog(owner) {
  setWindowTitle(QString::fromStdString(caption));
  auto* form = new QFormLayout(this);
  NameEdit = AddRow(form, "&Name", start.name, "Inskip");
  ScheduleEdit = AddRow(form, "&Schedule", start.schedule, "period:chirp, 300:78.5");
  PositionEdit =
      AddRow(form, "&Position", start.position, "locator IO83qu, or lat,lon 53.83,-2.84");
  OperatorEdit = AddRow(form, "&Operator", start.operatorName, "");
  SourceEdit = AddRow(form, "So&urce", start.source, "where the schedule was published");
  NotesEdit = AddRow(form, "No&tes", start.notes, "");
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  form->addRow(buttons);
}

SounderEntry TSounderDlg::Entry() const {
  return {Text(NameEdit),     Text(ScheduleEdit), Text(PositionEdit),
          Text(OperatorEdit), Text(SourceEdit),   Text(NotesEdit)};
}

std::optional<SounderEntry> AskSounder(const std::string& caption, const SounderEntry& start,
                                       QWidget* owner) {
  TSounderDlg dialog(caption, start, owner);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Entry();
}

}  // namespace zelvoran
