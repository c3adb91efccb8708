// The guild and account services' rules against the tables of
// testdata/gen_vnguild_cases.py, and the named cases of each rule.
#include <gtest/gtest.h>

#include <cwchar>

#include "base/rtl/rand.h"
#include "ov/ui/game/vendor/vnguild.h"

namespace {

// Rows run in table order: index 0 reseeds the stream, and later rows of that seed go on from
// where the row before left it, so rows can't be reordered or dropped singly.
struct RollCase {
  uint32_t seed0, seed1;
  uint32_t index;   // 0: the stream is seeded first
  uint32_t emblem;  // the selection before the roll
  // In the order of the test's got array: background, trim and emblem colours, pattern, variation,
  // emblem.
  uint32_t words[6];
};
struct EmblemCase {
  // draw counts the RandGet calls between the seeding and this roll; rows must have rising draws,
  // since the test can skip forward but not back.
  uint32_t draw, current, rolled;
};
struct StepCase {
  uint32_t button, pattern, variation, newPattern, newVariation;
};
struct BuyCase {
  uint32_t        pending, selection, owned, gold;
  VnGuildBuyState state;
};
struct FactionCase {
  uint32_t       faction, guild, stat1, stat3, alliance;
  VnFactionState state;
};
struct CheckCase {
  uint32_t in[VN_TABARD_WORDS], out[VN_TABARD_WORDS];
  bool     whole;
};
struct NameEntry {
  uint32_t       code, current;
  const wchar_t* name;
};
struct NameCase {
  // Up to eight summaries can give nine names, because the player's own name may be added to them.
  VnAcctSummary  summaries[8];
  uint32_t       count;
  const wchar_t* account;
  const wchar_t* player;
  NameEntry      names[9];
  uint32_t       listed;
};

#include "vnguild_cases.inc"

ConstTabard Words(const uint32_t (&w)[VN_TABARD_WORDS]) {
  ConstTabard t;
  VnTabardFromWords(w, &t);
  return t;
}

TEST(VnGuildTabard, RollsFollowTheSeededStream) {
  for (const RollCase& c : kRollCases) {
    if (c.index == 0)
      RandSeed(c.seed0, c.seed1);
    VnTabardColors colors{};
    // The rolls share one stream, so their order is part of the expected result: six draws for the
    // colours, one for the emblem, two for pattern and variation, nine a row.
    VnTabardColorsRoll(&colors);
    const uint32_t emblem = VnEmblemRoll(c.emblem);
    // 99 lies outside both ranges (0..8 and 0..31), so an output left unwritten shows up as a
    // mismatch.
    uint32_t pattern = 99, variation = 99;
    VnPatternRoll(&pattern, &variation);
    ConstTabard t{};
    VnTabardColorsWrite(colors, &t);
    const uint32_t got[6] = {t.baseColor, t.trimColor, t.emblemColor, pattern, variation, emblem};
    for (int i = 0; i < 6; ++i)
      EXPECT_EQ(got[i], c.words[i]) << "seed " << c.seed0 << " roll " << c.index << " word " << i;
    EXPECT_NE(emblem, c.emblem);
  }
}

TEST(VnGuildTabard, EmblemRollNeverKeepsTheSelection) {
  RandSeed(7, 9);
  uint32_t drawn = 0;
  for (const EmblemCase& c : kEmblemCases) {
    // Draws are discarded up to the row's position, and the roll itself uses one, counted below.
    // With rows at draws 0 and 3, the second row discards two values and rolls with the fourth.
    for (; drawn < c.draw; ++drawn)
      RandGet();
    EXPECT_EQ(VnEmblemRoll(c.current), c.rolled) << "draw " << c.draw;
    ++drawn;
  }
  // Whatever the stream, the selection changes.
  for (uint32_t current = 0; current < GUILD_EMBLEMS_VALID; ++current)
    EXPECT_NE(VnEmblemRoll(current), current);
}

TEST(VnGuildTabard, PatternStepsWrapAcrossPatterns) {
  for (const StepCase& c : kStepCases) {
    uint32_t p = c.pattern, v = c.variation;
    VnPatternStep(static_cast<VnPatternButton>(c.button), &p, &v);
    EXPECT_EQ(p, c.newPattern) << c.button << ": " << c.pattern << "/" << c.variation;
    EXPECT_EQ(v, c.newVariation) << c.button << ": " << c.pattern << "/" << c.variation;
  }
  // The named edges: right on 31 of pattern 8, left on 0 of pattern 0.
  uint32_t p = 8, v = 31;
  // Variation 31 wraps to 0 and carries into the pattern, which wraps from 8 to 0; the step left
  // below starts from that 0/0 and must undo both.
  VnPatternStep(VN_PATTERN_RIGHT, &p, &v);
  EXPECT_EQ(p, 0u);
  EXPECT_EQ(v, 0u);
  VnPatternStep(VN_PATTERN_LEFT, &p, &v);
  EXPECT_EQ(p, 8u);
  EXPECT_EQ(v, 31u);
}

TEST(VnGuildTabard, PartsPackIntoWordsZeroTwoOne) {
  // A colour word is the colour id times 16 plus the brightness: {1, 2} gives 0x12. Part 1 lands
  // in the emblem colour and part 2 in the trim colour, and 15/15 fills a whole byte.
  VnTabardColors colors{{{1, 2}, {3, 4}, {15, 15}}};
  ConstTabard    t{};
  VnTabardColorsWrite(colors, &t);
  EXPECT_EQ(t.baseColor, 0x12u);
  EXPECT_EQ(t.emblemColor, 0x34u);
  EXPECT_EQ(t.trimColor, 0xFFu);
  VnTabardColors back{};
  VnTabardColorsTake(&t, &back);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(back.part[i].colorId, colors.part[i].colorId) << i;
    EXPECT_EQ(back.part[i].brightness, colors.part[i].brightness) << i;
  }
  // back still holds the values read above, so this also shows that null overwrites all three
  // parts.
  VnTabardColorsTake(nullptr, &back);
  for (const VnTabardPart& part : back.part) {
    EXPECT_EQ(part.colorId, 0u);
    EXPECT_EQ(part.brightness, 8u);
  }
}

// The guild's tabard from the server: words out of range take the defaults.
TEST(VnGuildTabard, CurrentTabardIsChecked) {
  for (const CheckCase& c : kCheckCases) {
    ConstTabard out{};
    EXPECT_EQ(VnTabardCheck(Words(c.in), &out), c.whole);
    uint32_t got[VN_TABARD_WORDS];
    VnTabardToWords(out, got);
    for (uint32_t i = 0; i < VN_TABARD_WORDS; ++i)
      EXPECT_EQ(got[i], c.out[i]) << "word " << i << " of " << c.in[i];
    // What was checked never reaches the asserting colour split.
    VnTabardColors colors{};
    VnTabardColorsTake(&out, &colors);
  }
}

TEST(VnGuildTabard, AcceptNeedsLeaderGoldAndAChange) {
  const ConstTabard current{0x12, 0x34, 0x56, 3, 7, 100, 2};
  // The rejected rows whose first word is 0x13 against the current 0x12 do hold a changed design,
  // so the condition named beside them is what turns the button off.
  struct Case {
    bool        issued, guild;
    uint32_t    gold, price, rank;
    bool        hasCurrent;
    ConstTabard working;
    bool        enabled;
  } cases[] = {
      {false, true, 500, 500, 5, true, {0x12, 0x34, 0x56, 3, 7, 100, 2}, false},  // unchanged
      {false, true, 500, 500, 5, true, {0x12, 0x34, 0x56, 3, 8, 100, 2}, true},
      {false, true, 500, 500, 5, true, {0x12, 0x34, 0x56, 3, 7, 100, 3}, true},   // flags word
      {false, true, 499, 500, 5, true, {0x13, 0x34, 0x56, 3, 7, 100, 2}, false},  // gold
      {false, true, 500, 500, 4, true, {0x13, 0x34, 0x56, 3, 7, 100, 2}, false},  // rank
      {true, true, 500, 500, 5, true, {0x13, 0x34, 0x56, 3, 7, 100, 2}, false},   // issued
      {false, false, 500, 500, 5, true, {0x13, 0x34, 0x56, 3, 7, 100, 2}, false}, // no guild
      {false, true, 500, 500, 5, false, {0x12, 0x34, 0x56, 3, 7, 100, 2}, true},  // none yet
      {false, true, 500, 500, 5, false, {0x12, 0x34, 0x56, 3, 7, VN_EMBLEM_NONE, 2}, false},
  };
  for (const Case& c : cases) {
    // A null current tabard makes any chosen design count as a change: the eighth row has the
    // first row's words and is accepted.
    const VnTabardAcceptInput in{c.issued, c.guild, c.gold, c.price, c.rank, c.hasCurrent ? &current : nullptr};
    EXPECT_EQ(VnTabardAcceptEnabled(in, c.working), c.enabled) << &c - cases;
  }
}

TEST(VnGuildTabard, EmblemsInTwoRows) {
  uint32_t col = 0, row = 0, cols = 0, rows = 0;
  VnEmblemPlace(0, 172, &col, &row);
  EXPECT_EQ(col, 0u);
  EXPECT_EQ(row, 0u);
  // 172 / 2 = 86 items fill columns 0..85 of the top row, so 85 is its last and 86 starts the
  // bottom row at column 0.
  VnEmblemPlace(85, 172, &col, &row);
  EXPECT_EQ(col, 85u);
  EXPECT_EQ(row, 0u);
  VnEmblemPlace(86, 172, &col, &row);
  EXPECT_EQ(col, 0u);
  EXPECT_EQ(row, 1u);
  VnEmblemMeasure(172, &cols, &rows);
  EXPECT_EQ(cols, 86u);
  EXPECT_EQ(rows, 2u);
  VnEmblemMeasure(5, &cols, &rows);  // 2 above, 3 below
  EXPECT_EQ(cols, 3u);
  // With five items the top row holds 0 and 1 and the bottom row 2, 3 and 4; index 4 gives column
  // 4 - 2 = 2.
  VnEmblemPlace(4, 5, &col, &row);
  EXPECT_EQ(col, 2u);
  EXPECT_EQ(row, 1u);
}

TEST(VnGuildServices, BuyButton) {
  for (const BuyCase& c : kBuyCases) {
    const VnGuildBuyState s = VnGuildBuyButton(c.pending, c.selection, c.owned, c.gold);
    EXPECT_EQ(s.enabled, c.state.enabled) << c.pending << " " << c.selection << " " << c.owned << " " << c.gold;
    EXPECT_EQ(s.tooltip, c.state.tooltip) << c.selection << " " << c.owned << " " << c.gold;
    EXPECT_EQ(s.shortfall, c.state.shortfall) << c.selection << " " << c.gold;
  }
}

TEST(VnGuildServices, TablesAndMasks) {
  // Indexed by service. The images follow the service numbers up to 11, then 12, 13 and 14 take
  // images 13, 11 and 12, so the icon can't be computed as service - 1.
  const uint32_t icons[GUILD_SERVICES] = {VN_GUILD_NO_ICON, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 11, 12};
  for (uint32_t s = 1; s < GUILD_SERVICES; ++s) {
    const VnGuildService e = VnGuildServiceGet(s);
    EXPECT_EQ(e.desc, e.name + 1) << s;
    EXPECT_EQ(e.icon, icons[s]) << s;
  }
  EXPECT_EQ(VnGuildServiceGet(0).name, 0u);
  EXPECT_EQ(VnGuildServiceGet(12).name, 79112u);
  EXPECT_EQ(VnGuildServiceGet(11).name, 1006u);
  EXPECT_EQ(VnGuildServiceGet(15).icon, VN_GUILD_NO_ICON);
  EXPECT_EQ(VnGuildServiceCost(2), 100000u);
  EXPECT_EQ(VnGuildServiceCost(15), 0u);
  // Bits 15..31 of a server's mask are dropped.
  EXPECT_EQ(VnGuildServiceMask(0xFFFFFFFF, "offered"), 0x7FFFu);
  EXPECT_EQ(VnGuildServiceMask(0x80000006, "owned"), 6u);
  uint32_t list[GUILD_SERVICES];
  // 0x4006 has bits 1, 2 and 14 set. The assertion stops the test on another count, before
  // unwritten entries are read.
  ASSERT_EQ(VnGuildServiceList(0x4006, list), 3u);
  EXPECT_EQ(list[0], 1u);
  EXPECT_EQ(list[1], 2u);
  EXPECT_EQ(list[2], 14u);
  EXPECT_EQ(VnGuildServiceList(0x7FFE, list), 14u);
}

TEST(VnGuildFaction, DescriptionsAndStates) {
  for (const FactionCase& c : kFactionCases) {
    const VnFactionState s = VnFactionStateGet(c.faction, {c.guild != 0, c.stat1, c.stat3, c.alliance});
    EXPECT_EQ(s.eligible, c.state.eligible) << c.faction << " " << c.guild << " " << c.stat1 << " " << c.stat3
                                            << " " << c.alliance;
    EXPECT_EQ(s.able, c.state.able) << c.faction << " " << c.stat1 << " " << c.stat3;
    EXPECT_EQ(s.desc, c.state.desc) << c.faction << " " << c.guild << " " << c.stat1 << " " << c.stat3 << " "
                                    << c.alliance;
  }
  EXPECT_EQ(VnFactionFavoured(5, 5), (uint32_t)VN_FACTION_EITHER);
}

TEST(VnGuildFaction, OnlyFactionsZeroAndOneHaveRows) {
  ASSERT_NE(VnFactionRowGet(0), nullptr);
  ASSERT_NE(VnFactionRowGet(1), nullptr);
  EXPECT_EQ(VnFactionRowGet(0)->stat, 1u);
  EXPECT_EQ(VnFactionRowGet(1)->stat, 3u);
  EXPECT_EQ(VnFactionRowGet(1)->title, 1018u);
  EXPECT_EQ(VnFactionRowGet(0)->confirm, 1020u);
  for (uint32_t f : {2u, 4u, 0xFFFFFFFFu})
    EXPECT_EQ(VnFactionRowGet(f), nullptr) << f;
}

TEST(VnGuildFaction, TypedNameMustMatchExactly) {
  // Two empty names do not match, so an untouched field confirms nothing; a difference in the
  // twenty-first character goes unnoticed.
  const struct {
    const wchar_t* typed;
    const wchar_t* name;
    bool           match;
  } cases[] = {
      {L"Aria Stone", L"Aria Stone", true},   {L"aria stone", L"Aria Stone", false},
      {L"ARIA STONE", L"Aria Stone", false},  {L"Aria Ston", L"Aria Stone", false},
      {L"Aria Stone", nullptr, false},        {L"", L"", false},
      {L"Twenty Characters Ab", L"Twenty Characters Ab", true},
      {L"Twenty Characters AbX", L"Twenty Characters AbY", true},  // over 20 only
  };
  for (const auto& c : cases)
    EXPECT_EQ(VnNameMatches(c.typed, c.name), c.match) << c.typed;
}

TEST(VnGuildRegister, Button) {
  EXPECT_TRUE(VnGuildRegisterEnabled(false, 100, 100, true));
  EXPECT_FALSE(VnGuildRegisterEnabled(false, 99, 100, true));
  EXPECT_FALSE(VnGuildRegisterEnabled(true, 100, 100, true));
  EXPECT_FALSE(VnGuildRegisterEnabled(false, 100, 100, false));
}

TEST(VnAcctName, ListSortedAndPlayerAlwaysListed) {
  for (const NameCase& c : kNameCases) {
    VnAcctName     names[VN_ACCT_MAX_NAMES];
    const uint32_t n = VnAcctNameList(c.summaries, c.count, c.account, c.player, names);
    // Asserted rather than expected: the loop indexes the row's nine expected names up to n, so a
    // wrong count could run past them.
    ASSERT_EQ(n, c.listed) << &c - kNameCases;
    for (uint32_t i = 0; i < n; ++i) {
      EXPECT_EQ(names[i].code, c.names[i].code) << &c - kNameCases << " " << i;
      EXPECT_EQ(names[i].current, c.names[i].current != 0) << &c - kNameCases << " " << i;
      EXPECT_STREQ(names[i].name, c.names[i].name) << &c - kNameCases << " " << i;
    }
  }
}

TEST(VnAcctName, OrderOverTheShorterLength) {
  // The common length decides, so a name and its prefix tie, and a stable sort leaves them in the
  // order they came in.
  EXPECT_EQ(VnAcctNameOrder(L"Ann", L"Anna"), 0);
  // Capitals sort before small letters by character code: B is 0x42, a is 0x61.
  EXPECT_LT(VnAcctNameOrder(L"Bea", L"adam"), 0);
  EXPECT_GT(VnAcctNameOrder(L"Zed", L"Bea"), 0);
  EXPECT_EQ(VnAcctNameOrder(L"", L"Bea"), 0);
}

TEST(VnAcctName, SetButton) {
  EXPECT_TRUE(VnAcctNameSetEnabled(false, false, L"Bea", L"Zed"));
  EXPECT_FALSE(VnAcctNameSetEnabled(false, false, L"Zed", L"Zed"));
  EXPECT_TRUE(VnAcctNameSetEnabled(false, false, L"Zed", nullptr));
  EXPECT_TRUE(VnAcctNameSetEnabled(false, false, L"Zed", L""));
  EXPECT_FALSE(VnAcctNameSetEnabled(true, false, L"Bea", L"Zed"));
  EXPECT_FALSE(VnAcctNameSetEnabled(false, true, L"Bea", L"Zed"));
  EXPECT_FALSE(VnAcctNameSetEnabled(false, false, nullptr, L"Zed"));
}

// A server's list beyond the pane's bound is cut, the playing character kept.
TEST(VnAcctName, ManySummariesAreBounded) {
  // The summaries keep pointers into this buffer, so it has to outlive the call; N and three
  // digits plus the terminator take five of the eight characters.
  static wchar_t text[200][8];
  VnAcctSummary  summaries[200];
  for (int i = 0; i < 200; ++i) {
    std::swprintf(text[i], 8, L"N%03d", i);
    summaries[i] = {0, text[i]};
  }
  VnAcctName     names[VN_ACCT_MAX_NAMES];
  const uint32_t n = VnAcctNameList(summaries, 200, nullptr, L"Zzz", names);
  // 63 summaries are kept, VN_ACCT_MAX_NAMES - 1, and the player's name takes the last place: 64
  // in all.
  EXPECT_EQ(n, VN_ACCT_MAX_NAMES);
  EXPECT_STREQ(names[n - 1].name, L"Zzz");
  // The player's code is the full count of 200, not the 63 kept, so it can't collide with the
  // index of a dropped summary.
  EXPECT_EQ(names[n - 1].code, 200u);
}

}  // namespace
