/*
 * Replaces at link time the functions through which the comm client reaches its neighbours. The
 * calls that leave the client are appended to one shared state, which tests read back and must
 * reset between cases to start empty.
 */
#include "ov/comm/testing/comm_doubles.h"

#include <cstring>

#include "engine/text/text.h"
#include "ov/char/charcli.h"
#include "ov/comm/commcli.h"
#include "ov/net/cli/gcauth.h"
#include "ov/ui/uiroot.h"

namespace comm_doubles {
State& S() {
  static State s;
  return s;
}
void     Reset() { S() = State(); }
uint32_t SentAgent(const std::vector<uint8_t>& r) {
  uint32_t v;
  memcpy(&v, r.data() + 4, 4);
  return v;
}
std::wstring SentText(const std::vector<uint8_t>& r) {
  std::wstring t;
  // Stops at the first zero unit or at the record's end; units are stored low byte first.
  for (size_t i = 8; i + 1 < r.size() && (r[i] | r[i + 1]); i += 2)
    t.push_back((wchar_t)(r[i] | r[i + 1] << 8));
  return t;
}
}  // namespace comm_doubles

using namespace comm_doubles;

void FrameBroadcastMessage(uint32_t msgId, void* data, void*) {
  // A chat line without data is recorded by its id among the other messages.
  if (msgId != UI_MSG_CHAT_LINE || !data) {
    S().other.push_back(msgId);
    return;
  }
  const UiMsgChatLine* line = static_cast<const UiMsgChatLine*>(data);
  S().lines.push_back(Line{line->kind, std::wstring(line->line)});
}

void CommCliSend(uint32_t bytes, const void* record) {
  const uint8_t* p = static_cast<const uint8_t*>(record);
  // The bytes are copied because CommCliSendChat builds its record on the stack.
  S().sent.emplace_back(p, p + bytes);
}

void GcAuthSendChatReport(const wchar_t* text) { S().reports.push_back(text); }

// Player 7 is "Bram" (coded as text 8 with the literal); others unknown.
const wchar_t* CharCliGetPlayerName(uint32_t playerId) {
  return playerId == 7 ? TextEncodeF(8, TEXT_PARAM_STR1, L"Bram", 0) : nullptr;
}
