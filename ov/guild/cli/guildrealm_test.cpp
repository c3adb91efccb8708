// The loopback realm's guild world through the real message layer and the
// guild client: after the game login of the outpost world the test
// character's guild, roster, alliance, invitation, history and location
// holders are in the model, and a request is answered.
#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <utility>
#include <vector>

#include "base/rtl/propctx.h"
#include "base/rtl/time.h"
#include "net/msg/msgconn.h"
#include "net/realm/realm.h"
#include "net/realm/realmauth.h"
#include "net/realm/testing/realmpipe.h"
#include "net/realm/realmguild.h"
#include "ov/char/gamemsg.h"
#include "ov/char/gamemsgdesc.h"
#include "engine/text/text.h"
#include "ov/guild/cli/guildmsgint.h"
#include "ov/guild/cli/testing/guild_doubles.h"

namespace {
using namespace gamemsgdesc;

// Non-zero keeps the connection, so messages of the modules not under test pass without ending it.
uint32_t Accept(const void*, void*) { return 1; }

// Each test calls Connect and then Pump; what the realm should serve is chosen before that, as the
// window test does with its world. The guild client sends through its double, so a test moves the
// requests onto the connection itself.
struct GuildRealm : testing::Test {
  realmtesting::Pipe pipe;
  RealmConn*   realm  = nullptr;
  MsgConn*     client = nullptr;
  PropContext* prop   = nullptr;

  void SetUp() override {
    guild_doubles::Reset();
    TimeSourceSetContext();
    prop = PropContextCreate(0);
    PropContextSet(prop);
    TimeContextStart(130000000000000000ull, 1000);
    // The game connection's own messages, the guild client's handler and
    // every other module's messages accepted.
    realmtesting::RegisterGameChannel(Accept);
    for (uint32_t module = 0; module < MODULE_COUNT; ++module)
      GameMsgRegisterModule(module, module == MODULE_GUILD ? GuildCliHandleMessage : Accept);
    RealmAcctReset();
    RealmWorldReset();
    RealmGuildReset();
    RealmGameRegister();
    RealmGuildEnable(true);
    realm = realmtesting::OpenOutpost(pipe);
    ASSERT_TRUE(realm);
  }
  // Runs after a failed ASSERT too, so client may still be null here. The realm's switches outlive
  // the fixture, so they are put back for the next test.
  void TearDown() override {
    if (client)
      MsgConnDestroy(client, false, 0);
    RealmConnDestroy(realm);
    RealmGameUnregister();
    RealmGuildEnable(false);
    RealmGuildWindowWorld(false);
    RealmWorldSelect("");
    RealmSetKeyMaterial(nullptr);
    MsgChannelsFree();
    // Unset before it is destroyed, so that the current context does not point to freed memory.
    PropContextSet(nullptr);
    PropContextDestroy(prop);
  }
  void Connect() {
    client = realmtesting::Connect(pipe);
    ASSERT_TRUE(client);
  }
  // A failed ASSERT in this helper leaves only the helper; the calling test goes on.
  void Pump() {
    ASSERT_TRUE(realmtesting::Pump(pipe, realm, client));
  }
};

TEST_F(GuildRealm, TheTestCharactersGuildArrivesAfterTheGameLogin) {
  Connect();
  Pump();
  EXPECT_TRUE(GuildCliCheckHashes());
  EXPECT_EQ(GuildCliGetOwnGuildIndex(), 1u);
  EXPECT_EQ(GuildCliGetOwnRank(), 5u);
  EXPECT_STREQ(GuildCliGetGuildName(0), L"Realm Guild");
  EXPECT_STREQ(GuildCliGetGuildTag(0), L"RG");
  // 20 is the lowest status at which the tabard accessor gives a design, so the pointer below
  // depends on it.
  EXPECT_EQ(GuildCliGetOwnStatus(), 20u);
  const ConstTabard* tabard = GuildCliGetGuildTabard(0);
  ASSERT_TRUE(tabard);
  EXPECT_TRUE(ConstTabardIsValid(*tabard));
  EXPECT_EQ(tabard->emblem, 17u);
  EXPECT_TRUE(GuildCliIsRosterReady());
  EXPECT_EQ(guild_doubles::S().guildNotices, 1u);
  // Seven members, the scout's pending update applied.
  uint32_t index = 0, members = 0;
  // Members are counted apart from index, which runs over ids: seven members with one at id 7
  // means that some lower id is free.
  while (GuildCliEnumMembers(&index))
    ++members;
  EXPECT_EQ(members, 7u);
  EXPECT_STREQ(GuildCliGetMember(7)->displayName, L"Scout");
  EXPECT_EQ(GuildCliGetMember(7)->rank, 1u);
  EXPECT_STREQ(GuildCliGetAnnouncementAuthor(), L"Realm Leader");
  // The allied guild, the invitation, the history and the holders.
  EXPECT_EQ(GuildCliGetAllianceRole(2), 2u);
  EXPECT_EQ(GuildCliGetAllianceLeader(), 1u);
  EXPECT_TRUE(GuildCliIsAllianceLeader());
  EXPECT_EQ(GuildCliGetInviteCount(1), 1u);
  EXPECT_STREQ(GuildCliGetEvent(0)->text, L"The guild was founded.");
  ASSERT_TRUE(GuildCliFindLocationHolder(10));
  EXPECT_STREQ(GuildCliFindLocationHolder(10)->guildTag, L"ALLY");
  EXPECT_EQ(GuildCliGetLocationTableValue(), 2u);

  // A request goes out through the real tables and is answered by 305.
  GuildCliRequest188(41, L"New announcement");
  // Own rank 5 passes the check for rank 4, and the double keeps the record: 4 bytes of id, 4 of
  // request id and 256 units of text, 520 bytes.
  ASSERT_EQ(guild_doubles::S().sent.size(), 1u);
  const std::vector<uint8_t>& record = guild_doubles::S().sent[0];
  MsgSend(client, (uint32_t)record.size(), record.data());
  MsgConnFlush(client);
  // Drops the login's broadcasts, so that the single one counted below comes from this pump.
  guild_doubles::S().broadcasts.clear();
  Pump();
  EXPECT_EQ(RealmGuildRequests(), std::vector<uint32_t>{188});
  ASSERT_EQ(guild_doubles::S().broadcasts.size(), 1u);
  EXPECT_EQ(guild_doubles::S().broadcasts[0].msg, (uint32_t)UI_MSG_GUILD_RESULT);
  EXPECT_EQ(guild_doubles::S().broadcasts[0].words[0], 41u);
  EXPECT_EQ(guild_doubles::S().broadcasts[0].words[1], 0u);
}

// The guild window's world: the alliance of three, six members over all
// ranks, three invitations and the scripted answers.
TEST_F(GuildRealm, TheWindowsWorldAndItsScriptedAnswers) {
  RealmGuildWindowWorld(true);
  Connect();
  Pump();
  EXPECT_TRUE(GuildCliCheckHashes());
  EXPECT_TRUE(GuildCliIsRosterReady());
  EXPECT_EQ(GuildCliGetOwnGuildIndex(), 1u);
  EXPECT_EQ(GuildCliGetOwnRank(), 5u);
  EXPECT_EQ(GuildCliGetGuildStatus(0), 50u);
  std::vector<uint32_t> ranks;
  uint32_t              index = 0;
  while (const wchar_t* name = GuildCliEnumMembers(&index)) {
    // The enumeration has moved index past the member it returned, so index - 1 is its id: id 3
    // leaves index at 4.
    const GuildCliMember* m = GuildCliGetMember(index - 1);
    ranks.push_back(m->rank);
    if (!wcscmp(name, L"Realm Member"))
      EXPECT_EQ(m->m1, 190u);
  }
  // The enumeration goes up by id, so this fixes the order of the members as well as their ranks.
  EXPECT_EQ(ranks, (std::vector<uint32_t>{5, 4, 3, 3, 2, 1}));
  EXPECT_TRUE(GuildCliIsAllianceLeader());
  EXPECT_EQ(GuildCliGetAllianceRole(1), 3u);
  EXPECT_EQ(GuildCliGetAllianceRole(2), 2u);
  EXPECT_EQ(GuildCliGetAllianceRole(3), 1u);
  for (uint32_t kind = 0; kind < 3; ++kind)
    EXPECT_EQ(GuildCliGetInviteCount(kind), 1u) << kind;
  ASSERT_TRUE(GuildCliGetEvent(1));
  EXPECT_TRUE(TextValidateCoded(GuildCliGetEvent(1)->text));

  // Promoting: answered 0, then the member's new rank; removing a guest: 25.
  const uint32_t promoted = [] {
    // Keeps the id, not a pointer, so the member is looked up afresh after the update; 0 is also
    // the answer for a name not found.
    uint32_t i = 0;
    while (const wchar_t* name = GuildCliEnumMembers(&i))
      if (!wcscmp(name, L"Realm Member"))
        return i - 1;
    return 0u;
  }();
  GuildCliRequest187(51, L"Realm Member");
  GuildCliRequest182(52, L"Realm Guest");
  ASSERT_EQ(guild_doubles::S().sent.size(), 2u);
  for (const std::vector<uint8_t>& record : guild_doubles::S().sent)
    MsgSend(client, (uint32_t)record.size(), record.data());
  MsgConnFlush(client);
  guild_doubles::S().broadcasts.clear();
  Pump();
  EXPECT_EQ(RealmGuildRequests(), (std::vector<uint32_t>{187, 182}));
  std::vector<std::pair<uint32_t, uint32_t>> results;
  // The rank change may broadcast as well, so only the results are compared, in order of arrival.
  for (const guild_doubles::Broadcast& b : guild_doubles::S().broadcasts)
    if (b.msg == UI_MSG_GUILD_RESULT)
      results.push_back({b.words[0], b.words[1]});
  // 25 is also the local refusal for a low rank, but here it came from the realm: both requests
  // passed the check for rank 4 and were sent.
  EXPECT_EQ(results, (std::vector<std::pair<uint32_t, uint32_t>>{{51, 0}, {52, 25}}));
  EXPECT_EQ(GuildCliGetMember(promoted)->rank, 4u);
}

}  // namespace
