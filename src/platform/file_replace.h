// Replacing a small file whole, so that a crash, a full disk or a power cut leaves either the
// old file or the new one, never a mixture: one temporary file beside it, synced, then one
// rename. The temporary file's name is the writer's own (it holds the process id), so that two
// programs writing files in one folder never share one.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zelvoran {

// The file that `path` stands for: a symbolic link is followed to its target (which need not
// exist yet), so that the link itself stays in place.
std::string ReplacedFile(const std::string& path);

// The temporary file this process writes before the rename that replaces `path`.
std::string ReplacementTemporary(const std::string& path);

// Writes `contents` as the new file `path` (through its link, keeping its permissions); the
// error, naming the file and the system's reason, when it could not, the old file intact.
std::optional<std::string> ReplaceFile(const std::string& path, std::string_view contents);

// Removes the temporary files that replacements of `path` cut short by a crash left behind,
// whichever process wrote them: only for the one program that holds the file's lock.
void RemoveStaleReplacement(const std::string& path);

}  // namespace zelvoran
