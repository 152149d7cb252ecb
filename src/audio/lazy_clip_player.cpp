#include "audio/lazy_clip_player.h"

#include <dlfcn.h>

#include <cstdio>
#include <filesystem>

#include "audio/audio_module.h"

namespace zuno {

LazyClipPlayer::~LazyClipPlayer() {
  // The module stays mapped: its player's threads are gone once it is deleted,
  // and unloading at exit buys nothing.
  if (ready_.joinable()) ready_.join();
  delete player_.exchange(nullptr);
}

ClipPlayer* LazyClipPlayer::Player() {
  std::call_once(tried_, [this] {
    // Only ever a full path: a relative one would be looked up from the
    // clock's folder, which holds the user's files, not our code.
    void* module = std::filesystem::path(modulePath_).is_absolute()
                       ? dlopen(modulePath_.c_str(), RTLD_NOW | RTLD_LOCAL)
                       : nullptr;
    if (!std::filesystem::path(modulePath_).is_absolute()) {
      error_ = "the sound module's place is unknown (\"" + modulePath_ + "\")";
    } else if (!module) {
      const char* why = dlerror();
      error_ = why ? why : "cannot load " + modulePath_;
    } else if (auto make = reinterpret_cast<ClipPlayer* (*)()>(dlsym(module, ZUNO_AUDIO_MODULE_ENTRY))) {
      // Made ready before anyone else may use it: the clip that waits here
      // finds it connected, and no two threads ever drive it at once.
      ClipPlayer* made = make();
      made->GetReady();
      std::lock_guard<std::mutex> lock(early_);
      if (earlyGain_) made->SetVolume(*earlyGain_);
      if (earlyWake_) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            earlyWake_->until - std::chrono::steady_clock::now());
        if (left.count() > 0) made->WakeOutput(earlyWake_->path, static_cast<int>(left.count()));
      }
      player_.store(made);
    } else {
      error_ = modulePath_ + ": no " ZUNO_AUDIO_MODULE_ENTRY;
    }
    if (!error_.empty()) std::fprintf(stderr, "zuno: no sound: %s\n", error_.c_str());
    triedLoading_.store(true);
  });
  return player_.load();
}

bool LazyClipPlayer::Open(const std::string& path) {
  ClipPlayer* p = Player();
  return p && p->Open(path);
}

void LazyClipPlayer::Play() {
  if (ClipPlayer* p = player_.load()) {
    p->Play();
    SayProblem(*p);
  }
}

void LazyClipPlayer::PlayEndingIn(std::int64_t endInMs) {
  if (ClipPlayer* p = player_.load()) {
    p->PlayEndingIn(endInMs);
    SayProblem(*p);
  }
}

void LazyClipPlayer::SayProblem(const ClipPlayer& p) {
  const std::string problem = p.SoundProblem();
  if (!problem.empty() && !saidProblem_) std::fprintf(stderr, "zuno: no sound: %s\n", problem.c_str());
  saidProblem_ = !problem.empty();
}

// A module that cannot be loaded was said once, as it failed.
std::string LazyClipPlayer::SoundProblem() const {
  if (ClipPlayer* p = player_.load()) return p->SoundProblem();
  return triedLoading_.load() ? error_ : std::string();
}

void LazyClipPlayer::Stop() {
  if (ClipPlayer* p = player_.load()) p->Stop();
}

void LazyClipPlayer::Close() {
  if (ClipPlayer* p = player_.load()) p->Close();
}

// Not loaded yet: its first clip connects afresh anyway.
void LazyClipPlayer::BeginUtterance() {
  if (ClipPlayer* p = player_.load()) p->BeginUtterance();
}

void LazyClipPlayer::GetReady() {
  if (ready_.joinable() || player_.load() != nullptr) return;
  ready_ = std::thread([this] { Player(); });
}

void LazyClipPlayer::SetVolume(double gain) {
  std::lock_guard<std::mutex> lock(early_);
  if (ClipPlayer* p = player_.load()) {
    p->SetVolume(gain);
  } else {
    earlyGain_ = gain;
  }
}

std::int64_t LazyClipPlayer::ClipMs(const std::string& path) {
  ClipPlayer* p = Player();
  return p ? p->ClipMs(path) : 0;
}

void LazyClipPlayer::WakeOutput(const std::string& path, int holdMs) {
  {
    std::lock_guard<std::mutex> lock(early_);
    if (ClipPlayer* p = player_.load()) {
      p->WakeOutput(path, holdMs);
      return;
    }
    if (triedLoading_.load() || holdMs <= 0) return;  // no module to wake, or nothing to hold
    earlyWake_ = EarlyWake{path, std::chrono::steady_clock::now() + std::chrono::milliseconds(holdMs)};
  }
  GetReady();
}

std::string AudioModuleBeside(const std::string& programFile) {
  namespace fs = std::filesystem;
  if (!fs::path(programFile).is_absolute()) return {};
  return (fs::path(programFile).parent_path().parent_path() / ZUNO_AUDIO_MODULE).string();
}

}  // namespace zuno
