// The start menu's items: the action, availability flags, name and icon of
// each, their window preferences (the screen icons' places) and the rules
// that list and enable them.
#include <cmath>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "ov/char/cli/charscore.h"
#include "ov/mission/missioncli.h"
#include "ov/party/partycli.h"
#include "ov/ui/game/gmstartmenu.h"
#include "ov/ui/game/gmwindows.h"

namespace {

// One item's flags word mixes two groups: StartMenuItemIsListedFor tests the first and
// StartMenuItemIsEnabledFor the second, so a new flag needs its test in the function of its group.
// The last four constants are not item flags: two are bits of the mission flags, one is a mission
// kind and one a text id.
enum : uint32_t {
  // Listed only ...
  kPrivileged   = 0x1,    // for a privileged player
  kPrivOrGm     = 0x2,    // for a privileged player or a game master
  kGameMap      = 0x10,   // on a game map
  kOutpost      = 0x200,  // in an outpost or town
  kObserving    = 0x100,  // while observing
  kNotObserving = 0x80,   // never while observing
  // Enabled only ...
  kGameSpecial  = 0x800,   // on a game map whose mission flags hold 0x40000
  kNotGameMap   = 0x400,   // off game maps
  kNoObserver   = 0x40,    // when not observing
  kNoGuildHall  = 0x4,     // off mission kind 4
  kNoFlag80000  = 0x1000,  // when the mission flags lack 0x80000
  kScores       = 0x2000,  // with a score series, unless on a special game map
  kNoChapter5   = 0x8,     // off a chapter-5 game map
  kMissionSpecial = 0x40000,
  kMission80000 = 0x80000,
  kKindGuildHall = 4,
  kTextDeckChapter5 = 78943,
};

// The row number is the item number used by the functions below, so moving a row means changing
// kStartMenuListOrder and the literal 2 in StartMenuItemGetTextFor as well. Rows 10 and 11 share
// action 194 and preference 45, rows 13 and 14 action 191 and preference 47. Their listing flags
// exclude each other: not observing against observing, game map against outpost.
struct Item {
  uint32_t action, flags, text, icon, pref;
};
// clang-format off
const Item kItems[START_MENU_ITEMS] = {
    {184, 0x48,   843,   2,  35}, {138, 0x48,   844,   0,  36}, {143, 0x40,   35893, 3,  37},
    {135, 0,      846,   9,  38}, {185, 0,      847,   8,  39}, {186, 0,      848,   7,  40},
    {228, 0,      69098, 17, 41}, {139, 0x48,   849,   1,  42}, {140, 0,      850,   6,  43},
    {182, 0x4,    851,   12, 44}, {194, 0x480,  852,   14, 45}, {194, 0x100,  853,   15, 45},
    {141, 0,      854,   11, 46}, {191, 0x10,   855,   13, 47}, {191, 0x1200, 47732, 13, 47},
    {142, 0x40,   856,   5,  49}, {189, 0x2000, 1151,  10, 50},
};
// clang-format on

const Item& At(uint32_t item) {
  // kItems is indexed with no other check, so callers must pass a number from the table.
  // StartMenuItemIsAvailable tests the range itself before it gets here.
  ASSERTMSG(item < START_MENU_ITEMS, "item < START_MENU_ITEMS");
  return kItems[item];
}

// The flag counts only together with the map type; the same bit off a game map gives false.
bool SpecialGame(const StartMenuFacts& f) { return f.map == MISSION_MAP_GAME && (f.missionFlags & kMissionSpecial); }

}  // namespace

// Items 0 to 16 each appear once. The value 17 fills three slots and lies past the last filled row
// of kItems, so it stands for no item there.
const uint32_t kStartMenuListOrder[START_MENU_LIST_SLOTS] = {3,  12, 6,  17, 16, 13, 14, 5,  4, 17,
                                                             10, 11, 9, 8, 17, 15, 2,  0,  7, 1};

// Takes one snapshot of the game state, so that the ...For functions depend on nothing but the
// item and these facts.
void StartMenuGatherFacts(StartMenuFacts* out) {
  out->map          = MissionCliGetMap();
  out->missionKind  = MissionCliGetMissionKind();
  out->missionFlags = MissionCliGetMissionFlags();
  out->observer     = MissionCliIsObserver();
  out->privileged   = MissionCliIsPrivileged();
  out->gameMaster   = MissionCliIsGameMaster();
  out->chapter5     = MissionCliIsChapter5Map();
  // Starting from index 0 asks for the first team with a score; its existence is all that is kept.
  uint32_t index    = 0;
  out->hasScore     = CharCliNextScoreTeam(&index) != 0;
  out->ownParty     = PartyCliGetOwnPartyId();
}

uint32_t StartMenuItemGetAction(uint32_t item) { return At(item).action; }
uint32_t StartMenuItemGetIcon(uint32_t item) { return At(item).icon; }
uint32_t StartMenuItemGetPref(uint32_t item) { return At(item).pref; }

// Item 2 is the row with action 143: on a chapter-5 game map its text is 78943 instead of 35893.
uint32_t StartMenuItemGetTextFor(uint32_t item, bool chapter5) {
  return item == 2 && chapter5 ? kTextDeckChapter5 : At(item).text;
}

uint32_t StartMenuItemGetText(uint32_t item) {
  // The chapter test counts on a game map alone, the same pairing that kNoChapter5 uses.
  return StartMenuItemGetTextFor(item, MissionCliGetMap() == MISSION_MAP_GAME && MissionCliIsChapter5Map());
}

// A set flag can only refuse, so an item with flags 0 is listed everywhere. Bits of the enabling
// group are ignored: item 10 (0x480) is still listed on a game map, although 0x400 disables it
// there.
bool StartMenuItemIsListedFor(uint32_t item, const StartMenuFacts& f) {
  const uint32_t flags = At(item).flags;
  if ((flags & kPrivileged) && !f.privileged)
    return false;
  if ((flags & kPrivOrGm) && !f.privileged && !f.gameMaster)
    return false;
  if ((flags & kGameMap) && f.map != MISSION_MAP_GAME)
    return false;
  if ((flags & kOutpost) && f.map != MISSION_MAP_OUTPOST)
    return false;
  if ((flags & kObserving) && !f.observer)
    return false;
  if ((flags & kNotObserving) && f.observer)
    return false;
  return true;
}

// Judges enabling alone and does not check that the item is listed. For example items 0, 1 and 7
// (0x48) are refused to an observer and on a chapter-5 game map.
bool StartMenuItemIsEnabledFor(uint32_t item, const StartMenuFacts& f) {
  const uint32_t flags = At(item).flags;
  if ((flags & kGameSpecial) && !SpecialGame(f))
    return false;
  if ((flags & kNotGameMap) && f.map == MISSION_MAP_GAME)
    return false;
  if ((flags & kNoObserver) && f.observer)
    return false;
  if ((flags & kNoGuildHall) && f.missionKind == kKindGuildHall)
    return false;
  if ((flags & kNoFlag80000) && (f.missionFlags & kMission80000))
    return false;
  // Either condition is enough: a special game map passes without a score, and any other map needs
  // one.
  if ((flags & kScores) && !SpecialGame(f) && !f.hasScore)
    return false;
  if ((flags & kNoChapter5) && f.map == MISSION_MAP_GAME && f.chapter5)
    return false;
  return true;
}

bool StartMenuItemIsAvailableFor(uint32_t item, const StartMenuFacts& f) {
  if (!StartMenuItemIsListedFor(item, f) || !StartMenuItemIsEnabledFor(item, f))
    return false;
  // Party search also needs a party id other than 0. That rule is applied here alone, so
  // StartMenuItemIsEnabledFor can accept the item while this refuses it.
  return item != START_MENU_ITEM_PARTY_SEARCH || f.ownParty != 0;
}

bool StartMenuItemIsListed(uint32_t item) {
  StartMenuFacts facts;
  StartMenuGatherFacts(&facts);
  return StartMenuItemIsListedFor(item, facts);
}

bool StartMenuItemIsEnabled(uint32_t item) {
  StartMenuFacts facts;
  StartMenuGatherFacts(&facts);
  return StartMenuItemIsEnabledFor(item, facts);
}

bool StartMenuItemIsAvailable(uint32_t item) {
  // The game view asks with key commands' items too: refuse rather than
  // assert on one past the table.
  if (item >= START_MENU_ITEMS) {
    LogMsg(2, "StartMenu: item %u is none", item);
    return false;
  }
  StartMenuFacts facts;
  StartMenuGatherFacts(&facts);
  return StartMenuItemIsAvailableFor(item, facts);
}

void StartMenuItemGetKey(uint32_t item, uint32_t* action, uint32_t* osKey) {
  *action        = At(item).action;
  // With index 0 the first key mapping of the action is fetched; further mappings are not
  // reported.
  uint32_t index = 0, key = 0;
  *osKey         = FrameEnumKeyMappings(*action, &index, &key) ? key : START_MENU_KEY_NONE;
}

bool StartMenuItemHasIcon(uint32_t item) {
  // Zeroed first, so a record left unfilled reads as having an icon. Items that share a preference
  // also share this answer.
  PrefWindow window = {};
  PrefGetWindow(At(item).pref, &window);
  return !(window.flags & START_MENU_PREF_NO_ICON);
}

// Finds the item with the given action after skipping *occurrence matches, and advances the
// counter on success. For action 194 a counter of 0 gives item 10 and becomes 1, the next call
// gives item 11 and leaves 2, and a third returns START_MENU_NONE with the counter unchanged.
uint32_t StartMenuFindItemByKey(uint32_t action, uint32_t* occurrence) {
  uint32_t seen = 0;
  for (uint32_t item = 0; item < START_MENU_ITEMS; ++item) {
    if (kItems[item].action != action)
      continue;
    if (seen++ == *occurrence) {
      ++*occurrence;
      return item;
    }
  }
  return START_MENU_NONE;
}

// ---- screen icon preferences ----

namespace {
struct BitPair {
  uint32_t pref, placement;
};
// The two flag words number their bits differently: preference 0xC (0x4 and 0x8) becomes placement
// 0x12 (0x2 and 0x10). Bits without a pair are dropped.
const BitPair kToPlacement[] = {{0x2, 0x1}, {0x4, 0x2}, {0x20, 0x4}, {0x8, 0x10}, {0x10, 0x8}};
// Placement bit 0x1 has no pair on the way back; the stored flags start from
// START_MENU_PREF_STORED instead.
const BitPair kToPref[]      = {{0x4, 0x2}, {0x20, 0x4}, {0x10, 0x8}, {0x8, 0x10}};
}  // namespace

// The record keeps its edges in the order x0, y1, x1, y0. StartMenuPlacementToPref must write the
// same order, or stored icons would come back with edges swapped.
void StartMenuPrefToPlacement(const PrefWindow& pref, FramePlacement* out) {
  out->flags = 0;
  for (const BitPair& bits : kToPlacement)
    if (pref.flags & bits.pref)
      out->flags |= bits.placement;
  out->x0 = pref.e1;
  out->y1 = pref.e2;
  out->x1 = pref.e3;
  out->y0 = pref.e4;
}

void StartMenuPlacementToPref(const FramePlacement& placement, PrefWindow* out) {
  out->flags = START_MENU_PREF_STORED;
  for (const BitPair& bits : kToPref)
    if (placement.flags & bits.placement)
      out->flags |= bits.pref;
  out->e1 = placement.x0;
  out->e2 = placement.y1;
  out->e3 = placement.x1;
  out->e4 = placement.y0;
}

namespace {
// Clamps one axis to 0 .. extent - size: with size 24 and extent 800, 790 becomes 776. A position
// that is not finite is centred first (388 here), because NaN would fail both comparisons below
// and be returned as it is.
float KeepAxis(float pos, float size, float extent) {
  if (!std::isfinite(pos))
    pos = extent / 2 - size / 2;
  // A parent smaller than the icon gives a limit of 0, not a negative one.
  const float most = extent - size > 0 ? extent - size : 0;
  return pos < 0 ? 0 : pos > most ? most : pos;
}
}  // namespace

bool StartMenuIconKeepOnScreen(float x, float y, float w, float h, float parentW, float parentH, FramePoint* pos) {
  pos->x = KeepAxis(x, w, parentW);
  pos->y = KeepAxis(y, h, parentH);
  // True when either axis was changed. NaN equals nothing, so a NaN input is reported as changed
  // too.
  return !(pos->x == x && pos->y == y);
}

void StartMenuIconTipFlags(float x, float y, float w, float h, float parentW, float parentH, uint32_t* anchor,
                           uint32_t* tip) {
  // The icon's centre is compared with the parent's; a tie counts as left and lower. The two
  // results take opposite sides: at x 700 with width 24 in a parent of 800, the centre 712 is
  // right of 400, so the anchor is LEFT and the tip RIGHT.
  const bool right = x + w / 2 > parentW / 2, upper = y + h / 2 > parentH / 2;  // y grows upward
  *anchor = (right ? TIP_ANCHOR_LEFT : TIP_ANCHOR_RIGHT) | (upper ? TIP_ANCHOR_BOTTOM : TIP_ANCHOR_TOP);
  *tip    = (right ? TIP_ANCHOR_RIGHT : TIP_ANCHOR_LEFT) | (upper ? TIP_ANCHOR_TOP : TIP_ANCHOR_BOTTOM);
}

// Picks the closest of near edge, far edge and centre for one axis, with 0 for the centre. With
// size 24 and extent 800, position 100 is 100 from the near edge and 288 from the centre, so
// nearFlag; position 300 is 88 from the centre, so 0.
uint32_t StartMenuIconAnchor(float pos, float size, float extent, uint32_t nearFlag, uint32_t farFlag) {
  auto dist = [](float d) { return d < 0 ? -d : d; };
  const float nearEdge = dist(pos), farEdge = dist(pos + size - extent);
  const float centre = dist(pos + size / 2 - extent / 2);
  const float edge   = nearEdge <= farEdge ? nearEdge : farEdge;
  // On a tie an edge wins over the centre, and the near edge over the far one.
  if (centre < edge)
    return 0;
  return nearEdge <= farEdge ? nearFlag : farFlag;
}
