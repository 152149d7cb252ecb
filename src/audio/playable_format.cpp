/*
 * Accepts rates of 1 to 387840 and 1 to 32 channels.
 */
#include "audio/playable_format.h"

namespace zuno {

bool PlayableFormat(int rate, int channels) {
  return rate > 0 && rate <= kMaxPlayableRate && channels > 0 && channels <= kMaxPlayableChannels;
}

}  // namespace zuno
