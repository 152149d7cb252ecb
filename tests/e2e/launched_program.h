#pragma once
// The real programs started as a user or a desktop starts them: a child
// process with an environment of its own, its output in a log file, and its
// windows found on the X display of the test run.

#include <QDate>
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace zuno::e2e {

// This process's environment without the variables named in `drop`, with
// `add` ("NAME=value") appended.
std::vector<std::string> Environment(const std::vector<std::string>& drop,
                                     const std::vector<std::string>& add);

// Starts `argv` (argv[0] a path) in `cwd` with `env`, its stdout into
// `log` and its stderr too, or into `errLog` if given; killed if the test
// process dies. Returns the pid, -1 on failure.
pid_t Launch(const std::vector<std::string>& argv, const std::vector<std::string>& env,
             const std::string& cwd, const std::string& log, const std::string& errLog = "");

// Waits for `pid` to end; true with its status, false on timeout.
bool WaitExit(pid_t pid, int* status, std::chrono::milliseconds timeout);

// Runs a shell command and returns its stdout.
std::string Capture(const std::string& command);
bool HaveTool(const std::string& name);
std::string ReadFile(const std::string& path);

// The caption the clock gives its window: "mmmm dd(Www)".
std::string DateCaption(const QDate& d);
// The mapped top-level windows of `pid` titled `title`.
std::vector<std::string> FindWindows(pid_t pid, const std::string& title);


// An Xvfb display of the test's own. A clock's window takes the focus when
// it shows and when its alarm rings; on the run's shared display it would
// take it from the tests that type into windows of theirs, or that need
// their own window active.
class PrivateDisplay {
 public:
  PrivateDisplay() = default;
  PrivateDisplay(const PrivateDisplay&) = delete;
  PrivateDisplay& operator=(const PrivateDisplay&) = delete;
  ~PrivateDisplay();
  // False, with why in *error, if it did not come up.
  bool Start(const std::string& dir, std::string* error);
  const std::string& name() const { return name_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

}  // namespace zuno::e2e
