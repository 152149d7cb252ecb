// punctuality: how soon after hh:mm:00 does an automatic announcement begin?
// Runs the program's own stack (Qt event loop, real clock, QtTimers, the
// core with interval 1min, StreamClipPlayer, the PulseAudio output) on a private PulseAudio
// null sink and measures, for every minute:
//   in-process  the first ClipPlayer::Open of the announcement,
//   at output   its first sample as the sink plays it (recorded monitor,
//               sample positions mapped to wall time by the stream latency),
//   unphased    the first tick in that minute of a 1000 ms PreciseTimer
//               started at whatever phase start-up gave it, i.e. when an
//               unphased second tick would have begun the announcement.
//
//   punctuality [minutes]      (default 10)

#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "audio/audio_output_factory.h"
#include "audio/stream_clip_player.h"
#include "core/form/zuno.h"
#include "core/platform/std_random.h"
#include "temp_dir.h"
#include "ja_voice.h"
#include "pulse_fixture.h"
#include "recording_player.h"
#include "timed_recorder.h"
#include "ui/form_view.h"
#include "ui/qt_clock.h"
#include "ui/qt_file_dialog.h"
#include "ui/qt_timers.h"

namespace zuno::bench {
namespace {

constexpr int kRate = 48000;
constexpr int kClipMs = 250;
// An announcement belongs to a minute if it starts this soon after hh:mm:00.
constexpr double kWindowS = 2.0;

// No box is expected (the birthday greeting would be one): answer at once
// rather than block the timers behind an invisible modal box.
class AnsweringBoxes : public MessageBoxes {
 public:
  int Show(const MessageBox& box) override {
    ++shown;
    return box.buttons == BoxButtons::YesNoCancel ? kAnswerCancel : kAnswerOk;
  }
  int shown = 0;
};

// The unphased timer ticks on a thread of its own: on the UI thread the
// announcement (blocking for its clips) would hold its ticks back, and what
// is measured is when such a tick would have started an announcement.
class UnphasedTicker {
 public:
  UnphasedTicker() {
    timer_ = new QTimer;
    timer_->setTimerType(Qt::PreciseTimer);
    timer_->setInterval(1000);
    timer_->moveToThread(&thread_);
    QObject::connect(timer_, &QTimer::timeout, timer_, [this] {
      std::lock_guard<std::mutex> lock(mutex_);
      ticks_.push_back(WallNowS());
    });
    QObject::connect(&thread_, &QThread::started, timer_, [this] { timer_->start(); });
    thread_.start();
  }
  ~UnphasedTicker() {
    QMetaObject::invokeMethod(timer_, &QTimer::stop, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
    delete timer_;
  }
  std::vector<double> Ticks() {
    std::lock_guard<std::mutex> lock(mutex_);
    return ticks_;
  }

 private:
  QThread thread_;
  QTimer* timer_ = nullptr;
  std::mutex mutex_;
  std::vector<double> ticks_;
};

// The first of the sorted times that falls in [from, to), or NaN.
double FirstIn(const std::vector<double>& times, double from, double to) {
  for (double t : times)
    if (t >= from && t < to) return t;
  return NAN;
}

// When the fragment holding sample `index` reached the recorder: the sink
// had rendered it by then, whatever its lead at that moment, so this bounds
// the render time from above without assuming a steady mapping.
double ArrivedAt(const std::vector<TimedRecorder::Fragment>& frags, std::int64_t index) {
  for (const auto& f : frags)
    if (f.index <= index && index < f.index + f.frames) return f.arrivedS;
  return NAN;
}

std::string LocalHhMm(double epochS) {
  const auto t = static_cast<time_t>(std::floor(epochS));
  tm local{};
  localtime_r(&t, &local);
  char s[16];
  std::snprintf(s, sizeof s, "%02d:%02d", local.tm_hour, local.tm_min);
  return s;
}

void PrintFigure(const char* what, const std::vector<double>& ms, std::size_t minutes) {
  if (ms.empty()) {
    std::printf("%-34s none measured (of %zu minutes)\n", what, minutes);
    return;
  }
  std::printf("%-34s median %7.1f ms   max %7.1f ms   (%zu of %zu minutes)\n", what, Median(ms),
              *std::max_element(ms.begin(), ms.end()), ms.size(), minutes);
}

int Run(int argc, char** argv) {
  int minutes = 10;
  if (argc > 1) minutes = std::atoi(argv[1]);
  if (minutes < 1) {
    std::fprintf(stderr, "usage: punctuality [minutes]   (default 10)\n");
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  app.setQuitOnLastWindowClosed(false);

  std::string error;
  auto pulse = testkit::PulseFixture::Start(&error, kRate);
  if (!pulse) {
    std::fprintf(stderr, "punctuality: %s\n", error.c_str());
    return 1;
  }
  zuno::test::TempDir dir;
  testkit::JaVoice voice;
  if (!testkit::WriteJaVoice(dir.File("voice"), kRate, kClipMs, &voice, &error)) {
    std::fprintf(stderr, "punctuality: %s\n", error.c_str());
    return 1;
  }
  std::ofstream(dir.File("zuno01.ini"), std::ios::binary) << testkit::JaSettings("voice", "1min");
  // Clip paths are relative to the directory the clock runs in.
  if (::chdir(dir.Path().string().c_str()) != 0) {
    std::fprintf(stderr, "punctuality: cannot enter %s\n", dir.Path().string().c_str());
    return 1;
  }

  TimedRecorder recorder;
  if (!recorder.Start(pulse->server(), "rec.monitor", kRate, &error)) {
    std::fprintf(stderr, "punctuality: %s\n", error.c_str());
    return 1;
  }

  StreamClipPlayer realPlayer(NewAudioOutput());
  RecordingPlayer player(realPlayer);
  ui::QtClock clock;
  AnsweringBoxes boxes;
  ui::QtFileDialog fileDialog;
  StdRandom random;
  Zuno z{Platform{clock, player, boxes, fileDialog, random}};
  z.settingsFile = dir.File("zuno01.ini");
  ui::FormView mainView(z.frm, z.frm.menuBar, ui::WindowStyle::FixedSingle);
  ui::FormView lanSetView(z.lanSet, z.lanSet.menuBar, ui::WindowStyle::FixedDialog,
                          ui::BuildControls::WhenShown);
  ui::QtTimers timers(z.frm, z.frm.Timers());
  z.onEnd = [] { QCoreApplication::exit(0); };
  z.Load();
  if (z.frm.announceMinutes != 1) {
    std::fprintf(stderr, "punctuality: the settings did not set interval 1min\n");
    return 1;
  }
  mainView.FollowVisibility();
  lanSetView.FollowVisibility();
  timers.Start();
  UnphasedTicker unphased;

  // Whole minutes from the next one that leaves time to settle.
  const double started = WallNowS();
  const double first = std::ceil((started + 2) / 60) * 60;
  std::vector<double> boundaries;
  for (int k = 0; k < minutes; ++k) boundaries.push_back(first + 60.0 * k);
  const double end = boundaries.back() + 3;
  std::printf("punctuality: %d minutes from %s, Timer2 phased +%d ms\n", minutes,
              LocalHhMm(first).c_str(), z.frm.Timer2.SecondPhaseMs());
  std::fflush(stdout);
  QTimer::singleShot(static_cast<int>((end - started) * 1000), &app, [] { QCoreApplication::exit(0); });
  app.exec();
  timers.Stop();

  const auto ticks = unphased.Ticks();
  recorder.Stop();
  const auto frags = recorder.Fragments();
  std::vector<double> onsets;
  std::vector<double> arrived;
  double worstSpreadMs = 0;
  std::vector<double> sinkMs;
  for (const auto& f : frags) sinkMs.push_back(f.sinkS * 1000);
  for (std::int64_t index : recorder.Onsets()) {
    double spread = 0;
    onsets.push_back(recorder.PlayedAtS(index, &spread));
    arrived.push_back(ArrivedAt(frags, index));
    worstSpreadMs = std::max(worstSpreadMs, spread);
  }

  std::vector<double> inProcess, atOutput, atMonitor, unphasedMs;
  std::printf("\nminute  in-process  at output  at recorder  unphased tick  clips   (ms after hh:mm:00)\n");
  for (double m : boundaries) {
    const double open = FirstIn(player.opens, m - 0.5, m + kWindowS);
    // Onsets may map a hair before the minute if the mapping is off; keep them.
    std::size_t k = 0;
    while (k < onsets.size() && !(onsets[k] >= m - 0.5 && onsets[k] < m + kWindowS)) ++k;
    const double out = k < onsets.size() ? onsets[k] : NAN;
    const double ren = k < onsets.size() ? arrived[k] : NAN;
    const double tick = FirstIn(ticks, m, m + kWindowS);
    auto ms = [m](double t) { return (t - m) * 1000; };
    const auto clips = std::count_if(player.opens.begin(), player.opens.end(),
                                     [m](double t) { return t >= m - 0.5 && t < m + 30; });
    std::printf("%s   %9.1f  %9.1f  %11.1f  %13.1f  %5ld\n", LocalHhMm(m).c_str(), ms(open),
                ms(out), ms(ren), ms(tick), static_cast<long>(clips));
    if (!std::isnan(open)) inProcess.push_back(ms(open));
    if (!std::isnan(out)) atOutput.push_back(ms(out));
    if (!std::isnan(ren)) atMonitor.push_back(ms(ren));
    if (!std::isnan(tick)) unphasedMs.push_back(ms(tick));
  }
  std::printf("\n");
  PrintFigure("in-process (first Open):", inProcess, boundaries.size());
  PrintFigure("at output (first sound played):", atOutput, boundaries.size());
  PrintFigure("unphased 1000 ms QTimer:", unphasedMs, boundaries.size());
  PrintFigure("(its fragment reached recorder:)", atMonitor, boundaries.size());
  std::printf("mapping: %zu fragments, estimates within %.2f ms of each other near an onset\n",
              frags.size(), worstSpreadMs);
  if (!sinkMs.empty())
    std::printf("null sink latency: median %.1f ms, max %.1f ms (a card adds its own instead)\n",
                Median(sinkMs), *std::max_element(sinkMs.begin(), sinkMs.end()));
  std::printf("clips opened: %zu, sound onsets: %zu, boxes answered: %d\n", player.opens.size(),
              onsets.size(), boxes.shown);
  return 0;
}

}  // namespace
}  // namespace zuno::bench

int main(int argc, char** argv) { return zuno::bench::Run(argc, argv); }
