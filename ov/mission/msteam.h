#pragma once
// The parties and teams of the current game, as the server names them.

#include <cstdint>

enum : uint32_t {
  TEAM_PARTY_FLAG_ACCOUNT = 1,  // the party carries accountInfo
  TEAM_PARTY_FLAG_GUILD   = 2,  // the party carries guildInfo
  TEAM_PARTY_FLAG_TABARD  = 4,  // the party plays under its guild's tabard
  TEAM_NAME_UNITS         = 20,
  TEAM_GUILD_NAME_UNITS   = 32,
  TEAM_GUILD_TAG_UNITS    = 5,
  TEAM_TABARD_WORDS       = 7,
};

struct MsnTeamAccountInfo {
  uint32_t value;
  uint32_t value2;
  wchar_t  name[TEAM_NAME_UNITS];
};
struct MsnTeamGuildInfo {
  uint32_t value;
  uint32_t value2;
  uint32_t tabard[TEAM_TABARD_WORDS];
  wchar_t  name[TEAM_GUILD_NAME_UNITS];
  wchar_t  tag[TEAM_GUILD_TAG_UNITS];
};
struct MsnTeamParty {
  uint32_t            teamToken;
  uint32_t            partyId;
  uint32_t            flags;
  uint32_t            colorId;  // 0 none, 1 to 7 the team colours
  uint32_t            value;
  wchar_t             name[TEAM_NAME_UNITS];
  MsnTeamAccountInfo* accountInfo;
  MsnTeamGuildInfo*   guildInfo;
};

// The party of the id, or none; answers on every map.
const MsnTeamParty* MsnTeamGet(uint32_t partyId);

// Server messages. 428 adds a party (a second one of an id replaces the
// first); 427 and 429 fill a party's account or guild record and are ignored
// for an unknown party or one whose flags promise no such record.
void MsnTeamAddParty(uint32_t partyId, uint32_t teamToken, uint32_t flags, uint32_t colorId, uint32_t value,
                     const wchar_t* name);
void MsnTeamSetAccount(uint32_t partyId, uint32_t value, uint32_t value2, const wchar_t* name);
// tabard: the message's five bytes, its 16-bit value and its last byte.
void MsnTeamSetGuild(uint32_t partyId, const uint32_t tabard[TEAM_TABARD_WORDS], uint32_t value, uint32_t value2,
                     const wchar_t* name, const wchar_t* tag);
// Empties the table (the mission context's reset).
void MsnTeamReset();

// Score records: 421 to 424.
void MsnScoreSet(uint32_t index, uint32_t flags, uint32_t limit, const wchar_t* text1, uint32_t value2,
                 const wchar_t* text2, const uint32_t values[3]);
void MsnScoreRemove(uint32_t index);
void MsnScoreResume(uint32_t index);
void MsnScoreStop(uint32_t index, uint32_t elapsedMs);
void MsnScoreReset();
