// The guild window's parts not built yet: the guild pages a guild member
// sees (a plain frame, logged once). The invitations page is built.
#include "base/rtl/log.h"
#include "ov/ui/game/guild/guildwnd.h"

int GuildPagesProc(const FrameMsgHdr* hdr, void* data, void* result) {
  static bool s_logged;
  if (hdr->msgId == FRAME_MSG_CREATE && !s_logged) {
    s_logged = true;
    LogMsg(1, "Guild window: the guild pages not built");
  }
  return FrameCallNextProc(hdr, data, result);
}
