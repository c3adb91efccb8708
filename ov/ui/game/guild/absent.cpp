// The guild window's parts not built yet: the alliance page of the guild
// pages (a plain frame, logged once).
#include "base/rtl/log.h"
#include "ov/ui/game/guild/guildwnd.h"

int GuildAlliancePageProc(const FrameMsgHdr* hdr, void* data, void* result) {
  static bool s_logged;
  if (hdr->msgId == FRAME_MSG_CREATE && !s_logged) {
    s_logged = true;
    LogMsg(1, "Guild window: the alliance page not built");
  }
  return FrameCallNextProc(hdr, data, result);
}
