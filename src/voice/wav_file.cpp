#include "voice/wav_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

// Writes to the file open on fd, or when fd < 0 opens path itself.
template <class Write>
bool WriteWav(const std::string& path, int fd, int format, int rate, int channels, Write write, std::string& error) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  if (!sf_format_check(&info)) {
    error = "WAV cannot hold this format";
    return false;
  }
  SNDFILE* sf = fd >= 0 ? sf_open_fd(fd, SFM_WRITE, &info, SF_FALSE) : sf_open(path.c_str(), SFM_WRITE, &info);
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

// Fills a new file beside path, then renames it over path. The rename
// replaces the name, never the file behind it: a symbolic link there is
// replaced by the new file and what it led to is left alone, a hard link
// leaves the file's other names as they were, and a write that fails leaves
// an old file whole. A file there that this process may not write is left
// alone; its mode passes to the new one.
template <class Fill>
bool ReplaceFile(const std::string& path, Fill fill, std::string& error) {
  struct stat old {};
  const bool replacing = ::lstat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  if (replacing && ::access(path.c_str(), W_OK) != 0) {
    error = std::strerror(errno);
    return false;
  }
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string base = "." + path.substr(slash == std::string::npos ? 0 : slash + 1) + "." +
                           std::to_string(::getpid()) + "-";
  std::string temp;
  int fd = -1;
  for (int n = 0; fd < 0 && n < 100; ++n) {
    temp = folder + base + std::to_string(n) + ".part";
    fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  if (replacing) ::fchmod(fd, old.st_mode & 0777);  // at worst the new file keeps the umask's mode
  bool ok = fill(fd, error);
  if (ok && ::fsync(fd) != 0) {
    error = std::strerror(errno);
    ok = false;
  }
  if (::close(fd) != 0 && ok) {
    error = std::strerror(errno);
    ok = false;
  }
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
    error = std::strerror(errno);
    ok = false;
  }
  if (!ok) ::unlink(temp.c_str());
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
  auto write = [&](SNDFILE* sf) { return sf_writef_int(sf, clip.samples.data(), frames) == frames; };
  // A device or a pipe (/dev/null, a FIFO) holds no clip and cannot be
  // renamed over: it is written as it is.
  if (struct stat st {}; ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
    return WriteWav(path, -1, format, clip.format.rate, clip.format.channels, write, error);
  auto fill = [&](int fd, std::string& e) {
    return WriteWav(path, fd, format, clip.format.rate, clip.format.channels, write, e);
  };
  return ReplaceFile(path, fill, error);
}

bool WriteMono16(const std::string& path, const std::vector<float>& samples, int rate, std::string& error,
                 int channels) {
  std::vector<float> interleaved;
  if (channels > 1) {
    interleaved.reserve(samples.size() * static_cast<size_t>(channels));
    for (float x : samples) interleaved.insert(interleaved.end(), static_cast<size_t>(channels), x);
  }
  const std::vector<float>& frames = channels > 1 ? interleaved : samples;
  const auto n = static_cast<sf_count_t>(samples.size());
  return WriteWav(
      path, -1, SF_FORMAT_WAV | SF_FORMAT_PCM_16, rate, std::max(channels, 1),
      [&](SNDFILE* sf) { return sf_writef_float(sf, frames.data(), n) == n; }, error);
}

}  // namespace zuno::voice
