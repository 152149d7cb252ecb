/*
 * Keeps the volume percentage on the form, shows it as a check mark in the menu and hands the
 * player the resulting gain.
 */
#include "core/speech/volume.h"

#include <algorithm>

#include "core/form/zuno.h"

namespace zuno {

void ConnectVolume(Zuno& z) {
  frmZUNO& f = z.frm;
  f.mnuVolume.click = [] {};
  for (std::size_t i = 0; i < kVolumeSteps.size(); ++i)
    f.mnuVolumeStep[static_cast<int>(i)].click = [&z, i] { SetVolumeAll(z, kVolumeSteps[i]); };
  SetVolumeAll(z, f.volumeAll);
}

void SetVolumeAll(Zuno& z, int percent) {
  frmZUNO& f = z.frm;
  // Clamped before it is narrowed to 16 bits: 150 becomes 100.
  f.volumeAll = static_cast<std::int16_t>(std::clamp(percent, 0, static_cast<int>(kFullVolume)));
  for (std::size_t i = 0; i < kVolumeSteps.size(); ++i)
    f.mnuVolumeStep[static_cast<int>(i)].SetChecked(kVolumeSteps[i] == f.volumeAll);
  ApplyVolume(z);
}

void ApplyVolume(Zuno& z) {
  // At 50 % and a ring share of 0.5 the gain is 0.25.
  z.platform.player.SetVolume(z.frm.volumeAll / static_cast<double>(kFullVolume) * z.frm.ringShare);
}

}  // namespace zuno
