/*
 * Runs other programs as child processes with a chosen environment, folder and log files, and
 * finds their windows by reading the output of xwininfo and xprop. Launch hands its caller a pid
 * to look after: WaitExit reaps the child if it ends in time, otherwise the caller must kill and
 * reap it. PrivateDisplay builds on both: Start launches Xvfb and polls the file holding its
 * stdout for the display number, and the destructor ends the server.
 */
#include "launched_program.h"

#include <QLocale>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace zuno::e2e {

std::vector<std::string> Environment(const std::vector<std::string>& drop,
                                     const std::vector<std::string>& add) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string kv = *e;
    bool dropped = false;
    // The "=" keeps a longer name alive: dropping DISPLAY leaves DISPLAY_X=1 in place.
    for (const auto& name : drop) dropped = dropped || kv.rfind(name + "=", 0) == 0;
    if (!dropped) env.push_back(kv);
  }
  env.insert(env.end(), add.begin(), add.end());
  return env;
}

pid_t Launch(const std::vector<std::string>& argv, const std::vector<std::string>& env,
             const std::string& cwd, const std::string& log, const std::string& errLog) {
  // execve wants writable char pointers, so they point into these copies, which must not change
  // size afterwards. All is built before the fork, leaving the child only system calls to make.
  std::vector<std::string> a = argv, e = env;
  std::vector<char*> args, envp;
  for (auto& s : a) args.push_back(s.data());
  args.push_back(nullptr);
  for (auto& s : e) envp.push_back(s.data());
  envp.push_back(nullptr);
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // a crashed test leaves no window behind
  // If the parent died before prctl took effect, no death signal would come; a changed parent pid
  // reveals that.
  if (::getppid() != parent) ::_exit(127);
  const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd >= 0) ::dup2(fd, 1), ::dup2(fd, 2);
  if (!errLog.empty()) {
    const int err = ::open(errLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (err >= 0) ::dup2(err, 2);
  }
  // Changed only after the logs are open, so relative log paths still start from the parent's
  // folder.
  if (::chdir(cwd.c_str()) != 0) ::_exit(126);
  ::execve(args[0], args.data(), envp.data());
  ::_exit(127);
}

bool WaitExit(pid_t pid, int* status, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    // Success also reaps the child, so its pid must not be waited for or signalled again.
    if (::waitpid(pid, status, WNOHANG) == pid) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

std::string Capture(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  ::pclose(p);
  return out;
}

bool HaveTool(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string DateCaption(const QDate& d) {
  static const char* const kTags[] = {"(Mon)", "(Tue)", "(Wed)", "(Thr)",
                                      "(Fri)", "(Sat)", "(Sun)"};
  char day[8];
  std::snprintf(day, sizeof day, "%02d", d.day());
  // Qt counts days from Monday as 1, so Tuesday 2026-03-10 takes kTags[1] and gives "March
  // 10(Tue)" in an English locale.
  return QLocale::system().monthName(d.month(), QLocale::LongFormat).toStdString() + " " + day +
         kTags[d.dayOfWeek() - 1];
}

std::vector<std::string> FindWindows(pid_t pid, const std::string& title) {
  std::vector<std::string> found;
  std::istringstream tree(Capture("xwininfo -root -tree 2>/dev/null"));
  // With its quotes, a title does not match as part of a longer one.
  const std::string quoted = "\"" + title + "\"";
  std::string line;
  while (std::getline(tree, line)) {
    if (line.find(quoted) == std::string::npos) continue;
    std::istringstream fields(line);
    std::string id;
    fields >> id;
    // Several test runs share the display: only this process's windows.
    const std::string owner = Capture("xprop -id " + id + " _NET_WM_PID 2>/dev/null");
    // The newline ends the number, so pid 123 does not match 1234.
    if (owner.find("= " + std::to_string(pid) + "\n") == std::string::npos) continue;
    if (Capture("xwininfo -id " + id + " 2>/dev/null").find("IsViewable") == std::string::npos)
      continue;
    found.push_back(id);
  }
  return found;
}


PrivateDisplay::~PrivateDisplay() {
  // A pid of -1 must not reach kill, which would signal every process it may.
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  int status = 0;
  if (!WaitExit(pid_, &status, std::chrono::seconds(10))) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

bool PrivateDisplay::Start(const std::string& dir, std::string* error) {
  // execve does not search PATH, so the shell finds the full path.
  std::string xvfb = Capture("command -v Xvfb");
  while (!xvfb.empty() && xvfb.back() == '\n') xvfb.pop_back();
  if (xvfb.empty()) {
    *error = "Xvfb is needed (Debian: xvfb)";
    return false;
  }
  // The server picks a free number itself and writes it, then a newline,
  // once it accepts clients. It never resets: a reset as the last client
  // leaves refuses the next one that connects meanwhile.
  const std::string number = dir + "/xvfb.display", log = dir + "/xvfb.log";
  pid_ = Launch({xvfb, "-displayfd", "1", "-screen", "0", "640x480x24", "-nolisten", "tcp", "-noreset"},
                Environment({}, {}), dir, number, log);
  if (pid_ <= 0) {
    *error = "cannot start Xvfb";
    return false;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    const std::string got = ReadFile(number);
    // Without the newline the number may be half written: "1" of "12".
    if (!got.empty() && got.back() == '\n') {
      name_ = ":" + got.substr(0, got.size() - 1);
      return true;
    }
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      // Already reaped here, so the destructor must leave it alone; after a timeout pid_ stays set
      // and the destructor ends the server.
      pid_ = -1;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  *error = "Xvfb gave no display:\n" + ReadFile(log);
  return false;
}

}  // namespace zuno::e2e
