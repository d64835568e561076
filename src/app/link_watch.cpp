// The link's watch. Its box is modal: the retries go on in the box's loop.
#include "app/link_watch.h"

#include "platform/comm_errors.h"

namespace zelvoran {

LinkWatch::LinkWatch(Receiver& receiver, MessageBoxes& boxes, Hooks hooks)
    : receiver_(receiver), boxes_(boxes), hooks_(std::move(hooks)) {
  timer_.setInterval(kLinkCheckMs);
  QObject::connect(&timer_, &QTimer::timeout, [this] { Check(clock_.elapsed()); });
}

void LinkWatch::Start() {
  clock_.start();
  lastCount_ = receiver_.receivedBytes();
  lastByteMs_ = 0;
  ended_ = false;
  timer_.start();
}

void LinkWatch::Check(int64_t nowMs) {
  if (hooks_.busy && hooks_.busy()) return;
  const uint64_t count = receiver_.receivedBytes();
  if (count != lastCount_) {
    lastCount_ = count;
    lastByteMs_ = nowMs;
    silenceShown_ = false;
  }
  const ReceiverState& s = receiver_.state();
  if (s.CommId >= 0) TakeNotices();
  if (!silenceShown_ && nowMs - lastByteMs_ >= kSilenceMs) ShowSilence();
  if (s.CommId >= 0) {
    if (const int error = receiver_.ports().LostError(s.CommId); error != 0) Lost(error, nowMs);
  } else if (retrying_ && nowMs >= nextRetryMs_) {
    Retry(nowMs);
  }
}

void LinkWatch::TakeNotices() {
  for (const DeviceNotice& notice : receiver_.ports().TakeNotices(receiver_.state().CommId)) {
    ended_ = ended_ || notice.ended;
    if (hooks_.notice) hooks_.notice(notice.text);
  }
}

void LinkWatch::ShowSilence() {
  silenceShown_ = true;
  if (ended_) {
    receiver_.ShowBoardEnded();
  } else {
    receiver_.ShowNoEvm();
  }
}

void LinkWatch::Lost(int error, int64_t nowMs) {
  ReceiverState& s = receiver_.state();
  receiver_.ClosePort();
  s.CommId = IE_HARDWARE;
  s.CommDcb.Id = static_cast<uint8_t>(s.CommId & 0xFF);
  retrying_ = true;
  nextRetryMs_ = nowMs + kRetryMs;
  silenceShown_ = true;
  receiver_.ShowNoEvm();
  const std::string device = hooks_.deviceOf ? hooks_.deviceOf(s.ComPortName) : "";
  std::string text = "The COM port " + s.ComPortName + " stopped working.\n";
  text += DeviceProblemText(device, error);
  text += "\nIt is opened again every two seconds until it answers.";
  // Shown from an event of its own: a timer does not fire again inside its own handler, so
  // a box opened here would stop the retries for as long as it is open.
  QTimer::singleShot(0, &timer_, [this, text] { boxes_.ErrorBox(text); });
}

void LinkWatch::Retry(int64_t nowMs) {
  if (!receiver_.OpenPort()) {
    nextRetryMs_ = nowMs + kRetryMs;
    return;
  }
  retrying_ = false;
  lastByteMs_ = nowMs;  // the board has its three seconds again
  silenceShown_ = false;
  ended_ = false;
  if (hooks_.resume) hooks_.resume();
}

std::string OpenFailureText(const std::string& comName, const std::string& device, int error,
                            const std::string& problem) {
  std::string text = "Unable to open COM port\n";
  if (comName.size() == 4 && (comName[3] < '1' || comName[3] > '9')) {
    return text + "No port is chosen (" + comName +
           "). Choose one in Setup, under Port Select, and the device it stands for beside it.";
  }
  if (!problem.empty()) {
    text += problem;  // it names the COM name and the entry itself
  } else {
    text += comName + " stands for " + (device.empty() ? "no device" : device) + ".";
    if (error != 0 && !device.empty()) text.append("\n").append(DeviceProblemText(device, error));
  }
  return text + "\nSetup chooses the port and its device.";
}

}  // namespace zelvoran
