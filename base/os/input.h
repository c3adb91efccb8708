#pragma once
// OS input records: the game window's messages stored raw in an input ring on
// the game thread and read back as layout-independent input records (keys by
// physical position, mouse buttons, moves, wheel, capture, activation, focus,
// size, device loss and the input-method records).

#include <cstdint>

enum OsInputKind : uint32_t {
  OS_INPUT_CHAR = 0,
  OS_INPUT_DEVICE_CHANGE = 1,
  OS_INPUT_DEVICE_LOST = 2,
  OS_INPUT_DEVICE_RESET = 3,
  OS_INPUT_IME_CANDIDATE_CHANGE = 4,
  OS_INPUT_IME_CANDIDATE_OPEN = 5,
  OS_INPUT_IME_CANDIDATE_CLOSE = 6,
  OS_INPUT_IME_CHAR = 7,
  OS_INPUT_IME_STATE = 8,
  OS_INPUT_IME_READING = 9,
  OS_INPUT_IME_READING_END = 10,
  OS_INPUT_IME_SELECTION = 11,
  OS_INPUT_IME_COMPOSITION = 12,
  OS_INPUT_KEY_DOWN = 13,
  OS_INPUT_KEY_UP = 14,
  OS_INPUT_FOCUS_LOST = 15,
  OS_INPUT_BUTTON_DOWN = 16,
  OS_INPUT_MOUSE_LEAVE = 17,
  OS_INPUT_MOUSE_MOVE = 18,
  OS_INPUT_BUTTON_UP = 19,
  OS_INPUT_CAPTURE_LOST = 20,
  OS_INPUT_WHEEL = 21,
  OS_INPUT_WINDOW_MOVE = 22,
  OS_INPUT_APP_ACTIVATE = 23,
  OS_INPUT_WINDOW_ACTIVATE = 24,
  OS_INPUT_FOCUS_GAINED = 25,
  OS_INPUT_SIZE = 26,
  OS_INPUT_TIMER = 27,
  OS_INPUT_KINDS = 28,
};

struct OsInputRecord {
  uint32_t kind;
  int32_t x;
  int32_t y;
  uint32_t a;
  uint32_t b;
  void* pointer;  // input-method block (kinds 4, 5, 9, 12), freed by the consumer
};

// A window message as stored in the input ring.
struct OsInputRawRecord {
  void* window;
  uint32_t message;
  uintptr_t wParam;
  intptr_t lParam;
  void* pointer;  // message 0x8004 only: a prepared OsInputRecord to copy
};

// Program messages of the graphics back end and the input-method layer.
enum : uint32_t {
  OS_MSG_DEVICE_LOST = 0x8000,
  OS_MSG_DEVICE_RESET = 0x8001,
  OS_MSG_IME_CHAR = 0x8003,
  OS_MSG_IME_RECORD = 0x8004,
};

// Mouse buttons.
enum : uint32_t {
  BUTTON_LEFT = 0,
  BUTTON_MIDDLE = 1,
  BUTTON_RIGHT = 2,
  BUTTON_EXTRA1 = 3,
  BUTTON_EXTRA2 = 4,
  BUTTONS = 5,
};

// Key codes: physical positions on a US keyboard, whatever the user's layout.
enum : uint32_t {
  KEY_ALT = 0,
  KEY_CTRL = 1,
  KEY_SHIFT = 2,
  KEY_APOSTROPHE = 3,
  KEY_BACKSLASH = 4,
  KEY_CAPSLOCK = 5,
  KEY_COMMA = 6,
  KEY_MINUS = 7,
  KEY_EQUALS = 8,
  KEY_ESCAPE = 9,
  KEY_LEFT_BRACKET = 10,
  KEY_NUMLOCK = 11,
  KEY_PERIOD = 12,
  KEY_RIGHT_BRACKET = 13,
  KEY_SEMICOLON = 14,
  KEY_SLASH = 15,
  KEY_PRINTSCREEN = 16,
  KEY_GRAVE_ACCENT = 17,
  KEY_BACKSPACE = 18,
  KEY_DELETE = 19,
  KEY_ENTER = 20,
  KEY_SPACE = 21,
  KEY_TAB = 22,
  KEY_END = 23,
  KEY_HOME = 24,
  KEY_INSERT = 25,
  KEY_PAGE_DOWN = 26,
  KEY_PAGE_UP = 27,
  KEY_DOWN = 28,
  KEY_LEFT = 29,
  KEY_RIGHT = 30,
  KEY_UP = 31,
  KEY_F1 = 32,   // to KEY_F12 = 43
  KEY_F4 = 35,
  KEY_0 = 48,    // digits 48..57
  KEY_A = 65,    // letters 65..90
  KEY_W = 87,
  KEY_PAD_PLUS = 91,
  KEY_PAD_DECIMAL = 92,
  KEY_PAD_SLASH = 93,
  KEY_PAD_STAR = 94,
  KEY_PAD_0 = 95,  // keypad digits 95..104
  KEY_PAD_ENTER = 105,
  KEY_PAD_MINUS = 106,
  KEY_KANA = 112,
  KEY_KANJI = 113,
  KEY_RIGHT_ALT = 114,
  KEY_RIGHT_CTRL = 115,
  KEY_OTHER = 116,
  KEYS = 117,
};

// Called by the game window's procedure for every message; non-zero when the
// input method consumed it.
int  OsInputRecordMessage(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
void OsInputPostRecord(const OsInputRawRecord* raw);
int  OsInputRead(uint32_t size, OsInputRawRecord* raw);
// Translates one window message into an OS input record; false when the
// message makes none. The ring is not touched.
bool OsInputTranslate(const OsInputRawRecord* raw, OsInputRecord* osMsg);
// Next OS input record; 0 when the ring is empty.
int  OsInputNext(OsInputRecord* osMsg);
// After each presented frame: records not read survive at most two presents.
void OsInputAgeOut(void* window);
// One step of the message loop; 0 when no message was waiting.
int  OsInputPumpMessage(bool* quit);

bool    OsInputIsKeyDown(uint32_t key);     // Alt, Ctrl, Shift, Space, Right only
bool    OsInputIsShiftDown(uint32_t key);   // KEY_SHIFT only
bool    OsInputIsCapsLockOn(uint32_t key);  // KEY_CAPSLOCK only
wchar_t OsInputKeyToChar(uint32_t key);

// Hidden cursor for mouse look.
int  OsInputHideCursor();
void OsInputShowCursor();
// Key code of a virtual key (bit 31: extended key); KEY_OTHER when none.
uint32_t OsInputKeyFromVirtualKey(uint32_t vKey);
