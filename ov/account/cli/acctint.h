#pragma once
// The account client's context (property slot PROP_SLOT_ACCOUNT) and its
// bit lists, shared by the client's files.

#include <cstdint>

#include "base/rtl/array.h"
#include "ov/account/acctcli.h"

struct AccountTemplateStore;

struct AccountCliUnlockEntry {
  uint32_t unlock;
  uint32_t first;  // index of the first value
  uint32_t count;  // values
};

enum : uint32_t {
  ACCOUNT_CLI_FLAG_UNLOCKS_READY = 0x1,  // an unlock batch has been committed
};

struct AccountCliContext {
  CArray<AccountCliFeature>     features;    // sorted by id
  CArray<AccountCliPromotion>   promotions;  // arrival order; the first one runs
  CArray<uint32_t>              accountFlags;
  CArray<uint32_t>              unlockValues;
  CArray<AccountCliUnlockEntry> unlockEntries;  // sorted by unlock id
  CArray<uint32_t>              unlockBits;
  CArray<uint32_t>              pendingValues;
  CArray<AccountCliUnlockEntry> pendingEntries;  // one per unlock, arrival order
  CArray<uint32_t>              pendingBits;
  CArray<uint32_t>              unlockedSkills;
  uint32_t                      flags = 0;
  AccountTemplateStore*         templates = nullptr;  // accttemplate.cpp
};

AccountCliContext* AccountCliGetContext();

// Bit lists: bit n is bit n % 32 of word n / 32. Setting grows the list;
// clearing drops trailing zero words; bits beyond the end read as clear.
void AccountCliBitSet(CArray<uint32_t>* bits, uint32_t bit);
void AccountCliBitClear(CArray<uint32_t>* bits, uint32_t bit);
bool AccountCliBitTest(const CArray<uint32_t>& bits, uint32_t bit);
