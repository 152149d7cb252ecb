// The probe decides for the player and the voice tool alike: every kind of
// bad clip gets a reason of its own, and the decoder opens exactly what the
// probe calls playable.

#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "audio/clip_decoder.h"
#include "audio/clip_probe.h"
#include "fixtures/clip_writer.h"
#include "fixtures/signals.h"
#include "temp_dir.h"

namespace zuno {
namespace {

namespace fs = std::filesystem;

std::string Good(const std::string& path, int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16, int rate = 16000,
                 int channels = 1) {
  testkit::WriteClip(path, format, rate, channels, testkit::Tones(rate / 2, channels, rate));
  return path;
}


// A 16-bit mono WAV at 16 kHz holding `frames` frames whose RIFF and data
// lengths are `declared` bytes: 0xFFFFFFFF is what a recorder that streams
// (and cannot seek back to fill them in) leaves there.
std::string WavDeclaring(const std::string& path, std::uint32_t declared, int frames) {
  std::ofstream f(path, std::ios::binary);
  testkit::PutMonoPcm16WavHeader(f, declared, declared, 16000);
  for (int i = 0; i < frames; ++i) {
    const auto sample = static_cast<std::int16_t>((i % 40) * 800 - 16000);
    f.put(static_cast<char>(sample & 0xff));
    f.put(static_cast<char>((sample >> 8) & 0xff));
  }
  return path;
}

struct ProbeCase {
  const char* name;
  std::function<std::string(const zuno::test::TempDir&)> make;  // returns the path
  const char* problem;  // start of the reason; "" for playable
};

const ProbeCase kCases[] = {
    {"wav16", [](const auto& d) { return Good(d.File("x.wav")); }, ""},
    {"wav_float_stereo", [](const auto& d) { return Good(d.File("x.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 2); },
     ""},
    {"aiff24", [](const auto& d) { return Good(d.File("x.aiff"), SF_FORMAT_AIFF | SF_FORMAT_PCM_24); }, ""},
    {"missing", [](const auto& d) { return d.File("none.wav"); }, "missing"},
    {"dangling_link",
     [](const auto& d) {
       fs::create_symlink(d.File("gone.wav"), d.File("x.wav"));
       return d.File("x.wav");
     },
     "is a link to a missing file"},
    {"folder",
     [](const auto& d) {
       fs::create_directory(d.File("x.wav"));
       return d.File("x.wav");
     },
     "is a folder, not a file"},
    {"fifo",
     [](const auto& d) {
       ::mkfifo((d.File("x.wav")).c_str(), 0600);
       return d.File("x.wav");
     },
     "is not a regular file"},
    {"empty",
     [](const auto& d) {
       std::ofstream(d.File("x.wav"));
       return d.File("x.wav");
     },
     "is empty (0 bytes)"},
    {"text",
     [](const auto& d) {
       std::ofstream(d.File("x.wav")) << "eight o'clock, in writing";
       return d.File("x.wav");
     },
     "not a sound file libsndfile reads"},
    {"wav_data_cut_short",
     [](const auto& d) {
       const auto p = Good(d.File("x.wav"));
       fs::resize_file(p, 44 + 1000);
       return p;
     },
     "data cut short: the header promises 16000 bytes of sound, the file holds 1000"},
    {"aiff_data_cut_short",
     [](const auto& d) {
       const auto p = Good(d.File("x.aiff"), SF_FORMAT_AIFF | SF_FORMAT_PCM_16);
       fs::resize_file(p, fs::file_size(p) - 4000);
       return p;
     },
     "data cut short"},
    // Its true length is what the file holds: nothing was cut.
    {"wav_streaming_length", [](const auto& d) { return WavDeclaring(d.File("x.wav"), 0xFFFFFFFFu, 8000); }, ""},
    // One short of that is a real promise, and the file breaks it.
    {"wav_length_short_of_streaming",
     [](const auto& d) { return WavDeclaring(d.File("x.wav"), 0xFFFFFFFEu, 8000); },
     "data cut short: the header promises 4294967294 bytes of sound, the file holds 16000"},
    {"no_frames",
     [](const auto& d) {
       testkit::WriteClip(d.File("x.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 16000, 1, {});
       return d.File("x.wav");
     },
     "holds no sound (0 frames)"},
};

void PrintTo(const ProbeCase& c, std::ostream* os) { *os << c.name; }

class ClipProbeTest : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(ClipProbeTest, ReasonAndDecoderAgree) {
  zuno::test::TempDir dir;
  const std::string path = GetParam().make(dir);
  const ClipProbe p = ProbeClip(path);
  const std::string expected = GetParam().problem;
  if (expected.empty()) {
    EXPECT_TRUE(p.Playable()) << p.problem;
    EXPECT_GT(p.info.frames, 0);
  } else {
    EXPECT_EQ(p.problem.rfind(expected, 0), 0u) << p.problem;
    EXPECT_EQ(p.info.frames, 0);
  }
  ClipDecoder decoder;
  EXPECT_EQ(decoder.Open(path), p.Playable());
  if (p.Playable()) {
    EXPECT_EQ(decoder.info().frames, p.info.frames);
    EXPECT_EQ(decoder.info().rate, p.info.rate);
    EXPECT_EQ(decoder.info().channels, p.info.channels);
  }
}

INSTANTIATE_TEST_SUITE_P(Clips, ClipProbeTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A streamed recording is played in full: all it holds, no more.
TEST(ClipProbe, AStreamedWavPlaysAllItHolds) {
  zuno::test::TempDir dir;
  const std::string path = WavDeclaring(dir.File("x.wav"), 0xFFFFFFFFu, 8000);
  EXPECT_EQ(ProbeClip(path).info.frames, 8000);
  EXPECT_EQ(testkit::DecodeAll(path).size(), 8000u);
}

// The probe reads the header only: it leaves no descriptor behind.
TEST(ClipProbe, LeavesNothingOpen) {
  zuno::test::TempDir dir;
  const std::string good = Good(dir.File("x.wav"));
  const auto fds = [] { return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator{}); };
  const auto before = fds();
  for (int i = 0; i < 50; ++i) {
    ProbeClip(good);
    ProbeClip(dir.File("none.wav"));
  }
  EXPECT_EQ(fds(), before);
}

}  // namespace
}  // namespace zuno
