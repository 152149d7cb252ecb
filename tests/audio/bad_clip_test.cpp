// Whatever sits at a clip's path, Open answers quickly and quietly: false
// for anything that is not a complete sound file, true for one that is
// (including a huge one, which is streamed, and one named with "\").

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "audio/audio_output_factory.h"
#include "audio/clip_decoder.h"
#include "audio/clip_path.h"
#include "audio/stream_clip_player.h"
#include "fixtures/clip_writer.h"
#include "fixtures/signals.h"
#include "temp_dir.h"

namespace zuno {
namespace {

namespace fs = std::filesystem;
// Refusing a clip reads its header, never its data, and a sequence with
// nothing opened does nothing: the CPU this thread spends stays far below
// this. CPU time, not wall time, so a loaded machine does not count; the
// player's waits on a server are the no-server tests' business.
constexpr auto kOpenBudget = std::chrono::milliseconds(50);

std::string WriteGood(const std::string& path) {
  testkit::WriteClip(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 16000, 1,
                     testkit::Tones(16000, 1, 16000));
  return path;
}

// Rewrites `count` bytes at `offset` of a file with `value`.
void Scribble(const std::string& path, std::streamoff offset, int count, char value) {
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(offset);
  for (int i = 0; i < count; ++i) f.put(value);
}


// A 16-bit mono WAV whose data is a ~1.5 GB hole: big on disk as far as
// anyone reading it can tell, but free to make.
std::string WriteHugeSparse(const std::string& path) {
  const std::uint32_t data_bytes = 1500u * 1000u * 1000u;
  {
    std::ofstream f(path, std::ios::binary);
    testkit::PutMonoPcm16WavHeader(f, 36 + data_bytes, data_bytes, 16000);
  }
  fs::resize_file(path, 44 + std::uintmax_t{data_bytes});
  return path;
}

struct FileCase {
  const char* name;
  std::function<std::string(const zuno::test::TempDir&)> make;  // returns the path to open
  bool opens;
};

const FileCase kCases[] = {
    {"missing", [](const auto& d) { return d.File("missing.wav"); }, false},
    {"empty",
     [](const auto& d) {
       std::ofstream(d.File("x.wav"));
       return d.File("x.wav");
     },
     false},
    {"garbage_header",
     [](const auto& d) {
       Scribble(WriteGood(d.File("x.wav")), 0, 44, '\x5a');
       return d.File("x.wav");
     },
     false},
    {"corrupt_fmt_chunk",
     [](const auto& d) {
       Scribble(WriteGood(d.File("x.wav")), 16, 24, '\xff');  // keeps "RIFF....WAVEfmt "
       return d.File("x.wav");
     },
     false},
    {"truncated_header",
     [](const auto& d) {
       fs::resize_file(WriteGood(d.File("x.wav")), 30);
       return d.File("x.wav");
     },
     false},
    {"truncated_data",
     [](const auto& d) {
       const auto p = WriteGood(d.File("x.wav"));
       fs::resize_file(p, fs::file_size(p) / 2);
       return p;
     },
     false},
    {"no_frames",
     [](const auto& d) {
       testkit::WriteClip(d.File("x.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 16000, 1, {});
       return d.File("x.wav");
     },
     false},
    {"text",
     [](const auto& d) {
       std::ofstream f(d.File("x.wav"));
       for (int i = 0; i < 100; ++i) f << "It is eight o'clock. This is not a sound file.\n";
       return d.File("x.wav");
     },
     false},
    {"directory",
     [](const auto& d) {
       fs::create_directory(d.File("x.wav"));
       return d.File("x.wav");
     },
     false},
    {"fifo",
     [](const auto& d) {
       ::mkfifo((d.File("x.wav")).c_str(), 0600);
       return d.File("x.wav");
     },
     false},
    {"device",
     [](const auto& d) {
       fs::create_symlink("/dev/zero", d.File("x.wav"));
       return d.File("x.wav");
     },
     false},
    {"good", [](const auto& d) { return WriteGood(d.File("x.wav")); }, true},
    {"backslash_separators",
     [](const auto& d) {
       fs::create_directory(d.File("Japanese"));
       WriteGood(d.File("Japanese/08h.wav"));
       return d.Path().string() + "\\Japanese\\08h.wav";
     },
     true},
    {"huge_sparse", [](const auto& d) { return WriteHugeSparse(d.File("x.wav")); }, true},
};

void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

class BadClipTest : public ::testing::TestWithParam<FileCase> {
 protected:
  void SetUp() override {
    // The player must not reach for a server while only opening.
    ::setenv("PULSE_SERVER", "unix:/nonexistent/zuno-test/native", 1);
    path_ = GetParam().make(dir_);
  }
  zuno::test::TempDir dir_;
  std::string path_;
};

std::chrono::nanoseconds ThreadCpu() {
  timespec ts{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}

// The CPU time f costs the calling thread.
template <class F>
std::chrono::nanoseconds Timed(F f) {
  const auto t0 = ThreadCpu();
  f();
  return ThreadCpu() - t0;
}

TEST_P(BadClipTest, DecoderOpensOnlyCompleteSoundFiles) {
  ClipDecoder d;
  bool opened = false;
  ::testing::internal::CaptureStderr();
  const auto took = Timed([&] { opened = d.Open(ClipPathToNative(path_)); });
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(opened, GetParam().opens);
  EXPECT_EQ(d.is_open(), GetParam().opens);
  EXPECT_LT(took, kOpenBudget);
  if (opened) {
    std::vector<float> block(4096);
    EXPECT_EQ(d.Read(block.data(), 4096), 4096);
  }
}

TEST_P(BadClipTest, PlayerOpensOnlyCompleteSoundFilesAndPlayReturns) {
  ::testing::internal::CaptureStderr();
  {
    StreamClipPlayer player(NewAudioOutput());
    bool opened = false;
    const auto took = Timed([&] { opened = player.Open(path_); });
    EXPECT_EQ(opened, GetParam().opens);
    EXPECT_LT(took, kOpenBudget);
    // With nothing to play, or nowhere to play it, the whole sequence the
    // speaking code sends returns at once.
    EXPECT_LT(Timed([&] {
                player.Play();
                player.Stop();
                player.Close();
              }),
              kOpenBudget);
  }
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

INSTANTIATE_TEST_SUITE_P(Files, BadClipTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A path relative to the current directory, as the speaking code gives it.
TEST(ClipPathOpenTest, RelativeBackslashPathOpensFromCurrentDirectory) {
  zuno::test::TempDir dir;
  fs::create_directory(dir.File("Japanese"));
  WriteGood(dir.File("Japanese/08h.wav"));
  const auto old = fs::current_path();
  fs::current_path(dir.Path().string());
  ::setenv("PULSE_SERVER", "unix:/nonexistent/zuno-test/native", 1);
  StreamClipPlayer player(NewAudioOutput());
  const bool opened = player.Open("Japanese\\08h.wav");
  const bool other = player.Open("Japanese\\09h.wav");
  fs::current_path(old);
  EXPECT_TRUE(opened);
  EXPECT_FALSE(other);
}

}  // namespace
}  // namespace zuno
