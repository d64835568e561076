#include "sdr/sample_format.h"

#include <gtest/gtest.h>

#include <vector>

namespace zelvoran::sdr {
namespace {

TEST(SampleFormat, NamesEachSigmfDataType) {
  for (SampleFormat f : {SampleFormat::Cf32Le, SampleFormat::Ci16Le, SampleFormat::Cu8}) {
    EXPECT_EQ(ParseSampleFormat(SampleFormatName(f)), f);
  }
  EXPECT_FALSE(ParseSampleFormat("ci16_be"));
  EXPECT_FALSE(ParseSampleFormat("rf32_le"));
}

TEST(SampleFormat, BytesAreLittleEndianIBeforeQ) {
  const Iq sample(0.5f, -0.25f);
  std::vector<uint8_t> bytes(8);
  EncodeSamples(SampleFormat::Ci16Le, &sample, 1, bytes.data());
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4),
            (std::vector<uint8_t>{0x00, 0x40, 0x00, 0xE0}));
  EncodeSamples(SampleFormat::Cf32Le, &sample, 1, bytes.data());
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0, 0, 0, 0x3F, 0, 0, 0x80, 0xBE}));
  EncodeSamples(SampleFormat::Cu8, &sample, 1, bytes.data());
  EXPECT_EQ(bytes[0], 191);  // 0.5 * 127.5 + 127.5 = 191.25
  EXPECT_EQ(bytes[1], 96);   // 95.625
}

TEST(SampleFormat, RoundTripsWithinOneStepAndHoldsFullScale) {
  struct Case {
    SampleFormat format;
    float step;
  };
  const std::vector<Iq> samples = {{0, 0}, {0.3f, -0.7f}, {0.99f, -0.99f}, {1.5f, -2.f}};
  for (const Case& c : {Case{SampleFormat::Cf32Le, 0}, Case{SampleFormat::Ci16Le, 1 / 32768.f},
                        Case{SampleFormat::Cu8, 1 / 127.5f}}) {
    std::vector<uint8_t> bytes(samples.size() * BytesPerSample(c.format));
    std::vector<Iq> back(samples.size());
    EncodeSamples(c.format, samples.data(), samples.size(), bytes.data());
    DecodeSamples(c.format, bytes.data(), samples.size(), back.data());
    for (size_t i = 0; i + 1 < samples.size(); ++i) {
      EXPECT_NEAR(back[i].real(), samples[i].real(), c.step) << SampleFormatName(c.format);
      EXPECT_NEAR(back[i].imag(), samples[i].imag(), c.step) << SampleFormatName(c.format);
    }
    if (c.format != SampleFormat::Cf32Le) {  // beyond full scale: held, not wrapped
      EXPECT_NEAR(back.back().real(), 1.f, c.step) << SampleFormatName(c.format);
      EXPECT_NEAR(back.back().imag(), -1.f, c.step) << SampleFormatName(c.format);
    }
  }
}

}  // namespace
}  // namespace zelvoran::sdr
