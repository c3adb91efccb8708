// The game view's mouse input (camera control, click-to-move, selection by
// click, the wheel, drag and drop), the game select messages, and the
// per-frame work: the frame tick, the elapsed time, render with the hover
// check, and post-processing.
#include <cmath>

#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "base/rtl/rand.h"
#include "engine/event/event.h"
#include "engine/map/map.h"
#include "engine/services/postproc/postproc.h"
#include "engine/model/model.h"
#include "engine/text/text.h"
#include "ov/agentview/avapi.h"
#include "ov/char/charcli.h"
#include "ov/char/charsend.h"
#include "ov/char/cli/charchat.h"
#include "ov/char/cli/charrequest.h"
#include "ov/cinematic/cinecli.h"
#include "ov/const/const.h"
#include "ov/item/itemcli.h"
#include "ov/download/dnapi.h"
#include "ov/mission/missioncli.h"
#include "ov/net/cli/gcapi.h"
#include "ov/ui/game/gmapi.h"
#include "ov/ui/game/gmcam.h"
#include "ov/ui/game/gmselect.h"
#include "ov/ui/game/gmviewint.h"
#include "ov/ui/game/gmwindows.h"

namespace {
constexpr uint32_t kCharStatusDead  = 0x10;
constexpr uint32_t kKindChar        = 219;
constexpr uint32_t kCursorAgent     = 9075;
constexpr uint32_t kCursorEnemy     = 9077;
constexpr uint32_t kNoWalkMission   = 467;
constexpr uint32_t kHintText        = 2243;
constexpr uint32_t UI_MSG_HINT      = 0x100000df;
constexpr uint32_t kClearColourAndDepth = 3;

// The frame's model list and post-processing list, from render to
// post-processing.
CArray<HGrModel> s_models;
CArray<HGrModel> s_post;
// The agent kind the cursor was last set for, 0 when it is cleared. GmViewRender compares against
// it so the cursor art is loaded only when the kind changes.
uint32_t         s_hoverKind;
// Counts renders outside cinematics; the hover pick runs on every fourth one.
uint32_t         s_renderCount;

GmViewState& V() { return GmViewGetState(); }

bool WorldMapShown(FrameId frame) { return GmViewWorldMapShown(frame); }

// Both observer masks lack the 0x2000000 bit that the normal ones carry. The drag masks are
// subsets of the click masks, so a drag can hit fewer things than a click at the same point.
uint32_t PickMask(bool dragItems) {
  const bool observer = V().observer;
  if (dragItems)
    return observer ? 0x200 : 0x2000200;
  return observer ? 0x40026DB : 0x60026DB;
}

// True for positive infinity only; negative infinity and NaN pass as ordinary coordinates.
bool IsInfinite(float v) { return std::isinf(v) && v > 0; }

void Broadcast(uint32_t msg, uint32_t flags, uint32_t agent) {
  UiMsgGameSelect select = {flags, agent};
  FrameBroadcastMessage(msg, &select, nullptr);
}


// A press does nothing while the world map or a cinematic is up. Otherwise the look buttons are
// handled first, then the left button, and last the walk code is told which buttons are down.
void OnMouseDown(FrameId frame, const FrameMouseMsg* m) {
  GmViewState& v = V();
  if (WorldMapShown(frame) || CinematicCliIsRunning())
    return;
  const uint32_t held = m->buttonState;
  // Each look button starts a look only if the other one's bit is not already held, so pressing
  // the second button during a look does not begin another.
  if (m->button == 1 && !(held & 4)) {
    GmCamSetMode(GM_CAM_MODE_MOUSE_LOOK, true);
    EventBeginMouseLook(1);
  } else if (m->button == 2 && !(held & 2)) {
    GmCamSetMode(GM_CAM_MODE_MOUSE_LOOK, true);
    EventBeginMouseLook(2);
  }
  // A left press counts as a click only when it is the sole button held (held == 1) and the
  // position is finite. The branches then run in priority order: camera agent, selection, walking.
  if (m->button == 0 && held == 1 && !IsInfinite(m->x) && !IsInfinite(m->y)) {
    GmViewCloseAgentDialogs(frame);
    FrameSetFocus(0);
    // With all three modifier bits down, a privileged user points the camera at the picked
    // character. This branch takes the click even when the pick fails, so it neither selects nor
    // walks.
    if ((m->modifiers & 7) == 7 && MissionCliIsPrivileged()) {
      const uint32_t agent = AvPick(m->x, m->y, kKindChar);
      if (AvValidate(agent))
        GmCamSetAgent(agent);
    } else if (const uint32_t agent = AvPick(m->x, m->y, PickMask(false)); agent && AvValidate(agent)) {
      // The low two flag bits describe the click: 3 for a double click, 2 for a single one.
      // GmViewSelect reads them back the same way.
      Broadcast(UI_MSG_GAME_SELECT, m->doubleClick ? 3 : 2, agent);
      // Handlers of the broadcast may destroy this frame, so its validity is checked before
      // anything else is done for the press.
      if (!FrameIsValid(frame))
        return;
    } else if (!v.observer && !(v.flags & (GM_VIEW_ACTIONS_OFF | GM_VIEW_NO_CLICK_MOVE)) &&
               v.missionId != kNoWalkMission) {
      GmCamNoteClickMove();
      WalkOnGroundClick(m->x, m->y);
    }
  } else if (m->button == 0 && held != 1 && !v.observer) {
    GmViewCloseAgentDialogs(frame);
    WalkStopFollowingMouse();
  }
  if (!v.observer)
    WalkMouseDown(held);
}

// Unlike the press, the release is handled even during a cinematic or over the world map, so a
// look begun earlier still ends. Observers skip only the walking calls.
void OnMouseUp(const FrameMouseMsg* m) {
  const bool observer = V().observer;
  if (m->button == 0 && !observer)
    WalkLeftReleased();
  if (m->button == 1 || m->button == 2)
    GmCamSetMode(GM_CAM_MODE_MOUSE_LOOK, false);
  if (!observer)
    WalkMouseUp(m->buttonState);
}

void OnMouseMove(const FrameMouseMsg* m) {
  GmViewState& v = V();
  // Only a real change of position sets the moved flag, which GmViewRender requires before it
  // changes the hover agent.
  if (m->x != v.mouse[0] || m->y != v.mouse[1]) {
    v.mouse[0] = m->x, v.mouse[1] = m->y;
    v.flags |= GM_VIEW_MOUSE_MOVED;
  }
  if (m->inside)
    v.flags |= GM_VIEW_MOUSE_OVER;
  else
    v.flags &= ~GM_VIEW_MOUSE_OVER;
  // An ordinary move means no item drag is over the view, so the next hover pick goes back to the
  // full mask.
  v.flags &= ~GM_VIEW_DRAG_ITEMS;
  if (!v.observer)
    WalkSetMoveTarget(m->x, m->y);
}

// The answer to a drag over the view; false writes none.
bool DragAnswer(FrameId frame, const FrameDragMsg* d, uint32_t* answer) {
  GmViewState&    v      = V();
  const bool      game   = v.mapKind == MISSION_MAP_GAME && !CinematicCliIsRunning();
  const uint32_t* record = static_cast<const uint32_t*>(d->data);
  switch (d->userValue) {
    case 0:  *answer = 1; return true;
    // 0 is still an answer and gets written, unlike returning false, which leaves the caller's
    // value untouched.
    case 3:  *answer = game ? 5 : 0; return true;
    case 5: {
      const ItemCliData* item = record ? ItemCliGetData(record[0]) : nullptr;
      *answer = game && item && !(item->flags & 0x100) ? 5 : 0;
      return true;
    }
    case 6: {
      // Both start at 0, so if the lookup fills in nothing the bag test fails and the answer is 0.
      uint32_t bag = 0, second = 0;
      if (record)
        ItemCliGetOwnedBagInfo(record[0], &bag, &second);
      *answer = game && record && bag && !second ? 5 : 0;
      return true;
    }
    case 7:  *answer = 5; return true;
    case 8:
      // A missing record, a third word of 8 or a map that is not an outpost gives no answer at all
      // rather than 0.
      if (!record || record[2] == 8 || v.mapKind != MISSION_MAP_OUTPOST)
        return false;
      *answer = 5;
      return true;
    case 9:  *answer = 9; return true;
    case 10: *answer = 10; return true;
    // This drag stands in for mouse moves: it stores the position and flags that GmViewRender
    // picks with, using the narrower drag mask. The answer comes from the current hover agent, not
    // from a new pick here.
    case 15: {
      if (d->x != v.mouse[0] || d->y != v.mouse[1])
        v.flags |= GM_VIEW_MOUSE_MOVED;
      v.mouse[0] = d->x, v.mouse[1] = d->y;
      v.flags |= GM_VIEW_MOUSE_OVER | GM_VIEW_DRAG_ITEMS;
      const uint32_t hover = AvGetHoverAgent();
      *answer = AvValidate(hover) && AvGetKind(hover) == 512 && (AvGetCharViewFlags(hover) & 4) ? 15 : 0;
      return true;
    }
    default:
      return false;
  }
  (void)frame;
}

void OnDrop(FrameId frame, const FrameDragMsg* d) {
  // Kind 0 is passed on to the compass child with its data pointer unchanged; without a compass
  // the drop is ignored.
  if (d->userValue == 0) {
    if (FrameId compass = FrameGetChild(frame, GM_CHILD_COMPASS))
      FrameSendMessage(compass, 70, const_cast<void*>(d->data), nullptr);
    return;
  }
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(1, "Game view: dropping kind %u on the world is not built", (uint32_t)d->userValue);
  }
}
}  // namespace

// Returns 1 for each message it knows, even when a guard made it do nothing, and 0 for missing
// data or an unknown message.
int GmViewOnMouse(FrameId frame, uint32_t msgId, void* data, void* result) {
  if (!data) {
    LogMsg(2, "Game view: mouse message %u without data", msgId);
    return 0;
  }
  switch (msgId) {
    case FRAME_MSG_MOUSE_DOWN:
      OnMouseDown(frame, static_cast<const FrameMouseMsg*>(data));
      return 1;
    case FRAME_MSG_MOUSE_UP:
      OnMouseUp(static_cast<const FrameMouseMsg*>(data));
      return 1;
    case FRAME_MSG_MOUSE_MOVE:
      OnMouseMove(static_cast<const FrameMouseMsg*>(data));
      return 1;
    case FRAME_MSG_MOUSE_LOOK_MOVE: {
      const FrameMouseMsg* m = static_cast<const FrameMouseMsg*>(data);
      GmCamRotateInput(m->buttonState, GrPoint2{m->x, m->y});
      return 1;
    }
    case FRAME_MSG_MOUSE_WHEEL:
      if (!WorldMapShown(frame) && !CinematicCliIsRunning()) {
        // Whole notches only: the delta arrives as a signed count of 1/120ths.
        const int32_t notches = (int32_t)static_cast<const FrameMouseMsg*>(data)->button / 120;
        // The division truncates toward zero: 240 gives 2, -120 gives -1, and 60 gives 0 and no
        // zoom. The remainder is not carried to the next message.
        if (notches)
          GmCamZoomInput((float)notches);
      }
      return 1;
    case FRAME_MSG_DRAG_OVER: {
      const FrameDragMsg* d = static_cast<const FrameDragMsg*>(data);
      uint32_t answer = 0;
      if (DragAnswer(frame, d, &answer) && d->result)
        *reinterpret_cast<uint32_t*>(d->result) = answer;
      return 1;
    }
    case FRAME_MSG_DROP:
      OnDrop(frame, static_cast<const FrameDragMsg*>(data));
      return 1;
    default:
      (void)result;
      return 0;
  }
}

// Reads four floats, so a non-null pointer must reach at least that many.
void GmViewOnMove16(const float* values) {
  if (!values)
    return;
  // The second pair turns the camera (its vertical axis inverted with the
  // camera), the first walks.
  GmCamSetTurnRates(GrPoint2{values[2], values[3]});
  WalkTurnInput(values[0], values[1]);
}

void GmViewOnSelect(uint32_t msgId, const void* data) {
  if (!data) {
    LogMsg(2, "Game view: selection without data");
    return;
  }
  const UiMsgGameSelect* select = static_cast<const UiMsgGameSelect*>(data);
  uint32_t flags = select->flags;
  if ((flags & UiMsgGameSelect::FLAG_DBL_CLICK) && !(flags & UiMsgGameSelect::FLAG_DUE_TO_CLICK)) {
    LogMsg(2, "Game view: a double click not due to a click refused");
    return;
  }
  uint32_t player = 0, agent = select->agent;
  // For the player message the agent field holds a player id, so the agent has to be looked up
  // from it.
  if (msgId == UI_MSG_GAME_SELECT_PLAYER) {
    player = select->agent;
    agent  = CharCliGetPlayerAgent(player);
  }
  if (AvValidate(agent))
    AvSelectTarget(agent);
  // With actions off the target above is still selected, but neither select message is sent.
  if (!(V().flags & GM_VIEW_ACTIONS_OFF)) {
    if (!player)
      player = AvGetPlayerId(agent);
    // The player takes precedence: an agent that belongs to a selectable player is sent as the
    // player id, and the agent id is sent only otherwise.
    if (GmCanSelectPlayer(player))
      CharMsgSend66(player);
    else if (GmCanSelectAgent(agent))
      CharMsgSend64(agent);
  }
  if (flags & UiMsgGameSelect::FLAG_DUE_TO_CLICK)
    GmCamNoteSelect();
  if (!(flags & UiMsgGameSelect::FLAG_NO_INTERACT))
    GmViewSelect(agent, false, flags);
}

// Picks one action for the agent and runs it. Invalid agents and observers are dropped, then the
// choice falls to GM_CORE_ACTION_NONE or the agent's default action, and NONE ends here, at most
// with an announcement.
void GmViewSelect(uint32_t agent, bool interact, uint32_t selectFlags) {
  GmViewState& v = V();
  if ((selectFlags & UiMsgGameSelect::FLAG_NO_INTERACT) ||
      ((selectFlags & UiMsgGameSelect::FLAG_DBL_CLICK) && !(selectFlags & UiMsgGameSelect::FLAG_DUE_TO_CLICK))) {
    LogMsg(2, "Game view: interaction with select flags %u refused", selectFlags);
    return;
  }
  if (!AvValidate(agent) || v.observer)
    return;
  // 2 is a single click and 3 a double click; 0, a selection not made by clicking, is treated like
  // the double click below.
  const bool singleClick = (selectFlags & 3) == 2;
  uint32_t   action      = GM_CORE_ACTION_NONE;
  const uint32_t controlled = CharCliAgentGetControlled();
  if ((v.flags & GM_VIEW_ACTIONS_OFF) || (singleClick && (v.flags & GM_VIEW_CLICK_NO_INTERACT))) {
    action = GM_CORE_ACTION_NONE;
  } else if (!controlled || (AvGetCharFlags(controlled) & kCharStatusDead) || agent == controlled) {
    action = GM_CORE_ACTION_NONE;
  } else {
    bool ask = true;
    if (singleClick && AvGetKind(agent) == kKindChar) {
      const uint32_t allegiance = AvGetAllegiance(agent);
      // A single click on a character of allegiance 1, 2, 4 or 5 only selects it. Allegiance 0, 3
      // or above 5 goes on to the default action.
      ask = allegiance < 1 || allegiance > 5 || allegiance == 3;
    }
    if (ask) {
      const uint32_t b = GmCoreActionGetDefault(agent);
      // With interact set, defaults 0 to 5 collapse to 1 unless they are 1 or 4: 3 becomes 1, 4
      // stays 4, 7 stays 7. Without it the default is used as it is.
      action = interact && b <= 5 ? (b == 1 || b == 4 ? b : 1) : b;
    }
  }
  if (action == GM_CORE_ACTION_NONE) {
    // With no action to run, a selection other than a single click can still announce the agent
    // while the key is held, with code 0 for a dead one and 10 otherwise.
    if (!singleClick && GmChatIsAnnounceKeyHeld())
      CharCliAnnounce((AvGetCharFlags(agent) & kCharStatusDead) ? 0 : 10, agent);
    return;
  }
  if (action == 0) {
    const ConstMission* row = ConstMissionFind(v.missionId);
    if (row && !(row->flags & 0x40000) && (row->region == 7 || row->region == 11)) {
      // Each such action adds 1 while GmViewOnElapsed subtracts the elapsed time, so only quick
      // repeats reach 5. Five with no time between them do; one per unit of time never gets past
      // 1.
      v.examine += 1;
      if (v.examine >= 5) {
        if (!GmViewChildIsCustomHidden(GM_CHILD_HINT)) {
          // The client's own hint, in the character client's record.
          CharCliHintMsg hint = {0x10000000, TextEncode(kHintText), 0, 15000, 18};
          FrameBroadcastMessage(UI_MSG_HINT, &hint, nullptr);
        }
        // Reset even when the hint child is hidden, so the count starts over either way.
        v.examine = 0;
      }
    }
  }
  if (selectFlags & UiMsgGameSelect::FLAG_DUE_TO_CLICK)
    GmCamNoteClickMove();
  GmCoreActionRunWorld(action, agent, singleClick);
}

void GmViewOnTick(FrameId frame, const FrameTickRecord* tick, void* result) {
  GmViewState& v  = V();
  const float  dt = tick ? tick->elapsed : 0.0f;
  // The root hands its per-frame housekeeping to the view while it exists:
  // without it no download, string file or coded text would advance in the
  // game (a chat line waited for its strings until another text was asked for).
  DownloadPump();
  // Converts to whole milliseconds, rounding to nearest: 0.0166 becomes 17.
  TextUpdate(tick ? (uint32_t)(tick->elapsed * 1000.0f + 0.5f) : 0);
  TextFreeScratch();
  GcFlushInterval(MissionCliGetNamedValue(L"MsgQueueFlushMs", 16));
  // Fills the eye, target and field of view kept in the view state. The perspective and
  // AvSetCamera below use them, as do GmViewRender and GmViewPostProcess later, so this must come
  // first.
  GmCamFrame(dt, &v.eye, &v.target, &v.fov);
  // Until the camera has a view (no agent followed yet) the frame keeps its
  // perspective.
  if (v.eye.x != v.target.x || v.eye.y != v.target.y || v.eye.z != v.target.z)
    GmViewApplyPerspective(frame, v.eye, v.target, v.fov);
  AvSetCamera(v.eye, v.target);
  AtFloaterAvoidStep(dt);
  GmPersonUpdate(dt);
  // A non-null result must point to 64 bits of storage; it receives a random number.
  if (result)
    *static_cast<uint64_t*>(result) = RandGet();
}

void GmViewOnElapsed(const FrameElapsedRecord* record) {
  GmViewState& v  = V();
  const float  dt = record ? record->elapsed : 0.0f;
  if (!v.observer)
    WalkUpdate(dt);
  AvUpdate(dt);
  MissionCliUpdateProgress(dt);
  // Lets the count from GmViewSelect drain over time, stopping at 0.
  v.examine = v.examine > dt ? v.examine - dt : 0.0f;
}

void GmViewRender(FrameId frame, float elapsed) {
  GmViewState& v = V();
  ModelAdvanceTime(elapsed);
  const GrPoint3 up = {0, 0, -1};
  GrPoint3 direction = {0, 0, 0};
  // Fills in direction, which ModelSetView needs, so the two calls cannot be swapped.
  MapUpdate(elapsed, v.eye, v.target, up, &direction);
  ModelSetView(v.eye, direction);
  // The lists are emptied here and refilled by the calls below. They must then stay untouched
  // until GmViewPostProcess has drawn from them.
  s_models.SetCount(0);
  s_post.SetCount(0);
  AvRenderCollect(elapsed, v.eye, &s_models);
  if (CinematicCliIsRunning()) {
    FrameClearCursor(frame);
    // Forgetting the kind makes the first hover check after the cinematic set the cursor again if
    // something is under the mouse.
    s_hoverKind = 0;
  } else if (++s_renderCount % 4 == 0) {
    // Stays 0 when the mouse is outside the view, which clears both the hover agent and the
    // cursor.
    uint32_t agent = 0;
    if (v.flags & GM_VIEW_MOUSE_OVER)
      agent = AvPick(v.mouse[0], v.mouse[1], PickMask(v.flags & GM_VIEW_DRAG_ITEMS));
    // The hover agent follows the mouse only if it has moved, no hover was requested and no button
    // is down. The cursor below is updated regardless.
    if ((v.flags & (GM_VIEW_MOUSE_MOVED | GM_VIEW_HOVER_REQUESTED)) == GM_VIEW_MOUSE_MOVED &&
        !FrameIsMouseButtonDown(0) && !FrameIsMouseButtonDown(1) && !FrameIsMouseButtonDown(2))
      AvSetHover(agent);
    const uint32_t kind = agent ? AvGetKind(agent) : 0;
    if (kind != s_hoverKind) {
      if (!kind) {
        FrameClearCursor(frame);
      } else {
        wchar_t name[3];
        FileIdToName(kind == kKindChar && AvGetAllegiance(agent) == 3 ? kCursorEnemy : kCursorAgent, name);
        FrameSetCursorArt(frame, name, FrameHotSpot{0, 0});
      }
      s_hoverKind = kind;
    }
  }
  if (v.flags & GM_VIEW_REFLECT_MODELS)
    MapRenderReflection(elapsed, s_models.Count(), s_models.Ptr());
  else
    MapRenderReflection(elapsed, 0, nullptr);
  // MapRender reports through these whether a clear is wanted and in which colour. Both go into
  // the view state, where GmViewPostProcess picks them up.
  uint32_t clear = 0, color = 0;
  MapRender(elapsed, &s_models, &s_post, &clear, &color);
  if (clear)
    v.flags |= GM_VIEW_POST_WANTED;
  else
    v.flags &= ~GM_VIEW_POST_WANTED;
  v.postParam = color;
  GrDeviceFlush(nullptr);
}

void GmViewPostProcess(FrameId frame) {
  GmViewState& v = V();
  if (v.flags & GM_VIEW_ENTRY_CINEMATIC)
    return;
  if ((v.flags & GM_VIEW_WORLD_MAP_SHOWN) && !GmViewGetState().show[GM_CHILD_WORLD_MAP])
    return;
  // The screen is cleared to the map's colour first, as the map asked: what
  // the chain draws stands on it (and nothing older shows through where it
  // draws nothing).
  if (v.flags & GM_VIEW_POST_WANTED)
    GrDeviceClear(nullptr, kClearColourAndDepth, v.postParam);
  // Until the camera has a view (no agent to follow yet) the world's models
  // are left out: they would be drawn through no view at all, and the
  // screen keeps the map's colour.
  const bool viewed = v.eye.x != v.target.x || v.eye.y != v.target.y || v.eye.z != v.target.z;
  // Zero counts leave the models out but still run the chain, with the same clear flag and colour.
  PostProcRender(s_models.Ptr(), viewed ? s_models.Count() : 0, s_post.Ptr(), viewed ? s_post.Count() : 0,
                 (v.flags & GM_VIEW_POST_WANTED) ? 1 : 0, v.postParam);
  (void)frame;
}
