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
};

// The minion roster of a party; create parameter: the party id (0: own).
// Style 0x1000 lists only agents whose monster flags hold 0x400.
int PtMinionRosterProc(const FrameMsgHdr* hdr, void* data, void* result);
// A battle of the battle guide; create parameter: the battle's id.
int PtBattleItemProc(const FrameMsgHdr* hdr, void* data, void* result);

// ---- the party search ----
enum : uint32_t {
  // Items of the lists: deselect and select (the selectable list's own).
  PT_SEARCH_ITEM_MSG_DESELECT = 70,
  PT_SEARCH_ITEM_MSG_SELECT   = 71,
  // Notifications of items, categories and lists: a selection (value: the
  // id, 0 cleared) and a double click.
  PT_SEARCH_NOTIFY_DOUBLE = 6,
  PT_SEARCH_NOTIFY_SELECT = 7,
  PT_SEARCH_ITEM_NOTIFY_DOUBLE = 8,

  // An advertised party's entry.
  PT_SEARCH_ENTRY_MSG_COUNTS    = 72,
  PT_SEARCH_ENTRY_MSG_REFRESH   = 74,
  PT_SEARCH_ENTRY_MSG_MARKS     = 75,  // data: const uint32_t[4] {id, 0, value, mask}
  PT_SEARCH_ENTRY_MSG_CHANGED   = 76,  // data: const uint32_t* bits (1 counts, 2 description, 0 all)
  PT_SEARCH_ENTRY_MSG_GET_MARKS = 77,  // result: uint32_t

  // A category.
  PT_SEARCH_CAT_MSG_ADD      = 70,  // data: const uint32_t* search id
  PT_SEARCH_CAT_MSG_FILL     = 71,
  PT_SEARCH_CAT_MSG_CHOOSE   = 72,  // the own advertisement's id (0 none)
  PT_SEARCH_CAT_MSG_OWN_SIZE = 73,
  PT_SEARCH_CAT_MSG_FILLED   = 74,
  PT_SEARCH_CAT_MSG_SHOWN    = 75,  // result: uint32_t
  PT_SEARCH_CAT_MSG_REMOVE   = 76,  // result: uint32_t, 1 when held
  PT_SEARCH_CAT_MSG_FIRST    = 77,  // result: uint32_t, the first shown id, selected
  PT_SEARCH_CAT_MSG_MARK     = 78,  // data: const uint32_t[3] {id, set, clear mask}
  PT_SEARCH_CAT_MSG_SELECT   = 79,
  PT_SEARCH_CAT_MSG_MODE     = 80,
  PT_SEARCH_CAT_MSG_REFILTER = 81,
  PT_SEARCH_CAT_MSG_CHANGED  = 82,  // data: const uint32_t[2] {id, change bits}; result: held

  // Hero and henchman entries.
  PT_SEARCH_MEMBER_MSG_IN_PARTY     = 73,  // data: const uint32_t* flag
  PT_SEARCH_MEMBER_MSG_GET_IN_PARTY = 74,  // result: uint32_t

  // The three lists (pages of the window).
  PT_SEARCH_LIST_MSG_SELECTION = 70,  // result: uint32_t id, 0 none
  PT_SEARCH_LIST_MSG_OWN_SIZE  = 71,  // data: const uint32_t* size
  PT_SEARCH_LIST_MSG_REFILTER  = 72,
};

// An advertised party; create parameter: its search id. Style 0x1000: the
// tool-tip form.
int PtSearchPartyProc(const FrameMsgHdr* hdr, void* data, void* result);
// The advertisements of one search type; create parameter: the type.
int PtSearchPartyCategoryProc(const FrameMsgHdr* hdr, void* data, void* result);
// A hero of the pool (create parameter: the hero id) and an available
// henchman (the agent).
int PtSearchHeroProc(const FrameMsgHdr* hdr, void* data, void* result);
int PtSearchHenchmanProc(const FrameMsgHdr* hdr, void* data, void* result);
// The pages: parties by category with their column captions, heroes, henchmen.
int PtSearchColumnsProc(const FrameMsgHdr* hdr, void* data, void* result);
int PtSearchPartyListProc(const FrameMsgHdr* hdr, void* data, void* result);
int PtSearchHeroListProc(const FrameMsgHdr* hdr, void* data, void* result);
int PtSearchHenchmanListProc(const FrameMsgHdr* hdr, void* data, void* result);
// The description box and search type list of the window.
int PtSearchDescriptionProc(const FrameMsgHdr* hdr, void* data, void* result);

// An item's left press: notification 7 (select), then 8 when it is the
// second of a double click; and its hover passed to its selection
// highlight (child `highlight`).
void PtSearchItemPressed(FrameId frame, const FrameMouseMsg* press);
void PtSearchItemHover(FrameId frame, int32_t highlight, uint32_t entered);
// The tool tip's side of a search entry placed at its new rectangle: left
// of it right of the screen's middle, else right of it.
void PtSearchTipSide(FrameId frame, const FrameMovedRecord& placed);
