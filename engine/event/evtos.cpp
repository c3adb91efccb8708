// OS input to events: the translation state turns OS input records into
// queued events; the asynchronous state follows the dispatched events.

#include <cmath>
#include <cstring>
#include <limits>

#include "base/os/input.h"
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "engine/event/evtcontext.h"

namespace {

// Rounds up, so a key count that is not a multiple of 32 still gets a word for its last keys: 33
// keys would need 2 words.
constexpr uint32_t KEY_WORDS = (KEYS + 31) / 32;

// One bit per key: key 37 is bit 5 of word 1. Each access checks the key against KEYS first, so an
// out-of-range key reads as not down and writes nothing.
struct KeyBits {
  uint32_t words[KEY_WORDS];
  bool Get(uint32_t key) const { return key < KEYS && (words[key / 32] >> (key % 32)) & 1; }
  void Set(uint32_t key) {
    if (key < KEYS)
      words[key / 32] |= 1u << (key % 32);
  }
  void Clear(uint32_t key) {
    if (key < KEYS)
      words[key / 32] &= ~(1u << (key % 32));
  }
};

// Translation state, game thread only.
struct Translation {
  // Decides whether a key-up is passed on, and which keys are released when the window is
  // deactivated.
  KeyBits held;
  // Bit n stands for key n, for keys up to KEY_SHIFT. It changes before the key's own event is
  // queued.
  uint32_t modifiers;
  uint32_t buttons;
  // Last normalised position. A move that gives the same pair is dropped, and button-ups caused by
  // capture loss report it.
  float lastX, lastY;
  uint32_t width, height;
  // The held buttons that keep mouse look going, a subset of buttons. While it is non-zero, move
  // records are read as offsets, not positions.
  uint32_t lookButtons;
  uint32_t imeStatus, imeState;
} s_tr;

// State as seen by the events dispatched so far.
struct AsyncState {
  // Can lag behind s_tr.held, because it changes when an event is dispatched and not when its
  // record is translated.
  KeyBits keys;
  uint32_t modifiers;
  float x, y;
  uint32_t buttonState;
  uint32_t width, height;
} s_asyncState;

// Maps client pixels to fractions with y pointing up. The +1 puts the bottom row at 0: with height
// 500, y 499 gives 1 - 500/500 = 0 and y 0 gives 0.998. A zero size gives 0 and avoids the
// division.
void Normalise(int32_t x, int32_t y, float* nx, float* ny) {
  *nx = s_tr.width ? (float)x / (float)s_tr.width : 0.0f;
  *ny = s_tr.height ? 1.0f - (float)(y + 1) / (float)s_tr.height : 0.0f;
}

void Append(EvtQueue* queue, uint32_t id, uint32_t bytes, const void* data) {
  EvtQueueAppend(queue, id, bytes, data);
}

// The button field has other uses too: moves pass BUTTONS for "no button" and the wheel passes its
// delta. The held mask is a parameter because capture loss reports 0 while s_tr.buttons is still
// set.
void AppendMouse(EvtQueue* queue, uint32_t id, uint32_t button, uint32_t dbl, float x, float y, uint32_t buttons) {
  EventMouse m = {button, dbl, x, y, buttons, s_tr.modifiers};
  Append(queue, id, sizeof(m), &m);
}

// Takes the modifiers as a parameter because deactivation releases keys with 0, whatever
// s_tr.modifiers holds at that moment.
void AppendKey(EvtQueue* queue, uint32_t id, uint32_t key, uint32_t repeat, uint32_t modifiers) {
  EventKey k = {key, repeat, modifiers};
  Append(queue, id, sizeof(k), &k);
}

// Keeps the low 16 bits of the character; the zero after it fills the rest of that payload word.
void AppendChar(EvtQueue* queue, uint32_t id, const OsInputRecord* r) {
  EventChar c = {(uint16_t)r->a, 0, r->b, s_tr.modifiers};
  Append(queue, id, sizeof(c), &c);
}

void AppendCursor(EvtQueue* queue, uint32_t shown) { Append(queue, EVENT_CURSOR, sizeof(shown), &shown); }

// An input-method block: `words` header words of which the last (or, for
// the composition, the sum of the last two) counts the bytes that follow.
void AppendBlock(EvtQueue* queue, uint32_t id, OsInputRecord* r, uint32_t words, bool composition) {
  const uint8_t* block = static_cast<const uint8_t*>(r->pointer);
  if (!block)
    return;
  // Sized for the largest case: the 8 header words of a composition plus the total added below.
  uint32_t head[9];
  std::memcpy(head, block, words * 4);
  uint64_t count;
  uint32_t headWords = words;
  // The event gets a ninth word holding the sum. Counts 2 and 4 give head[8] = 6 and a payload of
  // 36 + 6 = 42 bytes. The sum for the size check is made in 64 bits, so two large counts cannot
  // wrap round to a small one and pass.
  if (composition) {
    head[8] = head[6] + head[7];
    count = (uint64_t)head[6] + head[7];
    headWords = 9;
  } else {
    count = head[words - 1];
  }
  // An event's payload size is 16 bits; a larger block is dropped, not fatal.
  if (headWords * 4 + count <= 0xFFFF)
    EvtQueueAppend(queue, id, headWords * 4, head, (uint32_t)count, block + words * 4);
  else
    LogMsg(2, "EvtOsTranslate: input-method block of %llu bytes dropped", (unsigned long long)count);
  // The block belongs to this function once it gets here, queued or dropped. The free must follow
  // the append, which reads from the block, and clearing the pointer keeps the record from naming
  // freed memory.
  FREE(r->pointer);
  r->pointer = nullptr;
}

}  // namespace

// Clears both states together, so the dispatched view does not keep keys or buttons that
// translation has forgotten.
void EvtOsReset() {
  std::memset(&s_tr, 0, sizeof(s_tr));
  std::memset(&s_asyncState, 0, sizeof(s_asyncState));
}

void EvtOsPump(EvtQueue* queue) {
  bool quit = false;
  // Runs the OS messages first, until there are none left or one asks to quit; the input records
  // are read afterwards.
  while (OsInputPumpMessage(&quit) && !quit) {
  }
  OsInputRecord record;
  for (;;) {
    // Zeroed on each pass, so a field that is not filled in cannot carry over from the previous
    // record.
    std::memset(&record, 0, sizeof(record));
    if (!OsInputNext(&record))
      break;
    EvtOsTranslate(&record, queue);
  }
  // Queued last, so input already waiting when the quit arrives still comes before it.
  if (quit)
    EvtQueueAppend(queue, EVENT_QUIT, 0, nullptr);
}

// Turns one record into zero or more events and updates s_tr on the way. The record is not const
// because the input-method cases free its block and clear its pointer.
void EvtOsTranslate(OsInputRecord* r, EvtQueue* queue) {
  switch (r->kind) {
    case OS_INPUT_CHAR:
      AppendChar(queue, EVENT_CHAR, r);
      break;
    case OS_INPUT_DEVICE_CHANGE:
    case OS_INPUT_TIMER:
      break;
    case OS_INPUT_DEVICE_LOST:
      Append(queue, EVENT_DEVICE_LOST, 0, nullptr);
      break;
    case OS_INPUT_DEVICE_RESET:
      Append(queue, EVENT_DEVICE_RESET, 0, nullptr);
      break;
    case OS_INPUT_IME_CANDIDATE_CHANGE:
      AppendBlock(queue, EVENT_IME_CANDIDATE_CHANGE, r, 8, false);
      break;
    case OS_INPUT_IME_CANDIDATE_OPEN:
      AppendBlock(queue, EVENT_IME_CANDIDATE_OPEN, r, 8, false);
      break;
    case OS_INPUT_IME_CANDIDATE_CLOSE:
      Append(queue, EVENT_IME_CANDIDATE_CLOSE, 0, nullptr);
      break;
    case OS_INPUT_IME_CHAR:
      AppendChar(queue, EVENT_IME_CHAR, r);
      break;
    case OS_INPUT_IME_STATE: {
      s_tr.imeStatus = r->a;
      s_tr.imeState = r->b;
      uint32_t p[3] = {(uint32_t)r->x, r->a, r->b};
      Append(queue, EVENT_IME_STATE, sizeof(p), p);
      break;
    }
    case OS_INPUT_IME_READING:
      AppendBlock(queue, EVENT_IME_READING, r, 4, false);
      break;
    case OS_INPUT_IME_READING_END:
      Append(queue, EVENT_IME_READING_END, 0, nullptr);
      break;
    case OS_INPUT_IME_SELECTION: {
      uint32_t p[3] = {(uint32_t)r->x, r->a, r->b};
      Append(queue, EVENT_IME_SELECTION, sizeof(p), p);
      break;
    }
    case OS_INPUT_IME_COMPOSITION:
      AppendBlock(queue, EVENT_IME_COMPOSITION, r, 8, true);
      break;
    case OS_INPUT_KEY_DOWN:
      // There is no check for a key already held, so auto-repeat gives further key-down events,
      // with the repeat value passed through from b.
      s_tr.held.Set(r->a);
      if (r->a <= KEY_SHIFT)
        s_tr.modifiers |= 1u << r->a;
      AppendKey(queue, EVENT_KEY_DOWN, r->a, r->b, s_tr.modifiers);
      break;
    case OS_INPUT_KEY_UP:
      if (!s_tr.held.Get(r->a)) {
        // Windows sends Print Screen's key-up alone.
        if (r->a != KEY_PRINTSCREEN)
          break;
        // Works on a copy, so the original record is still a key-up when the code goes on. The
        // nested call marks the key as held and queues the key-down ahead of the key-up below.
        OsInputRecord down = *r;
        down.kind = OS_INPUT_KEY_DOWN;
        down.b = 0;
        EvtOsTranslate(&down, queue);
      }
      // The modifier bit goes before the event is queued, so the key-up of Shift no longer reports
      // Shift.
      s_tr.held.Clear(r->a);
      if (r->a <= KEY_SHIFT)
        s_tr.modifiers &= ~(1u << r->a);
      AppendKey(queue, EVENT_KEY_UP, r->a, r->b, s_tr.modifiers);
      break;
    case OS_INPUT_FOCUS_LOST:
      Append(queue, EVENT_FOCUS_LOST, 0, nullptr);
      break;
    case OS_INPUT_BUTTON_DOWN: {
      // The range check comes first because it keeps the shift within the mask. A button already
      // held gives no second event.
      if (r->a >= BUTTONS || (s_tr.buttons & (1u << r->a)))
        break;
      float x, y;
      if (s_tr.lookButtons) {
        // There is no absolute position during mouse look, so x is infinity and y repeats the last
        // one. Stored as lastX, infinity also differs from any normalised x, so the next ordinary
        // move is not taken for a repeat.
        x = std::numeric_limits<float>::infinity();
        y = s_tr.lastY;
      } else {
        Normalise(r->x, r->y, &x, &y);
      }
      s_tr.lastX = x;
      s_tr.lastY = y;
      s_tr.buttons |= 1u << r->a;
      AppendMouse(queue, EVENT_MOUSE_DOWN, r->a, r->b, x, y, s_tr.buttons);
      break;
    }
    case OS_INPUT_MOUSE_LEAVE:
      Append(queue, EVENT_MOUSE_LEAVE, 0, nullptr);
      break;
    case OS_INPUT_MOUSE_MOVE: {
      // The record holds an offset here, scaled by the client size with y negated: 20, 10 in a 200
      // by 100 window gives 0.1, -0.1. lastX and lastY stay as they are, since an offset is not a
      // position.
      if (s_tr.lookButtons) {
        const float dx = s_tr.width ? (float)r->x / (float)s_tr.width : 0.0f;
        const float dy = s_tr.height ? -(float)r->y / (float)s_tr.height : 0.0f;
        AppendMouse(queue, EVENT_MOUSE_LOOK_MOVE, BUTTONS, 0, dx, dy, s_tr.buttons);
        break;
      }
      float x, y;
      Normalise(r->x, r->y, &x, &y);
      if (x == s_tr.lastX && y == s_tr.lastY)
        break;
      s_tr.lastX = x;
      s_tr.lastY = y;
      AppendMouse(queue, EVENT_MOUSE_MOVE, BUTTONS, 0, x, y, s_tr.buttons);
      break;
    }
    case OS_INPUT_BUTTON_UP: {
      if (r->a >= BUTTONS || !(s_tr.buttons & (1u << r->a)))
        break;
      const uint32_t bit = 1u << r->a;
      // A button that was holding mouse look reports the stored position in its up event; another
      // button takes the position from the record.
      if (s_tr.lookButtons & bit) {
        s_tr.lookButtons &= ~bit;
        if (!s_tr.lookButtons)
          OsInputShowCursor();
        AppendCursor(queue, 1);
      } else {
        Normalise(r->x, r->y, &s_tr.lastX, &s_tr.lastY);
      }
      s_tr.buttons &= ~bit;
      AppendMouse(queue, EVENT_MOUSE_UP, r->a, 0, s_tr.lastX, s_tr.lastY, s_tr.buttons);
      break;
    }
    case OS_INPUT_CAPTURE_LOST:
      if (s_tr.lookButtons) {
        OsInputShowCursor();
        s_tr.lookButtons = 0;
        AppendCursor(queue, 1);
      }
      // Releases go out in ascending button order, and each carries an empty held mask, so the
      // dispatched state shows no buttons after the first. The mask is cleared only after the
      // loop, which reads it.
      for (uint32_t button = 0; button < BUTTONS; ++button) {
        if (s_tr.buttons & (1u << button))
          AppendMouse(queue, EVENT_MOUSE_UP, button, 0, s_tr.lastX, s_tr.lastY, 0);
      }
      s_tr.buttons = 0;
      break;
    case OS_INPUT_WHEEL: {
      if (s_tr.lookButtons)
        break;
      // Also moves the stored position, so a later move record at the same pixel is dropped.
      Normalise(r->x, r->y, &s_tr.lastX, &s_tr.lastY);
      AppendMouse(queue, EVENT_MOUSE_WHEEL, r->a, 0, s_tr.lastX, s_tr.lastY, s_tr.buttons);
      break;
    }
    case OS_INPUT_WINDOW_MOVE: {
      int32_t p[2] = {r->x, r->y};
      Append(queue, EVENT_WINDOW_MOVE, sizeof(p), p);
      break;
    }
    case OS_INPUT_APP_ACTIVATE: {
      uint32_t active = r->a ? 1 : 0;
      Append(queue, EVENT_ACTIVATE, sizeof(active), &active);
      break;
    }
    case OS_INPUT_WINDOW_ACTIVATE:
      // Only deactivation acts. The releases go out in key order with no modifiers, and the held
      // bits are cleared after the loop that reads them, so a late key-up for one of these keys is
      // dropped.
      if (r->a == 0) {
        // Keys released while the window was inactive never reach us.
        for (uint32_t key = 0; key < KEYS; ++key) {
          if (s_tr.held.Get(key))
            AppendKey(queue, EVENT_KEY_UP, key, 0, 0);
        }
        std::memset(&s_tr.held, 0, sizeof(s_tr.held));
        s_tr.modifiers = 0;
      }
      break;
    case OS_INPUT_FOCUS_GAINED:
      Append(queue, EVENT_FOCUS_GAINED, 0, nullptr);
      break;
    case OS_INPUT_SIZE: {
      // Later mouse records are scaled by the new size at once, while EventGetClientSize changes
      // only when the size event is dispatched.
      s_tr.width = (uint32_t)r->x;
      s_tr.height = (uint32_t)r->y;
      uint32_t p[2] = {s_tr.width, s_tr.height};
      Append(queue, EVENT_SIZE, sizeof(p), p);
      break;
    }
    default:
      break;
  }
}

// Call it for each event as it is dispatched, in queue order. Mouse-look moves are left out on
// purpose of the switch, so their offsets do not overwrite x and y.
void EvtOsTrackState(uint32_t id, const void* data) {
  switch (id) {
    case EVENT_KEY_DOWN:
    case EVENT_KEY_UP: {
      EventKey k;
      std::memcpy(&k, data, sizeof(k));
      if (id == EVENT_KEY_DOWN)
        s_asyncState.keys.Set(k.key);
      else
        s_asyncState.keys.Clear(k.key);
      s_asyncState.modifiers = k.modifiers;
      break;
    }
    case EVENT_MOUSE_DOWN:
    case EVENT_MOUSE_MOVE:
    case EVENT_MOUSE_UP:
    case EVENT_MOUSE_WHEEL: {
      EventMouse m;
      std::memcpy(&m, data, sizeof(m));
      s_asyncState.x = m.x;
      s_asyncState.y = m.y;
      s_asyncState.buttonState = m.buttons;
      break;
    }
    case EVENT_SIZE: {
      uint32_t p[2];
      std::memcpy(p, data, sizeof(p));
      s_asyncState.width = p[0];
      s_asyncState.height = p[1];
      break;
    }
    default:
      break;
  }
}

// Needs a button held in the dispatched state, then checks the translation state too: the button's
// release may already be translated but not yet dispatched, and then nothing happens. Nothing
// changes either if the cursor cannot be hidden.
void EventBeginMouseLook(uint32_t button) {
  if (EventIsPlayback())
    return;
  ASSERTMSG(s_asyncState.buttonState, "s_asyncState.buttonState");
  if (button >= BUTTONS || !(s_tr.buttons & (1u << button)))
    return;
  if (!OsInputHideCursor())
    return;
  s_tr.lookButtons |= 1u << button;
  EventContext* context = EvtContextCurrent();
  ASSERT(context);
  // Goes to the current context's input queue, as there is no queue parameter here.
  AppendCursor(&context->input, 0);
}

// Answers as of the last dispatched event, so a handler does not see keys whose events are still
// queued.
bool EventIsKeyDown(uint32_t key) {
  ASSERTMSG(key < KEYS, "key < KEYS");
  return s_asyncState.keys.Get(key);
}

// Asks the OS layer directly, so unlike EventIsKeyDown the answer does not wait for dispatch.
bool EventIsKeyToggled(uint32_t key) {
  ASSERTMSG(key < KEYS, "key < KEYS");
  return OsInputIsCapsLockOn(key);
}

bool EventIsButtonDown(uint32_t button) {
  ASSERTMSG(button < BUTTONS, "button < BUTTONS");
  return (s_asyncState.buttonState >> button) & 1;
}

void EventGetClientSize(uint32_t* width, uint32_t* height) {
  *width = s_asyncState.width;
  *height = s_asyncState.height;
}

// Read from the translation state, so a change shows before its EVENT_IME_STATE is dispatched.
uint32_t EventGetImeStatus() { return s_tr.imeStatus; }
uint32_t EventGetImeState() { return s_tr.imeState; }

// Stores the same two fields as an OS_INPUT_IME_STATE record, but queues no event.
void EventSetImeState(const OsInputRecord* record) {
  s_tr.imeStatus = record->a;
  s_tr.imeState = record->b;
}
