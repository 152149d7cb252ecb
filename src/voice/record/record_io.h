#pragma once
// What a recording session reads: takes from a sound source and keys from
// the user. The real ones are a PulseAudio record stream and a terminal;
// tests give scripted ones.

#include <cstddef>

namespace zuno::voice {

// One take at a time, mono float samples in [-1, 1].
class TakeRecorder {
 public:
  virtual ~TakeRecorder() = default;
  // Starts capturing at `rate`. Throws VoiceError when the source cannot.
  virtual void Begin(int rate) = 0;
  // The next `frames` samples, waiting until they are captured. Throws
  // VoiceError when the source fails.
  virtual void Read(float* samples, std::size_t frames) = 0;
  // Samples already captured that Read has not returned yet.
  virtual std::size_t Pending() = 0;
  virtual void End() = 0;
};

inline constexpr int kEnter = '\n';
inline constexpr int kNoKey = 0;
inline constexpr int kEndOfInput = -1;

class KeyReader {
 public:
  virtual ~KeyReader() = default;
  // The next key pressed (Enter as kEnter), waiting at most `timeoutMs`
  // (-1: as long as it takes); kNoKey when none came in time, kEndOfInput
  // when no more can come.
  virtual int Next(int timeoutMs) = 0;
  // Forgets keys typed ahead, so that a key pressed twice, or pressed while
  // a take played, does not answer the question that follows.
  virtual void Discard() = 0;
};

}  // namespace zuno::voice
