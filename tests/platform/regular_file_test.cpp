// Files that never end or never open: a FIFO, a device, a folder, a huge sparse file. Every
// reader refuses them at once with the file's name and why, and a regular file is read.
#include "platform/regular_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "board/scenario.h"
#include "display/chirp_log.h"
#include "link/compensation.h"
#include "support/temp_dir.h"

namespace zelvoran {
namespace {

class NeverEndingFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::mkfifo(fifo_.c_str(), 0600), 0);
    std::filesystem::create_directory(folder_);
  }
  testing::TempDir dir_;
  const std::string fifo_ = dir_.File("fifo");
  const std::string folder_ = dir_.File("folder");
  const std::string kRefused[3] = {fifo_, folder_, "/dev/zero"};
};

TEST_F(NeverEndingFiles, OpenAndReadAreRefusedAtOnce) {
  for (const std::string& path : kRefused) {
    for (int flags : {O_RDONLY, O_WRONLY | O_CREAT | O_APPEND}) {
      std::string problem;
      EXPECT_EQ(OpenRegularFile(path, flags, problem), -1) << path;
      EXPECT_EQ(problem, path + ": not a regular file");
    }
  }
  std::string problem;
  EXPECT_EQ(OpenRegularFile(dir_.File("missing"), O_RDONLY, problem), -1);
  EXPECT_EQ(problem, dir_.File("missing") + ": No such file or directory");
}

TEST_F(NeverEndingFiles, ARegularFileOpensAndWaitsAsAFilesDo) {
  std::string problem;
  const int fd = OpenRegularFile(dir_.File("new"), O_WRONLY | O_CREAT, problem);
  ASSERT_GE(fd, 0) << problem;
  EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);  // writes wait as a file's do
  ::close(fd);
}

TEST_F(NeverEndingFiles, TheScenarioTheChirpLogAndTheCompensationFileRefuseThem) {
  for (const std::string& path : kRefused) {
    const auto scenario = board::LoadScenario(path);
    ASSERT_TRUE(std::holds_alternative<std::string>(scenario)) << path;
    EXPECT_EQ(std::get<std::string>(scenario),
              "cannot read the scenario " + path + ": not a regular file");
    ChirpLog log;
    EXPECT_EQ(log.OpenLogFile(path, true),
              "Cannot open the chirp log file " + path + ": not a regular file");
    EXPECT_FALSE(log.LogFileOpen());
    bool opened = true;
    EXPECT_FALSE(ReadCompensationFile(path, opened));
    EXPECT_FALSE(opened) << path;
  }
}

TEST_F(NeverEndingFiles, AHugeFileWithoutALineEndIsNotReadToItsEnd) {
  // 40 GB of zeros, which read as blanks, and no number: refused after the first 64 KB.
  const std::string sparse = dir_.File("sparse.txt");
  const int fd = ::open(sparse.c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, off_t{40} << 30), 0);
  ::close(fd);
  bool opened = false;
  EXPECT_FALSE(ReadCompensationFile(sparse, opened));
  EXPECT_TRUE(opened);
  const auto scenario = board::LoadScenario(sparse);
  ASSERT_TRUE(std::holds_alternative<std::string>(scenario));
  EXPECT_EQ(std::get<std::string>(scenario),
            "cannot read the scenario " + sparse + ": larger than 1048576 bytes");
  EXPECT_EQ(std::get<std::string>(board::LoadScenario(dir_.File("missing"))),
            "cannot read the scenario " + dir_.File("missing") + ": No such file or directory");
}

}  // namespace
}  // namespace zelvoran
