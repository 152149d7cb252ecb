#pragma once
// A program run on a pseudo-terminal of its own, as a user runs it in a
// terminal window: its output read as it comes, keys typed into it. Tests
// wait for what it prints, never for a time; the timeouts only end a test
// that has already failed.

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace zuno::voice::test {

class PtyProgram {
 public:
  PtyProgram() = default;
  ~PtyProgram();
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;

  // Starts args[0] (a full path) with this process's environment plus
  // `env` ("NAME=value", replacing NAME). False if it could not start.
  bool Start(const std::vector<std::string>& args, const std::vector<std::string>& env = {});

  // Everything printed from where the last match ended through the end of
  // the next `text`; none if the program ended or the timeout passed first.
  std::optional<std::string> WaitFor(const std::string& text,
                                     std::chrono::seconds timeout = std::chrono::seconds(60));
  void Type(const std::string& keys);
  // The program's wait status once it has ended (killed after the timeout).
  int Wait(std::chrono::seconds timeout = std::chrono::seconds(60));

  std::string Output() const;
  pid_t pid() const { return pid_; }
  // The terminal the program runs on, kept open here, so its mode can be
  // read while and after the program runs.
  int terminal() const { return slave_; }

 private:
  void ReadLoop();

  pid_t pid_ = -1;
  int master_ = -1;
  int slave_ = -1;
  bool waited_ = false;
  int status_ = -1;
  std::thread reader_;
  bool stop_ = false;
  bool ended_ = false;  // guarded by mutex_
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::string output_;
  size_t matched_ = 0;
};

}  // namespace zuno::voice::test
