// What a screen reader gets from the real clock: the binary on the test
// run's X display, its accessibility tree read by atspi_tree.py over an
// AT-SPI bus of the test's own, beside a session bus of its own, so nothing
// reaches or needs the user's desktop. Every shown control is named for what
// it is, the dial's name tells the time, nothing the user cannot see claims
// to show, and one control holds the focus.

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRect>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/form/slot_table.h"
#include "launched_program.h"
#include "temp_dir.h"

namespace {

using namespace zuno::e2e;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

// Debian's places: the interpreter its GObject bindings are built for, the
// launcher of the accessibility bus, and the registry that bus starts.
constexpr char kPython[] = "/usr/bin/python3";
constexpr char kBusLauncher[] = "/usr/libexec/at-spi-bus-launcher";
constexpr char kRegistryService[] =
    "/usr/share/dbus-1/accessibility-services/org.a11y.atspi.Registry.service";

// Generous: the sanitizer build starts Qt slowly on a loaded machine.
constexpr auto kBusTimeout = seconds(30);
constexpr int kScriptWaitSeconds = 60;  // for the window, and for each wait step
constexpr auto kScriptTimeout = seconds(240);
constexpr auto kActiveTimeout = seconds(60);
constexpr auto kActivationGrace = seconds(3);
constexpr auto kTickTimeout = seconds(30);
constexpr auto kStopTimeout = seconds(10);

constexpr char kDialog[] = "Language Setting";
// Full: a screen reader reads the whole name out.
const std::regex kDialName(R"(Analog clock \d\d:\d\d:\d\d [AP]M)");
// Qt gives a label no text of its own to read: the time is in its name.
const std::regex kTimeLabelName(R"(Time \d\d:\d\d:\d\d [AP]M)");

// One accessible as the script reported it.
struct Node {
  std::vector<int> path;  // path[0]: its top-level window among the application's
  std::string role, name;
  std::set<std::string> states;
  std::optional<QRect> extents;
  std::string json;  // for messages
  bool Is(const char* state) const { return states.count(state) != 0; }
};
using Dump = std::vector<Node>;

struct ScriptRun {
  bool ran = false;  // to its end, with JSON
  std::vector<Dump> dumps;
  std::vector<std::string> failedSteps;
};

Dump ParseDump(const QJsonArray& nodes) {
  Dump d;
  for (const QJsonValue& v : nodes) {
    const QJsonObject o = v.toObject();
    Node n;
    for (const QJsonValue& i : o["path"].toArray()) n.path.push_back(i.toInt());
    n.role = o["role"].toString().toStdString();
    n.name = o["name"].toString().toStdString();
    for (const QJsonValue& s : o["states"].toArray()) n.states.insert(s.toString().toStdString());
    if (const QJsonArray e = o["extents"].toArray(); e.size() == 4)
      n.extents = QRect(e[0].toInt(), e[1].toInt(), e[2].toInt(), e[3].toInt());
    n.json = QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString();
    d.push_back(std::move(n));
  }
  return d;
}

const Node* TopLevel(const Dump& d, const Node& n) {
  for (const Node& w : d)
    if (w.path.size() == 1 && w.path[0] == n.path[0]) return &w;
  return nullptr;
}

const Node* Parent(const Dump& d, const Node& n) {
  if (n.path.size() < 2) return nullptr;
  const std::vector<int> up(n.path.begin(), n.path.end() - 1);
  for (const Node& p : d)
    if (p.path == up) return &p;
  return nullptr;
}

bool HasChildren(const Dump& d, const Node& n) {
  for (const Node& c : d)
    if (c.path.size() == n.path.size() + 1 && std::equal(n.path.begin(), n.path.end(), c.path.begin()))
      return true;
  return false;
}

const Node* Window(const Dump& d, const std::function<bool(const Node&)>& which) {
  for (const Node& w : d)
    if (w.path.size() == 1 && which(w)) return &w;
  return nullptr;
}
const Node* MainWindow(const Dump& d) {
  return Window(d, [](const Node& w) { return w.name != kDialog; });
}
const Node* DialogWindow(const Dump& d) {
  return Window(d, [](const Node& w) { return w.name == kDialog; });
}

std::string Windows(const Dump& d) {
  std::string s;
  for (const Node& w : d)
    if (w.path.size() == 1) s += "\n  " + w.json;
  return s.empty() ? " none" : s;
}

// What a screen reader announces as something to read or to work: the
// widgets, and a widget the program paints itself (the dial), which has no
// accessible children.
bool IsControl(const Dump& d, const Node& n) {
  static const std::set<std::string> kControls = {
      "push button", "toggle button", "check box", "radio button", "combo box", "text",
      "entry",       "password text", "spin button", "slider",     "label",     "menu item"};
  if (kControls.count(n.role)) return true;
  static const std::set<std::string> kPainted = {"filler", "panel", "canvas", "image"};
  return kPainted.count(n.role) && !HasChildren(d, n);
}

// Empty, or the designer's default caption left in place.
bool SaysNothing(const std::string& name) {
  static const std::regex kDefault(R"(\s*|(Check|Command|Combo|Text|Label|Picture|Option|Frame|List)\d+)");
  return std::regex_match(name, kDefault);
}

std::string Listed(const std::vector<const Node*>& nodes, std::size_t most = 12) {
  std::ostringstream s;
  for (std::size_t i = 0; i < nodes.size() && i < most; ++i) s << "\n  " << nodes[i]->json;
  if (nodes.size() > most) s << "\n  ... and " << nodes.size() - most << " more";
  return s.str();
}

void ExpectShownControlsNamed(const Dump& d) {
  std::vector<const Node*> unnamed;
  for (const Node& n : d)
    if (n.Is("showing") && IsControl(d, n) && SaysNothing(n.name)) unnamed.push_back(&n);
  EXPECT_TRUE(unnamed.empty()) << unnamed.size()
                               << " shown controls have no name that says what they are:"
                               << Listed(unnamed);
}

// The control of one of `roles` named `name`, in the top-level window
// `window` if given.
const Node* FindControl(const Dump& d, const std::set<std::string>& roles, const std::string& name,
                        const Node* window = nullptr) {
  for (const Node& n : d)
    if (roles.count(n.role) && n.name == name && (!window || n.path[0] == window->path[0]))
      return &n;
  return nullptr;
}

std::vector<const Node*> OfRoles(const Dump& d, const std::set<std::string>& roles,
                                 const Node* window = nullptr) {
  std::vector<const Node*> found;
  for (const Node& n : d)
    if (roles.count(n.role) && (!window || n.path[0] == window->path[0])) found.push_back(&n);
  return found;
}

std::string Roles(const std::set<std::string>& roles) {
  std::string s;
  for (const std::string& r : roles) s += (s.empty() ? "" : "/") + r;
  return s;
}

enum class Shown { Yes, No };

void ExpectControl(const Dump& d, const std::set<std::string>& roles, const std::string& name,
                   Shown shown, const Node* window = nullptr) {
  const Node* n = FindControl(d, roles, name, window);
  if (!n) {
    ADD_FAILURE() << "no " << Roles(roles) << " named \"" << name << "\"; those there are:"
                  << Listed(OfRoles(d, roles, window));
  } else if (shown == Shown::Yes) {
    EXPECT_TRUE(n->Is("showing")) << "\"" << name << "\" is not showing: " << n->json;
  } else {
    EXPECT_FALSE(n->Is("showing")) << "\"" << name
                                   << "\" cannot be seen but is reported as showing: " << n->json;
  }
}

// Every showing node lies, with an area, within its window: else a screen
// reader sends the user to something that is not on the screen.
void ExpectNothingShownOffWindow(const Dump& d) {
  std::vector<const Node*> off;
  std::size_t underHidden = 0;
  for (const Node& n : d) {
    if (!n.Is("showing") || !n.extents || n.path.size() < 2) continue;
    const Node* w = TopLevel(d, n);
    if (!w || !w->extents) continue;
    const QRect r = *n.extents, wr = *w->extents;
    const bool inside = r.width() > 0 && r.height() > 0 && r.left() >= wr.left() &&
                        r.top() >= wr.top() && r.x() + r.width() <= wr.x() + wr.width() &&
                        r.y() + r.height() <= wr.y() + wr.height();
    if (inside) continue;
    off.push_back(&n);
    if (const Node* p = Parent(d, n); p && !p->Is("showing")) ++underHidden;
  }
  EXPECT_TRUE(off.empty()) << off.size() << " nodes reported as showing lie outside their window ("
                           << underHidden << " of them under a parent that is not showing); windows:"
                           << Windows(d) << "\nthe nodes:" << Listed(off);
}

// One focus, in the active window; `role` and `name` say whose, if given.
void ExpectOneFocus(const Dump& d, const std::string& role = "", const std::string& name = "") {
  std::vector<const Node*> focused;
  for (const Node& n : d)
    if (n.Is("focused")) focused.push_back(&n);
  ASSERT_EQ(focused.size(), 1u) << "focused nodes:" << Listed(focused) << "\nwindows:" << Windows(d);
  const Node& f = *focused.front();
  const Node* w = TopLevel(d, f);
  EXPECT_TRUE(w && w->Is("active")) << "the focus is outside the active window: " << f.json
                                    << "\nwindows:" << Windows(d);
  if (!name.empty()) {
    EXPECT_EQ(f.role, role) << f.json;
    EXPECT_EQ(f.name, name) << f.json;
  }
}

// The shown node that names the dial, which carries the time of day.
std::string DialName(const Dump& d) {
  for (const Node& n : d)
    if (n.Is("showing") && n.name.rfind("Analog clock", 0) == 0) return n.name;
  return "";
}

std::string PaintedNodes(const Dump& d) {
  std::vector<const Node*> painted;
  for (const Node& n : d)
    if ((n.role == "filler" || n.role == "panel") && !HasChildren(d, n)) painted.push_back(&n);
  return Listed(painted);
}

std::string Which(const std::string& tool) {
  std::string path = Capture("command -v " + tool + " 2>/dev/null");
  while (!path.empty() && (path.back() == '\n' || path.back() == ' ')) path.pop_back();
  return path;
}

// The design's settings with the face given.
std::string StarterSettings(const std::string& face) {
  std::string ini = ReadFile(ZUNO_STARTER_INI);
  const std::string key = "*ClockType\r\n";
  const auto at = ini.find(key);
  if (at == std::string::npos) return "";
  const auto value = at + key.size();
  return ini.replace(value, ini.find("\r\n", value) - value, face);
}

class ScreenReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveTool("Xvfb")) GTEST_SKIP() << "Xvfb is needed (Debian: xvfb)";
    // A display of its own: the window must stay active, which another
    // test's window on a shared display would not let it.
    std::string error;
    ASSERT_TRUE(display_.Start(dir_.Path().string(), &error)) << error;
    ::setenv("DISPLAY", display_.name().c_str(), 1);
    for (const char* tool : {"dbus-daemon", "dbus-send", "setpriv", "xdotool", "xprop"})
      if (!HaveTool(tool))
        GTEST_SKIP() << tool << " is needed (Debian: dbus, util-linux, xdotool, x11-utils)";
    if (::access(kBusLauncher, X_OK) != 0 || ::access(kRegistryService, R_OK) != 0)
      GTEST_SKIP() << "the AT-SPI bus launcher and registry are needed (Debian: at-spi2-core)";
    // Qt joins a bus the display publishes before the session's: the
    // desktop's own, on a display that is not the test run's.
    if (Capture("xprop -root AT_SPI_BUS 2>&1").find("unix:") != std::string::npos)
      GTEST_SKIP() << "this display publishes an accessibility bus of its own (scripts/with-xvfb.sh "
                      "gives one that does not)";
    if (std::system((std::string(kPython) + " -c \"import gi; gi.require_version('Atspi', '2.0'); "
                                            "from gi.repository import Atspi\" >/dev/null 2>&1")
                        .c_str()) != 0)
      GTEST_SKIP() << kPython << " with Atspi is needed (Debian: python3-gi gir1.2-atspi-2.0)";
    // On 23 January a greeting box comes before the window.
    const QDate today = QDate::currentDate();
    if (today.month() == 1 && today.day() == 23) GTEST_SKIP() << "the birthday box comes first";
    runDir_ = dir_.File("run");
    clockDir_ = dir_.File("clock");
    ASSERT_EQ(::mkdir(runDir_.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(clockDir_.c_str(), 0700), 0);
  }

  void TearDown() override {
    Stop(clock_);
    Stop(busLauncher_);  // and with it the accessibility bus, and the registry with that
    Stop(sessionBus_);
  }

  // This process's environment with no bus of the user's, nor anything of
  // theirs that would choose one.
  std::vector<std::string> Env(std::vector<std::string> drop, std::vector<std::string> add) const {
    for (const char* v : {"DBUS_SESSION_BUS_ADDRESS", "DBUS_STARTER_ADDRESS", "DBUS_STARTER_BUS_TYPE",
                          "AT_SPI_BUS_ADDRESS", "XDG_RUNTIME_DIR", "QT_QPA_PLATFORM",
                          "QT_ACCESSIBILITY", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "PULSE_SERVER",
                          "PYTHONHOME", "PYTHONPATH"})
      drop.push_back(v);
    add.push_back("XDG_RUNTIME_DIR=" + runDir_);
    return Environment(drop, add);
  }

  // A session bus that can start nothing, with the AT-SPI bus launcher on
  // it, which starts the accessibility bus and the registry on that. None of
  // them sees the display: the launcher would publish the bus there, where
  // every program on the shared display would join it.
  void StartBuses() {
    dir_.Write("session.conf",
               "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig>\n"
               "  <type>session</type>\n"
               "  <listen>unix:path=" + runDir_ + "/session-bus</listen>\n"
               "  <auth>EXTERNAL</auth>\n"
               "  <policy context=\"default\">\n"
               "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
               "    <allow eavesdrop=\"true\"/>\n"
               "    <allow own=\"*\"/>\n"
               "  </policy>\n"
               "</busconfig>\n");
    sessionBus_ = Launch({Which("dbus-daemon"), "--config-file=" + dir_.File("session.conf"),
                          "--nofork", "--print-address=1"},
                         Env({"DISPLAY"}, {}), dir_.Path().string(), dir_.File("session-bus.log"));
    ASSERT_GT(sessionBus_, 0);
    sessionAddress_ = ReadAddress(dir_.File("session-bus.log"), sessionBus_);
    ASSERT_FALSE(sessionAddress_.empty());
    // SIGTERM, not the SIGKILL Launch asks for, if this process dies: only
    // then does the launcher end the bus it started.
    busLauncher_ = Launch({Which("setpriv"), "--pdeathsig", "TERM", "--", kBusLauncher,
                           "--launch-immediately"},
                          Env({"DISPLAY"}, {"DBUS_SESSION_BUS_ADDRESS=" + sessionAddress_,
                                            "GSETTINGS_BACKEND=memory"}),
                          dir_.Path().string(), dir_.File("bus-launcher.log"));
    ASSERT_GT(busLauncher_, 0);
    a11yAddress_ = AskA11yAddress();
    ASSERT_FALSE(a11yAddress_.empty());
  }

  // The clock in a folder of its own with the design's settings. It asks
  // its session bus for the accessibility bus, as on a desktop: Qt 6.4
  // connects to one named in AT_SPI_BUS_ADDRESS but never registers there.
  void StartClock(const std::string& face) {
    const std::string ini = StarterSettings(face);
    ASSERT_FALSE(ini.empty()) << ZUNO_STARTER_INI << " has no *ClockType";
    std::ofstream(clockDir_ + "/zuno01.ini", std::ios::binary) << ini;
    clock_ = Launch({ZUNO_BINARY},
                    Env({}, {"QT_QPA_PLATFORM=xcb", "PULSE_SERVER=unix:" + dir_.File("no-server"),
                             "DBUS_SESSION_BUS_ADDRESS=" + sessionAddress_, "QT_ACCESSIBILITY=1",
                             "QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1"}),
                    clockDir_, dir_.File("zuno.log"));
    ASSERT_GT(clock_, 0);
  }

  void StartAll() {
    ASSERT_NO_FATAL_FAILURE(StartBuses());
    ASSERT_NO_FATAL_FAILURE(StartClock("Digital"));
  }

  // Runs the script's steps; failed steps are the caller's to judge.
  ScriptRun Script(const std::vector<std::string>& steps) {
    ScriptRun run;
    const std::string n = std::to_string(++scripts_);
    const std::string out = dir_.File("tree" + n + ".json"), err = dir_.File("tree" + n + ".err");
    std::vector<std::string> argv = {kPython, ZUNO_ATSPI_TREE, "--pid", std::to_string(clock_),
                                     "--timeout", std::to_string(kScriptWaitSeconds)};
    argv.insert(argv.end(), steps.begin(), steps.end());
    pid_t pid = Launch(argv,
                       Env({}, {"DBUS_SESSION_BUS_ADDRESS=" + sessionAddress_,
                                "AT_SPI_BUS_ADDRESS=" + a11yAddress_}),
                       dir_.Path().string(), out, err);
    if (pid <= 0) {
      ADD_FAILURE() << "cannot start " << ZUNO_ATSPI_TREE;
      return run;
    }
    int status = 0;
    if (!WaitExit(pid, &status, kScriptTimeout)) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
      ADD_FAILURE() << "atspi_tree.py took over " << kScriptTimeout.count() << " s" << Said(err);
      return run;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      ADD_FAILURE() << "atspi_tree.py failed (status " << status << ")" << Said(err);
      return run;
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(ReadFile(out)), &error);
    if (!doc.isObject()) {
      ADD_FAILURE() << "atspi_tree.py printed no JSON: " << error.errorString().toStdString()
                    << Said(err);
      return run;
    }
    run.ran = true;
    for (const QJsonValue& dump : doc["dumps"].toArray()) run.dumps.push_back(ParseDump(dump.toArray()));
    for (const QJsonValue& s : doc["steps"].toArray())
      if (!s["ok"].toBool())
        run.failedSteps.push_back(s["step"].toString().toStdString() + ": " +
                                  s["note"].toString().toStdString());
    return run;
  }

  void ExpectStepsDone(const ScriptRun& run) {
    ASSERT_TRUE(run.ran);
    for (const std::string& s : run.failedSteps) ADD_FAILURE() << "step not done: " << s;
  }

  // A dump taken while the window `which` picks is active, which the focus
  // needs. A window is activated a moment after it shows; if another
  // program on the shared display took the input focus, it gets it back.
  Dump DumpWithActiveWindow(const std::function<const Node*(const Dump&)>& which) {
    const auto start = Clock::now(), deadline = start + kActiveTimeout;
    for (;;) {
      ScriptRun run = Script({"dump"});
      if (run.dumps.empty()) return {};
      const Dump& d = run.dumps.front();
      const Node* w = which(d);
      // The focus arrives with the activation's focus-in, an event of its
      // own that a busy display delivers later.
      const auto focused = std::count_if(d.begin(), d.end(), [](const Node& n) { return n.Is("focused"); });
      if (w && w->Is("active") && focused > 0) return d;
      if (Clock::now() > deadline) {
        if (!w || !w->Is("active")) ADD_FAILURE() << "the window never became active; windows:" << Windows(d);
        return d;
      }
      if (w && Clock::now() > start + kActivationGrace) Script({"focus:" + w->name});
      std::this_thread::sleep_for(milliseconds(200));
    }
  }

  std::string Said(const std::string& errFile) {
    std::string s = "\natspi_tree.py said:\n" + ReadFile(errFile);
    int status = 0;
    if (clock_ > 0 && ::waitpid(clock_, &status, WNOHANG) == clock_) {
      clock_ = -1;
      s += "\nzuno exited (status " + std::to_string(status) + ")";
    }
    return s + "\nzuno said:\n" + ReadFile(dir_.File("zuno.log"));
  }

  // The address the session bus prints once it listens.
  std::string ReadAddress(const std::string& log, pid_t& pid) {
    const auto deadline = Clock::now() + kBusTimeout;
    while (Clock::now() < deadline) {
      const std::string said = ReadFile(log);
      const auto at = said.find("unix:"), end = said.find('\n', at);
      if (at != std::string::npos && end != std::string::npos) return said.substr(at, end - at);
      int status = 0;
      if (::waitpid(pid, &status, WNOHANG) == pid) {
        pid = -1;
        ADD_FAILURE() << "the session bus ended (status " << status << "):\n" << said;
        return "";
      }
      std::this_thread::sleep_for(milliseconds(50));
    }
    ADD_FAILURE() << "the session bus gave no address within " << kBusTimeout.count() << " s:\n"
                  << ReadFile(log);
    return "";
  }

  // The accessibility bus's address, from the launcher once it answers.
  std::string AskA11yAddress() {
    const std::string ask = "DBUS_SESSION_BUS_ADDRESS='" + sessionAddress_ +
                            "' dbus-send --session --print-reply=literal --dest=org.a11y.Bus "
                            "/org/a11y/bus org.a11y.Bus.GetAddress 2>&1";
    const auto deadline = Clock::now() + kBusTimeout;
    std::string said;
    while (Clock::now() < deadline) {
      said = Capture(ask);
      const auto at = said.find("unix:");
      if (at != std::string::npos) {
        std::string address = said.substr(at);
        while (!address.empty() && std::isspace(static_cast<unsigned char>(address.back())))
          address.pop_back();
        return address;
      }
      int status = 0;
      if (::waitpid(busLauncher_, &status, WNOHANG) == busLauncher_) {
        busLauncher_ = -1;
        ADD_FAILURE() << "the AT-SPI bus launcher ended (status " << status << "):\n"
                      << ReadFile(dir_.File("bus-launcher.log"));
        return "";
      }
      std::this_thread::sleep_for(milliseconds(100));
    }
    ADD_FAILURE() << "the AT-SPI bus launcher gave no address within " << kBusTimeout.count()
                  << " s; asked, it said: " << said << "\n" << ReadFile(dir_.File("bus-launcher.log"));
    return "";
  }

  static void Stop(pid_t& pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    int status = 0;
    if (!WaitExit(pid, &status, kStopTimeout)) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
    pid = -1;
  }

  zuno::test::TempDir dir_;
  PrivateDisplay display_;  // after dir_, which holds its files; gone after the clock
  std::string runDir_, clockDir_, sessionAddress_, a11yAddress_;
  pid_t sessionBus_ = -1, busLauncher_ = -1, clock_ = -1;
  int scripts_ = 0;
};

TEST_F(ScreenReaderTest, DigitalFace) {
  ASSERT_NO_FATAL_FAILURE(StartAll());
  // The label reads the time from the first display tick on.
  ASSERT_NO_FATAL_FAILURE(ExpectStepsDone(Script({R"(wait:^Time \d\d:\d\d:\d\d [AP]M$)"})));
  const Dump d = DumpWithActiveWindow(MainWindow);
  ASSERT_FALSE(d.empty());
  const Node* main = MainWindow(d);
  ASSERT_NE(main, nullptr) << Windows(d);

  ExpectShownControlsNamed(d);
  const std::vector<const Node*> labels = OfRoles(d, {"label"}, main);
  const auto time = std::find_if(labels.begin(), labels.end(), [](const Node* n) {
    return std::regex_match(n->name, kTimeLabelName);
  });
  ASSERT_NE(time, labels.end()) << "no label reads the time; the labels are:" << Listed(labels);
  EXPECT_TRUE((*time)->Is("showing")) << (*time)->json;
  ExpectControl(d, {"combo box"}, "Language", Shown::Yes, main);
  ExpectControl(d, {"combo box"}, "Time interval", Shown::Yes, main);
  ExpectControl(d, {"push button"}, "Speak the time", Shown::Yes, main);
  // In the alarm frame, which opens only when asked for.
  ExpectControl(d, {"check box"}, "alarm ON", Shown::No, main);
  // The voice test's Stop lies beyond the window's edge; the alarm's shows
  // only while the alarm rings.
  ExpectControl(d, {"push button"}, "Stop the voice test", Shown::No, main);
  ExpectControl(d, {"push button"}, "Stop the alarm", Shown::No, main);
  ExpectNothingShownOffWindow(d);
  ExpectOneFocus(d, "push button", "Speak the time");
}

TEST_F(ScreenReaderTest, AnalogFaceFromTheMenuNamesTheDialWithTheTime) {
  ASSERT_NO_FATAL_FAILURE(StartAll());
  // Setting > Type > Analog, as a screen reader works a menu.
  // Until the first tick after the switch the dial's name has no time yet.
  ASSERT_NO_FATAL_FAILURE(
      ExpectStepsDone(Script({"press:Analog", R"(wait:^Analog clock \d\d:\d\d:\d\d [AP]M$)"})));
  const Dump d = DumpWithActiveWindow(MainWindow);
  ASSERT_FALSE(d.empty());
  const Node* main = MainWindow(d);
  ASSERT_NE(main, nullptr) << Windows(d);

  const std::string dial = DialName(d);
  EXPECT_TRUE(std::regex_match(dial, kDialName))
      << "the dial is named \"" << dial << "\"; the painted nodes are:" << PaintedNodes(d);
  ExpectShownControlsNamed(d);
  for (const Node* n : OfRoles(d, {"label"}, main))
    if (n->name.rfind("Time", 0) == 0) {
      EXPECT_FALSE(n->Is("showing")) << "the digital time shows: " << n->json;
    }
  ExpectControl(d, {"push button"}, "Stop the voice test", Shown::No, main);
  ExpectControl(d, {"push button"}, "Stop the alarm", Shown::No, main);
  ExpectNothingShownOffWindow(d);
  ExpectOneFocus(d);

  // The name follows the seconds: a screen reader asked again tells the new time.
  if (dial.empty()) return;
  const auto deadline = Clock::now() + kTickTimeout;
  std::string later = dial;
  while (later == dial && Clock::now() < deadline) {
    std::this_thread::sleep_for(milliseconds(500));
    const ScriptRun run = Script({"dump"});
    if (run.dumps.empty()) return;
    later = DialName(run.dumps.front());
  }
  EXPECT_NE(later, dial) << "the dial's name stayed for " << kTickTimeout.count() << " s";
  EXPECT_TRUE(std::regex_match(later, kDialName)) << "the dial is named \"" << later << "\"";
}

TEST_F(ScreenReaderTest, LanguageDialogNamesEverySlot) {
  ASSERT_NO_FATAL_FAILURE(StartAll());
  // File > Language Set, as a screen reader works a menu.
  ASSERT_NO_FATAL_FAILURE(
      ExpectStepsDone(Script({"press:Language Set", std::string("wait:^") + kDialog + "$"})));
  const Dump d = DumpWithActiveWindow(DialogWindow);
  ASSERT_FALSE(d.empty());
  const Node* dialog = DialogWindow(d);
  ASSERT_NE(dialog, nullptr) << Windows(d);

  ExpectShownControlsNamed(d);
  // Row by row: the tick, the folder, the type, named by the slot.
  const std::pair<std::set<std::string>, const char*> kRows[] = {
      {{"check box"}, ""}, {{"text", "entry"}, " folder"}, {{"combo box"}, " type"}};
  for (const auto& [roles, suffix] : kRows) {
    std::vector<std::string> missing;
    std::vector<const Node*> hidden;
    for (const zuno::SlotDesign& slot : zuno::kSlots) {
      const Node* n = FindControl(d, roles, std::string(slot.slotName) + suffix, dialog);
      if (!n)
        missing.push_back(std::string(slot.slotName) + suffix);
      else if (!n->Is("showing"))
        hidden.push_back(n);
    }
    std::string names;
    for (const std::string& m : missing) names += " \"" + m + "\"";
    EXPECT_TRUE(missing.empty()) << "no " << Roles(roles) << " named" << names
                                 << "; those there are:" << Listed(OfRoles(d, roles, dialog));
    EXPECT_TRUE(hidden.empty()) << "not showing:" << Listed(hidden);
  }
  ExpectNothingShownOffWindow(d);
  ExpectOneFocus(d);
}

}  // namespace
