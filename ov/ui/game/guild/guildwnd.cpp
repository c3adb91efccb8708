// The guild window ("Guild", a floating dialog of the game view): the guild
// pages while the player has a guild, else the invitations page; nothing
// until the guild client has the guild data. It owns the transaction
// manager for as long as it lives and hands it the results.
#include "base/rtl/log.h"
#include "ov/const/const.h"
#include "ov/guild/guildcli.h"
#include "ov/mission/missioncli.h"
#include "ov/ui/controls/uictlinstance.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/guild/guildwnd.h"

void GuildTransactionMgrCreate();
void GuildTransactionMgrDestroy();

namespace {

constexpr uint32_t kMessages[] = {UI_MSG_GUILD_JOINED, UI_MSG_GUILD_RESET, UI_MSG_GUILD_ROSTER_READY,
                                  UI_MSG_GUILD_RESULT};

class CGuildWindow : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord*) override {
    GuildTransactionMgrCreate();
    for (uint32_t msg : kMessages)
      FrameRegisterMessage(m_frame, msg);
    Build();
  }
  void OnDestroy() override {
    for (uint32_t msg : kMessages)
      FrameUnregisterMessage(m_frame, msg);
    GuildTransactionMgrDestroy();
  }
  // The page set again: the guild pages or the invitations.
  void Build() {
    if (FrameId old = FrameGetChild(m_frame, GUILD_WND_CHILD_PAGE))
      FrameDestroy(old);
    if (!GuildCliIsRosterReady())
      return;  // empty until the guild data is there
    FrameCreate(m_frame, GUILD_WND_PAGE_STYLE, GUILD_WND_CHILD_PAGE,
                GuildCliGetOwnGuildIndex() ? GuildPagesProc : GuildInvitePageProc, 0, nullptr);
    FrameInvalidateSize(m_frame);
  }
};

}  // namespace

uint32_t GuildPlayerWorld() {
  if (MissionCliIsObserver()) {
    const ConstMission* m = ConstMissionFind(MissionCliGetLocalMissionId());
    return m ? m->world : MissionCliGetWorld();
  }
  return MissionCliGetWorld();
}

int GmGuildProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case UI_MSG_GUILD_JOINED:
    case UI_MSG_GUILD_RESET:
    case UI_MSG_GUILD_ROSTER_READY:
      if (hdr->param && *hdr->param)
        static_cast<CGuildWindow*>(UiCtlInstanceGet(hdr))->Build();
      return 1;
    case UI_MSG_GUILD_RESULT:
      if (!data) {
        LogMsg(2, "Guild: a transaction result without its record, ignored");
        return 1;
      }
      GuildTransactionEnd(static_cast<const uint32_t*>(data));
      return 1;
    case FRAME_MSG_ARRANGE:
      if (data) {
        const FrameArrangeRecord* a = static_cast<const FrameArrangeRecord*>(data);
        MathRect m = {0, 0, a->clientWidth, a->clientHeight};
        if (FrameId page = FrameGetChild(hdr->frameId, GUILD_WND_CHILD_PAGE))
          FrameMarginsPlace(page, FILL_H | FILL_V, &m, nullptr);
      }
      break;
    default:
      break;
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CGuildWindow>);
}
