/*
 * Runs a pulseaudio child process in a temporary directory and records what its sink plays. Start
 * goes through Launch and StartServer, which spawn the daemon and poll it with pactl until it
 * answers; commands go through Run, which collects their output over a pipe. StartRecording hands
 * a capture stream to a thread running RecordLoop, which appends samples and arrival times under
 * recorded_mutex_, and StopRecording joins that thread before giving the samples away. pid_ is the
 * record of a live server: it is above 0 only between a successful fork and the reaping of that
 * child.
 */
#include "pulse_fixture.h"

#include <fcntl.h>
#include <poll.h>
#include <pulse/error.h>
#include <pulse/simple.h>
#include <pulse/timeval.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace zuno::testkit {
namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr auto kStartTimeout = std::chrono::seconds(10);
constexpr auto kCommandTimeout = std::chrono::seconds(5);
constexpr auto kRecordStartTimeout = std::chrono::seconds(5);
constexpr auto kExitTimeout = std::chrono::seconds(3);

// Returns the first executable match in PATH order, or an empty string if there is none. An empty
// PATH entry stands for the current directory. The search is needed because execve, unlike execvp,
// does none of its own.
std::string FindInPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
  std::string d;
  while (std::getline(dirs, d, ':')) {
    const std::string candidate = (d.empty() ? "." : d) + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

// argv/envp as execve wants them; built before fork so the child only makes
// async-signal-safe calls (this process has other threads).
struct ExecArgs {
  std::vector<std::string> strings;
  std::vector<char*> argv, envp;
  ExecArgs(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    strings.reserve(args.size() + env.size());
    for (const auto& a : args) strings.push_back(a);
    for (const auto& e : env) strings.push_back(e);
    // Pointers are taken only now that every string is in place: growing the vector later could
    // move the strings and leave argv and envp dangling.
    for (std::size_t i = 0; i < args.size(); ++i) argv.push_back(strings[i].data());
    argv.push_back(nullptr);
    for (std::size_t i = args.size(); i < strings.size(); ++i) envp.push_back(strings[i].data());
    envp.push_back(nullptr);
  }
};

// Starts args[0] (a full path) with stdout and stderr on out_fd. The child
// gets SIGKILL when this thread ends, so a crashed test leaves no server.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env,
            int out_fd) {
  ExecArgs exec(args, env);
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  // If the parent died between fork and prctl, no death signal would ever come. The child has a
  // new parent by then, so a changed parent id tells it to leave.
  if (::getppid() != parent) ::_exit(127);
  const int null_fd = ::open("/dev/null", O_RDONLY);
  if (null_fd >= 0) ::dup2(null_fd, 0);
  ::dup2(out_fd, 1);
  ::dup2(out_fd, 2);
  ::execve(exec.argv[0], exec.argv.data(), exec.envp.data());
  ::_exit(127);
}

// Polls every 5 ms, since waitpid itself has no timeout. True means the child is reaped or was no
// child any more (ECHILD), in which case *status is left untouched; false means it still runs and
// the caller must deal with it.
bool WaitExit(pid_t pid, Clock::duration timeout, int* status) {
  const auto deadline = Clock::now() + timeout;
  while (true) {
    const pid_t r = ::waitpid(pid, status, WNOHANG);
    if (r == pid || (r < 0 && errno == ECHILD)) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// Gives the process 3 s to end by itself before forcing it. One stopped by PauseServer keeps
// SIGTERM pending, so it takes the whole 3 s and then goes by SIGKILL, which also ends a stopped
// process.
void Kill(pid_t pid) {
  int status = 0;
  ::kill(pid, SIGTERM);
  if (WaitExit(pid, kExitTimeout, &status)) return;
  ::kill(pid, SIGKILL);
  WaitExit(pid, kExitTimeout, &status);
}

// Runs a command to completion (killing it past the timeout); its stdout
// and stderr are returned together.
bool Run(const std::vector<std::string>& args, const std::vector<std::string>& env,
         std::string* output) {
  int fds[2];
  // Close-on-exec keeps both pipe ends out of programs started meanwhile by other threads; a stray
  // write end there would hold back the end of file. The copies dup2 makes in our own child lose
  // the flag, so its output survives execve.
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  const pid_t pid = Spawn(args, env, fds[1]);
  ::close(fds[1]);
  // The parent's write end is closed by now, on failure too. Kept open, it would stop the read
  // below from ever seeing the end of the output.
  if (pid < 0) {
    ::close(fds[0]);
    return false;
  }
  const auto deadline = Clock::now() + kCommandTimeout;
  char buf[4096];
  bool timed_out = false;
  while (true) {
    // The remaining time is worked out anew each round, so a command that keeps printing cannot
    // stretch the 5 s limit.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) {
      timed_out = true;
      break;
    }
    pollfd p{fds[0], POLLIN, 0};
    // A timeout and an interrupted poll both go back to the deadline check, which decides whether
    // to go on.
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    const ssize_t n = ::read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    output->append(buf, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  int status = 0;
  if (timed_out) ::kill(pid, SIGKILL);
  // A closed pipe does not prove the process is gone: it may have closed its output and run on. It
  // gets 3 s more, then is killed and counted as failed whatever its output was.
  if (!WaitExit(pid, kExitTimeout, &status)) {
    ::kill(pid, SIGKILL);
    WaitExit(pid, kExitTimeout, &status);
    return false;
  }
  return !timed_out && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

std::unique_ptr<PulseFixture> PulseFixture::Start(std::string* error, int rate, bool rewinds) {
  std::unique_ptr<PulseFixture> f(new PulseFixture());
  f->rate_ = rate;
  f->rewinds_ = rewinds;
  if (!f->Launch(error)) return nullptr;  // the destructor cleans up what was started
  return f;
}

bool PulseFixture::Launch(std::string* error) {
  std::string tmpl = (fs::temp_directory_path() / "zuno-pulse-XXXXXX").string();
  if (::mkdtemp(tmpl.data()) == nullptr) {
    *error = "cannot make a temporary directory: " + std::string(std::strerror(errno));
    return false;
  }
  dir_ = tmpl;  // mkdtemp makes it mode 0700, which pulseaudio insists on
  server_ = "unix:" + dir_ + "/pulse/native";
  log_path_ = dir_ + "/server.log";
  fs::create_directories(dir_ + "/home");

  const std::string daemon = FindInPath("pulseaudio");
  if (daemon.empty() || FindInPath("pactl").empty()) {
    *error = "pulseaudio or pactl is not installed (Debian: pulseaudio pulseaudio-utils)";
    return false;
  }
  if (!StartServer(error)) return false;

  // The old value is copied before setenv runs, because setenv may invalidate the pointer getenv
  // returned.
  const char* old = std::getenv("PULSE_SERVER");
  had_pulse_server_ = old != nullptr;
  if (had_pulse_server_) saved_pulse_server_ = old;
  ::setenv("PULSE_SERVER", server_.c_str(), 1);
  return true;
}

bool PulseFixture::RestartServer(std::string* error) {
  // KillServer resets pid_ to -1, so it must come first. A second daemon would otherwise compete
  // for the same socket path, and the first one's pid would be lost.
  if (pid_ > 0) {
    *error = "the server still runs";
    return false;
  }
  return StartServer(error);
}

bool PulseFixture::StartServer(std::string* error) {
  const std::string daemon = FindInPath("pulseaudio");
  // Appended: a restarted server's log follows the first one's.
  const int log_fd = ::open(log_path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (log_fd < 0) {
    *error = "cannot create " + log_path_;
    return false;
  }
  // norewinds: a rewinding sink re-renders audio it has already posted to
  // the monitor, so the recording would lose a stream's first and last few
  // ms although a listener on a real card hears them. Without rewinds the
  // monitor carries exactly what was mixed.
  const std::string sink =
      rewinds_ ? std::string("module-null-sink sink_name=rec")
               : "module-null-sink sink_name=rec norewinds=1 format=float32le channels=1 rate=" + std::to_string(rate_);
  // -n: none of the system's default.pa, so no hardware, no stream-restore
  // volumes and no suspend-on-idle; just the one sink we record.
  pid_ = Spawn({daemon, "--daemonize=no", "--exit-idle-time=-1", "-n", "--use-pid-file=no",
                "--system=no", "--realtime=no", "--high-priority=no", "--log-target=stderr",
                "--load=module-native-protocol-unix auth-anonymous=1", "--load=" + sink},
               {"PATH=/usr/bin:/bin", "HOME=" + dir_ + "/home", "XDG_RUNTIME_DIR=" + dir_,
                "XDG_CONFIG_HOME=" + dir_ + "/home", "LANG=C"},
               log_fd);
  ::close(log_fd);
  if (pid_ < 0) {
    *error = "cannot fork";
    return false;
  }

  const auto deadline = Clock::now() + kStartTimeout;
  bool ok = false;
  while (!ok) {
    int status = 0;
    // This waitpid reaps the child, so pid_ must be reset at once; the destructor would otherwise
    // signal a pid the system may have given to another process.
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      *error = "pulseaudio exited at start:\n" + ServerLog();
      return false;
    }
    if (Clock::now() >= deadline) {
      *error = "pulseaudio did not answer within 10 s:\n" + ServerLog();
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The socket file is a cheap first test that saves starting pactl too early. It is not enough
    // alone: a killed server can leave its socket behind, so only an answer to "info" counts.
    ok = ::access((dir_ + "/pulse/native").c_str(), F_OK) == 0;
    if (ok) Pactl({"info"}, &ok);
  }
  // Streams that name no device now play into rec, where the recorder listens.
  bool set = false;
  const std::string out = Pactl({"set-default-sink", "rec"}, &set);
  if (!set) {
    *error = "pactl set-default-sink rec failed: " + out + "\n" + ServerLog();
    return false;
  }
  return true;
}

PulseFixture::~PulseFixture() {
  if (recorder_.joinable()) StopRecording();
  if (pid_ > 0) Kill(pid_);
  if (!server_.empty()) {
    if (had_pulse_server_) {
      ::setenv("PULSE_SERVER", saved_pulse_server_.c_str(), 1);
    } else {
      ::unsetenv("PULSE_SERVER");
    }
  }
  // With an error_code, remove_all reports a failure there and does not throw out of the
  // destructor.
  std::error_code ignored;
  if (!dir_.empty()) fs::remove_all(dir_, ignored);
}

// Waits until the killed process is reaped, so the old server is normally gone when this returns
// and RestartServer can take over its path. Without a server it does nothing.
void PulseFixture::KillServer() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  int status = 0;
  WaitExit(pid_, kExitTimeout, &status);
  pid_ = -1;
}

void PulseFixture::PauseServer(bool paused) {
  if (pid_ > 0) ::kill(pid_, paused ? SIGSTOP : SIGCONT);
}

std::string PulseFixture::ServerLog() const {
  std::ifstream in(log_path_);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string PulseFixture::Pactl(const std::vector<std::string>& args, bool* ok) const {
  std::vector<std::string> argv{FindInPath("pactl")};
  argv.insert(argv.end(), args.begin(), args.end());
  std::string out;
  const bool ran = Run(argv,
                       {"PATH=/usr/bin:/bin", "HOME=" + dir_ + "/home", "XDG_RUNTIME_DIR=" + dir_,
                        "PULSE_SERVER=" + server_, "LANG=C"},
                       &out);
  if (ok != nullptr) *ok = ran;
  return out;
}

// A recording still running is stopped first and its samples are dropped. On success the thread
// owns the stream; on a timeout StopRecording ends the thread, which frees it.
bool PulseFixture::StartRecording(std::string* error) {
  if (recorder_.joinable()) StopRecording();
  const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, static_cast<uint32_t>(rate_), 1};
  pa_buffer_attr attr{};
  attr.maxlength = static_cast<uint32_t>(-1);
  // Small fragments keep the arrival times fine-grained: at 48000 mono float, 10 ms are 480
  // samples or 1920 bytes.
  attr.fragsize = static_cast<uint32_t>(pa_usec_to_bytes(10 * PA_USEC_PER_MSEC, &spec));
  int err = 0;
  pa_simple* rec = pa_simple_new(server_.c_str(), "zuno-test-recorder", PA_STREAM_RECORD,
                                 "rec.monitor", "monitor", &spec, nullptr, &attr, &err);
  if (rec == nullptr) {
    *error = std::string("cannot record rec.monitor: ") + pa_strerror(err) + "\n" + ServerLog();
    return false;
  }
  {
    std::lock_guard<std::mutex> lock(recorded_mutex_);
    recorded_.clear();
    arrivals_.clear();
  }
  // Both flags are reset before the thread starts. StopRecording leaves stop_recording_ true, and
  // a new loop seeing that would end without reading anything.
  stop_recording_ = false;
  recorder_started_ = false;
  recorder_ = std::thread([this, rec] { RecordLoop(rec); });

  const auto deadline = Clock::now() + kRecordStartTimeout;
  while (true) {
    bool ok = false;
    const std::string listed = Pactl({"list", "short", "source-outputs"}, &ok);
    // Both signs are needed: the server lists the stream, and a first fragment has been read.
    if (ok && !listed.empty() && recorder_started_) return true;
    if (Clock::now() >= deadline) {
      *error = "the recording stream did not start within 5 s (source-outputs: '" + listed + "')";
      StopRecording();
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// Owns the stream and frees it on leaving. A read blocks until its 10 ms chunk is full, so a stop
// request is noticed after about one chunk while audio flows. A read error, such as a server that
// went away, ends the loop and keeps what was recorded so far.
void PulseFixture::RecordLoop(void* simple) {
  auto* rec = static_cast<pa_simple*>(simple);
  std::vector<float> chunk(static_cast<std::size_t>(rate_ / 100));  // 10 ms
  int err = 0;
  while (!stop_recording_) {
    if (pa_simple_read(rec, chunk.data(), chunk.size() * sizeof(float), &err) < 0) break;
    {
      std::lock_guard<std::mutex> lock(recorded_mutex_);
      recorded_.insert(recorded_.end(), chunk.begin(), chunk.end());
      // The count is taken after the insert, so it marks the end of the chunk: the first entry at
      // 48000 holds 480, not 0.
      arrivals_.emplace_back(recorded_.size(), Clock::now());
    }
    recorder_started_ = true;
  }
  pa_simple_free(rec);
}

// The join comes before the move, so no chunk is appended afterwards. arrivals_ stays, which lets
// ReachedAt answer after the samples are handed out; a second call returns an empty vector.
std::vector<float> PulseFixture::StopRecording() {
  stop_recording_ = true;
  if (recorder_.joinable()) recorder_.join();
  std::lock_guard<std::mutex> lock(recorded_mutex_);
  return std::move(recorded_);
}

std::chrono::steady_clock::time_point PulseFixture::ReachedAt(std::size_t index) const {
  std::lock_guard<std::mutex> lock(recorded_mutex_);
  if (arrivals_.empty()) return {};
  // The sink renders at its rate in real time, so a sample's moment is the
  // recording's start plus its place; each arrival bounds that start from
  // above, and a reader woken late only makes its own bound looser.
  const auto place = [this](std::size_t i) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(static_cast<double>(i) / rate_));
  };
  Clock::time_point start = Clock::time_point::max();
  // At 48000, arrivals of 480 samples at T+12 ms and 960 at T+21 ms put the start at T+2 and T+1.
  // The smaller wins, so sample 720, 15 ms in, is placed at T+16 ms.
  for (const auto& [count, at] : arrivals_) start = std::min(start, at - place(count));
  return start + place(index);
}

}  // namespace zuno::testkit
