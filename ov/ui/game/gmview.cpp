// The game view frame: creation and destruction, its module state, the
// show types of the HUD children, their placement by preference, the
// camera applied to the frame, arrange and timers; and the frame procedure
// that sends every other message to its handler.
#include <cmath>

#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "base/rtl/time.h"
#include "engine/text/text.h"
#include "ov/agentview/avapi.h"
#include "ov/char/charcli.h"
#include "ov/chat/chatcli.h"
#include "ov/cinematic/cinecli.h"
#include "ov/cinematic/cli/ciclint.h"
#include "ov/const/const.h"
#include "ov/mission/missioncli.h"
#include "ov/param/param.h"
#include "ov/party/partycli.h"
#include "ov/pref/pref.h"
#include "engine/sound/snd.h"
#include "ov/ui/game/gmapi.h"
#include "ov/ui/game/gmcam.h"
#include "ov/ui/game/gmselect.h"
#include "ov/ui/game/gmviewint.h"
#include "ov/ui/game/gmwindows.h"

namespace {
// Runs the game view as one frame procedure over this single module-wide record. GmViewProc takes
// each message: creation, destruction, arrange, timers, camera queries and cinematics are handled
// here, while mouse, keys, ticks, drawing and UI messages go on to other GmView functions.
// OnCreate must fill the mission fields before GmViewResetState derives the flags, name mask and
// camera modes from them. The visibility of HUD children rests on the hide bits in show, and the
// eye, target and field of view kept here are applied before messages are handled.
GmViewState s_view;

// Exclusive bound: 65535 passes, 65536 does not. It is far below the 0x1000000 spacing of the
// child code ranges, so an accepted offset cannot reach into the next range.
constexpr uint32_t kMaxAgents  = 65536;
constexpr uint32_t FRAME_MSG_UI_FIRST = 0x10000000;
constexpr uint32_t kUiMsgSpeech       = 0x10000017;
constexpr float    kFrustumMax = 1000000.0f;

// Flag preferences read here.
enum : uint32_t {
  kPrefFloaters      = 17,
  kPrefClickInteract = 21,
  kPrefInvertY       = 22,
  kPrefClickMove     = 23,
  kPrefObserverCam   = 24,
  kPrefNameLabels    = 59,
  kPrefWalkLock      = 66,
  kPrefNamesFirst    = 89,
  kPrefNamesSecond   = 90,
};

bool Flag(uint32_t pref) { return PrefGetFlag(pref) != 0; }

void OnCreate(FrameId frame, uintptr_t param) {
  GmViewState& v = s_view;
  AtInit();
  // These fields come before GmViewResetState, which reads the map kind, the observer state and
  // the mission flags.
  v.missionId = MissionCliGetMissionId();
  v.mapKind   = MissionCliGetMap();
  v.observer  = MissionCliIsObserver();
  // The row is null for a mission without constants. The world then becomes WORLDS and the other
  // fields 0, and later uses of the row test it first.
  const ConstMission* row = ConstMissionFind(v.missionId);
  v.world        = row ? row->world : WORLDS;
  // missionType holds the row's region; the row's type goes to missionKind, which the comparisons
  // below use.
  v.missionType  = row ? row->region : 0;
  v.missionKind  = row ? row->type : 0;
  v.missionFlags = row ? row->flags : 0;
  LogMsg(1, "Game view: entered mission %u (map kind %u%s%s)", v.missionId, v.mapKind, v.observer ? ", observing" : "",
         (param & 1) ? ", in a cinematic" : "");
  ChatLogGameViewStarted();
  FrameSetHideWithUi(frame, false);
  // Clears all view flags and show bytes, so it has to run before the HUD is made and before any
  // flag is set below.
  GmViewResetState(frame);
  if (FrameGetChild(frame, GM_CHILD_PARTY_MAIN))
    LogMsg(2, "Game view: a party window exists at creation");

  // The same conditions as in GmViewAddPartyTag, tested first to avoid listing agents for nothing.
  // Either bit of 0x80010 is enough to rule the tags out.
  if (v.mapKind == MISSION_MAP_OUTPOST && v.world != 1 && v.missionKind != 19 && v.missionKind != 13 &&
      !(v.missionFlags & 0x80010)) {
    CArray<uint32_t> agents;
    AvEnumAgents(v.observer ? 256 : 0x2000100, &agents);
    for (uint32_t agent : agents)
      if (AvValidate(agent))
        GmViewAddPartyTag(frame, AvGetPlayerId(agent));
  }

  GmViewCreateHud(frame, v.observer);
  // The view may be gone after its children were made; going on would use a dead frame id. The
  // same holds after the dialogs are reopened.
  if (!FrameIsValid(frame))
    return;
  GmViewReopenDialogs(frame);
  if (!FrameIsValid(frame))
    return;
  FrameApplyForm(frame, L"GmView");
  GmCustomHudList list;
  GmViewGetCustomHudList(frame, &list);
  // Placement by preference follows the form, so a form applied later in this function would come
  // on top of the player's own layout.
  for (uint32_t i = 0; i < list.count; ++i)
    GmViewPlaceCustomHud(frame, i);

  GmViewRegisterKeys(frame);
  GmViewRegisterMessages(frame);
  // These three are broadcast by the frame system, and the view gets them only once registered.
  for (uint32_t msg : {(uint32_t)FRAME_MSG_TICK, (uint32_t)FRAME_MSG_TIME_ELAPSED, (uint32_t)FRAME_MSG_RENDER})
    FrameRegisterMessage(frame, msg);
  FrameSetMouseFlags(frame, FRAME_MOUSE_LEFT | FRAME_MOUSE_RIGHT | FRAME_MOUSE_MIDDLE | FRAME_MOUSE_DROP |
                                FRAME_MOUSE_WHEEL, 0);

  // Set before the label test at the end of this function; OnCinematic reads it too when an owed
  // label falls due.
  if (row && (row->type == 4 || row->threshold))
    v.flags |= GM_VIEW_NO_LABEL;
  const bool startInCinematic = param & 1;
  if (startInCinematic) {
    // Two separate spans: the entry flag lasts until the cinematic starts, the owed label until it
    // ends. The HUD is hidden at once, without waiting for the start message.
    v.flags |= GM_VIEW_ENTRY_CINEMATIC | GM_VIEW_LABEL_OWED;
    GmViewSetShowType(frame, GM_SHOW_CINEMATIC, false);
  } else {
    v.flags &= ~GM_VIEW_LABEL_OWED;
    // Offered once per view. After a start inside a cinematic the flag stays clear, and
    // OnCinematic makes the offer at the end.
    if (!(v.flags & GM_VIEW_ROSTER_OFFERED)) {
      v.flags |= GM_VIEW_ROSTER_OFFERED;
      if (v.mapKind == MISSION_MAP_GAME && (v.missionKind == 3 || v.missionKind == 12 || v.missionKind == 16))
        GmMatchShow(frame);
    }
  }
  if (Flag(kPrefNamesFirst))
    v.flags |= GM_VIEW_NAMES_FIRST;
  if (Flag(kPrefNamesSecond))
    v.flags |= GM_VIEW_NAMES_SECOND;
  GmViewApplyNameLabels();
  // 4224 is 128 + 4096: the plain style with one more bit for a start inside a cinematic.
  if (FrameId fx = FrameCreate(frame, startInCinematic ? 4224 : 128, GM_CHILD_CINE_FX, GmCineFxProc, 0, nullptr))
    FrameSetLayer(fx, 5);
  if (!(v.flags & (GM_VIEW_LABEL_OWED | GM_VIEW_NO_LABEL)))
    GmMapLabelShow();
  if (!row || row->type != 14)
    HelpGuideAddMission(v.missionId, v.mapKind);
}

// Resets the module-wide helpers along with the view. Of s_view only the size is cleared; the rest
// keeps its values until the next OnCreate.
void OnDestroy() {
  LogMsg(1, "Game view: left mission %u", s_view.missionId);
  if (!s_view.observer) {
    wchar_t name[3];
    FileIdToName(265626, name);
    SndPlay(name, 65);
  }
  ChatLogGameViewEnded();
  WalkReset();
  GmCamReset();
  AtPartyTagReset();
  AtShutdown();
  UiIconCacheReset();
  uint32_t none[2] = {0, 0};
  FrameBroadcastMessage(0x1000009b, none, nullptr);
  s_view.size = {0, 0};
}

void OnArrange(FrameId frame, const FrameArrangeRecord* arrange) {
  const float width = arrange->clientWidth, height = arrange->clientHeight;
  // The summary's bottom edge. In a 1000 x 500 view it is 405, so a 200 x 40 summary lands at x
  // 400, y 365; while an entry cinematic is awaited the edge is 305 and y 265.
  float baseY = height - 95;
  if (s_view.flags & GM_VIEW_ENTRY_CINEMATIC)
    baseY -= 100;
  if (FrameId summary = FrameGetChild(frame, GM_CHILD_SCORE_SUMMARY)) {
    FramePoint size;
    FrameMeasure(&size, summary, FramePoint{0.4f * width, height});
    FrameSetRect(summary, FramePoint{(width - size.x) * 0.5f, baseY - size.y}, size, 0);
  }
  FrameApplyForm(frame, GrDeviceGetMode(nullptr) == GR_MODE_WINDOWED ? L"GmView-Windowed" : L"GmView-FullScreen");
  // Stored last: during the measuring and the form above, GmViewGetSize still returns the previous
  // size.
  s_view.size = {width, height};
}

void OnTimer(FrameId frame, uint32_t timer) {
  if (timer == 0) {
    // The popup may have been replaced or closed since the timer was set.
    if (FrameId popup = FrameGetChild(frame, GM_CHILD_POPUP_TEXT))
      FrameFadeOpacity(popup, 1.0f, 0.0f, 1.5f, 0);
    return;
  }
  if (timer == 1) {
    // The player may have closed the world map before it was fully shown.
    FrameId map = FrameGetChild(frame, GM_CHILD_WORLD_MAP);
    if (!map)
      return;
    FrameSetUserData(map, 2);
    s_view.flags |= GM_VIEW_WORLD_MAP_SHOWN;
    // Hides children 11 to 131. The world map is child 133, outside that span, so it does not hide
    // itself.
    GmViewSetShowType(frame, GM_SHOW_WORLD_MAP, false);
  }
}

void OnCameraQuery(const CineCameraQuery* query) {
  // Tested before anything is written, so the caller gets all three values or none.
  if (!query || !query->position || !query->lookAt || !query->fov)
    return;
  GrPoint3 eye, target;
  float    fov = 0;
  // Asks the camera directly and does not use the copy in s_view.
  GmCamGetView(&eye, &target, &fov);
  query->position[0] = eye.x, query->position[1] = eye.y, query->position[2] = eye.z;
  query->lookAt[0] = target.x, query->lookAt[1] = target.y, query->lookAt[2] = target.z;
  *query->fov = fov;
}

// A cinematic starts or ends: the camera's cinematic mode, the cinematic
// show type, speech bubbles off during it, the agent view, and the map label
// owed after an entry cinematic.
void OnCinematic(FrameId frame, bool started) {
  GmViewState& v = s_view;
  GmCamSetMode(GM_CAM_MODE_CINEMATIC, started);
  if (started) {
    v.flags &= ~GM_VIEW_ENTRY_CINEMATIC;
    // Paired with the registration at the end of the cinematic, as AvDeactivate below is with
    // AvActivate; a change to one side needs the other.
    FrameUnregisterMessage(frame, kUiMsgSpeech);
    WalkSetAutoRun(false);
    GmViewSetShowType(frame, GM_SHOW_CINEMATIC, false);
    AvDeactivate();
    GmMapLabelReset();
    return;
  }
  FrameRegisterMessage(frame, kUiMsgSpeech);
  // Clears only the cinematic bit, so a child hidden for another reason stays hidden.
  GmViewSetShowType(frame, GM_SHOW_CINEMATIC, true);
  if (!(v.flags & GM_VIEW_ROSTER_OFFERED)) {
    v.flags |= GM_VIEW_ROSTER_OFFERED;
    if (v.mapKind == MISSION_MAP_GAME && (v.missionKind == 3 || v.missionKind == 12 || v.missionKind == 16))
      GmMatchShow(frame);
  }
  AvActivate();
  // The debt is cleared even when the mission allows no label, so a later cinematic cannot bring
  // it up again.
  if (v.flags & GM_VIEW_LABEL_OWED) {
    v.flags &= ~GM_VIEW_LABEL_OWED;
    if (!(v.flags & GM_VIEW_NO_LABEL))
      GmMapLabelShow();
  }
}
}  // namespace

// A mutable reference to the live record: writes through it take effect at once.
GmViewState& GmViewGetState() { return s_view; }
GrPoint2 GmViewGetSize() { return s_view.size; }

void GmViewResetState(FrameId frame) {
  GmViewState& v = s_view;
  v.flags           = 0;
  v.lastDialogAgent = 0;
  v.spawnedParties  = 0;
  // Dated 7500 ms back, so in a new view the last prompt already counts as 7.5 seconds old.
  v.lastTradePrompt = TimeGetMs() - 7500;
  v.examine         = 0;
  AvSetFloaterPref(Flag(kPrefFloaters));
  // The wide masks need the preference, a game map and the mission bit together. They differ only
  // in 0x2000000, which observers lack, and both contain the two bits of the default 0x404.
  if (Flag(kPrefNameLabels) && v.mapKind == MISSION_MAP_GAME && (v.missionFlags & 0x40000))
    v.nameMask = v.observer ? 0x800249F : 0xA00249F;
  else
    v.nameMask = 0x404;
  if (!FrameIsUiShown())
    AvDeactivate();
  // A zero byte means shown, so every child starts without a reason to be hidden.
  for (uint8_t& bits : v.show)
    bits = 0;
  UiIconCacheReset();
  AtPartyTagReset();
  // The camera is reset before its agent and modes are set, as the walk state is before its lock;
  // the other order would risk losing the settings.
  GmCamReset();
  GmCamSetAgent(AvGetFocusAgent());
  GmCamSetMode(GM_CAM_MODE_OBSERVER, v.observer);
  GmCamSetMode(GM_CAM_MODE_OBSERVER_AUTO, v.observer && Flag(kPrefObserverCam));
  GmCamSetMode(GM_CAM_MODE_OUTPOST, v.mapKind == MISSION_MAP_OUTPOST);
  GmCamSetInvertY(Flag(kPrefInvertY));
  SkillListRefreshAll();
  WalkReset();
  WalkSetLock(Flag(kPrefWalkLock));
  // This flag and the next are negatives: they are set when the preference is off.
  if (!Flag(kPrefClickMove))
    v.flags |= GM_VIEW_NO_CLICK_MOVE;
  if (!Flag(kPrefClickInteract))
    v.flags |= GM_VIEW_CLICK_NO_INTERACT;
  if (v.mapKind == MISSION_MAP_GAME && (v.missionFlags & 0x20000))
    v.flags |= GM_VIEW_REFLECT_MODELS;
  (void)frame;
}

void GmViewSetChildShown(FrameId frame, uint32_t childCode, bool shown, uint32_t showType) {
  // The code indexes the show array and the type is a shift count, so both are checked before use.
  // Code 134 is a real child code but has no byte.
  if (childCode >= GM_CHILD_DIRECT_TERM || showType >= GM_SHOW_TYPES) {
    LogMsg(2, "Game view: show type %u of child %u refused", showType, childCode);
    return;
  }
  // One hide bit per reason. A child hidden by types 3 and 1 goes from 0 to 0x08 to 0x0A; showing
  // type 1 leaves 0x08, still hidden, and showing type 3 gives 0.
  uint8_t& bits = s_view.show[childCode];
  if (shown)
    bits &= (uint8_t)~(1u << showType);
  else
    bits |= (uint8_t)(1u << showType);
  // The byte has changed even if the child does not exist at the moment.
  if (FrameId child = FrameGetChild(frame, (int32_t)childCode))
    FrameShow(child, bits == 0);
}

void GmViewSetShowType(FrameId frame, uint32_t showType, bool shown) {
  uint32_t first, last;
  if (showType == GM_SHOW_CINEMATIC) {
    first = 10, last = 133;
  } else if (showType == GM_SHOW_WORLD_MAP) {
    // Narrower than the cinematic span: children 10, 132 and 133 are left alone.
    first = 11, last = 131;
  } else {
    LogMsg(2, "Game view: show type %u covers no children", showType);
    return;
  }
  for (uint32_t code = first; code <= last; ++code)
    GmViewSetChildShown(frame, code, shown, showType);
  if (!s_view.observer)
    return;
  // Spawned party windows have no show byte, so for observers they follow the main party window's.
  // They share code 134, hence the walk over all children instead of a lookup by code.
  const bool partyShown = s_view.show[GM_CHILD_PARTY_MAIN] == 0;
  for (FrameId child = FrameGetRelative(frame, FRAME_REL_CHILD_FIRST, 0); child;
       child = FrameGetRelative(frame, FRAME_REL_CHILD_NEXT, child))
    if (FrameGetChildCode(child) == (int32_t)GM_CHILD_PARTY_SPAWNED)
      FrameShow(child, partyShown);
}

void GmViewApplyPlacement(FrameId child, bool resizableWidth, bool resizableHeight, uint32_t prefSlot) {
  PrefWindow window;
  PrefGetWindow(prefSlot, &window);
  PrefPlacement placement;
  PrefWindowToPlacement(window, &placement);
  FrameSetPlacement(child, FramePlacement{placement.flags, placement.v[0], placement.v[1], placement.v[2],
                                          placement.v[3]});
  // After the placement, which would otherwise bring the stored width back.
  if (!resizableWidth)
    FrameSetWidth(child, 0);
  if (!resizableHeight)
    FrameSetHeight(child, 0);
}

void GmViewStorePlacement(FrameId child, uint32_t prefSlot) {
  FramePlacement placement;
  FrameGetPlacement(child, &placement);
  PrefWindow window = {};
  // Read first so that only the four edges change and the window's other fields, such as its
  // flags, are written back as they were.
  PrefGetWindow(prefSlot, &window);
  window.e1 = placement.x0, window.e2 = placement.y0, window.e3 = placement.x1, window.e4 = placement.y1;
  PrefSetWindow(prefSlot, window);
}

void GmViewApplyPerspective(FrameId frame, const GrPoint3& eye, const GrPoint3& target, float fov) {
  // Written as a negated comparison so that NaN is refused along with zero and negative values;
  // isfinite catches infinity.
  if (!(fov > 0.0f) || !std::isfinite(fov)) {
    // Logged once per run of the program, because this function is called for nearly every
    // message.
    static bool s_logged;
    if (!s_logged) {
      s_logged = true;
      LogMsg(2, "Game view: field of view %f refused", (double)fov);
    }
    return;
  }
  // Up is negative z: an eye at z -200 is above a target at z 0.
  const GrPoint3 up = {0, 0, -1};
  GrTransformIdentity(GR_TRANSFORM_VIEW);
  GrTransformLookAt(GR_TRANSFORM_VIEW, eye, target, up);
  const bool diagonal = CinematicCliIsRunning() || ParamGetFlag(PARAM_FLAG_OLDFOV);
  FrameSetPerspective(frame, fov, 48000.0f, diagonal ? GR_PERSPECTIVE_DIAGONAL : GR_PERSPECTIVE_VERTICAL);
  GrPoint3 corners[8];
  bool     invalid = false;
  for (uint32_t i = 0; i < 8; ++i) {
    // The bits of i choose the corner: bit 0 the x side, bit 1 the y side, bit 2 the depth end.
    // Corner 5 is x +1, y -1 at the second depth.
    GrTransformUnprojectPoint(&corners[i], (i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) != 0);
    for (float c : {corners[i].x, corners[i].y, corners[i].z})
      if (!(c >= -kFrustumMax && c <= kFrustumMax))
        invalid = true;
  }
  // The check only reports: view and perspective are already set and stay in force.
  if (!invalid)
    return;
  LogMsg(2, "Invalid frustum:");
  LogMsg(2, "Fov = %f", (double)fov);
  LogMsg(2, "Position = %f, %f, %f", (double)eye.x, (double)eye.y, (double)eye.z);
  LogMsg(2, "Target = %f, %f, %f", (double)target.x, (double)target.y, (double)target.z);
  LogMsg(2, "Fov = %f", (double)fov);
  for (uint32_t i = 0; i < 8; ++i)
    LogMsg(2, "Point %u: %f, %f, %f", i, (double)corners[i].x, (double)corners[i].y, (double)corners[i].z);
}

uint32_t GmViewRangeCode(uint32_t rangeBegin, uint32_t offset) {
  if (offset >= kMaxAgents) {
    LogMsg(2, "Game view: agent %u refused for a floating text", offset);
    // 0 can stand for refusal because every range begins above it: offset 0 in the party tags
    // still gives 0x4000000.
    return 0;
  }
  return rangeBegin + offset;
}

void GmViewAddPartyTag(FrameId frame, uint32_t playerId) {
  const GmViewState& v = s_view;
  if (v.world == 1 || v.mapKind != MISSION_MAP_OUTPOST || v.missionKind == 19 || v.missionKind == 13 ||
      (v.missionFlags & 0x80010))
    return;
  const uint32_t agent = CharCliGetPlayerAgent(playerId);
  const uint32_t code  = GmViewRangeCode(GM_RANGE_PARTY_TAGS, agent);
  if (!code)
    return;
  // Removed before the remaining checks, so a repeated call makes no duplicate and a player who no
  // longer qualifies loses the tag.
  if (FrameId old = FrameGetChild(frame, (int32_t)code))
    FrameDestroy(old);
  // Agent 0 passes the range check above and is refused only here.
  if (!agent || !AvValidate(agent) || playerId == MissionCliGetPlayerId())
    return;
  const PartyMember* member = PartyCliFindMemberByPlayer(PartyCliGetOwnPartyId(), playerId);
  if (!member)
    return;
  const uint32_t kind   = 1;
  // A local array: AtPartyTagProc must take what it needs from it while FrameCreate runs.
  const uint32_t tag[3] = {playerId, kind, kind == 1 ? 0xFFFFFFFFu : 0xFF00FFFFu};
  if (FrameId created = FrameCreate(frame, 256, (int32_t)code, AtPartyTagProc, (uintptr_t)tag, nullptr))
    FrameSetLayer(created, -7);
}

int GmViewProc(const FrameMsgHdr* hdr, void* data, void* result) {
  const FrameId frame = hdr->frameId;
  // Applied before the message is handled, so that the handler works with this view's transforms.
  // Creation is left out because s_view may still hold the camera of an earlier view. An eye equal
  // to its target gives no direction to look in, so the frame then keeps its perspective.
  if (frame && FrameIsValid(frame) && !FrameIsDestroying(frame) && hdr->msgId != FRAME_MSG_CREATE &&
      (s_view.eye.x != s_view.target.x || s_view.eye.y != s_view.target.y || s_view.eye.z != s_view.target.z))
    GmViewApplyPerspective(frame, s_view.eye, s_view.target, s_view.fov);
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE:
      *static_cast<FrameBaseQuery*>(data)->styles |= FRAME_STYLE_VIEWPORT;
      return 1;
    case FRAME_MSG_CREATE:
      OnCreate(frame, static_cast<FrameCreateRecord*>(data)->createParam);
      return 1;
    case FRAME_MSG_DESTROY:
      OnDestroy();
      // The view's own clean-up comes first, then the next procedure gets the message too, as with
      // arrange.
      return FrameCallNextProc(hdr, data, result);
    case 16:
      GmViewOnMove16(static_cast<const float*>(data));
      return 1;
    case FRAME_MSG_MOUSE_DOWN:
    case FRAME_MSG_MOUSE_UP:
    case FRAME_MSG_MOUSE_MOVE:
    case FRAME_MSG_MOUSE_LOOK_MOVE:
    case FRAME_MSG_MOUSE_WHEEL:
    case FRAME_MSG_DRAG_OVER:
    case FRAME_MSG_DROP:
      return GmViewOnMouse(frame, hdr->msgId, data, result);
    case FRAME_MSG_RENDER_CLIENT:
      GmViewPostProcess(frame);
      return 1;
    case FRAME_MSG_ARRANGE:
      OnArrange(frame, static_cast<const FrameArrangeRecord*>(data));
      return FrameCallNextProc(hdr, data, result);
    case FRAME_MSG_KEY_DOWN:
      GmViewOnKey(frame, static_cast<const FrameKeyRecord*>(data));
      return 1;
    case FRAME_MSG_KEY_UP:
      GmViewOnKeyUp(frame, static_cast<const FrameKeyRecord*>(data));
      return 1;
    case FRAME_MSG_KEY_REMAP:
      GmViewRetitleDialogs(frame);
      return 1;
    case FRAME_MSG_CHILD_NOTIFY:
      if (data)
        GmViewOnHudNotify(frame, static_cast<const FrameNotifyRecord*>(data));
      return 1;
    case FRAME_MSG_TIMER:
      OnTimer(frame, static_cast<const FrameTimerMsg*>(data)->timerId);
      return 1;
    case FRAME_MSG_TICK:
      GmViewOnTick(frame, static_cast<const FrameTickRecord*>(data), result);
      return 1;
    case FRAME_MSG_TIME_ELAPSED:
      GmViewOnElapsed(static_cast<const FrameElapsedRecord*>(data));
      return 1;
    case FRAME_MSG_RENDER:
      // A render message without data counts as no time elapsed.
      GmViewRender(frame, data ? static_cast<const FrameRenderRecord*>(data)->elapsed : 0.0f);
      return 1;
    case UI_MSG_GAME_SELECT:
    case UI_MSG_GAME_SELECT_PLAYER:
      GmViewOnSelect(hdr->msgId, data);
      return 1;
    case UI_MSG_CINE_CAMERA_QUERY:
      OnCameraQuery(static_cast<const CineCameraQuery*>(data));
      return 1;
    case UI_MSG_CINE_START:
      OnCinematic(frame, true);
      return 1;
    case UI_MSG_CINE_END:
      OnCinematic(frame, false);
      return 1;
    case AV_MSG_FOCUS_AGENT:
      // The camera follows the agent the agent view focuses.
      if (data)
        GmCamSetAgent(*static_cast<const uint32_t*>(data));
      return 1;
    default:
      // A UI message its handler does not take falls through to the next procedure; lower ids go
      // there directly.
      if (hdr->msgId >= FRAME_MSG_UI_FIRST && GmViewOnUiMessage(frame, hdr->msgId, data, result))
        return 1;
      return FrameCallNextProc(hdr, data, result);
  }
}
