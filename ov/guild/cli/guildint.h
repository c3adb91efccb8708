#pragma once
// The guild client's context (property slot 15) and the helpers its files
// share.

#include <cstdint>

#include "base/rtl/array.h"
#include "base/rtl/hash.h"
#include "ov/guild/guildcli.h"

struct GuildCliPendingUpdate {
  uint32_t flags;  // 1 display name, 2 text, 4 values, 8 rank
  wchar_t  name[GUILD_MEMBER_NAME_CHARS];
  wchar_t  text[GUILD_MEMBER_TEXT_CHARS];
  uint32_t m1;
  uint32_t rank;
  uint32_t m3;
};

struct GuildCliContext {
  // Alliance: the own entry and the listed ones (the leader first), hashed by key.
  GuildCliAllianceEntry*                                                    ownEntry = nullptr;
  CArray<GuildCliAllianceEntry*>                                            alliance;
  CHashTable<GuildCliAllianceEntry, &GuildCliAllianceEntry::hashLink>       allianceHash;
  bool                                                                      allianceCapLogged = false;

  wchar_t  ownMemberName[GUILD_MEMBER_NAME_CHARS] = {};
  bool     rosterReady = false;
  bool     rosterReadySeen = false;  // the game-server client was told once
  uint32_t ownGuildIndex = 0;
  uint8_t  ownKey[16] = {};
  uint32_t hallMission = 877;
  wchar_t  announcement[GUILD_ANNOUNCEMENT_CHARS] = {};
  wchar_t  author[GUILD_MEMBER_NAME_CHARS] = {};
  uint32_t ownRank = 0;
  uint32_t highWater = 0;

  // Location holders.
  CArray<GuildCliLocationHolder> holders;
  uint32_t                       holderKindCount[2] = {};
  uint32_t                       holderTableValue = 0;
  bool                           holdersComplete = true;
  uint32_t                       holderSecondValue = 0;
  bool                           holderCapLogged = false;

  // History, in arrival order (the id is the position).
  CArray<GuildCliEvent*> events;
  bool                   eventCapLogged = false;

  // Guild records by guild index, hashed by key.
  uint32_t                                                          flaggedGuild = 0;
  CArray<GuildClient::Guild*>                                       guilds;
  CHashTable<GuildClient::Guild, &GuildClient::Guild::hashLink>     guildHash;

  // Invitations by id (0 unused).
  CArray<GuildCliInvite*> invites;
  uint32_t                inviteCount[GUILD_INVITE_KINDS] = {};
  CArray<uint32_t>        inviteFreeIds;
  bool                    inviteCapLogged = false;

  // Roster by member id (0 unused), hashed by name.
  CArray<GuildCliMember*>                                 members;
  uint32_t                                                memberCount = 0;
  uint32_t                                                rankCount[GUILD_RANKS] = {};
  CArray<uint32_t>                                        memberFreeIds;
  CHashTable<GuildCliMember, &GuildCliMember::link>       memberHash;
  bool                                                    memberCapLogged = false;

  GuildCliPendingUpdate* memberUpdate = nullptr;

  GuildCliContext() : alliance(64), guilds(64), invites(64), inviteFreeIds(64), members(64), memberFreeIds(64) {
    events.SetGrowStep(64);
    holders.SetGrowStep(2);
  }
};

GuildCliContext*    GuildCliContextGet();
GuildClient::Guild* GuildCliFindGuild(uint32_t guildIndex);  // 0: the own guild
GuildClient::Guild* GuildCliFindGuildByKey(const uint8_t key[16]);

// Sends a guild message record {id, fields} on the game connection.
void GuildCliSend(uint32_t bytes, const void* record);
void GuildCliBroadcast(uint32_t msg, const void* data);

// Alliance, invitations, history and holders (guildally.cpp).
void GuildCliAllianceOnJoin(GuildCliContext* c);
void GuildCliAllianceDissolve(GuildCliContext* c);  // frees every entry, UI_MSG_GUILD_ALLIANCE_DISSOLVED
void GuildCliAllianceDissolveQuiet(GuildCliContext* c);
void GuildCliAllianceOnRecord(GuildCliContext* c, GuildClient::Guild* g);
void GuildCliAllianceClearIndexes(GuildCliContext* c);
void GuildCliInvitesRemoveKind(GuildCliContext* c, uint32_t kind, bool announce);
void GuildCliInvitesFree(GuildCliContext* c);
void GuildCliHistoryClear(GuildCliContext* c);
void GuildCliHoldersClear(GuildCliContext* c);
void GuildCliOnAlliance(GuildCliContext* c, uint32_t guildIndex, const uint8_t key[16], uint32_t role,
                        uint32_t value);
void GuildCliOnAllianceLeft(GuildCliContext* c, const uint8_t key[16]);
void GuildCliOnInvite(GuildCliContext* c, const uint8_t key[16], const wchar_t* name, const wchar_t* tag,
                      const wchar_t* sender, uint32_t value, uint32_t value2, uint32_t kind);
void GuildCliOnInviteRemoved(GuildCliContext* c, const uint8_t key[16], uint32_t kind);
void GuildCliOnEvent(GuildCliContext* c, uint32_t value, const wchar_t* text);
void GuildCliOnHolder(GuildCliContext* c, const GuildCliLocationHolder& entry);
void GuildCliOnHoldersDone(GuildCliContext* c, uint32_t secondValue, uint32_t tableValue);

// Bounded copy of a terminated text into `units` (at most units - 1 kept).
void GuildCliCopy(wchar_t* out, uint32_t units, const wchar_t* text);
