/*
 * Converts mono samples from one rate to another in a single libsamplerate call; equal rates and
 * empty input come back unchanged.
 */
#include "voice/record/resample.h"

#include <samplerate.h>

#include <string>

#include "voice/voice_error.h"

namespace zuno::voice {

std::vector<float> Resample(const std::vector<float>& in, int from, int to) {
  if (from == to || in.empty()) return in;
  const double ratio = static_cast<double>(to) / from;
  // 100 samples from 44100 to 48000 Hz come to 108.8, cut to 108; the 1 added makes room for the
  // fraction.
  std::vector<float> out(static_cast<size_t>(static_cast<double>(in.size()) * ratio) + 1);
  SRC_DATA data{};
  data.data_in = in.data();
  data.input_frames = static_cast<long>(in.size());
  data.data_out = out.data();
  data.output_frames = static_cast<long>(out.size());
  data.src_ratio = ratio;
  // The best of libsamplerate's sinc converters: an import is converted
  // once, and speech is short.
  if (const int e = src_simple(&data, SRC_SINC_BEST_QUALITY, 1); e != 0)
    throw VoiceError(std::string("cannot convert the recording's rate: ") + src_strerror(e));
  // The converter says how many frames it made; an unused end would otherwise stay on as zeros.
  out.resize(static_cast<size_t>(data.output_frames_gen));
  return out;
}

}  // namespace zuno::voice
