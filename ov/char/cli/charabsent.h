#pragma once
// Operations of the character client's later modules that the built ones
// call; until those modules are built they log once and do nothing.

#include <cstdint>

#include "engine/agent/agent.h"

struct CharCliChar;

// Operations of the incoming character messages whose modules are not
// built yet (arguments as the messages give them).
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
