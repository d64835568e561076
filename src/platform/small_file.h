// Reading a small file the program wrote itself, whole, never waiting on it: a FIFO, a device
// or a folder in its place is refused, and so is a file larger than its kind can be.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace zelvoran {

struct SmallFile {
  bool found = false;  // false: there is no such file, which is no problem
  std::string bytes;
  std::string problem;  // "path: reason" when the file is there but could not be taken
};

SmallFile ReadSmallFile(const std::string& path, size_t mostBytes);

}  // namespace zelvoran
