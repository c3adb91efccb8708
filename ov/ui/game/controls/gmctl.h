#pragma once
// The game controls: the skill image (one skill icon in its type frame with
// its state overlays), the skill stat and the selection highlight, with the
// shared skill icon texture cache behind them; the item image and its
// tooltips, the colour picker, the 3-D doll, the credits and the game edit
// box. The procedures the creation pages already call (doll, item image,
// colour picker) are declared with their first messages in game.h. Game
// thread only.

#include <cstdint>

#include "engine/frame/frame.h"
#include "engine/gr/gr.h"
#include "ov/ui/game/game.h"
struct ConstSkill;

namespace Controls {
class TextureCache;
}

// ---- skill image ----
enum : uint32_t {
  // Draw the type-coloured frame (and give the duration bar the type colour).
  GM_CTL_SKILL_IMAGE_STYLE_TYPE_FRAME                  = 0x1000,
  // Show failed requirements and follow the events that change them.
  GM_CTL_SKILL_IMAGE_STYLE_WARN_ON_FAILED_REQUIREMENTS = 0x2000,
};
// Control messages of the skill image (payloads in brackets).
enum : uint32_t {
  GM_SKILL_IMAGE_MSG_CAPTURE      = 70,  // -
  GM_SKILL_IMAGE_MSG_ICON_MODEL   = 71,  // result: GmSkillImageIconModel*
  GM_SKILL_IMAGE_MSG_AGENT        = 72,  // agent id
  GM_SKILL_IMAGE_MSG_CHARGE       = 73,  // const GmSkillImageCharge* or none
  GM_SKILL_IMAGE_MSG_CHARGE_TIMER = 74,  // const float* countdown (must be given)
  GM_SKILL_IMAGE_MSG_MARK         = 75,  // flag
  GM_SKILL_IMAGE_MSG_DESATURATED  = 76,  // flag
  GM_SKILL_IMAGE_MSG_DURATION     = 77,  // const GmSkillImageTime* or none
  GM_SKILL_IMAGE_MSG_DISALLOWED   = 78,  // flag
  GM_SKILL_IMAGE_MSG_HIGHLIGHT    = 79,  // flag
  GM_SKILL_IMAGE_MSG_KEY          = 80,  // key code (GM_SKILL_IMAGE_NO_KEY: none)
  GM_SKILL_IMAGE_MSG_HOVER        = 81,  // flag
  GM_SKILL_IMAGE_MSG_ACTIVE       = 82,  // flag
  GM_SKILL_IMAGE_MSG_MARK_OTHER   = 83,  // flag
  GM_SKILL_IMAGE_MSG_RECHARGE     = 84,  // const GmSkillImageTime* or none
  GM_SKILL_IMAGE_MSG_SELECTED     = 85,  // flag
  GM_SKILL_IMAGE_MSG_STANDBY      = 86,  // flag
  GM_SKILL_IMAGE_MSG_SKILL        = 87,  // skill id (0: none)
};
// Flags are passed as the payload pointer's value (null: off).
inline void* GmSkillImageFlag(bool on) { return reinterpret_cast<void*>(uintptr_t(on ? 1 : 0)); }
enum : uint32_t {
  GM_SKILL_IMAGE_NO_KEY        = 117,
  GM_SKILL_IMAGE_EMPTY_ICON    = 265559,
  GM_SKILL_IMAGE_FRAMES_ART    = 265556,
  GM_SKILL_IMAGE_NOTIFY_CLOCK  = 6,  // the recharge clock ran out (from child 12)
};
struct GmSkillImageTime {
  float remaining, total;  // seconds
};
struct GmSkillImageCharge {
  uint32_t current, required;
};
// A clone of the icon model (the caller closes it) over the unit rectangle.
struct GmSkillImageIconModel {
  HGrModel model;
  float    x0, y0, x1, y1;
};

namespace Controls {
class SkillImage {
 public:
  static int Proc(const FrameMsgHdr* hdr, void* data, void* result);
  // One quad over the rectangle with the material (which must be given);
  // sort value 6. The effect monitor draws with it.
  static HGrModel BuildQuadModel(const MathRect& rect, HGrMaterial material, const GrPoint2& texOrigin,
                                 const GrPoint2& texSize);
  // Preloads icon files (server data: the map's manifest) into the shared
  // cache, then trims its unreferenced records to GM_ICON_CACHE_PRELOAD_LIMIT.
  static void PreloadIcons(uint32_t count, const uint32_t* iconFileIdFirst);
  // Adds and gives back a holder's reference to the shared cache, which
  // exists while it has holders.
  static void AddRefIconCache();
  static void ReleaseIconCache();

  static TextureCache* s_iconTextureCache;
  static uint32_t      s_iconTextureCacheReferenceCount;
};
}  // namespace Controls
int GmCtlSkillImageProc(const FrameMsgHdr* hdr, void* data, void* result);

enum : uint32_t {
  GM_ICON_CACHE_TRIM_LIMIT    = 100,  // when the game view closes
  GM_ICON_CACHE_PRELOAD_LIMIT = 256,  // after a map's preload list
};

// ---- skill stat ----
// Create parameter: {skill id, kind 0..9}.
struct GmSkillStatParam {
  uint32_t skill, kind;
};
enum : uint32_t { GM_SKILL_STAT_KINDS = 10 };
int GmCtlSkillStatProc(const FrameMsgHdr* hdr, void* data, void* result);
// What a stat shows: its icon, its value text (coded, valid until the next
// TextFreeScratch) and its tip text id. Skills and kinds beyond the tables
// show kind 0 of no skill, logged.
struct GmSkillStatTexts {
  uint32_t       icon;
  const wchar_t* value;
  uint32_t       tipText;
};
GmSkillStatTexts GmSkillStatDescribe(uint32_t skill, uint32_t kind);

// The skill stat module's edit box, layered over the game edit box: it
// gives up the keyboard focus as soon as it reports notification 9, 10 or 11
// to itself, unless its class flags (given to FrameSubclass) keep it: 1, 2 or
// 4 respectively.
int GmCtlFocusDropEditProc(const FrameMsgHdr* hdr, void* data, void* result);

// ---- selection highlight (GmCtlSelectionProc, ov/ui/game/game.h) ----
enum : uint32_t { GM_SELECTION_MSG_HOVER = 70 };

// ---- the game edit box ----
// The game UI edit box that gives up the keyboard focus once its owner has
// had its Enter (9), Escape (10) or Tab (11) notification.
int GmCtlEditProc(const FrameMsgHdr* hdr, void* data, void* result);

// ---- the item image ----
enum : uint32_t {
  ITEM_STACK_SIZE_MAX = 250,
  GM_CTL_ITEM_TYPES   = 3,  // item id, PvP item index, unlock id
  GM_CTL_ITEM_TYPE_NONE = 3,
};
// Styles of the item image (create parameter word 0 and message 73).
enum : uint32_t {
  GM_ITEM_IMAGE_STYLE_NO_BACKGROUND = 0x3,
  GM_ITEM_IMAGE_STYLE_SELECTED      = 0x4,
  GM_ITEM_IMAGE_STYLE_DISABLED      = 0x8,
  GM_ITEM_IMAGE_STYLE_STACK         = 0x20,
  GM_ITEM_IMAGE_STYLE_OVERLAY_A     = 0x40,
  GM_ITEM_IMAGE_STYLE_OVERLAY_B     = 0x80,
  GM_ITEM_IMAGE_STYLE_TIP_ALT       = 0x100,
  GM_ITEM_IMAGE_STYLE_BLANK         = 0x200,
  GM_ITEM_IMAGE_STYLE_NO_TIP        = 0x408,
  GM_ITEM_IMAGE_STYLE_EQUIPPED      = 0x800,
  GM_ITEM_IMAGE_STYLE_ALT_BACKGROUND = 0x1000,
};
enum : uint32_t {
  GM_ITEM_IMAGE_MSG_GET_ITEM  = 70,  // result: uint32_t
  GM_ITEM_IMAGE_MSG_GET_COUNT = 71,  // result: uint32_t
  GM_ITEM_IMAGE_MSG_SET_COUNT = 72,  // data: the count itself (-1: the item's quantity)
  GM_ITEM_IMAGE_MSG_SET_STYLE = 73,  // data: the style itself
  GM_ITEM_IMAGE_MSG_SET_KEY   = 74,  // data: the key code itself
  GM_ITEM_IMAGE_MSG_SET_SIZE  = 76,  // data: const float[2]
  GM_ITEM_IMAGE_NOTIFY_LOADED = 6,   // the loader child's icon arrived
};
enum : uint32_t { GM_ITEM_COUNT_DIGITS = 4, GM_ITEM_COUNT_SHOWN_MAX = 9999 };
// Whether the icon file of an item (type 0), PvP item (1) or unlock (2) is
// in the archive.
bool GmCtlItemImageIconReady(uint32_t item, uint32_t type);
int  GmCtlItemImageLoaderProc(const FrameMsgHdr* hdr, void* data, void* result);
// The digits the stack count shows, most significant first; their number.
uint32_t GmCtlItemImageDigits(uint32_t count, uint32_t out[GM_ITEM_COUNT_DIGITS]);

// ---- item tooltips ----
// They refresh on the item client's UI_MSG_ITEM_CHANGED (ov/item/itemcli.h).
enum : uint32_t { GM_TIP_WIDTH_MAX = 400, GM_TIP_GAP = 5 };
// Create parameters (words): element {element}; item {item, name flags};
// extended {item, name flags, extra}; pair {first, second, name flags};
// stack {item, stack size, name flags}.
int GmTipElementProc(const FrameMsgHdr* hdr, void* data, void* result);
int GmTipItemProc(const FrameMsgHdr* hdr, void* data, void* result);        // item id
int GmTipItemPvpProc(const FrameMsgHdr* hdr, void* data, void* result);     // PvP item index
int GmTipItemUnlockProc(const FrameMsgHdr* hdr, void* data, void* result);  // unlock id
int GmTipItemExProc(const FrameMsgHdr* hdr, void* data, void* result);
int GmTipItemPairProc(const FrameMsgHdr* hdr, void* data, void* result);
int GmTipItemStackProc(const FrameMsgHdr* hdr, void* data, void* result);

// ---- the colour picker ----
enum : uint32_t {
  GM_COLOR_PICK_MSG_GET_SELECTED = 70,  // result: int32_t
  GM_COLOR_PICK_MSG_FILL         = 72,  // data: const GmColorPickFill*
  GM_COLOR_SWATCH_MSG_SET_IMAGES = 81,  // data: const GmColorSwatchImages*
};
struct GmColorPickFill {
  const uint32_t* colors;
  int32_t         selected;
};
struct GmColorSwatchImages {
  HFrameImageList classList;
  HFrameImageList pickerList;
  uint32_t        overlay;  // 0: none
};
enum : uint32_t { GM_COLOR_SWATCH_REST_PERCENT = 85 };
int GmCtlColorSwatchProc(const FrameMsgHdr* hdr, void* data, void* result);
// The swatch's size smoothing: one step of the critically damped spring.
struct GmSwatchSmooth {
  float value = 0.85f, target = 0.85f, velocity = 0;
};
void GmSwatchSmoothStep(GmSwatchSmooth* s, float seconds);
// The arrangement of count swatches in rows: columns and the cell size.
void GmColorPickGrid(uint32_t count, uint32_t rows, float width, float height, uint32_t* columns, float* cell);

// ---- the credits ----
enum : uint32_t { CREDITS_STYLE_BROWSE = 0x1000, CREDITS_SPEED = 16 };
enum : uint32_t {
  GM_CREDITS_MSG_SHOW_CHAPTER = 70,  // data: the chapter itself
  GM_CREDITS_MSG_GET_ROLL     = 71,  // result: the instance (GmCreditsGetRoll)
};
int GmCreditsProc(const FrameMsgHdr* hdr, void* data, void* result);
// The credits module's: fills the control's list with the chapter's credits
// categories (and selects the chapter in the browser's drop list).
void CreditsShowChapter(FrameId credits, uint32_t chapter);
// Rolling credits' offset and limit (tests).
void GmCreditsGetRoll(FrameId credits, float* offset, float* limit);
// A swatch's state (tests): selected, and its size as a share of its cell.
bool  GmColorSwatchIsChecked(FrameId swatch);
float GmColorSwatchSize(FrameId swatch);

// ---- skill list entry ----
// One skill of a skill list group in the group's view mode.
// Create parameter: {skill id, entry flags}.
struct GmSkEntryParam {
  uint32_t skill, flags;
};
enum : uint32_t {
  GM_SK_ENTRY_UNAVAILABLE = 0x1,  // shown desaturated
  GM_SK_ENTRY_TAG_A       = 0x2,  // tag text 903 beside the name
  GM_SK_ENTRY_TAG_B       = 0x4,  // tag text 904
};
enum : uint32_t {
  GM_SK_VIEW_LARGE  = 0,
  GM_SK_VIEW_SMALL  = 1,
  GM_SK_VIEW_DETAIL = 2,
  GM_SK_VIEW_NONE   = 3,
  GM_SK_VIEW_MODES  = 3,
};
enum : uint32_t {
  GM_SK_ENTRY_MSG_DESELECT  = 70,  // -
  GM_SK_ENTRY_MSG_SELECT    = 71,  // -
  GM_SK_ENTRY_MSG_GET_NAME  = 72,  // result: const wchar_t** (valid while the entry lives)
  GM_SK_ENTRY_MSG_GET_ENTRY = 73,  // result: GmSkEntryParam*
  GM_SK_ENTRY_MSG_SET_USER  = 74,  // data: the agent itself
  GM_SK_ENTRY_MSG_SET_VIEW  = 75,  // data: the view mode itself
};
// Notifications to the group.
enum : uint32_t {
  GM_SK_ENTRY_NOTIFY_MOUSE_DOWN = 7,
  GM_SK_ENTRY_NOTIFY_DRAG_SIZE  = 8,   // data: FramePoint* (preset 56 x 56)
  GM_SK_ENTRY_NOTIFY_MAY_DRAG   = 9,   // data: uint32_t* (preset 0)
  GM_SK_ENTRY_NOTIFY_NAMED      = 10,
};
// Child codes of an entry.
enum : int32_t {
  GM_SK_ENTRY_HIGHLIGHT = 0, GM_SK_ENTRY_ICON = 1, GM_SK_ENTRY_ENERGY = 2, GM_SK_ENTRY_ACTIVATION = 3,
  GM_SK_ENTRY_RECHARGE = 4, GM_SK_ENTRY_EXTRA = 5, GM_SK_ENTRY_NAME = 6, GM_SK_ENTRY_TAG = 7,
};
// The drag data of a skill: {skill, user, GM_SK_DRAG_SKILL}.
enum : uint32_t { GM_SK_DRAG_SKILL = 8 };
struct GmSkDragData {
  uint32_t skill, user, kind;
};
static_assert(sizeof(GmSkDragData) == 12, "drag data of a skill is three words");
int GmCtlSkEntryProc(const FrameMsgHdr* hdr, void* data, void* result);
// The stat kind of the detail row's child 2 and child 5 (GM_SKILL_STAT_KINDS:
// none) for a skill row.
uint32_t GmSkEntryCostKind(const ConstSkill& row);
uint32_t GmSkEntryExtraKind(const ConstSkill& row);

// ---- skill list group ----
// A header with the title and the entry count over a frame list of entries,
// shown while open; icons in a centred grid, detail entries in rows.
typedef bool (*GmSkEntryCompare)(FrameId a, FrameId b);
// Create parameter: the coded title is copied (null or empty: no header).
struct GmSkGroupParam {
  int32_t          orderKey;
  const wchar_t*   title;
  GmSkEntryCompare compare;
};
enum : uint32_t {
  GM_SK_GROUP_MSG_CLEAR_SELECTION = 70,  // -
  GM_SK_GROUP_MSG_SELECT_FIRST    = 71,  // -
  GM_SK_GROUP_MSG_ADD             = 72,  // data: const GmSkEntryParam*
  GM_SK_GROUP_MSG_REMOVE          = 73,  // data: the skill id itself
  GM_SK_GROUP_MSG_IS_EMPTY        = 74,  // result: uint32_t
  GM_SK_GROUP_MSG_GET_TITLE       = 75,  // result: CArray<wchar_t>*, the header's decoded text
  GM_SK_GROUP_MSG_GET_SELECTION   = 76,  // result: GmSkEntryParam* (zeros: none)
  GM_SK_GROUP_MSG_COPY_COUNT      = 77,  // data: the skill id itself; result: uint32_t*
  GM_SK_GROUP_MSG_GET_ENTRIES     = 78,  // result: CArray<GmSkEntryParam>*, appended in list order
  GM_SK_GROUP_MSG_GET_ORDER_KEY   = 79,  // result: int32_t*
  GM_SK_GROUP_MSG_SELECT_SKILL    = 80,  // data: the skill id itself
  GM_SK_GROUP_MSG_SET_USER        = 81,  // data: the agent itself
  GM_SK_GROUP_MSG_SET_VIEW        = 82,  // data: the view mode itself
  GM_SK_GROUP_MSG_SET_OPEN        = 83,  // data: flag
};
// Notifications to the list.
enum : uint32_t {
  GM_SK_GROUP_NOTIFY_SELECTED      = 7,
  GM_SK_GROUP_NOTIFY_CLEARED       = 8,
  GM_SK_GROUP_NOTIFY_DRAG_SIZE     = 9,   // data as the entry's
  GM_SK_GROUP_NOTIFY_MAY_DRAG      = 10,  // data as the entry's
  GM_SK_GROUP_NOTIFY_HEADER_CLICK  = 11,
  GM_SK_GROUP_NOTIFY_HEADER_NAMED  = 12,
  GM_SK_GROUP_NOTIFY_SELECTION     = 13,  // data: const GmSkEntryParam*
};
enum : int32_t { GM_SK_GROUP_HEADER = 0, GM_SK_GROUP_ENTRIES = 1 };
enum : uint32_t { GM_SK_COPY_SHIFT = 16, GM_SK_GROUP_INDENT = 10 };
int GmCtlSkGroupProc(const FrameMsgHdr* hdr, void* data, void* result);
// The icon grid of n entries of one size in a width: per row, padding on
// each side, rows.
struct GmSkGrid {
  uint32_t perRow, rows;
  float    padding;
};
GmSkGrid GmSkGridFit(uint32_t count, float itemWidth, float width);

// ---- the skill lists' remembered group states ----
// Which groups of the skill lists are open, per user (the controlled
// character, slot 0, or active hero h, slot h + 1) and per key {preference
// type, sort method, group value}; attribute groups open by default once
// the user has points in the attribute. Game thread only.
enum : uint32_t {
  GM_CTL_SKILL_LIST_PREF_TYPES = 5,   // type 5: nothing remembered, all open
  SKILL_LIST_SORT_METHODS      = 8,
  SKILL_LIST_VIEW_MODES        = 3,
  GM_SK_UI_GROUP_EXPANDED      = 0x100001B3,  // data: const GmSkGroupExpanded*
};
struct GmSkGroupExpanded {
  uint32_t agent, prefType, sortMethod, groupValue, expanded;
};
namespace SkillListContext {
enum : uint32_t { SKILL_LIST_USERS = 39 };
// The user slot of an agent; SKILL_LIST_USERS when it is neither the
// controlled character nor an active hero.
uint32_t UserSlot(uint32_t agent);
bool     GetGroupExpanded(uint32_t agent, uint32_t prefType, uint32_t sortMethod, uint32_t groupValue);
void     ToggleGroupExpanded(uint32_t agent, uint32_t prefType, uint32_t sortMethod, uint32_t groupValue);
void     SetGroupExpanded(uint32_t userSlot, uint32_t prefType, uint32_t sortMethod, uint32_t groupValue,
                          bool expanded, uint32_t agent);
void     UpdateAttributeGroup(uint32_t agent, uint32_t attribute);
void     RefreshAttributeGroups(uint32_t agent);
void     RefreshAll();
void     RefreshForPlayer(uint32_t agent, uint32_t player);
void     Clear();
// Records held (tests).
uint32_t RecordCount(uint32_t userSlot);
}  // namespace SkillListContext
// The attribute grouping's group value: the attribute (also with a title,
// logged once), or title + 52 without one, or 51 with neither;
// CHAR_ATTRIBS + TITLES + 1 (no group) for anything else, logged.
enum : uint32_t { GM_SK_GROUP_VALUE_NONE = 51 + 48 + 1 };
uint32_t GmSkAttributeGroupValue(uint32_t attribute, uint32_t title);

// ---- the skill card ----
// One skill in detail: icon, name, tag line, description at the user's
// level and its cost figures, placed by the forms below.
enum : uint32_t {
  GM_SK_CARD_MSG_SET_USER  = 70,  // data: the agent itself
  GM_SK_CARD_MSG_SET_FLAGS = 71,  // data: the entry flags themselves
  GM_SK_CARD_MSG_SET_SKILL = 72,  // data: the skill id itself (0: none)
  GM_SK_CARD_NOTIFY_DRAG_SIZE = 6,  // data: FramePoint* (preset 56 x 56)
  GM_SK_CARD_NOTIFY_MAY_DRAG  = 7,  // data: uint32_t* (preset 0)
};
enum : int32_t {
  GM_SK_CARD_ICON = 0, GM_SK_CARD_COST = 1, GM_SK_CARD_ACTIVATION = 2, GM_SK_CARD_RECHARGE = 3,
  GM_SK_CARD_EXTRA = 4, GM_SK_CARD_DESC = 5, GM_SK_CARD_TAG = 6, GM_SK_CARD_NAME = 7,
};
#define GM_SK_CARD_FORM_NO_TAG L"GmCtlSkList-Description-NoTag"
#define GM_SK_CARD_FORM_TAG    L"GmCtlSkList-Description-Tag"
int GmCtlSkCardProc(const FrameMsgHdr* hdr, void* data, void* result);
// The card's texts as last set (tests): description, name, tag (null:
// hidden).
struct GmSkCardTexts {
  const wchar_t *description, *name, *tag;
};
GmSkCardTexts GmSkCardGetTexts(FrameId card);

// ---- the skill list's grouping strategies ----
// Each sort method maps a skill to a group key, an order key and a title.
enum : uint32_t { CHAPTER_GROUPING_CHAPTER_TERM = 6 };
struct GmSkListUser {
  uint32_t agent, primary, secondary;  // agent 0: none
};
enum : uint32_t {
  GM_SK_TITLE_PLAIN  = 0,  // the title text
  GM_SK_TITLE_NUMBER = 1,  // the title text with a number
  GM_SK_TITLE_TEXT   = 2,  // the title text with a nested text id
  GM_SK_TITLE_TYPE   = 3,  // the skill's type description
  GM_SK_TITLE_TIME   = 4,  // the title text with milliseconds as seconds with fraction glyphs
};
struct GmSkGrouping {
  uint32_t key, order;
  uint32_t titleText, titleKind, titleParam;
};
// False for a skill the table does not have, a sort method of 8 or more or
// a chapter of 6 or more (logged).
bool GmSkGroupingOf(uint32_t sortMethod, uint32_t skill, const GmSkListUser& user, GmSkGrouping* out);
// The group's title as coded text (valid until the next TextFreeScratch).
const wchar_t* GmSkGroupingTitle(const GmSkGrouping& g, uint32_t skill);

// ---- the skill list ----
// A host's set of skills in collapsible groups by the sort method
// (preference 17), in the view mode (preference 18), with the selected
// entry in a skill card (not with style 0x1000).
enum : uint32_t {
  GM_SK_LIST_MSG_CLEAR       = 70,  // -
  GM_SK_LIST_MSG_ADD         = 71,  // data: const GmSkEntryParam*
  GM_SK_LIST_MSG_REMOVE      = 72,  // data: the skill id itself
  GM_SK_LIST_MSG_IS_EMPTY    = 73,  // result: uint32_t*
  GM_SK_LIST_MSG_SELECTION   = 74,  // result: GmSkEntryParam*
  GM_SK_LIST_MSG_COPY_COUNT  = 75,  // data: const GmSkEntryParam*; result: uint32_t*
  GM_SK_LIST_MSG_SELECT      = 76,  // data: const GmSkEntryParam*
  GM_SK_LIST_MSG_SET_USER    = 77,  // data: the agent itself
  GM_SK_LIST_MSG_SET_FILTER  = 78,  // data: the flags themselves
  GM_SK_LIST_MSG_SET_PREF_TYPE = 79,  // data: the preference type itself
  GM_SK_LIST_MSG_SET_CAPTION = 80,  // data: coded text
  GM_SK_LIST_NOTIFY_DRAG_SIZE = 6,
  GM_SK_LIST_NOTIFY_MAY_DRAG  = 7,
  GM_SK_LIST_NOTIFY_SELECTION = 8,  // data: const GmSkEntryParam*
  GM_SK_PREF_SORT_METHOD = 17,
  GM_SK_PREF_VIEW_MODE   = 18,
  GM_SK_CARD_HEIGHT      = 145,
  GM_SK_CARD_MIN_ROOM    = 60,
};
enum : int32_t { GM_SK_LIST_GROUPS = 0, GM_SK_LIST_CARD = 4, GM_SK_LIST_CAPTION = 5 };
// The sealed decks' button's choice, broadcast with the preferences it
// concerns (value 34, flags 73 to 77, value 35).
enum : uint32_t { GM_SK_UI_DECK_CHOICE = 0x1000018F };
struct GmSkDeckChoice {
  uint32_t value34, flags[5], value35, choice;
};
int GmCtlSkListProc(const FrameMsgHdr* hdr, void* data, void* result);

// ---- the skill progress bar ----
// A skill being used: its icon and a bar with its name filling in the given
// seconds, with sparkles at the start and the end (not with style 0x1000).
enum : uint32_t {
  GM_SK_PROGRESS_MSG_CANCELLED = 70,  // -
  GM_SK_PROGRESS_MSG_COMPLETED = 71,  // -
  GM_SK_PROGRESS_MSG_STARTED   = 72,  // -
  GM_SK_PROGRESS_MSG_GET_SKILL = 73,  // result: uint32_t*
  GM_SK_PROGRESS_MSG_SET_SKILL = 74,  // data: the skill id itself
  GM_SK_PROGRESS_MSG_DURATION  = 75,  // data: const float* seconds
  GM_SK_PROGRESS_SECONDS_MAX   = 3600,
};
enum : int32_t {
  GM_SK_PROGRESS_ICON = 0, GM_SK_PROGRESS_FINISH = 1, GM_SK_PROGRESS_START_A = 2, GM_SK_PROGRESS_START_B = 3,
  GM_SK_PROGRESS_BAR = 4,
};
int GmCtlSkProgressProc(const FrameMsgHdr* hdr, void* data, void* result);
// The bar's range for a duration: ceil(seconds x 1000) with the seconds
// clamped to 0..GM_SK_PROGRESS_SECONDS_MAX (not finite: 0).
uint32_t GmSkProgressRange(float seconds);

// ---- the skill list's menu buttons ----
// A drop menu whose face shows the chosen value's icon: mode 1 a rarity
// filter (0..2), 2 a flag filter (0, 1), 3 the sort method, 4 the view
// mode, 5 the sealed decks' choice.
enum : uint32_t {
  GM_SK_MENU_MSG_SET_RARITY = 70,  // data: the rarity filter itself
  GM_SK_MENU_MSG_SET_FLAG   = 71,  // data: 0 or 1
  GM_SK_MENU_MSG_SET_SORT   = 72,  // data: the sort method itself
  GM_SK_MENU_MSG_SET_VIEW   = 73,  // data: the view mode itself
  GM_SK_MENU_MSG_SET_DECK   = 74,  // data: 0 or 1
  GM_SK_MENU_MSG_GET_SHOWN  = 75,  // result: GmSkMenuShown* (tests)
  GM_SK_MENU_MODE_RARITY = 1, GM_SK_MENU_MODE_FLAG = 2, GM_SK_MENU_MODE_SORT = 3, GM_SK_MENU_MODE_VIEW = 4,
  GM_SK_MENU_MODE_DECK = 5,
  GM_SK_MENU_SIDE      = 23,
};
// The value shown (its tip text) and the tip the button was given (text 3
// or 58762 while it is disabled).
struct GmSkMenuShown {
  uint32_t mode, icon, label, tip, tipSet;
};
enum : int32_t { GM_SK_LIST_MENU_DECK = 1, GM_SK_LIST_MENU_SORT = 2, GM_SK_LIST_MENU_VIEW = 3 };
// Value: the chosen value; the deck's choice comes as 9 too.
enum : uint32_t {
  GM_SK_MENU_NOTIFY_RARITY = 6, GM_SK_MENU_NOTIFY_FLAG = 7, GM_SK_MENU_NOTIFY_SORT = 8, GM_SK_MENU_NOTIFY_VIEW = 9,
};
int GmCtlSkMenuProc(const FrameMsgHdr* hdr, void* data, void* result);
// The face's image of an icon: enabled, slot 5 (slot 4 is one more);
// disabled; -1 none (logged).
int32_t GmSkMenuIconImage(uint32_t icon, bool enabled);
// A popup entry's icon image: the enabled face's image slot 5, slot 4 being one more
// while the entry is hot; -1 none (logged).
int32_t GmSkMenuPopupIconImage(uint32_t icon, bool hot);
