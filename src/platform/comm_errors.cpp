// Device problems in the user's words. Rights to a serial device come with its group
// (dialout on Debian), and a new group counts only from the next login.
#include "platform/comm_errors.h"

#include <grp.h>
#include <sys/stat.h>

#include <cerrno>
#include <vector>

#include "platform/system_error.h"

namespace zelvoran {

std::string OwningGroup(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return "";
  std::vector<char> buffer(4096);
  group entry{};
  group* found = nullptr;
  if (getgrgid_r(info.st_gid, &entry, buffer.data(), buffer.size(), &found) != 0 ||
      found == nullptr) {
    return std::to_string(info.st_gid);
  }
  return found->gr_name;
}

std::string DeviceProblemText(const std::string& device, int error) {
  std::string text = SystemError{device, error}.Text();
  if (error == EACCES || error == EPERM) {
    std::string group = OwningGroup(device);
    if (group.empty()) group = "dialout";
    text += ". Join the group \"" + group + "\", which owns the device (sudo usermod -aG " + group +
            " $USER), then log out and in again.";
  }
  return text;
}

}  // namespace zelvoran
