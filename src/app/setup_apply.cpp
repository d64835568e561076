// A command sent to a port about to close would be lost, and sent again after the reopen it
// would reach the board twice: so a changed port gets the commands once, after it opened.
#include "app/setup_apply.h"

#include "link/commands.h"

namespace zelvoran {

SetupOutcome ApplySetup(Receiver& receiver, const SetupValues& values,
                        const std::vector<PortDeviceChange>& devices,
                        const std::string& settingsFile, CommNotifySink* sink) {
  ReceiverState& s = receiver.state();
  SetupOutcome outcome{CompensationResult::kNoFile, StoreSetup(s, values), false, std::nullopt};
  if (outcome.portChanged) receiver.ClosePort();
  outcome.writeError = WriteSettingsFile(receiver, settingsFile, WriteWhen::kAlways, devices);
  if (outcome.portChanged) {
    outcome.portOpened = receiver.OpenPort();
    if (outcome.portOpened) receiver.ResumeLink(sink);
    outcome.compensation = LoadCompensation(s, receiver.ports());
    return outcome;
  }
  SendPpsPolarity(s, receiver.ports(), s.PpsInverted);
  SendGain(s, receiver.ports(), static_cast<uint8_t>(s.CodecGain & 0xFF));
  outcome.compensation = LoadCompensation(s, receiver.ports());
  SendThreshold(s, receiver.ports(), s.Threshold);
  return outcome;
}

}  // namespace zelvoran
