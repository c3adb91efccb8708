#pragma once
// The skill monitor (the skills the selected agent uses, one pane per agent
// that used one) and the skill warm-up (the player's own activations of
// 1.5 s or longer as progress bars). Rules that need no frame and the frame
// procedures (GmSkillMonitorProc and GmSkillWarmupProc in gmwindows.h).
#include <cstdint>

#include "engine/frame/frame.h"

enum : uint32_t {
  GM_SKMON_CHILD_AGENT_FIRST   = 0x1000000,  // + agent id
  GM_SKMON_AGENTS              = 0xFFFFFF,   // agent ids below
  GM_SKMON_CHILD_INSTANT_FIRST = 0x1000000,
  GM_SKMON_CHILD_INSTANT_TERM  = 0x1FFFFFF,
  GM_SKMON_CHILD_WARMUP_FIRST  = 0x2000000,
  GM_SKMON_CHILD_WARMUP_TERM   = 0x2FFFFFF,
  GM_SKWARMUP_CHILD_FIRST      = 0x1000000,
  GM_SKWARMUP_CHILD_TERM       = 0x1FFFFFF,
  // Skill-use notifications {agent, skill, ...}.
  GM_UI_MSG_SKILL_USE_DONE        = 0x10000024,
  GM_UI_MSG_SKILL_USE_INSTANT     = 0x10000025,
  GM_UI_MSG_SKILL_USE_INTERRUPTED = 0x10000026,
  GM_UI_MSG_SKILL_USE_START       = 0x10000027,  // + activation seconds (float)
};
struct GmSkillUseMsg {
  uint32_t agent, skill;
  float    activation;  // GM_UI_MSG_SKILL_USE_START only
};
inline constexpr float GM_SKWARMUP_MIN_SECONDS = 1.5f;
inline constexpr float GM_SKMON_MAX_SECONDS    = 3600.0f;

// The next child code of a range [first, term): the top wraps to first.
uint32_t GmSkMonitorNextCode(uint32_t code, uint32_t first, uint32_t term);
// An activation time from the server kept within 0..3600 s; false for one
// that is no number (the notification is then ignored).
bool GmSkMonitorActivation(float seconds, float* out);
// Whether the warm-up shows an activation of that many seconds.
bool GmSkWarmupShows(float seconds);
// The warm-up's height for the available size.
float GmSkWarmupHeight(float width, float height);
// A pane's child position: instant skills half the pane size right and
// down from the warm-ups.
void GmSkMonitorChildOrigin(bool instant, float width, float height, float* x, float* y);

int GmSkillMonitorAgentProc(const FrameMsgHdr* hdr, void* data, void* result);
