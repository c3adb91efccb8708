// The game UI's small services: item type names, mission label kinds, text
// display times, skill descriptions, selection rights, the index tables and
// the camera forwards.
#include <cwchar>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/text/text.h"
#include "ov/agentview/avapi.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charmap.h"
#include "ov/const/const.h"
#include "ov/mission/missioncli.h"
#include "ov/party/partycli.h"
#include "ov/ui/game/gmapi.h"
#include "ov/ui/game/gmcam.h"
#include "ov/ui/game/gmskhelpers.h"
#include "ov/ui/game/gmskill.h"
#include "ov/ui/game/gmwindows.h"

namespace {
// Answers small questions for the game UI from constant tables and the current character, mission
// and party state, keeping no state of its own. Text and label lookups give a fallback for ids
// they do not know, and the mission and skill ones log it as well. The selection checks build on
// each other: GmCanSelectAgent hands agents that belong to a player to GmCanSelectPlayer, and both
// widen the choice when the controlled agent is dead. The camera functions pass straight through
// to the GmCam calls.
constexpr uint32_t kNoText         = 100298;
constexpr uint32_t kCharStatusDead = 0x10;

struct ItemTypeTexts {
  uint32_t type;
  uint32_t a, b, none;  // flag 0x10000; flag 0x100000 alone; neither
  bool     bOnly;       // flag 0x10000 is not looked at
};
// Each type appears once, so the order of rows does not matter. In rows with bOnly set, the a
// column is never read.
constexpr ItemTypeTexts kItemTypeTexts[] = {
    {0, 53717, 8629, 8629, false},   {4, 53717, 8629, 8629, false},   {7, 53717, 8629, 8629, false},
    {13, 53717, 8629, 8629, false},  {16, 53717, 8629, 8629, false},  {19, 53717, 8629, 8629, false},
    {2, 8624, 8636, kNoText, false}, {5, 8625, 8637, kNoText, false}, {12, 39659, 39659, kNoText, true},
    {15, 8626, 8638, kNoText, false}, {22, 39660, 39660, kNoText, true}, {24, 39661, 39661, kNoText, true},
    {26, 8627, 8639, kNoText, false}, {27, 8628, 8640, kNoText, false}, {32, 21694, 21697, kNoText, false},
    {35, 39535, 39539, kNoText, false}, {36, 39536, 39540, kNoText, false},
};


// A completed list counts only with more than 3 words.
// A completed list counts only when it has more than three words.
bool AllCompleted(const CBitArray& list) {
  if (list.Words() <= 3)
    return false;
  return list.Get(116) && list.Get(117) && list.Get(118);
}

// With no controlled agent this is false, so having none does not grant the wider selection that
// death does.
bool ControlledIsDead() {
  const uint32_t controlled = CharCliAgentGetControlled();
  return controlled && (AvGetCharFlags(controlled) & kCharStatusDead);
}

constexpr UiPrefMappingPair kTable0[]  = {{1, 0}, {0, 1}};
constexpr UiPrefMappingPair kTable16[] = {{2, 2}, {0, 0}, {1, 1}};
// Not an identity map: 3 pairs with 7, and 4 to 7 pair with 3 to 6.
constexpr UiPrefMappingPair kTable17[] = {{0, 0}, {1, 1}, {2, 2}, {3, 7}, {4, 3}, {5, 4}, {6, 5}, {7, 6}};
constexpr UiPrefMappingPair kTable18[] = {{2, 2}, {0, 0}, {1, 1}};
}  // namespace

uint32_t GmItemTypeTextId(uint32_t itemType, uint32_t itemFlags) {
  // Tested before the table, so this flag wins for every type, listed or not.
  if (itemFlags & 0x4000000)
    return 39906;
  const bool a = (itemFlags & 0x10000) != 0;
  const bool b = (itemFlags & 0x100000) != 0;
  for (const ItemTypeTexts& row : kItemTypeTexts) {
    if (row.type != itemType)
      continue;
    // Type 12 with only 0x10000 set gives kNoText, and with 0x100000 it gives 39659. An ordinary
    // row such as type 2 gives 8624 when both flags are set, since 0x10000 is tested first, and
    // 8636 for 0x100000 alone.
    if (row.bOnly)
      return b ? row.b : kNoText;
    return a ? row.a : b ? row.b : row.none;
  }
  return kNoText;
}

uint32_t GmMissionGetLabelKind(uint32_t missionId) {
  // Mission 38 is settled before the table lookup, so its row plays no part. Either completed list
  // is enough for 5, but the three bits must all be in the same list.
  if (missionId == 38) {
    return AllCompleted(CharCliGetMissionsCompleted()) || AllCompleted(CharCliGetMissionsCompletedAlt()) ? 5 : 10;
  }
  const ConstMission* row = ConstMissionFind(missionId);
  if (!row) {
    LogMsg(2, "Game UI: label kind of unknown mission %u", missionId);
    return 0;
  }
  // Kind 10 needs every condition to hold; passing either mission test or having the unlock bit
  // set gives the row's own type. The comparison with 1440 comes before Get, so that value is
  // never looked up in the unlocked list.
  if ((row->world == 4 || row->world == 5) && (row->flags & 0x100) && !CharCliTestMission(missionId) &&
      !CharCliTestMissionAlt(missionId) && row->unlockBit != 1440 &&
      !CharCliGetMissionsUnlocked().Get(row->unlockBit))
    return 10;
  return row->type;
}

// One second plus 0.075 for each wchar_t: 40 of them give 4 seconds, and an empty text still gets
// 1.
float GmTextDisplaySeconds(const wchar_t* text) {
  ASSERTMSG(text, "text");
  return 1.0f + 0.075f * (float)wcslen(text);
}

const wchar_t* GmSkillGetDescription(uint32_t skill, bool concise) {
  const ConstSkill* row = ConstSkillFind(skill);
  // An unknown skill yields an empty string, not null.
  if (!row) {
    LogMsg(2, "Game UI: description of unknown skill %u", skill);
    return L"";
  }
  // The range of levels a skill card shows without an agent.
  return GmSkDescribeRange(skill, 0, row->title == TITLE_NONE ? 12 : 15, concise);
}

bool GmCanSelectPlayer(uint32_t playerId) {
  if (!playerId)
    return false;
  if (MissionCliIsObserver() || playerId == MissionCliGetPlayerId())
    return true;
  uint32_t index = 0;
  // Other players can be selected only while the controlled agent is dead, and only from the own
  // party. The index is required by the call but not used.
  return ControlledIsDead() && PartyCliFindPlayer(PartyCliGetOwnPartyId(), playerId, &index);
}

bool GmCanSelectAgent(uint32_t agentId) {
  if (!agentId)
    return false;
  if (MissionCliIsObserver())
    return true;
  // An agent with a player id is decided entirely by the player rule, so it never reaches the
  // henchman and hero search below.
  if (const uint32_t player = AvGetPlayerId(agentId))
    return GmCanSelectPlayer(player);
  if (agentId == CharCliAgentGetControlled())
    return true;
  if (!ControlledIsDead())
    return false;
  const uint32_t party = PartyCliGetOwnPartyId();
  uint32_t index = 0, owner = 0;
  return PartyCliFindHenchman(party, agentId, &index) || PartyCliFindHero(party, agentId, &owner);
}

// The counts are written by hand and must match the array lengths, or a caller would read too few
// pairs or run past the end. An unknown code gives a null table with count 0, so a loop over the
// count does nothing.
void GmSmallTableLookup(uint32_t code, const UiPrefMappingPair** table, uint32_t* count) {
  switch (code) {
    case 0:  *table = kTable0, *count = 2; return;
    case 16: *table = kTable16, *count = 3; return;
    case 17: *table = kTable17, *count = 8; return;
    case 18: *table = kTable18, *count = 3; return;
    default: *table = nullptr, *count = 0; return;
  }
}

void GmApiSetCameraFov(float degrees) { GmCamSetFovDegrees(degrees); }
void GmApiSetCameraSensitivity(float value) { GmCamSetSensitivity(value); }
void GmApiGetCameraForPoint(const GrPoint2& point, float yaw, GrPoint3* eye, GrPoint3* target) {
  GmCamViewForPoint(point, yaw, eye, target);
}
