/*
 * Explains why a clip was not played to its end, preferring the sound server's own reason.
 */
#include "voice/say_player.h"

namespace zuno::voice {

std::string SayPlayer::LastPlayFailure() {
  if (player_.PlayedToEnd()) return "";
  const std::string server = player_.output().ServerProblem();
  return server.empty() ? "the sound server did not take the whole clip" : server;
}

}  // namespace zuno::voice
