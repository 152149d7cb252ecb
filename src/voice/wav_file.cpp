#include "voice/wav_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <sndfile.h>

namespace zuno::voice {
namespace {

constexpr sf_count_t kBlockFrames = 4096;

// A descriptor of a regular file opened for reading, and the libsndfile
// handle on it; both closed on every path out.
class Reader {
 public:
  bool Open(const std::string& path, std::string& error) {
    // O_NONBLOCK: opening a FIFO must not wait for a writer.
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
      error = std::strerror(errno);
      return false;
    }
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
      error = S_ISDIR(st.st_mode) ? "is a folder, not a file" : "is not a regular file";
      return false;
    }
    info_ = {};
    sf_ = sf_open_fd(fd_, SFM_READ, &info_, SF_FALSE);
    if (!sf_) {
      error = sf_strerror(nullptr);
      return false;
    }
    if (info_.channels < 1 || info_.samplerate < 1) {
      error = "no audio format";
      return false;
    }
    return true;
  }
  ~Reader() {
    if (sf_) sf_close(sf_);
    if (fd_ >= 0) ::close(fd_);
  }

  // Reads to the end; false if the file holds fewer frames than it says.
  template <class Sink>
  bool ReadAll(Sink sink, std::string& error) {
    std::vector<int> block(static_cast<size_t>(kBlockFrames * info_.channels));
    sf_count_t total = 0;
    for (;;) {
      const sf_count_t n = sf_readf_int(sf_, block.data(), kBlockFrames);
      if (n <= 0) break;
      sink(block.data(), static_cast<size_t>(n * info_.channels));
      total += n;
    }
    if (sf_error(sf_) != SF_ERR_NO_ERROR) {
      error = sf_strerror(sf_);
      return false;
    }
    if (total < info_.frames) {
      error = "ends after " + std::to_string(total) + " of " + std::to_string(info_.frames) + " frames";
      return false;
    }
    if (total == 0) {
      error = "holds no audio";
      return false;
    }
    return true;
  }

  ClipFormat Format() const { return {info_.samplerate, info_.channels, info_.format}; }

 private:
  int fd_ = -1;
  SNDFILE* sf_ = nullptr;
  SF_INFO info_{};
};

template <class Write>
bool WriteWav(const std::string& path, int format, int rate, int channels, Write write, std::string& error) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  if (!sf_format_check(&info)) {
    error = "WAV cannot hold this format";
    return false;
  }
  SNDFILE* sf = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!sf) {
    error = sf_strerror(nullptr);
    return false;
  }
  sf_command(sf, SFC_SET_CLIPPING, nullptr, SF_TRUE);  // loud peaks clip instead of wrapping
  const bool ok = write(sf);
  if (!ok) error = sf_strerror(sf);
  if (sf_close(sf) != 0 && ok) {
    error = "cannot finish the file";
    return false;
  }
  return ok;
}

}  // namespace

bool ReadClip(const std::string& path, ClipSamples& clip, std::string& error) {
  Reader r;
  clip.samples.clear();
  if (!r.Open(path, error)) return false;
  if (!r.ReadAll([&](const int* s, size_t n) { clip.samples.insert(clip.samples.end(), s, s + n); }, error))
    return false;
  clip.format = r.Format();
  return true;
}

bool WriteClip(const std::string& path, const ClipSamples& clip, std::string& error) {
  int format = SF_FORMAT_WAV | (clip.format.format & SF_FORMAT_SUBMASK);
  SF_INFO probe{};
  probe.samplerate = clip.format.rate;
  probe.channels = clip.format.channels;
  probe.format = format;
  if (!sf_format_check(&probe)) format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  const sf_count_t frames = clip.Frames();
  return WriteWav(
      path, format, clip.format.rate, clip.format.channels,
      [&](SNDFILE* sf) { return sf_writef_int(sf, clip.samples.data(), frames) == frames; }, error);
}

bool WriteMono16(const std::string& path, const std::vector<float>& samples, int rate, std::string& error) {
  const auto n = static_cast<sf_count_t>(samples.size());
  return WriteWav(
      path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, rate, 1,
      [&](SNDFILE* sf) { return sf_writef_float(sf, samples.data(), n) == n; }, error);
}

}  // namespace zuno::voice
