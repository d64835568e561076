#include "sdr/ionogram_output.h"

#include <unistd.h>

#include <filesystem>

#include "sdr/ionogram_picture.h"

namespace zelvoran::sdr {

bool CheckIonogramDirectory(const std::string& dir, std::string& error) {
  std::error_code failed;
  if (!std::filesystem::is_directory(dir, failed)) {
    error = "--out " + dir + ": not a directory";
    return false;
  }
  if (::access(dir.c_str(), W_OK | X_OK) != 0) {
    error = "--out " + dir + ": cannot write there";
    return false;
  }
  return true;
}

bool WriteIonogramOutput(const std::string& dir, const Ionogram& ionogram,
                         const IonogramHeader& header, std::string& error) {
  const std::string stem = (std::filesystem::path(dir) / IonogramFileStem(header)).string();
  return WriteIonogramFile(stem + ".h5", ionogram, header, error) &&
         WriteIonogramPicture(stem + ".png", ionogram, header, error);
}

}  // namespace zelvoran::sdr
