// A waterfall window: the picture, the period slot and chirp-time controls, the cursor
// readout, and Save, Copy, Clear and Close.
#pragma once

#include <QWidget>

#include "app/sounder_naming.h"
#include "display/waterfall.h"
#include "platform/dialogs.h"
#include "platform/message_boxes.h"

class QLabel;
class QLineEdit;
class QMenuBar;
class QToolButton;

namespace zelvoran {

class TWfallBox : public QWidget {
  Q_OBJECT

 public:
  // With `naming`, the caption and the picture's file name name the sounder at the window's
  // period and chirp time.
  TWfallBox(Waterfall& waterfall, Dialogs& dialogs, MessageBoxes& boxes,
            const SounderNaming* naming = nullptr);

  Waterfall& waterfall() { return waterfall_; }
  // The model drew or changed its next-capture text.
  void PictureChanged();
  void NextLabelChanged(const std::string& text);

  // The period slot and chirp time set on the model from elsewhere (a statistics row).
  void ShowChirpSettings();
  void ApplyChirpTime();
  void PeriodSpinDownClick();
  void PeriodSpinUpClick();
  void Image1MouseMove(int x, int y);
  void Copy1Click();
  void Save1Click();
  void Clear1Click();
  void Close1Click();
  // The catalogue or the station's position changed: the caption names anew.
  void NamesChanged();

  QWidget* Image1 = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* ReadLbl = nullptr;
  QLabel* readout = nullptr;
  QLabel* nextlabel = nullptr;
  QLineEdit* PeriodEdit = nullptr;
  QToolButton* PeriodSpinUp = nullptr;
  QToolButton* PeriodSpinDown = nullptr;
  QLineEdit* WFCenEdit = nullptr;
  QMenuBar* MainMenu1 = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void FormCreate();
  void PeriodChange();
  // The sounder at the window's period and chirp time, or "".
  std::string SounderName() const;
  void SetCaption(const std::string& caption);

  Waterfall& waterfall_;
  Dialogs& dialogs_;
  MessageBoxes& boxes_;
  const SounderNaming* naming_;
  std::string caption_ = "Waterfall Display";  // without the sounder's name
};

}  // namespace zelvoran
