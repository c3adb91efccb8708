// The party windows' shared functions in the clients' terms (ptutil.h).
#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/text/text.h"
#include "ov/agentview/avapi.h"
#include "ov/char/charcli.h"
#include "ov/const/const.h"
#include "ov/mission/missioncli.h"
#include "ov/net/cli/gcsession.h"
#include "ov/party/partycli.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/party/ptutil.h"

namespace {
// Answers the party windows' questions by reading the party, mission, character and agent view
// clients and handing plain values to the rules whose names end in Of, which make the decisions.
// Nothing is cached, so each call reflects the clients at that moment. The remaining functions
// build coded names, subscribe frames to messages and manage art image lists.
constexpr uint32_t kClassRecruitable = 0x10;  // class record flag: can join a party as henchman

uint32_t MissionRowMaxParty() {
  const ConstMission* row = ConstMissionFind(MissionCliGetMissionId());
  // A mission without a row gives a limit of 0, not an error.
  return row ? row->maxPartySize : 0;
}
}  // namespace

uint32_t PtGetPartySize(uint32_t party) {
  return PtPartySizeOf(PartyCliGetPlayerCount(party), PartyCliGetHeroCount(party), PartyCliGetHenchmanCount(party),
                       PartyCliGetBattleValue(party));
}

uint32_t PtGetPartySizeNoHenchmen(uint32_t party) {
  // Henchmen go in as 0: two players, a hero, a henchman and a battle value of 2 make 5 here but 6
  // in PtGetPartySize.
  return PtPartySizeOf(PartyCliGetPlayerCount(party), PartyCliGetHeroCount(party), 0, PartyCliGetBattleValue(party));
}

uint32_t PtGetMissionPartySize() { return MissionRowMaxParty(); }

const wchar_t* PtGetLeaderName(uint32_t party) {
  const PartyPlayer* leader = PartyCliGetPlayerEntry(party, 0);
  // Entry 0 counts as the leader. A missing entry and an unknown name both end as null, so one
  // fallback serves both.
  const wchar_t*     name   = leader ? CharCliGetPlayerName(leader->playerId) : nullptr;
  if (!name) {
    LogMsg(1, "Party %u: no leader's name", party);
    return TextEncode(PT_TEXT_NO_LEADER);
  }
  return name;
}

const wchar_t* PtGetTeamPartyName(uint32_t party) {
  const wchar_t* name = MissionCliTeamGetPartyName(party);
  if (!name)
    name = TextEncode(PT_TEXT_EMPTY);
  // Rank 0 means unranked and returns the name unwrapped. The fallback above must come first,
  // because the name is nested in the ranked text.
  const uint32_t rank = MissionCliPartyGetRank(party);
  return rank ? TextEncodeF(PT_TEXT_RANKED_PARTY, 1, rank, 10, name, 0) : name;
}

bool PtAgentCanInvite(uint32_t agent, uint32_t* playerId) {
  // Written on both paths, so the caller gets 0 for an agent that is no player; the pointer must
  // not be null.
  const uint32_t player = AvGetPlayerId(agent);
  *playerId             = player;
  if (player)
    return PtAgentCanInviteOf(player, PartyCliFindPlayer(0, player, nullptr), PartyCliIsPlayerOfLinkedParty2(player),
                              false, false);
  // An agent without a class record counts as not recruitable.
  const CharCliClassRecord* rec = CharCliGetClassRecord(agent);
  return PtAgentCanInviteOf(0, false, false, rec && (rec->flags & kClassRecruitable),
                            PartyCliFindHenchman(0, agent, nullptr));
}

bool PtCanFormParty() { return PtCanFormPartyOf(MissionCliGetMissionFlags()); }

bool PtIsFormationMission() { return PtIsFormationMissionOf(MissionCliGetMissionKind(), MissionCliGetMissionFlags()); }

bool PtInGuildHallOutpost() { return PtInGuildHallOutpostOf(MissionCliGetMissionKind(), MissionCliGetMap()); }

bool PtIsTerritory2() { return GcApiGetTerritory() == 2; }

void PtRegisterPartyUiMsgs(FrameId frame) {
  uint32_t        n    = 0;
  const uint32_t* msgs = PtPartyUiMsgs(&n);
  for (uint32_t i = 0; i < n; ++i)
    FrameRegisterMessage(frame, msgs[i]);
}

HFrameImageList PtLoadArt(uint32_t fileId, unsigned format, unsigned op, uint32_t flags, GrDims image, GrDims sheet,
                          uint32_t count) {
  wchar_t name[3];
  FileIdToName(fileId, name);
  return FrameImageListCreateFromArt(format, op, flags, image, sheet, name, count);
}

void PtReleaseArt(HFrameImageList* list) {
  // Clearing the handle after release makes a second call harmless; the pointer to it must be
  // valid.
  if (*list) {
    HandleRelease(*list);
    *list = nullptr;
  }
}

// The mask must cover each bit PtTeamAgentBarStyleOf tests: 0x1000, 0x2000 and 0x4000.
uint32_t PtTeamAgentGetBarStyle(FrameId frame) { return PtTeamAgentBarStyleOf(FrameTestStyles(frame, 0x7000)); }
