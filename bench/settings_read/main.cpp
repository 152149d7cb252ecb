// settings_read: what start-up's settings load costs for files of every
// size and shape. Each file is made in a temporary folder, then loaded by
// the core's start-up (no toolkit) in a fresh child process, `runs` times;
// the median wall time of the start-up and the child's peak resident
// memory are printed, the memory beside the child's peak before loading.
//
//   settings_read [runs]      (default 5)

#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/form/zuno.h"
#include "core/platform/headless.h"
#include "core/platform/std_random.h"
#include "core/settings/settings_file.h"

namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

// Writes `head`, then exactly `bytes` bytes of repeated `unit`; the head is not counted and the
// last unit may be cut short. `unit` must not be empty, or the block would never fill. The block
// holds whole units, so the pattern runs on unbroken from one write to the next: a 20-byte unit
// makes a block of 52429 units, 1048580 bytes.
void Repeat(const std::string& path, const std::string& head, const std::string& unit, std::size_t bytes) {
  std::ofstream out(path, std::ios::binary);
  out << head;
  std::string block;
  while (block.size() < kMiB) block += unit;
  for (std::size_t left = bytes; left > 0;) {
    const std::size_t n = std::min(left, block.size());
    out.write(block.data(), static_cast<std::streamsize>(n));
    left -= n;
  }
}

// Builds the file as pairs of CRLF lines, a key starting with '*' and then its value. The twenty
// numbered keys get an empty value line.
std::string Typical() {
  std::string s =
      "*ClockType\r\nAnalog\r\n*TimeInterval\r\n15min\r\n*ProgoFF\r\nProgramer\r\n*JapaoNJa\r\nJapanese\r\n";
  s += "*EngloNEn\r\nEnglish\r\n";
  for (const char* stem : {"Germ", "Kore", "Chin", "Fren", "Span", "Ital"}) {
    s += '*';
    s += stem;
    s += "oFF\r\nx\r\n";
  }
  for (int i = 1; i <= 20; ++i) {
    char key[16];
    std::snprintf(key, sizeof key, "*Us%02doFF", i);
    s += std::string(key) + "\r\n\r\n";
  }
  return s + "*Language\r\nEnglish\r\n*AlrmoN\r\noN\r\n*AlmTim\r\n07:30\r\n";
}

struct Case {
  const char* name;
  std::function<void(const std::string&)> make;
};

// Travels from child to parent as raw bytes through a pipe, so it must stay free of pointers,
// strings and other members that own memory.
struct Sample {
  double ms = 0;
  long rssBeforeKiB = 0, rssAfterKiB = 0;
  int languages = 0;
};

// Peak resident memory never falls within a process, so each load gets a child of its own;
// otherwise a large file would hide the peak of the ones after it.
Sample LoadInChild(const std::string& file) {
  int out[2];
  if (::pipe(out) != 0) std::exit(1);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(out[0]);
    zuno::StoppedClock clock({2026, 6, 1, 12, 0, 0, 2}, "June");
    zuno::SilentPlayer player;
    zuno::DefaultAnswerBoxes boxes;
    zuno::CancelledFileDialog dialog;
    zuno::StdRandom random;
    zuno::Zuno z(zuno::Platform{clock, player, boxes, dialog, random});
    z.settingsFile = file;
    // Read once the objects are built, so the difference from the second reading belongs to Load.
    // Both readings stay outside the timed span.
    rusage before{};
    ::getrusage(RUSAGE_SELF, &before);
    const auto t0 = std::chrono::steady_clock::now();
    z.Load();
    const auto t1 = std::chrono::steady_clock::now();
    rusage after{};
    ::getrusage(RUSAGE_SELF, &after);
    Sample s;
    s.ms = std::chrono::duration<double, std::milli>(t1 - t0).count();
    s.rssBeforeKiB = before.ru_maxrss;
    s.rssAfterKiB = after.ru_maxrss;
    s.languages = z.frm.cmbLanguage.ListCount();
    // Leaves by _exit, since a normal exit would also flush the copy of the parent's buffered
    // stdout and print those lines twice.
    if (::write(out[1], &s, sizeof s) != static_cast<ssize_t>(sizeof s)) ::_exit(1);
    ::_exit(0);
  }
  ::close(out[1]);
  Sample s;
  // Read before waiting for the child. With the parent's write end closed, a child that dies early
  // gives end of file here instead of a hang, and the short read is reported below.
  const bool got = ::read(out[0], &s, sizeof s) == static_cast<ssize_t>(sizeof s);
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "settings_read: the load died (status %d)\n", status);
    std::exit(1);
  }
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  // Text that is no number, zero and negative counts all become one run, so the list of samples is
  // never empty.
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  // mkdtemp replaces the X's in this string in place, so the file path can only be built after it.
  std::string folder = (std::filesystem::temp_directory_path() / "zuno-bench-XXXXXX").string();
  if (!::mkdtemp(folder.data())) return 1;
  const std::string file = folder + "/zuno01.ini";
  const std::string slotPair = "*EngloNEn\r\nEnglish\r\n";
  const Case cases[] = {
      {"no file", [](const std::string& p) { std::filesystem::remove(p); }},
      {"typical file (1.1 KB)", [](const std::string& p) { std::ofstream(p, std::ios::binary) << Typical(); }},
      {"10,000 repeated slot pairs (200 KB)",
       [&](const std::string& p) { Repeat(p, "", slotPair, 10'000 * slotPair.size()); }},
      {"repeated slot pairs, 100 MB", [&](const std::string& p) { Repeat(p, "", slotPair, 100'000'000); }},
      {"100 MB of empty lines", [](const std::string& p) { Repeat(p, "", "\r\n", 100'000'000); }},
      {"one line of 100 MB", [](const std::string& p) { Repeat(p, "*ClockType", "x", 100'000'000); }},
      {"30 GB sparse file",
       [](const std::string& p) {
         // Empties the file, then extends it to 30 * 2^30 bytes without writing any. The LL suffix
         // matters: the shift would overflow a 32-bit int.
         std::ofstream(p, std::ios::binary) << "";
         if (::truncate(p.c_str(), 30LL << 30) != 0) std::perror("truncate");
       }},
  };
  std::printf("settings load at start-up, read limit %zu bytes, median of %d runs\n", zuno::kSettingsReadLimit, runs);
  std::printf("%-38s %10s %14s %14s %10s\n", "file", "ms", "peak RSS KiB", "before KiB", "languages");
  for (const Case& c : cases) {
    c.make(file);
    std::vector<Sample> samples;
    // The file is made once per case and only loaded again here, so the making is never part of
    // the time.
    for (int i = 0; i < runs; ++i) samples.push_back(LoadInChild(file));
    std::sort(samples.begin(), samples.end(), [](const Sample& a, const Sample& b) { return a.ms < b.ms; });
    // With 5 runs this is the third fastest; an even count takes the upper of the middle two, so 4
    // runs also give the third. Time, memory before loading and language count come from this one
    // run, while the peak is the highest of all runs.
    const Sample& m = samples[samples.size() / 2];
    long peak = 0;
    for (const Sample& s : samples) peak = std::max(peak, s.rssAfterKiB);
    std::printf("%-38s %10.2f %14ld %14ld %10d\n", c.name, m.ms, peak, m.rssBeforeKiB, m.languages);
  }
  std::filesystem::remove_all(folder);
  return 0;
}
