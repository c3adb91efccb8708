#pragma once
// The account client: what the game server tells about the account as a
// whole (features, timed promotions, PvP unlocks, unlocked skills, account
// flags), kept in property slot PROP_SLOT_ACCOUNT and filled by the account
// messages of the game channel (ids 15 to 29). Game thread only.

#include <cstdint>

#include "base/rtl/array.h"
#include "ov/const/const.h"

// UI messages the account client broadcasts.
enum : uint32_t {
  UI_MSG_ACCOUNT_FEATURE          = 0x10000001,  // {feature id, granted, used}
  UI_MSG_ACCOUNT_FLAG_CLEARED     = 0x100000a5,  // {bit index}
  UI_MSG_ACCOUNT_UNLOCK_DELETED   = 0x100000a6,  // {unlock id}
  UI_MSG_ACCOUNT_SKILL_LOCKED     = 0x100000a7,  // {skill id}
  UI_MSG_ACCOUNT_FLAG_SET         = 0x100000bc,  // {bit index, a, b, c}
  UI_MSG_ACCOUNT_FLAGS_REPLACED   = 0x100000bd,  // no data
  UI_MSG_ACCOUNT_UNLOCK_SET       = 0x100000be,  // AccountCliUnlockNotice
  UI_MSG_ACCOUNT_SKILL_UNLOCKED   = 0x100000c1,  // {skill id, 0}
  UI_MSG_ACCOUNT_SKILLS_REPLACED  = 0x100000c2,  // no data
  UI_MSG_ACCOUNT_TEXT             = 0x100000c4,  // data: the text (const wchar_t*)
  UI_MSG_ACCOUNT_UNLOCKS_READY    = 0x100000fa,  // no data
  UI_MSG_ACCOUNT_PROMOTION_ENDED  = 0x10000144,  // {type}
  UI_MSG_ACCOUNT_PROMOTION_STARTED = 0x10000145,  // {type, remaining, expires in, expiry}
  UI_MSG_ACCOUNT_PROMOTION_WARNING = 0x10000146,  // {type, remaining, 0}
};

enum : uint32_t {
  ACCOUNT_PROMOTION_WARNINGS = 6,
};

struct AccountCliFeature {
  uint32_t id;
  uint32_t granted;
  uint32_t used;
};
struct AccountCliPromotion {
  uint32_t type;
  uint32_t duration;  // seconds
  uint32_t end;       // TimeGetSeconds
  uint32_t expiry;    // TimeGetSeconds
  uint32_t warned;    // bit i: warning threshold i passed
};
static_assert(sizeof(AccountCliFeature) == 12, "feature entry");
static_assert(sizeof(AccountCliPromotion) == 20, "promotion entry");

// Payload of UI_MSG_ACCOUNT_UNLOCK_SET.
struct AccountCliUnlockNotice {
  uint32_t       unlock;
  const wchar_t* name;
  const wchar_t* description;
  uint32_t       rowWord;  // the first word of the unlock's PvP table row
};

// The amount of an account feature granted; 0 when absent.
uint32_t AccountCliGetFeatureCount(uint32_t feature);
// The amount still available (granted minus used); 0 when none or absent.
uint32_t AccountCliGetFeatureUnused(uint32_t feature);
// The type of the running promotion, ACCOUNT_PROMOTIONS (ov/const) when none.
uint32_t AccountCliPromotionGetCurrent();
// The display texts of a PvP unlock, from the account's values when it holds
// the unlock, else from the unlock table (item client's unlock name).
void     AccountCliUnlockGet(uint32_t unlock, uint32_t flags, const wchar_t** outName,
                             const wchar_t** outDescription);
// The committed unlock bits (bit n: unlock n) and the unlocked skills (bit n:
// skill n); read only, valid until the next account message.
void     AccountCliUnlockGetBits(const CArray<uint32_t>** bits);
bool     AccountCliUnlockIsReady();
void     AccountCliGetUnlockedSkills(const CArray<uint32_t>** bits);

// The handler of the account messages and their registration on the game
// channel.
uint32_t AccountCliHandleMessage(const void* msg, void* param);
void     AccountCliMsgRegister();

// The game connection's hooks, called by the mission client: a connect
// notice (no effect) and the reset at the connection's end (features,
// promotions and a pending unlock batch start over).
void AccountCliGameConnected();
void AccountCliReset();
