// Decoding every encoding a user's recorder may produce: each case writes a
// file with libsndfile, then reads it back through ClipDecoder block by
// block and compares frame count, format and samples.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "audio/clip_decoder.h"
#include "fixtures/clip_writer.h"
#include "fixtures/signals.h"
#include "temp_dir.h"

namespace zuno {
namespace {

struct Encoding {
  const char* name;
  int subtype;       // SF_FORMAT_* encoding inside a WAV file
  double max_error;  // per sample, against what was written
  double min_snr_db;
  // IMA ADPCM stores whole blocks; libsndfile reports the padded length.
  bool whole_blocks;
};

// One quantisation step of n-bit PCM. libsndfile scales by 2^(n-1)-1 when
// writing and by 2^(n-1) when reading, so a sample may be off by half a step
// of rounding plus that mismatch: within 1.5 steps.
constexpr double Steps(double steps, int bits) { return steps / double(1u << (bits - 1)); }

// µ-law and A-law: half their largest companding step (~1/32 of full
// scale). IMA ADPCM starts each block with a small step and overshoots
// while it adapts, so only its overall noise is bounded.
const Encoding kEncodings[] = {
    {"pcm_u8", SF_FORMAT_PCM_U8, Steps(1.5, 8), 35, false},
    {"pcm_16", SF_FORMAT_PCM_16, Steps(1.5, 16), 80, false},
    {"pcm_24", SF_FORMAT_PCM_24, Steps(1.5, 24), 125, false},
    {"pcm_32", SF_FORMAT_PCM_32, 1e-7, 140, false},
    {"float", SF_FORMAT_FLOAT, 1e-7, 140, false},
    {"ulaw", SF_FORMAT_ULAW, 0.02, 30, false},
    {"alaw", SF_FORMAT_ALAW, 0.02, 30, false},
    {"ima_adpcm", SF_FORMAT_IMA_ADPCM, 1.0, 18, true},
};
const int kChannels[] = {1, 2};
const int kRates[] = {8000, 11025, 16000, 22050, 32000, 44100, 48000};

using Case = std::tuple<Encoding, int, int>;

void PrintTo(const Encoding& e, std::ostream* os) { *os << e.name; }

class DecoderTest : public ::testing::TestWithParam<Case> {};

TEST_P(DecoderTest, DecodesWhatWasWritten) {
  const auto& [enc, channels, rate] = GetParam();
  zuno::test::TempDir dir;
  const std::string path = dir.File("clip.wav");
  // An odd length, so no codec block or read block divides it evenly.
  const int frames = rate / 4 + 7;
  const std::vector<float> written = testkit::Tones(frames, channels, rate);
  ASSERT_TRUE(testkit::WriteClip(path, SF_FORMAT_WAV | enc.subtype, rate, channels, written));

  ClipDecoder d;
  ASSERT_TRUE(d.Open(path));
  EXPECT_EQ(d.info().rate, rate);
  EXPECT_EQ(d.info().channels, channels);
  EXPECT_EQ(d.info().format, SF_FORMAT_WAV | enc.subtype);
  if (enc.whole_blocks) {
    EXPECT_GE(d.info().frames, frames);
    EXPECT_LT(d.info().frames, frames + 2048);  // at most one partial block of padding
  } else {
    EXPECT_EQ(d.info().frames, frames);
  }

  // Read in blocks smaller than the file: the decoder streams.
  std::vector<float> read;
  std::vector<float> block(333 * static_cast<std::size_t>(channels));
  while (const auto n = d.Read(block.data(), 333))
    read.insert(read.end(), block.begin(), block.begin() + n * channels);
  ASSERT_EQ(static_cast<std::int64_t>(read.size()), d.info().frames * channels);

  double worst = 0, error_energy = 0, signal_energy = 0;
  for (std::size_t i = 0; i < written.size(); ++i) {
    const double e = std::fabs(read[i] - written[i]);
    worst = std::max(worst, e);
    error_energy += e * e;
    signal_energy += double(written[i]) * written[i];
  }
  EXPECT_LE(worst, enc.max_error) << "largest sample error";
  const double snr_db = 10 * std::log10(signal_energy / std::max(error_energy, 1e-30));
  EXPECT_GT(snr_db, enc.min_snr_db) << "signal to coding noise, dB";
  EXPECT_EQ(d.Read(block.data(), 333), 0) << "reads past the end give nothing";
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, DecoderTest,
    ::testing::Combine(::testing::ValuesIn(kEncodings), ::testing::ValuesIn(kChannels),
                       ::testing::ValuesIn(kRates)),
    [](const ::testing::TestParamInfo<Case>& info) {
      return std::string(std::get<0>(info.param).name) + "_" +
             (std::get<1>(info.param) == 1 ? "mono" : "stereo") + "_" +
             std::to_string(std::get<2>(info.param));
    });

TEST(DecoderStateTest, CloseForgetsTheClipAndReadGivesNothing) {
  zuno::test::TempDir dir;
  const std::string path = dir.File("clip.wav");
  ASSERT_TRUE(testkit::WriteClip(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1,
                                 testkit::Tones(800, 1, 8000)));
  ClipDecoder d;
  ASSERT_TRUE(d.Open(path));
  EXPECT_TRUE(d.is_open());
  d.Close();
  EXPECT_FALSE(d.is_open());
  EXPECT_EQ(d.info().frames, 0);
  float buf[16];
  EXPECT_EQ(d.Read(buf, 8), 0);
  // And it can open again after that.
  EXPECT_TRUE(d.Open(path));
  EXPECT_EQ(d.info().frames, 800);
}

}  // namespace
}  // namespace zuno
