// The whole program: the receiver on a pseudo-terminal, and the standalone board stand-in
// heard through the serial layer.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <random>
#include <sstream>
#include <thread>

#include "app/receiver.h"
#include "platform/tty_device.h"
#include "support/file_size_limit.h"
#include "support/hub_fixture.h"
#include "support/temp_dir.h"

extern char** environ;

namespace zelvoran {
namespace {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

pid_t Spawn(const std::string& program, const std::vector<std::string>& args, int stdoutFd,
            int stderrFd = -1) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (stdoutFd >= 0) posix_spawn_file_actions_adddup2(&actions, stdoutFd, 1);
  if (stderrFd >= 0) posix_spawn_file_actions_adddup2(&actions, stderrFd, 2);
  pid_t pid = -1;
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

// Waits for the child's end; its exit status, or -1 when it did not end in time.
int WaitFor(pid_t pid, std::chrono::milliseconds limit) {
  const auto end = Clock::now() + limit;
  while (Clock::now() < end) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return -1;
}

Bytes ReadAtLeast(int fd, size_t count, std::chrono::milliseconds limit) {
  Bytes got;
  const auto end = Clock::now() + limit;
  uint8_t buffer[256];
  while (got.size() < count && Clock::now() < end) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0)
      got.insert(got.end(), buffer, buffer + n);
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return got;
}

TEST(ProgramTest, OnAPseudoTerminalSendsTheSettingsSurvivesNoiseAndEndsOnSigterm) {
  testing::TempDir dir;
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::string slave = ptsname(master);
  testing::WriteFile(dir.File("zelvoran.ini"),
                     "[zelvoran]\ncomport=COM1\n\n[ports]\nCOM1=" + slave + "\n");
  std::filesystem::copy_file(ZELVORAN_BINARY, dir.File("zelvoran"));

  const pid_t pid = Spawn(dir.File("zelvoran"), {}, -1);
  ASSERT_GT(pid, 0);
  const Bytes sent = ReadAtLeast(master, 9, std::chrono::seconds(20));
  EXPECT_EQ(sent, (Bytes{0xC0, 0x00, 0x00, 0xC0, 0x01, 0x3C, 0xC0, 0x02, 0x00}));

  std::mt19937 random(2026);
  Bytes noise(64 * 1024);
  for (auto& b : noise) b = static_cast<uint8_t>(random());
  for (size_t at = 0; at < noise.size();) {
    const ssize_t n = ::write(master, noise.data() + at, std::min<size_t>(1024, noise.size() - at));
    if (n > 0) at += static_cast<size_t>(n);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), 0) << "the receiver stopped on a random stream";

  const auto signalled = Clock::now();
  kill(pid, SIGTERM);
  EXPECT_EQ(WaitFor(pid, std::chrono::seconds(5)), 0);
  const auto tookMs =
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - signalled).count();
  // The line reset, the settings and the night's state are written, each synced: no wait on
  // the board. The bound leaves room for a loaded machine's disk.
  EXPECT_LT(tookMs, 4000);
  ::close(master);

  // The Part's keys in their order, the devices as they were, then the waterfalls (all idle)
  // and the windows.
  const std::string written = testing::ReadFile(dir.File("zelvoran.ini"));
  const std::string settings =
      "[zelvoran]\ncomport=COM1\nqtmboot=FALSE\ngain=0\nthreshold=15.00\nNMEAOffset=0\n"
      "rxdelay=0.000000\nname=\ncompfile=\nperiods=300,450,480,600,720,900,1800\n"
      "PPS=normal\nfrequency=0.0\n\n[ports]\nCOM1=" +
      slave + "\n[waterfalls]\nwaterfall1=0,-1\n";
  EXPECT_EQ(written.substr(0, settings.size()), settings);
  EXPECT_NE(written.find("waterfall8=0,-1\n[windows]\nmain="), std::string::npos) << written;
}

// Counts the files renamed onto one name in a folder: the settings file is written through
// one temporary file and one rename, so each write of it is one.
class RenameCounter {
 public:
  RenameCounter(const std::string& dir, std::string name)
      : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), name_(std::move(name)) {
    inotify_add_watch(fd_, dir.c_str(), IN_MOVED_TO);
  }
  ~RenameCounter() { ::close(fd_); }
  int Count() {
    alignas(inotify_event) char buffer[4096];
    for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) {
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->len > 0 && name_ == event->name) ++count_;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return count_;
  }

 private:
  int fd_;
  std::string name_;
  int count_ = 0;
};

// Each of the ten keys once in the [zelvoran] section: the settings were written whole.
void ExpectSettingsWrittenWhole(const std::string& file) {
  const std::string text = testing::ReadFile(file);
  for (const char* key : {"comport=", "qtmboot=", "gain=", "threshold=", "NMEAOffset=", "rxdelay=",
                          "name=", "compfile=", "periods=", "PPS="}) {
    size_t count = 0;
    for (size_t at = 0; (at = text.find(std::string("\n") + key, at)) != std::string::npos; ++at) {
      ++count;
    }
    EXPECT_EQ(count, 1u) << key << " in\n" << text;
  }
}

// A second request to quit while the first one's shutdown runs (the board's line reset
// pumps messages) changes nothing: exit 0, the settings written once and whole.
TEST(ProgramTest, ASecondQuitRequestDuringShutdownChangesNothing) {
  const struct {
    int first;
    int second;
  } cases[] = {{SIGTERM, SIGTERM}, {SIGINT, SIGINT}, {SIGINT, SIGTERM}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + " then " + std::to_string(c.second));
    testing::TempDir dir;
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    testing::WriteFile(dir.File("zelvoran.ini"), "[zelvoran]\ncomport=COM1\n\n[ports]\nCOM1=" +
                                                     std::string(ptsname(master)) + "\n");
    std::filesystem::copy_file(ZELVORAN_BINARY, dir.File("zelvoran"));
    RenameCounter writes(dir.Dir(), "zelvoran.ini");
    const pid_t pid = Spawn(dir.File("zelvoran"), {}, -1);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(ReadAtLeast(master, 9, std::chrono::seconds(20)).size(), 9u);  // running
    kill(pid, c.first);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    kill(pid, c.second);
    EXPECT_EQ(WaitFor(pid, std::chrono::seconds(10)), 0);
    ::close(master);
    EXPECT_EQ(writes.Count(), 1);
    ExpectSettingsWrittenWhole(dir.File("zelvoran.ini"));
  }
}

// A request to quit during start-up ends it as Quit does, once start-up can stop: in the
// download (which waits for a board that never answers) and at the box "Unable to open COM
// port" (no settings file), which it closes.
TEST(ProgramTest, AQuitRequestDuringStartUpShutsDownAsQuitDoes) {
  {
    SCOPED_TRACE("during the download");
    testing::TempDir dir;
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    testing::WriteFile(dir.File("zelvoran.ini"),
                       "[zelvoran]\ncomport=COM1\nqtmboot=TRUE\n\n"
                       "[ports]\nCOM1=" +
                           std::string(ptsname(master)) + "\n");
    std::filesystem::copy_file(ZELVORAN_BINARY, dir.File("zelvoran"));
    const std::string loadFile =
        std::filesystem::path(ZELVORAN_BINARY).parent_path() / "zelvoran.cld";
    std::filesystem::copy_file(loadFile, dir.File("zelvoran.cld"));
    RenameCounter writes(dir.Dir(), "zelvoran.ini");
    const pid_t pid = Spawn(dir.File("zelvoran"), {}, -1);
    ASSERT_GT(pid, 0);
    EXPECT_FALSE(ReadAtLeast(master, 1, std::chrono::seconds(20)).empty());  // downloading
    kill(pid, SIGTERM);
    EXPECT_EQ(WaitFor(pid, std::chrono::seconds(10)), 0);
    ::close(master);
    EXPECT_EQ(writes.Count(), 1);
    ExpectSettingsWrittenWhole(dir.File("zelvoran.ini"));
  }
  {
    SCOPED_TRACE("at the start-up box");
    testing::TempDir dir;
    std::filesystem::copy_file(ZELVORAN_BINARY, dir.File("zelvoran"));
    RenameCounter writes(dir.Dir(), "zelvoran.ini");
    const pid_t pid = Spawn(dir.File("zelvoran"), {}, -1);
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    kill(pid, SIGTERM);
    EXPECT_EQ(WaitFor(pid, std::chrono::seconds(10)), 0);
    EXPECT_EQ(writes.Count(), 1);
    ExpectSettingsWrittenWhole(dir.File("zelvoran.ini"));
  }
}

// Asked by the system to quit, the program does not wait for a click on a box nobody sees:
// a settings file that cannot be written is told on standard error and the program ends.
// Nobody may be there to close a box when the request comes from outside (a service stopped,
// a session ended): the settings file that cannot be written is said on standard error only.
TEST(ProgramTest, AQuitRequestDoesNotWaitOnABoxAtShutdown) {
  for (const bool fullDisk : {false, true}) {
    SCOPED_TRACE(fullDisk ? "files cannot grow" : "the settings file is a folder");
    testing::TempDir dir;
    std::filesystem::copy_file(ZELVORAN_BINARY, dir.File("zelvoran"));
    pid_t pid = -1;
    if (fullDisk) {
      testing::WriteFile(dir.File("zelvoran.ini"), "[zelvoran]\ncomport=COM1\n[ports]\nCOM1=sim\n");
      const testing::FileSizeLimit full(16);  // the child keeps it
      pid = Spawn(dir.File("zelvoran"), {}, -1);
    } else {
      std::filesystem::create_directory(dir.File("zelvoran.ini"));  // cannot be written
      pid = Spawn(dir.File("zelvoran"), {}, -1);
    }
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    kill(pid, SIGTERM);
    const int status = WaitFor(pid, std::chrono::seconds(10));
    if (status == -1) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    EXPECT_EQ(status, 0);
  }
}

// Close-on-exec, or the program would hold the far end open and never see it go.
int OpenFarEnd(std::string& path) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return -1;
  path = ptsname(master);
  return master;
}

// The adapter pulled and plugged in again behind the same path: the running program takes
// it up again by itself and tells the board its settings once more; a quit request still ends
// it while it says so in its box.
TEST(ProgramTest, ALostPortIsTakenUpAgainWhenItIsBack) {
  testing::TempDir dir;
  std::string slave;
  int master = OpenFarEnd(slave);
  ASSERT_GE(master, 0);
  const std::string link = dir.File("ttyUSB0");
  std::filesystem::create_symlink(slave, link);
  testing::WriteFile(dir.File("zelvoran.ini"),
                     "[zelvoran]\ncomport=COM1\n\n[ports]\nCOM1=" + link + "\n");
  std::filesystem::copy_file(ZELVORAN_BINARY, dir.File("zelvoran"));
  const Bytes settings = {0xC0, 0x00, 0x00, 0xC0, 0x01, 0x3C, 0xC0, 0x02, 0x00};

  const pid_t pid = Spawn(dir.File("zelvoran"), {}, -1);
  ASSERT_GT(pid, 0);
  EXPECT_EQ(ReadAtLeast(master, 9, std::chrono::seconds(20)), settings);
  std::filesystem::remove(link);  // the node goes with the adapter
  ::close(master);
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  master = OpenFarEnd(slave);
  ASSERT_GE(master, 0);
  std::filesystem::create_symlink(slave, link);
  EXPECT_EQ(ReadAtLeast(master, 9, std::chrono::seconds(5)), settings);

  kill(pid, SIGTERM);
  EXPECT_EQ(WaitFor(pid, std::chrono::seconds(5)), 0);
  ::close(master);
}

// A statistics row as the state folder keeps it.
struct KeptRow {
  int period;
  int64_t phaseNs;
  int count;
};

std::vector<KeptRow> KeptRows(const std::string& tableFile) {
  std::vector<KeptRow> rows;
  std::istringstream in(testing::ReadFile(tableFile));
  for (std::string line; std::getline(in, line);) {
    KeptRow row{};
    if (std::sscanf(line.c_str(), "row\t%d\t%" SCNd64 "\t%d", &row.period, &row.phaseNs,
                    &row.count) == 3) {
      rows.push_back(row);
    }
  }
  return rows;
}

std::string StartLine(const std::string& tableFile) {
  const std::string text = testing::ReadFile(tableFile);
  const size_t start = text.find("\nstart\t");
  return start == std::string::npos ? "" : text.substr(start, text.find('\n', start + 1) - start);
}

// The number of columns a kept picture has captured, and the picture.
struct KeptPicture {
  QImage image;
  int columns = 0;
  int64_t writtenMs = 0;
};

KeptPicture ReadKeptPicture(const std::string& file) {
  KeptPicture kept;
  if (!kept.image.load(QString::fromStdString(file), "PNG")) return kept;
  kept.columns = static_cast<int>(kept.image.text("Zelvoran-Column").toDouble());
  kept.writtenMs = kept.image.text("Zelvoran-Written").toLongLong();
  return kept;
}

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// An always-on station loses its power: what it had kept comes back at the next start. Two
// waterfalls are set (slot 0 at 12.345 s, slot 3 at 100 s) and the stand-in runs sixty times
// faster than real time, so the pictures get a column every few seconds and the table fills.
TEST(ProgramTest, APowerCutLosesAtMostTheLastMinute) {
  testing::TempDir dir;
  const std::string settings = dir.File("zelvoran.ini");
  testing::WriteFile(settings,
                     "[zelvoran]\ncomport=COM1\nfrequency=7150.0\n[ports]\nCOM1=sim,speed=60\n"
                     "[waterfalls]\nwaterfall1=0,12345\nwaterfall2=3,100000\n");
  std::filesystem::copy_file(ZELVORAN_BINARY, dir.File("zelvoran"));
  const std::string table = dir.File("zelvoran-state/statistics.txt");
  const std::string picture1 = dir.File("zelvoran-state/waterfall1.png");
  const std::string picture2 = dir.File("zelvoran-state/waterfall2.png");

  pid_t pid = Spawn(dir.File("zelvoran"), {}, -1);
  ASSERT_GT(pid, 0);
  // Until the running keep has written captures and rows; under load it may take a while.
  const auto end = Clock::now() + std::chrono::seconds(150);
  while (Clock::now() < end &&
         (KeptRows(table).size() < 2 || ReadKeptPicture(picture1).columns < 2 ||
          ReadKeptPicture(picture2).columns < 1)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  kill(pid, SIGKILL);
  ASSERT_EQ(WaitFor(pid, std::chrono::seconds(10)), 128);
  const int64_t cutMs = NowMs();
  const std::vector<KeptRow> rowsAtCut = KeptRows(table);
  const std::string startAtCut = StartLine(table);
  const KeptPicture first = ReadKeptPicture(picture1);
  ASSERT_GE(rowsAtCut.size(), 2u) << testing::ReadFile(table);
  ASSERT_GE(first.columns, 2);
  ASSERT_GE(ReadKeptPicture(picture2).columns, 1);
  EXPECT_GE(first.writtenMs, cutMs - 60'000);  // at most the last minute is lost

  pid = Spawn(dir.File("zelvoran"), {}, -1);
  ASSERT_GT(pid, 0);
  std::this_thread::sleep_for(std::chrono::seconds(3));
  kill(pid, SIGTERM);
  ASSERT_EQ(WaitFor(pid, std::chrono::seconds(20)), 0);

  const std::string written = testing::ReadFile(settings);
  EXPECT_NE(written.find("\nwaterfall1=0,12345\nwaterfall2=3,100000\n"), std::string::npos)
      << written;
  // The table went on from where it stood: the same start, every row still there.
  EXPECT_EQ(StartLine(table), startAtCut);
  const std::vector<KeptRow> rowsAfter = KeptRows(table);
  for (const KeptRow& before : rowsAtCut) {
    const bool found = std::any_of(rowsAfter.begin(), rowsAfter.end(), [&](const KeptRow& r) {
      return r.period == before.period && std::llabs(r.phaseNs - before.phaseNs) < 2'000'000 &&
             r.count >= before.count;
    });
    EXPECT_TRUE(found) << before.period << " at " << before.phaseNs << " ns";
  }
  // The picture too: every column it had finished is there as it was.
  const KeptPicture again = ReadKeptPicture(picture1);
  ASSERT_GE(again.columns, first.columns);
  for (int x = 30; x < 30 + first.columns - 1; ++x) {
    for (int y = 10; y <= 170; ++y) {
      ASSERT_EQ(again.image.pixel(x, y), first.image.pixel(x, y)) << x << "," << y;
    }
  }
}

// A second receiver on the same settings file says so and ends; the first one runs on.
TEST(ProgramTest, ASecondInstanceOnTheSameSettingsFileSaysSoAtStart) {
  testing::TempDir dir;
  testing::WriteFile(dir.File("zelvoran.ini"), "[zelvoran]\ncomport=COM1\n[ports]\nCOM1=sim\n");
  std::filesystem::copy_file(ZELVORAN_BINARY, dir.File("zelvoran"));
  const pid_t first = Spawn(dir.File("zelvoran"), {}, -1);
  ASSERT_GT(first, 0);
  const std::string lock = dir.File("zelvoran.ini.lock");
  const auto end = Clock::now() + std::chrono::seconds(20);
  while (Clock::now() < end && testing::ReadFile(lock).empty()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  const int err = ::open(dir.File("second.err").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(err, 0);
  const pid_t second = Spawn(dir.File("zelvoran"), {}, -1, err);
  ::close(err);
  ASSERT_GT(second, 0);
  const std::string said = "zelvoran: Zelvoran is already running (process " +
                           std::to_string(first) + ") with the settings file " +
                           dir.File("zelvoran.ini");
  const auto told = Clock::now() + std::chrono::seconds(20);
  while (Clock::now() < told &&
         testing::ReadFile(dir.File("second.err")).find(said) == std::string::npos) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_NE(testing::ReadFile(dir.File("second.err")).find(said), std::string::npos)
      << testing::ReadFile(dir.File("second.err"));
  kill(second, SIGTERM);  // the box goes with the request
  EXPECT_EQ(WaitFor(second, std::chrono::seconds(10)), 1);
  EXPECT_EQ(waitpid(first, nullptr, WNOHANG), 0) << "the first receiver ended";
  kill(first, SIGTERM);
  EXPECT_EQ(WaitFor(first, std::chrono::seconds(10)), 0);
  ExpectSettingsWrittenWhole(dir.File("zelvoran.ini"));
}

TEST(ProgramTest, StandaloneBoardStandInServesTheStreamOnItsTerminal) {
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  const pid_t pid = Spawn(ZELVORAN_BOARD_BINARY, {"--speed", "4"}, out[1]);
  ASSERT_GT(pid, 0);
  ::close(out[1]);
  std::string path;
  char c = 0;
  while (::read(out[0], &c, 1) == 1 && c != '\n') path.push_back(c);
  ::close(out[0]);
  ASSERT_FALSE(path.empty());

  testing::HubFixture hub;
  SerialPorts ports([&](std::string_view) { return TtyDevice::Open(path); });
  const int16_t id = ports.OpenComm("COM1", 8192, 256);
  ASSERT_EQ(id, 0);
  QElapsedTimer timer;
  timer.start();
  uint8_t buffer[256];
  while (hub.s().PpsTime < 0 && timer.elapsed() < 5000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    for (int n; (n = ports.ReadComm(id, buffer, sizeof buffer)) > 0;)
      hub.receiver.Decode(buffer, n);
  }
  EXPECT_GE(hub.s().PpsTime, 0);
  EXPECT_EQ(hub.view.Last("dBEdit"), "20.00");
  EXPECT_EQ(hub.view.Last("Label1"), "PPS level=78%");
  kill(pid, SIGTERM);
  EXPECT_EQ(WaitFor(pid, std::chrono::seconds(5)), 0);
}

}  // namespace
}  // namespace zelvoran
