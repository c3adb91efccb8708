#pragma once
// The damage monitor: a heads-up pane listing the skills that just hurt the
// player's character, one row per skill (its icon, name and repeat count);
// and its rules: which row a skill's hit goes to, how many rows survive a
// shrink, a row's ageing and fading, its side of the screen.

#include <cstdint>

#include "engine/frame/frame.h"

// A hit (the character view's damage broadcast, AV_MSG_DAMAGE_NUMBER), and
// what a row keeps.
struct GmDmgRecord {
  int32_t amount;  // health lost
  int32_t skill;   // 0: none (an empty row)
};

// The pane (the game view's "DamageMonitor"); its rows, created with a
// GmDmgRecord.
int GmDmgMonitorProc(const FrameMsgHdr* hdr, void* data, void* result);
int GmDmgMonitorEntryProc(const FrameMsgHdr* hdr, void* data, void* result);
// The rows' control messages.
enum : uint32_t {
  GM_DMG_ROW_MSG_RESET  = 70,  // count 1, count hidden
  GM_DMG_ROW_MSG_AGE    = 71,  // result: float
  GM_DMG_ROW_MSG_RECORD = 72,  // result: GmDmgRecord
  GM_DMG_ROW_MSG_REPEAT = 73,  // count + 1, shown
  GM_DMG_ROW_MSG_SHOW   = 74,  // data: GmDmgRecord
};
enum : int32_t { GM_DMG_CHILD_LIST = 0, GM_DMG_ROW_ICON = 0, GM_DMG_ROW_NAME = 1, GM_DMG_ROW_COUNT = 2 };
enum : uint32_t { GM_DMG_TEXT_COUNT = 55319, GM_DMG_TEXT_TITLE = 51742 };
// The key tracks of a row's icon (its pop), as the effect floater takes them.
struct GmTrackKey;
struct GmTrackPointKey;
void GmDmgIconTracks(const GmTrackKey** alpha, uint32_t* alphaCount, const GmTrackPointKey** position,
                     uint32_t* positionCount, const GmTrackKey** scale, uint32_t* scaleCount);

struct GmDmgRow {
  int32_t skill;  // 0: an empty row, free for reuse
  float   age;    // seconds since the row was last set
};

enum GmDmgPlace : uint32_t {
  GM_DMG_IGNORE,    // no skill, or a skill id beyond the table
  GM_DMG_REPEAT,    // the row of the same skill: amount summed, count + 1
  GM_DMG_REUSE,     // the first empty row: reset and set
  GM_DMG_CREATE,    // a new row at the end
  GM_DMG_TAKEOVER,  // the oldest row (the earlier on a tie): reset and set
};
struct GmDmgChoice {
  GmDmgPlace place;
  uint32_t   row;  // for REPEAT, REUSE and TAKEOVER
};

// A row's height for a text line height.
float GmDmgRowHeight(float lineHeight);
// Where a hit of the skill goes among the rows, in a pane of the height.
GmDmgChoice GmDmgChooseRow(const GmDmgRow* rows, uint32_t count, int32_t skill, float paneHeight, float rowHeight);
// The rows that survive the pane's arrange: at most height / rowHeight + 1.
uint32_t GmDmgRowsKept(uint32_t count, float paneHeight, float rowHeight);
// Amounts of repeated hits, summed without overflow.
int32_t GmDmgAddAmount(int32_t a, int32_t b);

// A row's ageing by a frame's seconds.
struct GmDmgAgeing {
  float age;
  bool  fade;   // a fade from 1 to 0 over 0.25 s is requested
  bool  empty;  // the row becomes empty (its opacity below 0.05)
};
// playerDead: the player does not observe and the controlled character is
// dead (no controlled character counts as alive); hovered: the mouse is on
// the row's icon.
// No controlled character counts as alive.
bool GmDmgPlayerDead(bool observer, bool hasControlled, uint32_t healthFlags);
GmDmgAgeing GmDmgAge(float age, float seconds, bool playerDead, bool hovered, float opacity);
// The row is on the right side: mirrored.
bool GmDmgOnRight(float rowWidth, float originX, float rootWidth);
