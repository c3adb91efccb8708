// The chat word filter: the game-server client's built-in word rules, then
// the player's lists from "ChatFilter.ini" in the user data folder (read
// again when the file changes, checked at most once a second), then from
// filter level 1 the built-in lists of the data archive (file 10). Each
// list suppresses a whole line or censors the first occurrence of a word,
// anywhere or as a whole word. An empty list matches nothing. List files
// are untrusted: a damaged or oversized one is refused whole (logged).
#include <cstring>

#include "base/os/exe.h"
#include "base/os/install.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "base/rtl/path.h"
#include "base/rtl/str.h"
#include "base/rtl/time.h"
#include "base/services/profile.h"
#include "net/gamelib/gamelib.h"
#include "ov/chat/ctint.h"
#include "ov/net/cli/gcsocial.h"

namespace {

constexpr uint32_t       kBuiltInFile    = 10;
constexpr uint32_t       kCheckMs        = 1000;
constexpr const wchar_t* kSection        = L"ChatFilter";
// Bounds of untrusted lists: no chat line is longer than kWordMaxChars, so a
// longer word never matches; a list file past kFileMaxBytes is not a list.
constexpr uint32_t       kWordMaxChars   = 137;
constexpr uint32_t       kListMaxEntries = 1024;
constexpr uint32_t       kFileMaxBytes   = 1u << 20;

struct Entry {
  bool            whole;
  CArray<wchar_t> word;
};
struct List {
  CArray<Entry*> entries;
  ~List() { Clear(); }
  void Clear() {
    for (Entry* e : entries)
      delete e;
    entries.Clear();
  }
};
struct Lists {
  List censor, suppress;
};

Lists    s_user, s_builtIn;
bool     s_userLoaded, s_builtInLoaded;
uint64_t s_userTime;
uint32_t s_lastCheckMs;

bool Separator(wchar_t c) {
  switch (c) {
    case L' ':
    case L'"':
    case L',':
    case L'-':
    case L'.':
    case L':':
    case L';':
    case L'<':
    case L'>': return true;
    default: return false;
  }
}

// 1 when a suppress entry emptied the text.
uint32_t ApplyList(const List& list, wchar_t* text, bool suppress) {
  for (const Entry* e : list.entries) {
    if (!text[0])
      break;
    wchar_t* at = StrStrI(text, e->word.Ptr());
    if (!at)
      continue;
    const uint32_t len = e->word.Count() - 1;
    if (e->whole) {
      const bool startOk = at == text || Separator(at[-1]);
      const bool endOk   = !at[len] || Separator(at[len]);
      if (!startOk || !endOk)
        continue;
    }
    if (suppress) {
      text[0] = 0;
      return 1;
    }
    for (uint32_t i = 0; i < len; ++i)
      at[i] = L'-';
  }
  return 0;
}

uint32_t ApplyLists(const Lists& lists, wchar_t* text) {
  if (ApplyList(lists.suppress, text, true))
    return 1;
  ApplyList(lists.censor, text, false);
  return 0;
}

// Fills the lists from the profile's section. A list past its entry limit or
// a word longer than any chat line empties both and gives false, with why.
bool Load(HProfile profile, Lists* lists, const char** why) {
  lists->censor.Clear();
  lists->suppress.Clear();
  *why             = nullptr;
  HProfKeyEnum keys = ProfileKeyEnumCreate(profile, kSection);
  while (const wchar_t* key = ProfileKeyEnumNext(keys)) {
    if (!key[0])
      continue;
    const wchar_t* action = ProfileGetString(profile, kSection, key, L"Censor", 0);
    List*          list   = !StrCmpI(action, L"Censor")     ? &lists->censor
                            : !StrCmpI(action, L"Suppress") ? &lists->suppress
                                                             : nullptr;
    if (!list)
      continue;
    if (StrLen(key) > kWordMaxChars) {
      *why = "a word longer than a chat line";
      break;
    }
    if (list->entries.Count() >= kListMaxEntries) {
      *why = "more entries than a list holds";
      break;
    }
    const wchar_t* match = ProfileGetString(profile, kSection, key, L"", 1);
    Entry*         e     = new Entry;
    e->whole             = !StrCmpI(match, L"Word");
    e->word.Add(StrLen(key) + 1, key);
    list->entries.Add(e);
  }
  HandleClose(keys);
  if (*why) {
    lists->censor.Clear();
    lists->suppress.Clear();
  }
  return !*why;
}

bool HasSection(HProfile profile) {
  HProfSectionEnum sections = ProfileSectionEnumCreate(profile);
  bool             found    = false;
  while (const wchar_t* name = ProfileSectionEnumNext(sections))
    if (!StrCmpI(name, kSection)) {
      found = true;
      break;
    }
  HandleClose(sections);
  return found;
}

// Profile text: UTF-16 with its byte-order mark (either order) in whole
// units, or narrow text; zero units only at the end.
const char* TextFormProblem(const uint8_t* p, uint32_t bytes) {
  if (!bytes)
    return "empty";
  if (bytes > kFileMaxBytes)
    return "too large";
  const bool wide = bytes >= 2 && ((p[0] == 0xFF && p[1] == 0xFE) || (p[0] == 0xFE && p[1] == 0xFF));
  if (wide && bytes % 2)
    return "UTF-16 with an odd byte count";
  const uint32_t unit  = wide ? 2 : 1;
  uint32_t       end   = bytes;
  while (end >= unit && !p[end - 1] && (unit == 1 || !p[end - 2]))
    end -= unit;
  for (uint32_t i = 0; i < end; i += unit)
    if (!p[i] && (unit == 1 || !p[i + 1]))
      return "a zero character inside the text";
  return nullptr;
}

void NoNotify(ExeFile*, unsigned, ExeFileRequest*, void*) {}

void CheckUserFile() {
  wchar_t path[2 * MAX_PATH];
  InGetUserDataPath(path, MAX_PATH);
  const unsigned n = StrLen(path);
  if (n && path[n - 1] != L'\\' && path[n - 1] != L'/')
    StrCat(path, L"\\", 2 * MAX_PATH);
  StrCat(path, L"ChatFilter.ini", 2 * MAX_PATH);
  if (StrLen(path) >= MAX_PATH)
    return;
  unsigned error = 0;
  uint64_t size = 0, time = 0;
  ExeFile* file = ExeFileOpen(path, NoNotify, &error, EXE_FILE_OPEN_READ_ONLY, 0, nullptr, &size, &time);
  if (!file)
    return;
  ExeFileClose(file, IO_FILE_DONT_TRUNCATE);
  if (s_userLoaded && time <= s_userTime)
    return;
  // A refused file leaves no user lists until it changes again.
  const char* why     = size > kFileMaxBytes ? "too large" : nullptr;
  HProfile    profile = ProfileCreate();
  if (!why && !ProfileAddFile(profile, path)) {
    HandleClose(profile);
    return;
  }
  if (why) {
    s_user.censor.Clear();
    s_user.suppress.Clear();
  } else {
    Load(profile, &s_user, &why);
  }
  HandleClose(profile);
  if (why)
    LogMsgW(2, L"ChatFilter: %s refused (%S)", path, why);
  s_userLoaded = true;
  s_userTime   = time;
}

void LoadBuiltIn() {
  if (s_builtInLoaded || GcChatFilterGetReady() != 0)
    return;
  s_builtInLoaded = true;
  wchar_t name[3];
  FileIdToName(kBuiltInFile, name);
  unsigned error = 0;
  HFile    file  = FileOpenPath(name, FILE_OPEN_READ, &error);
  if (!file) {
    LogMsg(1, "Failed to load message of the day file.");
    return;
  }
  CArray<uint8_t> bytes;
  uint32_t        count = 0;
  if (const void* data = FileReadAll(file, &count)) {
    bytes.Add(count, static_cast<const uint8_t*>(data));
    FileFreeBuffer(file, data);
  }
  FileClose(file);
  ChatFilterLoadBuiltIn(bytes.Ptr(), bytes.Count());
}

}  // namespace

uint32_t ChatFilterApply(wchar_t* text, uint32_t level) {
  ChatFilterWords(text, level);
  const uint32_t now = TimeGetMs();
  if (!s_userLoaded || now - s_lastCheckMs >= kCheckMs) {
    s_lastCheckMs = now;
    CheckUserFile();
  }
  uint32_t result = 0;
  if (s_userLoaded)
    result = ApplyLists(s_user, text);
  if (!level)
    return result;
  LoadBuiltIn();
  return ApplyLists(s_builtIn, text);
}

bool ChatFilterLoadBuiltIn(const void* data, uint32_t bytes) {
  s_builtInLoaded = true;
  s_builtIn.censor.Clear();
  s_builtIn.suppress.Clear();
  const uint8_t* p   = static_cast<const uint8_t*>(data);
  const char*    why = TextFormProblem(p, bytes);
  if (!why) {
    HProfile profile = ProfileCreate();
    ProfileAddBytes(profile, bytes, p);
    if (!HasSection(profile))
      why = "no ChatFilter section";
    else
      Load(profile, &s_builtIn, &why);
    HandleClose(profile);
  }
  if (why) {
    LogMsg(2, "ChatFilter: the built-in lists (archive file %u) are damaged (%s); none used", kBuiltInFile, why);
    return false;
  }
  return true;
}

void ChatFilterForgetBuiltInLists() {
  s_builtIn.censor.Clear();
  s_builtIn.suppress.Clear();
  s_builtInLoaded = false;
}

void ChatFilterForgetUserLists() {
  s_user.censor.Clear();
  s_user.suppress.Clear();
  s_userLoaded = false;
  s_userTime   = 0;
}
