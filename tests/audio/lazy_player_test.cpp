// The clock's player loads the sound module at its first clip. This test
// program links no sound library, so what is mapped shows what was loaded.
#include <gtest/gtest.h>
#include <link.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "audio/lazy_clip_player.h"
#include "temp_dir.h"

namespace zuno {
namespace {

bool Mapped(const char* library) {
  struct Search {
    const char* name;
    bool found = false;
  } search{library};
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        auto* s = static_cast<Search*>(data);
        if (info->dlpi_name && std::strstr(info->dlpi_name, s->name)) s->found = true;
        return 0;
      },
      &search);
  return search.found;
}

// One process, one load: the cases run in order in this one test.
TEST(LazyClipPlayer, LoadsTheSoundLibrariesAtTheFirstClipOnly) {
  setenv("PULSE_SERVER", "unix:/nonexistent", 1);
  LazyClipPlayer player(ZUNO_AUDIO_MODULE);
  player.Play();
  player.Stop();
  player.Close();
  player.SetVolume(0.5);
  EXPECT_FALSE(player.Loaded());
  EXPECT_FALSE(Mapped("libpulse")) << "nothing before the first clip";
  EXPECT_FALSE(Mapped("libsndfile"));

  test::TempDir dir;
  EXPECT_FALSE(player.Open(dir.File("missing.wav")));
  EXPECT_TRUE(player.Loaded()) << player.LoadError();
  EXPECT_TRUE(player.LoadError().empty());
  EXPECT_TRUE(Mapped("libpulse"));
  EXPECT_TRUE(Mapped("libsndfile"));
  player.Play();  // nothing open: returns at once
  player.Close();
}

TEST(LazyClipPlayer, AModuleThatCannotBeLoadedSkipsEveryClipAndSaysWhyOnce) {
  test::TempDir dir;
  const std::string notAModule = dir.File("zuno-audio.so");
  { std::ofstream(notAModule) << "not code"; }
  struct Case {
    const char* what;
    std::string path;
    std::string why;  // in the message
  };
  for (const Case& c : {Case{"missing", dir.File("nowhere/zuno-audio.so"), "nowhere/zuno-audio.so"},
                        Case{"not a module", notAModule, "zuno-audio.so"},
                        Case{"relative", "lib/zuno/zuno-audio.so", "place is unknown"},
                        Case{"unknown", "", "place is unknown"}}) {
    LazyClipPlayer player(c.path);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(player.Open(dir.File("a.wav"))) << c.what;
    EXPECT_FALSE(player.Open(dir.File("b.wav"))) << c.what;
    player.Play();
    player.Stop();
    player.Close();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(player.Loaded()) << c.what;
    EXPECT_NE(player.LoadError().find(c.why), std::string::npos) << c.what << ": " << player.LoadError();
    EXPECT_EQ(said, "zuno: no sound: " + player.LoadError() + "\n") << c.what << ": said once";
  }
}

// A relative place would be looked up from the clock's folder, which holds
// the user's files: a module planted there is never loaded.
TEST(LazyClipPlayer, NeverLoadsAModuleFromTheWorkingFolder) {
  test::TempDir dir;
  std::filesystem::create_directories(dir.Path() / "lib/zuno");
  std::filesystem::copy_file(ZUNO_AUDIO_MODULE, dir.Path() / "lib/zuno/zuno-audio.so");
  const auto was = std::filesystem::current_path();
  std::filesystem::current_path(dir.Path());
  LazyClipPlayer player(AudioModuleBeside("zuno"));
  testing::internal::CaptureStderr();
  EXPECT_FALSE(player.Open("a.wav"));
  testing::internal::GetCapturedStderr();
  std::filesystem::current_path(was);
  EXPECT_FALSE(player.Loaded());
}

// Getting ready loads the module on a thread of its own and returns at once;
// the clip opened next finds it loaded, whether or not the set-up is done.
// (A process of its own under ctest: the module, once mapped, stays.)
TEST(LazyClipPlayer, GettingReadyLoadsTheModuleInTheBackground) {
  setenv("PULSE_SERVER", "unix:/nonexistent", 1);
  test::TempDir dir;
  {
    LazyClipPlayer player(ZUNO_AUDIO_MODULE);
    player.GetReady();
    player.GetReady();  // once is enough; again changes nothing
    EXPECT_FALSE(player.Open(dir.File("missing.wav")));  // waits for the set-up if need be
    EXPECT_TRUE(player.Loaded()) << player.LoadError();
    EXPECT_TRUE(Mapped("libpulse"));
  }
  {
    // Left to itself, the set-up ends without any clip.
    LazyClipPlayer player(ZUNO_AUDIO_MODULE);
    player.GetReady();
    for (int i = 0; i < 500 && !player.Loaded(); ++i) usleep(10000);
    EXPECT_TRUE(player.Loaded()) << player.LoadError();
  }
  // Going away while still getting ready is safe (ASan would see otherwise).
  LazyClipPlayer gone(ZUNO_AUDIO_MODULE);
  gone.GetReady();
}

// 0.1 s of silence as 16-bit mono PCM WAV, written by hand: this program
// links no sound library, so that the first test can see none loaded.
void WriteSilence(const std::string& path) {
  constexpr std::uint32_t kRate = 8000, kBytes = kRate / 10 * 2;
  std::ofstream out(path, std::ios::binary);
  auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out << "RIFF";
  u32(36 + kBytes);
  out << "WAVEfmt ";
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(kRate);
  u32(kRate * 2);
  u16(2);
  u16(16);
  out << "data";
  u32(kBytes);
  out << std::string(kBytes, '\0');
}

// With no server, the first clip not heard says why on stderr, and the
// ones after it say nothing more; the player keeps telling the reason.
TEST(LazyClipPlayer, NoSoundServerIsSaidOnceWithTheReason) {
  setenv("PULSE_SERVER", "unix:/nonexistent", 1);
  test::TempDir dir;
  const std::string clip = dir.File("silence.wav");
  WriteSilence(clip);
  LazyClipPlayer player(ZUNO_AUDIO_MODULE);
  testing::internal::CaptureStderr();
  for (int i = 0; i < 3; ++i) {
    player.BeginUtterance();
    ASSERT_TRUE(player.Open(clip)) << i;
    player.Play();
    player.Close();
  }
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(said, "zuno: no sound: cannot reach the sound server: Connection refused (PULSE_SERVER is unix:/nonexistent)\n");
  EXPECT_EQ(player.SoundProblem(), "cannot reach the sound server: Connection refused (PULSE_SERVER is unix:/nonexistent)");
}

TEST(AudioModuleBeside, LibZunoBesideTheProgramsBinFolder) {
  EXPECT_EQ(AudioModuleBeside("/usr/bin/zuno"), "/usr/lib/zuno/zuno-audio.so");
  EXPECT_EQ(AudioModuleBeside("/home/u/.local/bin/zuno"), "/home/u/.local/lib/zuno/zuno-audio.so");
  EXPECT_EQ(AudioModuleBeside(""), "");
  EXPECT_EQ(AudioModuleBeside("bin/zuno"), "");
}

}  // namespace
}  // namespace zuno
