// uihost_run's chest case ("chest-open"), against the realm in the test's
// process with its "chest" world and its agents on: the test account logs in
// and character select plays Bram onto the game map, where a chest (agent
// 200, the generated chest model) opens and drops its two items (agents 210
// and 211, the second reserved for the NPC 101); 3 s after the script the
// player's agent picks up the first and the NPC the second. The log gets:
//   chest view model M        once the player's and the chest's views are
//                             there (M: 1 when the chest has a model)
//   chest items shown A B     once both items lie on the ground (their drop
//                             ended; A, B: 1 with their marker)
//   chest open O              the chest in its active state (O: 1)
//   chest reserved colour C   the reserved item's name colour (hex) and
//   chest reserved match M    whether it matches the mask of items not
//                             reserved for others
// 2 s after they lie there (the reserved item targeted: the game view
// hovers a new target, so its name shows with the plain name below)
//   chest reserved name X0 Y0 X1 Y1  its name's frame over it (empty when
//                             none is shown)
// and the pictures "chest-open" (the screen) and "chest-name" (the chest,
// the items and the name at full scale), then
//   chest items picked up     once both item views are gone
// and it ends a second after.
#include <cstring>

#include "base/rtl/log.h"
#include "engine/agent/agent.h"
#include "engine/frame/frame.h"
#include "ov/agentview/avapi.h"
#include "ov/agentview/avchar.h"
#include "ov/agentview/avgadget.h"
#include "ov/agentview/avint.h"
#include "ov/agentview/avitem.h"
#include "ov/char/charcli.h"
#include "ov/ui/game/gmview.h"
#include "ov/ui/testing/uihost_cases.h"
#include "ov/ui/uigame.h"

namespace {

enum : uint32_t { TICKS_MAX = 120, PLAYER = 100, CHEST = 200, ITEM = 210, RESERVED = 211 };

unsigned s_viewAt, s_shownAt, s_goneAt;

// The reserved item's name over it: its frame in the game view, shown.
FrameId ReservedName() {
  const FrameId game = UiHostGameFrame();
  const FrameId view = game ? FrameGetChild(game, CONTROL_GAME_VIEW) : 0;
  const FrameId name = view ? FrameGetChild(view, (int32_t)GmViewRangeCode(GM_RANGE_FOLLOWERS, RESERVED)) : 0;
  return name && FrameIsShown(name) ? name : 0;
}

bool Lying(uint32_t agent) {
  AvItemView* v = AvItemFind(agent);
  return v && (v->Flags() & AV_ITEM_SHOWN) && !v->DropModel();
}

}  // namespace

UiHostCaseStep UiHostChestCase(const char* name, unsigned tick) {
  bool                 inPlay;
  const UiHostCaseStep start =
      UiHostPlayCaseStart(name, "chest-open", tick, TICKS_MAX, L"UiHostChest", L"Bram", &inPlay);
  if (!inPlay)
    return start;
  if (!s_viewAt) {
    if (!UiHostGameFrame() || CharCliAgentGetControlled() != PLAYER || !ManagerFindKind(PLAYER, AV_KIND_CHAR) ||
        !AvGadgetFind(CHEST))
      return UIHOST_CASE_GOES_ON;
    LogMsg(1, "uihost: chest view model %d", AvGadgetFind(CHEST)->Model() ? 1 : 0);
    s_viewAt = tick;
    return UIHOST_CASE_GOES_ON;
  }
  if (!s_shownAt) {
    if (!Lying(ITEM) || !Lying(RESERVED))
      return UIHOST_CASE_GOES_ON;
    LogMsg(1, "uihost: chest items shown %d %d", AvItemFind(ITEM)->MarkerModel() ? 1 : 0,
           AvItemFind(RESERVED)->MarkerModel() ? 1 : 0);
    LogMsg(1, "uihost: chest open %d", AvGadgetFind(CHEST) && (AvGadgetFind(CHEST)->Flags() & AV_GADGET_SHOWN) ? 1 : 0);
    AvNameTag first{}, second{};
    AvItemFind(RESERVED)->GetNameTag(&first, &second);
    LogMsg(1, "uihost: chest reserved colour %08X", first.color);
    LogMsg(1, "uihost: chest reserved match %d", AvMatchKind(RESERVED, AV_KIND_ITEM | AV_ITEM_RESERVED_MASK) ? 1 : 0);
    AvSelectTarget(RESERVED);
    s_shownAt = tick;
    return UIHOST_CASE_GOES_ON;
  }
  if (tick == s_shownAt + 4) {
    MathRect r{};
    if (const FrameId name = ReservedName())
      FrameGetRect(&r, name);
    LogMsg(1, "uihost: chest reserved name %.0f %.0f %.0f %.0f", (double)r.x0, (double)r.y0, (double)r.x1,
           (double)r.y1);
    UiHostPicture("chest-open", nullptr, 4);
    // Close up at full scale: the open chest, the items and the grey name.
    const MathRect detail{680, 500, 1000, 770};
    UiHostPicture("chest-name", &detail, 1);
  }
  if (!s_goneAt) {
    if (AvItemFind(ITEM) || AvItemFind(RESERVED))
      return UIHOST_CASE_GOES_ON;
    LogMsg(1, "uihost: chest items picked up");
    s_goneAt = tick;
    return UIHOST_CASE_GOES_ON;
  }
  if (tick >= s_goneAt + 2 && tick > s_shownAt + 5) {
    LogMsg(1, "uihost: chest case done");
    return UIHOST_CASE_DONE;
  }
  return UIHOST_CASE_GOES_ON;
}
