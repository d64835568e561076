// Files that might never end or never open: a FIFO waits for a writer when it is opened and
// then sends for as long as the writer likes, a device such as /dev/zero never ends, and a
// folder reads as nothing. The recording, the compensation file and the chirp log open what
// they are named without waiting and take it only when it is a regular file (a small file
// read whole goes through ReadSmallFile).
#pragma once

#include <string>

namespace zelvoran {

// Opens `path` with `flags` (O_RDONLY, O_WRONLY | O_CREAT | O_TRUNC, ...) when it is a
// regular file or, with O_CREAT, not there yet. The descriptor, blocking again for its reads
// and writes; or -1, with `problem` saying "PATH: not a regular file" or "PATH: " and the
// system's reason.
int OpenRegularFile(const std::string& path, int flags, std::string& problem);

}  // namespace zelvoran
