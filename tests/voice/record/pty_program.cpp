/*
 * Runs a program on a pseudo-terminal so that a test can type to it and read what it prints. Start
 * launches the program and a reader thread, which gathers the output under mutex_ and wakes
 * WaitFor. Either that thread or Wait may reap the child; waited_, under the same mutex, keeps it
 * from being done twice. Start has to succeed before the calls that type or wait.
 */
#include "pty_program.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace zuno::voice::test {

using Clock = std::chrono::steady_clock;

PtyProgram::~PtyProgram() {
  bool running = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Copied under the lock, which is then released because Wait takes it too. After a failed fork
    // pid_ is -1, and kill(-1) would signal every process it may.
    running = pid_ > 0 && !waited_;
  }
  if (running) {
    ::kill(pid_, SIGKILL);
    Wait(std::chrono::seconds(10));
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  // The reader notices stop_ within about 50 ms, its poll timeout. It uses master_ until then, so
  // the descriptors are closed only after the join.
  if (reader_.joinable()) reader_.join();
  if (slave_ >= 0) ::close(slave_);
  if (master_ >= 0) ::close(master_);
}

bool PtyProgram::Start(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  // Built before the fork: the child only calls what is safe between fork
  // and exec in a process with threads.
  std::vector<std::string> vars;
  // Names are compared with their equals sign, so adding TERM=x drops the old TERM but keeps
  // TERMINFO.
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string kv = *e;
    bool replaced = false;
    for (const auto& add : env)
      if (kv.substr(0, kv.find('=') + 1) == add.substr(0, add.find('=') + 1)) replaced = true;
    if (!replaced) vars.push_back(kv);
  }
  vars.insert(vars.end(), env.begin(), env.end());
  std::vector<std::string> argStrings = args;
  std::vector<char*> argv, envp;
  // execve searches no PATH, so args must begin with the program's path. The pointers lead into
  // argStrings and vars, which must not change from here on.
  for (auto& a : argStrings) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& v : vars) envp.push_back(v.data());
  envp.push_back(nullptr);

  const pid_t parent = ::getpid();
  pid_ = ::forkpty(&master_, nullptr, nullptr, nullptr);
  if (pid_ < 0) return false;
  if (pid_ == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The death signal covers only a parent that dies after prctl; one already gone is caught
    // here.
    if (::getppid() != parent) ::_exit(127);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  slave_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ::fcntl(master_, F_SETFD, FD_CLOEXEC);
  reader_ = std::thread([this] { ReadLoop(); });
  return true;
}

void PtyProgram::ReadLoop() {
  char buf[4096];
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stop_) break;
    }
    pollfd p{master_, POLLIN, 0};
    const int ready = ::poll(&p, 1, 50);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      // With the terminal held open here, the end of the program shows as
      // the end of the process, not of the output; all it wrote has been
      // read once nothing more is there.
      std::lock_guard<std::mutex> lock(mutex_);
      if (!waited_ && ::waitpid(pid_, &status_, WNOHANG) == pid_) waited_ = true;
      if (waited_ && !ended_) {
        ended_ = true;
        changed_.notify_all();
      }
      continue;
    }
    const ssize_t n = ::read(master_, buf, sizeof buf);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      std::lock_guard<std::mutex> lock(mutex_);
      ended_ = true;
      changed_.notify_all();
      break;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    output_.append(buf, static_cast<size_t>(n));
    changed_.notify_all();
  }
}

std::optional<std::string> PtyProgram::WaitFor(const std::string& text, std::chrono::seconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    const size_t at = output_.find(text, matched_);
    if (at != std::string::npos) {
      const size_t end = at + text.size();
      // With "a> b> " received, two waits for "> " return "a> " and then "b> ".
      std::string part = output_.substr(matched_, end - matched_);
      matched_ = end;
      return part;
    }
    // Tested after the search, so text printed just before the end is still found.
    if (ended_) return std::nullopt;
    if (changed_.wait_until(lock, deadline) == std::cv_status::timeout &&
        output_.find(text, matched_) == std::string::npos)
      return std::nullopt;
  }
}

void PtyProgram::Type(const std::string& keys) {
  size_t done = 0;
  while (done < keys.size()) {
    // Written without mutex_, which the reader needs to store output. A write may take only part
    // of the keys.
    const ssize_t n = ::write(master_, keys.data() + done, keys.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

int PtyProgram::Wait(std::chrono::seconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (waited_) return status_;
      if (::waitpid(pid_, &status_, WNOHANG) == pid_) {
        waited_ = true;
        return status_;
      }
    }
    // A program past its deadline is killed, then still reaped by the loop. The result is the raw
    // wait status: exit code 3 comes back as 768 on Linux.
    if (Clock::now() >= deadline) ::kill(pid_, SIGKILL);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

std::string PtyProgram::Output() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return output_;
}

}  // namespace zuno::voice::test
