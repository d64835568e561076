// Ionogram files read back through libhdf5: the layout, the attributes, the name, and nothing
// left behind when the file cannot be written.
#include "sdr/ionogram_file.h"

#include <gtest/gtest.h>
#include <hdf5.h>

#include <QTemporaryDir>
#include <filesystem>

namespace zelvoran::sdr {
namespace {

Ionogram Small() {
  Ionogram g;
  g.frequencyHz = {7.025e6, 7.075e6, 7.125e6};
  g.delayS = {0, 10e-6, 20e-6, 30e-6};
  for (size_t i = 0; i < 12; ++i) g.powerDb.push_back(static_cast<float>(i) - 0.5f);
  return g;
}

IonogramHeader Header() {
  return {
      *ParseIsoTime("2026-03-20T14:01:21.250000Z"), 300, 12.345678, 100e3, Timing::Pps, "Cyprus"};
}

std::vector<hsize_t> DimsOf(hid_t set) {
  const hid_t space = H5Dget_space(set);
  std::vector<hsize_t> dims(static_cast<size_t>(H5Sget_simple_extent_ndims(space)));
  H5Sget_simple_extent_dims(space, dims.data(), nullptr);
  H5Sclose(space);
  return dims;
}

template <typename T>
std::vector<T> Read(hid_t file, const char* name, hid_t memoryType, hid_t expectFileType,
                    std::vector<hsize_t>& dims) {
  const hid_t set = H5Dopen2(file, name, H5P_DEFAULT);
  EXPECT_GE(set, 0) << name;
  const hid_t type = H5Dget_type(set);
  EXPECT_GT(H5Tequal(type, expectFileType), 0) << name;
  H5Tclose(type);
  dims = DimsOf(set);
  hsize_t count = 1;
  for (hsize_t d : dims) count *= d;
  std::vector<T> values(count);
  H5Dread(set, memoryType, H5S_ALL, H5S_ALL, H5P_DEFAULT, values.data());
  H5Dclose(set);
  return values;
}

double DoubleAttribute(hid_t file, const char* name) {
  double value = -1;
  const hid_t a = H5Aopen(file, name, H5P_DEFAULT);
  H5Aread(a, H5T_NATIVE_DOUBLE, &value);
  H5Aclose(a);
  return value;
}

std::string TextAttribute(hid_t file, const char* name) {
  const hid_t a = H5Aopen(file, name, H5P_DEFAULT);
  const hid_t type = H5Aget_type(a);
  char* text = nullptr;
  H5Aread(a, type, &text);
  std::string value = text ? text : "?";
  H5free_memory(text);
  H5Tclose(type);
  H5Aclose(a);
  return value;
}

TEST(IonogramFile, ReadsBackWithTheLayoutAndAttributes) {
  QTemporaryDir dir;
  const Ionogram g = Small();
  const IonogramHeader h = Header();
  const std::string path = dir.filePath("one.h5").toStdString();
  std::string error;
  ASSERT_TRUE(WriteIonogramFile(path, g, h, error)) << error;
  EXPECT_FALSE(std::filesystem::exists(path + ".partial"));

  const hid_t file = H5Fopen(path.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT);
  ASSERT_GE(file, 0);
  std::vector<hsize_t> dims;
  EXPECT_EQ(Read<float>(file, "power_db", H5T_NATIVE_FLOAT, H5T_IEEE_F32LE, dims), g.powerDb);
  EXPECT_EQ(dims, (std::vector<hsize_t>{3, 4}));
  EXPECT_EQ(Read<double>(file, "frequency_hz", H5T_NATIVE_DOUBLE, H5T_IEEE_F64LE, dims),
            g.frequencyHz);
  EXPECT_EQ(Read<double>(file, "delay_s", H5T_NATIVE_DOUBLE, H5T_IEEE_F64LE, dims), g.delayS);
  EXPECT_EQ(TextAttribute(file, "utc_start"), "2026-03-20T14:01:21.250000Z");
  EXPECT_EQ(DoubleAttribute(file, "period_s"), 300);
  EXPECT_EQ(DoubleAttribute(file, "chirp_time_s"), 12.345678);
  EXPECT_EQ(DoubleAttribute(file, "rate_hz_s"), 100e3);
  EXPECT_EQ(TextAttribute(file, "timing"), "pps");
  EXPECT_EQ(TextAttribute(file, "sounder"), "Cyprus");
  H5Fclose(file);
}

TEST(IonogramFile, AnUnknownSounderIsEmptyText) {
  QTemporaryDir dir;
  IonogramHeader h = Header();
  h.sounder.clear();
  h.timing = Timing::Host;
  const std::string path = dir.filePath("one.h5").toStdString();
  std::string error;
  ASSERT_TRUE(WriteIonogramFile(path, Small(), h, error)) << error;
  const hid_t file = H5Fopen(path.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT);
  EXPECT_EQ(TextAttribute(file, "sounder"), "");
  EXPECT_EQ(TextAttribute(file, "timing"), "host");
  H5Fclose(file);
}

TEST(IonogramFile, RefusesWithoutLeavingAFile) {
  QTemporaryDir dir;
  std::string error;
  const std::string missing = dir.filePath("no/such/dir/one.h5").toStdString();
  EXPECT_FALSE(WriteIonogramFile(missing, Small(), Header(), error));
  EXPECT_NE(error.find(missing), std::string::npos) << error;

  Ionogram ragged = Small();
  ragged.powerDb.pop_back();
  const std::string path = dir.filePath("ragged.h5").toStdString();
  EXPECT_FALSE(WriteIonogramFile(path, ragged, Header(), error));
  EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST(IonogramFile, NamesTheFileByStartPeriodAndChirpTime) {
  IonogramHeader h = Header();
  EXPECT_EQ(IonogramFileStem(h), "20260320-140121-300-12.345678");
  h.periodS = 450;
  h.chirpTimeS = 64;
  h.utcStart = *ParseIsoTime("2026-12-24T00:00:09.999Z");
  EXPECT_EQ(IonogramFileStem(h), "20261224-000009-450-64");
}

}  // namespace
}  // namespace zelvoran::sdr
