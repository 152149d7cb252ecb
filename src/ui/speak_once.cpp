#include "ui/speak_once.h"

#include "core/form/zuno.h"
#include "core/platform/headless.h"
#include "core/platform/std_random.h"
#include "core/speech/speak_time.h"
#include "ui/qt_clock.h"

namespace zuno {

bool SpeakOnce(ClipPlayer& player) {
  // QtCore only: no QApplication, so no display is opened.
  ui::QtClock clock;
  DefaultAnswerBoxes boxes;
  CancelledFileDialog fileDialog;
  StdRandom random;
  Zuno z{Platform{clock, player, boxes, fileDialog, random}};
  z.Load();
  if (z.Ended()) return false;
  return SpeakOnRequest(z);
}

}  // namespace zuno
