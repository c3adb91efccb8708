// Host stand-in for the OS input records: a scripted list of records.
#include <deque>

#include "base/os/host/input_host.h"
#include "base/rtl/err.h"

namespace {
// Replays input that a test has queued and answers the key, cursor and quit queries from plain
// variables. OsInputNext hands out records in the order they were pushed, while OsInputPumpMessage
// counts down to a quit independently of them. The state is global and has no lock;
// OsInputHostReset restores the starting values between tests.
std::deque<OsInputRecord> s_records;
// Ordinary messages left before the quit; negative means that no quit is queued.
int s_messagesBeforeQuit = -1;
int s_hideResult = 1;
bool s_hidden;
int s_showCount;
bool s_capsLock;
}  // namespace

void OsInputHostReset() {
  s_records.clear();
  s_messagesBeforeQuit = -1;
  s_hideResult = 1;
  s_hidden = false;
  s_showCount = 0;
  s_capsLock = false;
}

void OsInputHostPush(const OsInputRecord& record) { s_records.push_back(record); }
void OsInputHostQueueQuit(int messages) { s_messagesBeforeQuit = messages; }
void OsInputHostSetHideResult(int result) { s_hideResult = result; }
bool OsInputHostCursorHidden() { return s_hidden; }
int OsInputHostShowCount() { return s_showCount; }
void OsInputHostSetCapsLock(bool on) { s_capsLock = on; }

int OsInputRecordMessage(void*, uint32_t, uintptr_t, intptr_t) { return 0; }
void OsInputPostRecord(const OsInputRawRecord*) {}
int OsInputRead(uint32_t, OsInputRawRecord*) { return 0; }

int OsInputNext(OsInputRecord* osMsg) {
  ASSERT(osMsg);
  if (s_records.empty())
    return 0;
  *osMsg = s_records.front();
  s_records.pop_front();
  return 1;
}

void OsInputAgeOut(void*) {}

int OsInputPumpMessage(bool* quit) {
  if (s_messagesBeforeQuit < 0)
    return 0;
  // Tests the count before lowering it: after queueing 2, two calls return 1 and leave *quit
  // alone, the third sets it, and later calls return 0.
  if (s_messagesBeforeQuit-- == 0) {
    *quit = true;
    s_messagesBeforeQuit = -1;
  }
  return 1;
}

bool OsInputIsKeyDown(uint32_t key) {
  switch (key) {
    case KEY_ALT:
    case KEY_CTRL:
    case KEY_SHIFT:
    case KEY_SPACE:
    case KEY_RIGHT:
      return false;
    default:
      ASSERT_NO_DEFAULT(key);
  }
}

bool OsInputIsShiftDown(uint32_t key) {
  if (key != KEY_SHIFT)
    ASSERT_NO_DEFAULT(key);
  return false;
}

bool OsInputIsCapsLockOn(uint32_t key) {
  if (key != KEY_CAPSLOCK)
    ASSERT_NO_DEFAULT(key);
  return s_capsLock;
}

// The character of a key on a US layout, as Windows maps a virtual key.
wchar_t OsInputKeyToChar(uint32_t key) {
  static const struct { uint32_t key; wchar_t ch; } kChars[] = {
      {KEY_APOSTROPHE, L'\''}, {KEY_BACKSLASH, L'\\'}, {KEY_COMMA, L','},   {KEY_MINUS, L'-'},
      {KEY_EQUALS, L'='},      {KEY_ESCAPE, 0x1B},       {KEY_LEFT_BRACKET, L'['}, {KEY_PERIOD, L'.'},
      {KEY_RIGHT_BRACKET, L']'}, {KEY_SEMICOLON, L';'},  {KEY_SLASH, L'/'},   {KEY_GRAVE_ACCENT, L'`'},
      {KEY_BACKSPACE, L'\b'},  {KEY_ENTER, L'\r'},       {KEY_SPACE, L' '},   {KEY_TAB, L'\t'},
      {KEY_PAD_PLUS, L'+'},    {KEY_PAD_DECIMAL, L'.'},  {KEY_PAD_SLASH, L'/'}, {KEY_PAD_STAR, L'*'},
      {KEY_PAD_ENTER, L'\r'},  {KEY_PAD_MINUS, L'-'},
  };
  // The three ranges are computed, which needs consecutive key codes: KEY_A + 2 gives 'C'. Letters
  // come out as capitals whatever the caps lock state, and a key in neither a range nor the table
  // gives 0.
  if (key >= KEY_0 && key <= KEY_0 + 9)
    return (wchar_t)(L'0' + (key - KEY_0));
  if (key >= KEY_A && key <= KEY_A + 25)
    return (wchar_t)(L'A' + (key - KEY_A));
  if (key >= KEY_PAD_0 && key <= KEY_PAD_0 + 9)
    return (wchar_t)(L'0' + (key - KEY_PAD_0));
  for (const auto& row : kChars)
    if (row.key == key)
      return row.ch;
  return 0;
}

int OsInputHideCursor() {
  // A zero result set by the test makes hiding fail and leaves the cursor state as it was.
  if (!s_hideResult)
    return 0;
  s_hidden = true;
  return 1;
}

void OsInputShowCursor() {
  // Counts only changes from hidden to shown, so a second call in a row adds nothing.
  if (s_hidden) {
    s_hidden = false;
    ++s_showCount;
  }
}

uint32_t OsInputKeyFromVirtualKey(uint32_t) { return KEY_OTHER; }
