#pragma once
// The mission HUD's rules that need no frame: the cut scene's bars and
// fades, the title labels' times and sub-texts, the status lines' records,
// clocks and layouts, the score boxes' and the score summary's layouts, the
// progress bars' values and spring, and the completion display's model,
// action and reward texts. Every value from the server passes through here
// first; values the frames could not use are made safe (and logged by the
// frames).
#include <cstdint>

#include "base/rtl/math.h"

// ---- cut scene ----
// The height of each letter-box bar for the root frame's size: half of
// H - W / 1.85, kept within H / 8 and H / 2.
float GmCineBarHeight(float rootWidth, float rootHeight);
// A fade's texture operation (0..15; anything else becomes 7) and time
// (negative, NaN or infinite seconds become 0).
uint32_t GmCineFadeOp(uint32_t mode);
float    GmCineFadeSeconds(float seconds);
// The placed children of the cut scene layer (frame y grows upward).
struct GmCineLayout {
  float    bar;                         // each bar's height
  MathRect bottomBar, topBar;           // {x, y, width, height}
  float    skipX, skipY;                // the skip button's origin
  float    countX, countY;              // the vote count's origin
  float    subtitleX, subtitleY;        // the subtitle's origin
  float    subtitleMaxWidth;            // measured within 0.8 w x bar
};
// w x h the frame's size, rootW x rootH the root's; the measured sizes of
// the skip button, the vote count and the subtitle.
GmCineLayout GmCineArrange(float w, float h, float rootW, float rootH, float skipW, float countW,
                           float countH, float subtitleW, float subtitleH);

// ---- title labels ----
enum : uint32_t {
  GM_LABEL_SUB_STYLE_LARGE = 8,  // a sub-text shown as large as a title
  GM_LABEL_SUB_STYLE_SMALL = 9,
  GM_LABEL_TIME_MAX        = 0xFFFF,  // seconds a packed time can hold
  GM_LABEL_MISSION_NONE    = 646,     // the mission that shows no name
};
// Show and fade times rounded to whole seconds and packed (show << 16) |
// fade; each is kept within 0..65,535 (NaN counts 0) so that neither can
// spill into the other.
uint32_t GmLabelPackTimes(float showSeconds, float fadeSeconds);
uint32_t GmLabelPackedShow(uint32_t packed);
uint32_t GmLabelPackedFade(uint32_t packed);
// A title's show time: the given seconds when above 0, else 4.
float    GmLabelShowTime(float seconds);
// The sub-text style of a created label.
uint32_t GmLabelSubStyle(bool hasSubText, bool subTextFlag);
// A label's vertical places in its frame of height H: the sub-text at the
// lower position, the text 12 above it, the pair centred.
void     GmLabelArrange(float height, float textH, float subH, float* textY, float* subY);
// Whether the map's name is shown: not for mission 646; on a game map only
// for map kinds 2, 14 and 18.
bool     GmLabelMapNameShown(uint32_t mission, bool gameMap, uint32_t mapKind);
// The sub-text id of the map kind (0: none); kind 4 (a guild hall) is text
// 510 with the guild's name and tag, shown large.
uint32_t GmLabelMapSubText(uint32_t mapKind);
enum : uint32_t {
  GM_LABEL_TEXT_GUILD    = 510,
  GM_LABEL_TEXT_ALLIANCE = 33061,
  GM_LABEL_MAP_KIND_GUILD_HALL = 4,
};

// ---- status lines ----
enum : uint32_t {
  GM_STATUS_TINT          = 0x01,
  GM_STATUS_BUTTON_0      = 0x02,  // text 1210, flashes in a countdown's last 30 s
  GM_STATUS_FLASHING      = 0x04,
  GM_STATUS_BUTTON_1      = 0x08,  // text 24, cancels the party's wait
  GM_STATUS_TIP_FRAME     = 0x10,
  GM_STATUS_BUTTON_2      = 0x40,  // text 63139
  GM_TIMER_NONE           = 0,
  GM_TIMER_COUNTDOWN      = 1,
  GM_TIMER_COUNTUP        = 2,
  GM_TIMER_MISSION        = 3,
  GM_TIMER_TYPES          = 4,
  GM_STATUS_FLASH_SECONDS = 30,
  GM_STATUS_LINE_REDIRECT = 1,
  GM_STATUS_LINE_WAIT     = 2,
  GM_STATUS_LINE_CLOCK    = 3,
};
// The line record (message 70 to a line): six words.
struct GmStatusLineRecord {
  uint32_t       clockSeconds;
  uint32_t       unused;
  uint32_t       flags;
  const wchar_t* text;  // coded; null or empty: no text
  uint32_t       timerType;
  uint32_t       lineId;
};
// The records of the three lines from their messages.
GmStatusLineRecord GmStatusRedirectLine(const wchar_t* text, bool button1, uint32_t clockSeconds);
GmStatusLineRecord GmStatusLeaderWaitLine(const wchar_t* text);
GmStatusLineRecord GmStatusPartyWaitLine(const wchar_t* text, uint32_t serverFlags, uint32_t lineId,
                                         uint32_t clockSeconds);
GmStatusLineRecord GmStatusClockLine(const wchar_t* text, uint32_t a, uint32_t b, bool outpost,
                                     uint32_t missionKind, bool partyWaiting, bool leader);
// A record as a line can apply it: an unknown timer type has no clock, a
// clock of seconds without a timer type is dropped, a countdown of 0
// seconds shows 0:00 (true when the record was changed).
bool GmStatusSanitize(GmStatusLineRecord* record);
// One clock step: e seconds elapsed (negative or non-finite counts 0); the
// mission clock's milliseconds are read for TIMER_MISSION.
double   GmStatusClockStep(uint32_t timerType, double t, double elapsed, uint32_t missionMs);
// The shown whole seconds of t, kept within 0..0x3FFFFF.
uint32_t GmStatusClockShown(double t);
// The flags after a clock refresh: flashing in a countdown with button 0 at
// 30 seconds or less.
uint32_t GmStatusClockFlags(uint32_t flags, uint32_t timerType, double t);
// The pane's layout from its lines' measured sizes (0 x 0: no line) in the
// order 1, 2, 3, and the score boxes' measured size.
struct GmStatusPaneLayout {
  bool     wide;
  bool     boxesShown;
  MathRect line[3];  // {x, y, width, height} of lines 1, 2 and 3
  float    band;
  MathRect boxes;
};
GmStatusPaneLayout GmStatusArrange(float w, float h, const float lineSize[3][2], const bool present[3], float boxW,
                                   float boxH);
void GmStatusMeasure(float availW, float availH, const float lineSize[3][2], const bool present[3],
                     float boxW, float boxH, float out[2]);

// ---- score boxes and score summary ----
enum : uint32_t {
  GM_SCORE_BOX_TEXT_LARGE = 0x01,
  GM_SCORE_BOX_CLOCK      = 0x02,
  GM_SCORE_BOX_TIP        = 0x04,
  GM_SCORE_BOXES          = 6,   // box ids 0..5
  GM_SCORE_ICONS          = 18,
  GM_SCORE_ICON_SIZE      = 52,
  GM_SCORE_RIGHT_HALF     = 1,
  GM_SCORE_LOWER_HALF     = 2,
  GM_SCORE_NARROW         = 4,
};
bool     GmScoreIconValid(uint32_t icon);
// The container's orientation flags from its centre in root coordinates.
uint32_t GmScoreContainerFlags(float centreX, float centreY, float rootW, float rootH, float w, float h);
// The origin of a box of height boxH (box id 0..5) in a container of w x h.
void     GmScoreBoxOrigin(uint32_t flags, float w, float h, uint32_t boxId, float boxH, float* x, float* y);
void     GmScoreContainerMeasure(float availW, float availH, float out[2]);
// The box's value element beside an icon: its left edge from the margins'
// left, the box's width and the element's width.
float    GmScoreValueLeft(float w, float left, float valueW, bool tip);
// The box's height from its parts' heights (0: missing).
float    GmScoreBoxHeight(bool title, float titleH, bool value, float valueH, bool icon);
// The summary's flash: side 0 (A) or 1 (B), the side's text rectangle.
void     GmScoreFlashPlace(uint32_t side, const MathRect& text, float* x, float* y, float* size);
// The summary's layout: the single line h4 over the two sides.
void     GmScoreSummaryArrange(float w, float h4, float sideAH, float sideBH, MathRect out[3]);

// ---- progress ----
enum : uint32_t {
  GM_PROGRESS_SCALE          = 2048,
  GM_PROGRESS_SMOOTH_MISSION = 467,
  GM_PROGRESS_HORIZONTAL     = 0,
  GM_PROGRESS_VERTICAL       = 1,
};
// A value (0..1; NaN 0) on the bar's scale of 2,048.
uint32_t GmProgressFixed(float value);
// One spring step toward target over dt seconds (smoothing time 0.5 s).
void     GmProgressSpring(float* shown, float* velocity, float target, float dt);
// An item's origin in the pane of w x h: wider than tall stacks horizontal
// items (3 apart) up from the bottom in the lower half, else down from the
// top, at the left or the right edge; otherwise standing items run (2
// apart) from the left or the right edge at the bottom or the top. before:
// the main-axis extent of the items before it with their gaps.
void     GmProgressItemOrigin(float w, float h, bool lowerHalf, bool leftHalf, float before, float itemW,
                              float itemH, float* x, float* y);
void     GmProgressBarMeasure(uint32_t orientation, float availW, float availH, float out[2]);

// ---- completion display ----
enum : uint32_t {
  GM_COMPLETE_QUEST         = 0x10000150,
  GM_COMPLETE_QUEST_POSTED  = 0x10000151,
  GM_COMPLETE_MEDAL         = 0x10000152,
  GM_COMPLETE_NON_MEDAL     = 0x10000153,
  GM_COMPLETE_PROGRESS      = 0x10000154,
  GM_COMPLETE_MODELS        = 6,  // A..F as 0..5
  GM_COMPLETE_MODEL_NONE    = 6,
  GM_COMPLETE_PRIMARY       = 0x01,
  GM_COMPLETE_SECONDARY     = 0x02,
  GM_REWARD_SIMPLE          = 4,
};
struct GmCompletionChoice {
  uint32_t model;   // 0..5, GM_COMPLETE_MODEL_NONE: the texts only
  uint32_t action;
  bool     postRewards;
};
// The model and action of a completion message; world is the current
// mission's world index, missionMode the party's mode; medal and the flags
// only for their messages. Unlisted worlds and medals give no model.
GmCompletionChoice GmCompletionChoose(uint32_t msg, uint32_t world, bool missionMode, uint32_t medal,
                                      uint32_t heldFlags, uint32_t gainedFlags);
// The text of a simple reward {a1, a2, a3} and the amounts it takes as
// parameters 1, 2, 3 (params[0..*count), a1 first, zeros left out).
uint32_t GmRewardSimpleText(uint32_t a1, uint32_t a2, uint32_t a3, uint32_t params[3], uint32_t* count);
