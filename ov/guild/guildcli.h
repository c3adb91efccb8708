#pragma once
// The guild client: the own guild and rank, the records of the guilds on the
// current map, the own guild's roster, announcement, alliance, invitations,
// history and the location-holder table. Game thread only. Guild indexes
// are the server's numbers for the current map (0 = the own guild in every
// accessor); keys (16 bytes) name guilds across maps.

#include <cstdint>

#include "base/rtl/hash.h"
#include "ov/const/const.h"

enum : uint32_t {
  GUILD_RANKS = 6,
  GUILD_NAME_CHARS = 32,  // at most 31 kept
  GUILD_TAG_CHARS = 5,    // at most 4 kept
  GUILD_MEMBER_NAME_CHARS = 20,
  GUILD_MEMBER_TEXT_CHARS = 64,
  GUILD_ANNOUNCEMENT_CHARS = 256,
  GUILD_EVENT_TEXT_CHARS = 64,
  GUILD_FACTION_NONE = 4,
  GUILD_VALUE_D_UNKNOWN = 7,
  GUILD_ALLIANCE_LEADER = 3,  // the leader's role
  GUILD_INVITE_KINDS = 3,
  // Caps against a server that never stops adding: extras are dropped, logged.
  GUILD_MEMBERS_MAX = 1024,
  GUILD_INVITES_MAX = 256,
  GUILD_EVENTS_MAX = 512,
  GUILD_HOLDERS_MAX = 1024,
  GUILD_ALLIANCE_MAX = 1024,
};

// Guild record flags.
enum : uint32_t {
  GUILD_FLAG_ALLIED = 1,   // member of the own alliance
  GUILD_FLAG_FULL = 2,     // the full record arrived
  GUILD_FLAG_4 = 4,        // bit 0 of the record's flag byte
  GUILD_FLAG_FLAGGED = 8,  // bit 1: the table's flagged guild
};

// Request results of UI_MSG_GUILD_RESULT when a request is refused here.
enum : uint32_t {
  GUILD_RESULT_NO_INVITE = 17,
  GUILD_RESULT_RANK_LOW = 25,
};

enum : uint32_t {
  UI_MSG_GUILD_ALLIANCE_ADDED = 0x100000C6,      // const GuildCliAllianceEntry*
  UI_MSG_GUILD_ALLIANCE_REMOVED = 0x100000C7,    // const uint32_t*, its guild index
  UI_MSG_GUILD_ALLIANCE_DISSOLVED = 0x100000C8,  // none
  UI_MSG_GUILD_JOINED = 0x100000C9,              // const GuildCliJoinedMsg*
  UI_MSG_GUILD_RESET = 0x100000CA,               // none
  UI_MSG_GUILD_HOLDERS_READY = 0x100000CB,       // none
  UI_MSG_GUILD_ROSTER_READY = 0x100000CC,        // none
  UI_MSG_GUILD_RANK = 0x100000CD,                // const uint32_t*, the rank
  UI_MSG_GUILD_RECORD_FULL = 0x100000CE,         // const GuildCliRecordMsg*
  UI_MSG_GUILD_RECORD = 0x100000CF,              // const GuildCliRecordMsg*
  UI_MSG_GUILD_VALUE_C = 0x100000D0,             // const uint32_t*
  UI_MSG_GUILD_EVENT = 0x100000D1,               // const GuildCliEvent*
  UI_MSG_GUILD_FACTION = 0x100000D2,             // const uint32_t[2] {faction, points}
  UI_MSG_GUILD_INVITE_ADDED = 0x100000D3,        // const GuildCliInvite*
  UI_MSG_GUILD_INVITE_REMOVED = 0x100000D4,      // const uint32_t*, the invitation id
  UI_MSG_GUILD_STATUS = 0x100000D5,              // const uint32_t[2] {guild index, status}
  UI_MSG_GUILD_MEMBER_ADDED = 0x100000D6,        // const wchar_t*, the member's name
  UI_MSG_GUILD_MEMBER_REMOVED = 0x100000D7,      // const uint32_t*, the member id
  UI_MSG_GUILD_MEMBER_CHANGED = 0x100000D8,      // const GuildCliMemberChangedMsg*
  UI_MSG_GUILD_HALL_MISSION = 0x100000D9,        // const uint32_t*, the mission id
  UI_MSG_GUILD_ANNOUNCEMENT = 0x100000DA,        // const wchar_t* const[2] {announcement, author}
  UI_MSG_GUILD_VALUE_B = 0x100000DB,             // const uint32_t*
  UI_MSG_GUILD_VALUE_A = 0x100000DC,             // const uint32_t*
  UI_MSG_GUILD_RESULT = 0x100000DD,              // const uint32_t[2] {request id, result}
  UI_MSG_GUILD_UPDATE = 0x100000DE,              // none: a guild's data changed
};

namespace GuildClient {
// A guild described by the server on the current map.
struct Guild {
  uint8_t     key[16];
  CHashLink   hashLink;  // the table's hash by key
  uint32_t    guildIndex;
  uint32_t    valueB;
  uint32_t    status;  // 20 or more: it has a tabard; 40 or more: its hall can be visited
  wchar_t     name[GUILD_NAME_CHARS];
  uint32_t    valueA;
  uint32_t    faction;
  uint32_t    points;
  uint32_t    valueC;
  wchar_t     tag[GUILD_TAG_CHARS];
  uint32_t    flags;  // GUILD_FLAG_*
  ConstTabard tabard;
  uint32_t    valueD;
};
}  // namespace GuildClient

struct GuildCliMember : CHashStrKey {  // keyed by its name
  GuildCliMember() : CHashStrKey(name) {}
  GuildCliMember(const GuildCliMember&) = delete;
  GuildCliMember& operator=(const GuildCliMember&) = delete;
  CHashLink link;
  wchar_t   name[GUILD_MEMBER_NAME_CHARS] = {};
  wchar_t   displayName[GUILD_MEMBER_NAME_CHARS] = {};
  wchar_t   thirdName[GUILD_MEMBER_NAME_CHARS] = {};
  wchar_t   text[GUILD_MEMBER_TEXT_CHARS] = {};
  uint32_t  m1 = 0;
  uint32_t  updateMs = 0;  // TimeGetMs of the last update
  uint32_t  m2 = 0;
  uint32_t  rank = 0;
  uint32_t  m3 = 0;
  uint32_t  memberId = 0;
};

struct GuildCliAllianceEntry {
  uint32_t  guildIndex;  // 0 after a map change until the guild's record arrives
  uint32_t  value;
  uint32_t  role;  // GUILD_ALLIANCE_LEADER leads; roles 2 and 3 count for the faction points
  uint8_t   key[16];
  CHashLink hashLink;
};

struct GuildCliInvite {
  wchar_t  guildName[GUILD_NAME_CHARS];
  wchar_t  guildTag[GUILD_TAG_CHARS];
  wchar_t  sender[32];
  uint32_t value2;
  uint32_t receivedMs;
  uint32_t value;
  uint32_t inviteId;
  uint32_t kind;  // below GUILD_INVITE_KINDS
  uint8_t  key[16];
};

struct GuildCliEvent {
  uint32_t value;
  wchar_t  text[GUILD_EVENT_TEXT_CHARS];
  uint32_t eventId;  // ids run 0, 1, 2, ... until the history is cleared
};

struct GuildCliLocationHolder {
  uint32_t    value;
  uint32_t    kind;  // 0 or 1
  uint32_t    value2;
  wchar_t     guildName[GUILD_NAME_CHARS];
  wchar_t     guildTag[6];
  ConstTabard tabard;
  uint32_t    locationId;
};

struct GuildCliJoinedMsg {
  const wchar_t* name;
  const wchar_t* tag;
  ConstTabard    tabard;
};
struct GuildCliRecordMsg {
  uint32_t                   guildIndex;
  const GuildClient::Guild*  guild;
};
struct GuildCliMemberChangedMsg {  // captured before the update is applied
  const wchar_t* name;
  uint32_t       updateMs;
  uint32_t       m3;
};

// Own guild and guild records (the defaults for unknown indexes in comments).
uint32_t           GuildCliGetOwnGuildIndex();
void               GuildCliGetOwnKey(uint32_t key[4]);
uint32_t           GuildCliGetOwnStatus();              // the own guild's status (0)
bool               GuildCliOwnGuildHasFlag(uint32_t flag);  // a GUILD_FLAG_* of the own guild's record
uint32_t           GuildCliGetOwnRank();
const wchar_t*     GuildCliGetOwnMemberName();  // null when empty
const wchar_t*     GuildCliGetGuildName(uint32_t guildIndex);  // (null)
const wchar_t*     GuildCliGetGuildTag(uint32_t guildIndex);   // (null)
uint32_t           GuildCliGetGuildStatus(uint32_t guildIndex);  // (0)
// The guild's tabard design while its status is 20 or more (null).
const ConstTabard* GuildCliGetGuildTabard(uint32_t guildIndex);
bool               GuildCliTestGuildFlag4(uint32_t guildIndex);
uint32_t           GuildCliGetGuildValueA(uint32_t guildIndex);  // (0)
uint32_t           GuildCliGetGuildValueB(uint32_t guildIndex);  // (0)
uint32_t           GuildCliGetGuildValueC(uint32_t guildIndex);  // (0)
uint32_t           GuildCliGetGuildValueD(uint32_t guildIndex);  // (7)
void               GuildCliGetGuildFaction(uint32_t guildIndex, uint32_t* faction, uint32_t* points);  // (4, 0)
uint32_t           GuildCliGetFlaggedGuild();
// The own guild hall's mission while the own guild's status is 40 or more,
// else MISSIONS (877).
uint32_t           GuildCliGetGuildHallMission();
bool               GuildCliIsRosterReady();
uint32_t           GuildCliGetHighWater();
const wchar_t*     GuildCliGetAnnouncement();
// The author while there is an announcement, else the empty announcement.
const wchar_t*     GuildCliGetAnnouncementAuthor();
const GuildCliMember* GuildCliGetMember(uint32_t memberId);  // (null)
// The roster's member of that name, case-insensitive (null).
const GuildCliMember* GuildCliFindMember(const wchar_t* name);
uint32_t           GuildCliCountOfficers();                 // ranks 3 to 5
// The name of the next member at or after *index (advanced past it), null
// at the end.
const wchar_t*     GuildCliEnumMembers(uint32_t* index);
// The next name in the roster's name hash (cursor starts null), null at the end.
const wchar_t*     GuildCliNameNext(const void** cursor);

// The own guild and rank cleared, the alliance entries' indexes cleared and
// the guild table emptied (a map change); the alliance (by key), roster and
// invitations stay.
void GuildCliClearMapGuilds();
void GuildCliClearOwnGuild();  // own guild index and rank 0 only
// Empties the whole client; broadcasts UI_MSG_GUILD_RESET.
void GuildCliReset();

// Alliance.
uint32_t                     GuildCliGetAllianceLeader();
bool                         GuildCliIsAllianceLeader();
void                         GuildCliGetAllianceFaction(uint32_t* faction, uint32_t* points);
// The value contested locations' thresholds are compared with (not built
// yet: its absent form answers 0).
uint32_t                     GuildCliGetFactionValue();
const uint8_t*               GuildCliGetAllianceKey(uint32_t guildIndex);  // null when none
uint32_t                     GuildCliGetAllianceRole(uint32_t guildIndex);  // 0 when none
// Null gives the first listed entry, or the own one when none is listed.
const GuildCliAllianceEntry* GuildCliEnumAlliance(const GuildCliAllianceEntry* previous);

// Invitations, history, location holders.
const GuildCliInvite*         GuildCliGetInvite(uint32_t inviteId);
const uint8_t*                GuildCliGetInviteKey(uint32_t inviteId);
uint32_t                      GuildCliGetInviteCount(uint32_t kind);
const GuildCliEvent*          GuildCliGetEvent(uint32_t eventId);
const GuildCliLocationHolder* GuildCliFindLocationHolder(uint32_t locationId);
uint32_t                      GuildCliGetLocationTableValue();

// Requests: each sends one guild message carrying the caller's request id;
// the server answers with UI_MSG_GUILD_RESULT. A request the own rank does
// not allow is not sent: UI_MSG_GUILD_RESULT {id, GUILD_RESULT_RANK_LOW}.
void GuildCliRequest177(uint32_t requestId, const wchar_t* name);  // rank 5
void GuildCliRequest178(uint32_t requestId, const wchar_t* name);  // rank 5
// Invitation kinds 1 and 2 need rank 4, kind 0 rank 5.
void GuildCliRequest179(uint32_t requestId, const wchar_t* text, uint32_t kind);
void GuildCliRequest182(uint32_t requestId, const wchar_t* name);  // rank 4
void GuildCliRequest183(uint32_t requestId, uint32_t value);       // rank 5
void GuildCliRequest184(uint32_t requestId, const wchar_t* name);  // rank 4
void GuildCliRequest185(uint32_t requestId);
void GuildCliRequest187(uint32_t requestId, const wchar_t* name);   // rank 4
void GuildCliRequest188(uint32_t requestId, const wchar_t* text);   // rank 4
void GuildCliRequest189(uint32_t requestId, uint32_t kind, const wchar_t* text);  // rank 4
// Message 186, sent only while the own guild does not lead the alliance.
void GuildCliLeaveAlliance(uint32_t requestId);
// Messages 180 / 181 for a held invitation; else {id, GUILD_RESULT_NO_INVITE}.
void GuildCliAcceptInvite(uint32_t inviteId, uint32_t requestId);
void GuildCliDeclineInvite(uint32_t inviteId, uint32_t requestId);

// Registers the guild client's message tables on the game channel.
void     GuildCliMsgRegister();
// The handler of every incoming guild message (non-zero keeps the connection).
uint32_t GuildCliHandleMessage(const void* msg, void* param);
