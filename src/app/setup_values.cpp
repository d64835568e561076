// Ranges and conversions of the setup dialog.
#include "app/setup_values.h"

#include "link/commands.h"
#include "platform/utf8_text.h"
#include "texts/number_text.h"

namespace zelvoran {
namespace {

constexpr int16_t kMostGain = 15;
constexpr size_t kMostTextBytes = 255;

char PortDigit(const std::string& name) {
  return name.size() >= 4 ? name[3] : '0';
}

}  // namespace

std::string GainLabelText(int16_t gain) {
  return "Input Gain " + GeneralText(gain * 1.5L) + "dB";
}

void GainDown(int16_t& gain) {
  if (gain > 0) --gain;
}

void GainUp(int16_t& gain) {
  if (gain < kMostGain) ++gain;
}

SetupValues FillSetup(const ReceiverState& s) {
  SetupValues v;
  v.port = PortDigit(s.ComPortName) - '1';
  v.boot = s.BootOnStart;
  v.gain = s.CodecGain;
  v.threshold = FixedText(s.Threshold, 6, 2);
  v.name = s.StationName;
  v.compFile = s.CompFileName;
  v.nmeaOffset = std::to_string(s.NmeaOffset);
  v.ppsInverted = s.PpsInverted;
  return v;
}

SetupOutcome ApplySetup(ReceiverState& s, SerialPorts& ports, const SetupValues& v) {
  const char oldDigit = PortDigit(s.ComPortName);
  const char digit = static_cast<char>('1' + (v.port >= 0 && v.port <= 3 ? v.port : -1));
  // A name too short to hold a digit becomes a COM name.
  if (s.ComPortName.size() < 4) s.ComPortName = "COM0";
  s.ComPortName[3] = digit;
  s.BootOnStart = v.boot;
  s.PpsInverted = v.ppsInverted;
  SendPpsPolarity(s, ports, s.PpsInverted);
  SendGain(s, ports, static_cast<uint8_t>(v.gain & 0xFF));
  s.StationName = CutToBytes(v.name, kMostTextBytes);
  s.CompFileName = CutToBytes(v.compFile, kMostTextBytes);
  SetupOutcome outcome{LoadCompensation(s, ports), false, false};
  if (const auto t = FixedTextToReal(v.threshold); t && *t > 8 && *t < 24) s.Threshold = *t;
  SendThreshold(s, ports, s.Threshold);
  if (const auto o = FixedTextToReal(v.nmeaOffset); o && *o > -3 && *o < 3) {
    s.NmeaOffset = static_cast<int16_t>(Round(*o));
  }
  if (digit != oldDigit || v.deviceChanged) {
    outcome.portChanged = true;
    ports.EnableCommNotification(s.CommId, nullptr, 0, 0);
    ports.FlushComm(s.CommId, kReceiveQueue);
    ports.FlushComm(s.CommId, kTransmitQueue);
    ports.CloseComm(s.CommId);
    s.CommId = ports.OpenComm(s.ComPortName, 8192, 256);
    s.CommDcb.Id = static_cast<uint8_t>(s.CommId & 0xFF);
    outcome.portOpened = s.CommId >= 0;
  }
  return outcome;
}

}  // namespace zelvoran
