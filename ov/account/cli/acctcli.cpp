// The account client: its context in property slot 10 and the handler of the
// account messages. Server input outside the protocol (an unlock id beyond
// the unlock table, a batch out of order, a bit without its entry) is
// logged and dropped or read as absent.
#include "ov/account/acctcli.h"

#include <algorithm>
#include <cstring>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/propctx.h"
#include "base/rtl/time.h"
#include "engine/frame/frame.h"
#include "ov/account/cli/acctint.h"
#include "ov/account/cli/accttemplate.h"
#include "ov/char/gamemsg.h"
#include "ov/char/gamemsgdesc.h"
#include "ov/const/const.h"
#include "ov/item/itemcli.h"

namespace {

// Seconds left at which a warning falls due; bit t of a promotion's warned mask belongs to entry
// t. The values must stay in descending order, since the loops over them stop at the first one not
// yet reached.
const uint32_t kWarnings[ACCOUNT_PROMOTION_WARNINGS] = {2700, 1800, 600, 300, 60, 30};

void* Create() {
  AccountCliContext* c = new AccountCliContext();
  c->templates         = AccountTemplateStoreCreate();
  return c;
}
// The context owns its template store, so the store goes first. The slot is cleared only while it
// still holds this context; one that has since taken its place is left alone.
void  Destroy(void* context) {
  AccountCliContext* c = static_cast<AccountCliContext*>(context);
  if (!c)
    return;
  AccountTemplateStoreDestroy(c->templates);
  if (PropGet(PROP_SLOT_ACCOUNT) == c)
    PropSet(PROP_SLOT_ACCOUNT, nullptr);
  delete c;
}

// Its static instance registers both hooks during static initialisation, before main runs.
struct Registrar {
  Registrar() {
    PropRegisterCreateHook(PROP_SLOT_ACCOUNT, Create);
    PropRegisterDestroyHook(PROP_SLOT_ACCOUNT, Destroy);
  }
} s_registrar;

// Most callers pass the address of a local, so a receiver may use data only while the call lasts
// and must copy what it wants to keep.
void Broadcast(uint32_t id, void* data) { FrameBroadcastMessage(id, data, nullptr); }

// Reads the unpacked message's fields in order (each 4 bytes, arrays after
// their count).
struct Reader {
  const uint8_t* p;
  // Each call moves p on by one field, so the order of the calls is the layout of the message. The
  // memcpy lets p stand at any alignment.
  uint32_t Word() {
    uint32_t w;
    memcpy(&w, p, 4);
    p += 4;
    return w;
  }
};

// Callers add in 64 bits and cap here, so a time far ahead becomes the latest one that fits
// instead of wrapping into the past: 4294967000 + 1000 gives 4294967295.
uint32_t ClampSeconds(uint64_t t) { return t > 0xFFFFFFFFu ? 0xFFFFFFFFu : (uint32_t)t; }

// Feature entries, sorted by id: the index of the id or of its insertion point.
uint32_t FeatureFind(const CArray<AccountCliFeature>& features, uint32_t id, bool* found) {
  // Bisects for the first id not below the one sought. With ids 3, 7, 9, looking for 8 ends at
  // index 2, not found, and inserting there keeps the order.
  uint32_t lo = 0, hi = features.Count();
  while (lo < hi) {
    uint32_t mid = lo + (hi - lo) / 2;
    if (features[mid].id < id)
      lo = mid + 1;
    else
      hi = mid;
  }
  *found = lo < features.Count() && features[lo].id == id;
  return lo;
}

// Works as FeatureFind does and needs entries sorted by unlock: UnlockSet inserts at the index
// returned here, and UnlockCommit sorts a batch before it goes live.
uint32_t EntryFind(const CArray<AccountCliUnlockEntry>& entries, uint32_t unlock, bool* found) {
  uint32_t lo = 0, hi = entries.Count();
  while (lo < hi) {
    uint32_t mid = lo + (hi - lo) / 2;
    if (entries[mid].unlock < unlock)
      lo = mid + 1;
    else
      hi = mid;
  }
  *found = lo < entries.Count() && entries[lo].unlock == unlock;
  return lo;
}

// Drops unreferenced values once they outnumber the referenced ones.
void CompactValues(CArray<uint32_t>* values, CArray<AccountCliUnlockEntry>* entries) {
  uint64_t referenced = 0;
  for (const AccountCliUnlockEntry& e : *entries)
    referenced += e.count;
  // With 5 values referenced, an array of 10 is left as it is and one of 11 is rebuilt. Waste
  // therefore never exceeds the values in use, and not every small change pays for a copy.
  if (values->Count() - referenced <= referenced)
    return;
  CArray<uint32_t> kept;
  kept.Reserve((uint32_t)referenced, 0);
  for (AccountCliUnlockEntry& e : *entries) {
    uint32_t first = kept.Count();
    // Entries are copied in their own order and pointed at their new place. An entry without
    // values passes null, as its first may equal the end of the array.
    kept.Add(e.count, e.count ? values->Ptr() + e.first : nullptr);
    e.first = first;
  }
  // Copied back only now, because the loop above still reads the old values.
  values->SetCount(kept.Count());
  if (kept.Count())
    memcpy(values->Ptr(), kept.Ptr(), kept.Bytes());
}

// Remaining seconds of a promotion: the running one ends at the earlier of
// its end and expiry; another one will run its duration at most, until its
// expiry.
uint32_t Remaining(const AccountCliPromotion& p, bool first, uint32_t now) {
  // The comparison comes before the subtraction because the times are unsigned. At time 100,
  // expiry 150 and duration 80 leave a waiting promotion 50 seconds; a running one with end 130
  // has 30.
  uint32_t expiresIn = p.expiry > now ? p.expiry - now : 0;
  if (!first)
    return std::min(expiresIn, p.duration);
  uint32_t until = std::min(p.end, p.expiry);
  return until > now ? until - now : 0;
}

// Returns the number of promotions if the type is absent. Position matters in this list: index 0
// is the running promotion, the others wait.
uint32_t PromotionFind(const AccountCliContext* c, uint32_t type) {
  for (uint32_t i = 0; i < c->promotions.Count(); ++i) {
    if (c->promotions[i].type == type)
      return i;
  }
  return c->promotions.Count();
}

void PromotionAdd(AccountCliContext* c, uint32_t type, uint32_t duration, uint32_t expiresIn) {
  const uint32_t now = TimeGetSeconds();
  uint32_t       i   = PromotionFind(c, type);
  // A new type goes to the back, so it runs at once only if the list was empty. A type already
  // present is overwritten in place and keeps its position.
  if (i == c->promotions.Count())
    c->promotions.New();
  AccountCliPromotion& p = c->promotions[i];
  p = AccountCliPromotion{type, duration, ClampSeconds((uint64_t)now + duration),
                          ClampSeconds((uint64_t)now + expiresIn), 0};
  // Remaining would use the end time for the running promotion; a waiting one has not started, so
  // its duration or its expiry is the limit.
  uint32_t r = i == 0 ? Remaining(p, true, now) : std::min(expiresIn, duration);
  // Thresholds already passed at the start are marked as given, so that a short promotion does not
  // set off a burst of warnings. With 400 seconds left, 2700, 1800 and 600 are marked and 300 is
  // still to come.
  for (uint32_t t = 0; t < ACCOUNT_PROMOTION_WARNINGS && r < kWarnings[t]; ++t)
    p.warned |= 1u << t;
  if (i == 0) {
    uint32_t data[4] = {type, r, expiresIn, p.expiry};
    Broadcast(UI_MSG_ACCOUNT_PROMOTION_STARTED, data);
  }
}

void PromotionRemove(AccountCliContext* c, uint32_t type) {
  // An unknown type returns without any broadcast, so the UI is not told of the end of a promotion
  // it never saw.
  uint32_t i = PromotionFind(c, type);
  if (i == c->promotions.Count())
    return;
  c->promotions.Remove(i);
  uint32_t ended[1] = {type};
  Broadcast(UI_MSG_ACCOUNT_PROMOTION_ENDED, ended);
  if (c->promotions.IsEmpty())
    return;
  const uint32_t       now  = TimeGetSeconds();
  AccountCliPromotion& next = c->promotions[0];
  next.end                  = ClampSeconds((uint64_t)now + next.duration);
  uint32_t data[4] = {next.type, next.duration, next.expiry > now ? next.expiry - now : 0, next.expiry};
  Broadcast(UI_MSG_ACCOUNT_PROMOTION_STARTED, data);
}

void PromotionUpdate(AccountCliContext* c, uint32_t type, uint32_t remaining) {
  uint32_t i = PromotionFind(c, type);
  if (i == c->promotions.Count())
    return;
  const uint32_t       now = TimeGetSeconds();
  AccountCliPromotion& p   = c->promotions[i];
  uint64_t             end = (uint64_t)now + remaining;
  // An update can only bring the end forward; a later one is ignored. As end is below the 32-bit
  // p.end here, the cast loses nothing.
  if (end < p.end) {
    p.duration = remaining;
    p.end      = (uint32_t)end;
  }
  uint32_t r = Remaining(p, i == 0, now);
  // One update may pass several thresholds and then sends a warning for each: a promotion added
  // with 700 seconds and updated to 200 warns for 600 and for 300, both with 200 left. Exactly 300
  // left does not yet count as passing 300.
  for (uint32_t t = 0; t < ACCOUNT_PROMOTION_WARNINGS; ++t) {
    if (p.warned & (1u << t))
      continue;
    if (r >= kWarnings[t])
      break;
    p.warned |= 1u << t;
    uint32_t data[3] = {type, r, 0};
    Broadcast(UI_MSG_ACCOUNT_PROMOTION_WARNING, data);
  }
}

// The id serves as a bit number and as an index into the unlock table. Callers drop the message on
// false, which also keeps a wild id from growing the bit array.
bool UnlockIdValid(uint32_t msgId, uint32_t unlock) {
  if (unlock < ITEM_PVP_UNLOCK_COUNT)
    return true;
  LogMsg(2, "AccountCli: message %u names unlock %u, beyond the unlock table", msgId, unlock);
  return false;
}

void UnlockSet(AccountCliContext* c, uint32_t unlock, bool quiet, uint32_t count, const uint32_t* values) {
  AccountCliBitSet(&c->unlockBits, unlock);
  bool     found;
  uint32_t i = EntryFind(c->unlockEntries, unlock, &found);
  // With an unchanged count the values are overwritten where they lie. Otherwise they go to the
  // end of the array and the old range stays behind unreferenced until CompactValues removes it.
  if (found && c->unlockEntries[i].count == count) {
    if (count)
      memcpy(c->unlockValues.Ptr() + c->unlockEntries[i].first, values, count * 4);
  } else {
    if (!found)
      c->unlockEntries.Insert(i, AccountCliUnlockEntry{unlock, 0, 0});
    // Taken before the Add, when the count is still the index of the first new value.
    c->unlockEntries[i].first = c->unlockValues.Count();
    c->unlockEntries[i].count = count;
    c->unlockValues.Add(count, count ? values : nullptr);
    CompactValues(&c->unlockValues, &c->unlockEntries);
  }
  if (quiet)
    return;
  AccountCliUnlockNotice notice{unlock, nullptr, nullptr, ConstItemPvpGetUnlock(unlock)->item};
  // Runs after the entry is stored, so that the name and description are built from the new
  // values.
  AccountCliUnlockGet(unlock, 0, &notice.name, &notice.description);
  Broadcast(UI_MSG_ACCOUNT_UNLOCK_SET, &notice);
}

// A batch entry; a repeat of an unlock in the batch replaces the earlier one.
void UnlockAppend(AccountCliContext* c, uint32_t unlock, uint32_t count, const uint32_t* values) {
  // The batch gathers in the pending arrays, and the live unlocks stay untouched until
  // UnlockCommit.
  AccountCliUnlockEntry entry{unlock, c->pendingValues.Count(), count};
  c->pendingValues.Add(count, count ? values : nullptr);
  // The bit tells a repeat without a search. The scan is linear because pending entries stand in
  // order of arrival, where bisecting could miss one.
  if (AccountCliBitTest(c->pendingBits, unlock)) {
    for (AccountCliUnlockEntry& e : c->pendingEntries) {
      if (e.unlock == unlock)
        e = entry;
    }
    CompactValues(&c->pendingValues, &c->pendingEntries);
    return;
  }
  AccountCliBitSet(&c->pendingBits, unlock);
  c->pendingEntries.Add(entry);
}

void UnlockCommit(AccountCliContext* c) {
  // Lookups bisect the entries: a batch out of order is sorted here.
  std::stable_sort(c->pendingEntries.begin(), c->pendingEntries.end(),
                   [](const AccountCliUnlockEntry& a, const AccountCliUnlockEntry& b) { return a.unlock < b.unlock; });
  // The three arrays have to move together: each entry's first is an offset into the values that
  // came with it.
  c->pendingValues.MoveTo(&c->unlockValues);
  c->pendingEntries.MoveTo(&c->unlockEntries);
  c->pendingBits.MoveTo(&c->unlockBits);
  // Set before the broadcast, so a receiver that asks AccountCliUnlockIsReady already gets true.
  c->flags |= ACCOUNT_CLI_FLAG_UNLOCKS_READY;
  Broadcast(UI_MSG_ACCOUNT_UNLOCKS_READY, nullptr);
}

void UnlockDelete(AccountCliContext* c, uint32_t unlock) {
  // Deleting an unlock that is not set does nothing and sends no broadcast.
  if (!AccountCliBitTest(c->unlockBits, unlock))
    return;
  AccountCliBitClear(&c->unlockBits, unlock);
  bool     found;
  uint32_t i = EntryFind(c->unlockEntries, unlock, &found);
  if (!found) {
    LogMsg(2, "AccountCli: unlock %u was set without its values", unlock);
    return;
  }
  c->unlockEntries.Remove(i);
  CompactValues(&c->unlockValues, &c->unlockEntries);
  uint32_t data[1] = {unlock};
  Broadcast(UI_MSG_ACCOUNT_UNLOCK_DELETED, data);
}

// The count is in words of 32 bits, and anything beyond max is left out: callers allow 8 words
// (256 account flags) or 128 words (4096 skills).
void ReplaceBits(CArray<uint32_t>* bits, uint32_t count, const uint8_t* words, uint32_t max) {
  count = count < max ? count : max;
  bits->SetCount(count);
  if (count)
    memcpy(bits->Ptr(), words, count * 4);
}

}  // namespace

AccountCliContext* AccountCliGetContext() {
  AccountCliContext* c = static_cast<AccountCliContext*>(PropGet(PROP_SLOT_ACCOUNT));
  ASSERT(c);
  return c;
}

// The array grows only as far as the bit needs, with zeros between. Bit 70 is bit 6 of word 2, so
// an array of one word gets two more.
void AccountCliBitSet(CArray<uint32_t>* bits, uint32_t bit) {
  uint32_t word = bit / 32;
  if (word >= bits->Count())
    bits->NewZero(word + 1 - bits->Count());
  (*bits)[word] |= 1u << (bit % 32);
}

void AccountCliBitClear(CArray<uint32_t>* bits, uint32_t bit) {
  uint32_t word = bit / 32;
  if (word >= bits->Count())
    return;
  (*bits)[word] &= ~(1u << (bit % 32));
  uint32_t count = bits->Count();
  // Trailing zero words are trimmed, so the count ends at the last word with a bit set: clearing
  // bit 66 in {1, 0, 4} leaves {1}.
  while (count && !(*bits)[count - 1])
    --count;
  bits->SetCount(count);
}

// A bit beyond the end of the array reads as clear, which is what allows the trimming in
// AccountCliBitClear.
bool AccountCliBitTest(const CArray<uint32_t>& bits, uint32_t bit) {
  return bit / 32 < bits.Count() && (bits[bit / 32] >> (bit % 32) & 1);
}

uint32_t AccountCliGetFeatureCount(uint32_t feature) {
  const AccountCliContext* c = AccountCliGetContext();
  bool                     found;
  uint32_t                 i = FeatureFind(c->features, feature, &found);
  return found ? c->features[i].granted : 0;
}

uint32_t AccountCliGetFeatureUnused(uint32_t feature) {
  const AccountCliContext* c = AccountCliGetContext();
  bool                     found;
  uint32_t                 i = FeatureFind(c->features, feature, &found);
  if (!found)
    return 0;
  const AccountCliFeature& f = c->features[i];
  // More may be used than is granted; the result is then 0 and not a wrapped unsigned number.
  return f.granted > f.used ? f.granted - f.used : 0;
}

uint32_t AccountCliPromotionGetCurrent() {
  const AccountCliContext* c = AccountCliGetContext();
  // ACCOUNT_PROMOTIONS is the answer when none is running.
  return c->promotions.IsEmpty() ? ACCOUNT_PROMOTIONS : c->promotions[0].type;
}

void AccountCliUnlockGet(uint32_t unlock, uint32_t flags, const wchar_t** outName, const wchar_t** outDescription) {
  // Either output may be null. Both are cleared ahead of the checks, so an id outside the table
  // leaves null and not an old pointer.
  if (outName)
    *outName = nullptr;
  if (outDescription)
    *outDescription = nullptr;
  if (unlock >= ITEM_PVP_UNLOCK_COUNT) {
    LogMsg(2, "AccountCli: unlock %u is beyond the unlock table", unlock);
    return;
  }
  const AccountCliContext* c = AccountCliGetContext();
  if (AccountCliBitTest(c->unlockBits, unlock)) {
    bool     found;
    uint32_t i = EntryFind(c->unlockEntries, unlock, &found);
    if (found) {
      const AccountCliUnlockEntry& e = c->unlockEntries[i];
      ItemCliGetPvpUnlockName(unlock, flags, e.count, e.count ? c->unlockValues.Ptr() + e.first : nullptr, outName,
                              outDescription);
      return;
    }
    LogMsg(2, "AccountCli: unlock %u is set without its values; read from the table", unlock);
  }
  // Reached for an unlock the account does not have, or has without an entry: the name is then
  // built from the table's own values.
  const ConstItemPvpUnlock* row = ConstItemPvpGetUnlock(unlock);
  ItemCliGetPvpUnlockName(unlock, flags, row->extraCount, row->extra, outName, outDescription);
}

// Hands out the context's own array, not a copy, so later messages change what the caller sees.
void AccountCliUnlockGetBits(const CArray<uint32_t>** bits) {
  ASSERT(bits);
  *bits = &AccountCliGetContext()->unlockBits;
}

bool AccountCliUnlockIsReady() { return AccountCliGetContext()->flags & ACCOUNT_CLI_FLAG_UNLOCKS_READY; }

void AccountCliGetUnlockedSkills(const CArray<uint32_t>** bits) {
  ASSERT(bits);
  *bits = &AccountCliGetContext()->unlockedSkills;
}

// The first word is the message id, and each case then reads its fields in order. The result is 1
// even for an unknown id, which is only logged.
uint32_t AccountCliHandleMessage(const void* msg, void*) {
  AccountCliContext* c = AccountCliGetContext();
  Reader             in{static_cast<const uint8_t*>(msg)};
  const uint32_t     id = in.Word();
  switch (id) {
    case 15: {
      // The reads in a braced list run from left to right, so the fields land in message order.
      // Function arguments give no such promise, which is why other cases read into locals first.
      uint32_t data[3] = {in.Word(), in.Word(), in.Word()};
      bool     found;
      uint32_t i = FeatureFind(c->features, data[0], &found);
      if (!found)
        c->features.Insert(i, AccountCliFeature{data[0], 0, 0});
      c->features[i].granted = data[1];
      c->features[i].used    = data[2];
      Broadcast(UI_MSG_ACCOUNT_FEATURE, data);
      break;
    }
    case 16: {
      uint32_t data[1] = {in.Word()};
      AccountCliBitClear(&c->accountFlags, data[0]);
      Broadcast(UI_MSG_ACCOUNT_FLAG_CLEARED, data);
      break;
    }
    case 17: {
      uint32_t unlock = in.Word();
      if (UnlockIdValid(id, unlock))
        UnlockDelete(c, unlock);
      break;
    }
    case 18: {
      uint32_t data[1] = {in.Word()};
      AccountCliBitClear(&c->unlockedSkills, data[0]);
      Broadcast(UI_MSG_ACCOUNT_SKILL_LOCKED, data);
      break;
    }
    case 19: PromotionRemove(c, in.Word()); break;
    case 20: {
      uint32_t type = in.Word(), duration = in.Word();
      PromotionAdd(c, type, duration, in.Word());
      break;
    }
    case 21: {
      uint32_t type = in.Word();
      PromotionUpdate(c, type, in.Word());
      break;
    }
    case 22: {
      // A UTF-16 string of fewer than 122 units.
      wchar_t text[122];
      // Stops at 121 units so that the terminator always fits. Each UTF-16 unit is copied through
      // memcpy, since the text may be unaligned, and surrogate pairs are not joined.
      uint32_t i = 0;
      for (; i + 1 < 122; ++i) {
        uint16_t unit;
        memcpy(&unit, in.p + 2 * i, 2);
        if (!unit)
          break;
        text[i] = (wchar_t)unit;
      }
      text[i] = L'\0';
      Broadcast(UI_MSG_ACCOUNT_TEXT, text);
      break;
    }
    case 23: {
      uint32_t data[4] = {in.Word(), in.Word(), in.Word(), in.Word()};
      // The fifth word only silences the broadcast; the flag is set either way.
      bool     quiet   = in.Word() != 0;
      AccountCliBitSet(&c->accountFlags, data[0]);
      if (!quiet)
        Broadcast(UI_MSG_ACCOUNT_FLAG_SET, data);
      break;
    }
    case 24: {
      uint32_t count = in.Word();
      // After the count is read, in.p stands at the first of the words.
      ReplaceBits(&c->accountFlags, count, in.p, 8);
      Broadcast(UI_MSG_ACCOUNT_FLAGS_REPLACED, nullptr);
      break;
    }
    case 25: {
      uint32_t unlock = in.Word();
      bool     quiet  = in.Word() != 0;
      uint32_t count  = in.Word();
      // Capped to the size of the local buffer; values past the 64th are dropped.
      count           = count < 64 ? count : 64;
      uint32_t values[64];
      memcpy(values, in.p, count * 4);
      if (UnlockIdValid(id, unlock))
        UnlockSet(c, unlock, quiet, count, values);
      break;
    }
    case 26: {
      uint32_t unlock = in.Word();
      uint32_t count  = in.Word();
      count           = count < 64 ? count : 64;
      uint32_t values[64];
      memcpy(values, in.p, count * 4);
      if (UnlockIdValid(id, unlock))
        UnlockAppend(c, unlock, count, values);
      break;
    }
    case 27: UnlockCommit(c); break;
    case 28: {
      uint32_t data[2] = {in.Word(), 0};
      bool     quiet   = in.Word() != 0;
      AccountCliBitSet(&c->unlockedSkills, data[0]);
      if (!quiet)
        Broadcast(UI_MSG_ACCOUNT_SKILL_UNLOCKED, data);
      break;
    }
    case 29: {
      uint32_t count = in.Word();
      ReplaceBits(&c->unlockedSkills, count, in.p, 128);
      Broadcast(UI_MSG_ACCOUNT_SKILLS_REPLACED, nullptr);
      break;
    }
    default: LogMsg(2, "AccountCli: message %u is not an account message", id); break;
  }
  return 1;
}

void AccountCliMsgRegister() { GameMsgRegisterModule(gamemsgdesc::MODULE_ACCOUNT, AccountCliHandleMessage); }

void AccountCliGameConnected() {}

void AccountCliReset() {
  // Reads the slot directly because AccountCliGetContext asserts, while a reset without a context
  // is simply ignored.
  AccountCliContext* c = static_cast<AccountCliContext*>(PropGet(PROP_SLOT_ACCOUNT));
  if (!c)
    return;
  c->features.Clear();
  c->promotions.Clear();
  // The pending arrays are cleared together. A bit left without its entry would make UnlockAppend
  // take the next entry for a repeat, find nothing to replace and lose it.
  c->pendingValues.Clear();
  c->pendingEntries.Clear();
  c->pendingBits.Clear();
}
