#include "audio/clip_decoder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <vector>

namespace zuno {
namespace {

// libsndfile opens a file whose data was cut short and quietly shortens the
// clip; such a recording ends mid-word, so we refuse it. The library says so
// only in its log, as e.g. "data : 32000 (should be 16000)" (WAV) or
// " SSND : ... (should be ...)" (AIFF). A length of 0xFFFFFFFF is what
// streaming recorders write when they cannot seek back, not a truncation.
bool DataCutShort(SNDFILE* file) {
  std::vector<char> log(16384);
  sf_command(file, SFC_GET_LOG_INFO, log.data(), static_cast<int>(log.size()));
  log.back() = '\0';
  std::istringstream lines(log.data());
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string chunk, colon;
    unsigned long long declared = 0, actual = 0;
    words >> chunk >> colon >> declared;
    if ((chunk != "data" && chunk != "SSND") || colon != ":") continue;
    const auto should = line.find("(should be ");
    if (should == std::string::npos) continue;
    actual = std::strtoull(line.c_str() + should + 11, nullptr, 10);
    if (declared > actual && declared != 0xFFFFFFFFull) return true;
  }
  return false;
}

}  // namespace

ClipDecoder::~ClipDecoder() { Close(); }

bool ClipDecoder::Open(const std::string& path) {
  Close();
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) {
    ::close(fd);
    return false;
  }
  SF_INFO sf{};
  // We keep the descriptor ourselves: whether libsndfile closes it on a
  // failed open has differed between versions.
  SNDFILE* file = sf_open_fd(fd, SFM_READ, &sf, SF_FALSE);
  if (file == nullptr) {
    ::close(fd);
    return false;
  }
  if (sf.frames <= 0 || sf.channels <= 0 || sf.samplerate <= 0 || DataCutShort(file)) {
    sf_close(file);
    ::close(fd);
    return false;
  }
  file_ = file;
  fd_ = fd;
  info_ = {sf.frames, sf.samplerate, sf.channels, sf.format};
  return true;
}

void ClipDecoder::Close() {
  if (file_ != nullptr) sf_close(file_);
  if (fd_ >= 0) ::close(fd_);
  file_ = nullptr;
  fd_ = -1;
  info_ = {};
}

std::int64_t ClipDecoder::Read(float* buf, std::int64_t frames) {
  if (file_ == nullptr || frames <= 0) return 0;
  const sf_count_t got = sf_readf_float(file_, buf, frames);
  return got > 0 ? got : 0;
}

}  // namespace zuno
