// A waterfall's picture kept across a restart: a PNG file whose text entries say where its
// capture had come to and when it was written.
#pragma once

#include <QByteArray>
#include <cstdint>
#include <optional>
#include <string>

#include "display/waterfall.h"

namespace zelvoran {

// The bytes of the file for `w` as it stands, written at `writtenUtcMs` (ms since 1970, UTC).
QByteArray WaterfallPictureFile(const Waterfall& w, int64_t writtenUtcMs);

// Gives `w` the picture in `file` and returns when it was written; nothing, and `w` as it
// was, when the file is not such a picture (`problem` then says why).
std::optional<int64_t> RestoreWaterfallPicture(Waterfall& w, const QByteArray& file,
                                               std::string& problem);

}  // namespace zelvoran
