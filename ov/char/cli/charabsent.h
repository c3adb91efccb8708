#pragma once
// Operations of the character client's later modules that the built ones
// call; until those modules are built they log once and do nothing.

#include <cstdint>

#include "engine/agent/agent.h"

struct CharCliChar;

// Operations of the incoming character messages whose modules are not
// built yet (arguments as the messages give them).
void CharCliOnQuestUpdate(uint32_t v1, const PathPoint& position, uint32_t v4, uint32_t v5, const wchar_t* text6, const wchar_t* text7, const wchar_t* text8, uint32_t v9);
void CharCliOnQuestFinished(uint32_t v1);
void CharCliOnFinishedQuests(uint32_t bytes, const uint32_t* words);
void CharCliOnQuestTexts(uint32_t v1, const wchar_t* text2, const wchar_t* text3);
void CharCliOnQuestMarkerMoved(uint32_t v1, const PathPoint& position, uint32_t v4);
void CharCliOnQuestNotice(uint32_t v1, uint32_t v2, uint32_t v3);
void CharCliOnQuestAdd(uint32_t v1, uint32_t v2, const wchar_t* text3, const wchar_t* text4, const wchar_t* text5, uint32_t v6);
void CharCliOnQuestMarker(uint32_t v1, const PathPoint& position, uint32_t v4);
void CharCliOnQuestRemove(uint32_t v1);
void CharCliOnQuestActivate(uint32_t v1, const PathPoint& position, uint32_t v4);
void CharCliOnQuestText2(uint32_t v1, const wchar_t* text2);
void CharCliOnAccumValues(uint32_t count, const uint32_t* words);
void CharCliOnAccumDone(uint32_t v1);
void CharCliOnAccumPairsDone(uint32_t v1);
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
void CharCliOnAccumValuesTo(bool both, uint32_t count, const uint32_t* words);
void CharCliOnAccumBothDone(uint32_t v1);

// Tests: every call of the operations above as text ("CharCliOnMorale 5 7"),
// handed to the hook (none: off).
void CharCliAbsentSetTrace(void (*trace)(const char* call));
