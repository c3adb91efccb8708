// The quest log: insert versus update, the active quest's rules, the long
// texts, markers, removal, finished quests and the requests sent.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ov/char/cli/charmap.h"
#include "ov/char/cli/charquest.h"
#include "ov/char/cli/charstat.h"
#include "ov/char/cli/testing/progressfix.h"
#include "ov/char/testing/sendtap.h"

using progressfix::Ui;
using progressfix::WordsOf;

namespace {
using Records = std::vector<std::vector<uint32_t>>;
const uint32_t kInf = progressfix::FloatBits(INFINITY);

// Comparing whole messages needs their payloads as words: SetUp registers a decoder for the quest
// messages with a payload, TakeUi then gives back id and words in the order sent, and the tap
// holds the records sent to the server until a test takes them.
class CharQuest : public progressfix::Fixture {
 protected:
  void SetUp() override {
    progressfix::Fixture::SetUp();
    // These five carry a CharCliQuestNote, seven words, so one decoder serves them.
    // CHAR_UI_QUEST_CLEARED gets none here, as it has no payload.
    for (uint32_t id : {CHAR_UI_QUEST_UPDATED, CHAR_UI_QUEST_TEXTS, CHAR_UI_QUEST_MARKER, CHAR_UI_QUEST_ACTIVE,
                        CHAR_UI_QUEST_MOVED})
      progressfix::Decoders()[id] = WordsOf(7);
    progressfix::Decoders()[CHAR_UI_QUEST_REMOVED] = WordsOf(1);
    // The payload's length depends on its count: two leading words, then four words per item. One
    // item therefore gives six words and an empty list gives two.
    progressfix::Decoders()[CHAR_UI_QUEST_NOTICE]  = [](const void* d) {
      auto                  m = static_cast<const CharCliItemsMsg*>(d);
      std::vector<uint32_t> w = {m->zero, m->count};
      w.insert(w.end(), m->items, m->items + 4 * m->count);
      return w;
    };
    // The tap opens after the base fixture is up and closes before it goes down, so it lives
    // wholly inside the fixture's lifetime.
    sendtap::Open();
  }
  void TearDown() override {
    sendtap::Close();
    progressfix::Fixture::TearDown();
  }
  // Floats are compared by their bits, so an infinite coordinate, the sign of a cleared marker,
  // matches exactly. The fifth word is the last field of PathPoint, 0 throughout these tests.
  static std::vector<uint32_t> Note(uint32_t id, float x, float y, uint32_t plane, uint32_t map, uint32_t flags) {
    return {id, progressfix::FloatBits(x), progressfix::FloatBits(y), plane, 0, map, flags};
  }
  // The 99 is a sentinel: if the reader left its out pointer unwritten, the result would be 99 and
  // not the 0 expected when no entry is active.
  uint32_t Active() {
    uint32_t id = 99;
    CharCliGetActiveQuestMarker(&id, nullptr, nullptr);
    return id;
  }
};

TEST_F(CharQuest, InsertUpdateAndTheActiveQuest) {
  CharCliOnQuestAdd(5, 0x10, L"Five", L"d", L"x", 3);
  EXPECT_EQ(CharCliGetActiveQuestId(), 0u);  // 79 does not activate
  CharCliOnQuestUpdate(5, PathPoint{1, 2, 3, 0}, 40, 0x20, L"Five'", L"d'", L"x'", 4);
  CharCliQuestInfo info;
  ASSERT_TRUE(CharCliGetQuestInfo(5, &info));
  // The stored flags stay 0x10, yet the UI note for this update carries the message's own 0x20, as
  // the expected list below shows.
  EXPECT_EQ(info.flags, 0x10u);  // an existing entry keeps its flags
  EXPECT_EQ(std::wstring(info.name), L"Five'");
  EXPECT_EQ(Active(), 5u);
  CharCliOnQuestUpdate(2, PathPoint{7, 8, 0, 0}, 41, 0x40, L"Two", nullptr, nullptr, 0);
  ASSERT_TRUE(CharCliGetQuestInfo(2, &info));
  EXPECT_EQ(info.flags, 0x40u);  // a new one takes them
  // A null text is stored as an empty one, so readers get a string they can use.
  EXPECT_EQ(std::wstring(info.desc), L"");
  // 79 on a known quest: its flags replaced, its marker cleared, not active.
  CharCliOnQuestAdd(5, 0x80, L"Five", L"d", L"x", 3);
  PathPoint marker;
  uint32_t  map;
  CharCliGetActiveQuestMarker(nullptr, &marker, &map);
  EXPECT_EQ(map, 41u);  // 2 is the active quest
  ASSERT_TRUE(CharCliGetQuestInfo(5, &info));
  EXPECT_EQ(info.flags, 0x80u);
  uint32_t index = 0;
  // Quest 5 was added before quest 2, but the walk gives 2 first because the log is sorted by id.
  // The index is the caller's cursor: it starts at 0 and is moved on by the call.
  EXPECT_EQ(CharCliEnumQuests(&index), 2u);
  EXPECT_EQ(CharCliEnumQuests(&index), 5u);
  EXPECT_EQ(CharCliEnumQuests(&index), CHAR_QUEST_NONE);
  // A quest without a marker is announced with infinite coordinates, plane 0 and map 877
  // (CHAR_QUEST_NO_MAP). The last note shows message 79 wiping the marker that message 72 had
  // given quest 5.
  EXPECT_EQ(TakeUi(), (std::vector<Ui>{{CHAR_UI_QUEST_UPDATED, Note(5, INFINITY, INFINITY, 0, 877, 0x10)},
                                       {CHAR_UI_QUEST_UPDATED, Note(5, 1, 2, 3, 40, 0x20)},
                                       {CHAR_UI_QUEST_UPDATED, Note(2, 7, 8, 0, 41, 0x40)},
                                       {CHAR_UI_QUEST_UPDATED, Note(5, INFINITY, INFINITY, 0, 877, 0x80)}}));
  // Clearing: no entry has id -1; message 17 and the UI message.
  CharCliClearActiveQuest();
  // Even when the answer is false the out values are written, so the old marker of quest 2 must
  // not survive in them.
  EXPECT_FALSE(CharCliGetActiveQuestMarker(nullptr, &marker, &map));
  EXPECT_EQ(Active(), 0u);
  EXPECT_TRUE(std::isinf(marker.x));
  EXPECT_EQ(map, 877u);
  // The two readers differ after a clear: this one gives the raw id, CHAR_QUEST_NONE, while the
  // marker reader gives 0 because no entry matches that id.
  EXPECT_EQ(CharCliGetActiveQuestId(), CHAR_QUEST_NONE);
  EXPECT_EQ(sendtap::Take(), (Records{{17}}));
  EXPECT_EQ(TakeUi(), (std::vector<Ui>{{CHAR_UI_QUEST_CLEARED, {0}}}));
  // Choosing: a quest without a marker asks the server (18 with 1) and
  // broadcasts nothing; one with a marker shows it and sends 18 with 0.
  CharCliSetActiveQuest(5);
  // Quest 5 lost its marker to the second message 79, hence the 1 in the last word.
  EXPECT_EQ(sendtap::Take(), (Records{{18, 5, 1}}));
  EXPECT_TRUE(TakeUi().empty());
  CharCliSetActiveQuest(2);
  EXPECT_EQ(sendtap::Take(), (Records{{18, 2, 0}}));
  // The note is built from the stored entry, so it has the marker and the flags 0x40 that quest 2
  // was inserted with.
  EXPECT_EQ(TakeUi(), (std::vector<Ui>{{CHAR_UI_QUEST_MARKER, Note(2, 7, 8, 0, 41, 0x40)}}));
  CharCliQuestCommand(2);
  CharCliRequestChallengeText(5);
  EXPECT_EQ(sendtap::Take(), (Records{{15, 2}, {16, 5}}));
  // Removing the active quest: the id becomes 0; an absent one still
  // broadcasts.
  CharCliOnQuestRemove(2);
  // Removal leaves 0 here, unlike CharCliClearActiveQuest, which leaves CHAR_QUEST_NONE.
  EXPECT_EQ(CharCliGetActiveQuestId(), 0u);
  CharCliOnQuestRemove(77);
  EXPECT_EQ(TakeUi(), (std::vector<Ui>{{CHAR_UI_QUEST_REMOVED, {2}}, {CHAR_UI_QUEST_REMOVED, {77}}}));
}

// This test checks the stored state after a run of messages; MessagesInOrder replays the same run
// and checks what the UI is told.
TEST_F(CharQuest, TextsMarkersAndNotices) {
  CharCliOnQuestAdd(5, 0, L"Five", L"d", L"extra", 3);
  CharCliQuestDetails details;
  EXPECT_FALSE(CharCliGetQuestDetails(5, &details));
  CharCliOnQuestText2(5, L"early");  // before the long texts: nothing
  CharCliOnQuestTexts(5, L"one", L"two");
  ASSERT_TRUE(CharCliGetQuestDetails(5, &details));
  // This also proves that the early message 83 was dropped and not kept for later.
  EXPECT_EQ(std::wstring(details.detailText2), L"two");
  EXPECT_EQ(std::wstring(details.extraText), L"extra");
  EXPECT_EQ(details.extraValue, 3u);
  CharCliOnQuestText2(5, L"second");
  CharCliGetQuestDetails(5, &details);
  EXPECT_EQ(std::wstring(details.detailText2), L"second");
  CharCliOnQuestMarkerMoved(5, PathPoint{4, 5, 1, 0}, 50);
  CharCliOnQuestMarker(5, PathPoint{6, 7, 1, 0}, 51);  // not active: no message
  CharCliOnQuestActivate(5, PathPoint{8, 9, 1, 0}, 52);
  CharCliOnQuestMarker(5, PathPoint{1, 1, 1, 0}, 53);
  EXPECT_EQ(CharCliGetActiveQuestId(), 5u);
  CharCliOnQuestNotice(1, 2, 3);
  CharCliOnQuestNotice(0, 0, 0);
  PathPoint marker;
  uint32_t  map;
  EXPECT_TRUE(CharCliGetActiveQuestMarker(nullptr, &marker, &map));
  // The marker from the last message wins over those of the move, the first marker message and the
  // activation, so all four write to the same entry.
  EXPECT_EQ(marker.x, 1.0f);
  EXPECT_EQ(map, 53u);
}

TEST_F(CharQuest, MessagesInOrder) {
  CharCliOnQuestAdd(5, 0, L"Five", L"d", L"extra", 3);
  CharCliOnQuestText2(5, L"early");
  CharCliOnQuestTexts(5, L"one", L"two");
  CharCliOnQuestText2(5, L"second");
  CharCliOnQuestMarkerMoved(5, PathPoint{4, 5, 1, 0}, 50);
  CharCliOnQuestMarker(5, PathPoint{6, 7, 1, 0}, 51);
  CharCliOnQuestActivate(5, PathPoint{8, 9, 1, 0}, 52);
  CharCliOnQuestMarker(5, PathPoint{1, 1, 1, 0}, 53);
  CharCliOnQuestNotice(1, 2, 3);
  CharCliOnQuestNotice(0, 0, 0);
  // The flags tell the story: 0 at first, 1 once the long texts are in
  // (CHAR_CHALLENGE_FLAG_DESC_FILLED), 3 after the move adds CHAR_QUEST_FLAG_MARKER_MOVED. The
  // early text and the marker for map 51 leave no message, the latter because quest 5 was not yet
  // active. The notice (1, 2, 3) becomes one item {4, 1, 3, 2}, with the last two arguments
  // swapped; (0, 0, 0) becomes an empty list.
  EXPECT_EQ(TakeUi(), (std::vector<Ui>{{CHAR_UI_QUEST_UPDATED, Note(5, INFINITY, INFINITY, 0, 877, 0)},
                                       {CHAR_UI_QUEST_TEXTS, Note(5, INFINITY, INFINITY, 0, 877, 1)},
                                       {CHAR_UI_QUEST_TEXTS, Note(5, INFINITY, INFINITY, 0, 877, 1)},
                                       {CHAR_UI_QUEST_MOVED, Note(5, 4, 5, 1, 50, 3)},
                                       {CHAR_UI_QUEST_ACTIVE, Note(5, 8, 9, 1, 52, 3)},
                                       {CHAR_UI_QUEST_MARKER, Note(5, 1, 1, 1, 53, 3)},
                                       {CHAR_UI_QUEST_NOTICE, {0, 1, 4, 1, 3, 2}},
                                       {CHAR_UI_QUEST_NOTICE, {0, 0}}}));
}

TEST_F(CharQuest, FinishedQuests) {
  CharCliOnQuestUpdate(9, PathPoint{1, 1, 0, 0}, 1, 0, L"Nine", L"", L"", 0);
  // Message 72 made quest 9 active, so finishing it has three effects to check: the bit is set,
  // the entry goes and the active id falls back to 0.
  CharCliOnQuestFinished(9);
  EXPECT_TRUE(CharCliGetFinishedQuests().Get(9));
  EXPECT_EQ(CharCliGetActiveQuestId(), 0u);
  uint32_t index = 0;
  EXPECT_EQ(CharCliEnumQuests(&index), CHAR_QUEST_NONE);
  const uint32_t words[3] = {0x1, 0, 0};
  // The size is in bytes: 12 for three words. The list replaces the set instead of adding to it,
  // so bit 9 is lost and bit 0 alone remains.
  CharCliOnFinishedQuests(12, words);
  EXPECT_FALSE(CharCliGetFinishedQuests().Get(9));
  EXPECT_TRUE(CharCliGetFinishedQuests().Get(0));
  EXPECT_EQ(CharCliGetFinishedQuests().Words(), 1u);  // trailing zero words dropped
  // The reset frees the log and keeps the finished set.
  CharCliOnQuestAdd(3, 0, L"x", L"", L"", 0);
  CharCliReset();
  EXPECT_EQ(CharCliEnumQuests(&index), CHAR_QUEST_NONE);
  EXPECT_TRUE(CharCliGetFinishedQuests().Get(0));
}

// What the server may send wrongly: logged, and the log stays sound.
// Quest and mission-entry texts are coded texts the quest log hands to the
// text layer: a message carrying one its parser refuses ("!" in the double)
// is refused whole, logged, and changes nothing; empty texts pass.
TEST_F(CharQuest, MessagesWithTextsTheParserRefusesAreRefused) {
  const PathPoint p = {1, 2, 0, 0};
  CharCliOnQuestAdd(5, 0, L"Five", L"", L"", 0);
  CharCliOnQuestTexts(5, L"Long", L"Tasks");
  CharCliOnMissionEntry(1, 0, L"Entry");
  // The setup's own messages and warnings are drained, so that the counts in the loop belong to
  // the case just sent.
  TakeUi();
  TakeWarnings();
  struct Case {
    const char*           what;
    std::function<void()> send;
  };
  // Ids 6, 7 and mission entry 2 are new and test that nothing is inserted; quest 5 and entry 1
  // exist and test that nothing is overwritten. Each case has one bad text, so a check missing for
  // one argument shows up under its own name.
  const Case cases[] = {
      {"72 name", [&] { CharCliOnQuestUpdate(6, p, 1, 0, L"b!d", L"", L"", 0); }},
      {"72 description", [&] { CharCliOnQuestUpdate(5, p, 1, 0, L"Five", L"b!d", L"", 0); }},
      {"72 location", [&] { CharCliOnQuestUpdate(5, p, 1, 0, L"Five", L"", L"b!d", 0); }},
      {"75 first", [&] { CharCliOnQuestTexts(5, L"b!d", L"Tasks"); }},
      {"75 second", [&] { CharCliOnQuestTexts(5, L"Long", L"b!d"); }},
      {"79 name", [&] { CharCliOnQuestAdd(7, 0, L"b!d", L"", L"", 0); }},
      {"79 description", [&] { CharCliOnQuestAdd(7, 0, L"Seven", L"b!d", L"", 0); }},
      {"79 location", [&] { CharCliOnQuestAdd(7, 0, L"Seven", L"", L"b!d", 0); }},
      {"83", [&] { CharCliOnQuestText2(5, L"b!d"); }},
      {"186", [&] { CharCliOnMissionEntry(2, 0, L"b!d"); }},
      {"188", [&] { CharCliOnMissionEntryText(1, L"b!d"); }},
  };
  for (const Case& c : cases) {
    c.send();
    EXPECT_TRUE(TakeUi().empty()) << c.what;
    EXPECT_EQ(TakeWarnings(), 1u) << c.what;
  }
  CharCliQuestInfo info;
  // A refused message must not leave a half-filled entry behind.
  EXPECT_FALSE(CharCliGetQuestInfo(6, &info));
  EXPECT_FALSE(CharCliGetQuestInfo(7, &info));
  ASSERT_TRUE(CharCliGetQuestInfo(5, &info));
  EXPECT_EQ(std::wstring(info.name), L"Five");
  CharCliQuestDetails details;
  ASSERT_TRUE(CharCliGetQuestDetails(5, &details));
  EXPECT_EQ(std::wstring(details.detailText1), L"Long");
  EXPECT_EQ(std::wstring(details.detailText2), L"Tasks");
  const wchar_t* text  = nullptr;
  uint32_t       flags = 0;
  ASSERT_TRUE(CharCliGetMissionEntry(1, &text, &flags));
  EXPECT_EQ(std::wstring(text), L"Entry");
  EXPECT_FALSE(CharCliGetMissionEntry(2, &text, &flags));
}

TEST_F(CharQuest, FaultsAreLoggedAndIgnored) {
  TakeWarnings();
  const PathPoint p = {1, 2, 0, 0};
  CharCliOnQuestTexts(4, L"a", L"b");
  CharCliOnQuestMarkerMoved(4, p, 1);
  CharCliOnQuestMarker(4, p, 1);
  CharCliOnQuestActivate(4, p, 1);
  CharCliOnQuestText2(4, L"b");
  // One warning for each of the five messages, which name quest 4 while the log is empty.
  EXPECT_EQ(TakeWarnings(), 5u);
  EXPECT_TRUE(TakeUi().empty());
  EXPECT_EQ(CharCliGetActiveQuestId(), 0u);
  // Requests and readers naming an unknown quest send nothing.
  CharCliQuestCommand(4);
  CharCliRequestChallengeText(4);
  CharCliSetActiveQuest(4);
  CharCliQuestInfo info;
  EXPECT_FALSE(CharCliGetQuestInfo(4, &info));
  EXPECT_TRUE(sendtap::Take().empty());
  // Three requests and one reader, each logging once.
  EXPECT_EQ(TakeWarnings(), 4u);
  // 79 with the long texts' flag: the flag is cleared.
  CharCliOnQuestAdd(6, 0x3, L"Six", L"", L"", 0);
  EXPECT_EQ(TakeWarnings(), 1u);
  CharCliGetQuestInfo(6, &info);
  // Of 0x3 the bit 1 is dropped, since it would claim long texts that the entry does not have; 0x2
  // stays.
  EXPECT_EQ(info.flags, 0x2u);
  CharCliQuestDetails details;
  // Asking before the long texts have come is normal and logs nothing, which the count of two
  // warnings below relies on.
  EXPECT_FALSE(CharCliGetQuestDetails(6, &details));
  // Finished quest ids of 2,048 and more are not marked (the entry goes).
  CharCliOnQuestFinished(6);
  CharCliOnQuestFinished(CHAR_MAX_FINISHED_QUESTS);
  CharCliOnQuestFinished(0xFFFFFFFF);
  EXPECT_EQ(TakeWarnings(), 2u);
  // Quest 6 lies in word 0, so one word is enough. Marking id 2,048 would have needed word 64 and
  // made the set 65 words long.
  EXPECT_EQ(CharCliGetFinishedQuests().Words(), 1u);
  // The log holds at most 4,096 quests.
  for (uint32_t id = 0; id <= CHAR_MAX_QUESTS; ++id)
    CharCliOnQuestAdd(1000 + id, 0, L"q", L"", L"", 0);
  // The log was empty again after quest 6 finished, so of the 4,097 quests added the first 4,096
  // fit and the last, id 5096, is refused with one warning.
  EXPECT_EQ(TakeWarnings(), 1u);
  EXPECT_FALSE(CharCliGetQuestInfo(1000 + CHAR_MAX_QUESTS, &info));
}
}  // namespace
