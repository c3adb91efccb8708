// The tournament window's rules against testdata/gen_atn.py.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ov/ui/game/autotourn/atn.h"

#include "atn_cases.inc"

namespace {

AtnParty MakeParty(const PartyCase& c) {
  AtnParty p = {};
  p.opponentIndex = c.opp;
  p.status = c.status;
  p.listFlag = c.flag;
  return p;
}

TEST(AtnParties, RowsOfEveryStateAndOrder) {
  for (const ListCase& c : kListCases) {
    SCOPED_TRACE(testing::Message() << c.name << " state " << c.state << " order " << c.order);
    std::vector<AtnParty> parties;
    for (uint32_t i = 0; i < c.parties; ++i)
      parties.push_back(MakeParty(c.party[i]));
    std::vector<const AtnParty*> listed;
    for (const AtnParty& p : parties)
      listed.push_back(&p);
    const std::vector<AtnRow> rows = AtnPartyRows(listed, c.state, c.order);
    ASSERT_EQ(rows.size(), c.rows);
    for (uint32_t i = 0; i < c.rows; ++i) {
      EXPECT_EQ(rows[i].category, c.row[i].category) << i;
      EXPECT_EQ(rows[i].mode, c.row[i].mode) << i;
      EXPECT_EQ(rows[i].index, c.row[i].index) << i;
    }
  }
}

TEST(AtnParties, EnumerationStopsAtTheFirstMissingRecord) {
  AtnParty a = {}, b = {};
  a.opponentIndex = 1;
  b.opponentIndex = 0;
  a.listFlag = b.listFlag = 1;
  // The opponent's record lies beyond the gap: both single.
  const std::vector<AtnRow> rows = AtnPartyRows({&a, nullptr, &b}, 1, 0);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].mode, (uint32_t)ATN_ROW_SINGLE);
  EXPECT_EQ(rows[0].index, 0u);
}

TEST(AtnParties, SelfPairedPartyGetsOneSingleRow) {
  AtnParty a = {};
  a.opponentIndex = 0;
  a.listFlag = 1;
  for (uint32_t state = 1; state <= 3; state += 2) {
    const std::vector<AtnRow> rows = AtnPartyRows({&a}, state, 0);
    ASSERT_EQ(rows.size(), 1u) << state;
    EXPECT_EQ(rows[0].mode, (uint32_t)ATN_ROW_SINGLE);
  }
}

TEST(AtnParties, OpponentNamingNoRecordIsSingle) {
  AtnParty a = {}, b = {};
  a.opponentIndex = 40;
  b.opponentIndex = INT32_MIN;
  const std::vector<AtnRow> rows = AtnPartyRows({&a, &b}, 3, 0);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].mode, (uint32_t)ATN_ROW_SINGLE);
  EXPECT_EQ(rows[1].mode, (uint32_t)ATN_ROW_SINGLE);
}

TEST(AtnParties, ListStatesKindsCaptionsAndTexts) {
  for (const StateCase& c : kStateCases) {
    AtnTourn t = {};
    t.period = c.period;
    t.countTotal = c.total;
    t.countDone = c.done;
    EXPECT_EQ(AtnTournamentListState(t), c.state) << c.period << " " << c.total << " " << c.done;
  }
  AtnParty p = {};
  EXPECT_EQ(AtnPartyKind(p), 2u);
  p.listFlag = 7;
  EXPECT_EQ(AtnPartyKind(p), 1u);

  struct Caption {
    uint32_t state, category, text;
  };
  const Caption captions[] = {{0, 1, 100298}, {1, 1, 73507}, {1, 2, 73507}, {2, 1, 73508},
                              {2, 2, 73509},  {3, 2, 100298}, {4, 1, 100298}};
  for (const Caption& c : captions)
    EXPECT_EQ(AtnPartyCategoryText(c.state, c.category), c.text) << c.state << " " << c.category;
  EXPECT_EQ(AtnCategoryPrefFlag(1), 0);
  EXPECT_EQ(AtnCategoryPrefFlag(2), 1);
  EXPECT_EQ(AtnCategoryPrefFlag(0), -1);
  EXPECT_EQ(AtnCategoryPrefFlag(3), -1);

  for (uint32_t s = 0; s < 16; ++s)
    EXPECT_EQ(AtnPartyStatusText(s), kStatusTexts[s]) << s;
  EXPECT_EQ(AtnPartyStatusText(0xFFFFFFFF), 100298u);

  const uint32_t statusLines[] = {59860, 59858, 73505, 73505, 73505, 59860, 73505};
  for (uint32_t period = 0; period < 7; ++period)
    EXPECT_EQ(AtnPartiesStatusText(period), statusLines[period]) << period;
  EXPECT_EQ(AtnNoPartiesText(0), 61758u);
  EXPECT_EQ(AtnNoPartiesText(2), 61759u);
  EXPECT_FALSE(AtnOrderMenuShown(0, 2));
  EXPECT_FALSE(AtnOrderMenuShown(1, 0));
  EXPECT_TRUE(AtnOrderMenuShown(3, 1));
  EXPECT_EQ(AtnInstanceEntryText(0, true), 63454u);
  EXPECT_EQ(AtnInstanceEntryText(1, false), 63059u);
  EXPECT_EQ(AtnInstanceEntryText(2, true), 63060u);
  EXPECT_EQ(AtnOrderTip(0), 64052u);
  EXPECT_EQ(AtnOrderTip(1), 64054u);
  EXPECT_EQ(AtnOrderTip(2), 100298u);
}

TEST(AtnParties, RowTexts) {
  AtnParty p = {};
  for (int i = 0; i < 6; ++i) {
    p.resultsA[i] = 10 + i;  // a1..a6
    p.resultsB[i] = 20 + i;  // b1..b6
  }
  p.resultsA[4] = 7;
  p.resultsB[4] = 1234;
  wmemcpy(p.name, L"Dawn", 4);
  p.status = 11;

  struct Case {
    uint32_t category, state, rank, column;
    const wchar_t* tag;
    uint32_t colour, nameText, wrapText;
    bool columns;
    uint32_t col1, col2[3], col3Value;
    const char* col3;
    uint32_t col4;
  };
  const Case cases[] = {
      // Category 1 reads the A words, others the B words.
      {1, 1, 0, 0, L"", 0xFFF0F0F0, 8, 64873, true, 63455, {10 + 13, 11, 12}, 15, "007", 100298},
      {2, 2, 3, 9, L"TAG", 0xFFA0A0A0, 2654, 61757, true, 4, {20 + 23, 21, 22}, 25, "1234", 100298},
      {1, 2, 0, 0, L"", 0xFFF0F0F0, 8, 64873, true, 63455, {23, 11, 12}, 15, "007", 100298},
      {0, 0, 0, 5, L"", 0xFFF0F0F0, 8, 0, false, 4, {43, 21, 22}, 25, "1234", 100298},
      {0, 0, 2, 0, L"", 0xFFF0F0F0, 8, 61757, false, 63455, {43, 21, 22}, 25, "1234", 100298},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.category << " " << c.state << " " << c.rank);
    AtnParty q = p;
    q.rankValue = c.rank;
    q.columnValue = c.column;
    wcsncpy(q.tag, c.tag, ATN_TAG_CHARS);
    const AtnPartyRowText t = AtnPartyRowTexts(q, c.category, c.state);
    EXPECT_EQ(t.colour, c.colour);
    EXPECT_EQ(t.name, L"Dawn");
    EXPECT_EQ(t.tag, c.tag);
    EXPECT_EQ(t.nameText, c.nameText);
    EXPECT_EQ(t.wrapText, c.wrapText);
    EXPECT_EQ(t.columns, c.columns);
    EXPECT_EQ(t.col1Text, c.col1);
    EXPECT_EQ(t.col2[0], c.col2[0]);
    EXPECT_EQ(t.col2[1], c.col2[1]);
    EXPECT_EQ(t.col2[2], c.col2[2]);
    EXPECT_EQ(t.col3Value, c.col3Value);
    EXPECT_STREQ(t.col3Text, c.col3);
    EXPECT_EQ(t.col4Text, c.col4);
  }
}

TEST(AtnParties, UnterminatedNamesAndTagsAreBoundedCopies) {
  AtnParty p = {};
  for (uint32_t i = 0; i < ATN_NAME_CHARS; ++i)
    p.name[i] = L'a' + i % 26;
  for (uint32_t i = 0; i < ATN_TAG_CHARS; ++i)
    p.tag[i] = L'T';
  p.opponentIndex = 0x12345678;  // the field after the tag: not text
  const AtnPartyRowText t = AtnPartyRowTexts(p, 1, 1);
  EXPECT_EQ(t.name.size(), ATN_NAME_CHARS);
  EXPECT_EQ(t.tag, L"TTTTT");
  EXPECT_EQ(t.nameText, 2654u);
}

TEST(AtnList, CompareRunsFromTheEarliestStartTiesById) {
  struct Case {
    uint32_t lStart, lId, rStart, rId;
    bool later;
  };
  const Case cases[] = {{10, 1, 20, 2, false}, {20, 1, 10, 2, true}, {10, 5, 10, 3, true},
                        {10, 3, 10, 5, false}, {10, 3, 10, 3, false}, {0xFFFFFFFF, 1, 0, 9, true}};
  for (const Case& c : cases) {
    AtnTourn l = {}, r = {};
    l.startTime = c.lStart;
    l.tournamentId = c.lId;
    r.startTime = c.rStart;
    r.tournamentId = c.rId;
    EXPECT_EQ(AtnTournamentCompare(l, r), c.later) << c.lStart << " " << c.lId << " " << c.rStart << " " << c.rId;
  }
}

TEST(AtnList, RebuildSkipsMissingRecordsAndZeroIds) {
  AtnTourn a = {}, b = {}, zero = {}, c = {};
  a.tournamentId = 30;
  b.tournamentId = 7;
  c.tournamentId = 0xFFFFFFF0;  // a server id far beyond any array
  const std::vector<const AtnTourn*> collected = AtnCollectTournaments({&a, nullptr, &zero, &c, &b, &a});
  ASSERT_EQ(collected.size(), 3u);
  EXPECT_EQ(collected[0]->tournamentId, 7u);
  EXPECT_EQ(collected[1]->tournamentId, 30u);
  EXPECT_EQ(collected[2]->tournamentId, 0xFFFFFFF0u);
  EXPECT_TRUE(AtnCollectTournaments({nullptr, &zero}).empty());

  const std::vector<uint32_t> removed = AtnRowsToRemove({30, 8, 7, 1}, collected);
  EXPECT_EQ(removed, (std::vector<uint32_t>{8, 1}));
  // The first rebuild selects the first row; later ones keep the selection;
  // an empty list selects nothing.
  EXPECT_EQ(AtnRebuildSelection(true, {30, 7}), 30u);
  EXPECT_EQ(AtnRebuildSelection(false, {30, 7}), 0u);
  EXPECT_EQ(AtnRebuildSelection(true, {}), 0u);
}

TEST(AtnDetail, DescriptionMonthTableAndLines) {
  for (const DescCase& c : kDescCases) {
    SCOPED_TRACE(testing::Message() << c.type << " " << c.month);
    const AtnDescription d = AtnTournamentDescription(c.type, c.month);
    EXPECT_EQ(d.a, c.a);
    EXPECT_EQ(d.b, c.b);
    EXPECT_EQ(d.bParams[0], c.bParams[0]);
    EXPECT_EQ(d.bParams[1], c.bParams[1]);
    EXPECT_EQ(d.bParams[2], c.bParams[2]);
    EXPECT_EQ(d.c, c.c);
  }
  EXPECT_EQ(AtnSizeLineText(0), 59856u);
  EXPECT_EQ(AtnSizeLineText(1), 61748u);
  // Server types and periods beyond the known ones leave their line empty.
  EXPECT_EQ(AtnSizeLineText(2), 0u);
  EXPECT_EQ(AtnSizeLineText(0xFFFFFFFF), 0u);
  struct Period {
    uint32_t period;
    AtnTimeKind kind;
    uint32_t text;
  };
  const Period periods[] = {{0, ATN_TIME_START_END, 59861}, {1, ATN_TIME_NEXT, 59862}, {2, ATN_TIME_STATUS, 73510},
                            {3, ATN_TIME_STATUS, 73510},    {4, ATN_TIME_STATUS, 73511}, {5, ATN_TIME_PLAIN, 59879},
                            {6, ATN_TIME_NONE, 0},          {0x80000000, ATN_TIME_NONE, 0}};
  for (const Period& p : periods) {
    const AtnTimeLine line = AtnTimeLineText(p.period);
    EXPECT_EQ(line.kind, p.kind) << p.period;
    EXPECT_EQ(line.textId, p.text) << p.period;
  }
}

TEST(AtnContext, RemembersByIdInAHashTableUntilReset) {
  AtnContext context;
  struct Step {
    uint32_t id, asked, count, own, shown;
  };
  const Step steps[] = {
      {5, 0, 3, 0, 1},           // nothing remembered, not entered: 1
      {5, 2, 3, 0, 2},           // asked
      {5, 0, 3, 1, 2},           // remembered, below the count
      {5, 3, 3, 0, 3},           // the last instance ...
      {5, 0, 3, 2, 3},           // ... is remembered too
      {5, 0, 2, 2, 2},           // remembered beyond a shrunk count: own instance
      {0xFFFFFFFE, 4, 9, 0, 4},  // an id far beyond any array
      {0xFFFFFFFE, 0, 9, 1, 4},
      {9, 0, 0, 0, 1},
  };
  for (const Step& s : steps)
    EXPECT_EQ(AtnSelectInstance(&context, s.id, s.asked, s.count, s.own), s.shown)
        << s.id << " " << s.asked << " " << s.count << " " << s.own;
  EXPECT_EQ(context.Size(), 3u);
  context.Reset();
  EXPECT_EQ(context.Size(), 0u);
  EXPECT_EQ(AtnSelectInstance(&context, 5, 0, 3, 0), 1u);
}

}  // namespace
