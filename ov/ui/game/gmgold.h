#pragma once
// Money in the game windows: one amount of gold pieces, shown as platinum
// (1,000 gold each) and gold. The rules here need no frame: the amount's
// parts, the purses' limits, affordability and the gold entry's value
// between its limits (typing, spinning, following the purses). The gold
// display and the gold entry controls apply them.

#include <cstdint>

#include "engine/frame/frame.h"

enum : uint32_t {
  GOLD_PER_PLATINUM  = 1000,
  GOLD_CHARACTER_MAX = 100000,   // the most the character carries
  GOLD_STORAGE_MAX   = 1000000,  // the most the storage holds

  // Gold display styles.
  GOLD_STYLE_LEFT           = 0x1000,   // parts laid out from the left edge
  GOLD_STYLE_PLATINUM       = 0x2000,   // platinum shown also when 0
  GOLD_STYLE_NO_DRAG        = 0x4000,   // the coins cannot be dragged
  GOLD_STYLE_CHARACTER      = 0x8000,   // shows the character's gold
  GOLD_STYLE_STORAGE        = 0x10000,  // shows the storage's gold
  GOLD_STYLE_AFFORD         = 0x20000,  // coloured by the character's gold
  GOLD_STYLE_AFFORD_ACCOUNT = 0x40000,  // coloured by character's plus storage's gold
  GOLD_STYLE_GOLD_ONLY      = 0x80000,  // the whole amount as gold, with a label

  // Gold entry styles (the purse the amount comes from).
  GOLD_EDIT_DEPOSIT  = 0x1000,  // character's gold into storage
  GOLD_EDIT_WITHDRAW = 0x2000,  // storage gold to the character
  GOLD_EDIT_SPEND    = 0x4000,  // the character's gold

  GOLD_COLOR_NORMAL     = 0xFFFFEAB8,
  GOLD_COLOR_UNAFFORDED = 0xFFFC423B,

  // The gold entry's notifications to its parent.
  GOLD_NOTIFY_VALUE   = 6,  // {value}
  GOLD_NOTIFY_MAXIMUM = 7,  // {maximum}: the purses changed
  GOLD_NOTIFY_BELOW   = 8,  // the maximum fell below the minimum
};

// The parts an amount shows as.
struct GmGoldParts {
  uint32_t platinum;
  uint32_t gold;
  bool     showPlatinum;
};
GmGoldParts GmGoldGetParts(uint32_t amount, uint32_t style);

// The most gold the character can move into storage, and the most it can
// take out of it, for the given purses; the two without arguments read the
// item client's purses.
uint32_t GmGoldDepositMax(uint32_t characterGold, uint32_t storageGold);
uint32_t GmGoldWithdrawMax(uint32_t characterGold, uint32_t storageGold);
uint32_t GmGoldGetDepositMax();
uint32_t GmGoldGetWithdrawMax();
// The item client's purses; both 0 while there is no inventory.
void     GmGoldGetPurses(uint32_t* characterGold, uint32_t* storageGold);

// Whether the money available pays the amount: the character's gold, or
// with the account also the storage's (summed without overflow).
bool     GmGoldCanAfford(uint32_t amount, uint32_t characterGold, uint32_t storageGold, bool withAccount);
// The colour of an amount under an affordability style (the normal colour
// without one).
uint32_t GmGoldAmountColor(uint32_t amount, uint32_t style, uint32_t characterGold, uint32_t storageGold);

// The gold entry's value and limits.
struct GmGoldEntry {
  uint32_t value;
  uint32_t maximum;
  uint32_t minimum;
};
enum GmGoldBox : uint32_t { GOLD_BOX_GOLD, GOLD_BOX_PLATINUM };

// The value clamped to the limits (the minimum wins over a lower maximum).
uint32_t GmGoldEntryClamp(const GmGoldEntry& entry, uint32_t value);
// A number typed into a box (decimal; parsed and combined in 64 bits). True
// when the candidate lies in the limits and became the value; false when
// it was refused (the value stays, both boxes are written again).
bool     GmGoldEntryType(GmGoldEntry* entry, GmGoldBox box, const wchar_t* text);
// A spinner step (gold 1, platinum 1,000); true when the value changed.
bool     GmGoldEntrySpin(GmGoldEntry* entry, GmGoldBox box, bool up);
// The maximum the purses allow for an entry style; false for none.
bool     GmGoldEntryPurseMax(uint32_t style, uint32_t characterGold, uint32_t storageGold, uint32_t* maximum);
// Following the purses: a new maximum. Returns the notifications due as
// bits (1 << GOLD_NOTIFY_*), none when the maximum did not change.
uint32_t GmGoldEntryFollow(GmGoldEntry* entry, uint32_t maximum);

// ---- the gold entry's frame (form "GmGoldEdit") ----

enum : uint32_t {
  GOLD_EDIT_MSG_FOLLOW      = 70,  // data: on (a word)
  GOLD_EDIT_MSG_GET_VALUE   = 71,  // result: uint32_t
  GOLD_EDIT_MSG_GET_MAXIMUM = 72,  // result: uint32_t
  GOLD_EDIT_MSG_SET_VALUE   = 73,  // data: the value (a word), clamped
  GOLD_EDIT_MSG_SET_TO_MAX  = 74,
  GOLD_EDIT_MSG_SET_MAXIMUM = 75,  // data: the maximum (a word)
  GOLD_EDIT_MSG_SET_MINIMUM = 76,  // data: the minimum (a word)
  GOLD_ART_COINS            = 122674,  // platinum and gold coins, 32 x 32 each
  UI_MSG_GOLD_CHANGED         = 0x100000EA,  // {.., character's gold}
  UI_MSG_STORAGE_GOLD_CHANGED = 0x100000EB,  // {.., storage's gold}
};
// Platinum and gold boxes with spinners and coins; the value stays within
// its limits; typing, spinning and the purses notify the parent (6 value,
// 7 maximum, 8 the maximum below the minimum). The parent may destroy the
// entry while it hears: nothing further is notified then.
int GmGoldEditProc(const FrameMsgHdr* hdr, void* data, void* result);

// ---- the gold amount dialog (form "GmGoldSplit") ----
// The create parameter: the prompt and the OK button's coded texts.
struct GmGoldSplitParam {
  const wchar_t* prompt;
  const wchar_t* okCaption;
};
enum : uint32_t {
  GOLD_SPLIT_NOTIFY_OK = 6,  // value: the amount
};
// A prompt, a gold entry following the purse the dialog's style names
// (0x1000 deposit, 0x2000 withdrawal, else the character's gold), Max, OK
// and Cancel. OK tells the owner the amount; the dialog closes by itself,
// once the entry's notification has returned, when nothing can be moved.
int GmGoldSplitProc(const FrameMsgHdr* hdr, void* data, void* result);

// ---- the gold display ----
enum : uint32_t {
  GOLD_MSG_SET_AMOUNT = 70,  // data: the amount (a word)
  GOLD_TEXT_NUMBER    = 4,
  GOLD_TEXT_LABEL     = 31685,
  GOLD_COIN_MAX       = 32,  // a coin's largest size
  GOLD_PART_GAP       = 4,   // between the gold and the platinum parts
};
// An amount as platinum and gold with their coins (or, with
// GOLD_STYLE_GOLD_ONLY, as gold with a label), a purse it follows or a
// price coloured by what the player can afford.
int GmGoldProc(const FrameMsgHdr* hdr, void* data, void* result);
enum : uint32_t {
  GOLD_NOTIFY_DRAG_END   = 6,       // value: the drop target's answer
  GOLD_COIN_DRAG_CHARACTER = 0x1000,  // coin style: drags the character's gold
  GOLD_COIN_DRAG_STORAGE   = 0x2000,  // coin style: drags the storage's gold
  GOLD_DRAG_CHARACTER    = 3,       // drag kinds, no data: the target decides the amount
  GOLD_DRAG_STORAGE      = 4,
};
// A coin of the display (create parameter: the image index); with a drag
// style a press begins a drag of its purse's gold while the purse holds
// some, and it tells its parent the answer when the drag ends.
int GmGoldCoinProc(const FrameMsgHdr* hdr, void* data, void* result);
// The coins' image list (platinum 0, gold 1), shared by its users.
void GmGoldCoinsAcquire();
void GmGoldCoinsRelease();
HFrameImageList GmGoldCoins();
