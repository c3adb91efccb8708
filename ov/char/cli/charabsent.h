/*
 * Declares the calls through which the character client reaches modules that are still stubs, so
 * that its built code can compile and link against them. Most are message handlers: each takes one
 * message's fields, already split into numbers, texts, positions and arrays, and returns nothing,
 * so a caller can't tell from the call whether it had an effect. The few that return a value
 * answer questions about agent relations, missions and unlocks. A trace hook turns the handler
 * calls into text, which lets a test check what was passed on while the handlers themselves do
 * nothing.
 */
#pragma once
// Operations of the character client's later modules that the built ones
// call; until those modules are built they log once and do nothing.

#include <cstdint>

#include "engine/agent/agent.h"

struct CharCliChar;

// The relation of an agent to the player (colours, targeting).
uint32_t CharCliGetAgentRelation(uint32_t agent);
// Drops an agent that left the game (its display record, NPC membership...).
void     CharCliDropAgent(uint32_t agent);


// Operations of the incoming character messages whose modules are not
// built yet (arguments as the messages give them).
void CharCliOnNotice60(const wchar_t* text1, const wchar_t* text2, uint32_t v3, uint32_t v4);
void CharCliOnAgentDropped(uint32_t v1);
void CharCliOnNotice68(uint32_t v1, uint32_t v2);
void CharCliOnNotice69(uint32_t v1, uint32_t v2, uint32_t v3);
void CharCliOnNotice70(float a, float b, const PathPoint& position);
// The numbers in the parameter names follow the message's fields: they go from v1 to v4 because
// the position takes the place of 2 and 3. The other handlers with a position in the middle number
// theirs the same way.
void CharCliOnQuestUpdate(uint32_t v1, const PathPoint& position, uint32_t v4, uint32_t v5, const wchar_t* text6, const wchar_t* text7, const wchar_t* text8, uint32_t v9);
void CharCliOnQuestFinished(uint32_t v1);
// The length is given in bytes although the pointer is to 32-bit words, so a list of 3 words goes
// with a length of 12.
void CharCliOnFinishedQuests(uint32_t bytes, const uint32_t* words);
void CharCliOnQuestTexts(uint32_t v1, const wchar_t* text2, const wchar_t* text3);
void CharCliOnQuestMarkerMoved(uint32_t v1, const PathPoint& position, uint32_t v4);
void CharCliOnQuestNotice(uint32_t v1, uint32_t v2, uint32_t v3);
void CharCliOnQuestAdd(uint32_t v1, uint32_t v2, const wchar_t* text3, const wchar_t* text4, const wchar_t* text5, uint32_t v6);
void CharCliOnQuestMarker(uint32_t v1, const PathPoint& position, uint32_t v4);
void CharCliOnQuestRemove(uint32_t v1);
void CharCliOnQuestActivate(uint32_t v1, const PathPoint& position, uint32_t v4);
void CharCliOnQuestText2(uint32_t v1, const wchar_t* text2);
void CharCliOnControlledNotice(uint32_t v1, uint32_t v2, uint32_t v3);
void CharCliOnRating(uint32_t v1, uint32_t v2);
void CharCliOnNotice107(uint32_t v1, uint32_t v2, uint32_t v3);
void CharCliOnValue111(uint32_t v1);
void CharCliOnHenchman(uint32_t v1);
void CharCliOnRecordList(uint32_t v1, uint32_t count, const uint32_t* records);
void CharCliOnValue123(uint32_t v1);
void CharCliOnValue124(uint32_t v1);
// Here the length is a count of words, unlike the handlers whose length parameter is named bytes.
// Both are plain uint32_t, so the compiler won't notice if one is passed for the other.
void CharCliOnAccumValues(uint32_t count, const uint32_t* words);
void CharCliOnAccumDone(uint32_t v1);
void CharCliOnAccumPairsDone(uint32_t v1);
void CharCliOnMapBitsData(uint32_t count, const uint32_t* words);
// The pair stands for fields 1 and 2, which is why the next parameter is v3. It must point to two
// words.
void CharCliOnMapBitsStart(const uint32_t* pair, uint32_t v3);
void CharCliOnMapExplore(const uint32_t* pair);
void CharCliOnMarkerSet(uint32_t v1, const PathPoint& position, uint32_t v4, uint32_t v5, uint32_t v6, const wchar_t* text7);
void CharCliOnMarkerRemove(uint32_t v1);
void CharCliOnMarkerKind(uint32_t v1, uint32_t v2);
void CharCliOnMarkerValue2(uint32_t v1, uint32_t v2);
void CharCliOnMinimapDraw(uint32_t v1, uint32_t v2, uint32_t count, const int32_t* knots);
void CharCliOnMinimapPoint(const int32_t* point, uint32_t v2);
void CharCliOnAgentPair(uint32_t v1, uint32_t v2);
// Five separate lists, each with its own byte length just before its pointer. The types repeat, so
// two lists passed in the wrong order still compile.
void CharCliOnMissionBits(uint32_t bytes1, const uint32_t* words1, uint32_t bytes2, const uint32_t* words2, uint32_t bytes3, const uint32_t* words3, uint32_t bytes4, const uint32_t* words4, uint32_t bytes5, const uint32_t* words5);
void CharCliOnMissionBit(uint32_t v1, uint32_t v2);
void CharCliOnNotice149(uint32_t v1, uint32_t v2, uint32_t v3, uint32_t v4, uint32_t v5);
void CharCliOnItemAccumDone(uint32_t v1, const wchar_t* text2);
void CharCliOnItemAccum(uint32_t v1, uint32_t v2, uint32_t v3, uint32_t v4);
void CharCliOnMissionUnlocked(uint32_t v1, uint32_t v2);
void CharCliOnMorale(uint32_t v1, uint32_t v2);
void CharCliOnNpcMember(uint32_t v1, uint32_t v2, uint32_t v3);
void CharCliOnMissionEntriesClear();
void CharCliOnObserveAgent(uint32_t v1, uint32_t v2);
void CharCliOnObserveMarker(uint32_t v1, uint32_t v2);
void CharCliOnMessageNotice();
void CharCliOnMessageAdd(const wchar_t* text1, uint32_t v2);
void CharCliOnMessagesClear();
void CharCliOnMissionEntry(uint32_t v1, uint32_t v2, const wchar_t* text3);
void CharCliOnMissionEntryDone(uint32_t v1);
void CharCliOnMissionEntryText(uint32_t v1, const wchar_t* text2);
void CharCliOnScoreWords(uint32_t count, const uint32_t* words);
// The parameters don't follow their numbers: each text stands before a number that has a lower
// suffix. Pass them by position, not by suffix.
void CharCliOnScoreNotice(uint32_t v1, const wchar_t* text4, uint32_t v2, const wchar_t* text5, uint32_t v3);
void CharCliOnScoresDone(uint32_t v1, uint32_t v2);
void CharCliOnScoresUpdate(uint32_t v1, uint32_t v2);
void CharCliOnTransactValue(uint32_t v1, uint32_t v2);
void CharCliOnTransactPartner(uint32_t v1);
void CharCliOnTransactText(uint32_t v1, const wchar_t* text2);
void CharCliOnTransactNotice(uint32_t v1, uint32_t v2);
void CharCliOnTransactItems(uint32_t v1, uint32_t v2, uint32_t count, const uint32_t* words);
void CharCliOnTransactPair(uint32_t v1, uint32_t v2, uint32_t v3);
void CharCliOnTransactByte(uint32_t v1, uint32_t v2);
void CharCliOnTransactRate(uint32_t v1, uint32_t v2);
void CharCliOnTransactSkillList(uint32_t v1);
void CharCliOnTransactState(uint32_t v1);
void CharCliOnTradeQuote(uint32_t v1, uint32_t v2, uint32_t v3, uint32_t v4);
void CharCliOnTransactDone(uint32_t v1, uint32_t v2);
void CharCliOnAccumSwap();
void CharCliOnSkillsNotice();
void CharCliOnAccumValues2(uint32_t count, const uint32_t* words);
void CharCliOnPrefsReset(uint32_t v1, uint32_t v2);
// The flag comes first, before the count. A count passed in its place would convert to bool
// without an error.
void CharCliOnAccumValuesTo(bool both, uint32_t count, const uint32_t* words);
void CharCliOnAccumBothDone(uint32_t v1);
void CharCliOnStats(const uint32_t* stats);
void CharCliOnFactionValue(uint32_t v1);
void CharCliOnStatDelta(uint32_t v1, uint32_t v2);
void CharCliOnTeamToken(uint32_t v1);
void CharCliOnTitleTier(uint32_t v1, const uint32_t* pair, const wchar_t* text4);
void CharCliOnTitleValue(uint32_t v1, uint32_t v2);
// The record covers fields 2 to 9, as the texts continue at 10, so it is a block of eight words.
void CharCliOnTitle(uint32_t v1, const uint32_t* record, const wchar_t* text10, const wchar_t* text11);
void CharCliOnNotice246(uint32_t v1, uint32_t v2);
void CharCliOnLocationBits(uint32_t bytes, const uint32_t* words);
void CharCliOnLocationBit(uint32_t v1, uint32_t v2, uint32_t v3);
void CharCliOnValues251(uint32_t v1, uint32_t v2);
void CharCliOnNotice252(const wchar_t* text1, uint32_t v2);

// Tests: every call of the operations above as text ("CharCliOnMorale 5 7"),
// handed to the hook (none: off).
void CharCliAbsentSetTrace(void (*trace)(const char* call));

// The character's mission bit lists: the completed missions and the second
// completed list (words and their count), the two mission masks (0, 1) and
// the unlock bits. None until the mission-bit module is built.
const uint32_t* CharCliGetMissionsCompleted(uint32_t* wordCount);
// The list is returned as a pointer and its length in words comes back through wordCount. Each of
// the two completed lists has its own length, so don't use one for the other.
const uint32_t* CharCliGetMissionsCompletedAlt(uint32_t* wordCount);
// The mask number, 0 or 1, comes first and the mission second. Both have the same type, so a swap
// compiles.
bool            CharCliTestMission(uint32_t mask, uint32_t mission);
bool            CharCliTestUnlock(uint32_t bit);
