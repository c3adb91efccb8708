// The chat module's life, the game-server client's application records and
// incoming whispers: queued while held, shown through the comm client,
// optionally only from the party, friends and the trade partner, with a
// sound for a partner not heard from for 3 minutes. Records are checked
// against their sizes and every copy is bounded and terminated.
#include <cstring>

#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "base/rtl/str.h"
#include "base/rtl/time.h"
#include "engine/event/event.h"
#include "engine/frame/frame.h"
#include "engine/sound/snd.h"
#include "engine/text/text.h"
#include "ov/char/charcli.h"
#include "ov/chat/ctint.h"
#include "ov/comm/commcli.h"
#include "ov/friend/friendcli.h"
#include "ov/net/cli/gcsession.h"
#include "ov/net/cli/gcsocial.h"
#include "ov/party/partycli.h"
#include "ov/pref/pref.h"
#include "ov/trade/tradecli.h"

namespace {

constexpr uint32_t kWhisperSoundFile = 152357;
// A record's name field takes this many bytes whatever the name's length, so the text after it
// starts at 4 + kNameBytes.
constexpr uint32_t kNameBytes        = 2 * CHAT_NAME_CHARS;
// Texts of records end at their terminator or the record's end, at most
// this many characters.
constexpr uint32_t kTextChars = 1024;

// Units of a record's text field into out (outChars with the terminator),
// bounded by the bytes the record has from offset.
void RecordText(const uint8_t* data, uint32_t bytes, uint32_t offset, uint32_t units, wchar_t* out,
                uint32_t outChars) {
  // An offset at or past the record's end reads nothing and leaves an empty string, so callers may
  // ask for a field that a short record lacks.
  uint32_t i = 0;
  // Both bytes of a unit must lie in the record. With 9 bytes and offset 4, units at 4 and 6 are
  // read; the next would need byte 9, so the odd byte 8 is ignored. The last test keeps room for
  // the terminator.
  for (; offset + 2 * i + 1 < bytes && i < units && i + 1 < outChars; ++i) {
    // Low byte first on any host: bytes 0x41 0x01 give 0x0141.
    const wchar_t c = (wchar_t)(data[offset + 2 * i] | data[offset + 2 * i + 1] << 8);
    if (!c)
      break;
    out[i] = c;
  }
  out[i] = 0;
}

// The length is not checked here, so callers must know that offset + 4 bytes exist. The copy
// allows an offset that is not aligned.
uint32_t U32(const uint8_t* data, uint32_t offset) {
  uint32_t v;
  memcpy(&v, data + offset, 4);
  return v;
}

void Post(uint32_t commType, const wchar_t* coded) { CommCliPostCoded(commType, coded); }

void QueueWhisper(ChatLog* log, uint32_t value, const wchar_t* name, const wchar_t* text) {
  // Room is made before the new entry is added, so the count never passes the limit. The message
  // is logged once per process, however many whispers are dropped.
  if (log->queued.Count() >= CHAT_WHISPER_QUEUE_MAX) {
    static bool s_logged;
    if (!s_logged) {
      s_logged = true;
      LogMsg(2, "ChatLog: more than %u whispers held, the oldest dropped", CHAT_WHISPER_QUEUE_MAX);
    }
    // Removing an entry does not free its text, so the text has to go first.
    MemFree(log->queued[0].text);
    log->queued.Remove(0);
  }
  ChatQueuedWhisper* q = log->queued.New();
  q->value             = value;
  StrCopy(q->name, name, CHAT_NAME_CHARS);
  // The caller's text is a stack buffer, so the queue needs its own copy. It is freed on overflow,
  // on release or in ChatLogFree.
  q->text = StrDup(text);
}

void OnWhisper(const uint8_t* data, uint32_t bytes) {
  if (bytes < 4 + kNameBytes) {
    LogMsg(2, "ChatLog: whisper record of %u bytes, ignored", bytes);
    return;
  }
  const uint32_t value = U32(data, 0);
  wchar_t        name[CHAT_NAME_CHARS], filteredName[CHAT_NAME_CHARS], text[kTextChars];
  RecordText(data, bytes, 4, CHAT_NAME_CHARS, name, CHAT_NAME_CHARS);
  RecordText(data, bytes, 4 + kNameBytes, kTextChars, text, kTextChars);
  // The filter edits in place, so it gets a copy of the name. The copy only decides whether the
  // whisper is dropped; the name as received is what is queued, shown and offered for replies.
  StrCopy(filteredName, name, CHAT_NAME_CHARS);
  const uint32_t level = PrefGetChatFilterLevel();
  ChatFilterApply(filteredName, level);
  // Filtering comes before queueing, so a held whisper keeps the filter level of its arrival.
  ChatFilterApply(text, level);
  // Empty means the filter suppressed it or the record had nothing there. A record that ends right
  // after the name passes the size check and is dropped here.
  if (!filteredName[0] || !text[0])
    return;
  ChatLog* log = ChatLogGet();
  if (log && !log->ready)
    QueueWhisper(log, value, name, text);
  else
    ChatShowWhisper(name, text);
}

void OnCommandResult(const uint8_t* data, uint32_t bytes) {
  // This has to precede the U32 reads, which check nothing themselves.
  if (bytes < GC_SERVER_MESSAGE_BYTES) {
    LogMsg(2, "ChatLog: command result record of %u bytes, ignored", bytes);
    return;
  }
  const uint32_t code  = U32(data, 0);
  const uint32_t value = U32(data, 4);
  wchar_t        name[GC_SERVER_TEXT_CHARS], text[GC_SERVER_TEXT_CHARS];
  RecordText(data, bytes, 8, GC_SERVER_TEXT_CHARS, name, GC_SERVER_TEXT_CHARS);
  RecordText(data, bytes, 8 + 2 * GC_SERVER_TEXT_CHARS, GC_SERVER_TEXT_CHARS, text, GC_SERVER_TEXT_CHARS);
  // A code without a text ends here, before the switch, so it has no side effects either.
  const uint32_t t = CommCliGetErrorText(code);
  if (!t)
    return;
  const wchar_t* cleanName = TextCleanLiteral(name);
  // Code 118 posts a line of its own, then falls into case 2 to remember the name, and the general
  // line still follows. Code 123 logs in and returns, so nothing is posted for it.
  switch (code) {
    case 118:
      Post(COMM_TYPE_SYSTEM, TextEncodeF(1917, TEXT_PARAM_STR1, cleanName, 0));
      [[fallthrough]];
    case 2: ChatEditAddWhisperName(name); break;
    case 123: GcApiLogin(nullptr, nullptr, nullptr); return;
    case 231: {
      uint32_t payload[3] = {0, 0, 1};
      FrameBroadcastMessage(UI_MSG_CHAT_COMMAND_231, payload, nullptr);
      break;
    }
    default: break;
  }
  Post(COMM_TYPE_SYSTEM, TextEncodeF(t, TEXT_PARAM_NUM1, value, TEXT_PARAM_STR1, TextCleanLiteral(name),
                                     TEXT_PARAM_STR1 + 1, TextCleanLiteral(text), 0));
}

void OnLogRecord(uint32_t code, uint32_t bytes, const uint8_t* data) {
  switch (code) {
    case CHAT_RECORD_WHISPER: OnWhisper(data, bytes); break;
    case CHAT_RECORD_COMMAND: OnCommandResult(data, bytes); break;
    case CHAT_RECORD_ERROR:
      if (bytes >= 4 && U32(data, 0))
        Post(COMM_TYPE_ERROR, TextEncode(1925));
      break;
    case CHAT_RECORD_NOTE: {
      GcChatRecord record;
      if (GcApiFindChatRecord(data, bytes, &record))
        Post(COMM_TYPE_SYSTEM, TextEncodeF(1891, TEXT_PARAM_STR1, TextCleanLiteral(record.name), 0));
      break;
    }
    case CHAT_RECORD_RESULT: {
      if (bytes < 4 + kNameBytes) {
        LogMsg(2, "ChatLog: result record of %u bytes, ignored", bytes);
        break;
      }
      const uint32_t c = U32(data, 0);
      // Zero has its own text, 1890. Another code uses its error text, and one without a text
      // posts nothing.
      const uint32_t t = c ? CommCliGetErrorText(c) : 1890;
      if (!t)
        break;
      wchar_t name[kTextChars];
      // The name field at offset 4 is skipped; what is shown is the text behind it, despite the
      // variable's name.
      RecordText(data, bytes, 4 + kNameBytes, kTextChars, name, kTextChars);
      Post(COMM_TYPE_SYSTEM, TextEncodeF(t, TEXT_PARAM_STR1, TextCleanLiteral(name), 0));
      break;
    }
    case CHAT_RECORD_COUNT: {
      if (bytes < 4)
        break;
      const uint32_t count = U32(data, 0);
      Post(COMM_TYPE_SYSTEM, TextEncodeF(1892, TEXT_PARAM_NUM1, count, 0));
      // A count of 29 gives one line, 30 gives this second one too.
      if (count >= 30)
        Post(COMM_TYPE_SYSTEM, TextEncode(1926));
      break;
    }
    default: break;
  }
}

void Split(const void* data, uint32_t bytes, void (*f)(uint32_t, uint32_t, const uint8_t*)) {
  if (bytes < sizeof(EventAppHead))
    return;
  EventAppHead head;
  memcpy(&head, data, sizeof(head));
  const uint32_t avail = bytes - (uint32_t)sizeof(head);
  // The size claimed in the head is cut to what really follows it: a head claiming 100 bytes with
  // 12 behind it passes on 12.
  f(head.code, head.bytes < avail ? head.bytes : avail, static_cast<const uint8_t*>(data) + sizeof(head));
}

void OnLogEvent(const EventHdr* hdr, const void* data) { Split(data, hdr->bytes, OnLogRecord); }

// Only the code matters, because the names are read again from the clients and not from the
// record.
void OnEditRecord(uint32_t code, uint32_t, const uint8_t*) {
  if (code == CHAT_RECORD_NAMES_A || code == CHAT_RECORD_NAMES_B)
    ChatEditRebuildNames();
}
void OnEditEvent(const EventHdr* hdr, const void* data) { Split(data, hdr->bytes, OnEditRecord); }

// Party members pass first, whatever their friend entry says. After that the entry's category
// decides, and category 4 passes only while that character is the trade partner.
bool MayWhisper(const wchar_t* name) {
  if (!PrefGetFlag(CHAT_FLAG_WHISPER_FRIENDS_ONLY))
    return true;
  uint32_t index;
  if (const uint32_t player = CharCliFindPlayerByName(name))
    if (PartyCliFindPlayer(0, player, &index))
      return true;
  if (const FriendEntry* f = FriendFindByCharacter(name))
    return f->category == 1 || f->category == 3 || (f->category == 4 && TradeCliIsPartner(name));
  return false;
}

}  // namespace

void ChatLogOnRecord(uint32_t code, uint32_t bytes, const uint8_t* data) {
  OnLogRecord(code, bytes, data);
  OnEditRecord(code, bytes, data);
}

void ChatShowWhisper(const wchar_t* name, const wchar_t* text) {
  // Tested when shown, not when received, so held whispers follow the preference and party at
  // their release.
  if (!MayWhisper(name))
    return;
  if (ChatLog* log = ChatLogGet()) {
    const uint32_t now = TimeGetMs();
    // Each whisper moves its partner to the end, so the list runs from longest silent to latest
    // and only the front needs testing. With a limit of 180000 ms, a partner last heard at 10000
    // is dropped at 190000, and the next whisper sounds again.
    while (log->partners.Count() && now - log->partners[0].lastMs >= CHAT_WHISPER_PARTNER_MS) {
      MemFree(log->partners[0].name);
      log->partners.Remove(0);
    }
    uint32_t i = 0;
    while (i < log->partners.Count() && StrCmp(log->partners[i].name, name))
      ++i;
    ChatWhisperPartner partner;
    if (i < log->partners.Count()) {
      // The copied entry takes over the name pointer, so removing the old one neither frees nor
      // loses it. A known partner makes no sound.
      partner = log->partners[i];
      log->partners.Remove(i);
    } else {
      if (log->partners.Count() >= CHAT_WHISPER_PARTNERS_MAX) {
        static bool s_logged;
        if (!s_logged) {
          s_logged = true;
          LogMsg(2, "ChatLog: more than %u whisper partners, the oldest dropped", CHAT_WHISPER_PARTNERS_MAX);
        }
        MemFree(log->partners[0].name);
        log->partners.Remove(0);
      }
      partner.name = StrDup(name);
      wchar_t file[3];
      FileIdToName(kWhisperSoundFile, file);
      SndPlay(file, 64);
    }
    // Adding at the end with the current time keeps the order that the expiry loop relies on.
    partner.lastMs = now;
    log->partners.Add(partner);
  }
  ChatEditAddWhisperName(name);
  Post(COMM_TYPE_WHISPER, TextEncodeF(1645, TEXT_PARAM_STR1, TextCleanLiteral(name), TEXT_PARAM_STR1 + 1,
                                      TextCleanLiteral(text), 0));
}

void ChatLogRegisterRecords(bool on) {
  if (on)
    EventSetHandler(EVENT_APP, OnLogEvent, 0);
  else
    EventRemoveHandler(EVENT_APP, OnLogEvent);
}

void ChatLogHoldWhispers() {
  if (ChatLog* log = ChatLogGet())
    log->ready = 0;
}

void ChatLogReleaseWhispers() {
  ChatLog* log = ChatLogGet();
  ASSERTMSG(log, "s_log");
  log->ready = 1;
  // Shown in arrival order; a whisper shown may not add to the queue (ready).
  CArray<ChatQueuedWhisper> queued;
  // The entries move to a local list, which leaves the log's queue empty before the first one is
  // shown. Their texts are then freed here, one by one.
  log->queued.MoveTo(&queued);
  for (ChatQueuedWhisper& q : queued) {
    ChatShowWhisper(q.name, q.text);
    MemFree(q.text);
  }
}

void ChatStart() {
  // The existing log shows that the record handler is already registered, so a repeated start does
  // not add it twice.
  if (!ChatLogGet()) {
    ChatLogCreate();
    ChatLogRegisterRecords(true);
  }
  ChatEditStart();
  // Removing first keeps a repeated start from registering the handler twice.
  EventRemoveHandler(EVENT_APP, OnEditEvent);
  EventSetHandler(EVENT_APP, OnEditEvent, 0);
  ChatEditRebuildNames();
}

void ChatStop() {
  if (ChatLogGet()) {
    ChatLogRegisterRecords(false);
    ChatLogFree();
  }
  ChatEditStop();
  EventRemoveHandler(EVENT_APP, OnEditEvent);
}
