// The chat edit line's memory: the history of sent lines with its browse
// marker, the recent whisper names, the saved half-typed fragments and the
// names offered for completion.
#include <cstring>

#include "base/rtl/err.h"
#include "base/rtl/mem.h"
#include "base/rtl/str.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "ov/char/charcli.h"
#include "ov/chat/ctint.h"
#include "ov/friend/friendcli.h"
#include "ov/guild/guildcli.h"
#include "ov/mission/missioncli.h"
#include "ov/party/partycli.h"

namespace {

// Once set, the text includes its terminator, so even an empty fragment has a count of 1. A count
// of 0 means it was never set, which GetFragment asserts against.
struct Fragment {
  CArray<wchar_t> text;
  uint32_t        hadFocus = 0;
};

struct EditState {
  CArray<wchar_t*> history;  // oldest first
  // The browse marker: the count of entries on its older side, or -1 when
  // it is not in the history.
  int32_t          marker     = -1;
  // Not owned, and compared by address, so it must be changed or cleared whenever its entry is
  // freed.
  const wchar_t*   remembered = nullptr;  // an entry of the history, or null
  CArray<wchar_t*> whisperNames;  // newest first, each CHAT_NAME_CHARS
  Fragment         message, whisper;
  // Encoded names one after another, each ending with its own terminator.
  CArray<wchar_t>  names;  // the packed completion names
  // While false, whisper names are not recorded and the completion names are not rebuilt.
  // ChatEditStart and ChatEditStop leave it as it is.
  bool             enabled = false;
} s_edit;

void SetFragment(Fragment* f, const wchar_t* text, uint32_t hadFocus) {
  f->text.Clear();
  // Null is stored as an empty string, a single zero unit.
  f->text.Add(StrLen(text ? text : L"") + 1, text ? text : L"");
  f->hadFocus = hadFocus;
}

void GetFragment(const Fragment& f, CArray<wchar_t>* text, uint32_t* hadFocus, const char* what) {
  ASSERTMSG(f.text.Count(), what);
  ASSERTMSG(text, "text");
  ASSERTMSG(hadFocus, "hadFocus");
  text->Clear();
  text->Add(f.text.Count(), f.text.Ptr());
  *hadFocus = f.hadFocus;
}

void ClearHistory() {
  for (wchar_t* h : s_edit.history)
    MemFree(h);
  s_edit.history.Clear();
  // Both refer to the entries just freed, so they are reset with them.
  s_edit.marker     = -1;
  s_edit.remembered = nullptr;
}

void ClearNames() {
  for (wchar_t* n : s_edit.whisperNames)
    MemFree(n);
  s_edit.whisperNames.Clear();
}

// The marker's place when it is not in the history: just after the
// remembered entry, or after the newest.
void PlaceMarker() {
  if (s_edit.marker >= 0)
    return;
  // The search compares addresses, so equal lines sent at different times stay distinct. With
  // three entries and the one at index 1 remembered, the marker becomes 2.
  s_edit.marker = (int32_t)s_edit.history.Count();
  for (uint32_t i = 0; i < s_edit.history.Count(); ++i)
    if (s_edit.history[i] == s_edit.remembered)
      s_edit.marker = (int32_t)i + 1;
}

void AddName(CArray<wchar_t>* set, const wchar_t* name) {
  const wchar_t* coded = TextEncodeF(8, TEXT_PARAM_STR1, TextCleanLiteral(name), 0);
  // The terminator is added too, since it is what separates the packed names.
  set->Add(StrLen(coded) + 1, coded);
}

}  // namespace

void ChatEditStart() {
  ClearNames();
  ClearHistory();
  SetFragment(&s_edit.message, L"", 0);
  SetFragment(&s_edit.whisper, L"", 0);
}

void ChatEditStop() {
  ClearNames();
  ClearHistory();
}

void ChatEditEnable() {
  s_edit.enabled = true;
  ChatEditRebuildNames();
}
void ChatEditDisable() { s_edit.enabled = false; }

void ChatEditAddHistory(const wchar_t* text) {
  ASSERTMSG(text && *text, "length");
  // After either browse call, the line last returned stands just before the marker: marker 2 means
  // entry 1 was recalled.
  const int32_t  older = s_edit.marker >= 0 ? s_edit.marker - 1 : -1;
  const wchar_t* last  = older >= 0 && older < (int32_t)s_edit.history.Count() ? s_edit.history[older] : nullptr;
  s_edit.remembered    = last;
  // Sending a recalled line unchanged adds no duplicate. It stays remembered, so browsing resumes
  // from its place after a reset.
  if (last && !StrCmp(last, text))
    return;
  s_edit.history.Add(StrDup(text));
  // The new line is added before the oldest is dropped, so the count passes the limit only for a
  // moment.
  if (s_edit.history.Count() > CHAT_HISTORY_MAX) {
    if (s_edit.remembered == s_edit.history[0])
      s_edit.remembered = nullptr;
    MemFree(s_edit.history[0]);
    s_edit.history.Remove(0);
    // Every entry moved down by one, so the marker moves too and keeps its place between the same
    // lines.
    if (s_edit.marker > 0)
      --s_edit.marker;
  }
  s_edit.remembered = *s_edit.history.Top();
}

const wchar_t* ChatEditHistoryOlder() {
  if (s_edit.history.IsEmpty())
    return nullptr;
  // The first call after a reset only places the marker, so it returns the remembered line itself.
  // Later calls step back and stop at 1. With three entries and the newest remembered, the marker
  // goes 3, 2, 1, 1 and the oldest line repeats.
  if (s_edit.marker < 0)
    PlaceMarker();
  else if (s_edit.marker >= 2)
    --s_edit.marker;
  return s_edit.marker > 0 ? s_edit.history[s_edit.marker - 1] : nullptr;
}

const wchar_t* ChatEditHistoryNewer() {
  PlaceMarker();
  // With the marker at 1, entry 1 is returned and the marker becomes 2. Past the newest entry the
  // result is null and the marker stays.
  if ((uint32_t)s_edit.marker < s_edit.history.Count())
    return s_edit.history[s_edit.marker++];
  return nullptr;
}

// The remembered entry is kept, so the next browse starts from it.
void ChatEditHistoryReset() { s_edit.marker = -1; }

void ChatEditAddWhisperName(const wchar_t* name) {
  if (!s_edit.enabled || !name)
    return;
  uint32_t i = 0;
  while (i < s_edit.whisperNames.Count() && StrCmp(s_edit.whisperNames[i], name, CHAT_NAME_CHARS))
    ++i;
  wchar_t* entry;
  // The buffer comes from the same name's old entry, else from the oldest entry of a full list,
  // else from a new allocation. Removing an entry does not free its buffer, which goes back in at
  // the front.
  if (i < s_edit.whisperNames.Count()) {
    entry = s_edit.whisperNames[i];
    s_edit.whisperNames.Remove(i);
  } else if (s_edit.whisperNames.Count() >= CHAT_WHISPER_NAMES_MAX) {
    entry = *s_edit.whisperNames.Top();
    s_edit.whisperNames.Remove(s_edit.whisperNames.Count() - 1);
  } else {
    entry = static_cast<wchar_t*>(ALLOC(CHAT_NAME_CHARS * sizeof(wchar_t)));
  }
  StrCopy(entry, name, CHAT_NAME_CHARS);
  s_edit.whisperNames.Insert(0, entry);
  ChatEditRebuildNames();
}

// The pointer belongs to the list: adding names may overwrite the buffer, and starting or stopping
// the edit line frees it.
const wchar_t* ChatEditGetLastWhisperName() {
  return s_edit.whisperNames.Count() ? s_edit.whisperNames[0] : nullptr;
}

void ChatEditGetMessageFragment(CArray<wchar_t>* text, uint32_t* hadFocus) {
  GetFragment(s_edit.message, text, hadFocus, "s_fragmentMessage.Count()");
}
void ChatEditGetWhisperFragment(CArray<wchar_t>* text, uint32_t* hadFocus) {
  GetFragment(s_edit.whisper, text, hadFocus, "s_fragmentWhisperName.Count()");
}
void ChatEditSetMessageFragment(const wchar_t* text, uint32_t hadFocus) {
  SetFragment(&s_edit.message, text, hadFocus);
}
void ChatEditSetWhisperFragment(const wchar_t* text, uint32_t hadFocus) {
  SetFragment(&s_edit.whisper, text, hadFocus);
}

void ChatEditGetNames(CArray<wchar_t>* names) {
  ASSERTMSG(names, "packedEncodedTextSet");
  names->Clear();
  names->Add(s_edit.names.Count(), s_edit.names.Ptr());
}

void ChatEditRebuildNames() {
  if (!s_edit.enabled)
    return;
  const wchar_t* own = GuildCliGetOwnMemberName();
  if (!own)
    own = L"";
  // The new set is built aside so that it can be compared with the current one. A name found in
  // two sources is added by each.
  CArray<wchar_t> set;
  for (const wchar_t* n : s_edit.whisperNames)
    if (StrCmp(n, own))
      AddName(&set, n);
  const uint32_t self = MissionCliGetPlayerId();
  for (uint32_t i = 0, count = PartyCliGetPlayerCount(0); i < count; ++i) {
    const PartyPlayer* p = PartyCliGetPlayerEntry(0, i);
    if (!p || !(p->flags & 1) || p->playerId == self)
      continue;
    const wchar_t* whisper = CharCliGetPlayerWhisperName(p->playerId);
    if (!whisper)
      continue;
    wchar_t name[CHAT_NAME_CHARS];
    // Cuts off a bracketed part: "Aria [Tag]" becomes "Aria".
    ChatCopyText(name, whisper, CHAT_NAME_CHARS);
    if (name[0])
      AddName(&set, name);
  }
  // Each enumeration keeps its place in index, so it starts from 0 here and again for the guild.
  uint32_t index = 0;
  while (const FriendEntry* f = FriendEnum(&index))
    if (f->status && StrCmp(f->characterName, own))
      AddName(&set, f->characterName);
  index = 0;
  while (const wchar_t* m = GuildCliEnumMembers(&index))
    if (StrCmp(m, own))
      AddName(&set, m);
  // An unchanged set sends no message. The count is compared first, so memcmp sees equal sizes and
  // is not called for empty sets.
  if (set.Count() == s_edit.names.Count() &&
      (!set.Count() || !memcmp(set.Ptr(), s_edit.names.Ptr(), set.Bytes())))
    return;
  // The swap comes before the broadcast, because the message points at s_edit.names and must show
  // the new set. The old names go with the local array.
  set.Swap(&s_edit.names);
  FrameBroadcastMessage(UI_MSG_CHAT_NAMES, &s_edit.names, nullptr);
}

// Copies word by word and stops at a word that starts with ( or [. White space before a copied
// word is kept, and at the end it is dropped. A bracket inside a word, as in "Ar(ia)", is copied.
void ChatCopyText(wchar_t* dest, const wchar_t* source, uint32_t destCharCount) {
  ASSERTMSG(dest, "dest");
  ASSERTMSG(source, "source");
  ASSERTMSG(destCharCount, "destCharCount");
  auto space = [](wchar_t c) { return c == L' ' || (c >= L'\t' && c <= L'\r'); };
  uint32_t       n = 0;
  const wchar_t* p = source;
  for (;;) {
    const wchar_t* word = p;
    while (space(*word))
      ++word;
    if (!*word || *word == L'(' || *word == L'[')
      break;
    const wchar_t* end = word;
    while (*end && !space(*end))
      ++end;
    // The run from p (white space before the word included) to the word's end.
    bool full = false;
    for (; p < end; ++p) {
      // One place is kept for the terminator: a buffer of 5 takes "Aria" from "Aria Bram".
      if (n + 1 >= destCharCount) {
        full = true;
        break;
      }
      dest[n++] = *p;
    }
    if (full)
      break;
  }
  dest[n] = 0;
}
