// The tournament window's rules against testdata/gen_atn.py.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ov/mission/missioncli.h"
#include "ov/ui/game/autotourn/atn.h"

#include "atn_cases.inc"

namespace {

// Fields a case does not carry stay zero, so name, tag, results and rank play no part in the row
// cases built from this.
AtnParty MakeParty(const PartyCase& c) {
  AtnParty p = {};
  p.opponentIndex = c.opp;
  p.status = c.status;
  p.listFlag = c.flag;
  return p;
}

// Runs each generated list case through AtnPartyRows and compares the rows position by position,
// so the order of the rows counts as well as their content.
TEST(AtnParties, RowsOfEveryStateAndOrder) {
  for (const ListCase& c : kListCases) {
    SCOPED_TRACE(testing::Message() << c.name << " state " << c.state << " order " << c.order);
    std::vector<AtnParty> parties;
    for (uint32_t i = 0; i < c.parties; ++i)
      parties.push_back(MakeParty(c.party[i]));
    // The pointers are taken only once the party vector is full; push_back may move its elements,
    // and pointers taken during the first loop would then dangle.
    std::vector<const AtnParty*> listed;
    for (const AtnParty& p : parties)
      listed.push_back(&p);
    const std::vector<AtnRow> rows = AtnPartyRows(listed, c.state, c.order);
    // The loop below indexes the result by the expected count, so a different size has to end the
    // test before a missing row is read.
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
  // Only index 0 comes before the null, so one row is expected, although b at index 2 names a as
  // its opponent.
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].mode, (uint32_t)ATN_ROW_SINGLE);
  EXPECT_EQ(rows[0].index, 0u);
}

// The party names its own index as opponent. Pairing it with itself would list the same party
// twice, so one single row is expected.
TEST(AtnParties, SelfPairedPartyGetsOneSingleRow) {
  AtnParty a = {};
  a.opponentIndex = 0;
  a.listFlag = 1;
  // The step of 2 visits states 1 and 3 only.
  for (uint32_t state = 1; state <= 3; state += 2) {
    const std::vector<AtnRow> rows = AtnPartyRows({&a}, state, 0);
    ASSERT_EQ(rows.size(), 1u) << state;
    EXPECT_EQ(rows[0].mode, (uint32_t)ATN_ROW_SINGLE);
  }
}

// The opponent index is server data and may lie outside the list on either side: 40 is past the
// two records, and INT32_MIN is negative without being the -1 that means none. Neither may be used
// to look up a party.
TEST(AtnParties, OpponentNamingNoRecordIsSingle) {
  AtnParty a = {}, b = {};
  a.opponentIndex = 40;
  b.opponentIndex = INT32_MIN;
  const std::vector<AtnRow> rows = AtnPartyRows({&a, &b}, 3, 0);
  // Both list flags are zero, yet in state 3 each party is still expected to have its row.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].mode, (uint32_t)ATN_ROW_SINGLE);
  EXPECT_EQ(rows[1].mode, (uint32_t)ATN_ROW_SINGLE);
}

TEST(AtnParties, ListStatesKindsCaptionsAndTexts) {
  for (const StateCase& c : kStateCases) {
    // The list state is expected to follow from the period and the two counts alone; the other
    // fields stay zero.
    AtnTourn t = {};
    t.period = c.period;
    t.countTotal = c.total;
    t.countDone = c.done;
    EXPECT_EQ(AtnTournamentListState(t), c.state) << c.period << " " << c.total << " " << c.done;
  }
  AtnParty p = {};
  EXPECT_EQ(AtnPartyKind(p), 2u);
  // A flag of 7 rather than 1 pins down that any nonzero value counts as set.
  p.listFlag = 7;
  EXPECT_EQ(AtnPartyKind(p), 1u);

  struct Caption {
    uint32_t state, category, text;
  };
  // State 1 has the same caption for both categories, while state 2 tells them apart. 100298 is
  // ATN_TEXT_NONE, expected for state 0, for category 2 in state 3 and for state 4.
  const Caption captions[] = {{0, 1, 100298}, {1, 1, 73507}, {1, 2, 73507}, {2, 1, 73508},
                              {2, 2, 73509},  {3, 2, 100298}, {4, 1, 100298}};
  for (const Caption& c : captions)
    EXPECT_EQ(AtnPartyCategoryText(c.state, c.category), c.text) << c.state << " " << c.category;
  EXPECT_EQ(AtnCategoryPrefFlag(1), 0);
  EXPECT_EQ(AtnCategoryPrefFlag(2), 1);
  // 0 and 3 lie just outside the two categories that have a preference; -1 is no usable flag
  // index, so a caller has to test for it.
  EXPECT_EQ(AtnCategoryPrefFlag(0), -1);
  EXPECT_EQ(AtnCategoryPrefFlag(3), -1);

  // Reads entries 0 to 15 of kStatusTexts, so the generated table must hold at least 16.
  for (uint32_t s = 0; s < 16; ++s)
    EXPECT_EQ(AtnPartyStatusText(s), kStatusTexts[s]) << s;
  EXPECT_EQ(AtnPartyStatusText(0xFFFFFFFF), 100298u);

  // Indexed by period. Period 6 stands for a value outside the handled ones and gets the same
  // general line as 2, 3 and 4.
  const uint32_t statusLines[] = {59860, 59858, 73505, 73505, 73505, 59860, 73505};
  for (uint32_t period = 0; period < 7; ++period)
    EXPECT_EQ(AtnPartiesStatusText(period), statusLines[period]) << period;
  EXPECT_EQ(AtnNoPartiesText(0), 61758u);
  EXPECT_EQ(AtnNoPartiesText(2), 61759u);
  // Each of the two refusals has just one condition failing, first the state and then the instance
  // count, so both are shown to be required.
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

// Checks the texts of one party under several categories, states, ranks and tags. The A and B
// words hold different numbers, so a column that reads the wrong array or position shows up as a
// wrong value.
TEST(AtnParties, RowTexts) {
  AtnParty p = {};
  for (int i = 0; i < 6; ++i) {
    p.resultsA[i] = 10 + i;  // a1..a6
    p.resultsB[i] = 20 + i;  // b1..b6
  }
  // The fifth word becomes col3Text through "%03u": 7 is padded to "007", while 1234 keeps all
  // four digits because the width is only a minimum.
  p.resultsA[4] = 7;
  p.resultsB[4] = 1234;
  // Copies four letters without a terminator; the zeroed record supplies it.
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
  // In the first row col2 is a1 + a4 = 10 + 13 = 23, then a2 = 11 and a3 = 12, and col3Value is a6
  // = 15. A zero rank gives 64873 in states 1 and 2 but no wrap text in state 0. In state 0 the
  // columns are not shown, yet their values are still expected to be filled in.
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
    // wcsncpy fills the rest of the field with zeros, so "TAG" is followed by two of them. A tag
    // of five letters would be left without a terminator, which the field allows.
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
    // Compares the characters; EXPECT_EQ would compare the two addresses.
    EXPECT_STREQ(t.col3Text, c.col3);
    EXPECT_EQ(t.col4Text, c.col4);
  }
}

// Name and tag fill their fields to the last character with no zero in them, so a reader that
// looks for a terminator would run on into the fields behind.
TEST(AtnParties, UnterminatedNamesAndTagsAreBoundedCopies) {
  AtnParty p = {};
  for (uint32_t i = 0; i < ATN_NAME_CHARS; ++i)
    p.name[i] = L'a' + i % 26;
  for (uint32_t i = 0; i < ATN_TAG_CHARS; ++i)
    p.tag[i] = L'T';
  p.opponentIndex = 0x12345678;  // the field after the tag: not text
  const AtnPartyRowText t = AtnPartyRowTexts(p, 1, 1);
  // All 32 characters must survive; none is given up to make room for a terminator.
  EXPECT_EQ(t.name.size(), ATN_NAME_CHARS);
  EXPECT_EQ(t.tag, L"TTTTT");
  EXPECT_EQ(t.nameText, 2654u);
}

TEST(AtnList, CompareRunsFromTheEarliestStartTiesById) {
  struct Case {
    uint32_t lStart, lId, rStart, rId;
    bool later;
  };
  // Identical records must compare false, since a strict ordering never puts a record after
  // itself. The last case needs an unsigned comparison of the start times: as signed numbers
  // 0xFFFFFFFF would be -1 and come before 0.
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
  // The input holds a null, a record with id 0 and a listed twice, which leaves three ids. The
  // order is unsigned, so 0xFFFFFFF0 comes last, where a signed order would put it first.
  const std::vector<const AtnTourn*> collected = AtnCollectTournaments({&a, nullptr, &zero, &c, &b, &a});
  ASSERT_EQ(collected.size(), 3u);
  EXPECT_EQ(collected[0]->tournamentId, 7u);
  EXPECT_EQ(collected[1]->tournamentId, 30u);
  EXPECT_EQ(collected[2]->tournamentId, 0xFFFFFFF0u);
  EXPECT_TRUE(AtnCollectTournaments({nullptr, &zero}).empty());

  // Rows 30 and 7 are among the collected ids and stay. The rest come back in the order of the
  // rows, 8 before 1, and the collected id that has no row yet adds nothing.
  const std::vector<uint32_t> removed = AtnRowsToRemove({30, 8, 7, 1}, collected);
  EXPECT_EQ(removed, (std::vector<uint32_t>{8, 1}));
  // The first rebuild selects the first row; later ones keep the selection;
  // an empty list selects nothing.
  EXPECT_EQ(AtnRebuildSelection(true, {30, 7}), 30u);
  // 0 can mean "keep the selection" because records with id 0 are never collected.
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
  // Periods 2, 3 and 4 share a kind, but 4 has its own text, so kind and text id are checked
  // separately. The last two periods are unknown and expect no line.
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
  // The steps share one context and depend on their order, as each call stores what it showed. In
  // the sixth, the remembered 3 exceeds the count of 2, so the own instance 2 is shown and
  // replaces the 3. In the eighth, the remembered 4 is within 9 and wins over the own instance 1.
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
  // One entry each for ids 5, 0xFFFFFFFE and 9; the last is stored although its 1 was only the
  // fallback.
  EXPECT_EQ(context.Size(), 3u);
  context.Reset();
  EXPECT_EQ(context.Size(), 0u);
  // Without the reset this would give 2, the value the sixth step left for id 5.
  EXPECT_EQ(AtnSelectInstance(&context, 5, 0, 3, 0), 1u);
}

}  // namespace

// The game UI's small tables: a count that names the code asked for.
void GmSmallTableLookup(uint32_t code, const UiPrefMappingPair** table, uint32_t* count) {
  *table = nullptr;
  *count = code + 100;
}

namespace {

// Each source field set alone to a marker lands in exactly one field of the
// window's record (by position), or in none.
TEST(AtnAdapt, TournamentRecordByFieldOrder) {
  using R = MissionCliTournament;
  // The setters are lambdas without captures, which convert to plain function pointers. The target
  // is a word position in AtnTourn, so reordering that struct means renumbering the table.
  struct Case {
    const char* source;
    void (*set)(R&, uint32_t);
    int target;  // index of the AtnTourn word, -1 not read
  };
  const Case cases[] = {
      {"id", [](R& r, uint32_t v) { r.id = v; }, 0},
      {"type", [](R& r, uint32_t v) { r.type = v; }, 1},
      {"nameText", [](R& r, uint32_t v) { r.nameText = v; }, 2},
      {"descriptionText", [](R& r, uint32_t v) { r.descriptionText = v; }, 3},
      {"time1", [](R& r, uint32_t v) { r.time1 = v; }, 4},
      {"time2", [](R& r, uint32_t v) { r.time2 = v; }, 5},
      {"startTime", [](R& r, uint32_t v) { r.startTime = v; }, 6},
      {"bytes[0]", [](R& r, uint32_t v) { r.bytes[0] = v; }, -1},
      {"bytes[1]", [](R& r, uint32_t v) { r.bytes[1] = v; }, -1},
      {"bytes[2]", [](R& r, uint32_t v) { r.bytes[2] = v; }, 7},
      {"bytes[3]", [](R& r, uint32_t v) { r.bytes[3] = v; }, 8},
      {"bytes[4]", [](R& r, uint32_t v) { r.bytes[4] = v; }, 9},
      {"words[0]", [](R& r, uint32_t v) { r.words[0] = v; }, -1},
      {"words[1]", [](R& r, uint32_t v) { r.words[1] = v; }, 10},
      {"words[2]", [](R& r, uint32_t v) { r.words[2] = v; }, 11},
      {"words[3]", [](R& r, uint32_t v) { r.words[3] = v; }, 12},
      {"words[4]", [](R& r, uint32_t v) { r.words[4] = v; }, -1},
      {"value1", [](R& r, uint32_t v) { r.value1 = v; }, 13},
      {"ticketCount", [](R& r, uint32_t v) { r.ticketCount = v; }, 14},
      {"ticketType", [](R& r, uint32_t v) { r.ticketType = v; }, 15},
      {"value2", [](R& r, uint32_t v) { r.value2 = v; }, -1},
      {"period", [](R& r, uint32_t v) { r.period = v; }, 16},
  };
  // Guards the copy into words[17] below: a field added to AtnTourn stops the build here instead
  // of going unchecked.
  static_assert(sizeof(AtnTourn) == 17 * sizeof(uint32_t), "AtnTourn is 17 words");
  for (const Case& c : cases) {
    R r;
    // The record starts uninitialised, so its fields are cleared by hand; a leftover value would
    // turn up in a word that is expected to be zero.
    r.id = r.type = r.nameText = r.descriptionText = r.time1 = r.time2 = r.startTime = 0;
    memset(r.bytes, 0, sizeof r.bytes);
    memset(r.words, 0, sizeof r.words);
    r.value1 = r.ticketCount = r.ticketType = r.value2 = r.period = r.clockOffset = 0;
    // The case's position is part of the marker, 0xA5A50000 for "id" and 0xA5A50001 for "type".
    // The marker is expected back whole, so the elements of bytes and words must be able to hold
    // 32 bits too.
    c.set(r, 0xA5A50000u + (uint32_t)(&c - cases));
    const AtnTourn t = AtnTournFromMission(r);
    uint32_t words[17];
    memcpy(words, &t, sizeof words);
    // A target of -1 matches no position, so all 17 words must then be zero.
    for (int i = 0; i < 17; ++i)
      EXPECT_EQ(words[i], i == c.target ? 0xA5A50000u + (uint32_t)(&c - cases) : 0u) << c.source << " word " << i;
  }
}

TEST(AtnAdapt, PartyEntryByFieldOrder) {
  using E = MissionCliTournEntry;
  // The getter returns the address of the field that should receive the value, inside the party it
  // is given, or null when the source field is not read.
  struct Case {
    const char* source;
    void (*set)(E&, uint32_t);
    const uint32_t* (*get)(const AtnParty&);
  };
  // The letters cross over: bytesA and wordsA land in resultsB, bytesB and wordsB in resultsA. The
  // four bytes take positions 0 to 3 and the two words 4 and 5.
  const Case cases[] = {
      {"opponent", [](E& e, uint32_t v) { e.opponent = (int32_t)v; },
       [](const AtnParty& p) { return (const uint32_t*)&p.opponentIndex; }},
      {"bytesA[0]", [](E& e, uint32_t v) { e.bytesA[0] = v; }, [](const AtnParty& p) { return &p.resultsB[0]; }},
      {"bytesA[3]", [](E& e, uint32_t v) { e.bytesA[3] = v; }, [](const AtnParty& p) { return &p.resultsB[3]; }},
      {"wordsA[0]", [](E& e, uint32_t v) { e.wordsA[0] = v; }, [](const AtnParty& p) { return &p.resultsB[4]; }},
      {"wordsA[1]", [](E& e, uint32_t v) { e.wordsA[1] = v; }, [](const AtnParty& p) { return &p.resultsB[5]; }},
      {"bytesB[1]", [](E& e, uint32_t v) { e.bytesB[1] = v; }, [](const AtnParty& p) { return &p.resultsA[1]; }},
      {"bytesB[2]", [](E& e, uint32_t v) { e.bytesB[2] = v; }, [](const AtnParty& p) { return &p.resultsA[2]; }},
      {"wordsB[0]", [](E& e, uint32_t v) { e.wordsB[0] = v; }, [](const AtnParty& p) { return &p.resultsA[4]; }},
      {"wordsB[1]", [](E& e, uint32_t v) { e.wordsB[1] = v; }, [](const AtnParty& p) { return &p.resultsA[5]; }},
      {"dwords[0]", [](E& e, uint32_t v) { e.dwords[0] = v; }, [](const AtnParty& p) { return &p.rankValue; }},
      {"dwords[1]", [](E& e, uint32_t v) { e.dwords[1] = v; }, [](const AtnParty& p) { return &p.listFlag; }},
      {"dwords[2]", [](E& e, uint32_t v) { e.dwords[2] = v; }, [](const AtnParty&) -> const uint32_t* { return nullptr; }},
      {"number", [](E& e, uint32_t v) { e.number = v; }, [](const AtnParty& p) { return &p.columnValue; }},
      {"last", [](E& e, uint32_t v) { e.last = v; }, [](const AtnParty& p) { return &p.status; }},
      {"party", [](E& e, uint32_t v) { e.party = v; }, [](const AtnParty&) -> const uint32_t* { return nullptr; }},
  };
  for (const Case& c : cases) {
    E e;
    memset(&e, 0, sizeof e);
    c.set(e, 0x5A5A0007u);
    const AtnParty p = AtnPartyFromMission(e);
    // Points into p itself, because the loop below recognises the expected word by its address and
    // not by its value.
    const uint32_t* target = c.get(p);
    // Every word after the name and tag is zero but the target.
    const uint32_t* first = (const uint32_t*)&p.opponentIndex;
    // One past the whole record, so the walk covers every field from opponentIndex to status.
    const uint32_t* end   = (const uint32_t*)(&p + 1);
    for (const uint32_t* w = first; w < end; ++w)
      EXPECT_EQ(*w, w == target ? 0x5A5A0007u : 0u) << c.source << " word " << (w - first);
  }
  // Names and tags are copied whole, unterminated as sent.
  E e;
  memset(&e, 0, sizeof e);
  for (int i = 0; i < 32; ++i)
    e.name[i] = L'A' + i % 26;
  // Copies exactly five characters and leaves out the literal's terminator, so the tag field is
  // full.
  wmemcpy(e.tag, L"TAGSX", 5);
  const AtnParty p = AtnPartyFromMission(e);
  // Compared by length, as neither name has a terminator for a string comparison to stop at.
  EXPECT_EQ(0, wmemcmp(p.name, e.name, 32));
  EXPECT_EQ(0, wmemcmp(p.tag, L"TAGSX", 5));
  EXPECT_EQ(AtnPartyRowTexts(p, 1, 1).name.size(), 32u);
}

TEST(AtnAdapt, ServerTimesAndTheirMonths) {
  EXPECT_EQ(AtnShownTime(0), 978307200u);
  // File times count 100 ns from 1601: 2001-01-01 is 12,622,780,800 s on.
  EXPECT_EQ(AtnFileTime(0), 126227808000000000ull);
  // One day is 86,400 seconds of 10,000,000 units each.
  EXPECT_EQ(AtnFileTime(86400) - AtnFileTime(0), 864000000000ull);
  // Time 0, for example, is day 11323 since 1970. That makes z 730791, era 5 and doe 306, then yoe
  // 0, doy 306 and mp 10, which gives month 1.
  for (const MonthCase& c : kMonthCases)
    EXPECT_EQ(AtnMonthOfServerTime(c.time), c.month) << c.time;
}

// The UI module's value-table callback: value preference 0 is the party
// order's table, others go to the game UI's small tables (a double here).
TEST(AtnAdapt, ValueTableCallbackAnswersThePartyOrder) {
  const UiPrefMappingPair* table = nullptr;
  uint32_t                 count = 0;
  UiPrefMapping(ATN_PREF_PARTY_SORT, &table, &count);
  // The same address is expected, so the callback must hand out the table itself and not a copy.
  EXPECT_EQ(table, AtnPartySortValues);
  EXPECT_EQ(count, 2u);
  // The double answers with the code plus 100, so 116 shows that code 16 reached it unchanged.
  UiPrefMapping(16, &table, &count);
  EXPECT_EQ(count, 16u + 100);
}

// Value and stored form are swapped: order 1 is stored as 0 and order 0 as 1.
TEST(AtnAdapt, PartySortValues) {
  EXPECT_EQ(AtnPartySortValues[0].value, 1u);
  EXPECT_EQ(AtnPartySortValues[0].stored, 0u);
  EXPECT_EQ(AtnPartySortValues[1].value, 0u);
  EXPECT_EQ(AtnPartySortValues[1].stored, 1u);
}

}  // namespace
