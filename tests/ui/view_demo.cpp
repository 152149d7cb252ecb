// The clock on Qt with a player that makes no sound.
#include "core/platform/clip_player.h"
#include "ui/run_clock.h"

namespace {
class SilentPlayer : public zuno::ClipPlayer {
 public:
  bool Open(const std::string&) override { return false; }
  void Play() override {}
  void Stop() override {}
  void Close() override {}
};
}  // namespace

int main(int argc, char** argv) {
  SilentPlayer player;
  return zuno::RunClock(argc, argv, player);
}
