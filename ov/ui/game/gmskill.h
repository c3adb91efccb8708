#pragma once
// Declared here for callers; built with the game view's skill texts.
#include <cstdint>

// The coded description of a skill: full (concise false) or concise.
const wchar_t* GmSkillGetDescription(uint32_t skill, bool concise);
