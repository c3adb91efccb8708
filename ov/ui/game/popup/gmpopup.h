#pragma once
// The pop-up panels' rules that need no frame: the notice blurb's lines and
// bullets, the display times of notify texts, hints and unlock blurbs, the
// notify texts' waiting bound, the hint's picture side, the unlock kinds'
// texts, the promotion notice's feature, texts and countdown, and the
// performance pane's figures line.
#include <cstdint>

// Whether a file id from a server names an archive file (1 to 65280^2):
// others have no name.
bool GmPopupFileIdIsValid(uint32_t fileId);

// ---- notice blurb ----
enum : uint32_t {
  GM_NOTICE_HEADING = 1,  // heading style, no bullet
  GM_NOTICE_REPLACE = 2,  // the earlier lines go first
  // The blurb keeps the newest lines only.
  GM_BLURB_MAX_LINES = 50,
  GM_BLURB_SOUND = 144773,
  GM_BLURB_TITLE = 733,
};
constexpr float GM_BLURB_DISPLAY_SECONDS = 21.0f;
constexpr float GM_BLURB_MAX_WIDTH       = 500.0f;
constexpr float GM_POPUP_FADE_SECONDS    = 1.0f;

// What adding a notice to a list of `lines` lines does.
struct GmBlurbAdd {
  bool     removeAll;     // every line goes first (a clear pending, or a replacing notice)
  uint32_t removeOldest;  // then this many of the oldest lines, to stay within the bound
  bool     soundPending;  // the list was empty: the next show plays the notice sound
  uint32_t firstBullet;   // the value for the first line's bullet (1: shown) once the line is added
};
GmBlurbAdd GmBlurbPlanAdd(uint32_t lines, bool clearPending, uint32_t flags);
// The panel's measured width for an available width.
float GmBlurbMeasureWidth(float available);

// ---- notify text ----
enum : uint32_t {
  // Waiting texts kept by a queue; the oldest waiting one goes first.
  GM_NOTIFY_TEXT_MAX_WAITING = 16,
  GM_NOTIFY_TEXT_TITLE       = 51771,
};
// The display time after a show: one more second each show, at least 4.
float    GmNotifyTextShowSeconds(float seconds);
// How many waiting texts go before one more is queued.
uint32_t GmNotifyTextDropCount(uint32_t waiting);

// ---- hint panel ----
enum : uint32_t {
  GM_HINT_NUMBER_NONE  = 18,
  GM_HINT_SLOT_FIRST   = 6,  // hint numbers 6..13 name the skill bar's slots 0..7
  GM_HINT_SLOTS        = 8,
  GM_HINT_SHOWN_MSG    = 0x1000019A,
};
constexpr float GM_HINT_PICTURE = 96.0f, GM_HINT_SKILL = 64.0f, GM_HINT_GAP = 4.0f;
// The skill bar slot a hint number names; false for the others.
bool  GmHintSkillSlot(uint32_t number, uint32_t* slot);
float GmHintSecondsFromMs(uint32_t milliseconds);
// The time from the start of the fade-in to the fade-out.
float GmHintTimerSeconds(float displaySeconds);
// The picture sits on the left while the panel's centre is left of the
// screen's.
bool  GmHintPictureOnLeft(float centreX, float screenWidth);
// The panel's size from the picture's side (0: none) and the text's size.
void  GmHintMeasure(float picture, float textWidth, float textHeight, float out[2]);

// ---- unlock blurb ----
enum : uint32_t {
  GM_UNLOCK_HERO    = 0,
  GM_UNLOCK_CUSTOM  = 1,
  GM_UNLOCK_MISSION = 2,
  GM_UNLOCK_SKILL   = 3,
  GM_UNLOCK_TYPES   = 4,
  GM_UNLOCK_CHAT_CHANNEL = 10,
};
constexpr float GM_UNLOCK_MIN_SECONDS = 6.0f;
struct GmUnlockKind {
  uint32_t header;       // text id
  uint32_t chat;         // text id of the chat line
  int32_t  pictureChild; // child code of the picture
  float    picture[2];   // its size
};
// Null for an unknown type.
const GmUnlockKind* GmUnlockGetKind(uint32_t type);
// The display time from the description's (0 without a description).
float GmUnlockDisplaySeconds(float descriptionSeconds);
// Fade-in and display time: when the fade-out starts after the show.
float GmUnlockTimerSeconds(float displaySeconds);

// ---- promotion notice ----
enum : uint32_t {
  GM_PROMO_TYPE_PLAIN     = 0,
  GM_PROMO_TYPE_TIMED     = 1,
  GM_PROMO_TYPE_COUNTDOWN = 2,
  GM_PROMO_TYPES          = 3,
  GM_PROMO_ROWS           = 10,
  GM_PROMO_FEATURE_FIRST  = 78,
  GM_PROMO_FEATURE_LAST   = 97,
  GM_PROMO_FEATURE_NONE   = 132,
  // A feature code c stands for account feature c - 11.
  GM_PROMO_FEATURE_OFFSET = 11,
  GM_PROMO_ROOT_DIALOG_MSG = 0x1000017E,
};
// What the link of a feature does: retailer addresses (79 two, 81 one), or
// the root frame's dialog (none).
uint32_t    GmPromotionLinkAddresses(uint32_t feature);
const char* GmPromotionLinkAddress(uint32_t feature, uint32_t index);  // null past the count

struct GmPromoRow {
  uint32_t name, number, link;
};
// Null from GM_PROMO_ROWS on (the server's value).
const GmPromoRow* GmPromotionGetRow(uint32_t promotion);
// The first feature code whose account feature the account holds; NONE when
// it holds none.
uint32_t GmPromotionPickFeature(bool (*holds)(uint32_t accountFeature, void* user), void* user);

// A text to build: text id with its parameters; a parameter is a number, a
// text id, the date of a time (seconds since 1970) or a time left in
// seconds: hours and minutes (text 59835 of the hours' and the minutes'
// texts, as the system's other durations), or seconds below a minute (text
// 1635 of the number and the unit's text).
enum : uint32_t {
  GM_PROMO_ARG_NUMBER = 0,
  GM_PROMO_ARG_TEXT   = 1,
  GM_PROMO_ARG_DATE   = 2,
  GM_PROMO_ARG_HOURS  = 3,
  GM_PROMO_ARG_SECONDS = 4,
};
enum : uint32_t {
  GM_PROMO_TEXT_HOURS = 59835,
  GM_PROMO_TEXT_HOURS_UNIT = 1638,
  GM_PROMO_TEXT_MINUTES_UNIT = 1637,
  GM_PROMO_TEXT_SECONDS = 1635,
  GM_PROMO_TEXT_SECONDS_UNIT = 1636,
};
struct GmPromoArg {
  uint32_t param, kind, value;
};
struct GmPromoPart {
  uint32_t   text;
  uint32_t   argCount;
  GmPromoArg args[4];
};
struct GmPromoPlan {
  uint32_t    partCount;
  GmPromoPart parts[3];
};
struct GmPromoState {
  uint32_t type, feature, promotion, startTime, flag;
  float    seconds;
};
// The text for the state (its promotion a row's).
void GmPromotionPlan(const GmPromoState& state, GmPromoPlan* out);
// The seconds left after a step; whether the countdown goes on.
float GmPromotionStep(float seconds, float elapsed);
bool  GmPromotionCounts(uint32_t type, float seconds);
// The plan as text, "id[param=value,...]+id[...]" (numbers #n, texts @n,
// dates Dn, nested texts as their own id[...]): the tests' form.
void  GmPromotionFormat(const GmPromoPlan& plan, char* out, uint32_t size);

// ---- performance pane ----
enum : uint32_t {
  GM_PERF_TEXT = 1115,
  GM_PERF_SERIES = 5,
};
struct GmPerfSeries {
  const wchar_t* name;
  uint32_t       color;
};
extern const GmPerfSeries kGmPerfSeries[GM_PERF_SERIES];
// The figures line's three numbers from the two graphics counters and the
// two network rates.
void GmPerfFigures(uint32_t frameCounter, uint32_t drawCounter, uint64_t rate1, uint64_t rate0, uint32_t out[3]);
// A graph sample from the five sound statistics (the memory one in bytes).
void GmPerfSample(const uint32_t stats[GM_PERF_SERIES], uint32_t out[GM_PERF_SERIES]);
