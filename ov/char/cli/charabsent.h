#pragma once
// Operations of the character client's later modules that the built ones
// call; until those modules are built they log once and do nothing.

#include <cstdint>

#include "engine/agent/agent.h"

struct CharCliChar;

// Operations of the incoming character messages whose modules are not
// built yet (arguments as the messages give them).
void CharCliOnSkillsNotice();

// Tests: every call of the operations above as text ("CharCliOnMorale 5 7"),
// handed to the hook (none: off).
void CharCliAbsentSetTrace(void (*trace)(const char* call));
