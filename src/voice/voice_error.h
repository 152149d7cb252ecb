#pragma once
#include <stdexcept>

namespace zuno::voice {

// A command that cannot be done: the message is shown as it is, exit status 1.
class VoiceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Arguments that do not make a command: message and usage, exit status 2.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace zuno::voice
