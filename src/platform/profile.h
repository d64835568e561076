// Initialisation files: "[section]" lines, then "key=value" lines. Section and key names
// match without regard to case; every line the writer does not change is kept as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zelvoran {

// The value of `key`, or `fallback` when the file, section or key is missing, cut to
// `bufferSize` - 1 characters as a reading buffer of that size holds.
std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view fallback, size_t bufferSize,
                                    const std::string& fileName);

// The leading decimal integer of the value (an optional "-"), wrapping at 32 bits;
// `fallback` when the key is missing, 0 when the value holds no digits.
int32_t GetPrivateProfileInt(std::string_view section, std::string_view key, int32_t fallback,
                             const std::string& fileName);

// Replaces the key's value in place, or adds the key at the end of its section, or the
// section at the end of the file. The file is replaced whole by a rename, never left
// half-written. False when the file could not be written.
bool WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, const std::string& fileName);

}  // namespace zelvoran
