#pragma once
// The feats board (GmFeatBoardProc in gmwindows.h) and its page: the board
// follows the mission client's feats messages and asks for the shown page.

#include <cstdint>

#include "engine/frame/frame.h"

enum : uint32_t {
  UI_MSG_FEAT_SET = 0x10000042,  // {agent, set}: show that set of feats
  // A page: add an entry (data: const MissionCliFeatEntry*), clear.
  FEAT_PAGE_MSG_ADD   = 70,
  FEAT_PAGE_MSG_CLEAR = 71,
};
// Create parameter: the feat type.
int FeatPageProc(const FrameMsgHdr* hdr, void* data, void* result);
// The detail tip; create parameter {set, type, index of the entry}.
struct FeatDetailParam {
  uint32_t set, type, index;
};
int FeatDetailProc(const FrameMsgHdr* hdr, void* data, void* result);
