// The chat client is not built yet: no chat log and no edit line.
#include "ov/chat/chatcli.h"

#include "base/rtl/log.h"

namespace {
void NotBuilt() {
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(1, "ChatCli: not built");
  }
}
}  // namespace

void ChatEditRefresh() { NotBuilt(); }
void ChatLogAddLine(const wchar_t*, uint32_t) { NotBuilt(); }
void ChatLogClear() { NotBuilt(); }
void ChatLogGameViewEnded() { NotBuilt(); }
void ChatLogGameViewStarted() { NotBuilt(); }
void ChatLogStart() { NotBuilt(); }
