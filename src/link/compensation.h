// The receive-path compensation: sixteen coefficients read from a text file and sent to the
// board, only ever as a complete set.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "link/link_state.h"
#include "platform/comm.h"
#include "texts/receiver_settings.h"
#include "texts/state_parts.h"

namespace zelvoran {

constexpr int kCoefficients = 16;
using Coefficients = std::array<long double, kCoefficients>;

// One number per line, the rest of its line skipped; lines end with CR LF or a lone CR and a
// Ctrl-Z ends the file; numbers missing at the end are 0. Nothing when a number is bad.
std::optional<Coefficients> ReadCompensation(std::string_view text);

// The same from a file, read as it goes: whatever its size, no more than one number is held,
// and reading stops at the sixteenth number or the first error. Nothing, with `opened` false,
// when the file does not open or is not a regular file (a FIFO or a device is never waited
// on); nothing, with `opened` true, when a number is bad or the file does not read.
std::optional<Coefficients> ReadCompensationFile(const std::string& path, bool& opened);

// kNoRoom: the transmit ring could not take the whole set, so none of it was queued.
enum class CompensationResult { kNoFile, kOpenFailed, kBadNumber, kNoRoom, kSent };

// Reads CompFileName and sends the sixteen coefficients when the whole file reads well.
CompensationResult LoadCompensation(const ReceiverSettings& settings, LinkState& link,
                                    SerialPorts& ports);
// What the listener is told when the file named `path` did not open or did not read
// (kOpenFailed, kBadNumber): "Compensation file problem", the file and the reason. Empty for
// the other results.
std::string CompensationProblemText(const std::string& path, CompensationResult result);

template <class State>
requires Composes<State, ReceiverSettings, LinkState> CompensationResult
LoadCompensation(State& s, SerialPorts& ports) {
  return LoadCompensation(s, s, ports);
}

}  // namespace zelvoran
