// The team table: parties by id, in arrival order, and teams as the parties
// that share a token. The queries the windows make answer "no party" outside
// a game map, where the table has no meaning (it is emptied when the game
// connection ends, but windows and the gadget filler still ask after a map
// change); that is logged once per table.
#include "ov/mission/msteam.h"

#include "base/rtl/array.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "base/rtl/str.h"
#include "engine/text/text.h"
#include "ov/mission/missioncli.h"

namespace {

// Holds the parties in two arrays over the same allocations: one indexed by id for lookup, one in
// arrival order for counting and walking teams. A party must be added before its account or guild
// record can be attached, and its flags decide which record is accepted and later read. Window
// queries pass through a map check first, whereas the server-side setters, MsnTeamGet and
// MissionCliValidateTeam reach the table directly.
constexpr uint32_t kMapGame = 1;
constexpr uint32_t kTextNoParty = 3, kTextAccount = 8, kTextGuild = 2654, kTextParty = 2656;
constexpr uint32_t kExtraNone = 7;

// Both arrays point to the same parties, so adding, replacing and resetting must change them
// together or one is left with a freed pointer.
CArray<MsnTeamParty*> s_byId;
CArray<MsnTeamParty*> s_list;  // arrival order
bool                  s_loggedOutside;

void FreeParty(MsnTeamParty* party) {
  MemFree(party->accountInfo);
  MemFree(party->guildInfo);
  MemFree(party);
}

MsnTeamParty* Find(uint32_t partyId) { return partyId < s_byId.Count() ? s_byId[partyId] : nullptr; }

// Whether a window's query may read the table: only on a game map.
bool InGame(const char* what) {
  if (MissionCliGetMap() == kMapGame)
    return true;
  if (!s_loggedOutside) {
    // Set before logging and cleared by MsnTeamReset, so later queries of any kind stay quiet
    // until the table is emptied.
    s_loggedOutside = true;
    LogMsg(2, "MissionCli: team query (%s) outside a game map answers none", what);
  }
  return false;
}

const MsnTeamParty* Query(uint32_t partyId, const char* what) { return InGame(what) ? Find(partyId) : nullptr; }

// The unit limit cuts long text to the field, and a null source gives an empty name.
void Copy(wchar_t* dest, const wchar_t* source, uint32_t units) { StrCopy(dest, source ? source : L"", units); }

}  // namespace

const MsnTeamParty* MsnTeamGet(uint32_t partyId) { return Find(partyId); }

void MsnTeamAddParty(uint32_t partyId, uint32_t teamToken, uint32_t flags, uint32_t colorId, uint32_t value,
                     const wchar_t* name) {
  if (MsnTeamParty* old = Find(partyId)) {
    LogMsg(2, "MissionCli: party %u added again: replaced", partyId);
    // The old party must leave the arrival list before it is freed. Its replacement is appended at
    // the end, so it loses its old place in the order.
    for (uint32_t i = 0; i < s_list.Count(); ++i)
      if (s_list[i] == old) {
        s_list.Remove(i);
        break;
      }
    FreeParty(old);
    s_byId[partyId] = nullptr;
  }
  MsnTeamParty* party = static_cast<MsnTeamParty*>(ALLOCZERO(sizeof(MsnTeamParty)));
  party->teamToken = teamToken;
  party->partyId = partyId;
  party->flags = flags;
  party->colorId = colorId;
  party->value = value;
  Copy(party->name, name, TEAM_NAME_UNITS);
  // Ids index the array directly: id 9 in an empty table makes ten slots, nine of them null.
  if (partyId >= s_byId.Count())
    s_byId.NewZero(partyId + 1 - s_byId.Count());
  s_byId[partyId] = party;
  s_list.Add(party);
}

void MsnTeamSetAccount(uint32_t partyId, uint32_t value, uint32_t value2, const wchar_t* name) {
  MsnTeamParty* party = Find(partyId);
  if (!party || !(party->flags & TEAM_PARTY_FLAG_ACCOUNT)) {
    LogMsg(2, "MissionCli: account record for %s party %u ignored", party ? "a non-account" : "an unknown", partyId);
    return;
  }
  // A repeated record overwrites the first one's memory, so a pointer already handed out then
  // shows the new values.
  if (!party->accountInfo)
    party->accountInfo = static_cast<MsnTeamAccountInfo*>(ALLOCZERO(sizeof(MsnTeamAccountInfo)));
  party->accountInfo->value = value;
  party->accountInfo->value2 = value2;
  Copy(party->accountInfo->name, name, TEAM_NAME_UNITS);
}

void MsnTeamSetGuild(uint32_t partyId, const uint32_t tabard[TEAM_TABARD_WORDS], uint32_t value, uint32_t value2,
                     const wchar_t* name, const wchar_t* tag) {
  MsnTeamParty* party = Find(partyId);
  if (!party || !(party->flags & TEAM_PARTY_FLAG_GUILD)) {
    LogMsg(2, "MissionCli: guild record for %s party %u ignored", party ? "a non-guild" : "an unknown", partyId);
    return;
  }
  if (!party->guildInfo)
    party->guildInfo = static_cast<MsnTeamGuildInfo*>(ALLOCZERO(sizeof(MsnTeamGuildInfo)));
  MsnTeamGuildInfo* info = party->guildInfo;
  info->value = value;
  info->value2 = value2;
  MemCopy(info->tabard, tabard, sizeof(info->tabard));
  Copy(info->name, name, TEAM_GUILD_NAME_UNITS);
  Copy(info->tag, tag, TEAM_GUILD_TAG_UNITS);
}

void MsnTeamReset() {
  // Parties are freed through the arrival list alone, since the id array holds the same pointers
  // and would free them twice.
  for (MsnTeamParty* party : s_list)
    FreeParty(party);
  s_list.Clear();
  s_byId.Clear();
  s_loggedOutside = false;
}

const wchar_t* MissionCliTeamGetPartyName(uint32_t partyId) {
  const MsnTeamParty* party = Query(partyId, "name");
  if (!party)
    return TextEncode(kTextNoParty);
  // If the flag is set but the record hasn't come, control falls through and the party's own name
  // is used in the end.
  if ((party->flags & TEAM_PARTY_FLAG_ACCOUNT) && party->accountInfo)
    return TextEncodeF(kTextAccount, TEXT_PARAM_STR1, party->accountInfo->name, 0);
  if ((party->flags & TEAM_PARTY_FLAG_GUILD) && party->guildInfo)
    return TextEncodeF(kTextGuild, TEXT_PARAM_STR1, party->guildInfo->name, TEXT_PARAM_STR1 + 1,
                       party->guildInfo->tag, 0);
  return TextEncodeF(kTextParty, TEXT_PARAM_STR1, party->name, 0);
}

uint32_t MissionCliPartyGetColor(uint32_t partyId) {
  const MsnTeamParty* party = Query(partyId, "colour");
  return party ? party->colorId : 0;
}

// The record the flags promise may not have come yet: then 0.
uint32_t MissionCliTeamGetPartyValue(uint32_t partyId) {
  const MsnTeamParty* party = Query(partyId, "value");
  // The account flag settles the answer even with no record yet; a guild record isn't consulted
  // then, unlike in the name query.
  if (party && (party->flags & TEAM_PARTY_FLAG_ACCOUNT))
    return party->accountInfo ? party->accountInfo->value : 0;
  if (party && (party->flags & TEAM_PARTY_FLAG_GUILD))
    return party->guildInfo ? party->guildInfo->value : 0;
  return 0;
}

uint32_t MissionCliTeamGetPartyValue2(uint32_t partyId) {
  const MsnTeamParty* party = Query(partyId, "value 2");
  if (party && (party->flags & TEAM_PARTY_FLAG_ACCOUNT))
    return party->accountInfo ? party->accountInfo->value2 : 0;
  if (party && (party->flags & TEAM_PARTY_FLAG_GUILD))
    return party->guildInfo ? party->guildInfo->value2 : 0;
  return 0;
}

const uint32_t* MissionCliPartyGetTabard(uint32_t partyId) {
  const MsnTeamParty* party = Query(partyId, "tabard");
  // A tabard flag without the guild flag also ends in null, because MsnTeamSetGuild creates
  // guildInfo just for parties with the guild flag.
  if (!party || !(party->flags & TEAM_PARTY_FLAG_TABARD) || !party->guildInfo)
    return nullptr;
  return party->guildInfo->tabard;
}

uint32_t MissionCliTeamGetPartyExtra(uint32_t partyId) {
  const MsnTeamParty* party = Query(partyId, "extra");
  // An absent party answers 7 here, not 0 as in the colour and value queries, so a stored 0 can be
  // told from no party.
  return party ? party->value : kExtraNone;
}

uint32_t MissionCliTeamGetPartyCount() { return InGame("count") ? s_list.Count() : 0; }

uint32_t MissionCliTeamGetParty(uint32_t teamToken, uint32_t n) {
  if (!InGame("party"))
    return 0;
  for (const MsnTeamParty* party : s_list)
    if (party->teamToken == teamToken && !n--)
      return party->partyId;
  return 0;
}

void MissionCliTeamListTokens(CArray<uint32_t>* tokens) {
  if (!InGame("tokens"))
    return;
  for (const MsnTeamParty* party : s_list)
    tokens->Add(party->teamToken);
}

bool MissionCliValidateTeam(uint32_t teamToken) {
  for (const MsnTeamParty* party : s_list)
    if (party->teamToken == teamToken)
      return true;
  return false;
}
