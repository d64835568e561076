// The settings file "zelvoran.ini": read once at start-up, written once at shutdown.
#pragma once

#include <string>
#include <string_view>

#include "app/receiver_state.h"

namespace zelvoran {

inline constexpr const char* kSettingsSection = "zelvoran";

// Reads the ten keys, each with its default and reading cut.
void ReadSettings(ReceiverState& s, const std::string& fileName);
// Writes the ten keys; keys, sections and lines of other kinds stay as they stood.
void WriteSettings(const ReceiverState& s, const std::string& fileName);

// A period list: numbers separated by any characters below "0", each kept as 16 bits signed.
void ParsePeriods(ReceiverState& s, std::string_view text);
std::string FormatPeriods(const ReceiverState& s);

}  // namespace zelvoran
