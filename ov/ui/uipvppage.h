#pragma once
// The page on which the player chooses the kind of a new character: a
// roleplaying character or one made ready for player-versus-player play,
// two cards of a card selector with "Back" and "Next".
#include <cstdint>

#include "engine/frame/frame.h"

// Child codes.
enum : int32_t {
  UI_PVP_PAGE_TITLE = 1,
  UI_PVP_PAGE_CARDS = 2,
  UI_PVP_PAGE_BACK  = 3,
  UI_PVP_PAGE_NEXT  = 4,
};

// Notifications to the parent.
enum : uint32_t {
  UI_PVP_PAGE_NOTIFY_BACK   = 6,  // the page has disabled itself
  UI_PVP_PAGE_NOTIFY_CHOSEN = 7,  // value: 0 roleplaying, 1 PvP
};

enum : uint32_t {
  UI_PVP_CHOICE_ROLEPLAYING = 0,
  UI_PVP_CHOICE_PVP         = 1,
};

int UiPvpPvmPageProc(const FrameMsgHdr* hdr, void* data, void* result);
