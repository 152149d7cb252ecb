/*
 * Ties the virtual timers to the form and starts them only if loading has not ended the program.
 */
#include "harness.h"

namespace zuno::test {

Harness::Harness()
    : timers(std::make_unique<VirtualTimers>(clock, z.frm, z.frm.Timers())) {
  z.onEnd = [this] { timers->Stop(); };
  z.settingsFile = dir.File("zuno01.ini");
}

void Harness::Start() {
  z.Load();
  if (!z.Ended()) timers->Start();
}

}  // namespace zuno::test
