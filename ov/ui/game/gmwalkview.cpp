// The game view's calls of walking (gmwindows.h), in walking's terms.
#include "engine/map/path.h"
#include "ov/char/cli/charrequest.h"
#include "ov/ui/game/gmwalk.h"
#include "ov/ui/game/gmwindows.h"

void WalkReset() { WalkDisable(); }
// The double-tap preference.
void WalkSetLock(bool on) { WalkSetDoubleTap(on); }
void WalkMouseDown(uint32_t heldButtons) { WalkSetButtons(heldButtons, true); }
void WalkMouseUp(uint32_t heldButtons) { WalkSetButtons(heldButtons, false); }
void WalkLeftReleased() { WalkOnLeftButtonUp(); }
// The left button pressed while another is held.
void WalkStopFollowingMouse() { WalkOnLeftButtonChord(); }
void WalkTurnInput(float x, float y) { WalkSetSteer(x, y); }
// The view's stop command and the character's stop.
void WalkStop() { WalkSuspend(); }
void WalkSetAutoRun(bool on) {
  if (!on)
    WalkCancelAutoRun();
}
