// The loopback realm's account script through the real message layer and
// the account client: features, a promotion with 100 s left, an unlock batch
// out of order with a repeat, a single unlock and an unlocked skill.
#include <gtest/gtest.h>

#include <vector>

#include "base/rtl/propctx.h"
#include "base/rtl/time.h"
#include "net/msg/msgconn.h"
#include "net/realm/realm.h"
#include "net/realm/realmaccount.h"
#include "net/realm/realmauth.h"
#include "net/realm/testing/realmpipe.h"
#include "ov/account/acctcli.h"
#include "ov/account/cli/acctint.h"
#include "ov/account/cli/testing/acct_doubles.h"
#include "ov/char/gamemsg.h"
#include "ov/char/gamemsgdesc.h"

namespace {
using namespace gamemsgdesc;

// Stands in for each handler these tests don't exercise; returning 1 lets the realm's traffic for
// other modules pass.
uint32_t Accept(const void*, void*) { return 1; }

// Puts the scripted realm and the account client at two ends of one in-process pipe. SetUp opens
// only the realm end; Run connects the client and moves the messages, after which a test reads the
// client's state and the broadcasts recorded by the doubles.
struct AccountRealm : testing::Test {
  realmtesting::Pipe pipe;
  RealmConn*   realm  = nullptr;
  MsgConn*     client = nullptr;
  PropContext* prop   = nullptr;

  void SetUp() override {
    acct_doubles::Reset();
    // Time comes from the context clock started below, so the promotion's 100 s do not depend on
    // the machine's clock.
    TimeSourceSetContext();
    prop = PropContextCreate(0);
    PropContextSet(prop);
    TimeContextStart(130000000000000000ull, 1000);
    realmtesting::RegisterGameChannel(Accept);
    for (uint32_t module = 0; module < MODULE_COUNT; ++module)
      GameMsgRegisterModule(module, module == MODULE_ACCOUNT ? AccountCliHandleMessage : Accept);
    RealmAcctReset();
    RealmWorldReset();
    RealmGameRegister();
    realm = realmtesting::OpenOutpost(pipe);
    ASSERT_TRUE(realm);
  }
  void TearDown() override {
    RealmAccountSelect("");
    realmtesting::Close(client, realm);
    TimeSourceSetPlatform();
    PropContextSet(nullptr);
    PropContextDestroy(prop);
  }
  // Separate from SetUp so that a test can select its script before the client connects.
  void Run() {
    client = realmtesting::Connect(pipe);
    ASSERT_TRUE(client);
    ASSERT_TRUE(realmtesting::Pump(pipe, realm, client));
  }
  // The double records each name lookup with its values; clearing first leaves back() as the one
  // made here.
  static std::vector<uint32_t> ValuesOf(uint32_t unlock) {
    acct_doubles::S().unlockNames.clear();
    const wchar_t *name, *description;
    AccountCliUnlockGet(unlock, 0, &name, &description);
    return acct_doubles::S().unlockNames.back().values;
  }
};

TEST_F(AccountRealm, EveryAccountHasItsFeatureAndSkills) {
  Run();
  EXPECT_EQ(1u, AccountCliGetFeatureUnused(1));
  const CArray<uint32_t>* skills;
  AccountCliGetUnlockedSkills(&skills);
  ASSERT_EQ(1u, skills->Count());
  // 0xF sets bits 0 to 3 of the first word, so skills 0 to 3 are unlocked.
  EXPECT_EQ(0xFu, (*skills)[0]);
  EXPECT_FALSE(AccountCliUnlockIsReady());
}

TEST_F(AccountRealm, TheUnlocksScript) {
  ASSERT_TRUE(RealmAccountSelect("unlocks"));
  // A refused name must leave the earlier choice in force, as the checks below show.
  EXPECT_FALSE(RealmAccountSelect("nonsense"));
  Run();
  EXPECT_EQ(2u, AccountCliGetFeatureUnused(101));
  EXPECT_EQ(2u, AccountCliGetFeatureUnused(102));
  EXPECT_EQ(2u, AccountCliPromotionGetCurrent());
  EXPECT_EQ(0xFu, AccountCliGetContext()->promotions[0].warned);
  EXPECT_TRUE(AccountCliUnlockIsReady());
  EXPECT_EQ((std::vector<uint32_t>{9}), ValuesOf(7));
  EXPECT_EQ((std::vector<uint32_t>{5}), ValuesOf(3));
  EXPECT_EQ((std::vector<uint32_t>{4, 4, 4}), ValuesOf(11));
  const CArray<uint32_t>* bits;
  AccountCliUnlockGetBits(&bits);
  ASSERT_EQ(1u, bits->Count());
  // One bit per unlock id: 8 + 128 + 2048 = 2184.
  EXPECT_EQ((1u << 3) | (1u << 7) | (1u << 11), (*bits)[0]);
  AccountCliGetUnlockedSkills(&bits);
  ASSERT_EQ(2u, bits->Count());
  // Bit 8 of the second word is skill 32 + 8 = 40.
  EXPECT_EQ(1u << 8, (*bits)[1]);
  std::vector<uint32_t> ids;
  for (const auto& b : acct_doubles::S().broadcasts)
    ids.push_back(b.id);
  // The whole list is compared, so an extra or reordered broadcast fails too. The unlock batch
  // gives a single READY, and the later unlock its own SET.
  EXPECT_EQ((std::vector<uint32_t>{UI_MSG_ACCOUNT_FEATURE, UI_MSG_ACCOUNT_SKILLS_REPLACED, UI_MSG_ACCOUNT_FEATURE,
                                   UI_MSG_ACCOUNT_FEATURE, UI_MSG_ACCOUNT_PROMOTION_STARTED,
                                   UI_MSG_ACCOUNT_UNLOCKS_READY, UI_MSG_ACCOUNT_UNLOCK_SET,
                                   UI_MSG_ACCOUNT_SKILL_UNLOCKED}),
            ids);
}

}  // namespace
