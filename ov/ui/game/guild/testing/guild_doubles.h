#pragma once
// The guild window's neighbours as doubles: the guild client (its records
// and requests, with the rank gates answering at once as the client does),
// the mission client's world, the chat log, sounds, error boxes, gold, and
// the game controls the window's frames hold.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ov/guild/guildcli.h"

namespace guild_doubles {

struct Request {
  uint32_t     msg;  // the guild message
  uint32_t     id;
  std::wstring name;
  uint32_t     index;
  uint32_t     kind;
};
struct ErrorBox {
  uint32_t     parent;
  int32_t      code;
  std::wstring text;
};

struct World {
  uint32_t                           nowMs     = 5000000;  // TimeGetMs
  bool                               ready     = false;
  uint32_t                           ownIndex  = 0;
  uint32_t                           rank      = 0;
  uint32_t                           world     = 2;
  bool                               observing = false;
  uint32_t                           gold      = 0;
  std::map<uint32_t, GuildCliInvite> invites;
  std::vector<Request>               requests;
  std::vector<std::wstring>          chat;     // channel 10 lines
  std::vector<std::wstring>          sounds;
  std::vector<ErrorBox>              errors;
  std::vector<uint32_t>              goldShown;  // amounts the gold displays were given
  uint32_t                           pagesCreated = 0;
  // The own guild and its members (index = member id; 0 is never used).
  std::vector<std::unique_ptr<GuildCliMember>> members;
  std::wstring                       ownMemberName = L"Me";
  std::wstring                       guildName     = L"Home Guild";
  uint32_t                           status        = 50;
  uint32_t                           faction       = 1;
  bool                               allianceLeader = false;
  std::vector<GuildCliAllianceEntry> alliance;
  std::vector<std::wstring>          privateChats;  // 0x10000090's names
  uint32_t                           missionKind = 0;
  uint32_t                           ownFlags    = 0;
  uint32_t                           values[4]   = {1, 2, 3, 5};  // A, B, C, D
  std::wstring                       motd, motdAuthor;
  std::vector<GuildCliEvent>         events;
  // Other guilds' records by guild index (an empty name or tag: none).
  struct Guild {
    std::wstring name, tag;
    uint32_t     status = 0;
  };
  std::map<uint32_t, Guild>          guilds;
  // A result the guild client broadcasts inside the next request, if set.
  bool                               answerAtOnce = false;
  uint32_t                           answerCode   = 0;
};

World& W();
void   ClearWorld();
// Adds an invitation of the kind under the id.
GuildCliInvite& AddInvite(uint32_t id, uint32_t kind, const wchar_t* guild, uint32_t minutes, uint32_t receivedMs);
// Adds a member (shown name = name) and returns its id; nothing broadcast.
uint32_t AddMember(const wchar_t* name, uint32_t rank, uint32_t online, uint32_t minutesOffline, uint32_t receiptMs);
GuildCliMember* Member(uint32_t id);
// Broadcasts UI_MSG_GUILD_RESULT {id, code} as the guild client does.
void Result(uint32_t id, uint32_t code);

}  // namespace guild_doubles
