#pragma once
// The formats a clip may have to be played: the probe (and so the voice
// tool's check and say) and every output ask this one rule, so a clip the
// tool passes is never refused at the server.

namespace zuno {

// The widest a sound server takes: up to 32 channels, and rates up to
// 384 kHz with 1% to spare (servers allow the 1% so that a loopback can run
// a little fast to shed latency).
inline constexpr int kMaxPlayableChannels = 32;
inline constexpr int kMaxPlayableRate = 384000 * 101 / 100;

// Whether float samples at this rate (Hz) and channel count can be played.
bool PlayableFormat(int rate, int channels);

}  // namespace zuno
