#pragma once
// Helpers for the zuno-voice tests: folders of small made-up clips, each
// with its own samples, so joins and checks can be compared exactly.

#include <sndfile.h>

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "temp_dir.h"
#include "voice/rule_clips.h"
#include "voice/voice_cli.h"

namespace zuno::voice::test {

namespace fs = std::filesystem;
using zuno::test::TempDir;

// 16-bit samples of a clip, as stored.
using Pcm = std::vector<short>;

// A clip whose samples depend on `seed`; its length does too.
inline Pcm MadeUpClip(unsigned seed, int channels = 1) {
  const size_t frames = 200 + (seed * 37) % 300;
  Pcm s(frames * static_cast<size_t>(channels));
  std::uint32_t x = seed * 2654435761u + 1;
  for (short& v : s) {
    x = x * 1664525u + 1013904223u;
    v = static_cast<short>(static_cast<int>(x >> 16) - 32768);
  }
  return s;
}

inline void WritePcm(const fs::path& file, const Pcm& s, int rate = 22050, int channels = 1) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* sf = sf_open(file.c_str(), SFM_WRITE, &info);
  ASSERT_NE(sf, nullptr) << file << ": " << sf_strerror(nullptr);
  EXPECT_EQ(sf_writef_short(sf, s.data(), static_cast<sf_count_t>(s.size()) / channels),
            static_cast<sf_count_t>(s.size()) / channels);
  sf_close(sf);
}

struct ReadBack {
  int rate = 0, channels = 0, format = 0;
  Pcm samples;
};

inline ReadBack ReadPcm(const fs::path& file) {
  ReadBack r;
  SF_INFO info{};
  SNDFILE* sf = sf_open(file.c_str(), SFM_READ, &info);
  EXPECT_NE(sf, nullptr) << file << ": " << sf_strerror(nullptr);
  if (!sf) return r;
  r.rate = info.samplerate;
  r.channels = info.channels;
  r.format = info.format;
  r.samples.resize(static_cast<size_t>(info.frames * info.channels));
  EXPECT_EQ(sf_readf_short(sf, r.samples.data(), info.frames), info.frames);
  sf_close(sf);
  return r;
}

// Every clip `type` needs, each made up from its position in the set.
inline void MakeUpFolder(const fs::path& folder, const std::string& type) {
  fs::create_directories(folder);
  unsigned seed = 1;
  for (const std::string& clip : ClipSet(type)) WritePcm(folder / clip, MadeUpClip(seed++));
}

struct ToolRun {
  int status = -1;
  std::string out, err;
};

// The command line through the library, as main() runs it.
inline ToolRun RunTool(const std::vector<std::string>& args, const PlayerFactory& player = {}) {
  std::ostringstream out, err;
  ToolRun r;
  r.status = RunVoiceTool(args, out, err, player);
  r.out = out.str();
  r.err = err.str();
  return r;
}

}  // namespace zuno::voice::test
