#include "audio/server_output.h"

#include <algorithm>
#include <utility>

#include "audio/playable_format.h"

namespace zuno {
namespace {

using Duration = ServerOutput::Duration;
using std::chrono::milliseconds;

// What the server holds ahead of the sink. The clips are small, so a
// generous buffer costs little memory, and it rides out a writer that a
// loaded machine leaves unscheduled for a while: every clip sounds whole.
// Play() returns once the last block is queued, about this long before the
// clip's audible end, and the next clip queues right behind it.
constexpr Duration kTargetLatency = milliseconds(250);
// The least the server asks for at a time. A server's default (a few ms)
// means a request, a wake-up of this process and a write every few ms while
// a clip plays; this much makes for a few writes per clip and still leaves
// most of kTargetLatency queued when the server asks.
constexpr Duration kRequestSize = milliseconds(60);
// A stream kept awake ahead of a clip: the server holds this little
// silence ahead of the sink, so the clip queued behind it is heard within
// about this long, and asks for it a few ms at a time.
constexpr Duration kAwakeTarget = milliseconds(40);
constexpr Duration kAwakeRequest = milliseconds(10);
// How often the silence is topped up: the server asks for no less than
// kAwakeRequest, so each look finds about one request's worth.
constexpr Duration kSilenceStep = kAwakeRequest;
// A clock speaks a few clips, then is quiet for minutes: do not hold a
// stream (and keep the sink awake) in between.
constexpr Duration kIdleClose = milliseconds(800);
// A local server answers in a few ms; one that has not answered in this
// long is stuck (stopped, swapped out) and the utterance goes on silently.
constexpr Duration kAnswerTimeout = milliseconds(200);
// A full buffer plays for kTargetLatency before the server must ask for
// more. One that has not asked by then is asked how much it still holds:
// no answer within kAnswerTimeout means it is stuck, and so does a queue
// that does not go down by half of a probe's time. Of these waits only the
// answer and the probe are lost: the rest is audio that a live server was
// playing meanwhile. A queue that goes down is waited for up to
// kLongestSinkHold in all, beyond the 2 s a PulseAudio sink holds at most
// while idle.
constexpr Duration kPlayingProbe = milliseconds(100);
constexpr Duration kLongestSinkHold = milliseconds(3000);
// Only about kTargetLatency is ever queued; waiting for it to play out
// never takes longer than this, whatever the server reports.
constexpr Duration kDrainTimeout = kTargetLatency + milliseconds(300);
constexpr Duration kTimingTimeout = kAnswerTimeout;
// Slack on the server's latency figure before a played-out stream closes.
constexpr Duration kLatencyMargin = milliseconds(5);
// An idle stream ended long ago; its drain is a courtesy, not waited for
// longer than this.
constexpr Duration kIdleDrainGrace = milliseconds(200);
// ServerProblem is for telling a user why nothing was heard: worth a few
// seconds of a server that is slow to answer.
constexpr Duration kProblemTimeout = milliseconds(3000);

constexpr SoundServer::Buffering kClipBuffering{kTargetLatency, kRequestSize};
constexpr SoundServer::Buffering kAwakeBuffering{kAwakeTarget, kAwakeRequest};

std::size_t FramesIn(Duration d, int rate) {
  return static_cast<std::size_t>(d.count() * rate / Duration(std::chrono::seconds(1)).count());
}

class Held {
 public:
  explicit Held(SoundServer& server) : server_(server) { server_.Lock(); }
  ~Held() { server_.Unlock(); }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;

 private:
  SoundServer& server_;
};

}  // namespace

ServerOutput::ServerOutput(std::unique_ptr<SoundServer> server, Now now)
    : server_(std::move(server)), now_(std::move(now)) {
  server_->OnTimer([this] { OnIdleTimer(); });
}

// The timer went with the connection, so it cannot ring into an output
// that is gone; the binding then ends its thread.
ServerOutput::~ServerOutput() {
  Held held(*server_);
  playing_ = true;  // keeps the idle and silence timer out of the way
  awake_ = false;
  if (server_->IdleDraining()) {
    server_->CloseStream();  // idle already: nothing left to hear
  } else if (server_->HasStream()) {
    PlayOutAndClose();
  }
  server_->Disconnect();
}

Duration ServerOutput::SteadyNow() {
  return std::chrono::duration_cast<Duration>(std::chrono::steady_clock::now().time_since_epoch());
}

bool ServerOutput::Supports(int rate, int channels) const { return PlayableFormat(rate, channels); }

bool ServerOutput::Start(std::string& why) {
  if (!started_) started_ = server_->Start(why);
  return started_;
}

bool ServerOutput::Prepare(int rate, int channels) {
  if (!Supports(rate, channels)) return false;
  if (!Start(failure_)) return false;
  Held held(*server_);
  playing_ = true;
  // The silence ends here; what of it is queued plays out ahead of the clip.
  awake_ = false;
  // The idle close is under way: the last clip ended long ago, nothing to
  // wait for.
  if (server_->IdleDraining()) server_->CloseStream();
  bool ok = Connect();
  if (ok) {
    server_->DisarmTimer();
    if (server_->HasStream() && !server_->StreamReady()) {
      server_->CloseStream();
    } else if (server_->HasStream() && !server_->StreamIs(rate, channels)) {
      PlayOutAndClose();  // the previous clip must still be heard to its end
    }
    if (!server_->HasStream()) {
      ok = server_->OpenStream(rate, channels, kClipBuffering, kAnswerTimeout, failure_);
    } else if (shallow_) {
      // The clip's whole buffer before its first block goes in: behind a
      // few ms of silence it would otherwise start with little to spare.
      ok = server_->SetBuffering(kClipBuffering, kAnswerTimeout);
      if (!ok) failure_ = "the sound server stopped answering";
    }
    shallow_ = false;
    if (!ok) GiveUp();
  }
  if (ok) {
    backoff_.Succeeded();
    failure_.clear();
  }
  playing_ = ok;
  return ok;
}

std::size_t ServerOutput::WaitWritable(const std::atomic<bool>& stop) {
  Held held(*server_);
  std::size_t frames = 0;
  if (server_->HasStream()) {
    const auto asks = [&] {
      if (stop.load() || !server_->StreamReady()) return true;
      const auto writable = server_->Writable();
      if (!writable) return true;
      frames = *writable;
      return frames > 0;
    };
    // A sink may hold far more than the stream asked for: one that idled
    // at a long latency and can take back only a little of what it had
    // rendered plays that first. A server that still answers and whose
    // queue goes down as time passes is playing, not stuck.
    std::optional<Duration> queued;
    Duration waited = kTargetLatency;
    for (bool done = server_->WaitFor(asks, kTargetLatency); !done && !stop.load() && waited < kLongestSinkHold;
         waited += kPlayingProbe) {
      const std::optional<Duration> now = server_->QueuedFor(kTimingTimeout);
      if (!now || (queued && *queued - *now < kPlayingProbe / 2)) break;  // no answer, or not playing
      queued = now;
      done = server_->WaitFor(asks, kPlayingProbe);
    }
    if (stop.load()) {
      frames = 0;  // what is queued still plays out; nothing is flushed
    } else if (frames == 0) {
      failure_ = "the sound server stopped taking sound";
      GiveUp();  // failed or stuck; the next Prepare starts afresh, later
    }
  }
  return frames;
}

bool ServerOutput::Write(const float* samples, std::size_t frames) {
  Held held(*server_);
  return server_->StreamReady() && server_->Write(samples, frames);
}

void ServerOutput::FinishClip() {
  Held held(*server_);
  // A clip shorter than the prebuffer would otherwise sit unplayed.
  if (server_->StreamReady()) server_->Trigger();
  playing_ = false;
  server_->ArmTimer(kIdleClose);
}

void ServerOutput::Interrupt() {
  Held held(*server_);
  server_->Wake();
}

// The back-off keeps the rest of a failed utterance from waiting for the
// server again; a new one asks at once.
void ServerOutput::BeginUtterance() {
  if (!started_) return;  // nothing has failed yet
  Held held(*server_);
  backoff_.Forgive();
}

void ServerOutput::GetReady() {
  std::string why;
  if (!Start(why)) return;
  Held held(*server_);
  const ConnectBackoff before = backoff_;
  // Not a failure of any clip: the first one asks the server again at once.
  if (!Connect()) backoff_ = before;
}

bool ServerOutput::KeepAwake(int rate, int channels, std::chrono::milliseconds hold) {
  if (!Supports(rate, channels) || hold <= hold.zero()) return false;
  std::string why;
  if (!Start(why)) return false;
  Held held(*server_);
  if (server_->IdleDraining()) server_->CloseStream();
  // Unlike getting ready, this is the clip's own attempt made early: one
  // that fails leaves the back-off in force for the clip.
  if (!Connect()) return false;
  server_->DisarmTimer();
  const bool keep = shallow_ && server_->StreamReady() && server_->StreamIs(rate, channels);
  if (!keep && server_->HasStream()) {
    // The last clip's stream is heard to its end first. Its buffering is
    // not made shallow instead: the server may already have asked for more
    // than the awake buffer holds, and the silence would fill all of that.
    if (server_->StreamReady()) {
      PlayOutAndClose();
    } else {
      server_->CloseStream();
    }
  }
  shallow_ = false;
  if (!keep && !server_->OpenStream(rate, channels, kAwakeBuffering, kAnswerTimeout, failure_)) {
    GiveUp();
    return false;
  }
  shallow_ = true;
  backoff_.Succeeded();
  failure_.clear();
  awake_ = true;
  awakeUntil_ = now_() + std::chrono::duration_cast<Duration>(hold);
  silence_.assign(FramesIn(kAwakeTarget, rate) * static_cast<std::size_t>(channels), 0.0f);
  silenceChannels_ = channels;
  KeepSilence();
  // The first fill may be less than the server waits for before it plays.
  server_->Trigger();
  return true;
}

void ServerOutput::KeepSilence() {
  const Duration now = now_();
  if (!server_->StreamReady() || now >= awakeUntil_) {
    awake_ = false;
    server_->ArmTimer(kIdleClose);  // a stream that failed goes then too
    return;
  }
  const std::size_t most = silence_.size() / static_cast<std::size_t>(silenceChannels_);
  if (const auto writable = server_->Writable(); writable && *writable > 0)
    server_->Write(silence_.data(), std::min(*writable, most));
  server_->ArmTimer(std::min(kSilenceStep, awakeUntil_ - now));
}

std::optional<std::chrono::microseconds> ServerOutput::UntilHeard() {
  Held held(*server_);
  if (!server_->StreamReady()) return std::nullopt;
  return server_->QueuedFor(kTimingTimeout);
}

std::string ServerOutput::ServerProblem() const { return server_->ServerProblem(kProblemTimeout); }

bool ServerOutput::Connect() {
  if (server_->Connected()) return true;
  server_->Disconnect();  // the server went away; connect anew
  if (!backoff_.MayTry(now_())) return false;
  if (server_->Connect(kAnswerTimeout, failure_)) return true;
  GiveUp();
  return false;
}

void ServerOutput::GiveUp() {
  server_->Disconnect();
  backoff_.Failed(now_());
}

void ServerOutput::PlayOutAndClose() {
  if (!server_->StreamReady()) {
    server_->CloseStream();
    return;
  }
  // How long until the last queued sample is heard. We wait that out rather
  // than trusting the drain's answer alone, which sinks give at different
  // moments: some once they have taken the data (still unplayed, and
  // dropped if the stream goes now), some only much later.
  const Duration left = server_->QueuedFor(kTimingTimeout).value_or(kTargetLatency);
  const Duration until = now_() + std::min(left + kLatencyMargin, kDrainTimeout);
  const auto remaining = [&] { return std::max(until - now_(), Duration::zero()); };
  // The drain still matters: it makes the server play out a tail that is
  // shorter than the prebuffer.
  server_->Drain(remaining());
  if (const Duration rest = remaining(); rest > Duration::zero())
    server_->WaitFor([&] { return !server_->StreamReady(); }, rest);
  server_->CloseStream();
}

// Rings kIdleClose after the last clip, then once more kIdleDrainGrace
// later if the drain has not been answered by then. The clip ended long
// ago, so unlike PlayOutAndClose this need not wait out any latency.
void ServerOutput::OnIdleTimer() {
  if (playing_ || !server_->HasStream()) return;
  if (awake_) {
    KeepSilence();
    return;
  }
  if (!server_->IdleDraining() && server_->StreamReady() && server_->StartIdleDrain()) {
    server_->ArmTimer(kIdleDrainGrace);
    return;
  }
  server_->CloseStream();
}

}  // namespace zuno
