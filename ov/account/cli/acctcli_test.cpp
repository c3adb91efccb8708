// The account client against its messages: features, the promotions' clock
// and warnings, single and batched unlocks, the bit lists, and the server's
// input outside the protocol.
#include "ov/account/acctcli.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/rtl/propctx.h"
#include "base/rtl/testing/logcapture.h"
#include "base/rtl/time.h"
#include "ov/account/cli/acctint.h"
#include "ov/account/cli/testing/acct_doubles.h"
#include "ov/const/const.h"

using acct_doubles::S;

namespace {

// The clock starts away from zero so that an absolute second, such as kStart + 5000, cannot be
// mistaken for a duration of 5000 in the expectations.
const uint32_t kStart = 1000000;  // seconds

// A fresh property context for each test gives the client empty lists, because its state sits in a
// slot of the current context. Tests feed raw messages as words, the message id first, then read
// the client's state and the calls recorded by the doubles.
class Account : public ::testing::Test {
 protected:
  void SetUp() override {
    acct_doubles::Reset();
    m_prop = PropContextCreate(0);
    PropContextSet(m_prop);
    TimeSourceSetContext();
    TimeContextStart(TimeSecondsToFileTime(kStart), 1000);
    m_now = kStart;
  }
  void TearDown() override {
    // Teardown mirrors the setup: the clock leaves the context before the context goes, and the
    // context stops being current before it is destroyed.
    TimeSourceSetPlatform();
    PropContextSet(nullptr);
    PropContextDestroy(m_prop);
  }
  // Moves the context clock forward to the given second.
  void SetNow(uint32_t seconds) {
    // The subtraction below is unsigned, so an earlier second would wrap into a huge advance.
    ASSERT_GE(seconds, m_now);
    // The distance in milliseconds needs 64 bits while one advance takes 32. Going from 1000000 to
    // 0xF0000000 is 4025531840000 ms, which takes 1007 steps.
    for (uint64_t left = (uint64_t)(seconds - m_now) * 1000; left;) {
      uint32_t step = left > 4000000000u ? 4000000000u : (uint32_t)left;
      TimeContextAdvance(step);
      left -= step;
    }
    m_now = seconds;
    ASSERT_EQ(seconds, TimeGetSeconds());
  }
  static void In(std::vector<uint32_t> words) { EXPECT_EQ(1u, AccountCliHandleMessage(words.data(), nullptr)); }
  // Message 25 or 26 with its values.
  static void Unlock(uint32_t id, uint32_t unlock, std::vector<uint32_t> values, bool quiet = true) {
    // Message 25 carries a quiet word before the count and message 26 has none. Unlock 40 with {1,
    // 2, 3}, not quiet, becomes 25, 40, 0, 3, 1, 2, 3.
    std::vector<uint32_t> m = {id, unlock};
    if (id == 25)
      m.push_back(quiet);
    m.push_back((uint32_t)values.size());
    m.insert(m.end(), values.begin(), values.end());
    // The padding is zero, so a handler reading past the count would show up as extra zeros in
    // ValuesOf.
    m.resize(m.size() + 64);  // the unpacked message's room
    In(m);
  }
  static std::vector<uint32_t> Ids() {
    std::vector<uint32_t> ids;
    for (const auto& b : S().broadcasts)
      ids.push_back(b.id);
    return ids;
  }
  // The values the item client is given for an unlock.
  static std::vector<uint32_t> ValuesOf(uint32_t unlock) {
    // Earlier requests are dropped so that the last one recorded can only come from the call
    // below.
    S().unlockNames.clear();
    const wchar_t *name, *description;
    AccountCliUnlockGet(unlock, 0, &name, &description);
    // The 0xDEAD marker means that no name was requested, which keeps that case apart from an
    // unlock with an empty value list.
    return S().unlockNames.empty() ? std::vector<uint32_t>{0xDEAD} : S().unlockNames.back().values;
  }
  // The row is used unchecked, so the unlock must be within the table.
  static std::vector<uint32_t> TableValues(uint32_t unlock) {
    const ConstItemPvpUnlock* row = ConstItemPvpGetUnlock(unlock);
    return std::vector<uint32_t>(row->extra, row->extra + row->extraCount);
  }
  // Returns a copy, which later messages cannot change under the caller.
  static std::vector<uint32_t> UnlockBits() {
    const CArray<uint32_t>* bits;
    AccountCliUnlockGetBits(&bits);
    return std::vector<uint32_t>(bits->begin(), bits->end());
  }
  static std::vector<uint32_t> SkillBits() {
    const CArray<uint32_t>* bits;
    AccountCliGetUnlockedSkills(&bits);
    return std::vector<uint32_t>(bits->begin(), bits->end());
  }
  PropContext* m_prop = nullptr;
  uint32_t     m_now  = 0;
};

TEST_F(Account, FeaturesStaySortedAndCountWhatIsLeft) {
  In({15, 30, 5, 1});
  In({15, 10, 2, 0});
  In({15, 20, 3, 7});  // between the two: used exceeds granted
  const AccountCliContext* c = AccountCliGetContext();
  ASSERT_EQ(3u, c->features.Count());
  EXPECT_EQ(10u, c->features[0].id);
  EXPECT_EQ(20u, c->features[1].id);
  EXPECT_EQ(30u, c->features[2].id);
  // 5 granted less 1 used leaves 4. Feature 20 has 3 granted and 7 used, and must read 0 rather
  // than wrap below zero.
  EXPECT_EQ(4u, AccountCliGetFeatureUnused(30));
  EXPECT_EQ(0u, AccountCliGetFeatureUnused(20));
  EXPECT_EQ(3u, AccountCliGetFeatureCount(20));
  EXPECT_EQ(0u, AccountCliGetFeatureCount(25));
  EXPECT_EQ(0u, AccountCliGetFeatureUnused(25));
  In({15, 30, 6, 6});  // overwritten in place
  EXPECT_EQ(3u, c->features.Count());
  EXPECT_EQ(0u, AccountCliGetFeatureUnused(30));
  ASSERT_EQ(4u, S().broadcasts.size());
  EXPECT_EQ(UI_MSG_ACCOUNT_FEATURE, S().broadcasts[2].id);
  EXPECT_EQ((std::vector<uint32_t>{20, 3, 7}), S().broadcasts[2].words);
}

TEST_F(Account, PromotionWarningsFireOncePerThreshold) {
  // ACCOUNT_PROMOTIONS is the answer when no promotion runs.
  EXPECT_EQ((uint32_t)ACCOUNT_PROMOTIONS, AccountCliPromotionGetCurrent());
  In({20, 3, 100, 5000});  // 100 s left: 2700, 1800, 600 and 300 are passed already
  EXPECT_EQ(3u, AccountCliPromotionGetCurrent());
  ASSERT_EQ(1u, S().broadcasts.size());
  EXPECT_EQ(UI_MSG_ACCOUNT_PROMOTION_STARTED, S().broadcasts[0].id);
  // The message holds seconds from now; the broadcast adds the expiry as an absolute second.
  EXPECT_EQ((std::vector<uint32_t>{3, 100, 5000, kStart + 5000}), S().broadcasts[0].words);
  EXPECT_EQ(0xFu, AccountCliGetContext()->promotions[0].warned);
  // This clears only the recorded calls. The promotion and its warned bits live in the context and
  // carry on.
  acct_doubles::Reset();
  SetNow(kStart + 10);
  In({21, 3, 59});
  ASSERT_EQ(1u, S().broadcasts.size());
  EXPECT_EQ(UI_MSG_ACCOUNT_PROMOTION_WARNING, S().broadcasts[0].id);
  EXPECT_EQ((std::vector<uint32_t>{3, 59, 0}), S().broadcasts[0].words);
  // 59 crossed a fifth threshold, and 40 lies below it but above the next, so nothing fires. 20
  // crosses that next one, and 5 finds none left.
  In({21, 3, 40});
  EXPECT_EQ(1u, S().broadcasts.size());
  In({21, 3, 20});
  ASSERT_EQ(2u, S().broadcasts.size());
  EXPECT_EQ((std::vector<uint32_t>{3, 20, 0}), S().broadcasts[1].words);
  In({21, 3, 5});
  In({21, 9, 5});  // no such promotion
  EXPECT_EQ(2u, S().broadcasts.size());
}

TEST_F(Account, SeveralThresholdsCanFireInOneUpdate) {
  In({20, 1, 4000, 100000});
  EXPECT_EQ(0u, AccountCliGetContext()->promotions[0].warned);
  In({21, 1, 500});  // 2700, 1800 and 600 at once
  EXPECT_EQ((std::vector<uint32_t>{UI_MSG_ACCOUNT_PROMOTION_STARTED, UI_MSG_ACCOUNT_PROMOTION_WARNING,
                                   UI_MSG_ACCOUNT_PROMOTION_WARNING, UI_MSG_ACCOUNT_PROMOTION_WARNING}),
            Ids());
  // Bits 0 to 2 stand for 2700, 1800 and 600. With 500 s left, 300 is not reached and bit 3 stays
  // clear.
  EXPECT_EQ(0x7u, AccountCliGetContext()->promotions[0].warned);
  // A later end than the current one leaves the end alone.
  In({21, 1, 3000});
  EXPECT_EQ(kStart + 500, AccountCliGetContext()->promotions[0].end);
}

TEST_F(Account, RemovingTheRunningPromotionStartsTheNext) {
  In({20, 1, 600, 9000});
  In({20, 2, 1200, 9000});
  EXPECT_EQ(1u, S().broadcasts.size());  // only the first entry announces itself
  acct_doubles::Reset();
  SetNow(kStart + 100);
  In({19, 1});
  EXPECT_EQ(2u, AccountCliPromotionGetCurrent());
  // A waiting promotion's duration counts from the moment it becomes first, not from its arrival,
  // so the end is kStart + 1300 and not kStart + 1200.
  EXPECT_EQ(kStart + 100 + 1200, AccountCliGetContext()->promotions[0].end);
  ASSERT_EQ(2u, S().broadcasts.size());
  EXPECT_EQ(UI_MSG_ACCOUNT_PROMOTION_ENDED, S().broadcasts[0].id);
  EXPECT_EQ((std::vector<uint32_t>{1}), S().broadcasts[0].words);
  // The expiry does count from arrival: it stays at kStart + 9000, and 100 s later 8900 s remain.
  EXPECT_EQ((std::vector<uint32_t>{2, 1200, 8900, kStart + 9000}), S().broadcasts[1].words);
  In({19, 7});  // not in the list
  EXPECT_EQ(2u, S().broadcasts.size());
  In({19, 2});
  EXPECT_EQ((uint32_t)ACCOUNT_PROMOTIONS, AccountCliPromotionGetCurrent());
  // Removing the last promotion adds its ended broadcast alone, as there is none to start.
  EXPECT_EQ(3u, S().broadcasts.size());
}

// Large server durations do not wrap the 32-bit clock into the past.
TEST_F(Account, LargeDurationsDoNotWrap) {
  SetNow(0xF0000000u);
  // 0xF0000000 + 0x20000000 is 0x110000000, which cut to 32 bits would be 0x10000000, long past,
  // with every warning due. The sums stop at 0xFFFFFFFF instead.
  In({20, 4, 0x20000000u, 0x20000000u});
  const AccountCliPromotion& p = AccountCliGetContext()->promotions[0];
  EXPECT_EQ(0u, p.warned);
  EXPECT_EQ(0xFFFFFFFFu, p.end);
  EXPECT_EQ(0xFFFFFFFFu, p.expiry);
  In({21, 4, 0xFFFFFFF0u});
  EXPECT_EQ(0u, AccountCliGetContext()->promotions[0].warned);
  EXPECT_EQ(1u, S().broadcasts.size());
}

TEST_F(Account, SingleUnlocksKeepTheLatestValues) {
  Unlock(25, 40, {1, 2, 3}, false);
  ASSERT_EQ(1u, S().broadcasts.size());
  EXPECT_EQ(UI_MSG_ACCOUNT_UNLOCK_SET, S().broadcasts[0].id);
  EXPECT_EQ((std::vector<uint32_t>{40, 1, 1, ConstItemPvpGetUnlock(40)->item}), S().broadcasts[0].words);
  Unlock(25, 40, {7});
  // A lower id arriving after a higher one must go in front of it, since lookups rely on entries
  // sorted by unlock id.
  Unlock(25, 12, {9, 9});
  EXPECT_EQ((std::vector<uint32_t>{7}), ValuesOf(40));
  EXPECT_EQ((std::vector<uint32_t>{9, 9}), ValuesOf(12));
  Unlock(25, 12, {8, 6});  // same count: in place
  EXPECT_EQ((std::vector<uint32_t>{8, 6}), ValuesOf(12));
  EXPECT_EQ(TableValues(13), ValuesOf(13));  // not set: the table's values
  EXPECT_EQ(1u, S().broadcasts.size());       // the others were quiet
  EXPECT_FALSE(AccountCliUnlockIsReady());
  std::vector<uint32_t> bits = UnlockBits();
  ASSERT_EQ(2u, bits.size());
  // Unlock 12 is bit 12 of word 0; unlock 40 is 32 + 8, so bit 8 of word 1.
  EXPECT_EQ((1u << 12), bits[0]);
  EXPECT_EQ((1u << 8), bits[1]);
}

// A re-sent unlock with a changing value count does not grow the values
// without end.
TEST_F(Account, ResentUnlocksDoNotGrowTheValues) {
  Unlock(25, 3, {1, 2});
  for (uint32_t i = 0; i < 1000; ++i)
    Unlock(25, 5, std::vector<uint32_t>(1 + i % 60, i));
  EXPECT_EQ((std::vector<uint32_t>{1, 2}), ValuesOf(3));
  // The last round has i = 999, and 999 % 60 is 39, so 40 values of 999 are expected.
  EXPECT_EQ(std::vector<uint32_t>(1 + 999 % 60, 999), ValuesOf(5));
  // The loop sends 30100 values, but at most 2 + 60 are in use at once. The array may hold twice
  // that, so space left by replaced values must be reclaimed without disturbing unlock 3.
  EXPECT_LE(AccountCliGetContext()->unlockValues.Count(), 2u * (2 + 60));
  for (uint32_t i = 0; i < 1000; ++i)
    Unlock(26, 7, std::vector<uint32_t>(1 + i % 60, i));
  EXPECT_LE(AccountCliGetContext()->pendingValues.Count(), 2u * 60);
}

TEST_F(Account, ABatchReplacesTheCommittedUnlocks) {
  Unlock(25, 2, {5});
  Unlock(26, 10, {1});
  Unlock(26, 20, {2, 3});
  EXPECT_EQ((std::vector<uint32_t>{5}), ValuesOf(2));  // not committed yet
  In({27});
  EXPECT_TRUE(AccountCliUnlockIsReady());
  EXPECT_EQ((std::vector<uint32_t>{UI_MSG_ACCOUNT_UNLOCKS_READY}), Ids());
  // Unlock 2 was not in the batch, so the commit removes it and the table's values apply again.
  EXPECT_EQ(TableValues(2), ValuesOf(2));
  EXPECT_EQ((std::vector<uint32_t>{1}), ValuesOf(10));
  EXPECT_EQ((std::vector<uint32_t>{2, 3}), ValuesOf(20));
  EXPECT_EQ((std::vector<uint32_t>{(1u << 10) | (1u << 20)}), UnlockBits());
  // Single unlocks after the batch join it.
  Unlock(25, 15, {4});
  EXPECT_EQ((std::vector<uint32_t>{4}), ValuesOf(15));
  EXPECT_EQ((std::vector<uint32_t>{1}), ValuesOf(10));
}

// A batch out of ascending order, with a repeat: sorted at commit, the
// later repeat wins, and every unlock is found.
TEST_F(Account, ABatchOutOfOrderIsSortedAtCommit) {
  Unlock(26, 300, {3});
  Unlock(26, 5, {1});
  Unlock(26, 100, {2});
  Unlock(26, 5, {9, 9});
  In({27});
  EXPECT_EQ((std::vector<uint32_t>{9, 9}), ValuesOf(5));
  EXPECT_EQ((std::vector<uint32_t>{2}), ValuesOf(100));
  EXPECT_EQ((std::vector<uint32_t>{3}), ValuesOf(300));
  // Drops the commit's broadcast, so the one counted below belongs to the deletion.
  acct_doubles::Reset();
  In({17, 100});
  EXPECT_EQ(TableValues(100), ValuesOf(100));
  EXPECT_EQ((std::vector<uint32_t>{3}), ValuesOf(300));
  ASSERT_EQ(1u, S().broadcasts.size());
  EXPECT_EQ((std::vector<uint32_t>{100}), S().broadcasts[0].words);
  // Four messages named three distinct unlocks, and one of those was deleted.
  EXPECT_EQ(2u, AccountCliGetContext()->unlockEntries.Count());
}

TEST_F(Account, DeletingAnUnlockThatIsNotSetIsQuiet) {
  Unlock(25, 30, {1});
  In({17, 31});
  In({17, 30});
  In({17, 30});
  EXPECT_EQ((std::vector<uint32_t>{UI_MSG_ACCOUNT_UNLOCK_DELETED}), Ids());
  EXPECT_TRUE(UnlockBits().empty());
}

// Unlock ids beyond the table are logged and dropped, never handed on.
TEST_F(Account, UnlockIdsBeyondTheTableAreDropped) {
  LogCapture log;
  Unlock(25, ITEM_PVP_UNLOCK_COUNT, {1}, false);
  Unlock(25, 0xFFFF, {1}, false);
  Unlock(26, ITEM_PVP_UNLOCK_COUNT + 5, {1});
  In({27});
  In({17, ITEM_PVP_UNLOCK_COUNT});
  // Two single unlocks, one batched and one deletion. The count is taken before the lookup below.
  EXPECT_EQ(4, log.Count("beyond the unlock table"));
  EXPECT_TRUE(UnlockBits().empty());
  EXPECT_TRUE(S().unlockNames.empty());
  EXPECT_EQ((std::vector<uint32_t>{UI_MSG_ACCOUNT_UNLOCKS_READY}), Ids());
  // Non-null starting values make the null check prove that the call wrote the name.
  const wchar_t *name = L"x", *description = L"x";
  AccountCliUnlockGet(ITEM_PVP_UNLOCK_COUNT, 0, &name, &description);
  EXPECT_EQ(nullptr, name);
  EXPECT_TRUE(S().unlockNames.empty());
}

// A bit without its entry reads as absent: logged, the table's values.
TEST_F(Account, ABitWithoutItsEntryReadsAsAbsent) {
  // The bit is set by hand because messages keep bits and entries in step.
  AccountCliBitSet(&AccountCliGetContext()->unlockBits, 50);
  LogCapture log;
  EXPECT_EQ(TableValues(50), ValuesOf(50));
  In({17, 50});
  EXPECT_TRUE(UnlockBits().empty());
  EXPECT_TRUE(S().broadcasts.empty());
  // One line comes from the lookup and one from the deletion, which still clears the bit but
  // broadcasts nothing.
  EXPECT_EQ(2, log.Count("without its values"));
}

TEST_F(Account, BitLists) {
  In({28, 100, 0});
  In({28, 3, 1});  // quiet
  ASSERT_EQ(1u, S().broadcasts.size());
  EXPECT_EQ((std::vector<uint32_t>{100, 0}), S().broadcasts[0].words);
  // Skill 100 is 3 * 32 + 4, so the list grows to four words with bit 4 set in the last; skill 3
  // gives 8 in the first.
  EXPECT_EQ((std::vector<uint32_t>{8, 0, 0, 1u << 4}), SkillBits());
  In({18, 100});  // trailing zero words go
  EXPECT_EQ((std::vector<uint32_t>{8}), SkillBits());
  In({18, 5000});  // beyond the end
  EXPECT_EQ((std::vector<uint32_t>{8}), SkillBits());
  std::vector<uint32_t> m = {29, 3, 1, 2, 3};
  m.resize(2 + 128);
  In(m);
  EXPECT_EQ((std::vector<uint32_t>{1, 2, 3}), SkillBits());

  acct_doubles::Reset();
  In({23, 40, 1, 2, 3, 0});
  In({23, 41, 1, 2, 3, 1});
  In({16, 40});
  const AccountCliContext* c = AccountCliGetContext();
  EXPECT_EQ(2u, c->accountFlags.Count());
  // Flags 40 and 41 share word 1 as bits 8 and 9. Clearing 40 leaves bit 9, so the word is not
  // trimmed.
  EXPECT_EQ(1u << 9, c->accountFlags[1]);
  m = {24, 2, 7, 0};
  m.resize(2 + 8);
  In(m);
  // A replacement keeps the count it was sent, even with a zero last word; only clearing a bit
  // trims.
  EXPECT_EQ(2u, c->accountFlags.Count());
  EXPECT_EQ(7u, c->accountFlags[0]);
  EXPECT_EQ((std::vector<uint32_t>{UI_MSG_ACCOUNT_FLAG_SET, UI_MSG_ACCOUNT_FLAG_CLEARED, UI_MSG_ACCOUNT_FLAGS_REPLACED}),
            Ids());
  EXPECT_EQ((std::vector<uint32_t>{40, 1, 2, 3}), S().broadcasts[0].words);
}

TEST_F(Account, TextAndReset) {
  std::vector<uint32_t> m(1 + 61, 0);
  m[0] = 22;
  const char16_t text[] = u"Welcome \u00e9";
  // The size includes the terminator: ten 16-bit units, filling five of the 61 words.
  memcpy(m.data() + 1, text, sizeof(text));
  In(m);
  ASSERT_EQ(1u, S().broadcasts.size());
  EXPECT_EQ(L"Welcome \u00e9", S().broadcasts[0].text);

  In({15, 1, 1, 0});
  In({20, 1, 600, 900});
  Unlock(25, 9, {1});
  Unlock(26, 8, {1});
  AccountCliReset();
  EXPECT_EQ(0u, AccountCliGetFeatureCount(1));
  EXPECT_EQ((uint32_t)ACCOUNT_PROMOTIONS, AccountCliPromotionGetCurrent());
  // Committed unlocks outlive the reset. This must be checked before message 27, whose commit
  // would replace them.
  EXPECT_EQ((std::vector<uint32_t>{1}), ValuesOf(9));
  In({27});
  EXPECT_EQ(TableValues(8), ValuesOf(8));  // the pending batch started over
}

}  // namespace
