#pragma once
// The effects of the guild messages, called by the message handler once the
// fields are read and bounded.

#include <cstdint>

#include "ov/guild/cli/guildint.h"

struct GuildCliRecordIn {  // 287 and 288
  uint32_t       guildIndex;
  uint8_t        key[16];
  const wchar_t* name;
  const wchar_t* tag;
  uint32_t       status;
  uint32_t       valueD;
  ConstTabard    tabard;
  uint32_t       faction, points;
  uint32_t       valueC, valueA, valueB;
  uint32_t       flagByte;
};

void                GuildCliOnJoined(uint32_t guildIndex, const uint8_t key[16], uint32_t rank);
void                GuildCliOnLeft();
void                GuildCliOnFullReset();
void                GuildCliOnRosterReady();
void                GuildCliOnRank(uint32_t rank);
void                GuildCliOnRecord(const GuildCliRecordIn& in, bool full);
GuildClient::Guild* GuildCliRecordFor(uint32_t msgId, uint32_t guildIndex);
void                GuildCliOnMemberAdded(const GuildCliMember& in);
void                GuildCliOnMemberRemoved(const wchar_t* name);
GuildCliPendingUpdate* GuildCliPending();
void                GuildCliOnUpdateApply(const wchar_t* name, uint32_t nowMs);
void                GuildCliOnHallMission(uint32_t missionId);
void                GuildCliOnAnnouncement(const wchar_t* text, const wchar_t* author);
void                GuildCliOnHighWater(uint32_t value);

// Tests and the fuzz target: every record, member and alliance entry is
// found through its hash, and the counters agree with the tables.
bool GuildCliCheckHashes();
