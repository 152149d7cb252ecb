#include "audio/clip_probe.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include "audio/playable_format.h"

namespace zuno {
namespace {

// libsndfile opens a file whose data was cut short and quietly shortens the
// clip; such a recording ends mid-word, so we refuse it. The library says so
// only in its log, as e.g. "data : 32000 (should be 16000)" (WAV) or
// " SSND : ... (should be ...)" (AIFF). A length of 0xFFFFFFFF is what
// streaming recorders write when they cannot seek back, not a truncation.
// Returns the declared and the present byte counts when cut short.
bool DataCutShort(SNDFILE* file, unsigned long long& declared, unsigned long long& present) {
  std::vector<char> log(16384);
  sf_command(file, SFC_GET_LOG_INFO, log.data(), static_cast<int>(log.size()));
  log.back() = '\0';
  std::istringstream lines(log.data());
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string chunk, colon;
    unsigned long long said = 0;
    words >> chunk >> colon >> said;
    if ((chunk != "data" && chunk != "SSND") || colon != ":") continue;
    const auto should = line.find("(should be ");
    if (should == std::string::npos) continue;
    const unsigned long long actual = std::strtoull(line.c_str() + should + 11, nullptr, 10);
    if (said > actual && said != 0xFFFFFFFFull) {
      declared = said;
      present = actual;
      return true;
    }
  }
  return false;
}

std::string Problem(int fd, SNDFILE*& file, ClipInfo& info) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::string("cannot be read: ") + std::strerror(errno);
  if (S_ISDIR(st.st_mode)) return "is a folder, not a file";
  if (!S_ISREG(st.st_mode)) return "is not a regular file";
  if (st.st_size == 0) return "is empty (0 bytes)";
  SF_INFO sf{};
  // The descriptor stays ours: whether libsndfile closes it on a failed
  // open has differed between versions.
  file = sf_open_fd(fd, SFM_READ, &sf, SF_FALSE);
  if (file == nullptr) return std::string("not a sound file libsndfile reads: ") + sf_strerror(nullptr);
  unsigned long long declared = 0, present = 0;
  if (DataCutShort(file, declared, present))
    return "data cut short: the header promises " + std::to_string(declared) + " bytes of sound, the file holds " +
           std::to_string(present);
  if (sf.frames <= 0) return "holds no sound (0 frames)";
  if (!PlayableFormat(sf.samplerate, sf.channels))
    return "a format no sound server plays (" + std::to_string(sf.samplerate) + " Hz, " +
           std::to_string(sf.channels) + " channels)";
  info = {sf.frames, sf.samplerate, sf.channels, sf.format};
  return "";
}

}  // namespace

ClipProbe OpenPlayableClip(const std::string& path, int& fd, SNDFILE*& file) {
  fd = -1;
  file = nullptr;
  ClipProbe p;
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
  const int d = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (d < 0) {
    const int e = errno;
    struct stat st {};
    if (e == ENOENT)
      p.problem = ::lstat(path.c_str(), &st) == 0 ? "is a link to a missing file" : "missing";
    else
      p.problem = std::string("cannot be opened: ") + std::strerror(e);
    return p;
  }
  SNDFILE* f = nullptr;
  p.problem = Problem(d, f, p.info);
  if (!p.Playable()) {
    if (f != nullptr) sf_close(f);
    ::close(d);
    p.info = {};
    return p;
  }
  fd = d;
  file = f;
  return p;
}

ClipProbe ProbeClip(const std::string& path) {
  int fd = -1;
  SNDFILE* file = nullptr;
  ClipProbe p = OpenPlayableClip(path, fd, file);
  if (file != nullptr) sf_close(file);
  if (fd >= 0) ::close(fd);
  return p;
}

}  // namespace zuno
