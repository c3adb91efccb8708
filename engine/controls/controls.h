#pragma once
// The engine's controls: default procedures that give every control the same
// focus rules, and the text control.

#include "engine/frame/frame.h"
#include "engine/text/text.h"

enum : uint32_t {
  // Frame styles shared by the controls.
  CTL_STYLE_KEEP_ENABLED = 0x20,    // a dialog passes no enabled state to this subtree
  CTL_STYLE_TAB_STOP     = 0x1000,  // focus on click, stop of Tab navigation
  // Text control styles (text layout flags 1, 2, 4, 8, 16).
  CTLTEXT_STYLE_LAYOUT_1 = 0x4000,
  CTLTEXT_STYLE_LAYOUT_2 = 0x8000,
  CTLTEXT_STYLE_LAYOUT_8 = 0x10000,
  CTLTEXT_STYLE_LAYOUT_4 = 0x20000,
  CTLTEXT_STYLE_ONE_LINE = 0x80000,  // layout flag 16; empty text measures one line high
  CTLTEXT_STYLE_MODEL    = 0x100000,
};

enum {
  CTL_KEY_TAB = 22,
  CTL_MOD_SHIFT = 4,
  CTLTEXT_LAYER = 6,  // the frame system's text layer
  CTLTEXT_LAYER_MASK = 1 << CTLTEXT_LAYER,
  CTL_NOTIFY_DECODED = FRAME_NOTIFY_EX,
};

// Text control messages.
enum {
  CTLTEXT_MSG_GET_CODED = FRAME_MSG_EX,  // result: CArray<wchar_t>
  CTLTEXT_MSG_GET_COLOR,                 // result: uint32_t
  CTLTEXT_MSG_GET_DECODED,               // result: CArray<wchar_t>
  CTLTEXT_MSG_SET_MODEL_COLOR,           // data: const uint32_t*
  CTLTEXT_MSG_SET_COLOR,                 // data: const uint32_t*
  CTLTEXT_MSG_SET_EFFECTS,               // data: the value
  CTLTEXT_MSG_SET_CODED,                 // data: coded string
  CTLTEXT_MSG_SET_TEXT,                  // data: wide string
};

// Button styles, messages, notifications and rectangle kinds.
enum : uint32_t {
  CTL_BTN_STYLE_CANCEL         = 0x2000,
  CTL_BTN_STYLE_DEFAULT        = 0x4000,
  CTL_BTN_STYLE_CHECK          = 0x8000,
  CTL_BTN_STYLE_CLICK_ON_PRESS = 0x10000,
  CTL_BTN_STYLE_PUSH_LIKE      = 0x20000,
  CTL_BTN_STYLE_RADIO          = 0x40000,
  CTL_BTN_STYLE_GROUP          = 0x80000,
  CTL_BTN_STYLE_ASPECT_MASK    = 0x300000,  // minimum width 1, 3, 4.5 or 6 heights
  CTL_BTN_STYLE_KEYS           = 0x400000,
};
enum {
  CTL_BTN_MSG_CLICK = FRAME_MSG_EX,
  CTL_BTN_MSG_SET_CHECKED,     // data: boolean
  CTL_BTN_MSG_GET_CHECKED,     // result: uint32_t
  CTL_BTN_MSG_GET_PUSHED,      // result: uint32_t
  CTL_BTN_MSG_SET_IMAGE_INDEX, // data: the index
  CTL_BTN_MSG_SET_IMAGE_LIST,  // data: HFrameImageList or null
  CTL_BTN_MSG_SET_CODED,       // data: coded string
  CTL_BTN_MSG_BLINK,           // data: const float* seconds or null
  CTL_BTN_MSG_SET_TEXT,        // data: wide string
  CTL_BTN_MSG_DRAW_TEXT,       // hook, data: FrameTextMessage
  CTL_BTN_MSG_CHECK_BOX_SIZE,  // hook, result: {height, width, gap}
};
enum {
  CTL_BTN_NOTIFY_CLICK     = FRAME_NOTIFY_EX,
  CTL_BTN_NOTIFY_CHECKED   = FRAME_NOTIFY_EX + 1,
  CTL_BTN_NOTIFY_UNCHECKED = FRAME_NOTIFY_EX + 2,
};
enum { CTL_BTN_RECT_CHECK_BOX = 1 };
// The frame message that asks a button to act as clicked when its second
// data word is 1.
enum { CTL_FRAME_MSG_ACTION = 15 };

int  CtlBtnProc(const FrameMsgHdr* hdr, void* data, void* result);
void CtlBtnSetCodedText(FrameId frameId, const wchar_t* codedText);
void CtlBtnSetText(FrameId frameId, const wchar_t* text);

// Scroll bar styles, messages, notifications and rectangle kinds.
enum : uint32_t {
  CTL_SCROLL_STYLE_HORIZONTAL  = 0x2000,
  CTL_SCROLL_STYLE_REVERSED    = 0x4000,
  CTL_SCROLL_STYLE_ARROWS_ONLY = 0x8000,
};
struct CtlScrollRange {
  int32_t min, max;
};
enum {
  CTL_SCROLL_MSG_GET_SIZES = FRAME_MSG_EX,  // hook, data: float {thickness, arrow length}, zeroed
  CTL_SCROLL_MSG_GET_ELEMENT,               // result: uint32_t
  CTL_SCROLL_MSG_GET_PAGE_SIZE,             // result: uint32_t
  CTL_SCROLL_MSG_GET_POSITION,              // result: int32_t
  CTL_SCROLL_MSG_GET_RANGE,                 // result: CtlScrollRange
  CTL_SCROLL_MSG_SMOOTH_SCROLL,             // data: signed distance
  CTL_SCROLL_MSG_MAKE_VISIBLE,              // data: const CtlScrollRange*
  CTL_SCROLL_MSG_SET_PAGE_SIZE,             // data: the size
  CTL_SCROLL_MSG_SET_POSITION,              // data: the position
  CTL_SCROLL_MSG_SET_RANGE,                 // data: const CtlScrollRange*
};
enum {
  CTL_SCROLL_NOTIFY_LINE_FORWARD = FRAME_NOTIFY_EX,
  CTL_SCROLL_NOTIFY_LINE_BACK,
  CTL_SCROLL_NOTIFY_PAGE_FORWARD,
  CTL_SCROLL_NOTIFY_PAGE_BACK,
  CTL_SCROLL_NOTIFY_POSITION,  // value: the new position, clamped
};
enum {
  CTL_SCROLL_RECT_END_ARROW = 1,
  CTL_SCROLL_RECT_START_ARROW = 2,
  CTL_SCROLL_RECT_TRACK = 3,
  CTL_SCROLL_RECT_THUMB = 4,
};

int  CtlScrollProc(const FrameMsgHdr* hdr, void* data, void* result);
bool CtlScrollNeeded(FrameId frameId);
void CtlScrollGetRange(FrameId frameId, CtlScrollRange* range);

// Scrolling view styles, messages and notifications. The view's messages
// count down from the top so that every other control message can go on to
// its page.
enum : uint32_t {
  CTL_VIEW_STYLE_ALIGN_BOTTOM     = 0x2000,
  CTL_VIEW_STYLE_ALIGN_RIGHT      = 0x4000,
  CTL_VIEW_STYLE_SCROLL_ON_BOTTOM = 0x8000,
  CTL_VIEW_STYLE_SCROLL_ON_LEFT   = 0x10000,
  CTL_VIEW_STYLE_SCROLL_ON_RIGHT  = 0x20000,
  CTL_VIEW_STYLE_SCROLL_ON_TOP    = 0x40000,
  CTL_VIEW_STYLE_ALWAYS_SCROLL    = 0x80000,
};
enum : uint32_t {
  CTL_VIEW_MSG_GET_HEADER        = 0x7FFFFFFF,  // result: FrameId
  CTL_VIEW_MSG_GET_HSCROLL_DATA  = 0x7FFFFFFE,  // result: CtlScrollData
  CTL_VIEW_MSG_GET_BAR_PROC      = 0x7FFFFFFD,  // hook, result: FrameProc for new bars
  CTL_VIEW_MSG_GET_PAGE          = 0x7FFFFFFC,  // result: FrameId
  CTL_VIEW_MSG_GET_VSCROLL_DATA  = 0x7FFFFFFB,  // result: CtlScrollData
  CTL_VIEW_MSG_SET_BARS_SHOWN    = 0x7FFFFFFA,  // data: boolean
  CTL_VIEW_MSG_ENSURE_VISIBLE    = 0x7FFFFFF9,  // data: const MathRect* in page coordinates
  CTL_VIEW_MSG_CREATE_HEADER     = 0x7FFFFFF8,  // data: const CtlViewChildParam*
  CTL_VIEW_MSG_SET_HSCROLL_POS   = 0x7FFFFFF7,  // data: position
  CTL_VIEW_MSG_SET_LINE_STEP     = 0x7FFFFFF6,  // data: units
  CTL_VIEW_MSG_CREATE_PAGE       = 0x7FFFFFF5,  // data: const CtlViewChildParam*
  CTL_VIEW_MSG_SET_VSCROLL_POS   = 0x7FFFFFF4,  // data: position
  CTL_VIEW_MSG_SHOW_HEADER       = 0x7FFFFFF3,  // data: boolean
  CTL_VIEW_NOTIFY_RESIZE         = 0x7FFFFFFF,  // data: const CtlViewResize*
};
struct CtlScrollData {
  uint32_t pageSize;
  int32_t  min, max;
  int32_t  position;
};
// Create parameter of the view (its page), and of a new page or header.
struct CtlViewChildParam {
  uint32_t  style;
  FrameProc proc;
  uintptr_t createParam;
};
struct CtlViewResize {
  float         oldWidth, oldHeight;
  CtlScrollData oldH, oldV;
  float         width, height;
  CtlScrollData h, v;
};

int CtlViewProc(const FrameMsgHdr* hdr, void* data, void* result);
int CtlViewContainerProc(const FrameMsgHdr* hdr, void* data, void* result);

// Frame list styles, messages and notifications.
enum : uint32_t {
  CTL_FRAMELIST_STYLE_HIDDEN_KEEP_SPACE = 0x2000,
  CTL_FRAMELIST_STYLE_FIT_WIDTH         = 0x4000,
  CTL_FRAMELIST_STYLE_KEEP_SELECTION    = 0x8000,
  CTL_FRAMELIST_STYLE_SELECT_FIRST      = 0x10000,
};
enum : uint32_t { CTL_FRAMELIST_AFTER = 0, CTL_FRAMELIST_BEFORE = 1, CTL_FRAMELIST_FIRST = 2, CTL_FRAMELIST_LAST = 3 };
enum {
  CTL_FRAMELIST_MSG_DESTROY_ALL = FRAME_MSG_EX,
  CTL_FRAMELIST_MSG_CREATE_ITEM,        // data: CtlFrameListItemParam, result: FrameId
  CTL_FRAMELIST_MSG_DESTROY_ITEM,       // data: child code
  CTL_FRAMELIST_MSG_GET_RELATIVE,       // data: CtlFrameListRelative
  CTL_FRAMELIST_MSG_GET_RELATIVE_SHOWN, // data: CtlFrameListRelative
  CTL_FRAMELIST_MSG_GET_ITEM,           // data: child code, result: FrameId
  CTL_FRAMELIST_MSG_GET_ITEM_RECT,      // data: child code, result: MathRect
  CTL_FRAMELIST_MSG_IS_EMPTY,           // result: uint32_t
  CTL_FRAMELIST_MSG_IS_SHOWN,           // data: child code, result: uint32_t
  CTL_FRAMELIST_MSG_MOVE_ITEM,          // data: CtlFrameListMove
  CTL_FRAMELIST_MSG_RESORT,
  CTL_FRAMELIST_MSG_SORT_ITEM,          // data: child code
  CTL_FRAMELIST_MSG_SET_ARRANGE_FUNC,   // data: CtlFrameListArrangeFunc
  CTL_FRAMELIST_MSG_SET_MEASURE_FUNC,   // data: CtlFrameListMeasureFunc
  CTL_FRAMELIST_MSG_SET_SORT_FUNC,      // data: CtlFrameListSortFunc
  CTL_FRAMELIST_MSG_SHOW_ITEM,          // data: CtlFrameListShow
  CTL_FRAMELIST_MSG_CLEAR_SELECTION,    // selectable lists from here
  CTL_FRAMELIST_MSG_GET_SELECTION,      // result: CtlFrameListSelection
  CTL_FRAMELIST_MSG_SELECT_ITEM,        // data: child code
};
// Messages the list sends its items, and item notifications it acts on.
enum {
  CTL_FRAMELIST_ITEM_MSG_DESELECTED = FRAME_MSG_EX,
  CTL_FRAMELIST_ITEM_MSG_SELECTED   = FRAME_MSG_EX + 1,
  CTL_FRAMELIST_ITEM_NOTIFY_GONE    = FRAME_NOTIFY_EX,
  CTL_FRAMELIST_ITEM_NOTIFY_SELECT  = FRAME_NOTIFY_EX + 1,
};
enum {
  CTL_FRAMELIST_NOTIFY_ITEM     = FRAME_NOTIFY_EX,      // data: CtlFrameListNotify
  CTL_FRAMELIST_NOTIFY_CLEARED  = FRAME_NOTIFY_EX + 1,  // value: the old child code
  CTL_FRAMELIST_NOTIFY_SELECTED = FRAME_NOTIFY_EX + 2,  // value: the child code
};
// True when item a belongs after item b.
typedef bool (*CtlFrameListSortFunc)(FrameId a, FrameId b);
typedef void (*CtlFrameListMeasureFunc)(const FrameId* items, uint32_t count, FrameMeasureRecord* measure);
typedef void (*CtlFrameListArrangeFunc)(const FrameId* items, uint32_t count, FrameArrangeRecord* arrange);
struct CtlFrameListItemParam {
  uint32_t  style;
  int32_t   childCode;
  FrameProc proc;
  uintptr_t createParam;
};
struct CtlFrameListRelative {
  uint32_t relation;
  int32_t  siblingCode;
  FrameId* outFrameId;
  int32_t* outChildCode;
};
struct CtlFrameListMove {
  int32_t  childCode;
  uint32_t relation;
  int32_t  siblingCode;
};
struct CtlFrameListShow {
  int32_t  childCode;
  uint32_t show;
};
struct CtlFrameListSelection {
  uint32_t hasSelection;
  int32_t  selected;
};
struct CtlFrameListNotify {
  FrameId  item;
  int32_t  childCode;
  uint32_t notifyId;
  void*    data;
  uint32_t value;
};

int     CtlFrameListProc(const FrameMsgHdr* hdr, void* data, void* result);
int     CtlFrameListSelProc(const FrameMsgHdr* hdr, void* data, void* result);
FrameId CtlFrameListCreateItem(FrameId list, uint32_t style, int32_t childCode, FrameProc proc, uintptr_t createParam);
bool    CtlFrameListGetSelection(FrameId list, int32_t* selectedCode);
void    CtlFrameListSelectItem(FrameId list, int32_t childCode);

// Text button.
enum : uint32_t {
  CTL_TEXTBTN_STYLE_CLICK_ON_PRESS = 0x2000,
  CTL_TEXTBTN_STYLE_MODEL_COLOR    = 0x4000,
};
enum {
  CTL_TEXTBTN_MSG_CLICK = FRAME_MSG_EX,
  CTL_TEXTBTN_MSG_GET_COLOR,        // result: uint32_t
  CTL_TEXTBTN_MSG_GET_HOVER_COLOR,  // result: uint32_t
  CTL_TEXTBTN_MSG_GET_TEXT,         // data: CtlTextBtnBuffer
  CTL_TEXTBTN_MSG_GET_TEXT_LENGTH,  // data: uint32_t*
  CTL_TEXTBTN_MSG_SET_COLOR,        // data: ARGB
  CTL_TEXTBTN_MSG_SET_FORMAT,       // data: text format word
  CTL_TEXTBTN_MSG_SET_HOVER_COLOR,  // data: ARGB
  CTL_TEXTBTN_MSG_SET_MODEL_COLOR,  // data: ARGB
  CTL_TEXTBTN_MSG_SET_CODED,        // data: coded string
  CTL_TEXTBTN_MSG_SET_TEXT,         // data: CtlTextBtnBuffer {text, maximum length}
};
enum {
  CTL_TEXTBTN_NOTIFY_CLICK   = FRAME_NOTIFY_EX,
  CTL_TEXTBTN_NOTIFY_HOVER   = FRAME_NOTIFY_EX + 1,  // value: 1 entered, 0 left
  CTL_TEXTBTN_NOTIFY_DECODED = FRAME_NOTIFY_EX + 2,  // value: the decode slot
};
struct CtlTextBtnBuffer {
  wchar_t* text;
  uint32_t length;  // characters, with the terminator when copying out
};

int  CtlTextBtnProc(const FrameMsgHdr* hdr, void* data, void* result);
void CtlTextBtnGetText(FrameId frameId, wchar_t* text, uint32_t length);
void CtlTextBtnSetCodedText(FrameId frameId, const wchar_t* codedText);
void CtlTextBtnSetText(FrameId frameId, const wchar_t* text, uint32_t maxLength);
void CtlTextBtnSetFormat(FrameId frameId, uint32_t format);

// Selectable text: a row of a selectable frame list.
enum : uint32_t {
  CTL_TEXTSEL_STYLE_CLICK_ON_RELEASE = 0x2000,
  CTL_TEXTSEL_STYLE_KEEP_LINE        = 0x4000,
  CTL_TEXTSEL_STYLE_SELECT_ON_HOVER  = 0x8000,
};
enum {
  CTL_TEXTSEL_MSG_DESELECT = FRAME_MSG_EX,
  CTL_TEXTSEL_MSG_SELECT,
  CTL_TEXTSEL_MSG_GET_NUMBER,       // result: CtlTextSelNumber
  CTL_TEXTSEL_MSG_IS_SELECTABLE,    // result: uint32_t
  CTL_TEXTSEL_MSG_IS_SELECTED,      // result: uint32_t
  CTL_TEXTSEL_MSG_GET_TEXT,         // result: CArray<wchar_t>
  CTL_TEXTSEL_MSG_SET_NUMBER,       // data: const CtlTextSelNumber*
  CTL_TEXTSEL_MSG_SET_SELECTABLE,   // data: boolean
  CTL_TEXTSEL_MSG_SET_CODED,        // data: coded string or null
  CTL_TEXTSEL_MSG_SET_TEXT,         // data: wide string or null
  CTL_TEXTSEL_MSG_DRAW_TEXT,        // hook, data: FrameTextMessage
  CTL_TEXTSEL_MSG_DRAW_NUMBER,      // hook, data: FrameTextMessage
  CTL_TEXTSEL_MSG_DRAW_BACKGROUND,  // hook, data: FrameBuildRecord
};
enum {
  CTL_TEXTSEL_NOTIFY_GONE     = FRAME_NOTIFY_EX,
  CTL_TEXTSEL_NOTIFY_SELECT   = FRAME_NOTIFY_EX + 1,
  CTL_TEXTSEL_NOTIFY_ACTIVATE = FRAME_NOTIFY_EX + 2,  // data: the mouse message
  CTL_TEXTSEL_NOTIFY_DECODED  = FRAME_NOTIFY_EX + 3,  // value: the decode slot
};
struct CtlTextSelNumber {
  int32_t number;  // -1: none
  float   columnWidth;
};

int  CtlTextSelectableProc(const FrameMsgHdr* hdr, void* data, void* result);
// 1, 0 or -1; digit runs compare as numbers once the rest is equal.
int  CtlTextSelectableCompare(const wchar_t* str1, const wchar_t* str2);
bool CtlTextSelectableSortHandler(FrameId a, FrameId b);
void CtlTextSelectableGetText(FrameId frameId, CArray<wchar_t>* text);
bool CtlTextSelectableIsSelectable(FrameId frameId);
bool CtlTextSelectableIsSelected(FrameId frameId);
void CtlTextSelectableSetNumber(FrameId frameId, int32_t number, float columnWidth);

// Image and image-list controls.
enum : uint32_t {
  CTL_IMG_STYLE_COVER_CENTERED = 0x2000,
  CTL_IMG_STYLE_COVER_ANCHORED = 0x4000,
  CTL_IMG_STYLE_CONTAIN        = 0x8000,
};
enum {
  CTL_IMG_MSG_IMAGE_TO_FRAME = FRAME_MSG_EX,  // data: CtlImgPointMap {u, v}
  CTL_IMG_MSG_FRAME_TO_IMAGE,                 // data: CtlImgPointMap {x, y}
  CTL_IMG_MSG_SET_IMAGE,                      // data: const CtlImgDescription*
  CTL_IMG_MSG_SET_TRANSFORMS,                 // data: const CtlImgTransforms*
};
enum {
  CTL_IMAGELIST_MSG_GET_IMAGE = FRAME_MSG_EX,  // result: CtlImageListImage, a new handle
  CTL_IMAGELIST_MSG_GET_INDEX,                 // result: uint32_t
  CTL_IMAGELIST_MSG_SET_INDEX,                 // data: the index
  CTL_IMAGELIST_MSG_SET_IMAGE,                 // data: const CtlImageListImage*
};
enum {
  CTL_IMG_NOTIFY_HOVER    = FRAME_NOTIFY_EX,      // value: the hover message's value
  CTL_IMG_NOTIFY_PRESS    = FRAME_NOTIFY_EX + 1,  // data: the mouse message
  CTL_IMG_NOTIFY_DRAG_END = FRAME_NOTIFY_EX + 2,  // data: the drag-end message
};
struct CtlImgDescription {
  HGrMaterial material;
  float       uvWidth, uvHeight;
  float       uvX, uvY;
  uint32_t    width, height;  // natural size
};
struct CtlImgTextureTransform {
  uint32_t slot;
  float    rows[3][4];
};
struct CtlImgTransforms {
  uint32_t                      count;
  const CtlImgTextureTransform* entries;
};
struct CtlImgPointMap {
  FramePoint in;
  FramePoint out;
};
struct CtlImageListImage {
  HFrameImageList imageList;
  uint32_t        index;  // -1: none
};

int  CtlImgProc(const FrameMsgHdr* hdr, void* data, void* result);
void CtlImgSetImage(FrameId frameId, const CtlImgDescription* desc);
int  CtlImageListProc(const FrameMsgHdr* hdr, void* data, void* result);
void CtlImageListGetImage(FrameId frameId, CtlImageListImage* image);
void CtlImageListSetImage(FrameId frameId, HFrameImageList imageList, uint32_t index);

// Slider.
enum : uint32_t { CTL_SLIDER_STYLE_VERTICAL = 0x2000 };
struct CtlSliderRange {
  int32_t min, max;
};
enum {
  CTL_SLIDER_MSG_SET_RANGE = FRAME_MSG_EX,  // data: const CtlSliderRange*
  CTL_SLIDER_MSG_SET_VALUE,                 // data: the value
  CTL_SLIDER_MSG_GET_VALUE,                 // result: int32_t
  CTL_SLIDER_MSG_GET_LOOK,                  // hook, data: float {track thickness, thumb height, thumb width}
};
enum {
  CTL_SLIDER_NOTIFY_PRESSED  = FRAME_NOTIFY_EX,
  CTL_SLIDER_NOTIFY_CHANGED  = FRAME_NOTIFY_EX + 1,  // value: the new value
  CTL_SLIDER_NOTIFY_RELEASED = FRAME_NOTIFY_EX + 2,  // value: the final value
};
enum { CTL_SLIDER_RECT_TRACK = 1, CTL_SLIDER_RECT_THUMB = 2 };
int CtlSliderProc(const FrameMsgHdr* hdr, void* data, void* result);

// Progress bar.
enum : uint32_t {
  CTL_PROGRESS_STYLE_PERCENT        = 0x2000,
  CTL_PROGRESS_STYLE_FRACTION       = 0x4000,
  CTL_PROGRESS_AUTO_TEXT_STYLE_MASK = 0x6000,
};
enum {
  CTL_PROGRESS_MSG_GET_CURRENT = FRAME_MSG_EX,  // result: uint32_t
  CTL_PROGRESS_MSG_GET_MAX,                     // result: uint32_t
  CTL_PROGRESS_MSG_SET_CURRENT,                 // data: the value
  CTL_PROGRESS_MSG_SET_SPEED,                   // data: const float* increments per second
  CTL_PROGRESS_MSG_SET_MAX,                     // data: the value
  CTL_PROGRESS_MSG_SET_PERCENT,                 // data: the percentage
  CTL_PROGRESS_MSG_SET_CODED,                   // data: coded string or null
  CTL_PROGRESS_MSG_DRAW_TEXT,                   // hook, data: FrameTextMessage
  CTL_PROGRESS_MSG_DRAW_BAR,                    // hook, data: CtlProgressDrawData
  CTL_PROGRESS_MSG_REBUILD,                     // data: mask, bits 0 or 1 the bar, bit 2 the text
};
enum { CTL_PROGRESS_NOTIFY_DONE = FRAME_NOTIFY_EX };
enum { CTL_PROGRESS_RECT_FILL = 1 };
struct CtlProgressDrawData {
  FrameBuildRecord* build;
  uint32_t          current, max;
  const wchar_t*    text;  // null: none
};
int  CtlProgressProc(const FrameMsgHdr* hdr, void* data, void* result);
bool CtlProgressRectIsVertical(const MathRect& rect);
// (x0, y0, x1, y1) becomes (y0, -x1, y1, -x0).
void CtlProgressRotateRect(MathRect* rect);

// Tabbed pages: one page shown at a time, chosen by its tab button. Page
// codes are 0 or greater; a page's tab button has the code ~page code.
enum : uint32_t {
  CTL_PAGE_STYLE_AUTO_HIDE_TABS  = 0x2000,
  CTL_PAGE_STYLE_FIT_PAGE_HEIGHT = 0x8000,
  CTL_PAGE_STYLE_FIT_PAGE_WIDTH  = 0x10000,
  CTL_PAGE_STYLE_MULTI_ROW       = 0x20000,
};
enum {
  CTL_PAGE_MSG_ADD_PAGE = FRAME_MSG_EX,  // data: const CtlPageItem*, result: FrameId
  CTL_PAGE_MSG_DISABLE_PAGE,             // data: page code
  CTL_PAGE_MSG_ENABLE_PAGE,              // data: page code
  CTL_PAGE_MSG_GET_CURRENT,              // result: int32_t
  CTL_PAGE_MSG_GET_PAGE_FRAME,           // data: page code, result: FrameId
  CTL_PAGE_MSG_BTN_TO_PAGE_CODE,         // data: tab button code, result: int32_t
  CTL_PAGE_MSG_IS_PAGE_ENABLED,          // data: page code, result: uint32_t
  CTL_PAGE_MSG_SELECT,                   // data: page code; no notification
  CTL_PAGE_MSG_GET_METRICS,              // hook, data: boolean tabs hidden, result: CtlPageMetrics
};
enum {
  CTL_PAGE_NOTIFY_SELECTED = FRAME_NOTIFY_EX,      // value: the page code
  CTL_PAGE_NOTIFY_PAGE     = FRAME_NOTIFY_EX + 1,  // data: CtlPageNotify, value: the page's value
};
struct CtlPageItem {
  const wchar_t* caption;  // coded text of the tab
  uint32_t       style;
  int32_t        code;
  FrameProc      proc;
  uintptr_t      createParam;
};
struct CtlPageMetrics {
  FrameProc pageProc;  // subclasses, or null
  FrameProc tabProc;
  float     rowStart;   // x of the first tab
  float     gap;        // between tabs
  float     gapBelow;   // between the tabs and the pages
  float     rowHeight;
  float     minTabWidth;
};
struct CtlPageNotify {
  int32_t  pageCode;
  uint32_t notifyId;
  void*    data;
};

int     CtlPageProc(const FrameMsgHdr* hdr, void* data, void* result);
FrameId CtlPageAddPage(FrameId frameId, const wchar_t* caption, uint32_t style, int32_t code, FrameProc proc,
                       uintptr_t createParam);
FrameId CtlPageGetPageFrame(FrameId frameId, int32_t pageCode);
int32_t CtlPageBtnCodeToPageCode(FrameId frameId, int32_t btnCode);
bool    CtlPageIsPageEnabled(FrameId frameId, int32_t pageCode);
bool    CtlPageTabsHidden(FrameId frameId);

// The 3-D model view: one animated model with its own camera and light,
// drawn in the frame's client render step (create it with
// FRAME_STYLE_VIEWPORT).
enum {
  CTL_3DMODEL_MSG_SET_EYE = FRAME_MSG_EX,  // data: const GrPoint3*
  CTL_3DMODEL_MSG_SET_LIGHT,               // data: const Ctl3dModelLight*
  CTL_3DMODEL_MSG_RESERVED,
  CTL_3DMODEL_MSG_SET_MODEL,               // data: the model source, a model file's name
  CTL_3DMODEL_MSG_ACTION,                  // data: const Ctl3dModelActionWords*
  CTL_3DMODEL_MSG_SET_TARGET,              // data: const GrPoint3*
};
struct Ctl3dModelLight {
  uint8_t  color[4];  // R, G, B, padding
  float    intensity;
  GrPoint3 direction;
  uint8_t  color2[4];
  float    intensity2;
};
struct Ctl3dModelActionWords {
  uint32_t first, second;
};

int  Ctl3dModelProc(const FrameMsgHdr* hdr, void* data, void* result);
void Ctl3dModelSetEye(FrameId frameId, const GrPoint3& eye);
void Ctl3dModelSetLight(FrameId frameId, const Ctl3dModelLight& light);
void Ctl3dModelSetModel(FrameId frameId, const wchar_t* source);  // a model file's name
void Ctl3dModelAction(FrameId frameId, uint32_t first, uint32_t second);

// The drag model: one graphics model on a content layer, the picture that
// follows the pointer in a drag.
enum { CTL_DRAGMODEL_MSG_SET_MODEL = FRAME_MSG_EX };  // data: const HGrModel*
int  CtlDragModelProc(const FrameMsgHdr* hdr, void* data, void* result);
void CtlDragModelSetModel(FrameId frameId, HGrModel model);

int CtlDefDlgProc(const FrameMsgHdr* hdr, void* data, void* result);
int CtlTextProc(const FrameMsgHdr* hdr, void* data, void* result);

// Tab search from start: flag 1 backward, flag 2 not start's own subtree
// first. The predicate is offered each candidate; true ends the search.
enum : uint32_t { CTL_TAB_BACKWARD = 1, CTL_TAB_SKIP_START = 2 };
typedef bool (*CtlTabPredicate)(FrameId frameId, void* user);
FrameId CtlDefTabSearch(FrameId start, uint32_t flags, CtlTabPredicate predicate, void* user);
bool    CtlDefTakeFocus(FrameId frameId, void* user);

// Sends a message whose data is one value.
int  CtlSendValue(FrameId frameId, uint32_t msgId, uintptr_t value);

void CtlTextGetCodedText(FrameId frameId, CArray<wchar_t>* codedText);
void CtlTextGetDecodedText(FrameId frameId, CArray<wchar_t>* decodedText);
void CtlTextSetColor(FrameId frameId, const uint32_t* color);
void CtlTextSetCodedText(FrameId frameId, const wchar_t* codedText);
void CtlTextSetText(FrameId frameId, const wchar_t* text);

// Edit control: single- and multi-line text entry.
enum : uint32_t {
  CTL_EDIT_STYLE_ALPHA          = 0x2000,
  CTL_EDIT_STYLE_LOWER          = 0x4000,
  CTL_EDIT_STYLE_UPPER          = 0x8000,  // with LOWER: capitalise words
  CTL_EDIT_STYLE_NO_PASTE       = 0x10000,
  CTL_EDIT_STYLE_ENABLE_IME     = 0x20000,
  CTL_EDIT_STYLE_HIDE_SCROLL    = 0x40000,
  CTL_EDIT_STYLE_MULTILINE      = 0x80000,
  CTL_EDIT_STYLE_MULTIWORD      = 0x100000,
  CTL_EDIT_STYLE_NO_NEWLINE     = 0x200000,
  CTL_EDIT_STYLE_NO_WHITESPACE  = 0x400000,
  CTL_EDIT_STYLE_NUMERIC        = 0x800000,
  CTL_EDIT_STYLE_PASSWORD       = 0x1000000,
  CTL_EDIT_STYLE_KEEP_SELECTION = 0x2000000,
  CTL_EDIT_STYLE_SHOW_LIST      = 0x4000000,  // auto-complete: the list opens on focus
};
enum {
  CTL_EDIT_MSG_GET_READONLY = FRAME_MSG_EX,  // result: uint32_t
  CTL_EDIT_MSG_GET_TEXT,                     // data: capacity, result: wchar_t buffer
  CTL_EDIT_MSG_GET_TEXT_LENGTH,              // result: uint32_t
  CTL_EDIT_MSG_SET_HIGHLIGHTS,               // data: const CtlEditHighlights*
  CTL_EDIT_MSG_SET_MAX_CHARS,                // data: count with the terminator
  CTL_EDIT_MSG_SET_READONLY,                 // data: boolean
  CTL_EDIT_MSG_SET_HINT,                     // data: coded string or null
  CTL_EDIT_MSG_SET_SELECTION,                // data: const CtlEditSelection*
  CTL_EDIT_MSG_SET_TEXT,                     // data: wide string
  CTL_EDIT_MSG_DRAW_TEXT,                    // hook, data: FrameTextMessage
  CTL_EDIT_MSG_CAPS_INDICATOR,               // hook, result: CtlEditCapsIndicator
  CTL_EDIT_MSG_IME_PROCS,                    // hook, result: CtlEditImeProcs
  CTL_EDIT_MSG_SET_CANDIDATES,               // auto-complete, data: const CtlEditCandidates*
  CTL_EDIT_MSG_LIST_LAYOUT,                  // auto-complete hook, result: CtlEditListLayout
};
enum {
  CTL_EDIT_NOTIFY_CHANGED = FRAME_NOTIFY_EX,
  CTL_EDIT_NOTIFY_FOCUS,
  CTL_EDIT_NOTIFY_BLUR,
  CTL_EDIT_NOTIFY_ENTER,
  CTL_EDIT_NOTIFY_ESCAPE,
  CTL_EDIT_NOTIFY_TAB,
};
struct CtlEditSelection {
  uint32_t cursorIndex;
  uint32_t selectionTermIndex;  // the anchor
};
struct CtlEditHighlights {
  uint32_t        count;
  const uint32_t* kinds;
};
struct CtlEditCapsIndicator {
  uintptr_t createParam;
  FrameProc proc;
};
struct CtlEditImeProcs {
  FrameProc candidateProc;
  FrameProc readingProc;
  FrameProc scrollProc;
};

// The auto-complete edit's known strings: consecutive zero-terminated
// strings within a block of `length` characters.
struct CtlEditCandidates {
  const wchar_t* strings;
  uint32_t       word;
  uint32_t       length;
};
// Its list: the procedures, and where it goes relative to the edit.
struct CtlEditListLayout {
  FrameProc itemProc, listProc;
  float     xOffset, extraWidth, gapAbove, gapBelow, maxHeight;
};

int      CtlEditProc(const FrameMsgHdr* hdr, void* data, void* result);
int      CtlEditAutoCompleteProc(const FrameMsgHdr* hdr, void* data, void* result);
bool     CtlSendMsg70Get(FrameId frameId);
void     CtlEditGetText(FrameId frameId, uint32_t capacity, wchar_t* text);
uint32_t CtlEditGetTextLength(FrameId frameId);
void     CtlEditSetSelection(FrameId frameId, uint32_t cursor, uint32_t anchor);
void     CtlEditSetTextEx(FrameId frameId, const wchar_t* text);

// Input-method candidate window (child 1 of the focused edit) and reading
// window (child 2). Their data are the frame system's candidate and reading
// records: header words, then 16-bit zero-terminated strings of as many
// bytes as the last header word counts.
enum {
  CTL_IMECAND_MSG_SHOW = FRAME_MSG_EX,  // data: const FrameImeCandidatesRecord*
  CTL_IMECAND_MSG_LAYOUT,               // hook, result: CtlImeCandLayout
};
enum {
  CTL_IMECAND_CHILD_NEXT = 0,
  CTL_IMECAND_CHILD_PREV = 1,
  CTL_IMECAND_CHILD_FIRST = 2,  // candidate items 2 to 11
  CTL_IMECAND_CHILD_TERM = 12,
  CTL_IMECAND_CHILD_SCROLL = 13,
  CTL_IMECAND_CHILD_COUNTER = 14,
};
struct CtlImeCandLayout {
  FrameProc nextProc, prevProc, itemProc, scrollProc, counterProc;
  float     prevGap, scrollGap, counterGap;
  float     numberWidth, verticalMinWidth, verticalNumberWidth;
};
enum {
  CTL_IMEREADING_MSG_SHOW = FRAME_MSG_EX,  // data: const FrameImeReadingRecord*
  CTL_IMEREADING_MSG_DRAW_TEXT,            // hook, data: FrameTextMessage
};
int CtlImeCandProc(const FrameMsgHdr* hdr, void* data, void* result);
int CtlImeReadingProc(const FrameMsgHdr* hdr, void* data, void* result);

// The multi-column list: rows of cells in fixed columns, an optional header
// row, a vertical scroll bar (child 0) and one selected row.
enum : uint32_t {
  CTL_LIST_STYLE_HEADER         = 0x2000,
  CTL_LIST_STYLE_SCROLL_ON_LEFT = 0x4000,
  CTL_LIST_STYLE_NO_SELECT      = 0x8000,
  CTL_LIST_STYLE_ORIGIN_BOTTOM  = 0x10000,
  CTL_LIST_STYLE_OWNER_DRAW     = 0x20000,
  CTL_LIST_STYLE_SHOW_SCROLL    = 0x40000,
};
enum : uint32_t { CTL_LIST_INDEX_NULL = 0xFFFFFFFFu, CTL_LIST_INDEX_HEADER = 0 };
// Fields of a cell and of the item record.
enum : uint32_t {
  CTL_LIST_FIELD_DATA   = 0x1,
  CTL_LIST_FIELD_STYLE  = 0x2,
  CTL_LIST_FIELD_IMAGES = 0x4,
  CTL_LIST_FIELD_INDEX  = 0x8,
  CTL_LIST_FIELD_VALUE  = 0x10,
  CTL_LIST_FIELD_TEXT   = 0x20,
  CTL_LIST_FIELD_COLOR  = 0x40,
};
// Cell styles: a disabled first cell makes its row unselectable.
enum : uint32_t { CTL_LIST_ITEM_DISABLED = 1, CTL_LIST_ITEM_ONE_LINE = 2 };
enum {
  CTL_LIST_MSG_INSERT = FRAME_MSG_EX,  // data: CtlListItemMsg[columns] (index and column written)
  CTL_LIST_MSG_CLEAR,                  // every row but the header
  CTL_LIST_MSG_REMOVE,                 // data: row or CTL_LIST_INDEX_NULL for the selection
  CTL_LIST_MSG_REBUILD,                // data: const CtlListCell* ({row, column}, each -1 for all)
  CTL_LIST_MSG_FIND,                   // data: CtlListItemMsg* (index written, -1 none)
  CTL_LIST_MSG_HIT_TEST,               // data: const FramePoint*, result: CtlListCell
  CTL_LIST_MSG_GET_ITEM,               // data: CtlListItemMsg*
  CTL_LIST_MSG_GET_COUNT,              // result: uint32_t, the header included
  CTL_LIST_MSG_GET_METRICS,            // hook, result: CtlListMetrics
  CTL_LIST_MSG_GET_FIRST,              // result: uint32_t
  CTL_LIST_MSG_GET_SELECTION,          // result: int32_t
  CTL_LIST_MSG_ACTIVATE,               // data: const CtlListActivate*
  CTL_LIST_MSG_MOVE,                   // data: const CtlListMove*
  CTL_LIST_MSG_ACTIVATE_ALT,           // data: const CtlListActivate*
  CTL_LIST_MSG_SET_IMAGE_LIST,         // data: HFrameImageList or null
  CTL_LIST_MSG_SET_ITEM,               // data: const CtlListItemMsg*
  CTL_LIST_MSG_SCROLL_TO,              // data: row
  CTL_LIST_MSG_SUBCLASS_SCROLL,        // data: FrameProc
  CTL_LIST_MSG_SELECT,                 // data: row or CTL_LIST_INDEX_NULL; no notification
  CTL_LIST_MSG_DRAW_TEXT,              // hooks, data: FrameTextMessage
  CTL_LIST_MSG_DRAW_DISABLED_TEXT,
  CTL_LIST_MSG_DRAW_SELECTED_TEXT,
};
// Notifications; the value is the row (17: the selection).
enum {
  CTL_LIST_NOTIFY_DOUBLE_CLICK = FRAME_NOTIFY_EX,  // data: CtlListNotify
  CTL_LIST_NOTIFY_REMOVING,                        // a row holding data or values goes
  CTL_LIST_NOTIFY_CLICK,                           // data: CtlListNotify
  CTL_LIST_NOTIFY_BUILD_CELL,                      // owner-drawn, data: CtlListOwnerCell
  CTL_LIST_NOTIFY_ACTIVATE,                        // data: CtlListActivate (point in the parent)
  CTL_LIST_NOTIFY_MEASURE_CELL,                    // owner-drawn, data: CtlListOwnerCell
  CTL_LIST_NOTIFY_DRAG_END,                        // 12..15, data: CtlListNotify
  CTL_LIST_NOTIFY_DRAG_FEEDBACK,
  CTL_LIST_NOTIFY_DROP,
  CTL_LIST_NOTIFY_DRAG_OVER,
  CTL_LIST_NOTIFY_ACTIVATE_ALT,                    // data: CtlListActivate
  CTL_LIST_NOTIFY_SELECTED,
  CTL_LIST_NOTIFY_ENTER,                           // data: CtlListNotify
  CTL_LIST_NOTIFY_LEAVE,
};
struct CtlListItemMsg {
  uint32_t    fieldMask;
  uint32_t    dataBytes;
  void*       data;
  uint32_t    style;
  uint32_t    imageCount;
  uint32_t*   images;
  uint32_t    index;
  uint32_t    column;
  uint32_t    value;
  uint32_t    textCapacity;  // of the buffer for CTL_LIST_MSG_GET_ITEM
  wchar_t*    text;
  uint32_t    color[2];
};
struct CtlListCreate {
  uint32_t        columns;
  const float*    widths;       // columns - 1 fractions of the width; the last column takes the rest
  CtlListItemMsg* headerItems;  // one per column with CTL_LIST_STYLE_HEADER
};
struct CtlListCell {
  uint32_t row, column;
};
struct CtlListActivate {
  uint32_t   row;
  FramePoint point;
};
struct CtlListMove {
  uint32_t srcIndex, dstIndex;
};
struct CtlListMetrics {
  FrameProc scrollProc;
  float     leftBorder, bottomBorder, rightBorder, topBorder;
  float     rowGap, columnGap;
};
struct CtlListNotify {
  uint32_t   row, column, value;
  FramePoint point;      // in the parent
  FramePoint cellPoint;  // relative to the cell
  float      cellWidth, cellHeight;
  uint32_t   buttons, modifiers;
};
struct CtlListOwnerCell {
  uint32_t          row, column;
  MathRect          rect;
  FramePoint        avail;
  CArray<HGrModel>* models;  // build: null, the parent adds the cell's content to the list's layers
  FramePoint*       size;    // measure: to write
};
int CtlListProc(const FrameMsgHdr* hdr, void* data, void* result);

// The drop list: a field showing the selected item of a list of coded-text
// items, which a popup list (child 0) under it offers to choose from.
enum : int32_t { CTL_DROPLIST_LIST = 0 };
enum : uint32_t {
  CTL_DROPLIST_INDEX_NULL = 0xFFFFFFFFu,
  CTL_DROPLIST_STYLE_ONE_LINE = 0x2000,  // the popup's rows do not wrap
};
enum {
  CTL_DROPLIST_MSG_ADD_ITEM = FRAME_MSG_EX,  // data: const CtlDropListItemParam*
  CTL_DROPLIST_MSG_ADD_DISABLED_ITEM,        // data: const CtlDropListItemParam*
  CTL_DROPLIST_MSG_CLEAR,
  CTL_DROPLIST_MSG_CLOSE,
  CTL_DROPLIST_MSG_GET_COUNT,                // result: uint32_t
  CTL_DROPLIST_MSG_GET_METRICS,              // hook, result: CtlDropListMetrics
  CTL_DROPLIST_MSG_GET_SELECTION,            // result: int32_t
  CTL_DROPLIST_MSG_GET_TEXT,                 // data: const CtlDropListText*
  CTL_DROPLIST_MSG_GET_DATA,                 // data: CtlDropListData*
  CTL_DROPLIST_MSG_OPEN,
  CTL_DROPLIST_MSG_SET_MAX_HEIGHT,           // data: const float*
  CTL_DROPLIST_MSG_SET_SELECTION,            // data: index or CTL_DROPLIST_INDEX_NULL for the last; no notification
  CTL_DROPLIST_MSG_SET_SORT,                 // data: CtlDropListSortFunc or null
  CTL_DROPLIST_MSG_SET_DATA,                 // data: const CtlDropListData*
  CTL_DROPLIST_MSG_DRAW_TEXT,                // hook, data: FrameTextMessage
};
enum {
  CTL_DROPLIST_NOTIFY_SELECTED = FRAME_NOTIFY_EX,  // value: the new index
  CTL_DROPLIST_NOTIFY_CLOSED,
  CTL_DROPLIST_NOTIFY_OPENED,
};
// True when the first item belongs after the second.
typedef bool (*CtlDropListSortFunc)(const wchar_t* text1, uint32_t data1, const wchar_t* text2, uint32_t data2);
struct CtlDropListItemParam {
  const wchar_t* text;  // coded
  uint32_t       data;
};
struct CtlDropListText {
  uint32_t index, capacity;
  wchar_t* buffer;
};
struct CtlDropListData {
  uint32_t index, data;
};
struct CtlDropListMetrics {
  FrameProc popupProc;  // null: the default
  float     xOffset, extraWidth, gapBelow, gapAbove;
};
int     CtlDropListProc(const FrameMsgHdr* hdr, void* data, void* result);
void    CtlDropListAddItem(FrameId frameId, const wchar_t* codedText, uint32_t data);
void    CtlDropListAddDisabledItem(FrameId frameId, const wchar_t* codedText, uint32_t data);
void    CtlDropListClose(FrameId frameId);
void    CtlDropListOpen(FrameId frameId);
bool    CtlDropListIsOpen(FrameId frameId);
int32_t CtlDropListGetSelection(FrameId frameId);
void    CtlDropListSetSelection(FrameId frameId, uint32_t index);
uint32_t CtlDropListGetItemData(FrameId frameId, uint32_t index);

// Declared here for callers; built with the marked-up text control.
// The inline image of marked-up text: a texture (archive name) with four
// float pairs; null clears it.
void CtlTextMlSetInlineImage(const wchar_t* textureName, const float pairs[8]);
