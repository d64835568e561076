// A receiver hub with no port and no screen: bytes go in, the texts it sets come out.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "app/receiver.h"
#include "app/settings.h"
#include "platform/comm.h"
#include "platform/message_pump.h"

namespace zelvoran::testing {

class StillPump : public MessagePump {
 public:
  void ProcessMessages() override {}
  bool Terminated() const override { return terminated; }
  bool terminated = false;
};

// Keeps every text the receiver sets, in order, with the name of the box it went to.
class RecordingView : public ReceiverView {
 public:
  void SetTimeText(const std::string& t) override { Set("TimeEdit", t); }
  void SetLevelText(const std::string& t) override { Set("dBEdit", t); }
  void SetPpsLevelText(const std::string& t) override { Set("Label1", t); }
  void SetPpsTimingText(const std::string& t) override { Set("Label2", t); }
  void LogLineAdded(const std::string& t) override { Set("ChpLog", t); }
  void SetLogCaption(const std::string& t) override { Set("LogBox", t); }
  void LogFileFailed(const std::string& t) override { Set("LogFileFailed", t); }
  void SetStatCaption(const std::string& t) override { Set("StatWin", t); }
  void StatCellsChanged() override {}
  bool CalibrationShowing() const override { return calibrating; }
  void ShowDetectionTime(long double t) override { detectionTimes.push_back(t); }
  void ShowDetectedTime(long double v) override {
    detected.push_back(v);
    Set("DetEdit", std::to_string(static_cast<double>(v)));
  }

  void WaterfallPictureChanged(int) override {}
  void WaterfallNextLabel(int i, const std::string& t) override {
    Set(("nextlabel" + std::to_string(i)).c_str(), t);
  }

  // The texts set to one box, in order.
  std::vector<std::string> All(const std::string& name) const {
    std::vector<std::string> texts;
    for (const auto& [n, t] : trace) {
      if (n == name) texts.push_back(t);
    }
    return texts;
  }

  bool calibrating = false;
  std::vector<long double> detected;
  std::vector<long double> detectionTimes;  // the same detections on the log's scale

  std::string Last(const std::string& name) const {
    for (auto it = trace.rbegin(); it != trace.rend(); ++it) {
      if (it->first == name) return it->second;
    }
    return "(unset)";
  }

  std::vector<std::pair<std::string, std::string>> trace;

 private:
  void Set(const char* name, const std::string& text) { trace.emplace_back(name, text); }
};

struct HubFixture {
  // The receiver as it starts without a settings file.
  HubFixture() {
    ReadSettings(s(), "");
    receiver.ResetDecoder();
  }

  void Feed(const std::vector<uint8_t>& bytes) { receiver.Decode(bytes.data(), bytes.size()); }
  ReceiverState& s() { return receiver.state(); }

  SerialPorts ports{nullptr};
  StillPump pump;
  RecordingView view;
  Receiver receiver{ports, pump, view};
};

}  // namespace zelvoran::testing
