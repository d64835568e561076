// Files that might never end or never open: a FIFO waits for a writer when it is opened and
// then sends for as long as the writer likes, a device such as /dev/zero never ends, and a
// folder reads as nothing. The readers and the chirp log open what they are named without
// waiting, take it only when it is a regular file, and read no more than they can use.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace zelvoran {

// Opens `path` with `flags` (O_RDONLY, O_WRONLY | O_CREAT | O_TRUNC, ...) when it is a
// regular file or, with O_CREAT, not there yet. The descriptor, blocking again for its reads
// and writes; or -1, with `problem` saying "PATH: not a regular file" or "PATH: " and the
// system's reason.
int OpenRegularFile(const std::string& path, int flags, std::string& problem);

// The whole of the regular file `path` into `text`, when it holds at most `limit` bytes.
// Nothing, or the problem in words as above ("PATH: longer than 1048576 bytes").
std::optional<std::string> ReadBoundedFile(const std::string& path, size_t limit,
                                           std::string& text);

}  // namespace zelvoran
