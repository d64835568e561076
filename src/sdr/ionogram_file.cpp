// Strings are variable-length UTF-8, as most HDF5 readers hand them on as text. HDF5's own
// error printing is kept quiet: a failure is reported once, in the receiver's words.
#include "sdr/ionogram_file.h"

#include <hdf5.h>

#include <cstdio>
#include <ctime>
#include <filesystem>

namespace zelvoran::sdr {
namespace {

// An HDF5 identifier closed with its own function when it goes out of scope.
class Handle {
 public:
  Handle(hid_t id, herr_t (*close)(hid_t)) : id_(id), close_(close) {}
  ~Handle() {
    if (id_ >= 0) close_(id_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  hid_t get() const { return id_; }
  bool ok() const { return id_ >= 0; }

 private:
  hid_t id_;
  herr_t (*close_)(hid_t);
};

std::string Trimmed(double seconds) {
  char text[64];
  std::snprintf(text, sizeof text, "%.6f", seconds);
  std::string s = text;
  s.erase(s.find_last_not_of('0') + 1);
  if (s.back() == '.') s.pop_back();
  return s;
}

bool WriteDoubleAttribute(hid_t file, const char* name, double value) {
  Handle space(H5Screate(H5S_SCALAR), H5Sclose);
  Handle attribute(H5Acreate2(file, name, H5T_IEEE_F64LE, space.get(), H5P_DEFAULT, H5P_DEFAULT),
                   H5Aclose);
  return attribute.ok() && H5Awrite(attribute.get(), H5T_NATIVE_DOUBLE, &value) >= 0;
}

bool WriteTextAttribute(hid_t file, const char* name, const std::string& value) {
  Handle type(H5Tcopy(H5T_C_S1), H5Tclose);
  if (H5Tset_size(type.get(), H5T_VARIABLE) < 0 || H5Tset_cset(type.get(), H5T_CSET_UTF8) < 0) {
    return false;
  }
  Handle space(H5Screate(H5S_SCALAR), H5Sclose);
  Handle attribute(H5Acreate2(file, name, type.get(), space.get(), H5P_DEFAULT, H5P_DEFAULT),
                   H5Aclose);
  const char* text = value.c_str();
  return attribute.ok() && H5Awrite(attribute.get(), type.get(), &text) >= 0;
}

bool WriteDataset(hid_t file, const char* name, hid_t fileType, hid_t memoryType,
                  const std::vector<hsize_t>& dims, const void* data) {
  Handle space(H5Screate_simple(static_cast<int>(dims.size()), dims.data(), nullptr), H5Sclose);
  Handle set(H5Dcreate2(file, name, fileType, space.get(), H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT),
             H5Dclose);
  return set.ok() && H5Dwrite(set.get(), memoryType, H5S_ALL, H5S_ALL, H5P_DEFAULT, data) >= 0;
}

bool WriteContents(hid_t file, const Ionogram& g, const IonogramHeader& h) {
  const auto frequencies = static_cast<hsize_t>(g.frequencyHz.size());
  const auto delays = static_cast<hsize_t>(g.delayS.size());
  return WriteDataset(file, "power_db", H5T_IEEE_F32LE, H5T_NATIVE_FLOAT, {frequencies, delays},
                      g.powerDb.data()) &&
         WriteDataset(file, "frequency_hz", H5T_IEEE_F64LE, H5T_NATIVE_DOUBLE, {frequencies},
                      g.frequencyHz.data()) &&
         WriteDataset(file, "delay_s", H5T_IEEE_F64LE, H5T_NATIVE_DOUBLE, {delays},
                      g.delayS.data()) &&
         WriteTextAttribute(file, "utc_start", IsoTimeText(h.utcStart, 6)) &&
         WriteDoubleAttribute(file, "period_s", h.periodS) &&
         WriteDoubleAttribute(file, "chirp_time_s", h.chirpTimeS) &&
         WriteDoubleAttribute(file, "rate_hz_s", h.rateHzPerS) &&
         WriteTextAttribute(file, "timing", TimingName(h.timing)) &&
         WriteTextAttribute(file, "sounder", h.sounder);
}

}  // namespace

std::string IonogramFileStem(const IonogramHeader& h) {
  const auto seconds = static_cast<time_t>(h.utcStart.seconds);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char when[32];
  std::strftime(when, sizeof when, "%Y%m%d-%H%M%S", &utc);
  return std::string(when) + "-" + Trimmed(h.periodS) + "-" + Trimmed(h.chirpTimeS);
}

bool WriteIonogramFile(const std::string& path, const Ionogram& ionogram,
                       const IonogramHeader& header, std::string& error) {
  if (ionogram.powerDb.size() != ionogram.frequencyHz.size() * ionogram.delayS.size() ||
      ionogram.empty()) {
    error = "no ionogram to write to " + path;
    return false;
  }
  const std::string partial = path + ".partial";
  bool written = false;
  H5E_BEGIN_TRY {
    Handle file(H5Fcreate(partial.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT), H5Fclose);
    written = file.ok() && WriteContents(file.get(), ionogram, header) &&
              H5Fflush(file.get(), H5F_SCOPE_GLOBAL) >= 0;
  }
  H5E_END_TRY;
  std::error_code failed;
  if (written) std::filesystem::rename(partial, path, failed);
  if (written && !failed) return true;
  error = "cannot write the ionogram " + path + (written ? ": " + failed.message() : "");
  std::filesystem::remove(partial, failed);
  return false;
}

}  // namespace zelvoran::sdr
