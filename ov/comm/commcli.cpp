// The comm client: the ring of sent texts, message 98 out and 261 in, the
// chat lines posted by the other clients, and the result code table.
#include "ov/comm/commcli.h"

#include <cstring>

#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "base/rtl/str.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "ov/char/charcli.h"
#include "ov/comm/commmsgdesc.h"
#include "ov/net/cli/gcauth.h"
#include "ov/ui/uiroot.h"

namespace {

// The slot at next is the one overwritten next, so once the ring has wrapped it holds the oldest
// text. Each filled slot owns its heap copy, and an empty slot is null.
struct Ring {
  wchar_t* slots[COMM_RING_SLOTS] = {};
  uint32_t next                   = 0;
  ~Ring() {
    for (uint32_t i = COMM_RING_SLOTS; i--;)
      MemFree(slots[i]);
  }
} s_ring;

const wchar_t* PlayerName(uint32_t playerId) { return CharCliGetPlayerName(playerId); }

// A heap copy of at most `chars` characters.
wchar_t* Copy(const wchar_t* text, uint32_t chars) {
  const uint32_t n    = StrLen(text) < chars ? StrLen(text) : chars;
  wchar_t*       copy = static_cast<wchar_t*>(MemAlloc((n + 1) * sizeof(wchar_t), 0, __FILE__, __LINE__));
  memcpy(copy, text, n * sizeof(wchar_t));
  copy[n] = 0;
  return copy;
}

}  // namespace

void CommCliMsgRegister() {
  // The shared row has no handler, so the receive row is built here from its description and
  // count.
  const MsgRecvRow recv[] = {{commmsgdesc::kInRows[0].desc, commmsgdesc::kInRows[0].count, CommCliHandleMessage}};
  MsgRegisterProtocol(MSG_CHANNEL_GAME, nullptr, commmsgdesc::kOutRows, 1, recv, 1);
}

void CommCliSendChat(const wchar_t* text, uint32_t agentId) {
  if (!text)
    text = L"";
  // The old text is released before its slot is reused: after 16 texts next is back at 0, so the
  // 17th replaces the first.
  MemFree(s_ring.slots[s_ring.next]);
  s_ring.slots[s_ring.next] = Copy(text, COMM_REPORT_CHARS);
  s_ring.next               = s_ring.next + 1 < COMM_RING_SLOTS ? s_ring.next + 1 : 0;

  // {98, agent, text of 138 units}: UTF-16 units, cut to 137 characters.
  uint8_t record[8 + 2 * commmsgdesc::COMM_CHAT_UNITS] = {};
  const uint32_t id = 98;
  memcpy(record, &id, 4);
  memcpy(record + 4, &agentId, 4);
  // The loop fills at most 137 of the 138 units. The record starts zeroed, so the last unit stays
  // 0 and terminates the text.
  for (uint32_t i = 0; i < COMM_CHAT_CHARS && text[i]; ++i) {
    const uint32_t c    = text[i];  // host wide characters may lie beyond one unit
    // A character beyond 0xFFFF becomes one '?' instead of a surrogate pair, so each character
    // takes exactly one unit.
    const uint32_t unit = c <= 0xFFFF ? c : '?';
    record[8 + 2 * i]   = (uint8_t)unit;
    record[9 + 2 * i]   = (uint8_t)(unit >> 8);
  }
  CommCliSend(sizeof(record), record);
}

void CommCliPostCoded(uint32_t commType, const wchar_t* codedText) {
  if (!codedText || !TextValidateCoded(codedText)) {
    // The flag is shared by all comm types, so only the first dropped line names its type.
    static bool s_logged;
    if (!s_logged) {
      s_logged = true;
      LogMsg(2, "CommCli: a chat line of comm type %u is not valid coded text, dropped", commType);
    }
    return;
  }
  UiMsgChatLine line = {commType, TextResolveParams(codedText, TEXT_PARAM_PLAYER1, TEXT_PARAM_LAST, PlayerName)};
  FrameBroadcastMessage(UI_MSG_CHAT_LINE, &line, nullptr);
}

void CommCliResendSlot(uint32_t slot) {
  // The range test must come first, since the slot number comes from the message and indexes the
  // array.
  if (slot >= COMM_RING_SLOTS || !s_ring.slots[slot])
    return;
  GcAuthSendChatReport(s_ring.slots[slot]);
}

uint32_t CommCliHandleMessage(const void* msg, void*) {
  if (MsgReadU32(msg, 0) == 261)
    CommCliResendSlot(MsgReadU32(msg, 4));
  // The result is 1 even when nothing was forwarded.
  return 1;
}

void CommCliClearRing() {
  for (uint32_t i = COMM_RING_SLOTS; i--;) {
    MemFree(s_ring.slots[i]);
    // Without the null, a later send or clear would free the same text twice, and a resend would
    // read freed memory.
    s_ring.slots[i] = nullptr;
  }
}

void CommCliReset() {
  s_ring.next = 0;
  CommCliClearRing();
}

