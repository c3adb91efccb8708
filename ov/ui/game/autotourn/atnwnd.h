#pragma once
// The tournament window's frames: messages between the window, its panes
// and their parts, and the frame procedures the two panes share.
#include <cstdint>

#include "engine/frame/frame.h"
#include "ov/ui/game/autotourn/atn.h"

enum : uint32_t {
  // The window.
  ATN_WND_MSG_SHOW_TOURNAMENT = 70,  // data: const uint32_t* {tournament id}
  ATN_UI_ENTRIES_CHANGED      = 0x10000114,
  ATN_UI_TOURNAMENTS_CHANGED  = 0x1000015B,
  ATN_UI_PARTIES_ARRIVED      = 0x1000015C,  // data: {tournament id, instance}
  ATN_UI_QUERY_SHOWN          = 0x10000186,  // result: uint32_t set to 1
  ATN_UI_SHOWN                = 0x10000188,  // data: uint32_t, 1 opened, 0 closed
  ATN_TIMER_REQUEST           = 0,
  // The list pane and the tournament list.
  ATN_LIST_MSG_REBUILD = 70, ATN_LIST_MSG_MARKERS = 71,
  ATN_LIST_NOTIFY_CLOSE = 6, ATN_LIST_NOTIFY_VIEW = 7,         // the pane's, value: tournament id
  ATN_TLIST_NOTIFY_ACTIVATED = 6, ATN_TLIST_NOTIFY_SELECTION = 7,  // value: tournament id or 0
  // A tournament row.
  ATN_ROW_MSG_RECORD = 89,   // data: const AtnTourn*
  ATN_ROW_MSG_ENTERED = 90,  // data: boolean
  ATN_ROW_MSG_GET_RECORD = 91,  // result: AtnTourn
  ATN_ROW_NOTIFY_SELECT = 7, ATN_ROW_NOTIFY_DOUBLE = 9,
  // The detail pane.
  ATN_DETAIL_MSG_REFRESH = 70, ATN_DETAIL_MSG_SET = 71,  // data: tournament id
  // The parties pane.
  ATN_PARTIES_MSG_BACK_SHOWN = 70, ATN_PARTIES_MSG_REFRESH = 71, ATN_PARTIES_MSG_INSTANCE = 72,
  ATN_PARTIES_MSG_ORDER = 73, ATN_PARTIES_MSG_STATE = 74, ATN_PARTIES_MSG_TOURNAMENT = 75,
  ATN_PARTIES_NOTIFY_BACK = 6, ATN_PARTIES_NOTIFY_CLOSE = 7, ATN_PARTIES_NOTIFY_INSTANCE = 8,
  ATN_PARTIES_NOTIFY_ORDER = 9,
  // The party list, its categories and rows.
  ATN_PLIST_MSG_REFRESH = 70, ATN_PLIST_MSG_SET = 71, ATN_PLIST_MSG_ORDER = 72,
  ATN_HEADER_MSG_TYPE = 70,
  ATN_CATEGORY_MSG_ROW = 71, ATN_CATEGORY_MSG_CLEAR = 72, ATN_CATEGORY_MSG_SET = 73,
  ATN_PROW_MSG_SET = 70,
  ATN_PROW_MSG_GET_MODE = 71,  // result: uint32_t
};

// Message 71 of the party list: the tournament and the instance.
struct AtnPartyListSet {
  uint32_t tournamentId, instance;
};
// Message 73 of a category.
struct AtnCategorySet {
  uint32_t category, state;
};
// A row message: to a category (71), then to the new row (70).
struct AtnRowMsg {
  uint32_t        category, state, mode;
  const AtnParty* party;
};

// Keeps a margins rectangle valid in a window too small for its parts.
inline void AtnClampRect(MathRect* m) {
  if (m->x1 < m->x0)
    m->x1 = m->x0;
  if (m->y1 < m->y0)
    m->y1 = m->y0;
}

// The tournament record of an id in the windows' terms; false when the
// mission client has none.
bool AtnGetTournament(uint32_t tournamentId, AtnTourn* out);

int AtnListPaneProc(const FrameMsgHdr* hdr, void* data, void* result);
int AtnTournamentListProc(const FrameMsgHdr* hdr, void* data, void* result);
int AtnTournamentRowProc(const FrameMsgHdr* hdr, void* data, void* result);
int AtnTournamentDetailProc(const FrameMsgHdr* hdr, void* data, void* result);
int AtnViewPartiesProc(const FrameMsgHdr* hdr, void* data, void* result);
int AtnOrderMenuItemProc(const FrameMsgHdr* hdr, void* data, void* result);
int AtnPartyListProc(const FrameMsgHdr* hdr, void* data, void* result);
int AtnPartyHeaderProc(const FrameMsgHdr* hdr, void* data, void* result);
int AtnPartyCategoryProc(const FrameMsgHdr* hdr, void* data, void* result);
int AtnPartyRowProc(const FrameMsgHdr* hdr, void* data, void* result);
