// With no sound server to be had, speaking goes on silently and at once:
// Open still accepts a good clip, Play returns without waiting for the
// clip's length, and nothing is printed; the player can say why.

#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/audio_output_factory.h"
#include "audio/stream_clip_player.h"
#include "fixtures/clip_writer.h"
#include "fixtures/signals.h"
#include "temp_dir.h"

namespace zuno {
namespace {

using Clock = std::chrono::steady_clock;
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// A socket that accepts connections into its backlog and never answers:
// a server that hangs during the handshake.
class SilentSocket {
 public:
  explicit SilentSocket(const std::string& path) {
    fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    ok_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
          ::listen(fd_, 8) == 0;
  }
  ~SilentSocket() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool ok() const { return ok_; }

 private:
  int fd_ = -1;
  bool ok_ = false;
};

struct NoServerCase {
  const char* name;
  // Sets up the environment for "no server"; returns false to skip.
  std::function<bool(const zuno::test::TempDir&, std::unique_ptr<SilentSocket>&)> arrange;
  double first_play_ms;  // the first attempt may wait for a handshake timeout
  const char* problem;   // in what the player says was wrong
};

const NoServerCase kCases[] = {
    {"socket_missing",
     [](const auto& d, auto&) {
       ::setenv("PULSE_SERVER", ("unix:" + (d.File("none/native"))).c_str(), 1);
       return true;
     },
     50, "cannot reach the sound server: Connection refused (PULSE_SERVER is unix:"},
    {"default_lookup_finds_nothing",
     [](const auto& d, auto&) {
       // No PULSE_SERVER, no X display to ask, an empty runtime dir: libpulse
       // would now autospawn a daemon if the player let it.
       ::unsetenv("PULSE_SERVER");
       ::unsetenv("DISPLAY");
       ::setenv("XDG_RUNTIME_DIR", d.Path().string().c_str(), 1);
       return !std::filesystem::exists("/run/pulse/native") &&
              !std::filesystem::exists("/var/run/pulse/native");
     },
     50, "cannot reach the sound server: Connection refused (looked in "},
    {"server_never_answers",
     [](const auto& d, auto& socket) {
       socket = std::make_unique<SilentSocket>(d.File("native"));
       ::setenv("PULSE_SERVER", ("unix:" + (d.File("native"))).c_str(), 1);
       return socket->ok();
     },
     400, "the sound server did not answer within 200 ms (PULSE_SERVER is unix:"},
};

void PrintTo(const NoServerCase& c, std::ostream* os) { *os << c.name; }

class NoServerTest : public ::testing::TestWithParam<NoServerCase> {
 protected:
  // The cases rearrange the environment; later tests in this process get
  // it back as it was.
  void SetUp() override {
    for (const char* name : {"PULSE_SERVER", "DISPLAY", "XDG_RUNTIME_DIR"}) {
      const char* v = std::getenv(name);
      saved_.push_back({name, v != nullptr, v != nullptr ? v : ""});
    }
  }
  void TearDown() override {
    for (const auto& s : saved_) {
      if (s.set) {
        ::setenv(s.name, s.value.c_str(), 1);
      } else {
        ::unsetenv(s.name);
      }
    }
  }
  struct Saved {
    const char* name;
    bool set;
    std::string value;
  };
  std::vector<Saved> saved_;
};

TEST_P(NoServerTest, SpeakingGoesOnAtOnceAndSilently) {
  zuno::test::TempDir dir;
  std::unique_ptr<SilentSocket> socket;
  if (!GetParam().arrange(dir, socket)) GTEST_SKIP() << "a system-wide server is present";
  const std::string clip = dir.File("second.wav");
  ASSERT_TRUE(testkit::WriteClip(clip, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 16000, 1,
                                 testkit::Tones(16000, 1, 16000)));
  ::testing::internal::CaptureStderr();
  {
    StreamClipPlayer player(NewAudioOutput());
    EXPECT_EQ(player.SoundProblem(), "") << "nothing has been tried";
    for (int i = 0; i < 4; ++i) {
      const auto t0 = Clock::now();
      EXPECT_TRUE(player.Open(clip));
      player.Play();
      player.Stop();
      player.Close();
      // Later clips do not pay for another attempt right away.
      EXPECT_LT(Ms(Clock::now() - t0), i == 0 ? GetParam().first_play_ms : 50) << "clip " << i;
      EXPECT_NE(player.SoundProblem().find(GetParam().problem), std::string::npos)
          << "clip " << i << ": " << player.SoundProblem();
    }
    EXPECT_FALSE(std::filesystem::exists(dir.File("pulse/pid"))) << "a daemon was spawned";
  }
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

INSTANTIATE_TEST_SUITE_P(Servers, NoServerTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zuno
