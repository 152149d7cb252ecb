// first_press: from Enter on the real clock's Time button to the first
// sample the sound server plays. The clock (the release binary, in a clock
// folder with the demo English voice and no interval or alarm) runs on an
// Xvfb display of its own under openbox, with a private PulseAudio server
// whose only sink is a recorded null sink. Once its window is mapped and a
// settle delay has passed, Return goes in through XTest, as from a keyboard;
// the delay is from the key's wall time to the first sample after silence,
// as the sink played it (the recorder's stamps, corrected by the reported
// latency). Then more presses, each once the previous utterance has ended
// and the output has closed its idle stream, and all again in a fresh
// process. The Qt floor (bench/qt_floor) runs beside it, on a display of its
// own, for its memory at the same moments.
//
//   first_press [--runs R] [--presses N] [--settle S] [--gap S]
//               [--voice DIR] [zuno] [qt_floor]

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>

#include <fcntl.h>
#include <pulse/context.h>
#include <pulse/subscribe.h>
#include <pulse/thread-mainloop.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "pulse_fixture.h"
#include "timed_recorder.h"

extern char** environ;

namespace zuno::bench {
namespace {

namespace fs = std::filesystem;

constexpr int kRate = 48000;
constexpr double kMapTimeoutS = 30;
constexpr double kSoundTimeoutS = 10;
constexpr double kCloseTimeoutS = 15;
// How long the key is held: the clock acts on the press, the release only
// completes the keystroke.
constexpr double kHoldS = 0.03;

void SleepS(double s) {
  if (s > 0) std::this_thread::sleep_for(std::chrono::duration<double>(s));
}

double Min(const std::vector<double>& v) {
  return v.empty() ? NAN : *std::min_element(v.begin(), v.end());
}
double Max(const std::vector<double>& v) {
  return v.empty() ? NAN : *std::max_element(v.begin(), v.end());
}

// The value at fraction q of the sorted samples (nearest rank).
double Quantile(std::vector<double> v, double q) {
  if (v.empty()) return NAN;
  std::sort(v.begin(), v.end());
  const auto i = static_cast<std::size_t>(std::lround(q * static_cast<double>(v.size() - 1)));
  return v[i];
}

// ---------------------------------------------------------------- processes

using Env = std::map<std::string, std::string>;

// Starts args[0] (found in PATH if it has no slash) in `cwd` with this
// process's environment plus `env`, output to `log`. It gets SIGKILL if
// this process dies, so an interrupted run leaves nothing behind.
pid_t Spawn(const std::vector<std::string>& args, const Env& env, const std::string& cwd,
            const std::string& log) {
  Env all;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string s(*e);
    const auto eq = s.find('=');
    if (eq != std::string::npos) all[s.substr(0, eq)] = s.substr(eq + 1);
  }
  for (const auto& [k, v] : env) all[k] = v;
  std::vector<std::string> envStrings;
  for (const auto& [k, v] : all) envStrings.push_back(k + "=" + v);
  std::vector<char*> argv, envp;
  std::vector<std::string> argStrings = args;
  for (auto& a : argStrings) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != parent) ::_exit(127);
  if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) ::_exit(127);
  const int in = ::open("/dev/null", O_RDONLY);
  const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  if (in >= 0) ::dup2(in, 0);
  if (out >= 0) {
    ::dup2(out, 1);
    ::dup2(out, 2);
  }
  ::execvpe(argv[0], argv.data(), envp.data());
  ::_exit(127);
}

// True once the child has ended, also when asked again after it was reaped.
bool Exited(pid_t pid) {
  int status = 0;
  const pid_t r = ::waitpid(pid, &status, WNOHANG);
  return r == pid || (r < 0 && errno == ECHILD);
}

void Stop(pid_t& pid) {
  if (pid <= 0) return;
  if (Exited(pid)) {
    pid = -1;
    return;
  }
  ::kill(pid, SIGTERM);
  for (int i = 0; i < 300; ++i) {
    if (Exited(pid)) {
      pid = -1;
      return;
    }
    SleepS(0.01);
  }
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  pid = -1;
}

long RssKb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

// ---------------------------------------------------------------- X

int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }

// An Xvfb display with openbox on it, as a desktop would have.
struct XDisplay {
  std::string name;
  pid_t server = -1;
  pid_t wm = -1;
  Display* display = nullptr;

  bool Start(const std::string& work, std::mt19937& rng, std::string* error) {
    std::uniform_int_distribution<int> pick(150, 199);
    for (int attempt = 0; attempt < 20; ++attempt) {
      const int n = pick(rng);
      const std::string num = std::to_string(n);
      if (fs::exists("/tmp/.X" + num + "-lock") || fs::exists("/tmp/.X11-unix/X" + num)) continue;
      name = ":" + num;
      server = Spawn({"Xvfb", name, "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"}, {}, "",
                     work + "/xvfb" + num + ".log");
      for (int i = 0; i < 500 && display == nullptr; ++i) {
        if (Exited(server)) {
          server = -1;
          break;
        }
        display = XOpenDisplay(name.c_str());
        if (display == nullptr) SleepS(0.01);
      }
      // A server that has gone meanwhile lost the number to another one
      // started at the same moment: the display answering is not ours.
      SleepS(0.1);
      if (display != nullptr && server > 0 && !Exited(server)) break;
      if (display != nullptr) XCloseDisplay(display);
      display = nullptr;
      Stop(server);
    }
    if (display == nullptr) {
      *error = "no Xvfb display could be started in :150-:199";
      return false;
    }
    wm = Spawn({"openbox"}, {{"DISPLAY", name}, {"HOME", work + "/home"}}, "",
               work + "/openbox" + name.substr(1) + ".log");
    // Openbox owns the WM selection before it handles map requests, and a
    // window mapped in between stays unmapped for good; it is ready once it
    // frames a window of ours.
    for (int attempt = 0; attempt < 40; ++attempt) {
      if (Framed()) return true;
    }
    *error = "openbox did not start on " + name;
    return false;
  }

  bool Framed() {
    const Window root = DefaultRootWindow(display);
    const Window probe = XCreateSimpleWindow(display, root, 0, 0, 10, 10, 0, 0, 0);
    XSelectInput(display, probe, StructureNotifyMask);
    XMapWindow(display, probe);
    XFlush(display);
    bool framed = false;
    for (int i = 0; i < 50 && !framed; ++i) {
      while (!framed && XPending(display) > 0) {
        XEvent e;
        XNextEvent(display, &e);
        framed = e.type == ReparentNotify && e.xreparent.window == probe && e.xreparent.parent != root;
      }
      if (!framed) SleepS(0.01);
    }
    XDestroyWindow(display, probe);
    XSync(display, False);
    return framed;
  }

  ~XDisplay() {
    if (display != nullptr) XCloseDisplay(display);
    Stop(wm);
    Stop(server);
  }
};

long WindowPid(Display* d, Window w) {
  static Atom pidAtom = None;
  if (pidAtom == None) pidAtom = XInternAtom(d, "_NET_WM_PID", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  long pid = -1;
  if (XGetWindowProperty(d, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                         &data) == Success &&
      data != nullptr) {
    if (format == 32 && count == 1) pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
    XFree(data);
  }
  return pid;
}

// The program's viewable top-level window: a root child, or a child of the
// window manager's frame around it.
Window FindViewable(Display* d, Window w, pid_t pid, int depth) {
  XWindowAttributes a{};
  if (w != DefaultRootWindow(d)) {
    if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable) return None;
    if (WindowPid(d, w) == pid) return w;
  }
  if (depth == 0) return None;
  Window root = None, parent = None, *children = nullptr;
  unsigned int n = 0;
  if (!XQueryTree(d, w, &root, &parent, &children, &n)) return None;
  Window found = None;
  for (unsigned int i = 0; i < n && found == None; ++i)
    found = FindViewable(d, children[i], pid, depth - 1);
  if (children != nullptr) XFree(children);
  return found;
}

Window WaitMapped(Display* d, pid_t pid, double* mappedAt) {
  const double deadline = WallNowS() + kMapTimeoutS;
  while (WallNowS() < deadline) {
    const Window w = FindViewable(d, DefaultRootWindow(d), pid, 3);
    if (w != None) {
      *mappedAt = WallNowS();
      return w;
    }
    if (Exited(pid)) return None;
    SleepS(0.005);
  }
  return None;
}

bool FocusIsIn(Display* d, Window top) {
  Window focus = None;
  int revert = 0;
  XGetInputFocus(d, &focus, &revert);
  while (focus != None && focus != PointerRoot) {
    if (focus == top) return true;
    Window root = None, parent = None, *children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(d, focus, &root, &parent, &children, &n)) return false;
    if (children != nullptr) XFree(children);
    if (parent == root) return false;
    focus = parent;
  }
  return false;
}

// Return pressed and released through XTest; the press's wall time.
double PressReturn(Display* d) {
  const KeyCode key = XKeysymToKeycode(d, XK_Return);
  const double at = WallNowS();
  XTestFakeKeyEvent(d, key, True, CurrentTime);
  XSync(d, False);
  SleepS(kHoldS);
  XTestFakeKeyEvent(d, key, False, CurrentTime);
  XSync(d, False);
  return at;
}

// ---------------------------------------------------------------- sound

// Sink inputs (the clock's playback streams) as they come and go: when its
// stream opened, and when the output's idle close ended it.
class StreamWatch {
 public:
  struct Event {
    double wallS;
    bool opened;
  };

  ~StreamWatch() {
    if (loop_ == nullptr) return;
    pa_threaded_mainloop_lock(loop_);
    if (context_ != nullptr) {
      pa_context_disconnect(context_);
      pa_context_unref(context_);
    }
    pa_threaded_mainloop_unlock(loop_);
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
  }

  bool Start(const std::string& server, std::string* error) {
    loop_ = pa_threaded_mainloop_new();
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "first-press-watch");
    pa_context_set_state_callback(context_, OnState, this);
    pa_context_set_subscribe_callback(context_, OnEvent, this);
    pa_threaded_mainloop_start(loop_);
    pa_threaded_mainloop_lock(loop_);
    bool ok = ConnectAndWait(loop_, context_, server);
    if (ok) {
      pa_operation* op = pa_context_subscribe(context_, PA_SUBSCRIPTION_MASK_SINK_INPUT, nullptr, nullptr);
      ok = op != nullptr;
      if (op != nullptr) pa_operation_unref(op);
    }
    pa_threaded_mainloop_unlock(loop_);
    if (!ok) *error = "cannot watch the server's streams";
    return ok;
  }

  std::vector<Event> Events() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
  }

 private:
  static void OnState(pa_context*, void* self) {
    pa_threaded_mainloop_signal(static_cast<StreamWatch*>(self)->loop_, 0);
  }
  static void OnEvent(pa_context*, pa_subscription_event_type_t t, uint32_t, void* p) {
    auto* self = static_cast<StreamWatch*>(p);
    if ((t & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) != PA_SUBSCRIPTION_EVENT_SINK_INPUT) return;
    const auto type = t & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
    if (type != PA_SUBSCRIPTION_EVENT_NEW && type != PA_SUBSCRIPTION_EVENT_REMOVE) return;
    std::lock_guard<std::mutex> lock(self->mutex_);
    self->events_.push_back({WallNowS(), type == PA_SUBSCRIPTION_EVENT_NEW});
  }

  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  mutable std::mutex mutex_;
  std::vector<Event> events_;
};

// The first sound played after `from`, in wall time, or NaN.
double FirstSoundAfter(const TimedRecorder& rec, double from) {
  const auto onsets = rec.Onsets();
  if (onsets.empty()) return NAN;
  for (std::int64_t i : onsets) {
    const double t = rec.PlayedAtS(i);
    if (t > from) return t;
  }
  return NAN;
}

double FirstEventAfter(const StreamWatch& w, bool opened, double from) {
  for (const auto& e : w.Events())
    if (e.opened == opened && e.wallS > from) return e.wallS;
  return NAN;
}

// Polls until `get` gives a number or the time is up.
template <class F>
double WaitFor(F get, double timeoutS) {
  const double deadline = WallNowS() + timeoutS;
  while (true) {
    const double v = get();
    if (!std::isnan(v) || WallNowS() > deadline) return v;
    SleepS(0.01);
  }
}

// ---------------------------------------------------------------- the run

struct Options {
  int runs = 5;
  int presses = 10;
  double settleS = 1.0;
  double gapS = 4.0;
  std::string zuno, floor, voice;
};

struct Press {
  double soundMs = NAN;   // key -> first sample played
  double streamMs = NAN;  // key -> the playback stream seen on the server
  double closeMs = NAN;   // key -> the stream's idle close
};

struct RunResult {
  double mapMs = NAN;  // process start -> window viewable
  bool focusGiven = true;
  std::vector<Press> presses;  // the first, then the later ones
  long rssBefore = -1, rssAfter = -1, floorBefore = -1, floorAfter = -1;
};

std::string ExeDir() { return fs::read_symlink("/proc/self/exe").parent_path().string(); }

bool ParseOptions(int argc, char** argv, Options* o) {
  std::vector<std::string> paths;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (a == "--runs" && hasValue) o->runs = std::atoi(argv[++i]);
    else if (a == "--presses" && hasValue) o->presses = std::atoi(argv[++i]);
    else if (a == "--settle" && hasValue) o->settleS = std::atof(argv[++i]);
    else if (a == "--gap" && hasValue) o->gapS = std::atof(argv[++i]);
    else if (a == "--voice" && hasValue) o->voice = argv[++i];
    else if (!a.empty() && a[0] != '-') paths.push_back(a);
    else return false;
  }
  if (o->runs < 1 || o->presses < 0 || o->settleS < 0 || paths.size() > 2) return false;
  // Defaults: the build tree this program was built in.
  const fs::path bench = fs::path(ExeDir()).parent_path();
  // Absolute: both are started from folders of their own.
  o->zuno = fs::absolute(paths.size() > 0 ? fs::path(paths[0]) : bench.parent_path() / "zuno").string();
  o->floor = fs::absolute(paths.size() > 1 ? fs::path(paths[1]) : bench / "qt_floor" / "qt_floor").string();
  std::error_code ec;
  const fs::path zunoReal = fs::canonical(o->zuno, ec);
  if (o->voice.empty() && !ec)
    o->voice = (zunoReal.parent_path().parent_path() / "share" / "zuno-data" / "voices" / "English").string();
  return true;
}

void Usage() {
  std::fprintf(stderr,
               "usage: first_press [--runs R] [--presses N] [--settle S] [--gap S] [--voice DIR]\n"
               "                   [path/to/zuno] [path/to/qt_floor]\n"
               "  R fresh starts (default 5), each with one first press and N later ones\n"
               "  (default 10) at least S s apart (--gap, default 4), the first S s after\n"
               "  the window is mapped (--settle, default 1)\n");
}

int Main(int argc, char** argv) {
  Options o;
  if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    Usage();
    return 0;
  }
  if (!ParseOptions(argc, argv, &o)) {
    Usage();
    return 2;
  }
  for (const auto& [what, path] : {std::pair{"zuno", o.zuno}, std::pair{"qt_floor", o.floor}}) {
    if (::access(path.c_str(), X_OK) != 0) {
      std::fprintf(stderr, "first_press: no %s at %s (build it first, or pass its path)\n", what,
                   path.c_str());
      return 2;
    }
  }
  if (!fs::exists(fs::path(o.voice) / "10h.wav")) {
    std::fprintf(stderr, "first_press: no English voice at %s (build zuno_data, or --voice DIR)\n",
                 o.voice.c_str());
    return 2;
  }

  std::string tmpl = (fs::temp_directory_path() / "zuno-first-press-XXXXXX").string();
  if (::mkdtemp(tmpl.data()) == nullptr) return 1;
  const std::string work = tmpl;
  struct Cleanup {
    std::string dir;  // cleared to keep the logs of a failed run
    ~Cleanup() {
      std::error_code ec;
      if (!dir.empty()) fs::remove_all(dir, ec);
    }
  } cleanup{work};
  for (const char* d : {"home", "cache", "runtime", "clock"}) fs::create_directories(work + "/" + d);
  fs::permissions(work + "/runtime", fs::perms::owner_all, fs::perm_options::replace);
  // The clock folder: the voice, English on, no interval and no alarm, so
  // nothing but the key makes it speak.
  fs::copy(o.voice, work + "/clock/English", fs::copy_options::recursive);
  std::ofstream(work + "/clock/zuno01.ini", std::ios::binary)
      << "*ClockType\r\nDigital\r\n*TimeInterval\r\nNothing\r\n*EngloNEn\r\nEnglish\r\n"
         "*Language\r\nEnglish\r\n*AlrmoN\r\noFF\r\n";

  std::string error;
  auto pulse = testkit::PulseFixture::Start(&error, kRate);
  if (!pulse) {
    std::fprintf(stderr, "first_press: %s\n", error.c_str());
    return 1;
  }
  TimedRecorder recorder;
  StreamWatch streams;
  if (!recorder.Start(pulse->server(), "rec.monitor", kRate, &error) ||
      !streams.Start(pulse->server(), &error)) {
    std::fprintf(stderr, "first_press: %s\n", error.c_str());
    return 1;
  }

  XSetErrorHandler(IgnoreXErrors);
  std::mt19937 rng(std::random_device{}());
  XDisplay clockX, floorX;
  if (!clockX.Start(work, rng, &error) || !floorX.Start(work, rng, &error)) {
    std::fprintf(stderr, "first_press: %s\n", error.c_str());
    return 1;
  }
  // The first key through XTest on a fresh X server costs the server itself
  // some 10-15 ms; a Shift press before any window exists takes that away
  // from the clock's first press.
  {
    const KeyCode shift = XKeysymToKeycode(clockX.display, XK_Shift_L);
    XTestFakeKeyEvent(clockX.display, shift, True, CurrentTime);
    XTestFakeKeyEvent(clockX.display, shift, False, CurrentTime);
    XSync(clockX.display, False);
  }
  const Env common{{"QT_QPA_PLATFORM", "xcb"},
                   {"HOME", work + "/home"},
                   {"XDG_CACHE_HOME", work + "/cache"},
                   {"XDG_RUNTIME_DIR", work + "/runtime"}};
  Env clockEnv = common, floorEnv = common;
  clockEnv["DISPLAY"] = clockX.name;
  clockEnv["PULSE_SERVER"] = pulse->server();
  floorEnv["DISPLAY"] = floorX.name;
  floorEnv["PULSE_SERVER"] = "unix:/nonexistent";

  std::printf("first_press: %d fresh starts x (1 + %d presses), settle %.2f s after map, gap >= %.1f s\n"
              "  zuno %s on %s, qt_floor on %s, private PulseAudio null sink\n",
              o.runs, o.presses, o.settleS, o.gapS, o.zuno.c_str(), clockX.name.c_str(),
              floorX.name.c_str());
  std::printf("\nrun  map ms  first: sound ms (stream ms)  later: median min max ms   RSS kB before/after   floor kB\n");
  std::fflush(stdout);

  std::vector<RunResult> results;
  int silent = 0;
  for (int r = 0; r < o.runs; ++r) {
    RunResult res;
    const double started = WallNowS();
    pid_t floorPid = Spawn({o.floor}, floorEnv, work, work + "/floor.log");
    pid_t zunoPid = Spawn({o.zuno}, clockEnv, work + "/clock", work + "/zuno.log");
    double mapped = NAN, floorMapped = NAN;
    const Window win = WaitMapped(clockX.display, zunoPid, &mapped);
    const Window floorWin = WaitMapped(floorX.display, floorPid, &floorMapped);
    if (win == None || floorWin == None) {
      std::fprintf(stderr, "first_press: run %d: %s showed no window (%s), logs kept in %s\n", r + 1,
                   win == None ? "zuno" : "qt_floor",
                   Exited(win == None ? zunoPid : floorPid) ? "it ended" : "it still runs",
                   work.c_str());
      Stop(zunoPid);
      Stop(floorPid);
      cleanup.dir.clear();
      return 1;
    }
    res.mapMs = (mapped - started) * 1000;
    SleepS(mapped + o.settleS - WallNowS());
    // The window manager gives a new window the focus; if it did not, the
    // benchmark does, as a click on the title would.
    res.focusGiven = FocusIsIn(clockX.display, win);
    if (!res.focusGiven) {
      XSetInputFocus(clockX.display, win, RevertToParent, CurrentTime);
      XSync(clockX.display, False);
    }
    res.rssBefore = RssKb(zunoPid);
    res.floorBefore = RssKb(floorPid);

    double lastPress = 0;
    for (int k = 0; k <= o.presses; ++k) {
      if (k > 0) SleepS(lastPress + o.gapS - WallNowS());
      const double at = PressReturn(clockX.display);
      lastPress = at;
      Press p;
      const double sound = WaitFor([&] { return FirstSoundAfter(recorder, at); }, kSoundTimeoutS);
      const double stream = FirstEventAfter(streams, true, at);
      const double closed = WaitFor([&] { return FirstEventAfter(streams, false, at); }, kCloseTimeoutS);
      p.soundMs = (sound - at) * 1000;
      p.streamMs = (stream - at) * 1000;
      p.closeMs = (closed - at) * 1000;
      if (std::isnan(sound)) ++silent;
      res.presses.push_back(p);
    }
    SleepS(0.5);  // past the idle close's own drain grace
    res.rssAfter = RssKb(zunoPid);
    res.floorAfter = RssKb(floorPid);
    Stop(zunoPid);
    Stop(floorPid);

    std::vector<double> later;
    for (std::size_t k = 1; k < res.presses.size(); ++k)
      if (!std::isnan(res.presses[k].soundMs)) later.push_back(res.presses[k].soundMs);
    std::printf("%3d  %6.0f  %15.1f (%7.1f)%s   %8.1f %6.1f %6.1f   %8ld / %-8ld %6ld / %ld\n", r + 1,
                res.mapMs, res.presses[0].soundMs, res.presses[0].streamMs,
                res.focusGiven ? "" : " *", Median(later), Min(later), Max(later), res.rssBefore,
                res.rssAfter, res.floorBefore, res.floorAfter);
    std::fflush(stdout);
    results.push_back(res);
  }

  std::vector<double> first, firstStream, later, laterStream, closeAfterSound;
  std::vector<double> rssBefore, rssAfter, floorBefore, floorAfter;
  bool focusSet = false;
  for (const auto& res : results) {
    if (!std::isnan(res.presses[0].soundMs)) first.push_back(res.presses[0].soundMs);
    if (!std::isnan(res.presses[0].streamMs)) firstStream.push_back(res.presses[0].streamMs);
    for (std::size_t k = 1; k < res.presses.size(); ++k) {
      const Press& p = res.presses[k];
      if (!std::isnan(p.soundMs)) later.push_back(p.soundMs);
      if (!std::isnan(p.streamMs)) laterStream.push_back(p.streamMs);
    }
    for (const Press& p : res.presses)
      if (!std::isnan(p.closeMs) && !std::isnan(p.soundMs)) closeAfterSound.push_back(p.closeMs - p.soundMs);
    rssBefore.push_back(static_cast<double>(res.rssBefore));
    rssAfter.push_back(static_cast<double>(res.rssAfter));
    floorBefore.push_back(static_cast<double>(res.floorBefore));
    floorAfter.push_back(static_cast<double>(res.floorAfter));
    focusSet = focusSet || !res.focusGiven;
  }
  const double firstMed = Median(first), laterMed = Median(later);
  std::printf("\nEnter -> first sample played (ms), key's wall time to the sink's play time:\n");
  std::printf("  first press   median %7.1f  min %7.1f  max %7.1f   (%zu of %d starts)\n", firstMed,
              Min(first), Max(first), first.size(), o.runs);
  std::printf("  later presses median %7.1f  min %7.1f  max %7.1f  p10 %6.1f  p90 %6.1f  (%zu of %d)\n",
              laterMed, Min(later), Max(later), Quantile(later, 0.1), Quantile(later, 0.9),
              later.size(), o.runs * o.presses);
  std::printf("  first / later  %.2f\n", laterMed > 0 ? firstMed / laterMed : NAN);
  std::printf("  stream seen on the server: first median %.1f ms, later median %.1f ms after the key\n",
              Median(firstStream), Median(laterStream));
  std::printf("  idle close: median %.0f ms after the first sample (utterance + idle close)\n",
              Median(closeAfterSound));
  if (silent > 0) std::printf("  %d presses gave no sound within %.0f s\n", silent, kSoundTimeoutS);
  if (focusSet) std::printf("  * the window manager had not focused the clock's window; the benchmark did\n");
  const double fb = Median(floorBefore), fa = Median(floorAfter);
  std::printf("\nRSS (median of %d starts)      zuno MB   floor MB   x floor\n", o.runs);
  std::printf("  before the first press     %7.1f   %8.1f   %7.2f\n", Median(rssBefore) / 1024, fb / 1024,
              Median(rssBefore) / fb);
  std::printf("  after the last idle close  %7.1f   %8.1f   %7.2f\n", Median(rssAfter) / 1024, fa / 1024,
              Median(rssAfter) / fa);
  return silent > 0 ? 1 : 0;
}

}  // namespace
}  // namespace zuno::bench

int main(int argc, char** argv) { return zuno::bench::Main(argc, argv); }
