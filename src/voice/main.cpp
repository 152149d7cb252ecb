/*
 * Hands the arguments after the program's name to RunVoiceTool, with the standard streams, a
 * function that makes a player and the record command.
 */
#include <iostream>

#include "audio/audio_output_factory.h"
#include "voice/record/record_command.h"
#include "voice/say_player.h"
#include "voice/voice_cli.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return zuno::voice::RunVoiceTool(
      args, std::cout, std::cerr,
      [] { return std::make_unique<zuno::voice::SayPlayer>(zuno::NewAudioOutput()); }, zuno::voice::RunRecord);
}
