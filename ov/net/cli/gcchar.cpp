// Character requests and the character list.
#include "ov/net/cli/gcchar.h"

#include <cstring>

#include "base/rtl/array.h"
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "ov/net/cli/gcauth.h"
#include "ov/net/cli/gctrans.h"

namespace {

// Deleted characters stay in here: deletion only sets the status, so counts and indexes still
// cover them.
CArray<GcCharEntry> s_chars;
wchar_t             s_currentName[GC_NAME_CHARS];
uint8_t             s_currentIdentity[16];
// Limits the full-list warning to one per filling; GcCharListClear arms it again.
bool                s_listFullLogged;

// Bounded copy that always ends with a terminator.
void CopyName(wchar_t (&to)[GC_NAME_CHARS], const wchar_t* from) {
  // A null source gives an empty name, and at most 19 characters are kept. Zeroing the whole tail
  // matters because Block::Name writes all 20 units, so leftovers from new would otherwise reach
  // the record.
  unsigned i = 0;
  for (; from && i < GC_NAME_CHARS - 1 && from[i]; ++i)
    to[i] = from[i];
  for (unsigned k = i; k < GC_NAME_CHARS; ++k)
    to[k] = 0;
}

GcCharEntry* Find(const wchar_t* name) {
  for (GcCharEntry& e : s_chars)
    if (!StrCmp(e.name, name, GC_NAME_CHARS))
      return &e;
  return nullptr;
}

GcCharEntry* FindOrAdd(const wchar_t* name) {
  if (GcCharEntry* e = Find(name))
    return e;
  // Reached only for a new name, so known characters can still be updated when the list is full.
  if (s_chars.Count() >= GC_CHARACTER_LIST_MAX) {
    if (!s_listFullLogged) {
      s_listFullLogged = true;
      LogMsg(2, "GcChar: more than %u characters: further entries dropped", GC_CHARACTER_LIST_MAX);
    }
    return nullptr;
  }
  GcCharEntry* e = s_chars.NewZero();
  CopyName(e->name, name);
  return e;
}

// Result blocks are written field by field: 32-bit values little-endian,
// names as 16-bit units.
struct Block {
  // Sized for the longest record, create: 4 + 4 + 40 + 64 = 112. Delete (44) and rename (84) fit
  // inside. The writers do not check the end, so a longer record needs a larger buffer.
  uint8_t  b[GC_RECORD_CHAR_CREATE_BYTES];
  uint32_t n = 0;
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i)
      b[n++] = (uint8_t)(v >> 8 * i);
  }
  void Name(const wchar_t* name) {
    for (unsigned i = 0; i < GC_NAME_CHARS; ++i) {
      // Masking to 16 bits gives the same 40-byte name whether wchar_t is 2 or 4 bytes wide.
      uint32_t u = name[i] & 0xFFFF;
      b[n++] = (uint8_t)u;
      b[n++] = (uint8_t)(u >> 8);
    }
  }
  void Raw(const void* p, uint32_t bytes) {
    memcpy(b + n, p, bytes);
    n += bytes;
  }
};

struct DeleteTrans : GcTrans {
  wchar_t name[GC_NAME_CHARS];
  DeleteTrans() : GcTrans(0x0C | GC_TRANS_KIND_SESSION, 3) {}
  void Send() override {
    // Deleting the session's current character clears it before the request goes out, and Complete
    // does not bring it back on an error.
    if (!StrCmp(name, s_currentName, GC_NAME_CHARS))
      GcSessionSetCharacter(L"", nullptr);
    uintptr_t words[] = {7, m_id, (uintptr_t)name};
    GcAuthSend(words, 3);
  }
  // The record is posted on failure too, with the error as its first word; the list changes only
  // on success.
  void Complete() override {
    if (!m_error)
      if (GcCharEntry* e = FindOrAdd(name))
        e->status = GC_CHARACTER_STATUS_DELETED;
    Block block;
    block.U32(m_error);
    block.Name(name);
    GcTransPost(GC_RECORD_CHAR_DELETE, block.b, block.n);
  }
};

struct CreateTrans : GcTrans {
  wchar_t  name[GC_NAME_CHARS];
  uint8_t  identity[16];
  uint32_t summaryBytes;
  uint8_t  summary[GC_CHARACTER_SUMMARY_MAX];
  CreateTrans() : GcTrans(0x12, 3) {}
  void Send() override {
    uintptr_t words[] = {9, m_id, (uintptr_t)name, summaryBytes, (uintptr_t)summary};
    GcAuthSend(words, 5);
  }
  void Complete() override {
    // The entry's value is not set here: a new entry has 0 from NewZero, an existing one keeps
    // what it had.
    if (!m_error)
      if (GcCharEntry* e = FindOrAdd(name)) {
        memcpy(e->identity, identity, 16);
        e->status = 0;
        e->summaryBytes = summaryBytes;
        memcpy(e->summary, summary, sizeof(summary));
      }
    Block block;
    block.U32(m_error);
    block.U32(summaryBytes);
    block.Name(name);
    block.Raw(summary, sizeof(summary));
    GcTransPost(GC_RECORD_CHAR_CREATE, block.b, block.n);
  }
};

struct RenameTrans : GcTrans {
  wchar_t  oldName[GC_NAME_CHARS];
  wchar_t  newName[GC_NAME_CHARS];
  uint32_t message;
  uint32_t record;
  RenameTrans(uint32_t msg, uint32_t rec) : GcTrans(0x13, 3), message(msg), record(rec) {}
  void Send() override {
    uintptr_t words[] = {message, m_id, (uintptr_t)oldName, (uintptr_t)newName};
    GcAuthSend(words, 4);
  }
  void Complete() override {
    // The entry is renamed in place, so identity and summary stay with it. If the old name is not
    // listed, an entry is first added under it and then takes the new name.
    if (!m_error)
      if (GcCharEntry* e = FindOrAdd(oldName)) {
        CopyName(e->name, newName);
        e->value = 0;
      }
    Block block;
    block.U32(m_error);
    block.Name(newName);
    block.Name(oldName);
    GcTransPost(record, block.b, block.n);
  }
};

void QueueRename(uint32_t message, uint32_t record, const wchar_t* oldName, const wchar_t* newName) {
  RenameTrans* t = new RenameTrans(message, record);
  CopyName(t->oldName, oldName);
  CopyName(t->newName, newName);
  GcTransQueue(t);
}

}  // namespace

void GcApiDeleteCharacter(const wchar_t* name) {
  DeleteTrans* t = new DeleteTrans;
  CopyName(t->name, name);
  GcTransQueue(t);
}

void GcApiCreateCharacter(const wchar_t* name, const uint8_t identity[16], uint32_t summaryBytes,
                          const void* summary) {
  ASSERTMSG(summaryBytes <= GC_CHARACTER_SUMMARY_MAX,
            "charSummaryBytes <= sizeof(trans->m_event.inCharacterData)");
  CreateTrans* t = new CreateTrans;
  CopyName(t->name, name);
  memcpy(t->identity, identity, 16);
  t->summaryBytes = summaryBytes;
  // new leaves this buffer unset, and Complete copies all 64 bytes to the list and the record, so
  // the unused tail has to be zero.
  memset(t->summary, 0, sizeof(t->summary));
  if (summaryBytes)
    memcpy(t->summary, summary, summaryBytes);
  GcTransQueue(t);
}

void GcApiRenameCharacter(const wchar_t* oldName, const wchar_t* newName) {
  QueueRename(42, GC_RECORD_CHAR_RENAME, oldName, newName);
}

void GcApiPaidRenameCharacter(const wchar_t* oldName, const wchar_t* newName) {
  QueueRename(55, GC_RECORD_CHAR_PAID_RENAME, oldName, newName);
}

bool GcApiGetCharacterSummary(uint32_t index, GcCharEntry* out) {
  if (index >= s_chars.Count()) {
    memset(out, 0, sizeof(*out));
    return false;
  }
  *out = s_chars[index];
  return true;
}

void GcApiFindCharacter(const wchar_t* name, GcCharEntry* out) {
  memset(out, 0, sizeof(*out));
  if (const GcCharEntry* e = Find(name ? name : s_currentName))
    *out = *e;
}

uint32_t GcCharCount() { return s_chars.Count(); }

const wchar_t* GcSessionGetCharacterName() { return s_currentName; }

void GcSessionSetCharacter(const wchar_t* name, const uint8_t identity[16]) {
  CopyName(s_currentName, name);
  if (identity)
    memcpy(s_currentIdentity, identity, 16);
  else
    memset(s_currentIdentity, 0, 16);
}

const uint8_t* GcSessionGetCharacterId() { return s_currentIdentity; }
// Changes the identity alone, and needs 16 readable bytes: null is not accepted here, unlike in
// GcSessionSetCharacter.
void GcSessionSetCharacterId(const uint8_t identity[16]) { memcpy(s_currentIdentity, identity, 16); }

void GcCharListUpdate(const uint8_t identity[16], uint32_t value, const wchar_t* name, uint32_t summaryBytes,
                      const void* summary) {
  GcCharEntry* e = FindOrAdd(name);
  if (!e)
    return;
  // Listing a name again clears its deleted mark.
  e->status = 0;
  // The given length may exceed what an entry holds: 100 is stored as 64, and the copy below uses
  // the stored value.
  e->summaryBytes = summaryBytes < GC_CHARACTER_SUMMARY_MAX ? summaryBytes : GC_CHARACTER_SUMMARY_MAX;
  memcpy(e->identity, identity, 16);
  e->value = value;
  memset(e->summary, 0, sizeof(e->summary));
  if (e->summaryBytes)
    memcpy(e->summary, summary, e->summaryBytes);
}

void GcCharListClear() {
  s_chars.Clear();
  s_listFullLogged = false;
}

void GcCharListOnMessage(const void* msg) {
  const uint8_t* p = static_cast<const uint8_t*>(msg);
  wchar_t name[GC_NAME_CHARS];
  // Units are joined from bytes, low byte first, so i = 1 reads p[30] and p[31]. This works for
  // either width of wchar_t and needs no alignment of the message.
  for (unsigned i = 0; i < GC_NAME_CHARS; ++i)
    name[i] = (wchar_t)(p[28 + 2 * i] | p[29 + 2 * i] << 8);
  // A name may fill all 20 units with no terminator, so the last one is forced to zero before the
  // name is compared and copied.
  name[GC_NAME_CHARS - 1] = 0;
  uint32_t value, bytes;
  memcpy(&value, p + 24, 4);
  memcpy(&bytes, p + 68, 4);
  GcCharListUpdate(p + 8, value, name, bytes, p + 72);
}
