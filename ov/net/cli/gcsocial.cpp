// Friend requests, account notes and server notices.
#include "ov/net/cli/gcsocial.h"

#include <cstring>

#include "base/os/ostime.h"
#include "base/rtl/array.h"
#include "base/rtl/log.h"
#include "ov/net/cli/gcauth.h"
#include "ov/net/cli/gcblock.h"
#include "ov/net/cli/gcchar.h"
#include "ov/net/cli/gctrans.h"

namespace {

// Turns friend, note and status calls into messages on the authentication channel, and turns what
// comes back into records for the game. A friend request is a GcTrans object: its Send writes the
// message, OnText takes a name from the reply and Complete posts the result record. Unasked
// messages enter through GcSocialOnNotice, which reposts them as records or stores them as account
// notes in s_notes. Those notes are the state that the lookups share, and they stay until
// GcNotesClear. The whole runs on the game thread, so nothing is locked.
CArray<GcAccountNote> s_notes;
// Keeps the overflow log to one line per fill of the list; GcNotesClear rearms it.
bool                  s_notesFullLogged;

// One request in two forms: by identity it sends message 12 and character stays empty, by names it
// sends message 26 and identity stays zero. Both end in the same 104-byte record: 4 + 4 + 16 + 40
// + 40. The value has no initializer, so the creator must set it before queueing.
struct FriendTrans : GcTrans {
  uint32_t value;
  uint8_t  identity[16] = {};
  wchar_t  character[GC_NAME_CHARS] = {};
  wchar_t  name[GC_NAME_CHARS] = {};
  bool     byIdentity;
  FriendTrans(bool byId) : GcTrans(0x16, 3), byIdentity(byId) {}
  void Send() override {
    if (byIdentity) {
      // The words carry the addresses of members, so the object must outlive the GcAuthSend call.
      uintptr_t words[] = {12, m_id, value, (uintptr_t)identity};
      GcAuthSend(words, 4);
    } else {
      uintptr_t words[] = {26, m_id, value, (uintptr_t)character, (uintptr_t)name};
      GcAuthSend(words, 5);
    }
  }
  void OnText(const wchar_t* text) override {
    // An empty reply keeps the requested name, so the record still names the friend.
    if (text && text[0])
      GcCopyText(name, text);
  }
  void Complete() override {
    GcBlock<GC_FRIEND_BYTES> b;
    b.U32(m_error).U32(value).Raw(identity, 16).Text(character, GC_NAME_CHARS).Text(name, GC_NAME_CHARS);
    GcTransPost(GC_RECORD_FRIEND, b.b, b.n);
  }
};

// Both arrays start uninitialized; GcApiFriendSetName fills them before it queues the request.
struct FriendNameTrans : GcTrans {
  uint8_t identity[16];
  wchar_t name[GC_NAME_CHARS];
  FriendNameTrans() : GcTrans(0x18, 3) {}
  void Send() override {
    uintptr_t words[] = {27, m_id, (uintptr_t)identity, (uintptr_t)name};
    GcAuthSend(words, 4);
  }
  void OnText(const wchar_t* text) override { GcCopyText(name, text); }
  void Complete() override {
    GcBlock<GC_FRIEND_NAME_BYTES> b;
    b.U32(m_error).Raw(identity, 16).Text(name, GC_NAME_CHARS);
    GcTransPost(GC_RECORD_FRIEND_NAME, b.b, b.n);
  }
};

// Messages 16 and 18: {value, time, identity, name, name, text}; at most
// 1,024 notes, further ones dropped and logged once.
GcAccountNote* AddNote(const void* msg) {
  // The 1,025th note gets null back, which is why message 18 tests the result before posting.
  if (s_notes.Count() >= GC_NOTES_MAX) {
    if (!s_notesFullLogged) {
      s_notesFullLogged = true;
      LogMsg(2, "GcApi: more than %u account notes: further notes dropped", GC_NOTES_MAX);
    }
    return nullptr;
  }
  // NewZero leaves the fields not written below, such as zero, at 0.
  GcAccountNote* n = s_notes.NewZero();
  n->value = GcMsg32(msg, 4);
  n->fileTime = OsTimePackedToFileTime(GcMsg32(msg, 8));
  memcpy(n->identity, static_cast<const uint8_t*>(msg) + 12, 16);
  // Offsets follow from the field sizes: the identity ends at 12 + 16 = 28, and each name takes 20
  // units of 2 bytes, giving 68 and then 108 for the text.
  GcMsgText(msg, 28, 20, n->name1, 20);
  GcMsgText(msg, 68, 20, n->name2, 20);
  GcMsgText(msg, 108, 256, n->text, GC_NOTE_TEXT_CHARS);
  return n;
}

// A text field of a message as a record text of chars units.
template <uint32_t N>
void MsgTextTo(GcBlock<N>& b, const void* msg, uint32_t offset, uint32_t units, uint32_t chars) {
  // units is the field's length in the message and chars its length in the record; the two may
  // differ.
  wchar_t text[GC_SERVER_TEXT_CHARS];
  GcMsgText(msg, offset, units, text, chars < GC_SERVER_TEXT_CHARS ? chars : GC_SERVER_TEXT_CHARS);
  b.Text(text, chars);
}

void PostStatus(uint32_t record, const void* msg) {
  // {32-bit, 16-bit, 8-bit, 8-bit, name}: each unpacked as 32 bits.
  GcBlock<GC_FRIEND_STATUS_BYTES> b;
  // The name leads the record although it comes last in the message. The masks drop whatever lies
  // above the 16-bit and 8-bit values: 0x12345 becomes 0x2345.
  MsgTextTo(b, msg, 20, 20, 20);
  b.U32(GcMsg32(msg, 4)).U32(GcMsg32(msg, 8) & 0xFFFF).U32(GcMsg32(msg, 12) & 0xFF).U32(GcMsg32(msg, 16) & 0xFF);
  GcTransPost(record, b.b, b.n);
}

}  // namespace

void GcApiFriendAdd(const wchar_t* characterName, const wchar_t* friendName, uint32_t category) {
  FriendTrans* t = new FriendTrans(false);
  t->value = category;
  GcCopyText(t->character, characterName);
  GcCopyText(t->name, friendName);
  GcTransQueue(t);
}

void GcApiFriendAddByGuid(const uint8_t identity[16], const wchar_t* friendName, uint32_t category) {
  FriendTrans* t = new FriendTrans(true);
  t->value = category;
  memcpy(t->identity, identity, 16);
  GcCopyText(t->name, friendName);
  GcTransQueue(t);
}

void GcApiFriendSetName(const uint8_t identity[16], const wchar_t* name) {
  FriendNameTrans* t = new FriendNameTrans;
  memcpy(t->identity, identity, 16);
  GcCopyText(t->name, name);
  GcTransQueue(t);
}

void GcApiSetOnlineStatus(uint32_t status) {
  // Without a connection the status is dropped, not kept for later, so the caller has to set it
  // again after connecting.
  if (!GcAuthGetMsgConn())
    return;
  uintptr_t words[] = {14, status};
  GcAuthSend(words, 2);
}

void GcApiGuildNotice() { (void)GcAuthGetMsgConn(); }

bool GcApiIsAuthReady() { return GcAuthIsPlaying(); }

bool GcApiGetAccountNote(const uint8_t identity[16], GcAccountNote* out) {
  // Notes are not checked for duplicates when added, so the oldest one with this identity wins.
  // Without a match, out stays untouched.
  for (const GcAccountNote& n : s_notes)
    if (!memcmp(n.identity, identity, 16)) {
      *out = n;
      return true;
    }
  return false;
}

uint32_t GcNotesCount() { return s_notes.Count(); }

bool GcApiFindChatRecord(const uint8_t* data, uint32_t bytes, GcChatRecord* out) {
  GcAccountNote note;
  // The identity is the first 16 bytes of the record; further bytes are ignored.
  if (!data || bytes < 16 || !GcApiGetAccountNote(data, &note))
    return false;
  memcpy(out->name, note.name1, sizeof(out->name));
  out->name[19] = 0;
  return true;
}

namespace {
// Goes from -1 to 0 once; nothing here sets it back, not even GcNotesClear.
int32_t s_chatFilterReady = -1;
}  // namespace
int32_t GcChatFilterGetReady() { return s_chatFilterReady; }
void    GcChatFilterSetReady() { s_chatFilterReady = 0; }

void GcNotesClear() {
  s_notes.Clear();
  s_notesFullLogged = false;
}

void GcSocialOnServerMessage(uint32_t code, uint32_t value, const void* text1, const void* text2) {
  GcBlock<GC_SERVER_MESSAGE_BYTES> b;
  b.U32(code).U32(value);
  // Texts of 256 UTF-16 units as unpacked, none for empty.
  static const uint8_t kEmpty[2] = {};
  wchar_t text[GC_SERVER_TEXT_CHARS];
  // A null text reads a single unit from kEmpty, since a read of 256 units would run past its two
  // bytes. The record reserves 512 units for each text, twice what a message field holds.
  GcMsgText(text1 ? text1 : kEmpty, 0, text1 ? 256 : 1, text, GC_SERVER_TEXT_CHARS);
  b.Text(text, GC_SERVER_TEXT_CHARS);
  GcMsgText(text2 ? text2 : kEmpty, 0, text2 ? 256 : 1, text, GC_SERVER_TEXT_CHARS);
  b.Text(text, GC_SERVER_TEXT_CHARS);
  GcTransPost(GC_RECORD_SERVER_MESSAGE, b.b, b.n);
}

bool GcSocialOnNotice(uint32_t id, const void* msg) {
  const uint8_t* p = static_cast<const uint8_t*>(msg);
  switch (id) {
    case 10: {
      // {trans, value, identity, name}: a friend notice for an awaiting request.
      if (!GcTransFindAwaiting(GcMsg32(msg, 4)))
        return true;
      GcBlock<GC_FRIEND_BYTES> b;
      // The message has no character name, so that field is written empty to keep the record's
      // fixed layout; the result is 0.
      b.U32(0).U32(GcMsg32(msg, 8)).Raw(p + 12, 16).Text(L"", GC_NAME_CHARS);
      MsgTextTo(b, msg, 28, 20, 20);
      GcTransPost(GC_RECORD_FRIEND, b.b, b.n);
      return true;
    }
    case 11: {
      // {value, identity, name, name}
      GcBlock<GC_NOTICE_NAMES_BYTES> b;
      b.Raw(p + 8, 16);
      MsgTextTo(b, msg, 24, 20, 20);
      MsgTextTo(b, msg, 64, 20, 20);
      b.U32(GcMsg32(msg, 4));
      GcTransPost(GC_RECORD_NOTICE_NAMES, b.b, b.n);
      return true;
    }
    case 12: {
      // {value, name, text}: the record is as long as the text.
      wchar_t text[256];
      GcMsgText(msg, 48, 256, text, 256);
      uint32_t chars = 0;
      while (text[chars])
        ++chars;
      GcBlock<4 + 40 + 2 * 256> b;
      b.U32(GcMsg32(msg, 4));
      MsgTextTo(b, msg, 8, 20, 20);
      // The terminator is sent too: a text of 5 letters adds 6 units, making the record 4 + 40 +
      // 12 = 56 bytes.
      b.Text(text, chars + 1);
      GcTransPost(GC_RECORD_NOTICE_TEXT, b.b, b.n);
      return true;
    }
    case 13:
      // The first text fills 256 units, or 512 bytes, so the second starts at 12 + 512.
      GcSocialOnServerMessage(GcMsg32(msg, 4), GcMsg32(msg, 8), p + 12, p + 12 + 512);
      return true;
    case 16:
      // Stored silently, whereas message 18 also announces the note.
      AddNote(msg);
      return true;
    case 18:
      // n points into s_notes, so it is used at once, before another note can be added.
      if (GcAccountNote* n = AddNote(msg))
        GcTransPost(GC_RECORD_NOTE_ADDED, n->identity, 16);
      return true;
    case 19: {
      uint32_t code = GcMsg32(msg, 4);
      // A nonzero code is reported as a server message without texts; zero reports the note count,
      // and nothing is posted when there are no notes.
      if (code) {
        GcSocialOnServerMessage(code, 0, nullptr, nullptr);
      } else if (s_notes.Count()) {
        uint32_t count = s_notes.Count();
        GcTransPost(GC_RECORD_NOTE_COUNT, &count, 4);
      }
      return true;
    }
    case 32:
    case 33:
      PostStatus(id == 32 ? GC_RECORD_FRIEND_STATUS : GC_RECORD_FRIEND_STATUS2, msg);
      return true;
    default:
      return false;
  }
}
