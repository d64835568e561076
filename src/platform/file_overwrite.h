// Writing a file over in place. A file is usually written again at the same size (a picture
// of a fixed size): emptying it first, as opening for a plain write does, makes the file
// system wait for the old contents' write-back before it lets the new ones in.
#pragma once

#include <string>
#include <string_view>

namespace zelvoran {

// Writes `contents` as the whole of `path`, made when missing; a longer old regular file is
// cut to the new length. False when the file could not be opened or written.
bool OverwriteFile(const std::string& path, std::string_view contents);

}  // namespace zelvoran
