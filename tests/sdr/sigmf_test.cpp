// SigMF written and read back: captures at retunes and gaps, annotations, each data type, and
// the recordings this refuses with a reason.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "sdr/sigmf_reader.h"
#include "sdr/sigmf_writer.h"
#include "support/temp_dir.h"

namespace zelvoran::sdr {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// Each sample depends on its absolute index and nothing else, so a later call with the same
// arguments rebuilds exactly what was written. The amplitude of 0.5 stays well inside full scale,
// so the integer formats don't clip it.
IqBlock Block(uint64_t first, size_t count, double centre) {
  IqBlock b;
  b.firstSample = first;
  b.centreHz = centre;
  b.sampleRate = 48000;
  for (size_t i = 0; i < count; ++i) {
    const double n = static_cast<double>(first + i);
    b.samples.emplace_back(static_cast<float>(0.5 * std::cos(n / 7)),
                           static_cast<float>(0.5 * std::sin(n / 7)));
  }
  return b;
}

// A printf format: the data type goes in first, then the text between the brackets of the captures
// array, which may be empty. A literal percent sign added here would have to be doubled.
const char* kMeta = R"({"global": {"core:datatype": "%s", "core:sample_rate": 1000},
  "captures": [%s]})";

// The result is cut off at 511 characters without an error, so a longer captures text needs a
// larger buffer.
std::string Meta(const char* datatype, const char* captures) {
  char text[512];
  std::snprintf(text, sizeof text, kMeta, datatype, captures);
  return text;
}

TEST(Sigmf, ARecordingThatRetunesIsReadAsItWasTuned) {
  TempDir dir;
  const UtcStamp start = *ParseIsoTime("2026-03-20T14:00:00.25Z");
  for (SampleFormat format : {SampleFormat::Cf32Le, SampleFormat::Ci16Le, SampleFormat::Cu8}) {
    // One name per format, so the three recordings share the directory without overwriting each
    // other.
    const std::string path = dir.File(std::string("rec-") + SampleFormatName(format));
    {
      std::string error;
      // The writer is given the name with its suffix and the reader below the bare one; both must
      // lead to the same pair of files.
      auto writer = SigmfWriter::Open(path + ".sigmf-meta", {format, 48000, "test", "hw"}, error);
      ASSERT_TRUE(writer) << error;
      ASSERT_TRUE(writer->Write(Block(0, 1000, 7.2e6), start));
      ASSERT_TRUE(writer->Write(Block(1000, 500, 7.2e6), std::nullopt));  // same capture
      // The new centre frequency starts a capture although the samples run on without a break. Its
      // time is 1500 / 48000 = 31.25 ms after the start.
      ASSERT_TRUE(writer->Write(Block(1500, 700, 7.4e6), start.Plus(1500 / 48000.0)));
      // The samples before this block ended at 2200, so 800 are missing, and the file closes up
      // over them: 3000 lands at 2200. The time given is 1 s after the start, not the 62.5 ms the
      // count would make it, so it can be read back only from this capture's own datetime.
      ASSERT_TRUE(writer->Write(Block(3000, 300, 7.4e6), start.Plus(1)));  // a gap
      SigmfAnnotation sweep;
      // Annotations use positions in the file, not stream indices: stream sample 3100 is 100 into
      // the block stored at 2200, hence 2300.
      sweep.sampleStart = writer->FileSample(3100);
      sweep.sampleCount = 50;
      sweep.label = "300:12.345678";
      ASSERT_TRUE(writer->Annotate(sweep));
      ASSERT_TRUE(writer->Close());
    }
    std::string error;
    auto reader = SigmfReader::Open(path, error);
    ASSERT_TRUE(reader) << error;
    EXPECT_EQ(reader->TotalSamples(), 2500u);
    ASSERT_EQ(reader->meta().captures.size(), 3u);
    ASSERT_EQ(reader->meta().annotations.size(), 1u);
    EXPECT_EQ(reader->meta().annotations[0].sampleStart, 2300u);
    EXPECT_EQ(reader->meta().annotations[0].label, "300:12.345678");

    // utcFromStart belongs to the capture's first sample, not the block's, so the second read
    // still expects 0.
    struct Seen {
      uint64_t first;
      size_t count;
      double centre;
      uint64_t captureStart;
      double utcFromStart;
    };
    // Reads of 800 stop where a capture ends: the first capture's 1500 samples come as 800 and
    // 700, then the next two as 700 and 300.
    const Seen expected[] = {{0, 800, 7.2e6, 0, 0},
                             {800, 700, 7.2e6, 0, 0},
                             {1500, 700, 7.4e6, 1500, 1500 / 48000.0},
                             {2200, 300, 7.4e6, 2200, 1}};
    IqBlock block;
    for (const Seen& s : expected) {
      ASSERT_TRUE(reader->Read(block, 800)) << SampleFormatName(format);
      EXPECT_EQ(block.firstSample, s.first);
      EXPECT_EQ(block.samples.size(), s.count);
      EXPECT_EQ(block.centreHz, s.centre);
      EXPECT_EQ(block.captureStart, s.captureStart);
      ASSERT_TRUE(block.captureUtc);
      EXPECT_NEAR(block.captureUtc->Since(start), s.utcFromStart, 1e-9);
      EXPECT_EQ(block.sampleRate, 48000);
    }
    // The samples after the gap are those written, at their new place in the file.
    const IqBlock written = Block(3000, 300, 7.4e6);
    // One quantising step is allowed: 255 steps span -1 to 1 in cu8, 65536 in ci16_le. The float
    // format is held to the 16-bit bound. The block still holds the last read, the 300 samples
    // after the gap.
    const float step = format == SampleFormat::Cu8 ? 1 / 127.5f : 1 / 32768.f;
    for (size_t i = 0; i < 300; ++i) {
      EXPECT_NEAR(block.samples[i].real(), written.samples[i].real(), step);
      EXPECT_NEAR(block.samples[i].imag(), written.samples[i].imag(), step);
    }
    // False with an empty problem is how the end of a recording differs from a failed read.
    EXPECT_FALSE(reader->Read(block, 800));
    EXPECT_EQ(reader->Problem(), "");
  }
}

TEST(Sigmf, RefusesARecordingItCannotReadAndSaysWhy) {
  struct Case {
    std::string meta;
    size_t dataBytes;
    const char* says;
  };
  // The last two cases turn on the data's size. A ci16_le sample takes 4 bytes, so 6 bytes are one
  // and a half; a cu8 sample takes 2, so 8 bytes are 4 samples, short of the capture starting at
  // 10.
  const Case cases[] = {
      {"not json", 0, "not a JSON object"},
      {Meta("ci16_be", R"({"core:sample_start": 0, "core:frequency": 7e6})"), 0,
       "data type ci16_be is not cf32_le, ci16_le or cu8"},
      {Meta("cu8", ""), 0, "no captures"},
      {Meta("cu8", R"({"core:sample_start": 0})"), 0, "no core:frequency"},
      {Meta("cu8", R"({"core:sample_start": 0, "core:frequency": 7e6},
                      {"core:sample_start": 0, "core:frequency": 8e6})"),
       0, "captures entry 1 does not start after the one before"},
      {Meta("cu8", R"({"core:sample_start": 0, "core:frequency": 7e6,
                      "core:datetime": "yesterday"})"),
       0, "core:datetime \"yesterday\" is not an ISO 8601 UTC time"},
      {Meta("ci16_le", R"({"core:sample_start": 0, "core:frequency": 7e6})"), 6,
       "6 bytes is not a whole number of ci16_le samples"},
      {Meta("cu8", R"({"core:sample_start": 0, "core:frequency": 7e6},
                      {"core:sample_start": 10, "core:frequency": 8e6})"),
       8, "holds 4 samples, but capture 1 of"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    WriteFile(dir.File("bad.sigmf-meta"), c.meta);
    WriteFile(dir.File("bad.sigmf-data"), std::string(c.dataBytes, '\0'));
    std::string error;
    // Opened by the data file's name, which must find the metadata too.
    EXPECT_FALSE(SigmfReader::Open(dir.File("bad.sigmf-data"), error));
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    // The prefix fits both files, since some cases blame the metadata and others the data.
    EXPECT_NE(error.find("bad.sigmf-"), std::string::npos) << error;
  }
  std::string error;
  EXPECT_FALSE(SigmfReader::Open(dir.File("absent"), error));
  EXPECT_NE(error.find("absent.sigmf-meta: No such file"), std::string::npos) << error;
}

// A FIFO waits for a writer and /dev/zero never ends: either in a recording's place is refused
// at once, and so is metadata larger than any recording's.
TEST(Sigmf, NeitherFileIsWaitedOnNorReadWithoutEnd) {
  TempDir dir;
  const std::string good = Meta("cu8", R"({"core:sample_start": 0, "core:frequency": 7e6})");
  ASSERT_EQ(::mkfifo(dir.File("fifo.sigmf-meta").c_str(), 0600), 0);
  WriteFile(dir.File("fifo.sigmf-data"), "");
  ASSERT_EQ(::symlink("/dev/zero", dir.File("zero.sigmf-meta").c_str()), 0);
  // Valid metadata takes the reader past its first file, so the refusal has to come from the data
  // file.
  WriteFile(dir.File("zerodata.sigmf-meta"), good);
  ASSERT_EQ(::symlink("/dev/zero", dir.File("zerodata.sigmf-data").c_str()), 0);
  WriteFile(dir.File("fifodata.sigmf-meta"), good);
  ASSERT_EQ(::mkfifo(dir.File("fifodata.sigmf-data").c_str(), 0600), 0);
  WriteFile(dir.File("huge.sigmf-meta"), good);
  // Growing the file to 65 MiB keeps the valid JSON at its head and adds zero bytes, so it is a
  // regular file refused for its size.
  std::filesystem::resize_file(dir.File("huge.sigmf-meta"), 65 << 20);  // sparse: no disk used
  const struct {
    const char* name;
    std::string says;
  } cases[] = {
      {"fifo", dir.File("fifo.sigmf-meta") + ": not a regular file"},
      {"zero", dir.File("zero.sigmf-meta") + ": not a regular file"},
      {"zerodata", dir.File("zerodata.sigmf-data") + ": not a regular file"},
      {"fifodata", dir.File("fifodata.sigmf-data") + ": not a regular file"},
      {"huge", dir.File("huge.sigmf-meta") + ": larger than"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(SigmfReader::Open(dir.File(c.name), error));
    // Comparing the start alone pins the full path and the reason, and leaves the wording after
    // "larger than" free.
    EXPECT_EQ(error.substr(0, c.says.size()), c.says);
  }
}

TEST(Sigmf, TheMetadataNamesOnlySamplesAlreadyInTheFile) {
  TempDir dir;
  std::string error;
  auto writer = SigmfWriter::Open(dir.File("live"), {SampleFormat::Ci16Le, 48000, "", ""}, error);
  ASSERT_TRUE(writer);
  ASSERT_TRUE(writer->Write(Block(0, 100, 7e6), std::nullopt));
  // The change of frequency starts the second capture at sample 100.
  ASSERT_TRUE(writer->Write(Block(100, 100, 7.1e6), std::nullopt));
  // Not closed, as after a crash: the second capture is on disk, and so are its samples' bytes
  // up to where the metadata was written.
  auto reader = SigmfReader::Open(dir.File("live"), error);
  ASSERT_TRUE(reader) << error;
  ASSERT_EQ(reader->meta().captures.size(), 2u);
  // Part of the second block may not be in the file yet, so the total need only reach 100, not
  // 200. A capture starting beyond the data would already have made the open fail.
  EXPECT_GE(reader->TotalSamples(), reader->meta().captures[1].sampleStart);
  EXPECT_NE(ReadFile(dir.File("live.sigmf-meta")).find("\"core:frequency\": 7100000.0"),
            std::string::npos);
}

}  // namespace
}  // namespace zelvoran::sdr
