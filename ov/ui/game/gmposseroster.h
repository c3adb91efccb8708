#pragma once
// The posse roster's rules that need no frame: its places (the player's and
// the heroes' dolls, padded with placeholders to eight), the dolls' size,
// the roster's agents and selection, and the selection all rosters share;
// and the profession text of the agent name plate.

#include <cstdint>

enum : uint32_t {
  POSSE_PLACES         = 8,
  POSSE_DOLL_WIDTH_MAX = 45,
  POSSE_AGENT_TERM     = 0x1000000,  // agent ids stay below (doll child codes)
  POSSE_AGENTS_MAX     = 32,
};

// The placeholders beside a number of agent dolls.
uint32_t GmPosseRosterPlaceholders(uint32_t dolls);
// A doll's width for the available width and the number of places (the
// height is 1.5 times it).
uint32_t GmPosseRosterDollWidth(int32_t available, uint32_t places);

struct GmPosseRosterAgents {
  uint32_t agent[POSSE_AGENTS_MAX];
  uint32_t count;
  uint32_t selected;  // 0: none yet
};
// Adds an agent's doll; false (logged) for 0, an id of POSSE_AGENT_TERM or
// more, one already there or a full roster.
bool GmPosseRosterAdd(GmPosseRosterAgents* roster, uint32_t agent);
// A hero left: its doll goes; the selection falls back to the controlled
// agent when it was selected. False when the agent has no doll.
bool GmPosseRosterRemove(GmPosseRosterAgents* roster, uint32_t agent, uint32_t controlled);
// The dolls again: the player's, then the heroes'; a selection without a
// doll becomes the player's.
void GmPosseRosterBuild(GmPosseRosterAgents* roster, uint32_t player, const uint32_t* heroes, uint32_t heroCount);
// Selects an agent; true when another agent was selected before (the
// parent is told).
bool GmPosseRosterSelect(GmPosseRosterAgents* roster, uint32_t agent);

// The selection every roster shares: the first roster takes the controlled
// agent (0 while there is none: observing, between maps), the last one
// gone forgets it.
void     GmPosseSharedAttach(uint32_t controlled);
void     GmPosseSharedDetach();
uint32_t GmPosseSharedGet();
// True when it changed (the rosters are told).
bool     GmPosseSharedSet(uint32_t agent);

// The name plate's profession text: text 826 with both abbreviations, 825
// with the primary's, 705 with the level alone, the empty text 1 without
// anything; the level (-1: none) as parameter 1.
struct GmProfessionTextParts {
  uint32_t textId;
  uint32_t primary;    // parameter 10's profession, 0: none
  uint32_t secondary;  // parameter 11's profession, 0: none
  int32_t  level;      // -1: none
};
GmProfessionTextParts GmProfessionTextChoose(uint32_t primary, uint32_t secondary, int32_t level);

// The profession text as coded text: abbreviations of the professions
// (parameters 10 and 11) and the level (parameter 1; -1: none); and an
// agent's, from the agent view (no level when it reported none, or when
// `withLevel` is false).
const wchar_t* GmProfessionText(uint32_t primary, uint32_t secondary, int32_t level);
const wchar_t* GmAgentProfessionText(uint32_t agent, bool withLevel);

// ---- the agent name plate's frame ----
#include "engine/frame/frame.h"

enum : uint32_t {
  NAME_PLATE_STYLE_NO_LEVEL  = 0x1000,
  NAME_PLATE_STYLE_NO_NAME   = 0x2000,
  NAME_PLATE_STYLE_HALF      = 0x4000,  // half opacity
  NAME_PLATE_STYLE_CHARACTER = 0x8000,  // any agent is taken for a character

  NAME_PLATE_MSG_AGENT       = 70,  // data: the agent itself
  NAME_PLATE_MSG_COLOR       = 71,  // data: the ARGB colour itself, for both texts
  NAME_PLATE_MSG_UPDATES     = 72,  // data: on (a word); off freezes the texts
  NAME_PLATE_MSG_EFFECTS     = 73,  // data: the text effects itself, for both texts
  NAME_PLATE_MSG_PLAYER      = 74,  // data: the player itself
  NAME_PLATE_MSG_NAME        = 75,  // data: a coded text
  NAME_PLATE_MSG_PROFESSIONS = 76,  // data: const uint32_t[3] {primary, secondary, level (-1: none)}

  NAME_PLATE_CHILD_NAME       = 0,
  NAME_PLATE_CHILD_PROFESSION = 1,
  NAME_PLATE_GAP              = 6,
};
// An agent's or player's name beside its professions' abbreviations and
// level, following the agent's changes unless frozen.
int GmAgentNamePlateProc(const FrameMsgHdr* hdr, void* data, void* result);

// ---- the posse roster's frame ----
enum : uint32_t {
  POSSE_MSG_GET_SELECTED = 70,  // result: uint32_t (0: none yet)
  POSSE_MSG_SELECT       = 71,  // data: the agent itself
  POSSE_NOTIFY_SELECTED  = 6,   // value: the agent now selected
  POSSE_CHILD_DOLL_FIRST = 0x1000000,  // + agent; placeholders 0 to 7
  POSSE_COLOR_NORMAL      = 0xFF100060,
  POSSE_COLOR_SELECTED    = 0xFFF0D050,
  POSSE_COLOR_PLACEHOLDER = 0xFF000000,
  UI_MSG_POSSE_SELECTED   = 0x100001B0,  // {agent}: the rosters' shared selection changed
};
// A row of small dolls, the player's and his heroes', padded to eight
// places, from which the player picks the agent a window shows; the choice
// is shared by every roster.
int GmPosseRosterProc(const FrameMsgHdr* hdr, void* data, void* result);
