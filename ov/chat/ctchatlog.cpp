// The chat log: 512 lines in a ring, their comm types and times, and dumps
// of the kept lines to "ChatDumps/ovNNN.txt" in the user data folder
// (UTF-16 little-endian, CR LF, one final zero unit).
#include <cstring>

#include "base/os/exe.h"
#include "base/os/folder.h"
#include "base/os/install.h"
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "base/rtl/str.h"
#include "base/rtl/time.h"
#include "engine/text/text.h"
#include "ov/chat/ctint.h"
#include "ov/comm/commcli.h"
#include "ov/pref/pref.h"

namespace {

ChatLog* s_log;

constexpr uint32_t kDumpNumbers = 1000;  // 001 to 999

// Takes the slot by reference so that it can be set to null, which lets readers skip it and makes
// a second call harmless.
void FreeLine(ChatLine*& line) {
  if (line) {
    MemFree(line->text);
    delete line;
    line = nullptr;
  }
}

// TextDecode hands over the finished text here, so this is where a dump with lines in it gets
// written.
void OnDecoded(uintptr_t, const wchar_t* text) { ChatLogDumpWrite(text ? text : L""); }

void NoNotify(ExeFile*, unsigned, ExeFileRequest*, void*) {}

// "<user data>\ChatDumps", in a buffer of 2 * MAX_PATH: a folder too long
// for a dump is still named to the player.
void DumpFolder(wchar_t* folder, unsigned chars) {
  wchar_t base[MAX_PATH];
  InGetUserDataPath(base, MAX_PATH);
  const unsigned n = StrLen(base);
  StrCopy(folder, base, chars);
  // The folder may already end in a separator, as a drive root does. Testing n first avoids
  // reading before the buffer when the path is empty.
  if (n && folder[n - 1] != L'\\' && folder[n - 1] != L'/')
    StrCat(folder, L"\\", chars);
  StrCat(folder, L"ChatDumps", chars);
}

}  // namespace

ChatLog* ChatLogGet() { return s_log; }

void ChatLogCreate() {
  if (!s_log)
    s_log = new ChatLog();
}

void ChatLogFree() {
  if (!s_log)
    return;
  // The log's arrays hold plain pointers, so queued texts, lines and partner names are freed
  // before the log itself.
  for (ChatQueuedWhisper& q : s_log->queued)
    MemFree(q.text);
  for (ChatLine*& line : s_log->lines)
    FreeLine(line);
  for (ChatWhisperPartner& p : s_log->partners)
    MemFree(p.name);
  delete s_log;
  s_log = nullptr;
}

void ChatLogAddLine(const wchar_t* codedText, uint32_t commType) {
  if (!s_log)
    return;
  ASSERTMSG(codedText, "text");
  ASSERTMSG(commType < COMM_TYPES, "commType < COMM_TYPES");
  // Returning before the slot is touched means such a line does not push an older one out.
  if (commType == CHAT_COMM_TYPE_NEVER_KEPT)
    return;
  // The next slot to write is also the oldest line once the ring is full, so that line is freed
  // first.
  ChatLine*& slot = s_log->lines[s_log->next];
  FreeLine(slot);
  slot           = new ChatLine;
  slot->commType = commType;
  slot->time     = TimeGetFileTime();
  slot->text     = StrDup(codedText);
  // The mask wraps only because the size is a power of two: with 512 lines, 511 + 1 gives 0.
  s_log->next    = (s_log->next + 1) & (CHAT_LOG_SIZE - 1);
}

// The write position stays where it is. Reading skips empty slots, so the order is still right for
// lines added later.
void ChatLogClear() {
  if (s_log)
    for (ChatLine*& line : s_log->lines)
      FreeLine(line);
}

// Start with position 0 and pass it back unchanged to walk from oldest to newest. It counts from
// the oldest slot, not from the array's start. The text returned belongs to the log and lasts
// until its line is replaced or cleared.
const wchar_t* ChatLogGetLine(uint32_t* position, uint32_t* commType, uint64_t* time) {
  if (s_log)
    for (; *position < CHAT_LOG_SIZE; ++*position) {
      // With 512 slots and next at 2 after two lines, positions 0 to 509 are empty slots and are
      // skipped; position 510 gives slot 0, the first line.
      const ChatLine* line = s_log->lines[(s_log->next + *position) & (CHAT_LOG_SIZE - 1)];
      if (line) {
        ++*position;
        *commType = line->commType;
        *time     = line->time;
        return line->text;
      }
    }
  *commType = COMM_TYPES;
  *time     = 0;
  return nullptr;
}

void ChatLogGameViewStarted() {}
void ChatLogGameViewEnded() {}

// Gives the number of the preference that hides a comm type. Types 1 and 11 share one, so they are
// hidden together.
uint32_t ChatGetChannelPref(uint32_t commType) {
  ASSERTMSG(commType < COMM_TYPES, "commType < COMM_TYPES");
  switch (commType) {
    case 0: return 4;
    case 1:
    case 11: return 9;
    case 3: return 8;
    case 6: return 6;
    case 9: return 7;
    case 12: return 10;
    default: return CHAT_PREF_NONE;
  }
}

uint32_t ChatIsChannelHidden(uint32_t commType) {
  const uint32_t pref = ChatGetChannelPref(commType);
  // A type without a preference cannot be hidden.
  return pref == CHAT_PREF_NONE ? 0 : PrefGetFlag(pref);
}

void ChatLogDumpCollect(CArray<wchar_t>* coded) {
  coded->Clear();
  uint32_t position = 0, commType;
  uint64_t time;
  while (const wchar_t* text = ChatLogGetLine(&position, &commType, &time)) {
    // Hidden lines are still stored in the log, so this follows the preferences at the time of the
    // dump.
    if (ChatIsChannelHidden(commType))
      continue;
    TextAppendCodedTo(coded, text);
    TextAppendTo(coded, 2);
    TextAppendTo(coded, 2);
  }
}

void ChatLogDump() {
  CArray<wchar_t> coded;
  ChatLogDumpCollect(&coded);
  // With nothing to decode, the file is written directly, so an empty log still produces a dump.
  if (coded.IsEmpty()) {
    ChatLogDumpWrite(L"");
    return;
  }
  TextDecode(coded.Ptr(), OnDecoded, 0);
}

bool ChatLogDumpWrite(const wchar_t* decoded) {
  wchar_t folder[2 * MAX_PATH];
  DumpFolder(folder, 2 * MAX_PATH);
  // "\ovNNN.txt" and the terminator must fit a path.
  if (StrLen(folder) + 11 > MAX_PATH) {
    LogMsg(2, "ChatLog: the dump folder's path is too long");
    CommCliPostCoded(COMM_TYPE_SYSTEM, TextEncodeF(37651, TEXT_PARAM_STR1, folder, 0));
    return false;
  }
  if (PathCreateDirectory(folder, PATH_CREATE_PARENTS))
    return false;

  // The numbers in use: "ovNNN.txt" read as decimal.
  bool    used[kDumpNumbers] = {};
  wchar_t pattern[MAX_PATH];
  StrCopy(pattern, folder, MAX_PATH);
  StrCat(pattern, L"\\ov???.txt", MAX_PATH);
  CArray<PathFoundFile> found;
  PathFindFiles(&found, pattern, PATH_FIND_FILES);
  uint32_t largest = 0;
  for (const PathFoundFile& f : found) {
    // Moves past the last separator, leaving only the file name.
    const wchar_t* name = f.path;
    for (const wchar_t* p = f.path; *p; ++p)
      if (*p == L'\\' || *p == L'/')
        name = p + 1;
    uint32_t number = 0;
    bool     digits = true;
    for (uint32_t i = 0; i < 3; ++i) {
      const wchar_t c = name[2 + i];
      if (c < L'0' || c > L'9') {
        digits = false;
        break;
      }
      number = number * 10 + (uint32_t)(c - L'0');
    }
    if (!digits || StrLen(name) < 5 || number >= kDumpNumbers)
      continue;
    used[number] = true;
    if (number > largest)
      largest = number;
  }
  // Counting on from the largest number keeps later dumps after earlier ones: 1, 2 and 7 in use
  // give 8.
  uint32_t number = largest + 1;
  if (number >= kDumpNumbers) {
    // Once 999 is taken, the lowest unused number is chosen. Zero is never given out, so it can
    // mean that none is left.
    number = 0;
    for (uint32_t n = 1; n < kDumpNumbers && !number; ++n)
      if (!used[n])
        number = n;
  }
  wchar_t path[MAX_PATH];
  if (!number) {
    CommCliPostCoded(COMM_TYPE_SYSTEM, TextEncodeF(37651, TEXT_PARAM_STR1, folder, 0));
    return false;
  }
  StrCopy(path, folder, MAX_PATH);
  // The number is padded to three digits: 42 gives 0, 4 and 2.
  wchar_t name[16] = {L'\\', L'o', L'v', (wchar_t)(L'0' + number / 100), (wchar_t)(L'0' + number / 10 % 10),
                      (wchar_t)(L'0' + number % 10), L'.', L't', L'x', L't', 0};
  StrCat(path, name, MAX_PATH);

  // UTF-16 units, each LF as CR LF, then one zero unit.
  CArray<uint8_t> bytes;
  auto unit = [&](uint32_t u) {
    // Written byte by byte, low byte first, so the file is the same whatever the host's byte order
    // or wide character size.
    uint8_t* b = bytes.New(2);
    b[0]       = (uint8_t)u;
    b[1]       = (uint8_t)(u >> 8);
  };
  for (const wchar_t* p = decoded; *p; ++p) {
    if (*p == L'\n')
      unit(L'\r');
    // Host wide characters may lie beyond one UTF-16 unit.
    const uint32_t c = *p;
    unit(c <= 0xFFFF ? c : L'?');
  }
  unit(0);
  unsigned error = 0;
  ExeFile* file  = ExeFileOpen(path, NoNotify, &error, EXE_FILE_OPEN_WRITE, 0, nullptr, nullptr, nullptr);
  if (!file) {
    LogMsgW(2, L"ChatLog: dump '%s' not created (error %u)", path, error);
    return false;
  }
  ExeFileStatus status = {};
  ExeFileWrite(file, 0, bytes.Ptr(), bytes.Count(), EXE_FILE_IMMEDIATE, 0, &status);
  // The file is closed before the result is checked, so a failed write does not leave it open.
  ExeFileClose(file, bytes.Count());
  // A write that succeeds but transfers fewer bytes also counts as failed.
  if (status.result != FILE_SUCCESS || status.transferred != bytes.Count()) {
    LogMsgW(2, L"ChatLog: dump '%s' not written (error %u)", path, status.result);
    return false;
  }
  CommCliPostCoded(COMM_TYPE_SYSTEM, TextEncodeF(37650, TEXT_PARAM_STR1, path, 0));
  return true;
}
