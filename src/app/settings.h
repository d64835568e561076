// The settings file "zelvoran.ini": the receiver's settings in [zelvoran], and where the
// windows stood in [windows]. Read once at start-up; written when Setup's OK applies new
// settings, whenever it would change while running, and at shutdown.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/receiver_state.h"
#include "platform/profile.h"

namespace zelvoran {

inline constexpr const char* kSettingsSection = "zelvoran";
inline constexpr const char* kWindowsSection = "windows";

// Reads every key, each with its default and reading cut. A file that does not read gives
// every default, as a missing one does.
void ReadSettings(ReceiverState& s, const std::string& fileName);
void ReadSettings(ReceiverState& s, const ProfileFile& file);
// Sets every key of [zelvoran], and of [windows], in `file`.
void SetSettingsKeys(const ReceiverState& s, ProfileFile& file);
void SetWindowKeys(const WindowState& w, ProfileFile& file);
// Writes every key of [zelvoran] in one replacement of the file; keys, sections and lines of other
// kinds stay as they stood. The error, for the user, when the file could not be written: the old
// file is then left as it was.
std::optional<std::string> WriteSettings(const ReceiverState& s, const std::string& fileName);
// Removes what a shutdown cut short while writing the file left behind; called at start-up.
void RemoveStaleSettingsWrite(const std::string& fileName);

// A period list: numbers separated by any characters below "0", each kept as 16 bits signed.
void ParsePeriods(ReceiverState& s, std::string_view text);
std::string FormatPeriods(const ReceiverState& s);

}  // namespace zelvoran
