#pragma once
// The party windows' frames built so far: the team agent row with its
// status bar and pet commander button, and the party entry that stands for
// another party in a roster's invitation list.

#include <cstdint>

#include "engine/frame/frame.h"

enum : uint32_t {
  // The pet commander's messages the row follows and sends.
  PT_MSG_PET_NUMBER_QUERY     = 0x100001A4,  // {agent, out number}
  PT_MSG_PET_COMMANDER_CLOSE  = 0x100001AA,  // const uint32_t* {agent}
  PT_MSG_PET_COMMANDER_CLOSED = 0x100001AB,  // the agent as the data word
  PT_MSG_PET_COMMANDER_QUERY  = 0x100001AC,  // {agent, out 1 when open}
  PT_MSG_PET_COMMANDER_OPEN   = 0x100001AD,  // const uint32_t* {agent}
  PT_MSG_PET_COMMANDER_OPENED = 0x100001AE,  // the agent as the data word

  PT_NOTIFY_REFILE  = 6,  // a team agent row: its agent became a pet (value: the agent)
  PT_NOTIFY_SELECT  = 7,  // an entry asks for a selection (data: const PartySelection*)
  PT_MSG_SELECTION  = 70,  // to an entry: data const PartySelection*
};

// The team agent row; create parameter: const PartyMsgMinion*.
int PtTeamAgentProc(const FrameMsgHdr* hdr, void* data, void* result);
// Its status bar (the game's status bar, 4 taller above UI scale 1);
// create parameter: the agent.
int PtTeamAgentBarProc(const FrameMsgHdr* hdr, void* data, void* result);
// The numbered check button opening a commander window.
int PtAgentCommanderBtnProc(const FrameMsgHdr* hdr, void* data, void* result);
// Another party in an invitation list (style 0x8000: incoming); create
// parameter: the party id.
int PtPartyEntryProc(const FrameMsgHdr* hdr, void* data, void* result);

// ---- the member entries of a roster ----
enum : uint32_t {
  PT_MSG_HERO_INDEX   = 72,  // to a hero entry: data its index in the owner's entry
  PT_MSG_ASSIST_IS_RIGHT     = 81,  // result: uint32_t
  PT_MSG_ASSIST_SET_RIGHT    = 82,  // data: flag
  PT_MSG_ASSIST_SET_HIGHLIGHT = 83,  // data: flag
};
// A player with the heroes it brought; create parameter: const PartyMsgPlayer*.
int PtPlayerProc(const FrameMsgHdr* hdr, void* data, void* result);
// A hero of a player; create parameter: const PartyMsgHero*.
int PtHeroProc(const FrameMsgHdr* hdr, void* data, void* result);
// A henchman; create parameter: const PartyMsgHenchman*.
int PtHenchmanProc(const FrameMsgHdr* hdr, void* data, void* result);
// The player's called target as a button (32 x 16).
int PtAssistButtonProc(const FrameMsgHdr* hdr, void* data, void* result);
// The local player's list of heroes to add (in an outpost).
int PtAddHeroProc(const FrameMsgHdr* hdr, void* data, void* result);
// The ready menu's button and its entries' icons (create parameter: the
// entry's value; 0 for the button, which shows the current state).
int PtReadyIconProc(const FrameMsgHdr* hdr, void* data, void* result);

// ---- the roster ----
enum : uint32_t {
  PT_ROSTER_MSG_SELECTION = 70,  // result: PartySelection
  PT_ROSTER_MSG_DIRTY     = 71,  // result: uint32_t, the dirty flag, then cleared
  PT_ROSTER_NOTIFY_COUNT  = 6,   // value: 1 the first counted member came, 0 the last went
};
// One party's players (with heroes), henchmen, pets, other team agents
// and, in outposts, invitations; create parameter: the party id (0: own).
int PtRosterProc(const FrameMsgHdr* hdr, void* data, void* result);
