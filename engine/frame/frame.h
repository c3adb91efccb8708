#pragma once
// The frame system: the UI's windows. Frames are records owned by the frame
// system and named by ids; everything outside handles them through these
// functions. Game thread only; no locks.

#include <cstdint>

#include "base/rtl/array.h"
#include "base/rtl/math.h"
#include "engine/gr/gr.h"

typedef uint32_t FrameId;

struct Frame;

// ---------------------------------------------------------------------------
// Messages and class procedures

struct FrameMsgHdr {
  FrameId    frameId;
  uint32_t   msgId;
  uintptr_t* param;
  uint32_t   styles;
  uint32_t   classFlags;
  uint32_t   reserved;  // class index
};

typedef int (*FrameProc)(const FrameMsgHdr* hdr, void* data, void* result);

enum : uint32_t { CLASS_FLAG_DISPATCHABLE = 0x80000000u };

enum {
  FRAME_MSG_ADD_RECT          = 1,
  FRAME_MSG_ACTIVATE          = 2,
  FRAME_MSG_CHAR              = 3,
  FRAME_MSG_QUERY_BASE        = 4,
  FRAME_MSG_CLASS_INIT        = 5,
  FRAME_MSG_CLASS_SHUTDOWN    = 6,
  FRAME_MSG_QUERY_CLOSE       = 7,
  FRAME_MSG_BUILD_CONTENT     = 8,
  FRAME_MSG_CREATE            = 9,
  FRAME_MSG_CREATED           = 10,
  FRAME_MSG_DESTROY           = 11,
  FRAME_MSG_ENABLE            = 12,
  FRAME_MSG_GET_INSETS        = 19,
  FRAME_MSG_HIT_TEST_CLIENT   = 20,
  FRAME_MSG_HIT_TEST          = 21,
  FRAME_MSG_IME_CANDIDATES    = 22,
  FRAME_MSG_IME_CANDIDATES_CLOSE = 23,
  FRAME_MSG_IME_CANDIDATES_OPEN  = 24,
  FRAME_MSG_IME_STATE         = 25,
  FRAME_MSG_IME_READING_CLOSE = 26,
  FRAME_MSG_IME_READING       = 27,
  FRAME_MSG_IME_NOTICE        = 28,
  FRAME_MSG_IME_COMPOSITION   = 29,
  FRAME_MSG_KEY_DOWN          = 30,
  FRAME_MSG_FOCUS             = 31,
  FRAME_MSG_KEY_UP            = 32,
  FRAME_MSG_OPACITY           = 33,
  FRAME_MSG_MOUSE_DOWN        = 34,
  FRAME_MSG_MOUSE_HOVER       = 35,
  FRAME_MSG_DRAG_END          = 36,
  FRAME_MSG_DRAG_FEEDBACK     = 37,
  FRAME_MSG_DROP              = 38,
  FRAME_MSG_DRAG_HOVER        = 39,
  FRAME_MSG_DRAG_OVER         = 40,
  FRAME_MSG_NONCLIENT         = 41,
  FRAME_MSG_MOUSE_MOVE        = 42,
  FRAME_MSG_MOUSE_LOOK_MOVE   = 43,
  FRAME_MSG_MOUSE_UP          = 44,
  FRAME_MSG_MOUSE_WHEEL       = 45,
  FRAME_MSG_CHILD_NOTIFY      = 46,
  FRAME_MSG_NOTIFY_SELF       = 47,
  FRAME_MSG_MOVED             = 48,
  FRAME_MSG_RENDER_CLIENT     = 49,
  FRAME_MSG_SHOW              = 50,
  FRAME_MSG_ARRANGE           = 51,
  FRAME_MSG_MEASURE           = 52,
  FRAME_MSG_TEXT_STYLE        = 53,
  FRAME_MSG_DECODED_TEXT      = 54,
  FRAME_MSG_TIMER             = 55,
  FRAME_MSG_MOVE_START        = 56,
  FRAME_MSG_MOVE_END          = 57,
  FRAME_MSG_SIZE_START        = 58,
  FRAME_MSG_SIZE_END          = 59,
  FRAME_MSG_TICK              = 60,
  FRAME_MSG_TIME_ELAPSED      = 61,
  FRAME_MSG_IME_LANGUAGE      = 62,
  FRAME_MSG_KEY_REMAP         = 63,
  FRAME_MSG_SCALE_CHANGED     = 64,
  FRAME_MSG_HOVER_CHANGED     = 65,
  FRAME_MSG_APP               = 66,
  FRAME_MSG_RENDER            = 67,
  FRAME_MSG_RENDER_DONE       = 68,
  FRAME_MSG_ROOT_RELAYOUT     = 69,
  FRAME_MSG_EX                = 70,
};

enum {
  FRAME_NOTIFY_CLOSE      = 1,
  FRAME_NOTIFY_CREATED    = 2,
  FRAME_NOTIFY_DESTROYING = 3,
  FRAME_NOTIFY_RECT       = 4,
  FRAME_NOTIFY_CLICK      = 5,
  FRAME_NOTIFY_EX         = 6,
};

// Data of FRAME_MSG_QUERY_BASE.
struct FrameBaseQuery {
  FrameId    parentId;
  uint32_t*  styles;
  uintptr_t  createParam;
  FrameProc* baseProc;
  uint32_t*  baseFlags;
  uintptr_t* baseParam;
};

// Data of FRAME_MSG_CREATE.
struct FrameCreateRecord {
  uintptr_t createParam;
};

// Data of messages 46 and 47.
struct FrameNotifyRecord {
  FrameId  childId;
  int32_t  childCode;
  uint32_t notifyId;
  uint32_t value;
  void*    data;
};

// Data of FrameSendTextMessage.
struct FrameTextMessage {
  const wchar_t* text;
  uint32_t       length;
  MathRect       rect;
  uint32_t       words[3];
  void*          ptrs[2];
};

// Data of broadcasts 60, 61, 64, 66, 67.
struct FrameTickRecord {
  float       elapsed;
  float       rawElapsed;
  const void* frameSample;
};
struct FrameElapsedRecord {
  float elapsed;
  float rawElapsed;
};
struct FrameScaleChangedRecord {
  uint32_t fontSet;
  uint32_t flag;
};
struct FrameAppRecord {
  uint32_t    code;
  uint32_t    key;
  uint32_t    bytes;
  const void* data;
};
struct FrameRenderRecord {
  float elapsed;
};

// Data of the layout messages.
struct FrameMovedRecord {
  float x, y;
  float width, height;
  float parentWidth, parentHeight;
};
struct FrameArrangeRecord {
  float    clientWidth, clientHeight;
  MathRect rect;  // frame rectangle relative to the client origin
};
struct FrameMeasureRecord {
  float  availWidth, availHeight;
  float* size;  // two floats, zeroed before the call
};

int      FrameSendMessage(FrameId frameId, uint32_t msgId, void* data, void* result);
int      FrameSendTextMessage(FrameId frameId, uint32_t msgId, const wchar_t* text, uint32_t length,
                              const MathRect& rect, uint32_t word0, uint32_t word1, uint32_t word2, void* ptr0,
                              void* ptr1);
int      FrameCallNextProc(const FrameMsgHdr* hdr, void* data, void* result);
void     FrameNotify(FrameId childId, uint32_t notifyId, uint32_t value, void* data);
uint32_t FrameSubclass(FrameId frameId, FrameProc proc, uint32_t classFlags);
void     FrameSetClassProc(FrameId frameId, uint32_t index, FrameProc proc, uint32_t classFlags);
void     FrameUnsubclass(FrameId frameId, uint32_t index);
void     FrameSetClassFlags(FrameId frameId, FrameProc proc, uint32_t setMask, uint32_t clearMask);
bool     FrameHasClass(FrameId frameId, FrameProc proc);

// ---------------------------------------------------------------------------
// Records, ids and lifecycle

enum : uint32_t {
  FRAME_STATE_SCROLLED         = 0x1,
  FRAME_STATE_CLIPPED          = 0x2,
  FRAME_STATE_CREATED          = 0x4,
  FRAME_STATE_DESTROYING       = 0x8,
  FRAME_STATE_DISABLED         = 0x10,
  FRAME_STATE_FOCUSED          = 0x20,
  FRAME_STATE_MOUSE_OVER       = 0x40,
  FRAME_STATE_DRAG_TARGET      = 0x80,
  FRAME_STATE_HIDDEN           = 0x200,
  FRAME_STATE_OWN_OPACITY      = 0x400,
  FRAME_STATE_LAID_OUT         = 0x800,
  FRAME_STATE_NO_CLIENT_RENDER = 0x1000,
  FRAME_STATE_MEASURE_DIRTY    = 0x2000,
  FRAME_STATE_HIDE_WITH_UI     = 0x4000,
  FRAME_STATE_MOVING           = 0x8000,
  FRAME_STATE_SIZING           = 0x10000,
  FRAME_STATE_TRANSPARENT      = 0x20000,
  FRAME_STATE_INVISIBLE_MASK   = 0x20202,
};

enum : uint32_t {
  FRAME_STYLE_HIDDEN             = 0x1,
  FRAME_STYLE_DISABLED           = 0x2,
  FRAME_STYLE_EPHEMERAL          = 0x8,
  FRAME_STYLE_MODAL              = 0x10,
  FRAME_STYLE_POPUP              = 0x20,
  FRAME_STYLE_VIEWPORT           = 0x40,
  FRAME_STYLE_FILL_PARENT        = 0x80,
  FRAME_STYLE_REMEASURE_PARENT   = 0x100,
  FRAME_STYLE_RELAYOUT_PARENT    = 0x200,
  FRAME_STYLE_OVERLAY            = 0x400,
  FRAME_STYLE_TOP_LEVEL_MASK     = 0x420,
};

void     FrameInit(HGrDevice device);
void     FrameShutdown();
FrameId  FrameCreate(FrameId parentId, uint32_t styles, int32_t childCode, FrameProc proc, uintptr_t createParam,
                     const wchar_t* name);
uint32_t FrameDestroy(FrameId frameId);
void     FrameDestroyChildren(FrameId frameId);
void     FrameClose(FrameId frameId);
bool     FrameIsValid(FrameId frameId);
void     FrameValidate(FrameId frameId);
Frame*   FrameGetRecord(FrameId frameId);
int32_t  FrameGetChildCode(FrameId frameId);
uint32_t FrameGetUserData(FrameId frameId);
void     FrameSetUserData(FrameId frameId, uint32_t value);
uint32_t FrameTestStyles(FrameId frameId, uint32_t mask);
void     FrameShow(FrameId frameId, bool show);
void     FrameEnable(FrameId frameId, bool enable);
void     FrameSetHideWithUi(FrameId frameId, bool flag);
void     FrameSetOwnOpacity(FrameId frameId, bool flag);
void     FrameEnableClientRender(FrameId frameId, bool enable);
bool     FrameIsShown(FrameId frameId);
bool     FrameIsVisible(FrameId frameId);
bool     FrameIsEnabled(FrameId frameId);
bool     FrameIsEnabledRecursive(FrameId frameId);
bool     FrameIsFocused(FrameId frameId);
bool     FrameIsMouseOver(FrameId frameId);
bool     FrameIsDestroying(FrameId frameId);
bool     FrameIsUiShown();
void     FrameShowUi(bool show);
void     FrameSnapRectToPixel(MathRect* out, const MathRect& rect);

// ---------------------------------------------------------------------------
// Broadcasts and the frame system's event entry points

void FrameRegisterMessage(FrameId frameId, uint32_t msgId);
void FrameUnregisterMessage(FrameId frameId, uint32_t msgId);
void FrameBroadcastMessage(uint32_t msgId, void* data, void* result);
void FrameSetFontScale(uint32_t fontSet, uint32_t flags);

// Handlers of the update (elapsed milliseconds), frame (the frame sample)
// and application (code, key, byte count, bytes) events.
void FrameOnUpdateEvent(uint32_t elapsedMs);
void FrameOnFrameEvent(const void* frameSample);
void FrameOnAppEvent(uint32_t code, uint32_t key, uint32_t bytes, const void* data);
// Handler of the window-size event (client size in pixels).
void FrameOnSizeEvent(uint32_t width, uint32_t height);

// ---------------------------------------------------------------------------
// Keyboard focus, key registration and the modal stack

enum : uint32_t {
  FRAME_KEYS             = 117,  // key codes of the keyboard
  FRAME_KEY_ACTION_FIRST = 128,  // codes of bound actions, which keys may be remapped to
  FRAME_KEY_CODES        = 307,  // end of the action codes (the game view's go up to 306)
};

// Flags of a key registration.
enum : uint32_t {
  FRAME_KEY_PRIORITY      = 1,     // wins over any candidate without it
  FRAME_KEY_ALT           = 2,
  FRAME_KEY_ANY_MODIFIERS = 4,     // matches whatever modifiers are down
  FRAME_KEY_CTRL          = 8,
  FRAME_KEY_REPEAT        = 0x10,  // also auto-repeats when not the focus
  FRAME_KEY_SHIFT         = 0x20,
  FRAME_KEY_REGISTERED    = 0x40,  // set on every stored key registration
};

// Data of FRAME_MSG_KEY_DOWN and FRAME_MSG_KEY_UP: the delivered key (after
// remapping), the repeat flag (key up: the event's second word) and the
// modifiers (1 Alt, 2 Ctrl, 4 Shift). A press dropped because its frame
// went away or was disabled is released as {key, 0, 0}.
struct FrameKeyRecord {
  uint32_t key;
  uint32_t repeat;
  uint32_t modifiers;
};
// Data of FRAME_MSG_CHAR.
struct FrameCharRecord {
  uint32_t ch;  // a UTF-16 unit
  uint32_t repeat;
  uint32_t modifiers;
};
// Data of the input-method messages: the header words of the platform's
// records and the bytes that follow them (valid during the message).
struct FrameImeCandidatesRecord {  // 22 and 24
  uint32_t    header[8];
  const void* data;
};
struct FrameImeStateRecord {  // 25
  uint32_t state;  // on flag, indicator in the high half
  uint32_t language;
};
struct FrameImeReadingRecord {  // 27
  uint32_t    header[4];
  const void* data;
};
struct FrameImeNoticeRecord {  // 28
  uint32_t words[3];
};
struct FrameImeCompositionRecord {  // 29
  uint32_t       header[5];
  const wchar_t* text;
  uint32_t       length;     // characters
  const void*    extra;      // the data after the text, or none
  uint32_t       extraFlag;  // the sixth header word
};
// Data of broadcast FRAME_MSG_IME_LANGUAGE.
struct FrameImeLanguageRecord {
  uint32_t oldLanguage;
  uint32_t newLanguage;
};

// The focus is refused to a frame that is not visible; returns whether
// anything was done.
bool    FrameSetFocus(FrameId frameId);
FrameId FrameGetFocus();
void    FrameRegisterKey(FrameId frameId, uint32_t key, uint32_t flags);
void    FrameRegisterChars(FrameId frameId, uint32_t flags);
// Removes the registrations of the key made with exactly these flags.
void    FrameUnregisterKey(FrameId frameId, uint32_t key, uint32_t flags);
void    FrameUnregisterAllKeys(FrameId frameId);
// Entry i: the key or action code that key i stands for. An entry that is
// neither (a damaged key binding) leaves the key its own, with a log line.
void    FrameSetKeyRemapTable(uint32_t count, const uint32_t* table);
void    FrameKeyGetRemapTable(uint32_t count, uint32_t* table);
// The keys mapped to a code, one per call from the enumeration index on.
bool    FrameEnumKeyMappings(uint32_t key, uint32_t* enumIndex, uint32_t* osKey);
bool    FrameIsKeyDown(uint32_t key);
bool    FrameIsKeyToggled(uint32_t key);  // Caps Lock only

// ---------------------------------------------------------------------------
// Frame timers

// Data of FRAME_MSG_TIMER, valid during the message.
struct FrameTimerMsg {
  uint32_t timerId;
  float    elapsed;  // seconds since the timer was set
};

// One-shot: the frame receives FRAME_MSG_TIMER once the raw elapsed time of
// the rendered frames since now reaches the seconds. Setting a running id
// again adds a second timer.
void FrameSetTimer(FrameId frameId, uint32_t timerId, float seconds);
// Removes every timer of the frame with the id.
void FrameKillTimer(FrameId frameId, uint32_t timerId);

// ---------------------------------------------------------------------------
// Relations and z-order

enum {
  FRAME_REL_DEPTH_FIRST    = 0,
  FRAME_REL_CHILD_FIRST    = 1,
  FRAME_REL_DEPTH_NEXT     = 2,
  FRAME_REL_CHILD_LAST     = 3,
  FRAME_REL_DEPTH_PREV     = 4,
  FRAME_REL_CHILD_NEXT     = 5,
  FRAME_REL_CHILD_PREV     = 6,
  FRAME_REL_DEPTH_LAST     = 7,
};

enum { FRAME_CODE_TOOLTIP = -1, FRAME_CODE_DRAG = -2 };

FrameId FrameGetChild(FrameId parentId, int32_t childCode);
FrameId FrameGetParent(FrameId frameId);
FrameId FrameGetRelative(FrameId frameId, unsigned kind, FrameId otherId);
bool    FrameIsAncestorOf(FrameId frameId, FrameId otherId);
void    FrameSetLayer(FrameId frameId, int32_t layer);
int32_t FrameGetLayer(FrameId frameId);
void    FrameSetRelation(FrameId frameId, unsigned kind, FrameId siblingId);
void    FrameBringToFront(FrameId frameId);
FrameId FrameFindNamedChild(FrameId parentId, uint32_t nameHash);

// ---------------------------------------------------------------------------
// Rectangles, coordinates and UI scale

enum : uint32_t {
  FRAME_PLACE_FORM   = 1,
  FRAME_PLACE_LEFT   = 2,
  FRAME_PLACE_BOTTOM = 4,
  FRAME_PLACE_RIGHT  = 8,
  FRAME_PLACE_TOP    = 0x10,
};

struct FramePlacement {
  uint32_t flags;
  float    x0, y0, x1, y1;
};

struct FramePoint {
  float x, y;
};

float    FrameGetUiScale();
int32_t  FrameGetUiScaleSetting();
void     FrameSetUiScale(int32_t setting);
void     FrameGetScreenSize(FramePoint* out);
void     FrameSetScreenSize(uint32_t width, uint32_t height);
float    FrameSnapToPixel(float value);
void     FrameSnapPointToPixel(FramePoint* out, const FramePoint& point);
void     FrameMapPoint(FramePoint* out, FrameId srcFrameId, const FramePoint& point, FrameId dstFrameId);
void     FrameMapNormalizedPoint(FramePoint* out, FrameId frameId, const FramePoint& point);
void     FrameGetInsets(MathRect* out, FrameId frameId);
void     FrameGetClipRect(MathRect* out, FrameId frameId);
void     FrameGetRect(MathRect* out, FrameId frameId);
void     FrameGetClientRect(MathRect* out, FrameId frameId);
void     FrameGetMinSize(uint32_t out[2], FrameId frameId);
void     FrameGetMaxSize(int32_t out[2], FrameId frameId);
void     FrameGetScrollOffset(int32_t out[2], FrameId frameId);
void     FrameGetMetrics(FrameId frameId, FramePoint* outPos, FramePoint* outSize, FramePoint* outParentSize,
                         uint32_t* outFlags);
void     FrameGetPlacement(FrameId frameId, FramePlacement* position);
void     FrameSetPlacement(FrameId frameId, const FramePlacement& placement);
void     FrameSetRect(FrameId frameId, const FramePoint& pos, const FramePoint& size, uint32_t flags);
void     FrameSetRectOrigin(FrameId frameId, const FramePoint& pos, const FramePoint& size);
void     FrameSetPosition(FrameId frameId, const FramePoint& pos);
void     FrameSetSize(FrameId frameId, const FramePoint& size);
void     FrameSetWidth(FrameId frameId, float width);
void     FrameSetHeight(FrameId frameId, float height);
// Limits and scroll offsets are kept in 16 bits: values from code must fit
// (asserted); the *FromData forms clamp values read from files with a log line.
void     FrameSetMinSize(FrameId frameId, int32_t width, int32_t height);
void     FrameSetMaxSize(FrameId frameId, int32_t width, int32_t height);
void     FrameSetMinSizeFromData(FrameId frameId, int32_t width, int32_t height);
void     FrameSetMaxSizeFromData(FrameId frameId, int32_t width, int32_t height);
void     FrameSetScrollOffset(FrameId frameId, const FramePoint& offset);
void     FrameSetScrollOffsetFromData(FrameId frameId, const FramePoint& offset);
void     FrameSetPerspective(FrameId frameId, float fov, float zFar, EGrPerspectiveType type);
bool     FrameWindowHasArea();

// ---------------------------------------------------------------------------
// Forms: design-time layouts. A form file is a profile: one section per form,
// "DefSize = w, h" and one key per control "x, y, w, h, flags, minW, minH",
// flags a string of B, L, R, T and S (empty: centred on both axes).

enum {
  FRAME_FORM_BOTTOM = 0x01,
  FRAME_FORM_LEFT   = 0x02,
  FRAME_FORM_RIGHT  = 0x04,
  FRAME_FORM_TOP    = 0x08,
  FRAME_FORM_SCREEN = 0x10,        // relative to the screen, not the parent
  FRAME_FORM_CODE   = 0x80000000,  // defined by code: the key is a child code
};

// A control of a form defined by code; only the low 16 bits are stored.
struct FrameFormControl {
  uint32_t childCode;
  uint32_t x, y, width, height, flags, minWidth, minHeight;
};

struct HandleRec;  // HProfile
// Loads the forms of a form file; false when the file could not be read
// (absent, empty or corrupt). A file cut off inside a line and control lines
// short of their place values are logged with the file and the line.
bool FrameLoadForms(const wchar_t* fileName);
void FrameLoadFormsFromProfile(HandleRec* profile);
bool FrameFormExists(const wchar_t* formName);
// frameId 0: the root. An unknown form changes nothing.
void FrameApplyForm(FrameId frameId, const wchar_t* formName);
// Defines the form unless one of that name exists, and applies it.
void FrameDefineForm(FrameId frameId, const wchar_t* formName, const uint32_t designSize[2], uint32_t controlCount,
                     const FrameFormControl* controls);
// Drawing transforms: an orthographic projection filling the viewport with
// the rectangle; a frame's clip (or its parent's) as projection with the
// view moved to its client origin, snapped to pixels.
void     FrameSetOrthoProjection(const MathRect& rect);
void     FrameSetClientTransforms(FrameId frameId);
void     FrameSetParentTransforms(FrameId frameId);

// ---------------------------------------------------------------------------
// Mouse input, hover, capture and drag and drop

// What a frame takes from the mouse; hit tests consider a frame only when
// its mask holds every bit they ask for. Buttons: 0 left, 1 middle, 2 right.
enum : uint32_t {
  FRAME_MOUSE_LEFT   = 1,     // presses of button 0
  FRAME_MOUSE_RIGHT  = 2,     // presses of button 2
  FRAME_MOUSE_MIDDLE = 4,     // presses of button 1
  FRAME_MOUSE_DROP   = 8,     // drops: a drag target
  FRAME_MOUSE_HOVER  = 0x10,  // hover and moves
  FRAME_MOUSE_WHEEL  = 0x20,
};

// Data of the mouse messages: the position relative to the receiver's
// client origin in UI units (a viewport: -1..1 over its client rectangle;
// a look move: the movement), and the receiver's held buttons.
struct FrameMouseMsg {
  uint32_t button;  // the wheel delta for FRAME_MSG_MOUSE_WHEEL
  uint32_t doubleClick;
  float    x, y;
  uint32_t inside;
  uint32_t buttonState;
  uint32_t modifiers;
};
// Data of the drag messages: the result is the value for the source and a
// pointer to the result word for the target (non-zero accepts).
struct FrameDragMsg {
  float       x, y;
  uintptr_t   userValue;
  const void* data;
  uintptr_t   result;
  uint32_t    modifiers;
  uint32_t    doubleClick;
};
// Data of FRAME_MSG_HIT_TEST (frame origin and size) and
// FRAME_MSG_HIT_TEST_CLIENT (client origin and size): the frame may change
// the code (0 not hit, 1 client area, others non-client elements).
struct FrameHitTestMsg {
  FramePoint point;
  FramePoint size;
  uint32_t*  code;
};
// Data of broadcast FRAME_MSG_HOVER_CHANGED.
struct FrameHoverChangedMsg {
  FrameId newHover;
  FrameId oldHover;  // 0 when that frame is gone
};

void    FrameSetMouseFlags(FrameId frameId, uint32_t set, uint32_t clear);
FrameId FrameGetMouseOver();
// End mode bit 0: the drag ends on a press of the button (else on its
// release). With a byte count the data is copied for the drag.
void    FrameDragBegin(FrameId sourceFrameId, uint32_t button, uint32_t endMode, uintptr_t userValue,
                       const void* data, uint32_t bytes);
void    FrameDragEnd();
bool    FrameIsMouseButtonDown(uint32_t button);
// Releases every held key and mouse button to the frames holding them.
void    FrameResetInput();

// ---------------------------------------------------------------------------
// Mouse cursors and the drag frame

// System cursors: 0 the normal pointer, 1 the hand, 2 to 5 the resize
// shapes of non-client borders and corners. Every cursor image is 32 x 32
// pixels with a hot spot counted from its top-left pixel.
enum : uint32_t {
  FRAME_CURSORS      = 6,
  FRAME_CURSOR_ARROW = 0,
  FRAME_CURSOR_HAND  = 1,
};

struct FrameHotSpot {
  uint32_t x, y;
};

void    FrameSetSystemCursorArt(uint32_t cursor, const wchar_t* filename, const FrameHotSpot& hotSpot);
// The frame's own cursor, shown while it is the hover frame: a copy of a
// system cursor, or an art file's image (shown at once, hovered or not).
void    FrameSetCursor(FrameId frameId, uint32_t cursor);
void    FrameSetCursorArt(FrameId frameId, const wchar_t* filename, const FrameHotSpot& hotSpot);
// Blends an image over the frame's cursor (system cursor 0 when it has none).
void    FrameSetCursorOverlay(FrameId frameId, const wchar_t* filename);
void    FrameSetCursorOverlayTexture(FrameId frameId, HGrTexture texture);
void    FrameClearCursor(FrameId frameId);
// Counted: the cursor shows while the shows are at least the hides.
void    FrameShowCursor(bool show);
// A frame that follows the mouse during a drag, the grab offset (UI units
// from its lower-left corner) under the mouse; it never takes the mouse.
FrameId FrameDragCreate(uint32_t styles, FrameProc frameProc, uintptr_t createParam, const FramePoint& grabOffset,
                        const FramePoint& size);
// Destroys the drag frame, if any; a veto of closing does not keep it.
void    FrameDragDestroy();
bool    FrameIsDragFrame(FrameId frameId);

// ---------------------------------------------------------------------------
// Tooltips

// Points of a rectangle: the anchor flags choose one on the owner frame,
// the tip flags the point of the tooltip put there; neither bit of a pair
// stands for the middle.
enum : uint32_t {
  TIP_ANCHOR_BOTTOM = 1,
  TIP_ANCHOR_LEFT   = 2,
  TIP_ANCHOR_RIGHT  = 4,
  TIP_ANCHOR_TOP    = 8,
};

// The tooltip of the frame: a popup made by the procedure with the create
// parameter; with a byte count the parameter's bytes are copied and the
// tooltip gets the copy. A shown tooltip is made again.
void FrameSetTip(FrameId frameId, uint32_t styles, FrameProc frameProc, const void* createParam,
                 uint32_t createBytes);
// Defaults: anchor flags 12, tip flags 3 (the tooltip's lower-left corner on
// the owner's upper-right one), no offset.
void FrameSetTipParams(FrameId frameId, uint32_t anchorFlags, uint32_t tipFlags, const FramePoint& offset);
void FrameClearTip(FrameId frameId);
bool FrameHasTip(FrameId frameId);
// The frame whose tooltip shows (0: none); the mouse's hover sets it.
void FrameSetActiveTip(FrameId frameId);

// ---------------------------------------------------------------------------
// Layout pass, measuring and invalidation

void FrameInvalidateSize(FrameId frameId);
void FrameInvalidateLayout(FrameId frameId);
void FrameMeasure(FramePoint* out, FrameId frameId, const FramePoint& available);
void FrameMeasureUnbounded(FramePoint* out, FrameId frameId);
void FrameRelayoutRoot();
void FrameLayoutPass();

// ---------------------------------------------------------------------------
// Anchored children

enum : uint32_t {
  FRAME_ANCHOR_ABOVE            = 0x1,
  FRAME_ANCHOR_RIGHT_OF         = 0x2,
  FRAME_ANCHOR_LEFT_OF          = 0x4,
  FRAME_ANCHOR_BELOW            = 0x8,
  FRAME_ANCHOR_GROUP            = 0x10,
  FRAME_ANCHOR_SPACED           = 0x20,
  FRAME_ANCHOR_BOTTOM           = 0x40,
  FRAME_ANCHOR_CENTRE           = 0x80,
  FRAME_ANCHOR_LEFT             = 0x100,
  FRAME_ANCHOR_RIGHT            = 0x200,
  FRAME_ANCHOR_TOP              = 0x400,
  FRAME_ANCHOR_PARENT           = 0x800,
  FRAME_ANCHOR_FILL_WIDTH       = 0x10000,
  FRAME_ANCHOR_FILL_HEIGHT      = 0x20000,
  FRAME_ANCHOR_IGNORE_HEIGHT    = 0x40000,
  FRAME_ANCHOR_IGNORE_WIDTH     = 0x80000,
  FRAME_ANCHOR_SIBLING_SIZE     = 0x100000,
  FRAME_ANCHOR_LIMIT_TO_SIBLING = 0x200000,
  FRAME_ANCHOR_AT_LEAST_SIBLING = 0x400000,
  FRAME_ANCHOR_MAX_SIZE         = 0x800000,
  FRAME_ANCHOR_MIN_SIZE         = 0x1000000,
  FRAME_ANCHOR_OFFSET           = 0x2000000,
  FRAME_ANCHOR_SKIP_HIDDEN      = 0x4000000,
};

void FrameSetAnchor(FrameId parentId, uint32_t childCode, uint32_t anchorFlags, uint32_t siblingCode);
// The same with its two vectors (size, limits or offset by the flags).
void FrameSetAnchorEx(FrameId parentId, uint32_t childCode, uint32_t anchorFlags, uint32_t siblingCode,
                      const FramePoint& vector1, const FramePoint& vector2);

// ---------------------------------------------------------------------------
// Margins placement

enum : uint32_t {
  BOTTOM            = 0x1,
  MARGINS_CENTER    = 0x2,
  LEFT              = 0x4,
  RIGHT             = 0x8,
  TOP               = 0x10,
  FILL_H            = 0x20,
  FILL_V            = 0x40,
  MARGINS_CONSUME_H = 0x80,
  MARGINS_CONSUME_V = 0x100,
  EDGE_FLAGS        = 0x1D,
};

struct FrameMarginsParams {
  enum : uint32_t {
    INPUT_WIDTH             = 1,
    INPUT_MAX_WIDTH         = 2,
    INPUT_MIN_WIDTH         = 4,
    INPUT_HEIGHT            = 8,
    INPUT_MAX_HEIGHT        = 0x10,
    INPUT_MIN_HEIGHT        = 0x20,
    INPUT_ILLEGAL_BIT_FIRST = 64,
  };
  uint32_t inputMask;
  float    width, height;
  float    outX, outY;
  float    outWidth, outHeight;
};

void FrameMarginsPlace(FrameId frameId, uint32_t marginsFlags, MathRect* margins, FrameMarginsParams* params);
void FrameMarginsMeasure(FrameId frameId, uint32_t marginsFlags, MathRect* margins, FramePoint* occupiedDims,
                         FrameMarginsParams* params);
void FrameMarginsInset(float distance, uint32_t marginsFlags, MathRect* margins);
void FrameMarginsMeasureInset(float distance, uint32_t marginsFlags, MathRect* margins, FramePoint* occupiedDims);

// ---------------------------------------------------------------------------
// Draw order (the render cache's frame list, also the hit-test order)

Frame* const* FrCacheGetDrawList(uint32_t* outCount);
uint32_t      FrCacheGetDepth(Frame* frame);
void          FrCacheInvalidateOrder();
// Draws the frames: builds the draw order and commands when stale, then
// replays the commands. Called once per rendered frame.
void          FrCacheRender(float seconds);
FrameId       FrameGetId(const Frame* frame);

// ---------------------------------------------------------------------------
// Drawing

// Image lists: equally sized images packed into page textures. Handles are
// reference-counted; release them with HandleRelease.
DECLARE_HANDLE_TYPE(HFrameImageList);

HFrameImageList FrameImageListCreateFromArt(unsigned format, unsigned textureOp, uint32_t textureFlags,
                                            const GrDims& imgDims, const GrDims& artDims,
                                            const wchar_t* artFilename, uint32_t imageCount);
// Images of 1 to 512 units each way; another size is refused (none).
HFrameImageList FrameImageListCreate(unsigned format, unsigned textureOp, uint32_t textureFlags,
                                     const GrDims& imgDims);
uint32_t        FrameImageListAddLayer(HFrameImageList imgList, unsigned format, unsigned textureOp,
                                       uint32_t textureFlags);
uint32_t        FrameImageListAllocImage(HFrameImageList imgList);
void            FrameImageListFreeImage(HFrameImageList imgList, uint32_t index);
FramePoint      FrameImageListGetImageDims(HFrameImageList imgList);
// A new reference to the material of the image's page.
HGrMaterial     FrameImageListGetImage(HFrameImageList imgList, uint32_t index, FramePoint* outTexDims,
                                       FramePoint* outTexPos);
HGrTexture      FrameImageListCreateImageTexture(HFrameImageList imgList, uint32_t index, FramePoint* outImgDims,
                                                 FramePoint* outImgPos);
// Flags: 2 writes layer 1, 1 is passed to the blit. Writes stay inside the image.
void            FrameImageListBlt(HFrameImageList imgList, uint32_t index, const FramePoint& offset,
                                  HGrTexture srcTexture, const MathRect& srcRect, uint32_t passValue,
                                  uint32_t flags);
void            FrameImageListSetImage(HFrameImageList imgList, uint32_t index, HGrTexture srcTexture,
                                       const FramePoint& srcPos, uint32_t passValue, uint32_t flags);
void            FrameImageListCopyImage(HFrameImageList dstList, uint32_t dstIndex, HFrameImageList srcList,
                                        uint32_t srcIndex, uint32_t flags);
void            FrameImageListSetMaterialFlags(HFrameImageList imgList, uint32_t materialFlags,
                                               unsigned sortOrder);

// Fonts: font data per font set, UI scale step and font index, registered
// once at start-up; fonts are created on first use for the current set and
// step. Ranges are characters first..last served by one glyph file.
struct FrameFontRange {
  uint32_t first, last;
};
void  FrameRegisterFont(uint32_t fontSet, uint32_t scaleStep, uint32_t fontIndex, uint32_t fontFlags,
                        const GrPoint2& extents, uint32_t fileCount, const wchar_t* const* fileNames,
                        const FrameFontRange* charRanges);
// Each output optional; the font is a new reference, the height in UI units.
void  FrameGetFont(uint32_t fontIndex, HGrFont* outFont, float* outHeight, uint32_t* outFlags);
// How much larger the current fonts are than the basic ones.
float FrameGetFontScale();

// Text styles and text layout. A style names a font index, font flags, a
// colour and a markup font tag; frames carry a style of their own.
enum { FRAME_TEXT_STYLE_DEFAULT = -1 };  // the frame's own style
enum : uint32_t { FRAME_TEXT_LENGTH_ZERO_TERMINATED = 0xFFFFFFFFu };

// Layout flags; left and top are the defaults.
enum : uint32_t {
  FRAME_TEXT_CENTER_H    = 0x01,
  FRAME_TEXT_RIGHT       = 0x02,  // wins over FRAME_TEXT_CENTER_H
  FRAME_TEXT_CENTER_V    = 0x04,
  FRAME_TEXT_BOTTOM      = 0x08,  // wins over FRAME_TEXT_CENTER_V
  FRAME_TEXT_SINGLE_LINE = 0x10,  // no wrapping; line feeds are characters
};

// Outputs of a layout.
enum : uint32_t {
  FRAME_TEXT_OUT_BOUNDS   = 1,
  FRAME_TEXT_OUT_CHARS    = 2,
  FRAME_TEXT_OUT_LINES    = 4,
  FRAME_TEXT_OUT_CONTINUE = 8,  // continue from and update `continuation`
};

struct FrameTextLine {
  const wchar_t* text;
  uint32_t       drawn;
  uint32_t       consumed;  // including a skipped break character
  MathRect       rect;
};

struct FrameTextParams {
  uint32_t               outputFlags;
  MathRect*              bounds;
  uint32_t*              chars;
  CArray<FrameTextLine>* lineData;      // appended to
  FramePoint*            continuation;  // x: indent of the first line; y: offset of the top
};

struct FrameTextRecord {
  const wchar_t*    text;
  uint32_t          length;
  MathRect          rect;
  uint32_t          layoutFlags;
  uint32_t          fontFlags;
  uint32_t          word;
  const FrameTextParams* params;
  CArray<HGrModel>* models;
};

// Data of FRAME_MSG_DECODED_TEXT; the text lives only during the message.
struct FrameDecodedText {
  uint32_t       slot;
  const wchar_t* text;
};

void       FrameSetTextStyleData(uint32_t style, uint32_t fontIndex, uint32_t fontFlags, uint32_t color,
                                 const wchar_t* markupFontTag);
int32_t    FrameFindTextStyleByTag(const wchar_t* tag);
void       FrameSetTextStyle(FrameId frameId, uint32_t style);
uint32_t   FrameGetTextStyle(FrameId frameId);
float      FrameGetFontHeight(FrameId frameId);
float      FrameGetTextStyleFontHeight(int32_t style);
// Lengths are character counts or FRAME_TEXT_LENGTH_ZERO_TERMINATED; a colour
// with alpha 0 stands for the style's colour.
void       FrameAddText(FrameId frameId, const wchar_t* text, uint32_t length, const MathRect& rect,
                        uint32_t layoutFlags, int32_t style, uint32_t fontFlags, uint32_t color,
                        const FrameTextParams* params, CArray<HGrModel>* models, uint32_t layer);
void       FrameAddTextEx(FrameId frameId, const FrameTextRecord& record);
void       FrameBuildTextModels(FrameId frameId, const wchar_t* text, uint32_t length, const MathRect& rect,
                                uint32_t layoutFlags, int32_t style, uint32_t fontFlags, uint32_t color,
                                const FrameTextParams* params, CArray<HGrModel>* models);
FramePoint FrameMeasureText(FrameId frameId, const wchar_t* text, uint32_t length, const MathRect& rect,
                            uint32_t layoutFlags, int32_t style, uint32_t fontFlags, const FrameTextParams* params);
// The frame receives FRAME_MSG_DECODED_TEXT when the text is ready; a newer
// request for the same frame and slot replaces a pending one.
void       FrameDecodeText(FrameId frameId, const wchar_t* codedText, uint32_t slot);

// Drops every cached art texture; models built earlier keep their own.
void FrameFlushArtCache();
void FrCacheInvalidateCommands();

// Content layers: frames draw themselves as models in these layers, rebuilt
// on FRAME_MSG_BUILD_CONTENT for the invalid layers only. Layers 0 to 3 and 9
// draw clipped by the parent, 4 to 8 by the frame itself; 6 is the text
// layer, 7 the caret layer.
enum { FRAME_CONTENT_LAYERS = 10 };

enum : uint32_t {
  FRAME_FADE_DESTROY     = 1,
  FRAME_FADE_FOCUS       = 2,
  FRAME_FADE_FROM_SOURCE = 4,
};

// Data of FRAME_MSG_NONCLIENT: the changed mask holds the bits (1 << code)
// of the old and new click and track elements that changed.
struct FrameNonclientMsg {
  uint32_t doubleClick;
  uint32_t changed;
  uint32_t clickElement;
  uint32_t trackElement;
};

// Titles and hot-key texts arrive coded; the getters give the decoded text,
// "" until its decoding has arrived.
void           FrameSetTitle(FrameId frameId, const wchar_t* encodedTitle);
void           FrameSetHotkey(FrameId frameId, const wchar_t* encodedHotkey);
const wchar_t* FrameGetTitle(FrameId frameId);
const wchar_t* FrameGetHotkey(FrameId frameId);
void           FrameRedecodeTitles();
// The pressed and hovered non-client elements, 0 unless the frame has the
// non-client focus.
void           FrameGetNonclientElements(const Frame* frame, uint32_t* clickElement, uint32_t* trackElement);

// Data of FRAME_MSG_ADD_RECT.
struct FrameAddRectRecord {
  uint32_t  force;
  uint32_t  word;
  MathRect  rect;
  uint32_t  layer;
  HGrModel* outModel;
};

// Data of FRAME_MSG_BUILD_CONTENT.
struct FrameBuildRecord {
  uint32_t layers;
  float    clientWidth, clientHeight;
  MathRect clientRect;  // {0, 0, width, height}
  MathRect frameRect;   // relative to the client origin
  uint32_t nonclientClick, nonclientTrack;
};

struct FrameBorderRecord {
  FrameId   frameId;
  MathRect  rect;
  uint32_t  argb;
  uint32_t  pattern;
  uint32_t  layer;
  HGrModel* outModel;
};

// The frame system's base class procedure: draws message 1's rectangle in
// the layer's default colour and passes everything else on.
int  FrameDefProc(const FrameMsgHdr* hdr, void* data, void* result);
void FrameAddRect(FrameId frameId, uint32_t force, uint32_t word, const MathRect& rect, uint32_t layer,
                  HGrModel* outModel);
// The content functions may be called only for a layer being rebuilt. With
// outModel the caller gets a reference of its own.
void FrameAddMaterial(FrameId frameId, const MathRect& rect, HGrMaterial material, const FramePoint& uvSize,
                      const FramePoint& uvOrigin, uint32_t layer, HGrModel* outModel);
void FrameAddArt(FrameId frameId, const MathRect& rect, const wchar_t* artFilename, const FramePoint& artDims,
                 const FramePoint& artPos, const FramePoint& artSize, unsigned textureOp, uint32_t textureFlags,
                 uint32_t layer, HGrModel* outModel);
// borders: {left, bottom, right, top}
void FrameAddArtGridEx(FrameId frameId, const MathRect& rect, const MathRect& borders, const wchar_t* artFilename,
                       const FramePoint& artDims, unsigned textureOp, uint32_t textureFlags, uint32_t layer,
                       HGrModel* outModel);
void FrameAddArtGrid(FrameId frameId, const MathRect& rect, const wchar_t* artFilename, const FramePoint& artDims,
                     unsigned textureOp, uint32_t textureFlags, uint32_t layer, HGrModel* outModel);
void FrameAddBorder(const FrameBorderRecord& record);
void FrameAddImageListImage(FrameId frameId, const MathRect& rect, HFrameImageList imageList, uint32_t imageIndex,
                            uint32_t layer, HGrModel* outModel);
void FrameSetLayerModels(FrameId frameId, uint32_t modelCount, const HGrModel* models, uint32_t layer);
void FrameInvalidate(FrameId frameId);
void FrameInvalidateLayers(FrameId frameId, uint32_t layerFlags);
void FrameSetOpacity(FrameId frameId, float opacity);
void FrameFadeOpacity(FrameId frameId, float sourceOpacity, float targetOpacity, float seconds, uint32_t flags);
float FrameGetOpacity(FrameId frameId);
