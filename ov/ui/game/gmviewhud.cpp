// The game view's heads-up display: the children it creates on entering a
// map (the observers' or the players' rows, then the common rows), and the
// customisable children placed and shown by their window preferences.
#include "base/rtl/log.h"
#include "engine/text/text.h"
#include "ov/char/charcli.h"
#include "ov/mission/missioncli.h"
#include "ov/param/param.h"
#include "ov/pref/pref.h"
#include "ov/ui/game/gmviewint.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/uidownload.h"
#include "ov/ui/uiplace.h"

namespace {
// Builds the game view's HUD from tables and applies the player's saved layout to it.
// GmViewCreateHud walks the side rows, filtered by observer or player, then the common rows, then
// the start-menu icons, and stops as soon as the view frame is gone. The customising half works by
// index: GmViewGetCustomHudList picks the parallel arrays for the current role, and
// GmViewPlaceCustomHud reads one child's window preference and applies its position and
// visibility. Children that do not exist are skipped, so placing has an effect only after
// creation.
enum : uint32_t {
  kObserverOnly = 1,
  kPlayerOnly   = 2,
  kControlled70 = 4,   // message 70 with the controlled agent
  kControlled71 = 8,   // message 71 with the controlled agent
  kHidden       = 0x10,  // starts hidden by the view's logic
  kNoLayer      = 0x7FFFFFFF,
};

// The queue sizes the frame queues take as their create parameter.
const uint32_t kQueue3 = 3, kQueue2 = 2, kQueue0 = 0;

// One table line is all CreateRow needs for a child. The queue pointer is handed over as the
// create parameter, so it must point at storage that lives as long as the table, as the constants
// above do.
struct HudRow {
  uint32_t        code;
  const wchar_t*  name;
  uint32_t        style;
  int32_t         layer;
  uint32_t        title;  // 0: none
  FrameProc       proc;
  const uint32_t* queue;  // create parameter of a frame queue
  uint32_t        flags;
};

// The observers' and players' rows; the skill bar's style depends on the map.
const HudRow kSideRows[] = {
    {GM_CHILD_OBSERVE_AUTO, L"ObserveAuto", 0, kNoLayer, 743, ObAutoProc, nullptr, kObserverOnly},
    {GM_CHILD_OBSERVED_PARTIES, L"ObservedPartiesHud", 0, -3, 744, ObPartiesHudProc, nullptr, kObserverOnly},
    {GM_CHILD_NPC_DIALOGUE1, L"NpcDialogue1", 0, kNoLayer, 731, UiFrameQueueProc, &kQueue3, kPlayerOnly},
    {GM_CHILD_NPC_DIALOGUE2, L"NpcDialogue2", 0, kNoLayer, 732, UiFrameQueueProc, &kQueue3, kPlayerOnly},
    {GM_CHILD_BUNDLE, L"Bundle", 0, 2, 734, GmBundleProc, nullptr, kPlayerOnly},
    {GM_CHILD_COMPASS, L"Compass", 0, -1, 735, CompassProc, nullptr, kPlayerOnly},
    {GM_CHILD_EFFECTS, L"Effects", 0x1000, -2, 737, GmEffectsProc, nullptr, kPlayerOnly | kControlled70},
    {GM_CHILD_HINT, L"Hint", 0, kNoLayer, 741, UiFrameQueueProc, &kQueue2, kPlayerOnly},
    {GM_CHILD_LEVEL_PROGRESS, L"LevelProgress", 0, kNoLayer, 739, GmLevelProgressProc, nullptr, kPlayerOnly},
    {GM_CHILD_MISSION_PROGRESS, L"MissionProgress", 0, kNoLayer, 742, GmMissionProgressProc, nullptr, kPlayerOnly},
    {GM_CHILD_SKILL_BAR, L"SkillBar", 0, kNoLayer, 745, GmSkillBarProc, nullptr, kPlayerOnly | kControlled71},
    {GM_CHILD_SKILL_WARMUP, L"SkillWarmup", 0, 1, 747, GmSkillWarmupProc, nullptr, kPlayerOnly},
    {GM_CHILD_SKILL_UPKEEP, L"SkillUpkeep", 0x3000, kNoLayer, 748, GmEffectsProc, nullptr, kPlayerOnly | kControlled70},
    {GM_CHILD_STAT_ENERGY, L"StatEnergy", 0x92000, 1, 738, GmStatProc, nullptr, kPlayerOnly | kControlled70},
    {GM_CHILD_STAT_HEALTH, L"StatHealth", 0xA2000, 1, 740, GmStatProc, nullptr, kPlayerOnly | kControlled70},
    {GM_CHILD_BTN_TRADE, L"BtnTrade", 0x20000, kNoLayer, 39368, GmTradeButtonProc, nullptr, kPlayerOnly | kHidden},
    {GM_CHILD_WEAPON_BAR, L"WeaponBar", 0, kNoLayer, 752, GmWeaponBarProc, nullptr, kPlayerOnly},
};
// The rows every view has, in creation order (the start-menu icons follow).
const HudRow kCommonRows[] = {
    {GM_CHILD_BLURB, L"Blurb", 0, kNoLayer, 733, UiFrameQueueProc, &kQueue0, 0},
    {GM_CHILD_CHAT, L"Chat", 0, kNoLayer, 845, GmChatProc, nullptr, 0},
    {GM_CHILD_DAMAGE_MONITOR, L"DamageMonitor", 0, 1, 51742, GmDamageMonitorProc, nullptr, 0},
    {GM_CHILD_DISTRICT, L"District", 0x2000, kNoLayer, 736, GmDistrictProc, nullptr, 0},
    {GM_CHILD_DNSTAT, L"DnStat", 0, kNoLayer, 57883, UiDnStatProc, nullptr, 0},
    {GM_CHILD_CLOCK, L"StClock", 0x800, 9, 78872, UiStClockProc, nullptr, 0},
    {GM_CHILD_MISSION_STATUS, L"MissionStatus", 0, 4, 59866, UiFrameQueueProc, &kQueue0, 0},
    {GM_CHILD_NOTIFY_TEXT, L"NotifyText", 0, kNoLayer, 51771, UiFrameQueueProc, &kQueue0, 0},
    {GM_CHILD_PERF, L"Perf", 0, 8, 0, GmPerfProc, nullptr, 0},
    {GM_CHILD_SKILL_MONITOR, L"SkillMonitor", 0, 1, 746, GmSkillMonitorProc, nullptr, 0},
    {GM_CHILD_START_MENU_BAR, L"StartMenuBar", 32, 7, 749, GmStartMenuBarProc, nullptr, 0},
    {GM_CHILD_TARGET, L"Target", 0, kNoLayer, 750, GmTargetProc, nullptr, 0},
};

// The customisable children: code, window preference slot, always shown.
const uint32_t kPlayerCodes[26] = {11, 12, 13, 14, 15, 76, 77, 75, 79, 84, 85, 92, 93,
                                   94, 95, 96, 101, 102, 103, 104, 110, 108, 109, 111, 112, 113};
// Runs parallel to the codes: entry n here belongs to code n. The player and observer slots do not
// overlap and together cover 0 to 34 once each, so both roles keep separate layouts for a shared
// child. Code 12, for example, uses slot 4 for players and slot 5 for observers.
const uint32_t kPlayerSlots[26] = {3, 4, 7, 8, 6, 10, 11, 12, 29, 14, 15, 0, 1,
                                   2, 13, 17, 20, 21, 23, 24, 26, 28, 30, 31, 33, 34};
// Set for indices 0, 10 and 20, which are codes 11, 85 and 110. Codes 85 and 110 are also the
// forced ones in the observers' list.
const uint8_t  kPlayerAlways[26] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0};
const uint32_t kObserverCodes[9] = {12, 14, 85, 86, 88, 102, 104, 110, 111};
const uint32_t kObserverSlots[9] = {5, 9, 16, 18, 19, 22, 25, 27, 32};
const uint8_t  kObserverAlways[9] = {0, 0, 1, 0, 0, 0, 0, 1, 0};

// The style is a separate argument because the skill bar's is worked out per map and the table is
// constant. Returns 0 when the frame could not be created, and callers must test for that.
FrameId CreateRow(FrameId frame, const HudRow& row, uint32_t style) {
  FrameId child = FrameCreate(frame, style, (int32_t)row.code, row.proc, (uintptr_t)row.queue, row.name);
  if (!child)
    return 0;
  // Layers may be negative, so the "leave it alone" mark is a large positive value rather than 0
  // or -1.
  if (row.layer != kNoLayer)
    FrameSetLayer(child, row.layer);
  if (row.title)
    FrameSetTitle(child, TextEncode(row.title));
  return child;
}

// The message carries a pointer to a local, so the agent id can be read through it only while the
// send is running.
void SendControlled(FrameId child, uint32_t msg) {
  uint32_t agent = CharCliAgentGetControlled();
  FrameSendMessage(child, msg, &agent, nullptr);
}
}  // namespace

void GmViewCreateHud(FrameId frame, bool observer) {
  GmViewState& v = GmViewGetState();
  for (const HudRow& row : kSideRows) {
    if ((row.flags & kObserverOnly) && !observer)
      continue;
    if ((row.flags & kPlayerOnly) && observer)
      continue;
    uint32_t style = row.style;
    // The table's 0 is a placeholder for this row: a game map gives 0xC000, any other map 0xE000.
    if (row.code == GM_CHILD_SKILL_BAR)
      style = v.mapKind == MISSION_MAP_GAME ? 0xC000 : 0xE000;
    // Chapter 5 game maps get no weapon bar at all, so code that looks the child up there has to
    // cope with finding none.
    if (row.code == GM_CHILD_WEAPON_BAR && v.mapKind == MISSION_MAP_GAME && MissionCliIsChapter5Map())
      continue;
    FrameId child = CreateRow(frame, row, style);
    if (!child)
      continue;
    // Replaces the title 39368 that CreateRow has just set from the table.
    if (row.code == GM_CHILD_BTN_TRADE)
      FrameSetTitle(child, TextEncode(1094));
    if (row.flags & kControlled70)
      SendControlled(child, 70);
    if (row.flags & kControlled71)
      SendControlled(child, 71);
    // Hidden under the logic reason, which is kept apart from the custom reason that
    // GmViewPlaceCustomHud uses, so the two do not overwrite each other.
    if (row.flags & kHidden)
      GmViewSetChildShown(frame, row.code, false, GM_SHOW_LOGIC);
    // Creating a child or sending it a message can run code that destroys the view. Without this
    // test the next row would be created under a dead frame.
    if (!FrameIsValid(frame))
      return;
  }
  for (const HudRow& row : kCommonRows) {
    if (row.code == GM_CHILD_DISTRICT) {
      const uint32_t district = MissionCliGetDistrictValue();
      // The label exists only in outposts with a known district; 0xFFFFFFFF stands for none.
      if (v.mapKind != MISSION_MAP_OUTPOST || district == 0xFFFFFFFF)
        continue;
      if (FrameId child = CreateRow(frame, row, row.style)) {
        // The child takes mission, territory, language and district in this order, so the words
        // must not be rearranged.
        uint32_t words[4] = {v.missionId, (uint32_t)MissionCliGetDistrictTerritory(),
                             MissionCliGetDistrictLanguage(), district};
        FrameSendMessage(child, 70, words, nullptr);
      }
      continue;
    }
    if (row.code == GM_CHILD_PERF && !ParamGetFlag(PARAM_FLAG_PERF))
      continue;
    FrameId child = CreateRow(frame, row, row.style);
    // The mission status pane is the placement item of "MissionStatus":
    // shown for good, never a queued frame waiting for its turn (a queue's
    // new child counts as queued first, and would then hold the turn of
    // every queue of its priority).
    if (child && row.code == GM_CHILD_MISSION_STATUS)
      if (FrameId pane = UiPlacementCreateItem(child, 0, 0, GmMissionStatusProc, 0))
        FrameNotify(pane, UI_QUEUE_NOTIFY_DEQUEUE, 0, nullptr);
    if (!FrameIsValid(frame))
      return;
    // The notice blurb: the one panel of its queue, shown on notices.
    if (row.code == GM_CHILD_BLURB && child && FrameIsValid(child)) {
      // The item is a local that the enqueue message points to, and the queue creates the panel
      // from it. The child is tested again first because the view can survive while this child
      // does not.
      UiPlacementItemCreate item = {0, 0, GmBlurbProc, 0};
      FrameSendMessage(child, UI_QUEUE_MSG_ENQUEUE, &item, nullptr);
      if (!FrameIsValid(frame))
        return;
    }
  }
  // Runs from the last item down to 0, so creation order is the reverse of item order. An icon
  // whose code already has a child is left as it is, which keeps a second pass from making
  // duplicates.
  for (int32_t item = GM_START_MENU_ITEMS - 1; item >= 0; --item) {
    const int32_t code = (int32_t)GM_CHILD_START_MENU_ICON0 + item;
    if (!FrameGetChild(frame, code) && StartMenuItemIsListed((uint32_t)item) && StartMenuItemHasIcon((uint32_t)item))
      StartMenuIconCreate((uint32_t)item, frame, code);
  }
}

// Fills the record with pointers into the constant tables, so nothing has to be freed. The role
// comes from the view state, not from an argument, so that field must be set before this is
// called. The counts 9 and 26 have to match the array lengths.
void GmViewGetCustomHudList(FrameId frame, GmCustomHudList* out) {
  const bool observer = GmViewGetState().observer;
  out->frame       = frame;
  out->count       = observer ? 9 : 26;
  out->codes       = observer ? kObserverCodes : kPlayerCodes;
  out->alwaysShown = observer ? kObserverAlways : kPlayerAlways;
  out->prefSlots   = observer ? kObserverSlots : kPlayerSlots;
  out->term        = 135;
}

void GmViewPlaceCustomHud(FrameId frame, uint32_t index) {
  GmCustomHudList list;
  GmViewGetCustomHudList(frame, &list);
  if (index >= list.count) {
    LogMsg(2, "Game view: customisable child %u refused", index);
    return;
  }
  const uint32_t code  = list.codes[index];
  FrameId        child = FrameGetChild(frame, (int32_t)code);
  if (!child)
    return;
  PrefWindow window;
  PrefGetWindow(list.prefSlots[index], &window);
  // The preference and the placement number their bits differently, so each is translated singly:
  // 2 becomes 1, 4 becomes 2, 8 becomes 0x10, 0x10 becomes 8 and 0x20 becomes 4. Preference flags
  // 0x2A (2, 8 and 0x20) thus give 1 + 0x10 + 4 = 0x15.
  FramePlacement placement = {};
  if (window.flags & 2)
    placement.flags = 1;
  if (window.flags & 4)
    placement.flags += 2;
  if (window.flags & 8)
    placement.flags |= 0x10;
  if (window.flags & 0x10)
    placement.flags |= 8;
  if (window.flags & 0x20)
    placement.flags |= 4;
  // The fields do not pair up in numeric order: e4 supplies y0 and e2 supplies y1.
  placement.x0 = window.e1, placement.y0 = window.e4, placement.x1 = window.e3, placement.y1 = window.e2;
  FrameSetPlacement(child, placement);
  // A forced child ignores only the saved hidden state; its saved position was still applied
  // above.
  const bool shown = list.alwaysShown[index] || (window.flags & PREF_WINDOW_SHOWN);
  GmViewSetChildShown(frame, code, shown, GM_SHOW_CUSTOM);
}

bool GmViewChildIsCustomHidden(uint32_t childCode) {
  // The range test must come first, since it guards the array index. A set bit in the show entry
  // means hidden for that reason, and codes past the array answer false.
  return childCode < GM_CHILD_DIRECT_TERM && (GmViewGetState().show[childCode] & (1u << GM_SHOW_CUSTOM));
}
