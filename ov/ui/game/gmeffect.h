#pragma once
// The effects and upkeep bars: what affects an agent (skill effects, morale,
// a counter, the mission status) and what it upholds on others, as a grid
// of icons sorted by group that fills from the screen corner nearest the
// bar. The rules that need no frame and the frame procedures. Game thread
// only.
#include <cstdint>

#include "engine/frame/frame.h"

enum : uint32_t {
  GM_EFFECT_STYLE_UPKEEP    = 0x2000,
  GM_EFFECT_STYLE_FILL      = 0x1000,  // measure answers the size given; relative fly-ins
  GM_EFFECT_STYLE_ICON_1300 = 0x4000,
  GM_EFFECT_CODE_MISSION    = 1,
  GM_EFFECT_CODE_COUNTER    = 2,
  GM_EFFECT_CODE_MORALE     = 3,
  GM_EFFECT_CODE_SKILL      = 4,          // + skill id
  GM_EFFECT_CODE_UPKEEP     = 0x1000004,  // + buff id
  GM_EFFECT_CODE_TERM       = 0x2000004,  // codes from here are no icons
  GM_EFFECT_IDS             = 0x1000000,
  GM_EFFECT_GROUP_NONE      = 14,
  GM_EFFECT_MISSION_SKILL   = 1912,
  GM_EFFECT_PREF_NO_TIPS    = 51,  // flag preference: no effect tips
  // Messages.
  GM_EFFECT_MSG_AGENT       = 70,  // bar: data the agent id itself
  GM_EFFECT_MSG_ICON_SIZE   = 71,  // bar: const float*
  GM_EFFECT_ICON_MSG_FLY_IN = 70,
  GM_EFFECT_ICON_MSG_DOCK   = 71,  // data: the dock flags themselves
  GM_EFFECT_ICON_MSG_ADD    = 72,  // skill icon: const BuffTarget*
  GM_EFFECT_NOTIFY_ACTIVATE = 6,
  GM_EFFECT_NOTIFY_REMOVE   = 7,
  GM_EFFECT_DOCK_RIGHT      = 1,
  GM_EFFECT_DOCK_LOW        = 2,
  GM_EFFECT_DOCK_VERTICAL   = 4,
};
inline constexpr float GM_EFFECT_ICON_SIZE = 52.0f;

// ---- rules ----
// The sort group of an icon by its code and, for skills, the skill's type;
// GM_EFFECT_GROUP_NONE for a skill type of 0 or 30 and more.
uint32_t GmEffectSortGroup(uint32_t code, uint32_t skillType);
// Where an icon of the group goes among the bar's icons (groups in child
// order, the icon itself left out): the index of the first with a greater
// group, or count.
uint32_t GmEffectInsertionIndex(const uint32_t* groups, uint32_t count, uint32_t group);

// The dock flags from the bar's centre, size and the root's size.
uint32_t GmEffectDockFlags(float centreX, float centreY, float width, float height, float rootWidth, float rootHeight);
// The tip placement words of an icon for the dock flags.
void GmEffectTipPlacement(uint32_t dockFlags, uint32_t* first, uint32_t* second);

// The icon grid: the edge of each icon (at least 1), and the position of
// icon i from the bar's bottom-left corner.
struct GmEffectGrid {
  float    size;
  uint32_t perLine, lines;  // each at least 1
  bool     vertical;
};
GmEffectGrid GmEffectGridFor(float width, float height, float iconSize);
void         GmEffectGridPlace(const GmEffectGrid& grid, float width, float height, uint32_t dockFlags, uint32_t index,
                               float* x, float* y);
// The size the bar needs for count icons (without style 0x1000).
void GmEffectGridMeasure(const GmEffectGrid& grid, uint32_t count, float* width, float* height);

// A timed effect's dimming and blinking: dimmed to 0.25 once it runs out,
// blinking from 2 to 4 seconds before, quicker towards the end.
struct GmEffectTimer {
  float total = 0, elapsed = 0, duration = 0, blinkNext = 0;
  float opacity = 1;
  bool  running = false;
};
// Starts with a duration; false (ignored) unless it exceeds the time left
// or it is no number.
bool GmEffectTimerStart(GmEffectTimer* t, float seconds);
// Advances; true when the opacity changed.
bool GmEffectTimerStep(GmEffectTimer* t, float seconds);

// The instances of one skill's effect on an agent, kept by level.
struct GmEffectInstance {
  uint32_t buffId, sourceAgent;
  int32_t  level;
};
enum : uint32_t { GM_EFFECT_INSTANCES_MAX = 64 };
struct GmEffectInstances {
  uint32_t         count = 0;
  GmEffectInstance items[GM_EFFECT_INSTANCES_MAX];
};
// Adds an instance before the first of at least its level; a buff id held
// already is replaced (its old entry removed first). False when full.
bool    GmEffectInstanceAdd(GmEffectInstances* list, const GmEffectInstance& inst);
// Sets the level of the first instance of the buff id; false when none.
bool    GmEffectInstanceExtend(GmEffectInstances* list, uint32_t buffId, int32_t level);
// Removes the last instance of the buff id; false when none.
bool    GmEffectInstanceRemove(GmEffectInstances* list, uint32_t buffId);
// The level shown: the last instance's, less 100 above 99; 0 without.
int32_t GmEffectShownLevel(const GmEffectInstances& list);

// The morale icon: image 0 above 100, 1 below; the percentage shown; none
// at 100 and at 0 (no morale reported).
struct GmEffectMorale {
  bool     shown;
  uint32_t image;
  int32_t  percent;
};
GmEffectMorale GmEffectMoraleFor(uint32_t morale);

// ---- frames ----
int GmEffectSkillProc(const FrameMsgHdr* hdr, void* data, void* result);
int GmEffectUpkeepProc(const FrameMsgHdr* hdr, void* data, void* result);
int GmEffectMoraleProc(const FrameMsgHdr* hdr, void* data, void* result);
int GmEffectCounterProc(const FrameMsgHdr* hdr, void* data, void* result);
int GmEffectMissionProc(const FrameMsgHdr* hdr, void* data, void* result);
