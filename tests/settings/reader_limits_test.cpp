// The reader looks at a bounded prefix of the file, whatever the file's size
// or shape, and nothing it meets escapes the load. Each big file is made
// at test time and loaded in a child whose address space may grow by only
// a little, far less than a whole-file read of it would need. How fast and
// how small is measured in bench/settings_read.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <new>

#include "core/settings/settings_file.h"
#include "harness.h"

namespace zuno::test {
namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;
constexpr std::size_t kBig = 100'000'000;  // bytes: far past the limit

// The address space the process has now, in bytes.
std::size_t AddressSpace() {
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  unsigned long pages = 0;
  if (f) {
    if (std::fscanf(f, "%lu", &pages) != 1) pages = 0;
    std::fclose(f);
  }
  return pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

struct Loaded {
  int status = -1;
  std::string settings;  // the state the clock built, as it would save it
  int languages = 0;     // entries of the language list
};

// Starts a clock on file in a child whose address space may grow by at most
// headroom bytes.
Loaded LoadInChild(const std::string& file, std::size_t headroom) {
  Harness h;
  h.z.settingsFile = file;
  h.boxes.AnswerAll(kAnswerOk);
  int out[2];
  if (::pipe(out) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(out[0]);
    const rlim_t limit = AddressSpace() + headroom;
    const rlimit as{limit, limit};
    if (::setrlimit(RLIMIT_AS, &as) != 0) ::_exit(97);
    h.Start();  // an exception out of here ends the child with SIGABRT
    const std::string report = std::to_string(h.frm.cmbLanguage.ListCount()) + "\n" + SettingsText(h.z);
    size_t done = 0;
    while (done < report.size()) {
      const ssize_t n = ::write(out[1], report.data() + done, report.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    ::_exit(0);
  }
  ::close(out[1]);
  std::string bytes;
  char buf[4096];
  for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) bytes.append(buf, static_cast<size_t>(n));
  ::close(out[0]);
  Loaded r;
  ::waitpid(pid, &r.status, 0);
  const size_t nl = bytes.find('\n');
  if (nl != std::string::npos) {
    r.languages = std::stoi(bytes.substr(0, nl));
    r.settings = bytes.substr(nl + 1);
  }
  return r;
}

// What the clock saves when it started with these bytes as its file (an
// empty text: no file at all).
std::string StateAfter(const std::string& bytes) {
  Harness h;
  if (!bytes.empty()) h.dir.Write("zuno01.ini", bytes);
  h.Start();
  return SettingsText(h.z);
}

// Writes `repeat` bytes made of `unit` over and over, after `head` and
// before `tail`.
void MakeFile(const std::string& path, const std::string& head, const std::string& unit, std::size_t repeat,
              const std::string& tail) {
  std::ofstream out(path, std::ios::binary);
  out << head;
  std::string block;
  while (block.size() < kMiB) block += unit;
  std::size_t left = repeat;
  for (; left >= block.size(); left -= block.size())
    out.write(block.data(), static_cast<std::streamsize>(block.size()));
  out.write(block.data(), static_cast<std::streamsize>(left));
  out << tail;
}

const std::string kPairs = "*ClockType\r\nAnalog\r\n*TimeInterval\r\n5min\r\n";

struct BigCase {
  const char* name;
  std::function<void(const std::string& path)> make;
  std::string sameStateAs;  // a small file that builds the state expected
  int languages;            // entries of the language list afterwards
};

TEST(SettingsReaderLimits, BigFilesLoadInBoundedMemoryAndOnlyTheirPrefixCounts) {
  const std::string slotPair = "*EngloNEn\r\nEnglish\r\n";
  const BigCase cases[] = {
      {"100 MB of empty lines", [](const std::string& p) { MakeFile(p, "", "\r\n", kBig, ""); }, "", 1},
      {"settings, then 100 MB of empty lines", [](const std::string& p) { MakeFile(p, kPairs, "\r\n", kBig, ""); },
       kPairs, 1},
      {"settings past the first MiB are not read",
       [](const std::string& p) { MakeFile(p, "", "\n", kSettingsReadLimit, kPairs); }, "", 1},
      {"one line of 100 MB", [](const std::string& p) { MakeFile(p, "*ClockType", "x", kBig, "\r\nAnalog\r\n"); }, "",
       1},
      {"a value line of 100 MB after settings",
       [](const std::string& p) { MakeFile(p, kPairs + "*JapaoNJa\r\n", "y", kBig, "\r\n"); }, kPairs, 1},
      {"30 GB with no byte written",
       [](const std::string& p) {
         std::ofstream(p, std::ios::binary) << "";
         ASSERT_EQ(::truncate(p.c_str(), 30LL << 30), 0);
       },
       "", 1},
      {"the first MiB of repeated slot pairs", [&](const std::string& p) { MakeFile(p, "", slotPair, 3 * kMiB, ""); },
       "*EngloNEn\r\nEnglish\r\n", static_cast<int>(kSettingsReadLimit / slotPair.size()) + 1},
  };
  TempDir dir;
  const std::string file = dir.File("zuno01.ini");
  for (const BigCase& c : cases) {
    SCOPED_TRACE(c.name);
    c.make(file);
    // A whole-file read of the smallest of these would need more than this.
    const Loaded r = LoadInChild(file, 64 * kMiB);
    ASSERT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0) << "child status " << r.status;
    EXPECT_EQ(r.settings, StateAfter(c.sameStateAs));
    EXPECT_EQ(r.languages, c.languages);
  }
}

TEST(SettingsReaderLimits, ThePairThatTheLimitCutsIsNotRead) {
  struct Case {
    const char* name;
    std::size_t fileSize;  // bytes
    std::string last;      // the file's last bytes, after blank lines
    const char* interval;  // what the clock then saves for the interval
  };
  const std::string pair = "*TimeInterval\n5min\n";
  const Case cases[] = {
      {"a pair that ends at the limit", kSettingsReadLimit, pair, "5min"},
      {"a file of exactly the limit whose last line has no end", kSettingsReadLimit, "*TimeInterval\n5min", "5min"},
      {"a value line whose end is one byte past the limit", kSettingsReadLimit + 1, pair, "Nothing"},
      {"a value line that starts at the limit", kSettingsReadLimit + 5, pair, "Nothing"},
      {"a pair that ends just before the limit, more after it", kSettingsReadLimit + 1, pair + "\n", "5min"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    ASSERT_GE(c.fileSize, c.last.size());
    std::string bytes(c.fileSize - c.last.size(), '\n');
    bytes += c.last;
    h.StartWith(bytes);
    // No interval pair read leaves none chosen: "Nothing" as the writer says.
    EXPECT_EQ(SplitLines(SettingsText(h.z))[3], c.interval);
  }
}

TEST(SettingsReaderLimits, NoMemoryForTheFileLeavesTheStartUpState) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer ends a process out of memory instead of throwing std::bad_alloc";
#else
  // A fresh process, so that no free memory left by other tests can hold
  // the prefix.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string expected = StateAfter("");
  TempDir dir;
  {
    std::ofstream out(dir.File("zuno01.ini"), std::ios::binary);
    out << kPairs;
    const std::string blank(4096, '\n');
    for (std::size_t i = 0; i < 2 * kMiB / blank.size(); ++i) out << blank;
  }
  auto loadWithNoRoom = [&] {
    Harness h;
    h.z.settingsFile = dir.File("zuno01.ini");
    // Too little room for the prefix itself, enough for the rest of start-up.
    const rlim_t limit = AddressSpace() + 512 * 1024;
    const rlimit as{limit, limit};
    if (::setrlimit(RLIMIT_AS, &as) != 0) ::_exit(97);
    h.Start();
    ::_exit(SettingsText(h.z) == expected ? 0 : 1);
  };
  EXPECT_EXIT(loadWithNoRoom(), ::testing::ExitedWithCode(0), "");
#endif
}

TEST(SettingsReaderLimits, AFailureWhileApplyingDoesNotEscapeTheLoad) {
  Harness h;
  h.dir.Write("zuno01.ini", kPairs + "*JapaoNJa\r\nJapanese\r\n*EngloNEn\r\nEnglish\r\n");
  // The first change of the language list runs out of memory.
  bool thrown = false;
  h.frm.Subscribe([&](const Control& c) {
    if (&c == &h.frm.cmbLanguage && !thrown) {
      thrown = true;
      throw std::bad_alloc();
    }
  });
  ASSERT_NO_THROW(h.Start());
  EXPECT_TRUE(thrown);
  // The pairs before the failure stand, the rest of start-up ran.
  EXPECT_TRUE(h.frm.mnuAnalog.Checked());
  EXPECT_EQ(h.frm.announceMinutes, 5);
  EXPECT_EQ(h.frm.cmbLanguage.List().back(), "Random");
  EXPECT_EQ(h.frm.window.Width(), 2800);
}

}  // namespace
}  // namespace zuno::test
