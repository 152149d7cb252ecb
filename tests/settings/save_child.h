#pragma once
// A clock that starts and saves in a child process, so that it can run as an
// ordinary user (root's permissions would hide every refusal), under its
// own umask and file-size limit, and be killed or stopped in the middle of
// a save. The parent reads back what the child saw and asserts.

#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/settings/settings_file.h"
#include "harness.h"

namespace zuno::test {

// Who saves: the user (the test's ordinary user: nobody when the tests run
// as root, else whoever runs them) or root itself.
enum class Who { kUser, kRoot };

struct Ids {
  uid_t uid;
  gid_t gid;
};

inline bool IsRoot() { return ::geteuid() == 0; }

inline Ids UserIds() {
  if (!IsRoot()) return {::geteuid(), ::getegid()};
  const passwd* pw = ::getpwnam("nobody");
  return pw ? Ids{pw->pw_uid, pw->pw_gid} : Ids{65534, 65534};
}

// What a save hits when the file grows past fileSize bytes.
enum class AtLimit {
  kFails,   // the write fails (EFBIG)
  kKilled,  // the process is killed, as by kill -9 part-way through
  kStops,   // the process waits inside the write until Release()
};

struct ChildSetup {
  Who who = Who::kUser;
  mode_t umask = 022;
  rlim_t fileSize = RLIM_INFINITY;
  AtLimit atLimit = AtLimit::kFails;
  // Runs in the file's folder and names it "zuno01.ini", as the clock does.
  bool inItsFolder = false;
};

struct ChildReport {
  int status = -1;          // as waitpid gives it
  int announceMinutes = 0;  // what the child's clock loaded
  bool saved = false;
  std::vector<std::string> boxes;
  bool Exited() const { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }
};

namespace save_child_detail {
inline int releaseFd = -1;  // the stopped child reads its go from here
inline int stoppedFd = -1;  // and tells the parent it has stopped here
inline void StopInWrite(int) {
  char c = 's';
  [[maybe_unused]] ssize_t w = ::write(stoppedFd, &c, 1);
  [[maybe_unused]] ssize_t r = ::read(releaseFd, &c, 1);
}
inline void WriteAll(int fd, const std::string& s) {
  size_t done = 0;
  while (done < s.size()) {
    const ssize_t n = ::write(fd, s.data() + done, s.size() - done);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}
}  // namespace save_child_detail

// Starts a clock on file, chooses "30min" and saves, in a child process.
class SaveChild {
 public:
  SaveChild(const std::string& file, const ChildSetup& setup) {
    h_.z.settingsFile = file;
    int report[2], release[2], stopped[2];
    if (::pipe(report) != 0 || ::pipe(release) != 0 || ::pipe(stopped) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(report[0]);
      ::close(release[1]);
      ::close(stopped[0]);
      RunChild(setup, report[1], release[0], stopped[1]);
    }
    ::close(report[1]);
    ::close(release[0]);
    ::close(stopped[1]);
    report_ = report[0];
    release_ = release[1];
    stopped_ = stopped[0];
  }
  ~SaveChild() {
    if (pid_ > 0 && !finished_) Finish();
  }
  SaveChild(const SaveChild&) = delete;
  SaveChild& operator=(const SaveChild&) = delete;

  // For AtLimit::kStops: true once the child waits inside its write.
  bool WaitUntilStopped() {
    char c;
    return ::read(stopped_, &c, 1) == 1;
  }
  void Release() {
    if (release_ >= 0) ::close(release_);
    release_ = -1;
  }
  ChildReport Finish() {
    Release();
    std::string bytes;
    char buf[4096];
    for (ssize_t n; (n = ::read(report_, buf, sizeof buf)) > 0;) bytes.append(buf, static_cast<size_t>(n));
    ::close(report_);
    ::close(stopped_);
    ChildReport r;
    ::waitpid(pid_, &r.status, 0);
    finished_ = true;
    // "<minutes>\n<saved>\n" then each box text ended by NUL.
    const size_t a = bytes.find('\n'), b = bytes.find('\n', a + 1);
    if (a == std::string::npos || b == std::string::npos) return r;
    r.announceMinutes = std::stoi(bytes.substr(0, a));
    r.saved = bytes.substr(a + 1, b - a - 1) == "1";
    for (size_t p = b + 1; p < bytes.size();) {
      const size_t end = bytes.find('\0', p);
      r.boxes.push_back(bytes.substr(p, end - p));
      p = end == std::string::npos ? bytes.size() : end + 1;
    }
    return r;
  }

 private:
  [[noreturn]] void RunChild(const ChildSetup& setup, int report, int release, int stopped) {
    ::umask(setup.umask);
    const rlimit core{0, 0};
    ::setrlimit(RLIMIT_CORE, &core);
    if (setup.fileSize != RLIM_INFINITY) {
      const rlimit size{setup.fileSize, setup.fileSize};
      ::setrlimit(RLIMIT_FSIZE, &size);
      save_child_detail::releaseFd = release;
      save_child_detail::stoppedFd = stopped;
      struct sigaction sa {};
      sa.sa_handler = setup.atLimit == AtLimit::kFails    ? SIG_IGN
                      : setup.atLimit == AtLimit::kKilled ? SIG_DFL
                                                          : save_child_detail::StopInWrite;
      ::sigaction(SIGXFSZ, &sa, nullptr);
    }
    if (setup.who == Who::kUser && IsRoot()) {
      const Ids ids = UserIds();
      if (::setgroups(0, nullptr) != 0 || ::setresgid(ids.gid, ids.gid, ids.gid) != 0 ||
          ::setresuid(ids.uid, ids.uid, ids.uid) != 0)
        ::_exit(97);
    }
    if (setup.inItsFolder) {
      const std::string file = h_.z.settingsFile;
      if (::chdir(file.substr(0, file.rfind('/')).c_str()) != 0) ::_exit(98);
      h_.z.settingsFile = file.substr(file.rfind('/') + 1);
    }
    h_.boxes.AnswerAll(kAnswerOk);
    h_.Start();
    const int loaded = h_.frm.announceMinutes;
    h_.frm.mnu30Min.click();
    const bool saved = SaveSettings(h_.z);
    std::string out = std::to_string(loaded) + "\n" + (saved ? "1" : "0") + "\n";
    for (const MessageBox& box : h_.boxes.shown) out += box.text + '\0';
    save_child_detail::WriteAll(report, out);
    ::_exit(0);
  }

  Harness h_;
  pid_t pid_ = -1;
  int report_ = -1, release_ = -1, stopped_ = -1;
  bool finished_ = false;
};

inline ChildReport SaveInChild(const std::string& file, const ChildSetup& setup = {}) {
  return SaveChild(file, setup).Finish();
}

// The file as a clock that loaded `old` and chose "30min" saves it.
inline std::string SavedAfter30Min(const std::string& old) {
  Harness h;
  h.StartWith(old);
  h.frm.mnu30Min.click();
  return SettingsText(h.z);
}

}  // namespace zuno::test
