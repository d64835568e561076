#include "sdr/receiver_ionograms.h"

#include <filesystem>

#include "sdr/ionogram_orders.h"
#include "sdr/ionogram_output.h"

namespace zelvoran::sdr {

ReceiverIonograms::ReceiverIonograms(double sampleRate, double maxDelayS, std::string entryFolder,
                                     Tell tell)
    : sampleRate_(sampleRate),
      maxDelayS_(maxDelayS),
      entryFolder_(std::move(entryFolder)),
      tell_(std::move(tell)),
      schedule_(sampleRate, {}, maxDelayS,
                [this](const Ionogram& g, const IonogramHeader& h) { Write(g, h); }),
      folder_(entryFolder_) {}

void ReceiverIonograms::Configure(std::string_view text) {
  IonogramOrders orders = ParseIonogramOrders(text);
  if (entryFolder_.empty()) folder_ = orders.folder;
  std::vector<KnownSounder> followed;
  for (KnownSounder& s : orders.sounders) {
    IonogramSetup wanted;
    wanted.sampleRate = sampleRate_;
    wanted.rateHzPerS = s.rateHzPerS;
    wanted.maxDelayS = maxDelayS_;
    if (const std::string problem = IonogramSetupProblem(wanted); !problem.empty()) {
      Say("no ionograms of " + (s.name.empty() ? std::string("a sounder") : s.name) + ": " +
          problem);
      continue;
    }
    followed.push_back(std::move(s));
  }
  schedule_.SetSounders(std::move(followed));
}

void ReceiverIonograms::Write(const Ionogram& ionogram, const IonogramHeader& header) {
  if (folder_.empty()) return;
  std::error_code failed;
  std::filesystem::create_directories(folder_, failed);
  std::string error;
  if (failed) {
    Say("cannot make the ionogram folder " + folder_ + ": " + failed.message());
  } else if (!WriteIonogramOutput(folder_, ionogram, header, error)) {
    Say(error);
  } else {
    told_.clear();
  }
}

void ReceiverIonograms::Say(const std::string& problem) {
  if (problem == told_) return;
  told_ = problem;
  if (tell_) tell_(problem);
}

}  // namespace zelvoran::sdr
