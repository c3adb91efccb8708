// OS input records on Windows: the input ring filled by the game window's
// procedure, the conversion of window messages into OS input records, the
// physical key table, the hidden cursor and the message-pump step.

#include <windows.h>
#include <windowsx.h>

#include <algorithm>
#include <cfloat>
#include <cstring>

#include "base/os/ime.h"
#include "base/os/input.h"
#include "base/rtl/err.h"
#include "base/rtl/mem.h"

namespace {

// Turns window messages into OS input records in two stages: messages are queued raw, and
// converted later when the game reads them. OsInputRecordMessage appends to the ring; OsInputNext
// takes records out and converts them until one gives an input record. Conversion also acts on the
// system: it captures and recentres the mouse and carries out close requests. OsInputAgeOut drops
// what stays unread. The ring and mouse state are statics without locks, so one thread must use
// them. An input-method block has one owner at a time: ring, reader, then output record.
constexpr uint32_t VK_EXTENDED = 0x80000000u;

struct KeyRow {
  uint32_t vKey;  // bit 31: extended key
  uint32_t key;
};

// A key can have two rows: 0x2E and 0x6E both give 92, so the keypad point is one key whatever Num
// Lock does. Where two rows share a key, the one added first is the one OsInputKeyToChar finds.
constexpr KeyRow s_keyRows[] = {
    {0x08, 18}, {0x09, 22}, {0x0C, 100}, {0x0D, 20}, {0x10, 2}, {0x11, 1}, {0x12, 0}, {0x14, 5},
    {0x15, 112}, {0x19, 113}, {0x1B, 9}, {0x20, 21}, {0x21, 104}, {0x22, 98}, {0x23, 96}, {0x24, 102},
    {0x25, 99}, {0x26, 103}, {0x27, 101}, {0x28, 97}, {0x2D, 95}, {0x2E, 92}, {0x6A, 94}, {0x6B, 91},
    {0x6D, 106}, {0x6E, 92}, {0x6F, 93}, {0xBA, 14}, {0xBB, 8}, {0xBC, 6}, {0xBD, 7}, {0xBE, 12},
    {0xBF, 15}, {0xC0, 17}, {0xDB, 10}, {0xDC, 4}, {0xDD, 13}, {0xDE, 3},
    {VK_EXTENDED | 0x0D, 105}, {VK_EXTENDED | 0x11, 115}, {VK_EXTENDED | 0x12, 114},
    {VK_EXTENDED | 0x21, 27}, {VK_EXTENDED | 0x22, 26}, {VK_EXTENDED | 0x23, 23}, {VK_EXTENDED | 0x24, 24},
    {VK_EXTENDED | 0x25, 29}, {VK_EXTENDED | 0x26, 31}, {VK_EXTENDED | 0x27, 30}, {VK_EXTENDED | 0x28, 28},
    {VK_EXTENDED | 0x2D, 25}, {VK_EXTENDED | 0x2E, 19}, {VK_EXTENDED | 0x90, 11}, {VK_EXTENDED | 0xBF, 93},
};
// 26 letters, 10 digits, 10 keypad digits, 12 function keys and the 53 rows above. Adding a row
// means raising this number, as both arrays are sized by it.
constexpr uint32_t KEY_ROWS = 111;

// The table sorted by virtual key (messages) and by key code (characters),
// built at static initialisation.
struct KeyTable {
  KeyRow byVKey[KEY_ROWS];
  KeyRow byKey[KEY_ROWS];
  // Fills the regular ranges by arithmetic, then adds the irregular rows, then sorts two copies.
  // Virtual key 0x67 becomes 95 + 7 = 102, the same key that plain 0x24 has in the row table.
  KeyTable() {
    uint32_t n = 0;
    for (uint32_t v = 0x41; v <= 0x5A; ++v)
      byVKey[n++] = {v, 65 + (v - 0x41)};
    for (uint32_t v = 0x30; v <= 0x39; ++v)
      byVKey[n++] = {v, 48 + (v - 0x30)};
    for (uint32_t v = 0x60; v <= 0x69; ++v)
      byVKey[n++] = {v, 95 + (v - 0x60)};
    for (uint32_t v = 0x70; v <= 0x7B; ++v)
      byVKey[n++] = {v, 32 + (v - 0x70)};
    for (const KeyRow& row : s_keyRows)
      byVKey[n++] = row;
    ASSERT(n == KEY_ROWS);
    std::memcpy(byKey, byVKey, sizeof(byKey));
    std::stable_sort(byVKey, byVKey + KEY_ROWS, [](const KeyRow& a, const KeyRow& b) { return a.vKey < b.vKey; });
    // The sort must be stable: keys 92, 93 and 95 occur twice, and a lookup takes the first row.
    // For 95 that is 0x60 from the loop, not 0x2D from the row table.
    std::stable_sort(byKey, byKey + KEY_ROWS, [](const KeyRow& a, const KeyRow& b) { return a.key < b.key; });
  }
};
const KeyTable s_keys;

// Input ring, game thread only.
struct Ring {
  OsInputRawRecord* records;
  uint32_t capacity;
  uint32_t count;
  uint32_t read;
  // Index of the latest recorded WM_CLOSE, or -1 when none is waiting.
  int32_t closeIndex;
  // Record counts noted at the last two OsInputAgeOut calls; flip selects the one written last.
  // They are positions in the ring, so they shift down whenever records are removed.
  uint32_t marks[2];
  uint32_t flip;
} s_ring = {nullptr, 0, 0, 0, -1, {0, 0}, 0};

// Mouse state.
uint32_t s_heldButtons;
bool s_leaveArmed;
bool s_cursorHidden;
POINT s_savedCursor;
// Screen position that hidden-cursor movement is measured from; valid while s_cursorHidden is set.
POINT s_centre;

HKL s_usLayout;

// Loads the US layout on first use and keeps the handle. Both key conversions use it as the fixed
// reference between scan codes and physical keys.
HKL UsLayout() {
  if (!s_usLayout)
    s_usLayout = LoadKeyboardLayoutA("00000409", 0);
  return s_usLayout;
}

// Grows the array by doubling, 64, 128, 256 and so on. The record's block pointer is copied, so
// the ring owns the block from here. The argument must not refer to a ring slot, because growing
// can move the array.
void RingAppend(const OsInputRawRecord& raw) {
  if (s_ring.count == s_ring.capacity) {
    s_ring.capacity = s_ring.capacity ? s_ring.capacity * 2 : 64;
    s_ring.records =
        static_cast<OsInputRawRecord*>(REALLOC(s_ring.records, s_ring.capacity * sizeof(OsInputRawRecord)));
  }
  s_ring.records[s_ring.count++] = raw;
}

// Frees no blocks: it runs after the last record was read, when OsInputRead has already cleared
// the pointers. The marks and the close index go too, since they count positions that no longer
// exist.
void RingEmpty() {
  s_ring.count = 0;
  s_ring.read = 0;
  s_ring.closeIndex = -1;
  s_ring.marks[0] = s_ring.marks[1] = 0;
}

// Each case falls through to the weaker ones below it. Windows sends the double-click message in
// place of the second press, so a double click sets both flags. Returns -1, with both flags false,
// for a message that is no button message.
int ButtonOf(uint32_t message, WPARAM wParam, bool* down, bool* dbl) {
  *down = *dbl = false;
  switch (message) {
    case WM_LBUTTONDBLCLK: *dbl = true; [[fallthrough]];
    case WM_LBUTTONDOWN: *down = true; [[fallthrough]];
    case WM_LBUTTONUP: return BUTTON_LEFT;
    case WM_MBUTTONDBLCLK: *dbl = true; [[fallthrough]];
    case WM_MBUTTONDOWN: *down = true; [[fallthrough]];
    case WM_MBUTTONUP: return BUTTON_MIDDLE;
    case WM_RBUTTONDBLCLK: *dbl = true; [[fallthrough]];
    case WM_RBUTTONDOWN: *down = true; [[fallthrough]];
    case WM_RBUTTONUP: return BUTTON_RIGHT;
    case WM_XBUTTONDBLCLK: *dbl = true; [[fallthrough]];
    case WM_XBUTTONDOWN: *down = true; [[fallthrough]];
    case WM_XBUTTONUP: return HIWORD(wParam) == 1 ? BUTTON_EXTRA1 : BUTTON_EXTRA2;
    default: return -1;
  }
}

// Converts one raw record; false when it gives no OS input record. The
// record's input-method block moves into the output record or is freed.
bool Convert(OsInputRawRecord& raw, OsInputRecord* out) {
  // Input-method messages leave before the block is freed below, because their translators need
  // it.
  switch (raw.message) {
    case WM_INPUTLANGCHANGE:
    case WM_IME_SETCONTEXT:
    case WM_IME_NOTIFY:
    case WM_IME_COMPOSITION:
    case WM_IME_ENDCOMPOSITION:
    case OS_MSG_IME_READING_TEXT:
      return ImeTranslateMessage(&raw, out);
    default:
      if (raw.message >= OS_MSG_IME_RECORD && raw.message <= OS_MSG_IME_READING_CLOSE)
        return ImeTranslatePrivate(&raw, out);
      break;
  }
  // Only the input method's messages carry blocks.
  FREE(raw.pointer);
  raw.pointer = nullptr;
  HWND window = static_cast<HWND>(raw.window);
  const WPARAM wParam = raw.wParam;
  const LPARAM lParam = raw.lParam;
  // Cases below set just the fields they use; the rest read as zero.
  std::memset(out, 0, sizeof(*out));
  switch (raw.message) {
    case WM_CLOSE:
      // A close request takes effect when it is read, after the input recorded before it, not when
      // the message arrives.
      DestroyWindow(window);
      return false;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      if (wParam == VK_PROCESSKEY)
        return false;
      uint32_t key;
      // Print Screen is recognised by its virtual key, before the scan code is looked at.
      if (wParam == VK_SNAPSHOT) {
        key = KEY_PRINTSCREEN;
      } else {
        const UINT scan = (UINT)((lParam >> 16) & 0xFF);
        // The scan code is read through the US layout, so a key is named by its place and not its
        // letter. On a French keyboard the key labelled A has scan code 0x10 and gives Q here.
        uint32_t vKey = MapVirtualKeyExW(scan, MAPVK_VSC_TO_VK, UsLayout());
        ASSERTMSG(!(vKey & VK_EXTENDED), "!(vKey & VK_EXTENDED)");
        // Bit 24 separates keys that share a scan code. Scan 0x47 gives virtual key 0x24: without
        // the bit that is keypad 7 (102), with it Home (24).
        if (lParam & (1 << 24))
          vKey |= VK_EXTENDED;
        key = OsInputKeyFromVirtualKey(vKey);
      }
      // The system handles Alt+Enter and Alt+F4.
      if (raw.message == WM_SYSKEYDOWN && (key == KEY_ENTER || key == KEY_F4))
        return false;
      const bool down = raw.message == WM_KEYDOWN || raw.message == WM_SYSKEYDOWN;
      out->kind = down ? OS_INPUT_KEY_DOWN : OS_INPUT_KEY_UP;
      out->a = key;
      // Bit 30 of lParam, moved down to 0x4000: the key was already down, so this is auto-repeat.
      out->b = (uint32_t)((lParam >> 16) & 0x4000);
      return true;
    }
    case WM_CHAR:
      // Control characters such as backspace (8) and Enter (13) are left to the key records.
      if (wParam < 32 || wParam == 127)
        return false;
      out->kind = OS_INPUT_CHAR;
      out->a = (uint32_t)(wParam & 0xFFFF);
      out->b = (uint32_t)((lParam >> 16) & 0x4000);
      return true;
    case WM_MOUSEMOVE:
      // Windows disarms leave tracking once it has sent WM_MOUSELEAVE, so the next move arms it
      // again. A failed call leaves the flag false and is retried on the following move.
      if (!s_leaveArmed) {
        TRACKMOUSEEVENT track = {sizeof(track), TME_LEAVE, window, 0};
        s_leaveArmed = TrackMouseEvent(&track) != 0;
      }
      out->kind = OS_INPUT_MOUSE_MOVE;
      // With the cursor hidden, x and y are the distance from the centre and the cursor is put
      // back there, so it cannot run into a screen edge. With the centre at (960, 540), a cursor
      // at (965, 538) gives (5, -2). A move message caused by the recentring itself gives (0, 0).
      if (s_cursorHidden) {
        POINT p = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (!ClientToScreen(window, &p))
          return false;
        out->x = p.x - s_centre.x;
        out->y = p.y - s_centre.y;
        SetCursorPos(s_centre.x, s_centre.y);
      } else {
        out->x = GET_X_LPARAM(lParam);
        out->y = GET_Y_LPARAM(lParam);
      }
      return true;
    case WM_MOUSEWHEEL: {
      // Wheel messages carry screen coordinates, unlike the other mouse messages, and need
      // converting to client ones.
      POINT p = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      if (!ScreenToClient(window, &p))
        return false;
      out->kind = OS_INPUT_WHEEL;
      out->x = p.x;
      out->y = p.y;
      // The casts keep the sign: a turn of -120 arrives as 0xFF88 and is stored as 0xFFFFFF88.
      out->a = (uint32_t)(int32_t)(int16_t)HIWORD(wParam);
      return true;
    }
    case WM_CAPTURECHANGED:
      if (!s_heldButtons)
        return false;
      // After losing the capture the window may not see the button releases, so the buttons count
      // as up from here.
      s_heldButtons = 0;
      out->kind = OS_INPUT_CAPTURE_LOST;
      return true;
    case WM_MOUSELEAVE:
      s_leaveArmed = false;
      out->kind = OS_INPUT_MOUSE_LEAVE;
      return true;
    case WM_SETFOCUS:
      ImeHideToolbar();
      out->kind = OS_INPUT_FOCUS_GAINED;
      return true;
    case WM_KILLFOCUS:
      ImeRestoreToolbar();
      out->kind = OS_INPUT_FOCUS_LOST;
      return true;
    case WM_DEVICECHANGE:
      if (wParam != 0x8000 && wParam != 0x8004)
        return false;
      out->kind = OS_INPUT_DEVICE_CHANGE;
      out->a = wParam == 0x8000 ? 1 : 0;
      return true;
    case OS_MSG_DEVICE_LOST:
      out->kind = OS_INPUT_DEVICE_LOST;
      return true;
    case OS_MSG_DEVICE_RESET:
      out->kind = OS_INPUT_DEVICE_RESET;
      return true;
    case OS_MSG_IME_CHAR:
      out->kind = OS_INPUT_IME_CHAR;
      out->a = (uint32_t)(wParam & 0xFFFF);
      out->b = (uint32_t)((lParam >> 16) & 0x4000);
      return true;
    case WM_MOVE:
      out->kind = OS_INPUT_WINDOW_MOVE;
      // The signed cast keeps positions left of or above the main screen: 0xFFFB becomes -5.
      // WM_SIZE below reads its words unsigned.
      out->x = (int16_t)LOWORD(lParam);
      out->y = (int16_t)HIWORD(lParam);
      return true;
    case WM_ACTIVATEAPP:
      out->kind = OS_INPUT_APP_ACTIVATE;
      out->a = (uint32_t)wParam;
      return true;
    case WM_ACTIVATE:
      out->kind = OS_INPUT_WINDOW_ACTIVATE;
      // The high word of wParam tells whether the window is minimised, so the state must be taken
      // from the low word alone.
      out->a = LOWORD(wParam) != WA_INACTIVE ? 1 : 0;
      return true;
    case WM_SIZE:
      out->kind = OS_INPUT_SIZE;
      out->x = LOWORD(lParam);
      out->y = HIWORD(lParam);
      return true;
    case WM_TIMER:
      out->kind = OS_INPUT_TIMER;
      return true;
    default:
      break;
  }
  bool down, dbl;
  const int button = ButtonOf(raw.message, wParam, &down, &dbl);
  if (button < 0)
    return false;
  out->x = GET_X_LPARAM(lParam);
  out->y = GET_Y_LPARAM(lParam);
  out->a = (uint32_t)button;
  if (down) {
    // Capturing on the first press keeps the release coming to this window even when the cursor
    // has left it.
    if (!s_heldButtons)
      SetCapture(window);
    s_heldButtons |= 1u << button;
    out->kind = OS_INPUT_BUTTON_DOWN;
    out->b = dbl ? 1 : 0;
  } else {
    s_heldButtons &= ~(1u << button);
    // The capture release sends WM_CAPTURECHANGED, dropped with no button held.
    if (!s_heldButtons)
      ReleaseCapture();
    out->kind = OS_INPUT_BUTTON_UP;
  }
  return true;
}

}  // namespace

// Binary search in the table sorted by virtual key. Bit 31 is part of the value: 0x0D gives 20,
// and 0x8000000D gives 105. A virtual key without a row gives KEY_OTHER.
uint32_t OsInputKeyFromVirtualKey(uint32_t vKey) {
  const KeyRow* end = s_keys.byVKey + KEY_ROWS;
  const KeyRow* row =
      std::lower_bound(s_keys.byVKey, end, vKey, [](const KeyRow& r, uint32_t v) { return r.vKey < v; });
  return row != end && row->vKey == vKey ? row->key : KEY_OTHER;
}

// Records the message whether or not the input-method layer consumed it, and returns that layer's
// answer to the caller.
int OsInputRecordMessage(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  OsInputRawRecord raw = {window, message, wParam, lParam, nullptr};
  // The input-method layer looks at the message first and may attach a block.
  const int consumed = ImeFilterMessage(&raw);
  // The index is taken right before the append and after the filter call, so it stays right if the
  // filter posts records of its own. A later close request replaces it.
  if (message == WM_CLOSE)
    s_ring.closeIndex = (int32_t)s_ring.count;
  RingAppend(raw);
  return consumed;
}

// The ring takes over the record's block, so the caller must not free it.
void OsInputPostRecord(const OsInputRawRecord* raw) { RingAppend(*raw); }

int OsInputRead(uint32_t size, OsInputRawRecord* raw) {
  ASSERT(size == sizeof(OsInputRawRecord));
  if (s_ring.read >= s_ring.count)
    return 0;
  // The reader takes over the record's block.
  *raw = s_ring.records[s_ring.read];
  s_ring.records[s_ring.read++].pointer = nullptr;
  // Restarting at index 0 after the last read reuses the memory without moving records.
  if (s_ring.read == s_ring.count)
    RingEmpty();
  return 1;
}

// Converts a record obtained from OsInputRead, with the same side effects as OsInputNext. Call it
// once for a record: a second call would free or hand out the same block again. False means the
// message gave no input record.
bool OsInputTranslate(const OsInputRawRecord* raw, OsInputRecord* osMsg) {
  ASSERT(raw && osMsg);
  // The block moves into the record; the caller's raw record keeps a copy of
  // the pointer, which it no longer owns.
  OsInputRawRecord copy = *raw;
  return Convert(copy, osMsg);
}

int OsInputNext(OsInputRecord* osMsg) {
  ASSERT(osMsg);
  // A local copy is needed: conversion calls system functions that can send messages, and a
  // message recorded then may move the ring's array.
  OsInputRawRecord raw;
  while (OsInputRead(sizeof(raw), &raw)) {
    if (Convert(raw, osMsg))
      return 1;
  }
  return 0;
}

// Removes the records already read and those that were present two calls ago. With 3 records at
// the first call and 5 at the second, the third removes 3 and moves the rest down; the second
// call's mark of 5 becomes 2. The window is needed to carry out a close request.
void OsInputAgeOut(void* window) {
  s_ring.flip ^= 1;
  const uint32_t discard = std::max(s_ring.read, s_ring.marks[s_ring.flip]);
  // Must be noted before the early return, or the records present now would not age.
  s_ring.marks[s_ring.flip] = s_ring.count;
  if (discard == 0)
    return;
  const uint32_t n = std::min(discard, s_ring.count);
  // Records aged out unread take their input-method blocks with them.
  for (uint32_t i = 0; i < n; ++i) {
    FREE(s_ring.records[i].pointer);
    s_ring.records[i].pointer = nullptr;
  }
  std::memmove(s_ring.records, s_ring.records + n, (s_ring.count - n) * sizeof(OsInputRawRecord));
  s_ring.count -= n;
  s_ring.read = s_ring.read > n ? s_ring.read - n : 0;
  for (uint32_t& mark : s_ring.marks)
    mark = mark > n ? mark - n : 0;
  if (s_ring.closeIndex >= 0) {
    // Only a close request above the removed records is still waiting;
    // one at the boundary is carried out now, with the records before it.
    if ((uint32_t)s_ring.closeIndex > n) {
      s_ring.closeIndex -= (int32_t)n;
    } else {
      // The close request was never read: carry it out now.
      s_ring.closeIndex = -1;
      DestroyWindow(static_cast<HWND>(window));
    }
  }
}

// Handles at most one message and returns 0 when none is waiting, so the caller repeats it until
// then. quit is set to true but not cleared here; the caller must initialise it.
int OsInputPumpMessage(bool* quit) {
  MSG msg;
  if (!TsfPeekMessage(&msg))
    return 0;
  bool swallow = false;
  if (ImeGetMessage(&msg, &swallow) <= 0 || msg.message == WM_QUIT) {
    *quit = true;
    return 1;
  }
  // A key the input method processed goes no further.
  if (swallow)
    return 1;
#if defined(_M_IX86) || defined(__i386__)
  // Window procedures may change the x87 precision; keep the game's.
  const unsigned precision = _controlfp(0, 0) & _MCW_PC;
#endif
  // Must come before the dispatch: it posts the WM_CHAR messages that belong to a key press.
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
#if defined(_M_IX86) || defined(__i386__)
  // Restores the precision bits alone; other control bits changed during the dispatch stay as they
  // are.
  _controlfp(precision, _MCW_PC);
#endif
  return 1;
}

bool OsInputIsKeyDown(uint32_t key) {
  int vKey;
  switch (key) {
    case KEY_ALT: vKey = VK_MENU; break;
    case KEY_CTRL: vKey = VK_CONTROL; break;
    case KEY_SHIFT: vKey = VK_SHIFT; break;
    case KEY_SPACE: vKey = VK_SPACE; break;
    case KEY_RIGHT: vKey = VK_RIGHT; break;
    default: ASSERT_NO_DEFAULT(key);
  }
  // Reads the key's state at this moment, independent of the messages taken so far. The next two
  // functions use GetKeyState, which follows the thread's message queue.
  return (GetAsyncKeyState(vKey) & 0x8000) != 0;
}

bool OsInputIsShiftDown(uint32_t key) {
  switch (key) {
    case KEY_SHIFT: return (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    default: ASSERT_NO_DEFAULT(key);
  }
}

bool OsInputIsCapsLockOn(uint32_t key) {
  switch (key) {
    // The low bit is the toggle state; the high bit would tell whether the key is held.
    case KEY_CAPSLOCK: return (GetKeyState(VK_CAPITAL) & 1) != 0;
    default: ASSERT_NO_DEFAULT(key);
  }
}

// Gives the character the player's own layout has at a physical key: the key goes to a scan code
// by the US layout, and from there to a character by the current one. Q, scan code 0x10, gives A
// on a French layout. Returns 0 for a key without a row.
wchar_t OsInputKeyToChar(uint32_t key) {
  const KeyRow* end = s_keys.byKey + KEY_ROWS;
  const KeyRow* row =
      std::lower_bound(s_keys.byKey, end, key, [](const KeyRow& r, uint32_t k) { return r.key < k; });
  if (row == end || row->key != key)
    return 0;
  // Bit 31 is this table's own mark and means nothing to Windows, so it is removed first.
  const UINT scan = MapVirtualKeyExW(row->vKey & ~VK_EXTENDED, MAPVK_VK_TO_VSC, UsLayout());
  HKL layout = GetKeyboardLayout(0);
  const UINT vKey = MapVirtualKeyExW(scan, MAPVK_VSC_TO_VK, layout);
  // Bit 31 marks a dead key; the character is in the low word.
  return (wchar_t)(MapVirtualKeyExW(vKey, MAPVK_VK_TO_CHAR, layout) & 0xFFFF);
}

// Moves the cursor to the middle of the focused window's client area and stores that point in
// screen coordinates. An 800 by 600 area gives client point (400, 300). Without a focused window
// nothing changes.
static void CentreCursor(POINT* centre) {
  ASSERTMSG(centre, "basis");
  HWND window = GetFocus();
  RECT rect;
  if (!window || !GetClientRect(window, &rect))
    return;
  POINT p = {(rect.right - rect.left) / 2, (rect.bottom - rect.top) / 2};
  ClientToScreen(window, &p);
  SetCursorPos(p.x, p.y);
  *centre = p;
}

int OsInputHideCursor() {
  // ShowCursor counts its calls, so hiding twice would need showing twice. The flag keeps one hide
  // matched to one show.
  if (s_cursorHidden)
    return 1;
  if (!GetCursorPos(&s_savedCursor))
    return 0;
  HWND window = GetFocus();
  RECT rect;
  // CentreCursor reports no failure, so its conditions are checked here first; otherwise the
  // cursor could be hidden with an old centre.
  if (!window || !GetClientRect(window, &rect))
    return 0;
  CentreCursor(&s_centre);
  ShowCursor(FALSE);
  s_cursorHidden = true;
  return 1;
}

void OsInputShowCursor() {
  if (!s_cursorHidden)
    return;
  // The position is restored before the cursor is shown, so it reappears where the player left it.
  SetCursorPos(s_savedCursor.x, s_savedCursor.y);
  s_cursorHidden = false;
  ShowCursor(TRUE);
}
