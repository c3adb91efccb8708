// Doubles of the mission HUD frames' neighbours (missionhud_doubles.h).
#include "ov/ui/game/mission/testing/missionhud_doubles.h"

#include "ov/cinematic/cinecli.h"
#include "ov/const/const.h"
#include "ov/guild/guildcli.h"
#include "ov/mission/missioncli.h"
#include "engine/text/text.h"
#include "engine/model/model.h"
#include "ov/char/charcli.h"
#include "ov/comm/commcli.h"
#include "ov/party/partycli.h"
#include "ov/ui/game/gmapi.h"
#include "ov/ui/game/gmwindows.h"

namespace missionhud_doubles {
// Answers the calls the HUD frames make to the mission, party, guild, character, chat and model
// code from one shared World. Getters read its fields, while calls with an effect are counted or
// recorded there for a test to check. A test sets fields through W(), runs the frames and reads
// the World back. It lasts as long as the process, so Reset() must run between tests that expect
// the defaults.
World& W() {
  static World w;
  return w;
}
// Assigns in place, so references from W() stay good, but text pointers handed out earlier must
// not be used afterwards.
void Reset() { W() = World(); }
const wchar_t* Duration(uint32_t seconds) { return TextEncodeF(DURATION_TEXT, TEXT_PARAM_NUM1, seconds, 0); }
}  // namespace missionhud_doubles

using missionhud_doubles::W;

uint32_t MissionCliGetMissionId() { return W().mission; }
uint32_t MissionCliGetMap() { return W().map; }
bool     MissionCliIsPrivileged() { return W().privileged; }
uint32_t GmMissionGetLabelKind(uint32_t) { return W().labelKind; }
uint32_t GuildCliGetOwnGuildIndex() { return W().guild; }
// Index 0 means no guild and gives null; every other index gets the same name.
const wchar_t* GuildCliGetGuildName(uint32_t guild) { return guild ? W().guildName.c_str() : nullptr; }
const wchar_t* GuildCliGetGuildTag(uint32_t guild) { return guild ? W().guildTag.c_str() : nullptr; }
// The row is static, so the next successful call overwrites the one returned before. A mission
// missing from missionNames gives null.
const ConstMission* ConstMissionFind(uint32_t mission) {
  static ConstMission row;
  auto                it = W().missionNames.find(mission);
  if (it == W().missionNames.end())
    return nullptr;
  row       = ConstMission{};
  row.name  = it->second;
  row.world = W().world;
  return &row;
}
uint32_t CinematicCliRequestSkip() {
  ++W().skips;
  return 0;
}

uint32_t MissionCliScoreGetTimer(uint32_t box) {
  auto it = W().scoreTimers.find(box);
  return it == W().scoreTimers.end() ? 0 : it->second;
}
const wchar_t* ConstTimeFormatDuration(uint32_t seconds) { return missionhud_doubles::Duration(seconds); }
// Keeps the id readable in the colour: id 5 gives 0xFF000005.
uint32_t       ConstColorGetArgb(uint32_t colorId) { return 0xFF000000 | colorId; }
void           ConstColorGetFillParams(uint32_t colorId, ConstColorShift* shift) {
  W().fills.push_back(colorId);
  *shift = ConstColorShift{0, 1, 0, 1, 1};
}
bool PartyCliIsLeader() { return W().leader; }
bool PartyCliIsEnteringMission() { return W().entering; }
bool PartyCliIsWaiting() { return W().waiting; }
// Only party 0, index 0 has an entry, and clearing hasLeaderEntry removes that one too.
const PartyPlayer* PartyCliGetPlayerEntry(uint32_t party, uint32_t index) {
  static PartyPlayer entry;
  if (party != 0 || index != 0 || !W().hasLeaderEntry)
    return nullptr;
  entry          = PartyPlayer{};
  entry.playerId = W().leaderId;
  return &entry;
}
const wchar_t* CharCliGetPlayerName(uint32_t player) {
  auto it = W().names.find(player);
  return it == W().names.end() ? nullptr : it->second.c_str();
}
void     PartyCliStatusPaneRequest() { ++W().statusRequests; }
uint32_t MissionCliGetMissionKind() { return W().missionKind; }
// The output is written even without a clock, as 0.
bool     MissionCliGetClock(uint32_t* ms) {
  *ms = W().hasClock ? W().clockMs : 0;
  return W().hasClock;
}
int CompassQuestEffectProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_CREATE) {
    ++W().effects;
    const auto* c = static_cast<const FrameCreateRecord*>(data);
    // The parameter carries a float's bits, not a whole number: 0x3F800000 is read as 1.0. A zero
    // parameter leaves the last size as it was.
    if (c && c->createParam)
      W().effectSize = std::bit_cast<float>((uint32_t)c->createParam);
  }
  return FrameCallNextProc(hdr, data, result);
}
// Clears the record first, so an unknown id leaves it empty. The texts point into the World's map
// and last only while that item is unchanged.
bool MissionCliGetProgress(uint32_t id, MissionCliProgress* out) {
  *out    = MissionCliProgress{};
  auto it = W().progress.find(id);
  if (it == W().progress.end())
    return false;
  const auto& p = it->second;
  *out = MissionCliProgress{id, p.label.empty() ? nullptr : p.label.c_str(), p.tip.empty() ? nullptr : p.tip.c_str(),
                            p.style, p.secondary, p.value, p.fill, p.border};
  return true;
}
bool     PartyCliGetMissionMode() { return W().missionMode; }
// A null text is kept as an empty one, so the number of posts still matches the calls.
void     CommCliPostCoded(uint32_t, const wchar_t* coded) { W().posts.push_back(coded ? coded : L""); }
uint32_t ConstCharGetMissionMedalName(uint32_t medal) { return 9950 + medal; }
bool     ModelIsValid(HModel) { return W().modelValid; }
void     ModelGetActionSequences(HModel, uint32_t, uint32_t* count, uint32_t* first) {
  *count = W().sequences;
  *first = 0;
}
// The record is filled even when there are no sequences; only the return value tells.
bool ModelQuerySequence(HModel, uint32_t, ModelSequenceData* out) {
  *out = ModelSequenceData{0, W().sequenceSeconds, 0};
  return W().sequences > 0;
}
void ModelPlayAction(HModel, uint32_t id, float, uint32_t) { W().actions.push_back(id); }
