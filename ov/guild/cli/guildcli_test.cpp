// The guild client on its doubles: messages built field by field from the
// real incoming table, the hashes checked after every message.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/rtl/propctx.h"
#include "base/rtl/time.h"
#include "engine/text/text.h"
#include "ov/char/gamemsgdesc.h"
#include "ov/guild/cli/guildmsgint.h"
#include "ov/guild/cli/testing/guild_doubles.h"
#include "ov/guild/guildcli.h"

using namespace guild_doubles;

namespace {

// A field value: a number, a text or a 16-byte key.
struct F {
  // The constructors are implicit so that a message reads as a plain list such as {3u, Key(30),
  // rank}. A bare 0 would fit both the number and the pointer, which is why the tests write 0u.
  F(uint32_t v) : n(v) {}
  F(const wchar_t* t) : isText(true), text(t) {}
  F(const std::vector<uint8_t>& b) : isBlob(true), blob(b) {}
  uint32_t             n = 0;
  bool                 isText = false, isBlob = false;
  std::wstring         text;
  std::vector<uint8_t> blob;
};

// Both ends of the key depend on k, so keys of different k differ in the first and the last byte.
// Key(30) starts with 30 and ends with 211; Key(0) still ends with 1 and is not all zero.
std::vector<uint8_t> Key(uint8_t k) {
  std::vector<uint8_t> key(16, 0);
  key[0] = k;
  key[15] = (uint8_t)(k * 7 + 1);
  return key;
}

// The unpacked message as the message layer hands it over, laid out by the
// guild module's incoming descriptor.
std::vector<uint8_t> Unpacked(uint32_t id, const std::vector<F>& fields) {
  // The descriptor row is found by its first entry, the message id. That entry is included in the
  // row's count, hence the count less one when compared with the fields.
  const MsgSendRow* row = nullptr;
  for (const MsgSendRow& r : gamemsgdesc::kGuildInRows)
    if (r.desc[0] == id)
      row = &r;
  EXPECT_TRUE(row) << id;
  EXPECT_EQ(row->count - 1, fields.size()) << id;
  std::vector<uint8_t> m(4);
  memcpy(m.data(), &id, 4);
  for (uint32_t i = 1; i < row->count && i - 1 < fields.size(); ++i) {
    const MsgDesc d = row->desc[i];
    const F&      f = fields[i - 1];
    const size_t  at = m.size();
    // The new bytes are zero, so a text shorter than its field is terminated and padded without
    // further work.
    m.resize(at + GameMsgFieldBytes(d, 0));
    switch (MSG_FIELD_TYPE_GET(d)) {
      case MSG_FIELD_STRING:
        EXPECT_TRUE(f.isText);
        // Stops at the end of the field, so an 8-byte field takes at most 4 characters and a text
        // that fills it has no terminator. Each character is written as two bytes, low byte first,
        // whatever the size of wchar_t.
        for (size_t c = 0; c < f.text.size() && 2 * c + 1 < m.size() - at; ++c) {
          m[at + 2 * c] = (uint8_t)f.text[c];
          m[at + 2 * c + 1] = (uint8_t)(f.text[c] >> 8);
        }
        break;
      case MSG_FIELD_BYTES:
        EXPECT_TRUE(f.isBlob);
        memcpy(m.data() + at, f.blob.data(), 16);
        break;
      // Other field types take the four bytes of the number.
      default: memcpy(m.data() + at, &f.n, 4); break;
    }
  }
  return m;
}

// The handler has to return 1 even for messages it ignores. The buffer dies at the end of this
// call, so whatever the client keeps must have been copied, and the hash check covers each message
// a test sends.
void Msg(uint32_t id, const std::vector<F>& fields) {
  std::vector<uint8_t> m = Unpacked(id, fields);
  EXPECT_EQ(GuildCliHandleMessage(m.data(), nullptr), 1u);
  EXPECT_TRUE(GuildCliCheckHashes()) << "after message " << id;
}

// 287: index, key, name, tag, status, tabard (7), faction, points, flag byte.
void Short(uint32_t index, uint8_t key, const wchar_t* name, uint32_t status = 25, uint32_t faction = 1,
           uint32_t points = 0, uint32_t flagByte = 0, const wchar_t* tag = L"TAG") {
  // The tabard is fixed at 1 to 7 so that a test can compare it as a block. The default status of
  // 25 is high enough for the tabard to be shown but too low for the guild hall.
  Msg(287, {index, Key(key), name, tag, status, 1, 2, 3, 4, 5, 6, 7, faction, points, flagByte});
}
// 288: as 287 with value D, C, A, B.
void Full(uint32_t index, uint8_t key, const wchar_t* name, uint32_t a, uint32_t b, uint32_t c, uint32_t d,
          uint32_t flagByte = 0) {
  // The parameters run a, b, c, d, but the message carries d before the tabard and c, a, b after
  // the points. Status 45, faction 2 and 100 points are fixed.
  Msg(288, {index, Key(key), name, L"FT", 45u, d, 1, 2, 3, 4, 5, 6, 7, 2u, 100u, c, a, b, flagByte});
}
void Member(const wchar_t* name, uint32_t rank, const wchar_t* display = L"") {
  // Of the three numbers 11, 22 and 33 the last becomes m3, which the pending update test expects
  // to see as the old value.
  Msg(294, {name, display, L"third", L"text", 0u, 11u, 22u, 33u, rank});
}

// Counts since the recording was last cleared, not only for the latest message.
uint32_t Count(uint32_t msg) {
  uint32_t n = 0;
  for (const Broadcast& b : S().broadcasts)
    n += b.msg == msg;
  return n;
}

class GuildCliTest : public testing::Test {
 protected:
  // The guild client's create hook gives each test its own empty context, so no guild, member or
  // id carries over. The context is made current before the messages, since the client finds its
  // state through it.
  void SetUp() override {
    Reset();
    TimeSourceSetContext();
    m_prop = PropContextCreate(0);
    PropContextSet(m_prop);
    TimeContextStart(130000000000000000ull, 5000);
  }
  void TearDown() override {
    // The context stops being current before it is destroyed, so nothing can look it up while it
    // is taken down.
    PropContextSet(nullptr);
    PropContextDestroy(m_prop);
  }
  // The own guild at index 3 with the given rank.
  void Join(uint32_t rank) {
    // The record has to come first, because a join for an index without a record is ignored.
    // Status 45 also makes the guild hall mission readable.
    Short(3, 30, L"Own Guild", 45);
    Msg(279, {3u, Key(30), rank});
  }
  PropContext* m_prop = nullptr;
};

TEST_F(GuildCliTest, RecordForAnotherKeyResetsItsValuesAndIsRehashed) {
  // Flag byte 1 is the bit that sets GUILD_FLAG_4.
  Full(5, 1, L"First", 10, 20, 30, 3, 1);
  EXPECT_EQ(GuildCliGetGuildValueA(5), 10u);
  EXPECT_EQ(GuildCliGetGuildValueB(5), 20u);
  EXPECT_EQ(GuildCliGetGuildValueC(5), 30u);
  EXPECT_EQ(GuildCliGetGuildValueD(5), 3u);
  EXPECT_TRUE(GuildCliTestGuildFlag4(5));
  // The same key again: values kept, hashed once (checked by Msg).
  Short(5, 1, L"First");
  EXPECT_EQ(GuildCliGetGuildValueA(5), 10u);
  // A short record carries no value C and zeroes it, while A and D survive under the same key.
  EXPECT_EQ(GuildCliGetGuildValueC(5), 0u);
  EXPECT_EQ(GuildCliGetGuildValueD(5), 3u);
  // Another key: A, B, D and the flags start again.
  Short(5, 2, L"Second", 25, 1, 0, 0);
  EXPECT_EQ(GuildCliGetGuildValueA(5), 0u);
  EXPECT_EQ(GuildCliGetGuildValueB(5), 0u);
  // 7 is what GUILD_VALUE_D_UNKNOWN amounts to, the value for a guild whose D has not been told.
  EXPECT_EQ(GuildCliGetGuildValueD(5), 7u);
  EXPECT_FALSE(GuildCliTestGuildFlag4(5));
  // The old key must be gone from the hash although the record object was reused for the new
  // guild.
  EXPECT_EQ(GuildCliFindGuildByKey(Key(1).data()), nullptr);
  ASSERT_NE(GuildCliFindGuildByKey(Key(2).data()), nullptr);
  EXPECT_STREQ(GuildCliFindGuildByKey(Key(2).data())->name, L"Second");
  EXPECT_EQ(Count(UI_MSG_GUILD_RECORD_FULL), 1u);
  EXPECT_EQ(Count(UI_MSG_GUILD_RECORD), 2u);
}

TEST_F(GuildCliTest, NamesTagsTabardAndFlaggedGuild) {
  const std::wstring longName(40, L'n');
  // Flag byte 2 marks the guild as flagged. One unit of each text goes to the terminator, so the
  // tag keeps 4 characters and the 40-character name keeps 31.
  Short(2, 1, longName.c_str(), 20, 1, 0, 2, L"ABCDE");
  EXPECT_STREQ(GuildCliGetGuildTag(2), L"ABCD");
  EXPECT_EQ(std::wstring(GuildCliGetGuildName(2)), std::wstring(31, L'n'));
  EXPECT_EQ(GuildCliGetFlaggedGuild(), 2u);
  const ConstTabard* t = GuildCliGetGuildTabard(2);
  ASSERT_TRUE(t);
  const uint32_t expect[7] = {1, 2, 3, 4, 5, 6, 7};
  EXPECT_EQ(memcmp(t, expect, sizeof(expect)), 0);
  // Below status 20 there is no tabard; unknown indexes give the defaults.
  Msg(293, {2u, 19u});
  EXPECT_EQ(GuildCliGetGuildTabard(2), nullptr);
  EXPECT_EQ(GuildCliGetGuildName(9), nullptr);
  // An index far beyond the table answers with the default.
  EXPECT_EQ(GuildCliGetGuildValueD(70000), 7u);
  uint32_t faction, points;
  GuildCliGetGuildFaction(9, &faction, &points);
  // 4 is the value of GUILD_FACTION_NONE.
  EXPECT_EQ(faction, 4u);
  EXPECT_EQ(points, 0u);
}

TEST_F(GuildCliTest, OwnGuildJoinedLeftAndReset) {
  // An invitation of kind 2 sent ahead of the join, so that the join has one to drop.
  Msg(290, {Key(40), L"Inviting", L"INV", L"Sender", 1u, 2u, 2u});
  Join(4);
  EXPECT_EQ(GuildCliGetOwnGuildIndex(), 3u);
  EXPECT_EQ(GuildCliGetOwnRank(), 4u);
  EXPECT_STREQ(GuildCliGetOwnMemberName(), L"Test Character");
  EXPECT_EQ(GuildCliGetOwnStatus(), 45u);
  // Index 0 stands for the own guild here.
  EXPECT_NE(GuildCliGetGuildTabard(0), nullptr);
  uint32_t key[4];
  GuildCliGetOwnKey(key);
  EXPECT_EQ(memcmp(key, Key(30).data(), 16), 0);
  EXPECT_EQ(GuildCliGetInviteCount(2), 0u);  // kind-2 invitations removed silently
  EXPECT_EQ(Count(UI_MSG_GUILD_INVITE_REMOVED), 0u);
  EXPECT_EQ(Count(UI_MSG_GUILD_JOINED), 1u);
  // No other guild has been added to the alliance, so the own guild leads it alone.
  EXPECT_EQ(GuildCliGetAllianceLeader(), 3u);
  Msg(301, {200u});
  EXPECT_EQ(GuildCliGetGuildHallMission(), 200u);
  Msg(302, {L"Hello", L"Author"});
  EXPECT_STREQ(GuildCliGetAnnouncementAuthor(), L"Author");
  Member(L"Alice", 5);
  Msg(286, {9u, L"event"});
  Msg(280, {});
  EXPECT_EQ(GuildCliGetOwnGuildIndex(), 0u);
  // The mission reads as none twice over: the stored value was reset, and without an own guild the
  // status is 0.
  EXPECT_EQ(GuildCliGetGuildHallMission(), 877u);
  EXPECT_STREQ(GuildCliGetAnnouncement(), L"");
  EXPECT_STREQ(GuildCliGetAnnouncementAuthor(), L"");
  EXPECT_EQ(GuildCliGetMember(1), nullptr);
  EXPECT_EQ(GuildCliGetEvent(0), nullptr);
  EXPECT_EQ(GuildCliEnumAlliance(nullptr), nullptr);
  // Leaving dissolves the alliance with its own message and then sends a single reset.
  EXPECT_EQ(Count(UI_MSG_GUILD_ALLIANCE_DISSOLVED), 1u);
  EXPECT_EQ(Count(UI_MSG_GUILD_RESET), 1u);
  EXPECT_STREQ(GuildCliGetOwnMemberName(), L"Test Character");
  // The full reset also drops the high-water value and the invitations but
  // keeps the own member name.
  Msg(306, {50u});
  // Kind 1, so that the full reset and not a join is what removes it.
  Msg(290, {Key(41), L"Inviting", L"INV", L"Sender", 1u, 2u, 1u});
  Msg(304, {});
  EXPECT_EQ(GuildCliGetHighWater(), 0u);
  EXPECT_EQ(GuildCliGetInviteCount(1), 0u);
  EXPECT_STREQ(GuildCliGetOwnMemberName(), L"Test Character");
  // The local reset goes further than message 304: the own name is cleared too and reads as null.
  GuildCliReset();
  EXPECT_EQ(GuildCliGetOwnMemberName(), nullptr);
}

TEST_F(GuildCliTest, AnnouncementIsCleanedAndCheckedAsCodedText) {
  // Control characters but the line feed and lone surrogates become '?', a
  // tab a space.
  Msg(302, {L"a\x01" L"b\tc\nd\xD800" L"e", L"Author"});
  // The literal sent above is split after its hex escapes, because the letters b and e behind them
  // would otherwise be read as further hex digits.
  EXPECT_STREQ(GuildCliGetAnnouncement(), L"a?b c\nd?e");
  EXPECT_STREQ(GuildCliGetAnnouncementAuthor(), L"Author");
  EXPECT_EQ(Count(UI_MSG_GUILD_ANNOUNCEMENT), 1u);
  // With text 532 past the string count its coded form fails the check: the
  // announcement is not kept (nor its author), and the windows learn of it.
  TextSetStringCount(500, nullptr);
  Msg(302, {L"Hello", L"Author"});
  EXPECT_STREQ(GuildCliGetAnnouncement(), L"");
  EXPECT_STREQ(GuildCliGetAnnouncementAuthor(), L"");
  // The refused announcement is broadcast as well, as an empty one.
  EXPECT_EQ(Count(UI_MSG_GUILD_ANNOUNCEMENT), 2u);
}

TEST_F(GuildCliTest, HighWaterOnlyRisesUntilZero) {
  // Pairs of the value sent and the value expected afterwards. The order matters, since each step
  // starts from the result of the one before: 5 leaves 10 standing, and 3 counts only because 0
  // came first.
  const uint32_t values[][2] = {{10, 10}, {5, 10}, {20, 20}, {0, 0}, {3, 3}};
  for (const auto& v : values) {
    Msg(306, {v[0]});
    EXPECT_EQ(GuildCliGetHighWater(), v[1]) << v[0];
  }
}

TEST_F(GuildCliTest, MemberOfAnExistingNameIsRemovedFirstAndIdsAreReused) {
  // Alice gets id 1 and Bob id 2, as id 0 is not given out.
  Member(L"Alice", 1);
  Member(L"Bob", 3, L"Bobby");
  EXPECT_STREQ(GuildCliGetMember(2)->displayName, L"Bobby");
  EXPECT_STREQ(GuildCliGetMember(1)->displayName, L"Alice");  // the name when no display name
  S().broadcasts.clear();
  Member(L"Alice", 4);
  // Removal of id 1 announced before the addition, which takes id 1 again.
  ASSERT_EQ(Messages(), (std::vector<uint32_t>{UI_MSG_GUILD_MEMBER_REMOVED, UI_MSG_GUILD_MEMBER_ADDED}));
  // A removal carries the id, as the member no longer exists by then; an addition carries the
  // name.
  EXPECT_EQ(S().broadcasts[0].words[0], 1u);
  EXPECT_EQ(GuildCliGetMember(1)->rank, 4u);
  // Alice with rank 4 and Bob with rank 3 count, as officers are ranks 3 to 5. The old Alice of
  // rank 1 must have left the counts.
  EXPECT_EQ(GuildCliCountOfficers(), 2u);
  Msg(295, {L"Bob"});
  // Removing an unknown name changes nothing, so the free id is still Bob's 2 when Carol arrives.
  Msg(295, {L"Nobody"});
  Member(L"Carol", 0);
  EXPECT_STREQ(GuildCliGetMember(2)->name, L"Carol");
  EXPECT_EQ(GuildCliCountOfficers(), 1u);
  uint32_t    index = 0;
  std::wstring names;
  while (const wchar_t* n = GuildCliEnumMembers(&index))
    names += std::wstring(n) + L",";
  // The order is by id, not by arrival: Alice was added again before Carol but would come first in
  // any case with id 1.
  EXPECT_EQ(names, L"Alice,Carol,");
}

TEST_F(GuildCliTest, PendingUpdateWaitsForAKnownMember) {
  Member(L"Alice", 1);
  // The four messages fill one pending update with the display name, the text, the two numbers and
  // the rank.
  Msg(296, {L"Ally"});
  Msg(298, {0u, L"new text"});
  Msg(299, {7u, 8u});
  Msg(300, {5u});
  S().broadcasts.clear();
  // Nobody is not in the roster, so the update is neither applied nor dropped and is still there
  // for Alice below.
  Msg(297, {L"Nobody"});
  EXPECT_TRUE(S().broadcasts.empty());
  uint32_t m3 = 0;
  // The payload exists only during the broadcast, so its m3 has to be read inside the callback.
  S().onBroadcast = [&](uint32_t msg, void* data) {
    if (msg == UI_MSG_GUILD_MEMBER_CHANGED)
      m3 = static_cast<GuildCliMemberChangedMsg*>(data)->m3;
  };
  Msg(297, {L"Alice"});
  EXPECT_EQ(m3, 33u);  // captured before the update
  const GuildCliMember* m = GuildCliGetMember(1);
  EXPECT_STREQ(m->displayName, L"Ally");
  EXPECT_STREQ(m->text, L"new text");
  EXPECT_EQ(m->m1, 7u);
  EXPECT_EQ(m->m3, 8u);
  EXPECT_EQ(m->rank, 5u);
  // Moving from rank 1 to rank 5 makes Alice an officer in the counts as well.
  EXPECT_EQ(GuildCliCountOfficers(), 1u);
  // Without a pending update a known member's 297 is logged and ignored.
  S().broadcasts.clear();
  Msg(297, {L"Alice"});
  EXPECT_TRUE(S().broadcasts.empty());
}

TEST_F(GuildCliTest, MessagesWithoutARecordOrWithBadRanksAreIgnored) {
  // The rank is valid; it is the missing record at index 7 that makes the client ignore the join.
  Msg(279, {7u, Key(1), 2u});
  EXPECT_EQ(GuildCliGetOwnGuildIndex(), 0u);
  Msg(285, {7u, 1u});
  Msg(289, {7u, 1u, 2u});
  Msg(292, {7u, 1u});
  Msg(293, {7u, 1u});
  Msg(303, {7u, 1u});
  Msg(277, {7u, Key(1), 3u, 0u});
  EXPECT_EQ(GuildCliEnumAlliance(nullptr), nullptr);
  // None of the messages above may reach the windows, since nothing has changed.
  EXPECT_TRUE(S().broadcasts.empty());
  Join(2);
  // Ranks run from 0 to 5, so 6 is the first refused. The refusal keeps rank 2 and does not fall
  // back to 0.
  Msg(284, {6u});
  EXPECT_EQ(GuildCliGetOwnRank(), 2u);
  Msg(284, {255u});
  Member(L"Alice", 6);
  EXPECT_EQ(GuildCliGetMember(1), nullptr);
  Member(L"Alice", 1);
  // The bad rank is refused when it is stored, so the update applied next changes the display name
  // but leaves rank 1.
  Msg(300, {9u});
  Msg(296, {L"A"});
  Msg(297, {L"Alice"});
  EXPECT_EQ(GuildCliGetMember(1)->rank, 1u);
  EXPECT_STREQ(GuildCliGetMember(1)->displayName, L"A");
  // An unknown guild hall mission reads as none.
  Msg(301, {877u});
  EXPECT_EQ(GuildCliGetGuildHallMission(), 877u);
  Msg(301, {0xFFFFu});
  EXPECT_EQ(GuildCliGetGuildHallMission(), 877u);
  // The broadcast carries the corrected 877, not the FFFF that was sent.
  EXPECT_EQ(S().broadcasts.back().words[0], 877u);
}

TEST_F(GuildCliTest, OwnGuildValuesAreAnnounced) {
  Join(5);
  Short(4, 2, L"Other");
  S().broadcasts.clear();
  Msg(285, {3u, 31u});
  // Guild 4 is not the own guild, so its value C is stored but not announced; the expected list
  // holds one such message only.
  Msg(285, {4u, 41u});
  Msg(292, {3u, 32u});
  Msg(303, {3u, 33u});
  Msg(289, {3u, 2u, 500u});
  // A status change is announced for another guild too, with its index and the new status as the
  // two words.
  Msg(293, {4u, 44u});
  Msg(305, {77u, 9u});
  Msg(307, {});
  ASSERT_EQ(Messages(), (std::vector<uint32_t>{UI_MSG_GUILD_VALUE_C, UI_MSG_GUILD_VALUE_B, UI_MSG_GUILD_VALUE_A,
                                               UI_MSG_GUILD_FACTION, UI_MSG_GUILD_STATUS, UI_MSG_GUILD_RESULT,
                                               UI_MSG_GUILD_UPDATE}));
  EXPECT_EQ(GuildCliGetGuildValueC(4), 41u);
  EXPECT_EQ(S().broadcasts[3].words[1], 500u);
  EXPECT_EQ(S().broadcasts[4].words[0], 4u);
  EXPECT_EQ(S().broadcasts[4].words[1], 44u);
  EXPECT_EQ(S().broadcasts[5].words[0], 77u);
  EXPECT_EQ(S().broadcasts[5].words[1], 9u);
  // Sent twice to show that the notice goes out once, although each message marks the roster
  // ready.
  Msg(283, {});
  Msg(283, {});
  EXPECT_EQ(S().guildNotices, 1u);
  EXPECT_TRUE(GuildCliIsRosterReady());
}

TEST_F(GuildCliTest, AllianceLeadersAndFactionPoints) {
  Join(5);
  // index, key, name, status, faction, points
  Short(4, 4, L"G4", 25, 1, 100);
  Short(5, 5, L"G5", 25, 1, 10);
  Short(6, 6, L"G6", 25, 2, 1000);
  Short(7, 7, L"G7", 25, 1, 1);
  Short(8, 8, L"G8", 25, 1, 5000);
  Msg(277, {4u, Key(4), 3u, 0u});
  Msg(277, {5u, Key(5), 2u, 0u});
  Msg(277, {6u, Key(6), 2u, 0u});  // another faction
  Msg(277, {7u, Key(7), 3u, 0u});  // a second leader heads the list
  Msg(277, {8u, Key(8), 1u, 0u});  // role 1 counts nothing
  // Guild 7 joined later than 4 with the same role 3 and heads the list, so the later leader wins.
  EXPECT_EQ(GuildCliGetAllianceLeader(), 7u);
  EXPECT_EQ(GuildCliEnumAlliance(nullptr)->guildIndex, 7u);
  EXPECT_FALSE(GuildCliIsAllianceLeader());
  uint32_t faction, points;
  GuildCliGetAllianceFaction(&faction, &points);
  EXPECT_EQ(faction, 1u);
  // The leader's own point, then 100 from guild 4 and 10 from guild 5. Guild 6 is left out for its
  // other faction, guild 8 for its role 1, and the own guild has no points.
  EXPECT_EQ(points, 1u + 100u + 10u);
  EXPECT_EQ(GuildCliGetAllianceRole(8), 1u);
  EXPECT_EQ(GuildCliGetAllianceRole(0), 3u);
  EXPECT_TRUE(GuildCliFindGuild(5)->flags & GUILD_FLAG_ALLIED);
  // The leader leaves: the own entry is announced again.
  S().broadcasts.clear();
  Msg(278, {Key(7)});
  ASSERT_EQ(Messages(), (std::vector<uint32_t>{UI_MSG_GUILD_ALLIANCE_REMOVED, UI_MSG_GUILD_ALLIANCE_ADDED}));
  EXPECT_FALSE(GuildCliFindGuild(7)->flags & GUILD_FLAG_ALLIED);
  // A map change keeps the entries by key and gives them back their indexes.
  GuildCliClearMapGuilds();
  EXPECT_EQ(GuildCliGetGuildName(4), nullptr);
  // The key of guild 4 under a new index. The alliance entry was kept by key, so the leader is now
  // found at 9 and the new record is marked as allied.
  Short(9, 4, L"G4 again");
  EXPECT_EQ(GuildCliGetAllianceLeader(), 9u);
  EXPECT_TRUE(GuildCliFindGuild(9)->flags & GUILD_FLAG_ALLIED);
  // The own guild's departure dissolves the alliance.
  Short(3, 30, L"Own Guild", 45);
  // The map change cleared the own index, so the own guild needs its record and its join once
  // more.
  Msg(279, {3u, Key(30), 5u});
  S().broadcasts.clear();
  Msg(278, {Key(30)});
  ASSERT_EQ(Messages(), (std::vector<uint32_t>{UI_MSG_GUILD_ALLIANCE_DISSOLVED, UI_MSG_GUILD_ALLIANCE_ADDED}));
  // The entry added after the dissolving is that of the own guild, which is alone again and
  // therefore leads.
  EXPECT_TRUE(GuildCliIsAllianceLeader());
}

TEST_F(GuildCliTest, InvitationsHistoryAndTheirIds) {
  for (uint8_t k = 1; k <= 4; ++k)
    Msg(290, {Key(k), L"G", L"T", L"S", 0u, 0u, 1u});
  // The four invitations hold ids 1 to 4; id 0 is not given out.
  EXPECT_EQ(GuildCliGetInviteCount(1), 4u);
  ASSERT_NE(GuildCliGetInvite(3), nullptr);
  EXPECT_EQ(GuildCliGetInvite(0), nullptr);
  Msg(291, {Key(3), 1u});
  EXPECT_EQ(GuildCliGetInvite(3), nullptr);
  // The new invitation takes over the freed id 3, now with kind 0 and another key.
  Msg(290, {Key(9), L"G", L"T", L"S", 0u, 0u, 0u});
  ASSERT_NE(GuildCliGetInvite(3), nullptr);
  EXPECT_EQ(GuildCliGetInvite(3)->kind, 0u);
  EXPECT_EQ(memcmp(GuildCliGetInviteKey(3), Key(9).data(), 16), 0);
  // An alliance entry of role 2 drops the kind-0 invitations, announced.
  Short(4, 4, L"G4");
  S().broadcasts.clear();
  Msg(277, {4u, Key(4), 2u, 0u});
  EXPECT_EQ(Messages()[0], UI_MSG_GUILD_INVITE_REMOVED);
  EXPECT_EQ(GuildCliGetInviteCount(0), 0u);
  // Id 3 is free again since the kind-0 invitations were dropped, so an accepted invitation would
  // show up there.
  Msg(290, {Key(9), L"G", L"T", L"S", 0u, 0u, 3u});  // no such kind
  EXPECT_EQ(GuildCliGetInvite(3), nullptr);
  Msg(286, {1u, L"first"});
  Msg(286, {2u, L"second"});
  EXPECT_STREQ(GuildCliGetEvent(1)->text, L"second");
  // The event id follows the position, counted from 0, and is not the value 2 sent with the
  // message.
  EXPECT_EQ(GuildCliGetEvent(1)->eventId, 1u);
  EXPECT_EQ(GuildCliGetEvent(2), nullptr);
}

TEST_F(GuildCliTest, LocationHolderTables) {
  auto holder = [](uint32_t location, uint32_t kind, const wchar_t* name) {
    // The tag is one character too long and is expected back as "TAGX".
    Msg(281, {location, 1u, kind, 2u, name, L"TAGXY", 1, 2, 3, 4, 5, 6, 7});
  };
  holder(30, 0, L"A");  // before the first 282 the table starts empty too
  holder(10, 1, L"B");
  holder(20, 0, L"C");
  // Ends the table. The rows arrived as 30, 10, 20, so the lookups show that arrival order does
  // not matter, and 15 lies in a gap between two rows.
  Msg(282, {5u, 6u});
  EXPECT_EQ(GuildCliGetLocationTableValue(), 6u);
  ASSERT_NE(GuildCliFindLocationHolder(10), nullptr);
  EXPECT_STREQ(GuildCliFindLocationHolder(10)->guildName, L"B");
  EXPECT_STREQ(GuildCliFindLocationHolder(10)->guildTag, L"TAGX");
  EXPECT_STREQ(GuildCliFindLocationHolder(30)->guildName, L"A");
  EXPECT_EQ(GuildCliFindLocationHolder(15), nullptr);
  // A 281 after a completed table starts a new one.
  holder(40, 0, L"D");
  Msg(282, {5u, 6u});
  // The new table replaces the finished one; old rows are not merged in.
  EXPECT_EQ(GuildCliFindLocationHolder(10), nullptr);
  EXPECT_STREQ(GuildCliFindLocationHolder(40)->guildName, L"D");
  EXPECT_EQ(Count(UI_MSG_GUILD_HOLDERS_READY), 2u);
}

TEST_F(GuildCliTest, TablesStopAtTheirCaps) {
  // Each member gets a different name, as a repeated one would replace a member and never reach
  // the limit.
  for (uint32_t i = 0; i < GUILD_MEMBERS_MAX + 5; ++i)
    Member(std::to_wstring(i).c_str(), 0);
  EXPECT_EQ(Count(UI_MSG_GUILD_MEMBER_ADDED), (uint32_t)GUILD_MEMBERS_MAX);
  // Ids start at 1, so the last member has the id GUILD_MEMBERS_MAX and the next id must be empty.
  EXPECT_EQ(GuildCliGetMember(GUILD_MEMBERS_MAX + 1), nullptr);
  for (uint32_t i = 0; i < GUILD_INVITES_MAX + 5; ++i)
    Msg(290, {Key((uint8_t)i), L"G", L"T", L"S", 0u, 0u, 1u});
  EXPECT_EQ(GuildCliGetInviteCount(1), (uint32_t)GUILD_INVITES_MAX);
  for (uint32_t i = 0; i < GUILD_EVENTS_MAX + 5; ++i)
    Msg(286, {i, L"e"});
  // The earliest events stay and the five beyond the limit are dropped: the last slot holds its
  // own number, not a later one.
  EXPECT_EQ(GuildCliGetEvent(GUILD_EVENTS_MAX - 1)->value, GUILD_EVENTS_MAX - 1);
  EXPECT_EQ(GuildCliGetEvent(GUILD_EVENTS_MAX), nullptr);
  for (uint32_t i = 0; i < GUILD_HOLDERS_MAX + 5; ++i)
    Msg(281, {i, 1u, 0u, 2u, L"n", L"t", 1, 2, 3, 4, 5, 6, 7});
  Msg(282, {0u, 0u});
  // Locations equal the order of arrival, which makes the first dropped row the one at
  // GUILD_HOLDERS_MAX.
  EXPECT_NE(GuildCliFindLocationHolder(GUILD_HOLDERS_MAX - 1), nullptr);
  EXPECT_EQ(GuildCliFindLocationHolder(GUILD_HOLDERS_MAX), nullptr);
}

// The record as the sender builds it: id, then the fields unpacked.
std::vector<uint8_t> Record(std::initializer_list<uint32_t> words, const wchar_t* text = nullptr, uint32_t units = 0) {
  std::vector<uint8_t> r;
  // Words are written low byte first.
  for (uint32_t w : words)
    for (int i = 0; i < 4; ++i)
      r.push_back((uint8_t)(w >> (8 * i)));
  for (uint32_t i = 0; i < units; ++i) {
    // The unit count includes the terminator, so the last unit is always 0 and a shorter text is
    // padded with zeros. Two words and 20 units give 8 + 40 = 48 bytes, and a null text gives
    // zeros only.
    const uint32_t ch = text && i < wcslen(text) && i + 1 < units ? (uint32_t)text[i] : 0;
    r.push_back((uint8_t)ch);
    r.push_back((uint8_t)(ch >> 8));
  }
  return r;
}

TEST_F(GuildCliTest, RequestsAreRefusedLocallyBelowTheirRank) {
  // Rank 4 is too low for the first three requests below but high enough for the ones sent after
  // them.
  Join(4);
  S().broadcasts.clear();
  GuildCliRequest177(1, L"Name");
  GuildCliRequest179(2, L"Someone", 0);
  GuildCliRequest183(3, 9);
  GuildCliAcceptInvite(7, 4);
  ASSERT_EQ(S().broadcasts.size(), 4u);
  // Pairs of the request number and the result code. The accept fails with its own code, 17, as
  // there is no invitation 7.
  const uint32_t expect[][2] = {{1, 25}, {2, 25}, {3, 25}, {4, 17}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(S().broadcasts[i].msg, UI_MSG_GUILD_RESULT);
    EXPECT_EQ(S().broadcasts[i].words[0], expect[i][0]);
    EXPECT_EQ(S().broadcasts[i].words[1], expect[i][1]);
  }
  // A refusal is answered locally, so nothing may go out.
  EXPECT_TRUE(S().sent.empty());
  const std::wstring longName(30, L'x');
  GuildCliRequest182(5, longName.c_str());
  GuildCliRequest179(6, L"Someone", 2);
  GuildCliRequest185(8);
  ASSERT_EQ(S().sent.size(), 3u);
  EXPECT_EQ(S().sent[0], Record({182, 5}, longName.c_str(), 20));  // 19 characters kept
  std::vector<uint8_t> r179 = Record({179, 6}, L"Someone", 32);
  // In this message a number follows the text, so it is built apart and appended.
  for (uint8_t b : Record({2}))
    r179.push_back(b);
  EXPECT_EQ(S().sent[1], r179);
  EXPECT_EQ(S().sent[2], Record({185, 8}));
  // The own guild leads its alliance: nothing to leave.
  GuildCliLeaveAlliance(9);
  // Still three: the call above sent nothing.
  EXPECT_EQ(S().sent.size(), 3u);
  Msg(290, {Key(50), L"G", L"T", L"S", 0u, 0u, 1u});
  GuildCliDeclineInvite(1, 10);
  ASSERT_EQ(S().sent.size(), 4u);
  std::vector<uint8_t> r181 = Record({181, 10});
  const std::vector<uint8_t> k = Key(50);
  // The client looks up the key from the invitation id, so the message holds the 16 key bytes
  // where the call named only id 1.
  r181.insert(r181.end(), k.begin(), k.end());
  for (uint8_t b : Record({1}))
    r181.push_back(b);
  EXPECT_EQ(S().sent[3], r181);
}

}  // namespace
