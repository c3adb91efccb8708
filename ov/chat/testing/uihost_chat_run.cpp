// uihost_run's chat and trade case ("chat-..."), against the realm in the
// test's process with its outpost world: the test account logs in and
// character select plays Bram; in the outpost the case does what the chat
// and trade windows would: it takes the whispers (ChatLogReleaseWhispers),
// sends chat lines (a line, a whisper to a player who whispers back, one
// whispered back with a word of the built-in filter lists, a line the realm
// asks back), dumps the chat log and trades with the realm's
// partner. The log gets the chat lines of 0x1000007E with their comm
// types, the whisper kept in the chat log, the dump file's form and the
// trade's UI messages in order.
//   chat-trade
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "base/os/install.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "ov/chat/chatcli.h"
#include "ov/comm/commcli.h"
#include "ov/net/cli/gcapi.h"
#include "ov/net/cli/gcgame.h"
#include "ov/net/cli/gcsession.h"
#include "ov/trade/tradecli.h"
#include "ov/ui/char/charselect.h"
#include "ov/ui/testing/uihost_cases.h"
#include "ov/ui/ui.h"
#include "ov/ui/uigame.h"
#include "ov/ui/uiroot.h"

namespace {

enum : uint32_t { TICKS_MAX = 140 };

bool     s_loggedIn;
unsigned s_shownAt, s_playAt, s_inGameAt;
uint8_t  s_loginRecord[GC_LOGIN_RESULT_BYTES];

uint32_t Word(const void* data, uint32_t at) {
  uint32_t v;
  memcpy(&v, static_cast<const uint8_t*>(data) + at, 4);
  return v;
}

int WatchProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_APP && data) {
    const FrameAppRecord* r = static_cast<const FrameAppRecord*>(data);
    if (r->code == GC_RECORD_LOGIN && r->data && r->bytes >= GC_LOGIN_RESULT_BYTES && !Word(r->data, 0)) {
      memcpy(s_loginRecord, r->data, GC_LOGIN_RESULT_BYTES);
      s_loggedIn = true;
    }
  } else if (hdr->msgId == UI_MSG_CHAT_LINE && data) {
    const UiMsgChatLine* line = static_cast<const UiMsgChatLine*>(data);
    auto whisperOf = [line](const wchar_t* text) {
      return line->kind == COMM_TYPE_WHISPER &&
             !StrCmp(line->line, TextEncodeF(1645, TEXT_PARAM_STR1, L"Realm Pal", TEXT_PARAM_STR1 + 1, text, 0));
    };
    LogMsg(1, "uihost: chat line type %u%s", line->kind,
           whisperOf(L"psst")                   ? " whisper from Realm Pal"
           : whisperOf(L"the ------ spreads")   ? " whisper from Realm Pal censored"
                                                : "");
  } else if (hdr->msgId >= UI_MSG_TRADE_CANCELLED && hdr->msgId <= UI_MSG_TRADE_REQUEST_DONE) {
    LogMsg(1, "uihost: trade ui %08x", hdr->msgId);
  } else if (hdr->msgId == UI_MSG_TRADE_ITEM_ADDED || hdr->msgId == UI_MSG_TRADE_ITEM_REMOVED) {
    LogMsg(1, "uihost: trade ui %08x item %u", hdr->msgId, data ? Word(data, 0) : 0);
  }
  return FrameCallNextProc(hdr, data, result);
}

FrameId Game() { return FrameGetChild(FrameGetChild(0, 0), UI_ROOT_CHILD_GAME); }
FrameId Screen() {
  FrameId game    = Game();
  FrameId pregame = game ? FrameGetChild(game, UI_GAME_CHILD_PREGAME) : 0;
  return pregame ? FrameGetChild(pregame, 1) : 0;
}

// The whisper is the last line the chat log keeps of comm type 14.
void LogKeptWhisper() {
  uint32_t       position = 0, type, found = 0;
  uint64_t       time;
  const wchar_t* coded = TextEncodeF(1645, TEXT_PARAM_STR1, L"Realm Pal", TEXT_PARAM_STR1 + 1, L"psst", 0);
  while (const wchar_t* line = ChatLogGetLine(&position, &type, &time))
    if (type == COMM_TYPE_WHISPER && !StrCmp(line, coded))
      found = 1;
  LogMsg(1, "uihost: chat whisper kept %u", found);
}

// The first dump's form: UTF-16 units, CR LF line ends, one final zero.
void LogDump() {
  wchar_t path[MAX_PATH];
  InGetUserDataPath(path, MAX_PATH);
  StrCat(path, L"\\ChatDumps\\ov001.txt", MAX_PATH);
  FILE* f = _wfopen(path, L"rb");
  if (!f) {
    LogMsg(1, "uihost: chat dump missing");
    return;
  }
  std::string bytes;
  char        b[4096];
  for (size_t n; (n = fread(b, 1, sizeof(b), f)) > 0;)
    bytes.append(b, n);
  fclose(f);
  const bool even      = bytes.size() >= 2 && bytes.size() % 2 == 0;
  const bool finalZero = even && !bytes[bytes.size() - 1] && !bytes[bytes.size() - 2];
  const bool crlf      = bytes.find(std::string("\r\0\n\0", 4)) != std::string::npos;
  std::string text;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    text += bytes[i + 1] || (uint8_t)bytes[i] < 32 ? '.' : bytes[i];
  LogMsg(1, "uihost: chat dump text %s", text.c_str());
  LogMsg(1, "uihost: chat dump units %u crlf %u final zero %u", even ? 1 : 0, crlf ? 1 : 0, finalZero ? 1 : 0);
}

}  // namespace

UiHostCaseStep UiHostChatCase(const char* name, unsigned tick) {
  if (strncmp(name, "chat-", 5))
    return UIHOST_CASE_NOT_MINE;
  if (tick < 4)
    return UIHOST_CASE_GOES_ON;
  if (tick == 4) {
    if (FrameId watch = FrameCreate(FrameGetChild(0, 0), 0, 107, WatchProc, 0, L"UiHostChat")) {
      FrameRegisterMessage(watch, FRAME_MSG_APP);
      FrameRegisterMessage(watch, UI_MSG_CHAT_LINE);
      FrameRegisterMessage(watch, UI_MSG_TRADE_ITEM_ADDED);
      FrameRegisterMessage(watch, UI_MSG_TRADE_ITEM_REMOVED);
      for (uint32_t id = UI_MSG_TRADE_CANCELLED; id <= UI_MSG_TRADE_REQUEST_DONE; ++id)
        FrameRegisterMessage(watch, id);
    }
    GcApiLogin(L"tester", L"secret", nullptr);
    return UIHOST_CASE_GOES_ON;
  }
  if (tick >= TICKS_MAX) {
    LogMsg(1, "uihost: case ended by its timer");
    return UIHOST_CASE_DONE;
  }
  if (!s_loggedIn)
    return UIHOST_CASE_GOES_ON;
  if (!s_shownAt) {
    if (!Screen())
      UiGameOnLoginComplete(Game(), s_loginRecord);
    s_shownAt = tick;
    return UIHOST_CASE_GOES_ON;
  }
  if (tick == s_shownAt + 2) {
    FrameSendMessage(Screen(), UI_CHAR_SELECT_MSG_PLAY, (void*)L"Bram", nullptr);
    s_playAt = tick;
    return UIHOST_CASE_GOES_ON;
  }
  if (!s_playAt)
    return UIHOST_CASE_GOES_ON;
  if (!s_inGameAt) {
    if (GcGetGameConnection())
      s_inGameAt = tick;
    return UIHOST_CASE_GOES_ON;
  }
  const unsigned t = tick - s_inGameAt;
  switch (t) {
    case 8:
      // The chat window's part: the log exists (the root frame started it)
      // and whispers are shown.
      ChatStart();
      ChatLogReleaseWhispers();
      CommCliSendChat(L"!Hello realm", 0);
      break;
    case 12: CommCliSendChat(L"\"Realm Pal,psst", 0); break;
    // The data set's built-in filter lists censor a word at the default
    // filter level.
    case 15: CommCliSendChat(L"\"Realm Pal,the blight spreads", 0); break;
    case 18:
      LogKeptWhisper();
      CommCliSendChat(L"!report", 0);
      break;
    case 22: ChatLogDump(); break;
    case 28:
      LogDump();
      CommCliSendChat(L"!trade", 0);
      break;
    case 32: LogMsg(1, "uihost: trade offer %u", TradeCliOfferItem(31, 2)); break;
    case 35: LogMsg(1, "uihost: trade submit %u", TradeCliSubmitOffer(100)); break;
    case 38: LogMsg(1, "uihost: trade accept %u", TradeCliAccept()); break;
    case 42:
      LogMsg(1, "uihost: trade flags %u", TradeCliGetFlags());
      LogMsg(1, "uihost: case done");
      return UIHOST_CASE_DONE;
    default: break;
  }
  return UIHOST_CASE_GOES_ON;
}
