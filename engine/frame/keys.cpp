// Keyboard routing: the focus, key and character registrations, the modal
// stack that narrows who may receive keys, the key remap table, and the
// presses remembered so that each release reaches the frame that got the
// press.
#include <cstring>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/event/event.h"
#include "engine/frame/frameint.h"

using namespace IFrame;

void      IFrameBroadcast(uint32_t msgId, void* data, void* result);
HGrDevice IFrameDevice();

namespace {

enum : uint32_t {
  KEY_ESCAPE    = 9,
  KEY_F1        = 32,
  KEY_F12       = 43,
  KEY_CHARS     = 0xFFFFFFFFu,  // the key of a character registration
  IME_LANG_CHS  = 3,
};

// Registrations of one key, and the presses of one key that is down.
struct KeyRecord {
  KeyNodeList nodes;
  bool        down = false;
};

struct Candidate {
  Frame*   frame = nullptr;
  uint32_t flags = 0;
};

Frame*           s_focus;
CArray<FrameId>  s_modalStack;
CArray<FrameId>  s_modalFocus;  // the focus when each modal frame opened
KeyRecord        s_keyRegistrations[FRAME_KEY_CODES];
KeyNodeList      s_charRegistrations;
KeyRecord        s_keysDown[FRAME_KEYS];
uint32_t         s_remapTable[FRAME_KEYS];
uint32_t         s_imeLanguage;

struct RemapInit {
  RemapInit() {
    for (uint32_t i = 0; i < FRAME_KEYS; ++i)
      s_remapTable[i] = i;
  }
} s_remapInit;

bool Visible(const Frame* frame) {
  for (; frame; frame = Parent(frame))
    if (frame->state & FRAME_STATE_INVISIBLE_MASK)
      return false;
  return true;
}

bool Enabled(const Frame* frame) {
  for (; frame; frame = Parent(frame)) {
    if (frame->state & FRAME_STATE_DISABLED)
      return false;
    if (frame->styles & FRAME_STYLE_TOP_LEVEL_MASK)
      break;
  }
  return true;
}

// Whether the frame may receive keys now. A modal frame narrows that to its
// own subtree, except for the priority key registrations of the frames it
// lies in: those are the hot keys of the whole screen under the dialog (the
// root's screenshot, graphs, UI hiding and language keys), which a dialog
// does not take away. Its own frames still win a key they register too, as
// they are drawn later.
bool Eligible(Frame* frame, uint32_t flags = 0) {
  if (!frame || !Visible(frame) || !Enabled(frame))
    return false;
  if (frame == s_focus || !s_modalStack.Count())
    return true;
  Frame* modal = Find(s_modalStack[s_modalStack.Count() - 1]);
  for (Frame* f = frame; f; f = Parent(f))
    if (f == modal)
      return true;
  const uint32_t hotKey = FRAME_KEY_REGISTERED | FRAME_KEY_PRIORITY;
  if ((flags & hotKey) == hotKey)
    for (Frame* f = modal ? Parent(modal) : nullptr; f; f = Parent(f))
      if (f == frame)
        return true;
  return false;
}

// Whether the new candidate wins over the current one for the key.
bool Wins(const Candidate& current, const Candidate& next, uint32_t key) {
  if (!Eligible(next.frame, next.flags))
    return false;
  if (!Eligible(current.frame, current.flags))
    return true;
  uint32_t d = current.flags ^ next.flags;
  if (key >= KEY_F1 && key <= KEY_F12 && (d & FRAME_KEY_REGISTERED))
    return next.flags & FRAME_KEY_REGISTERED;
  if (d & FRAME_KEY_PRIORITY)
    return next.flags & FRAME_KEY_PRIORITY;
  if (current.frame == s_focus)
    return false;
  if (next.frame == s_focus)
    return true;
  if (d & FRAME_KEY_ANY_MODIFIERS)
    return current.flags & FRAME_KEY_ANY_MODIFIERS;
  return FrCacheGetDepth(next.frame) > FrCacheGetDepth(current.frame);
}

// The modifier mask a registration requires; a modifier key's own bit
// always counts as held.
uint32_t RequiredModifiers(uint32_t key, uint32_t flags) {
  uint32_t mask = 0;
  if ((flags & FRAME_KEY_ALT) || key == 0)
    mask |= MODIFIER_ALT;
  if ((flags & FRAME_KEY_CTRL) || key == 1)
    mask |= MODIFIER_CTRL;
  if ((flags & FRAME_KEY_SHIFT) || key == 2)
    mask |= MODIFIER_SHIFT;
  return mask;
}

Candidate BestRegistration(uint32_t key, uint32_t modifiers, uint32_t compareKey) {
  Candidate best;
  if (key >= FRAME_KEY_CODES)
    return best;
  KeyNodeList& nodes = s_keyRegistrations[key].nodes;
  for (KeyNode* node = nodes.Head(); node; node = nodes.Next(node)) {
    ASSERTMSG(node->key == key, "regNode->key == key");
    if (!(node->flags & FRAME_KEY_ANY_MODIFIERS) && modifiers != RequiredModifiers(key, node->flags))
      continue;
    Candidate next = {node->frame, node->flags};
    if (Wins(best, next, compareKey))
      best = next;
  }
  return best;
}

KeyNode* NewNode(uint32_t key, uint32_t flags, Frame* frame) {
  KeyNode* node = new KeyNode;
  node->key     = key;
  node->flags   = flags;
  node->frame   = frame;
  return node;
}

// The focus frame loses the focus and nobody gets it.
void ClearFocus() {
  Frame* old = s_focus;
  if (!old)
    return;
  s_focus = nullptr;
  ChangeState(old, 0, FRAME_STATE_FOCUSED, 0);
  Send(old, FRAME_MSG_FOCUS, (void*)(uintptr_t)0, nullptr);
}

// Each press the frame received is released to it as {key, 0, 0}.
void DropPresses(Frame* frame) {
  FrameId id = frame->msg.frameId;
  while (KeyNode* node = frame->key.dispatchList.Head()) {
    ASSERTMSG(node->frame == frame, "node->frame == frame");
    FrameKeyRecord record = {node->key, 0, 0};
    delete node;  // unlinks it from both lists
    Send(frame, FRAME_MSG_KEY_UP, &record, nullptr);
    if (Find(id) != frame)
      return;
  }
}

void FreeRegistrations(Frame* frame) {
  while (KeyNode* node = frame->key.registerList.Head())
    delete node;
}

// Event payloads come from the platform or from a recording: a payload the
// handler cannot use is dropped with a log line.
bool PayloadIs(const EventHdr* hdr, uint32_t bytes) {
  if (hdr->bytes == bytes)
    return true;
  LogMsg(2, "Frame: event %u of %u bytes dropped", hdr->id, hdr->bytes);
  return false;
}

bool KeyInRange(uint32_t key) {
  if (key < FRAME_KEYS)
    return true;
  LogMsg(2, "Frame: key event of unknown key %u dropped", key);
  return false;
}

void OnKeyDown(const EventHdr* hdr, const void* data) {
  EventKey event;
  if (!PayloadIs(hdr, sizeof(event)))
    return;
  memcpy(&event, data, sizeof(event));
  if (KeyInRange(event.key))
    KeyDownEvent(event.key, event.repeat, event.modifiers);
}

void OnKeyUp(const EventHdr* hdr, const void* data) {
  EventKey event;
  if (!PayloadIs(hdr, sizeof(event)))
    return;
  memcpy(&event, data, sizeof(event));
  if (KeyInRange(event.key))
    KeyUpEvent(event.key, event.repeat, event.modifiers);
}

void KeyDown(const EventKey& event) {
  // The cancel key ends a drag or closes a menu first.
  if (event.key == KEY_ESCAPE && MouseCancelKey())
    return;
  bool       repeat = event.repeat != 0;
  KeyRecord* press  = nullptr;
  if (!repeat) {
    press = &s_keysDown[event.key];
    if (press->down)
      return;
    press->down = true;
  }
  // A focus that may not take keys now (disabled, or outside the top modal
  // frame's subtree) is no candidate.
  Candidate candidate = {Eligible(s_focus) ? s_focus : nullptr, 0};
  uint32_t  delivered = event.key;
  Candidate hit       = BestRegistration(event.key, event.modifiers, event.key);
  if (hit.frame && Wins(candidate, hit, event.key))
    candidate = hit;
  uint32_t remapped = s_remapTable[event.key];
  if (remapped != event.key) {
    hit = BestRegistration(remapped, event.modifiers, event.key);
    if (hit.frame && Wins(candidate, hit, event.key)) {
      candidate = hit;
      delivered = remapped;
    }
  }
  if (!candidate.frame)
    return;
  if (repeat && candidate.frame != s_focus && !(candidate.flags & FRAME_KEY_REPEAT))
    return;
  if (press) {
    KeyNode* node = NewNode(delivered, candidate.flags, candidate.frame);
    press->nodes.LinkTail(node);
    candidate.frame->key.dispatchList.LinkTail(node);
  }
  FrameKeyRecord record = {delivered, event.repeat, event.modifiers};
  Send(candidate.frame, FRAME_MSG_KEY_DOWN, &record, nullptr);
}

void KeyUp(const EventKey& event) {
  KeyRecord& press = s_keysDown[event.key];
  if (!press.down)
    return;
  // The record is free before any handler runs: a new press of the key is
  // a press of its own.
  KeyNodeList nodes;
  nodes.Splice(&press.nodes, nullptr, nullptr, LIST_LINK_BEFORE);
  press.down = false;
  while (KeyNode* node = nodes.Head()) {
    Frame*         frame  = node->frame;
    FrameKeyRecord record = {node->key, event.repeat, event.modifiers};
    delete node;
    Send(frame, FRAME_MSG_KEY_UP, &record, nullptr);
  }
}

void SendChar(Frame* frame, const EventChar& event) {
  FrameCharRecord record = {event.ch, event.repeat, event.modifiers};
  Send(frame, FRAME_MSG_CHAR, &record, nullptr);
}

void OnChar(const EventHdr* hdr, const void* data) {
  EventChar event;
  if (!PayloadIs(hdr, sizeof(event)))
    return;
  memcpy(&event, data, sizeof(event));
  Candidate best;
  for (KeyNode* node = s_charRegistrations.Head(); node; node = s_charRegistrations.Next(node)) {
    ASSERTMSG(node->key == KEY_CHARS, "regNode->key == (unsigned)-1");
    Candidate next = {node->frame, node->flags};
    if (Wins(best, next, KEY_CHARS))
      best = next;
  }
  if (best.frame) {
    if (!event.repeat || (best.flags & FRAME_KEY_REPEAT))
      SendChar(best.frame, event);
    return;
  }
  // Only the frame that got the key press that made the character.
  if (Eligible(s_focus) && s_focus->key.dispatchList.Head())
    SendChar(s_focus, event);
}

// The input-method events go to an eligible focus frame only.
Frame* ImeTarget() { return Eligible(s_focus) ? s_focus : nullptr; }

void OnImeChar(const EventHdr* hdr, const void* data) {
  EventChar event;
  if (!PayloadIs(hdr, sizeof(event)))
    return;
  memcpy(&event, data, sizeof(event));
  if (Frame* focus = ImeTarget())
    SendChar(focus, event);
}

// A block of header words whose last word counts the bytes that follow.
bool ReadBlock(const EventHdr* hdr, const void* data, uint32_t* header, uint32_t words) {
  if (hdr->bytes < words * 4) {
    LogMsg(2, "Frame: event %u of %u bytes dropped", hdr->id, hdr->bytes);
    return false;
  }
  memcpy(header, data, words * 4);
  if (header[words - 1] != hdr->bytes - words * 4) {
    LogMsg(2, "Frame: event %u counts %u bytes of %u", hdr->id, header[words - 1], hdr->bytes - words * 4);
    return false;
  }
  return true;
}

void OnImeCandidates(const EventHdr* hdr, const void* data) {
  FrameImeCandidatesRecord record;
  if (!ReadBlock(hdr, data, record.header, 8))
    return;
  record.data = (const uint8_t*)data + sizeof(record.header);
  if (Frame* focus = ImeTarget())
    Send(focus, hdr->id == EVENT_IME_CANDIDATE_OPEN ? FRAME_MSG_IME_CANDIDATES_OPEN : FRAME_MSG_IME_CANDIDATES,
         &record, nullptr);
}

void OnImeCandidatesClose(const EventHdr*, const void*) {
  if (Frame* focus = ImeTarget())
    Send(focus, FRAME_MSG_IME_CANDIDATES_CLOSE, nullptr, nullptr);
}

void OnImeState(const EventHdr* hdr, const void* data) {
  uint32_t words[3];
  if (!PayloadIs(hdr, sizeof(words)))
    return;
  memcpy(words, data, sizeof(words));
  HGrDevice device = IFrameDevice();
  if (words[2] == IME_LANG_CHS && words[0] == 0 && device && GrDeviceGetModeMetric(device, 0, 2) == 0) {
    GrDeviceSetMetric(device, 0, 2, 1);
    GrDeviceSetMetric(device, 0, 5, 0);
  }
  uint32_t old  = s_imeLanguage;
  s_imeLanguage = words[2];
  if (Frame* focus = ImeTarget()) {
    FrameImeStateRecord record = {words[1], words[2]};
    Send(focus, FRAME_MSG_IME_STATE, &record, nullptr);
  }
  if (old != s_imeLanguage) {
    FrameImeLanguageRecord record = {old, s_imeLanguage};
    IFrameBroadcast(FRAME_MSG_IME_LANGUAGE, &record, nullptr);
  }
}

void OnImeReading(const EventHdr* hdr, const void* data) {
  FrameImeReadingRecord record;
  if (!ReadBlock(hdr, data, record.header, 4))
    return;
  record.data = (const uint8_t*)data + sizeof(record.header);
  if (Frame* focus = ImeTarget())
    Send(focus, record.header[1] ? FRAME_MSG_IME_READING : FRAME_MSG_IME_READING_CLOSE,
         record.header[1] ? &record : nullptr, nullptr);
}

void OnImeReadingEnd(const EventHdr*, const void*) {
  if (Frame* focus = ImeTarget())
    Send(focus, FRAME_MSG_IME_READING_CLOSE, nullptr, nullptr);
}

void OnImeSelection(const EventHdr* hdr, const void* data) {
  FrameImeNoticeRecord record;
  if (!PayloadIs(hdr, sizeof(record.words)))
    return;
  memcpy(record.words, data, sizeof(record.words));
  if (Frame* focus = ImeTarget())
    Send(focus, FRAME_MSG_IME_NOTICE, &record, nullptr);
}

// Nine header words: the seventh counts the text's bytes (UTF-16 units),
// the eighth the attribute bytes after it, the ninth both.
void OnImeComposition(const EventHdr* hdr, const void* data) {
  uint32_t header[9];
  if (!ReadBlock(hdr, data, header, 9))
    return;
  if ((header[6] & 1) || header[6] > header[8]) {
    LogMsg(2, "Frame: input-method composition of %u text bytes in %u dropped", header[6], header[8]);
    return;
  }
  const uint8_t*  bytes  = (const uint8_t*)data + sizeof(header);
  uint32_t        length = header[6] / 2;
  CArray<wchar_t> text;
  text.SetCount(length + 1);
  for (uint32_t i = 0; i < length; ++i)
    text[i] = (wchar_t)(bytes[2 * i] | bytes[2 * i + 1] << 8);
  text[length] = 0;
  FrameImeCompositionRecord record;
  memcpy(record.header, header, sizeof(record.header));
  record.text      = text.Ptr();
  record.length    = length;
  record.extra     = header[5] ? bytes + header[6] : nullptr;
  record.extraFlag = header[5];
  if (Frame* focus = ImeTarget())
    Send(focus, FRAME_MSG_IME_COMPOSITION, &record, nullptr);
}

}  // namespace

// ---------------------------------------------------------------------------
// Focus

FrameId FrameGetFocus() { return s_focus ? s_focus->msg.frameId : 0; }

bool FrameSetFocus(FrameId frameId) {
  Frame* next = frameId ? Get(frameId) : nullptr;
  if (next == s_focus)
    return false;
  if (next && !Visible(next))
    return false;
  Frame* old = s_focus;
  ClearFocus();
  if (old && next) {
    // The old frame's handler may have chosen a focus of its own.
    if (s_focus || Find(frameId) != next)
      return true;
  }
  if (!next)
    return true;
  s_focus = next;
  ChangeState(next, FRAME_STATE_FOCUSED, 0, 0);
  Send(next, FRAME_MSG_FOCUS, (void*)(uintptr_t)1, nullptr);
  return true;
}

// ---------------------------------------------------------------------------
// Registrations

void FrameRegisterKey(FrameId frameId, uint32_t key, uint32_t flags) {
  Frame* frame = Get(frameId);
  ASSERTMSG(key < FRAME_KEY_CODES, "key < FRAME_KEY_CODES");
  KeyNodeList& nodes = s_keyRegistrations[key].nodes;
  for (KeyNode* node = nodes.Head(); node;) {
    KeyNode* next = nodes.Next(node);
    if (node->frame == frame) {
      // An any-modifier registration covers every other.
      if (node->flags == (flags | FRAME_KEY_REGISTERED) || (node->flags & FRAME_KEY_ANY_MODIFIERS))
        return;
      if (flags & FRAME_KEY_ANY_MODIFIERS)
        delete node;
    }
    node = next;
  }
  KeyNode* node = NewNode(key, flags | FRAME_KEY_REGISTERED, frame);
  nodes.LinkTail(node);
  frame->key.registerList.LinkTail(node);
}

void FrameRegisterChars(FrameId frameId, uint32_t flags) {
  Frame* frame = Get(frameId);
  for (KeyNode* node = frame->key.registerList.Head(); node; node = frame->key.registerList.Next(node))
    if (node->key == KEY_CHARS) {
      delete node;
      break;
    }
  KeyNode* node = NewNode(KEY_CHARS, flags, frame);
  s_charRegistrations.LinkTail(node);
  frame->key.registerList.LinkTail(node);
}

void FrameUnregisterKey(FrameId frameId, uint32_t key, uint32_t flags) {
  Frame*        frame = Get(frameId);
  KeyFrameList& list  = frame->key.registerList;
  for (KeyNode* node = list.Head(); node;) {
    KeyNode* next = list.Next(node);
    if (node->key == key && key != KEY_CHARS && (node->flags & ~FRAME_KEY_REGISTERED) == flags)
      delete node;
    node = next;
  }
}

void FrameUnregisterAllKeys(FrameId frameId) { FreeRegistrations(Get(frameId)); }

// ---------------------------------------------------------------------------
// Remap table and key state

void FrameSetKeyRemapTable(uint32_t count, const uint32_t* table) {
  ASSERTMSG(count == arrsize(s_remapTable), "count == arrsize(s_remapTable)");
  ASSERTMSG(table, "table");
  for (uint32_t i = 0; i < FRAME_KEYS; ++i) {
    uint32_t entry = table[i];
    // Keys stand for keys or bound actions; anything else (a damaged key
    // binding) would be delivered as a code nobody knows.
    bool known = entry < FRAME_KEYS || (entry >= FRAME_KEY_ACTION_FIRST && entry < FRAME_KEY_CODES);
    if (!known)
      LogMsg(2, "Frame: key %u mapped to unknown code %u; the key keeps its own", i, entry);
    s_remapTable[i] = known ? entry : i;
  }
  IFrameBroadcast(FRAME_MSG_KEY_REMAP, nullptr, nullptr);
}

void FrameKeyGetRemapTable(uint32_t count, uint32_t* table) {
  ASSERTMSG(count == arrsize(s_remapTable), "count == arrsize(s_remapTable)");
  ASSERTMSG(table, "table");
  memcpy(table, s_remapTable, sizeof(s_remapTable));
}

bool FrameEnumKeyMappings(uint32_t key, uint32_t* enumIndex, uint32_t* osKey) {
  ASSERTMSG(enumIndex, "enumIndex");
  ASSERTMSG(osKey, "osKey");
  for (uint32_t i = *enumIndex; i < FRAME_KEYS; ++i)
    if (s_remapTable[i] == key) {
      *osKey     = i;
      *enumIndex = i + 1;
      return true;
    }
  *enumIndex = FRAME_KEYS;
  return false;
}

bool FrameIsKeyDown(uint32_t key) {
  ASSERTMSG(key < FRAME_KEYS, "key < KEYS");
  return EventIsKeyDown(key);
}

bool FrameIsKeyToggled(uint32_t key) {
  ASSERTMSG(key < FRAME_KEYS, "key < KEYS");
  return EventIsKeyToggled(key);
}

// ---------------------------------------------------------------------------
// The frame system's side

namespace IFrame {

bool InputEnabled(const Frame* frame) { return Enabled(frame); }

void KeyDownEvent(uint32_t key, uint32_t repeat, uint32_t modifiers) { KeyDown(EventKey{key, repeat, modifiers}); }
void KeyUpEvent(uint32_t key, uint32_t repeat, uint32_t modifiers) { KeyUp(EventKey{key, repeat, modifiers}); }

void KeyModalSetup(Frame* frame) {
  if (!(frame->styles & FRAME_STYLE_MODAL))
    return;
  s_modalStack.Add(frame->msg.frameId);
  s_modalFocus.Add(FrameGetFocus());
  ClearFocus();
}

void KeyUnlink(Frame* frame) {
  FrameId id = frame->msg.frameId;
  if (frame->styles & FRAME_STYLE_MODAL) {
    ASSERTMSG(s_modalStack.Count(), "s_modalStack.Count()");
    unsigned index = (unsigned)-1;
    for (unsigned i = s_modalStack.Count(); i--;)
      if (s_modalStack[i] == id) {
        index = i;
        break;
      }
    ASSERTMSG(index != (unsigned)-1, "index != (unsigned)-1");
    FrameId saved = s_modalFocus[index];
    s_modalStack.Remove(index);
    s_modalFocus.Remove(index);
    FrameSetFocus(saved);
  }
  if (s_focus == frame)
    ClearFocus();
  for (FrameId& saved : s_modalFocus)
    if (saved == id)
      saved = 0;
  FreeRegistrations(frame);
  DropPresses(frame);
}

void KeyRelease(Frame* frame) {
  // Handlers run by the unlinking may have focused or registered the dying
  // frame again: it leaves silently.
  if (s_focus == frame)
    s_focus = nullptr;
  FreeRegistrations(frame);
  while (KeyNode* node = frame->key.dispatchList.Head())
    delete node;
}

void KeyStateChanged(Frame* frame, uint32_t newState, uint32_t changed) {
  if ((changed & FRAME_STATE_INVISIBLE_MASK) && s_focus && !Visible(s_focus))
    ClearFocus();
  if ((changed & newState & FRAME_STATE_DISABLED) && Find(frame->msg.frameId) == frame)
    DropPresses(frame);
}

void KeyEventHandlers(bool install) {
  SetEventHandler(EVENT_CHAR, OnChar, install);
  SetEventHandler(EVENT_IME_CANDIDATE_CHANGE, OnImeCandidates, install);
  SetEventHandler(EVENT_IME_CANDIDATE_CLOSE, OnImeCandidatesClose, install);
  SetEventHandler(EVENT_IME_CANDIDATE_OPEN, OnImeCandidates, install);
  SetEventHandler(EVENT_IME_CHAR, OnImeChar, install);
  SetEventHandler(EVENT_IME_STATE, OnImeState, install);
  SetEventHandler(EVENT_IME_READING, OnImeReading, install);
  SetEventHandler(EVENT_IME_READING_END, OnImeReadingEnd, install);
  SetEventHandler(EVENT_IME_SELECTION, OnImeSelection, install);
  SetEventHandler(EVENT_IME_COMPOSITION, OnImeComposition, install);
  SetEventHandler(EVENT_KEY_DOWN, OnKeyDown, install);
  SetEventHandler(EVENT_KEY_UP, OnKeyUp, install);
}

void KeyReset() {
  ASSERTMSG(!s_focus, "!s_focus");
  s_modalStack.SetCount(0);
  s_modalFocus.SetCount(0);
  for (KeyRecord& press : s_keysDown) {
    press.nodes.DeleteAll();
    press.down = false;
  }
  for (uint32_t i = 0; i < FRAME_KEYS; ++i)
    s_remapTable[i] = i;
  s_imeLanguage = 0;
}

}  // namespace IFrame
