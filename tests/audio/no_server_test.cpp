// With no sound server to be had, speaking goes on silently and at once:
// Open still accepts a good clip, Play returns without waiting for the
// clip's length, and nothing is printed; the player can say why.
//
// "At once" is checked by what the output asks of the real binding, not by
// the wall clock, which a loaded machine stretches at will.

#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/pulse_server.h"
#include "audio/server_output.h"
#include "audio/stream_clip_player.h"
#include "fixtures/clip_writer.h"
#include "fixtures/signals.h"
#include "temp_dir.h"

namespace zuno {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;
using Duration = SoundServer::Duration;

// The real binding, with a record of every wait the output asks of it.
class WatchedServer final : public SoundServer {
 public:
  struct Record {
    std::vector<Duration> connects;  // each attempt's answer timeout
    std::vector<Duration> waits;     // each WaitFor's timeout
    int writes = 0;                  // Writable and Write calls
  };
  explicit WatchedServer(Record& record) : record_(record) {
    real_.OnTimer([this] { Ring(); });
  }

  bool Start(std::string& why) override { return real_.Start(why); }
  void Lock() override { real_.Lock(); }
  void Unlock() override { real_.Unlock(); }
  void Wake() override { real_.Wake(); }
  bool WaitFor(const std::function<bool()>& done, Duration timeout) override {
    record_.waits.push_back(timeout);
    return real_.WaitFor(done, timeout);
  }
  bool Connected() const override { return real_.Connected(); }
  bool Connect(Duration timeout, std::string& why) override {
    record_.connects.push_back(timeout);
    return real_.Connect(timeout, why);
  }
  void Disconnect() override { real_.Disconnect(); }
  bool HasStream() const override { return real_.HasStream(); }
  bool StreamReady() const override { return real_.StreamReady(); }
  bool StreamIs(int rate, int channels) const override { return real_.StreamIs(rate, channels); }
  bool OpenStream(int rate, int channels, Buffering buffering, Duration timeout,
                  std::string& why) override {
    record_.waits.push_back(timeout);
    return real_.OpenStream(rate, channels, buffering, timeout, why);
  }
  bool SetBuffering(Buffering buffering, Duration timeout) override {
    record_.waits.push_back(timeout);
    return real_.SetBuffering(buffering, timeout);
  }
  void CloseStream() override { real_.CloseStream(); }
  std::optional<std::size_t> Writable() override {
    ++record_.writes;
    return real_.Writable();
  }
  bool Write(const float* samples, std::size_t frames) override {
    ++record_.writes;
    return real_.Write(samples, frames);
  }
  void Trigger() override { real_.Trigger(); }
  std::optional<Duration> QueuedFor(Duration timeout) override {
    record_.waits.push_back(timeout);
    return real_.QueuedFor(timeout);
  }
  void Drain(Duration timeout) override {
    record_.waits.push_back(timeout);
    real_.Drain(timeout);
  }
  bool StartIdleDrain() override { return real_.StartIdleDrain(); }
  bool IdleDraining() const override { return real_.IdleDraining(); }
  void ArmTimer(Duration in) override { real_.ArmTimer(in); }
  void DisarmTimer() override { real_.DisarmTimer(); }
  std::string ServerProblem(Duration timeout) override { return real_.ServerProblem(timeout); }

 private:
  PulseServer real_;
  Record& record_;
};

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
  const char* problem;   // in what the player says was wrong
};

const NoServerCase kCases[] = {
    {"socket_missing",
     [](const auto& d, auto&) {
       ::setenv("PULSE_SERVER", ("unix:" + (d.File("none/native"))).c_str(), 1);
       return true;
     },
     "cannot reach the sound server: Connection refused (PULSE_SERVER is unix:"},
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
     "cannot reach the sound server: Connection refused (looked in "},
    {"server_never_answers",
     [](const auto& d, auto& socket) {
       socket = std::make_unique<SilentSocket>(d.File("native"));
       ::setenv("PULSE_SERVER", ("unix:" + (d.File("native"))).c_str(), 1);
       return socket->ok();
     },
     "the sound server did not answer within 200 ms (PULSE_SERVER is unix:"},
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
  // Long enough that waiting for it to be "heard" could not hide in any
  // delay a loaded machine adds to the five silent plays.
  const std::string clip = dir.File("five_seconds.wav");
  const auto clipLength = std::chrono::seconds(5);
  ASSERT_TRUE(testkit::WriteClip(clip, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 16000, 1,
                                 testkit::Tones(5 * 16000, 1, 16000)));
  ::testing::internal::CaptureStderr();
  {
    const auto start = Clock::now();
    WatchedServer::Record asked;
    std::atomic<Duration::rep> now{0};  // the output's clock; moved on by hand
    StreamClipPlayer player(std::make_unique<ServerOutput>(
        std::make_unique<WatchedServer>(asked), [&] { return Duration(now.load()); }));
    EXPECT_EQ(player.SoundProblem(), "") << "nothing has been tried";
    const auto playClip = [&] {
      EXPECT_TRUE(player.Open(clip));
      player.Play();
      player.Stop();
      player.Close();
    };
    for (int i = 0; i < 4; ++i) {
      playClip();
      EXPECT_NE(player.SoundProblem().find(GetParam().problem), std::string::npos)
          << "clip " << i << ": " << player.SoundProblem();
    }
    // One attempt, bounded by the handshake's timeout; later clips do not
    // pay for another one, and nothing waits for the clip to be heard.
    ASSERT_EQ(asked.connects.size(), 1u);
    EXPECT_LE(asked.connects[0], milliseconds(200));
    EXPECT_TRUE(asked.waits.empty()) << asked.waits.size() << " waits";
    EXPECT_EQ(asked.writes, 0);

    // Once the back-off is over, the next clip tries again.
    now += Duration(std::chrono::seconds(2)).count();
    playClip();
    EXPECT_EQ(asked.connects.size(), 2u);
    EXPECT_NE(player.SoundProblem().find(GetParam().problem), std::string::npos)
        << player.SoundProblem();
    EXPECT_LT(Clock::now() - start, clipLength) << "a silent clip waited to be heard";
    EXPECT_FALSE(std::filesystem::exists(dir.File("pulse/pid"))) << "a daemon was spawned";
  }
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

INSTANTIATE_TEST_SUITE_P(Servers, NoServerTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zuno
