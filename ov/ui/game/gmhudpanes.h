#pragma once
// The heads-up panes of the weapon sets, the experience and the match-up:
// the rules that need no frame (the weapon bar's layout, key glyph cells,
// highlight ramp, hit test and cycling; the level bar's fill, layout bits,
// measure and hint placement; the match-up's circle, order and delays) and
// the frame procedures. Game thread only.
#include <cstdint>

#include "engine/frame/frame.h"

enum : uint32_t {
  GM_WEAPON_SETS            = 4,
  GM_WEAPON_PREF_FIRST      = 13,  // flag preferences 13..16: the set's slot shown
  GM_WEAPON_KEY_COMMAND     = 129,  // key commands 129..132 switch to sets 1..4
  GM_WEAPON_KEYS            = 117,  // the key remap table; 117 = unbound
  GM_WEAPON_GLYPH_NONE      = 24,
  GM_WEAPON_GLYPHS_PER_ROW  = 5,
  GM_WEAPON_SLOT_CODE0      = 0x10000000,
  GM_LEVEL_PREF_HINT        = 49,
  GM_MATCH_TEAM_COLOR_NONE  = 7,    // the colour used for a party without one
};
constexpr float GM_WEAPON_ICON_UNITS  = 52.0f;
constexpr float GM_WEAPON_LABEL_UNITS = 24.0f;
constexpr float GM_WEAPON_GLYPH_CELL  = 0.1875f;
constexpr float GM_WEAPON_DIM         = 0.75f;  // an inactive slot's highlight

// ---- weapon bar ----
struct GmWeaponLayout {
  uint32_t columns, rows;
  float    size;  // a slot's edge
};
// Columns 1, 2 or 4 by the aspect nearest c * c / 4 (ties keep the fewer);
// slots overlap by a quarter. No height: 4 columns of size 0.
GmWeaponLayout GmWeaponBarLayout(float width, float height);
// The n-th present slot's bottom-left corner from the bar's bottom-left
// corner (slot 0 top left).
void GmWeaponBarSlotOrigin(const GmWeaponLayout& layout, float height, uint32_t n, float* x, float* y);
void GmWeaponBarMeasure(const GmWeaponLayout& layout, float* width, float* height);
// The glyph cell of a key index (117: unbound) and the cell's texture
// offset (its scale is GM_WEAPON_GLYPH_CELL).
uint32_t GmWeaponKeyGlyph(uint32_t keyIndex);
void     GmWeaponGlyphOffset(uint32_t glyph, float* u, float* v);
// The highlight after dt seconds: up to 1 for the active set, down to 0.75
// otherwise, 2 per second.
float GmWeaponHighlightStep(float highlight, bool active, float seconds);
// The slot model's transform for highlight t and slot size w x h: the
// offset, the uniform scale and the colour's alpha.
struct GmWeaponSlotDraw {
  float    x, y, scale;
  uint32_t alpha;
};
GmWeaponSlotDraw GmWeaponHighlightDraw(float highlight, float width, float height);
// Whether the point (from the slot's corner) lies strictly inside the
// highlighted icon's square centred in the slot's 52 x scale square.
bool GmWeaponSlotHit(float x, float y, float highlight, float scale);
// The set cycling steps to from the active one (0..3; any other is taken as
// 0): by +1 (forward) or -1, modulo 4, to the first set whose slot is shown
// (bit n of shownMask), else back to the start.
uint32_t GmWeaponBarCycle(int32_t activeSet, bool forward, uint32_t shownMask);

// ---- level progress bar ----
// The progress control's maximum and value for the experience within its
// step [start, end]; an end of 0xFFFFFFFF (the curve's top) is a full bar;
// an experience outside the step is clamped to it.
void GmLevelProgressFill(uint32_t experience, uint32_t start, uint32_t end, uint32_t* maximum, uint32_t* value);
enum : uint32_t {
  GM_LEVEL_VERTICAL   = 1,
  GM_LEVEL_LOWER_HALF = 2,
  GM_LEVEL_RIGHT_HALF = 4,
};
// The layout bits of the bar's rectangle (y grows upward) in its parent.
uint32_t GmLevelProgressBits(float x, float y, float width, float height, float parentWidth, float parentHeight);
void     GmLevelProgressMeasure(float width, float height, float* outWidth, float* outHeight);
// The hint button's place beside the bar (facing the screen's centre) and
// its width (limited to the bar's width unless vertical).
void GmLevelHintPlace(uint32_t bits, float width, float height, float buttonWidth, float buttonHeight, float* x,
                      float* y, float* outWidth);

// ---- match-up display ----
float GmMatchRadius(uint32_t teams);
// Panel n's centre of the display's w x h (n = 0 straight above the centre,
// the others clockwise).
void  GmMatchPanelCentre(uint32_t n, uint32_t teams, float width, float height, float* x, float* y);
// Panel n's start delay in seconds.
float GmMatchDelay(uint32_t n, uint32_t teams);
// The panels' order: ranked teams first by rank ascending, unranked (0)
// last, equal keys in their given order. order receives indices into ranks.
void  GmMatchOrder(const uint32_t* ranks, uint32_t count, uint32_t* order);

// ---- frame procedures ----
int GmWeaponSlotProc(const FrameMsgHdr* hdr, void* data, void* result);
int GmMatchProc(const FrameMsgHdr* hdr, void* data, void* result);
int GmMatchTeamProc(const FrameMsgHdr* hdr, void* data, void* result);
// GmMatchShow is declared with the game view's windows: the match-up of
// the current game's teams (more than one, each with a party) under the
// parent as child 0 on a game map of mission kind 3, 12 or 16.
// The match-up of these teams under the parent (child 0): those with a
// party, when more than one has.
void GmMatchShowTeams(FrameId parent, const uint32_t* teams, uint32_t count);
