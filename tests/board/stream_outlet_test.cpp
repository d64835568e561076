// A board's stream to a capture file and to a pseudo-terminal: every byte in order, commands
// read back to the board, and what was at the link's place before never replaced.
#include "board/stream_outlet.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <thread>

#include "support/temp_dir.h"

namespace zelvoran::board {
namespace {

// Three steps of bytes, then the input ends; paced at 10 ms of input a step.
struct ThreeSteps {
  int steps = 0;
  std::vector<uint8_t> received;
  bool Step(std::vector<uint8_t>& out) {
    out.push_back(static_cast<uint8_t>('a' + steps));
    return ++steps < 3;
  }
  double InputSeconds() const { return 0.01 * steps; }
  void Receive(const uint8_t* bytes, size_t n) {
    received.insert(received.end(), bytes, bytes + n);
  }
};

const volatile std::sig_atomic_t kGoOn = 0;

TEST(StreamOutlet, CapturesEveryStepAndSaysWhyAFileCannotBeWritten) {
  testing::TempDir dir;
  ThreeSteps board;
  EXPECT_EQ(CaptureStream(board, dir.File("c.bin"), kGoOn), std::nullopt);
  EXPECT_EQ(testing::ReadFile(dir.File("c.bin")), "abc");
  ThreeSteps again;
  const auto problem = CaptureStream(again, dir.File("none/c.bin"), kGoOn);
  ASSERT_TRUE(problem);
  EXPECT_EQ(problem->rfind("cannot write " + dir.File("none/c.bin") + ": ", 0), 0u) << *problem;
}

TEST(StreamOutlet, ALinkNeverReplacesAFile) {
  testing::TempDir dir;
  testing::WriteFile(dir.File("keep"), "the listener's file");
  ThreeSteps board;
  const auto problem = ServeStream(board, dir.File("keep"), false, kGoOn, stdout);
  ASSERT_TRUE(problem);
  EXPECT_EQ(testing::ReadFile(dir.File("keep")), "the listener's file");
  EXPECT_EQ(board.steps, 0);
}

TEST(StreamOutlet, ServesTheStreamOnTheLinkUntilStoppedAndRemovesTheLink) {
  testing::TempDir dir;
  const std::string link = dir.File("link");
  struct Endless : ThreeSteps {
    bool Step(std::vector<uint8_t>& out) {
      ThreeSteps::Step(out);
      return true;
    }
  } board;
  volatile std::sig_atomic_t stop = 0;
  std::FILE* announce = std::tmpfile();
  std::optional<std::string> problem = "not yet";
  std::thread serving([&] { problem = ServeStream(board, link, true, stop, announce); });
  int fd = -1;
  for (int i = 0; i < 1000 && fd < 0; ++i) {
    fd = ::open(link.c_str(), O_RDONLY | O_NOCTTY);
    if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::string got;
  while (fd >= 0 && got.size() < 3) {
    char c = 0;
    if (::read(fd, &c, 1) == 1) got += c;
  }
  stop = 1;
  serving.join();
  ASSERT_GE(fd, 0);
  ::close(fd);
  std::fclose(announce);
  EXPECT_EQ(got, "abc") << "in order, paced by the input's own seconds";
  EXPECT_EQ(problem, std::nullopt);
  EXPECT_NE(::access(link.c_str(), F_OK), 0) << "the link is removed at the end";
}

}  // namespace
}  // namespace zelvoran::board
