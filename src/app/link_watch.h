// Keeps an eye on the link while the receiver runs: a port that has been silent for three
// seconds shows " NO EVM" (or " ENDED" after the device said it has nothing more to send, a
// recording run out), so a frozen clock never looks like a live one; a device that has gone
// (an adapter pulled) is reported once, closed, and opened again every two seconds until it
// is back, when the link resumes as at start-up. The device's notices are passed on as they
// come.
#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "app/receiver.h"
#include "platform/message_boxes.h"

namespace zelvoran {

constexpr int64_t kSilenceMs = 3000;
constexpr int64_t kRetryMs = 2000;
constexpr int kLinkCheckMs = 500;

class LinkWatch {
 public:
  struct Hooks {
    std::function<bool()> busy;    // a download runs: the port is the loader's
    std::function<void()> resume;  // the port is open again: stream and settings
    std::function<std::string(std::string_view comName)> deviceOf;  // for the messages
    std::function<void(const std::string& text)> notice;            // the device says
  };

  LinkWatch(Receiver& receiver, MessageBoxes& boxes, Hooks hooks);

  // Looks at the link every half second from now on.
  void Start();
  // One look at the link at `nowMs` of a monotonic clock.
  void Check(int64_t nowMs);
  // The user chose another port: the lost one is no longer wanted.
  void Forget() { retrying_ = false; }
  bool retrying() const { return retrying_; }

 private:
  void TakeNotices();
  void ShowSilence();
  void Lost(int error, int64_t nowMs);
  void Retry(int64_t nowMs);

  Receiver& receiver_;
  MessageBoxes& boxes_;
  Hooks hooks_;
  QTimer timer_;
  QElapsedTimer clock_;
  uint64_t lastCount_ = 0;
  int64_t lastByteMs_ = 0;
  bool silenceShown_ = false;
  bool ended_ = false;  // the device said it sends nothing more
  bool retrying_ = false;
  int64_t nextRetryMs_ = 0;
};

// The error box for a port that did not open: the fixed first line, then what went wrong:
// no port chosen (COM0) and where to choose one; or the COM name, the device it stands for
// and the opener's `problem` or else the system's reason `error`.
std::string OpenFailureText(const std::string& comName, const std::string& device, int error,
                            const std::string& problem);

}  // namespace zelvoran
