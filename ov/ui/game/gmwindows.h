#pragma once
// The services of the game windows (the HUD's panes, the floating windows,
// walking, the help guide, the person windows, the world map, the observer
// windows, the attribute, guild and inventory windows and the floating
// texts) that the game view creates or calls, under their owners' names.
// Until each window is built, its absent form (absent.cpp) is a plain frame
// and its calls log once and do nothing.

#include <cstdint>

#include "engine/frame/frame.h"
#include "engine/gr/gr.h"

// ---- contexts kept with the game UI context ----
void AtContextCreate();
void AtContextDestroy();
void AtContextReset();
void AtGuildContextCreate();
void AtGuildContextDestroy();
void AtGuildContextReset();
void HelpGuideContextCreate();
void HelpGuideContextDestroy();
void HelpGuideContextReset();
void ObContextCreate();
void ObContextDestroy();
void ObContextReset();
void GmPersonContextCreate();
void GmPersonContextDestroy();
void GmPersonContextReset();
// The skill lists' remembered group states.
void SkillListContextClear();

// ---- skill texts ----
// A skill's description in a detail variant (12 or 15).
const wchar_t* GmSkDescribe(uint32_t skill, uint32_t variant);
