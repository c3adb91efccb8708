#pragma once
// The frames of the party search window, the battle guide and the minion
// roster besides the game view's windows themselves (GmPartySearchProc,
// GmPartyBattleProc and GmPartyMinionsProc in gmwindows.h).

#include <cstdint>

#include "engine/frame/frame.h"

enum : uint32_t {
  // The minion roster.
  PT_MINIONS_MSG_SELECTION = 70,  // result: PartySelection
  PT_MINIONS_MSG_CHANGED   = 71,  // result: uint32_t, then cleared

  // A battle item's double click, after its selection notification.
  PT_BATTLE_ITEM_NOTIFY_DOUBLE = 8,
};

// The minion roster of a party; create parameter: the party id (0: own).
// Style 0x1000 lists only agents whose monster flags hold 0x400.
int PtMinionRosterProc(const FrameMsgHdr* hdr, void* data, void* result);
// A battle of the battle guide; create parameter: the battle's id.
int PtBattleItemProc(const FrameMsgHdr* hdr, void* data, void* result);
