#pragma once
// The item removal confirmation: a small dialog asking the player to confirm
// an action that takes an item away, for one of ten reasons.

#include <cstdint>

#include "engine/frame/frame.h"

constexpr uint32_t MARKETPLACE_CONFIRM_REMOVAL_REASONS = 10;

struct MarpConfirmRemovalParam {
  uint32_t targetItemId;  // must not be 0
  uint32_t namedItemId;   // 0: the target item
  uint32_t removalReason;  // below MARKETPLACE_CONFIRM_REMOVAL_REASONS
};

enum : uint32_t {
  MARP_MSG_GET_ITEM      = 70,  // result: uint32_t
  MARP_MSG_GET_AGENT     = 71,  // result: uint32_t; it must have been set
  MARP_MSG_GET_SLOT      = 72,  // result: uint32_t[2]; it must have been set
  MARP_MSG_SET_AGENT     = 73,  // data: the agent id
  MARP_MSG_SET_SLOT      = 74,  // data: const uint32_t[2]
  MARP_NOTIFY_CONFIRMED  = 6,   // value: the target item id
  MARP_NOTIFY_CANCELLED  = 7,   // value: the target item id
};

// The text id of a reason's message; 0 for reason 1 (none) and beyond.
uint32_t MarpConfirmRemovalText(uint32_t reason);
int      MarpConfirmRemovalProc(const FrameMsgHdr* hdr, void* data, void* result);
