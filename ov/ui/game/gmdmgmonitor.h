#pragma once
// The damage monitor's rules: which row a skill's hit goes to, how many
// rows survive a shrink, a row's ageing and fading, its side of the screen.
// The pane's frames are not built yet; these rules are.

#include <cstdint>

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
