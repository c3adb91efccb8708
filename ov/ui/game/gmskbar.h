#pragma once
// The skill bar: eight hot-key slots of one agent (the player's, a hero's or
// the deck builder's), docked to a screen edge. The rules that need no frame
// (layout, edge, frame art, the placement of a dropped skill, the recharge
// shown, the key label) and the frame procedures. Game thread only.
#include <cstdint>

#include "engine/frame/frame.h"

enum : uint32_t {
  GM_SKBAR_SLOTS = 8,
  // Bar styles.
  GM_SKBAR_STYLE_ART            = 0x8000,   // draw the frame art
  GM_SKBAR_STYLE_OWN            = 0x4000,   // key labels, clicks use skills
  GM_SKBAR_STYLE_DECK_BUILDER   = 0x2000,   // slots open the deck builder
  GM_SKBAR_STYLE_TIPS_ALWAYS    = 0x1000,   // tips despite flag preference 52
  GM_SKBAR_STYLE_ONE_ROW        = 0x10000,  // always one row of eight
  GM_SKBAR_SLOT_STYLES          = 0x7000,   // passed on to the slots
  GM_SKBAR_EDGES                = 4,        // 0 bottom, 1 left, 2 right, 3 top
  GM_SKBAR_EDGE_UNSET           = 4,
  GM_SKBAR_TYPES                = 2,        // 0 locked (game map), 1 unlocked (outpost)
  GM_SKBAR_TYPE_UNSET           = 2,
  GM_SKBAR_PREF_NO_TIPS         = 52,       // flag preference: no skill-bar tips
  // Messages.
  GM_SKBAR_MSG_ICON_SIZE        = 70,  // result: float[2], slot 0's size
  GM_SKBAR_MSG_AGENT            = 71,  // data: const uint32_t* (below 0x10000: the id itself)
  GM_SKSLOT_MSG_AGENT           = 70,  // the same
  GM_SKSLOT_MSG_MODE            = 71,  // data: const GmSkBarMode*
  // Drags.
  GM_MOUSE_OP_DRAG_SKILL        = 8,
  GM_SKBAR_DROP_EFFECT_ACCEPT   = 3,
  GM_SKBAR_DROP_EFFECT_REMOVE   = 5,  // the view's answer: dropped off the bar in an outpost
  // Key commands 164..171 use skills 1..8; the key map has 117 keys.
  GM_SKBAR_KEY_COMMAND_FIRST    = 164,
  GM_SKBAR_KEYS                 = 117,
  GM_SKBAR_TEXT_REMOVED         = 72196,  // "{skill} was removed"
  GM_SKBAR_LINKED_FLAG          = 0x400000,
  GM_SKBAR_REMOVED_NOTICE_FLAG  = 0x80000,
};

struct GmSkBarMode {
  uint32_t edge, type;
};
// The drag record of a skill is GmSkDragData {skill, agent, hot key} (8: from
// a skill list; ov/ui/game/controls/gmctl.h).

// ---- rules ----
struct GmSkBarLayout {
  uint32_t columns, rows;
  float    iconSize;
};
// The columns and icon size for the available size: one column of eight up
// to the aspect 0.3125, two columns up to 1.25, four up to 5, else one row
// (ties keep the fewer columns); no height gives 8 columns of size 0.
GmSkBarLayout GmSkillBarLayout(float width, float height, bool oneRow);
// The slot's rectangle {x, y, size} from the bar's bottom-left corner (slot
// 0 top left, then rightward and downward).
void GmSkillBarSlotOrigin(const GmSkBarLayout& layout, float height, uint32_t slot, float* x, float* y);
// The edge the bar docks to from its rectangle and its parent's size.
uint32_t GmSkillBarEdge(float x, float y, float width, float height, float parentWidth, float parentHeight);

// A row of the frame art table [type][edge].
struct GmSkBarArt {
  uint32_t    fileId;
  const char* path;
  float       left, bottom, right, top;  // outsets beyond the slot area
  int32_t     tipX, tipY;
  uint32_t    mirror;  // 1 swap left and right, 2 swap bottom and top
};
const GmSkBarArt& GmSkillBarArt(uint32_t type, uint32_t edge);
// The art rectangle for the bar's client rectangle (mirrored corners swapped).
void GmSkillBarArtRect(uint32_t type, uint32_t edge, const float client[4], float out[4]);

// The recharge a slot shows from the client's milliseconds (0 ready,
// 0x7FFFFFFF without end) and the skill row's recharge seconds.
struct GmSkBarRecharge {
  float remaining, total;
};
GmSkBarRecharge GmSkillBarRecharge(bool hasSkill, uint32_t milliseconds, uint32_t rowRechargeSeconds);
// The first key of the 117-entry remap table bound to command 164 + hot key;
// 117 for none.
uint32_t GmSkillBarKeyLabel(const uint32_t* remap, uint32_t hotKey);

// The copies of a skill dropped from a list that the agent may hold: the
// controlled agent its learned count (one in the all-skills missions and,
// listed, in a sealed deck), a hero one when the account unlocked it.
struct GmSkAllowedInput {
  bool     controlled, hero;
  uint32_t learned;
  bool     allSkillsMission;
  bool     sealedDeck;  // a sealed-deck mission with a seed
  bool     listedInDeck;
  bool     unlocked;  // the account's unlocked skills hold it (heroes)
};
uint32_t GmSkillBarAllowedCopies(const GmSkAllowedInput& in);
// The linked skill a list drop places instead (flag 0x400000 with a linked
// skill; 3068 places 411).
uint32_t GmSkillBarLinkedSkill(uint32_t skill, uint32_t flags, uint32_t relatedSkill);

// The placement of skill s from a list on hot key k: the hot keys to clear
// (in order) and the copy set into k. Copies of 8 and more on the bar (the
// server's numbers) are not counted.
struct GmSkPlacement {
  uint32_t clearCount;
  uint32_t clear[GM_SKBAR_SLOTS];
  uint32_t copy;
  bool     moved;  // every allowed copy was on the bar: copy 0 moved to k
  bool     placed;
};
// conflicts: ConstSkillGetHotKeyConflicts's mask for (s, k, skills), read
// only when the skill is not moved.
GmSkPlacement GmSkillBarPlace(uint32_t skill, uint32_t hotKey, uint32_t allowed, const uint32_t skills[GM_SKBAR_SLOTS],
                              const uint32_t copies[GM_SKBAR_SLOTS], uint32_t conflicts);

// ---- frames ----
int GmSkillSlotProc(const FrameMsgHdr* hdr, void* data, void* result);
