#pragma once
// A ServerOutput on a fake binding and a fake clock, and a clip sent to it
// the way the player sends one: what the tests of the output's decisions
// share.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

#include "audio/server_output.h"
#include "fake_sound_server.h"

namespace zuno::testkit {

class OutputOnFakeServer : public ::testing::Test {
 protected:
  using Duration = ServerOutput::Duration;

  // `playsOut`: the fake server plays what is queued as time passes.
  void Make(bool playsOut) {
    auto server = std::make_unique<FakeSoundServer>(clock_, log_);
    server_ = server.get();
    server_->playsOut = playsOut;
    out_ = std::make_unique<ServerOutput>(std::move(server), clock_.Now());
  }

  // A clip as the player sends it: one block as large as the server asks
  // for. Returns how long it took on the clock.
  Duration Clip(int rate = 16000, int channels = 1) {
    const Duration t0 = clock_.now;
    if (out_->Prepare(rate, channels)) {
      const std::size_t room = out_->WaitWritable(stop_);
      std::vector<float> block(room * static_cast<std::size_t>(channels));
      if (room > 0) out_->Write(block.data(), room);
      out_->FinishClip();
    }
    return clock_.now - t0;
  }

  // Whether a clip now makes a connection attempt.
  bool Tries() {
    const int before = log_.connects;
    Clip();
    return log_.connects > before;
  }

  FakeClock clock_;
  FakeServerLog log_;
  FakeSoundServer* server_ = nullptr;  // owned by out_
  std::unique_ptr<ServerOutput> out_;
  std::atomic<bool> stop_{false};
};

}  // namespace zuno::testkit
