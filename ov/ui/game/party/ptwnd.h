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
