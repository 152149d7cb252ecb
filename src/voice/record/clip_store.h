#pragma once
// Keeping a take as make keeps a clip: written in full under a temporary
// name in the folder, then renamed to the clip's name, so the clock never
// finds half a clip and a failure leaves the folder as it was.

#include <filesystem>
#include <string>
#include <vector>

namespace zuno::voice {

// Writes mono `sound` at `rate` as 16-bit WAV clip `clip` of `folder`
// (created if missing), in `channels` channels (the mono sound in each).
// It replaces a clip there only when `replace`; otherwise a clip that
// turned up since the session began is left alone and this throws. The
// data reach the disk before the rename. Throws VoiceError.
void StoreClip(const std::filesystem::path& folder, const std::string& clip, const std::vector<float>& sound,
               int rate, int channels, bool replace);

}  // namespace zuno::voice
