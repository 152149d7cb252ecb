/*
 * Wake leaves its request in a single slot, pending_, and Run, on a thread the first Wake starts,
 * probes that clip with no lock held. Run then empties the slot and drives the output while
 * holding use_.
 */
#include "audio/output_waker.h"

#include "audio/clip_probe.h"

namespace zuno {

OutputWaker::~OutputWaker() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
  }
  wanted_.notify_one();
  // Joined with mutex_ released, since Run must retake it to see quit_.
  if (thread_.joinable()) thread_.join();
}

void OutputWaker::Wake(const std::string& nativePath, std::chrono::milliseconds hold) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    pending_ = Request{nativePath, Clock::now() + hold, ++lastId_};
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  }
  wanted_.notify_one();
}

void OutputWaker::Drop() {
  std::lock_guard<std::mutex> lock(mutex_);
  pending_.reset();
}

void OutputWaker::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (true) {
    wanted_.wait(lock, [this] { return quit_ || pending_.has_value(); });
    if (quit_) return;
    const Request asked = *pending_;
    lock.unlock();
    // The header only, off the caller's thread: the clip's folder may be slow.
    const ClipProbe clip = ProbeClip(asked.path);
    {
      // Taken before mutex_, as Drop's caller does; the reverse order could deadlock.
      std::lock_guard<std::mutex> use(use_);
      lock.lock();
      // Dropped for the clip that came first, or replaced: not this one.
      const bool current = !quit_ && pending_.has_value() && pending_->id == asked.id;
      if (current) pending_.reset();
      lock.unlock();
      // Probing and waiting for use_ count against the hold: 500 ms asked, 120 spent, leaves 380.
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(asked.until - Clock::now());
      if (current && clip.Playable() && left.count() > 0)
        output_.KeepAwake(clip.info.rate, clip.info.channels, left);
    }
    lock.lock();
  }
}

}  // namespace zuno
