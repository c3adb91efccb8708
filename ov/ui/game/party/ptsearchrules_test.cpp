// The party search window's, battle guide's and minion roster's rules
// against the tables of testdata/gen_partysearch.py, and the categories
// and minion groups under the server's odd orders.
#include <gtest/gtest.h>

#include <vector>

#include "ov/ui/game/party/ptsearchrules.h"

namespace {
// Each struct below is one row of a generated table. The inputs come first and the expected
// results last, and the rows are filled by position, so reordering fields silently changes the
// meaning of the tables. All of them must be declared before the include that defines the arrays.
struct PartyMaskCase { PtSearchPartyState s; uint32_t shown, disabled; };
struct HeroMaskCase { bool selected, known, inParty; uint32_t shown, disabled; };
struct HenchMaskCase { bool leader; uint32_t agent; bool hench; uint32_t shown, disabled; };
struct DoubleCase { uint32_t list, shown, disabled; int32_t press; };
struct TitleCase { uint32_t list; bool leader, advertises, empty; uint32_t text, params; };
struct CountCase { bool own; uint32_t ownSize, limit, members, second; bool tip; uint32_t text; };
// The row has no column for the current place: the test passes district 3 and language 1 as
// current for every row, and `same` is expected relative to those.
struct DistrictCase { bool own; uint32_t district, language, territory; bool same; uint32_t text; };
struct OuterCase { bool own; uint32_t mode, missionMode, text; };
struct FilterCase { bool territory2; uint32_t marks; bool all; uint32_t language; bool hidden; };
struct OrderItem { uint32_t id, marks, order; };
// Only the first `count` slots of both arrays are used. `expected` holds the ids in final list
// order, while `items` holds them in the order they arrive.
struct OrderCase { int count; OrderItem items[8]; uint32_t expected[8]; };
struct HeaderCase { uint32_t shown, total, text; };
// `n` is separate from `count` because heroes whose primary profession is outside 1 to 10 are
// dropped, so the result can be shorter than the pool.
struct HeroOrderCase { int count; PtSearchPoolHero pool[12]; int n; uint32_t expected[12]; };
struct BattleCase { uint32_t type, sort; bool listed, tournament, nameRow; };
struct EnterCase { bool selected; uint32_t type; bool typed, known; uint32_t ticket, caption; bool enabled; };
// Kind comes before type here, but PtBattleTextsOf takes the type first. Both are plain uint32_t,
// so swapping them would compile without complaint.
struct TextCase { uint32_t kind, type; bool known; uint32_t title, titleParams, desc, descParams, icon; };
struct MinionCase { uint32_t flags, style, group; };
#include "partysearch_cases.inc"

// With territory2 false the filter hides nothing whatever the language, so tests using this see
// pure ordering and membership.
const PtSearchFilter kNoFilter = {false, false, 1};

// Copies the ids in list order, so one vector comparison checks both which entries are held and
// how they are sorted.
std::vector<uint32_t> Ids(const PtSearchCategory& c) {
  std::vector<uint32_t> ids;
  for (const PtSearchItem& i : c.items)
    ids.push_back(i.id);
  return ids;
}
}  // namespace

TEST(PartySearchButtons, MasksForEverySelection) {
  for (const PartyMaskCase& c : kPartyMaskCases) {
    const PtSearchMasks m = PtSearchPartyMasksOf(c.s);
    EXPECT_EQ(m.shown, c.shown) << c.s.exists << c.s.own << c.s.leader << c.s.to << c.s.from << c.s.sameDistrict
                                << " " << c.s.limit << "/" << c.s.ownSize << "+" << c.s.entrySize;
    // The disabled mask is compared only where the button is also shown. A disabled bit on a
    // hidden button has no visible effect, so the rules may leave it either way.
    EXPECT_EQ(m.shown & m.disabled, c.disabled) << c.s.exists << c.s.own << c.s.leader << c.s.to << c.s.from
                                                << c.s.sameDistrict << " " << c.s.ownSize << "+" << c.s.entrySize;
  }
  for (const HeroMaskCase& c : kHeroMaskCases) {
    const PtSearchMasks m = PtSearchHeroMasksOf(c.selected, c.known, c.inParty);
    EXPECT_EQ(m.shown, c.shown);
    EXPECT_EQ(m.shown & m.disabled, c.disabled);
  }
  for (const HenchMaskCase& c : kHenchMaskCases) {
    const PtSearchMasks m = PtSearchHenchmanMasksOf(c.leader, c.agent, c.hench);
    EXPECT_EQ(m.shown, c.shown);
    EXPECT_EQ(m.shown & m.disabled, c.disabled);
  }
  // The close button has no bit; everything else maps one to one.
  EXPECT_EQ(PtSearchButtonBit(PT_SEARCH_BTN_CLOSE), -1);
  // 10 is PT_SEARCH_BUTTONS, the first code past the last button.
  EXPECT_EQ(PtSearchButtonBit(10), -1);
  // 0x1FF sets all nine bits, so the close button must be refused because it has no bit, not
  // because its bit happens to be clear.
  EXPECT_FALSE(PtSearchButtonShown({0x1FF, 0}, PT_SEARCH_BTN_CLOSE));
}

// A double click presses only an enabled action: a hidden or disabled
// accept button is not pressed when merge is not enabled.
TEST(PartySearchButtons, DoubleClickPressesOnlyAnEnabledAction) {
  for (const DoubleCase& c : kDoubleCases)
    EXPECT_EQ(PtSearchDoubleClickOf(c.list, {c.shown, c.disabled}), c.press)
        << c.list << " 0x" << std::hex << c.shown << " 0x" << c.disabled;
}

TEST(PartySearchWindow, TitlesRowsPagesAndAdvertising) {
  for (const TitleCase& c : kTitleCases) {
    const PtSearchTitle t = PtSearchTitleOf(c.list, c.leader, c.advertises, c.empty);
    EXPECT_EQ(t.text, c.text) << c.list << c.leader << c.advertises << c.empty;
    EXPECT_EQ(t.params, c.params) << c.list << c.leader << c.advertises << c.empty;
  }
  // The one passing combination; each of the next four lines changes a single input, so a failure
  // points at the condition that broke.
  EXPECT_TRUE(PtSearchAdvertiseRowOf(0, 8, 0, true));
  EXPECT_FALSE(PtSearchAdvertiseRowOf(0, 8, 0, false));
  EXPECT_FALSE(PtSearchAdvertiseRowOf(4, 8, 0, true));
  EXPECT_FALSE(PtSearchAdvertiseRowOf(0, 1, 0, true));
  EXPECT_FALSE(PtSearchAdvertiseRowOf(0, 8, 1, true));
  const bool none[3] = {false, false, false}, only2[3] = {false, false, true}, all[3] = {true, true, true},
             not1[3] = {true, false, true};
  EXPECT_EQ(PtSearchFirstPageOf(1, all), 1u);
  EXPECT_EQ(PtSearchFirstPageOf(0, only2), 2u);
  // Page 1 is remembered but disabled, so the search moves forward to 2 and does not fall back to
  // 0.
  EXPECT_EQ(PtSearchFirstPageOf(1, not1), 2u);
  EXPECT_EQ(PtSearchFirstPageOf(2, not1), 2u);
  EXPECT_EQ(PtSearchFirstPageOf(2, none), (uint32_t)PT_SEARCH_LISTS);
  // A remembered page past the end starts over at 0. Reducing it modulo the page count would give
  // 7 % 3 = 1 instead.
  EXPECT_EQ(PtSearchFirstPageOf(7, all), 0u);
  // Compared over 32 characters: the same text with another type only sets it.
  wchar_t own[32] = L"looking for healers";
  EXPECT_EQ(PtSearchAdvertiseOf(true, own, 1, L"looking for healers", 1), (uint32_t)PT_ADVERTISE_NONE);
  EXPECT_EQ(PtSearchAdvertiseOf(true, own, 1, L"looking for healers", 2), (uint32_t)PT_ADVERTISE_SET_TYPE);
  // The typed text is a proper prefix of the advertised one, so a comparison that stopped at the
  // shorter length would wrongly find them equal.
  EXPECT_EQ(PtSearchAdvertiseOf(true, own, 1, L"looking for healer", 1), (uint32_t)PT_ADVERTISE_SEND);
  // Text and type both match, but nothing is being advertised yet, so it still has to be sent.
  EXPECT_EQ(PtSearchAdvertiseOf(false, own, 1, L"looking for healers", 1), (uint32_t)PT_ADVERTISE_SEND);
  // `full` fills all 32 units and has no terminator, while `typed` has one at index 32. They
  // compare equal only if the comparison stops after 32 units; going further would read past the
  // end of `full`.
  wchar_t full[32], typed[33];
  for (int i = 0; i < 32; ++i)
    full[i] = typed[i] = L'a' + i % 26;
  typed[32] = 0;
  EXPECT_EQ(PtSearchAdvertiseOf(true, full, 0, typed, 0), (uint32_t)PT_ADVERTISE_NONE);
}

// The leader name of the server's 20 units is not terminated: whispers and
// votes take it bounded.
TEST(PartySearchWindow, LeaderNameBoundedToTwentyUnits) {
  // Four units longer than the bound, running A to X. The copy must end at T (index 19); a U in
  // the result would mean it ran past the 20 units.
  wchar_t field[24];
  for (int i = 0; i < 24; ++i)
    field[i] = L'A' + i;
  wchar_t out[PT_SEARCH_LEADER_CHARS + 1];
  PtSearchBoundName(field, 20, out);
  EXPECT_EQ(std::wstring(out), std::wstring(field, 20));
  // The literal holds only 5 units with its terminator although 20 are announced, so the copy has
  // to stop at the terminator as well as at the bound.
  PtSearchBoundName(L"Bram", 20, out);
  EXPECT_EQ(std::wstring(out), L"Bram");
  PtSearchBoundName(field, 3, out);
  EXPECT_EQ(std::wstring(out), L"ABC");
}

TEST(PartySearchEntries, CountsDistrictsDescriptionsAndMarks) {
  for (const CountCase& c : kCountCases)
    EXPECT_EQ(PtSearchCountTextOf(c.own, c.ownSize, c.limit, c.members, c.second, c.tip), c.text)
        << c.own << " " << c.ownSize << "+" << c.members << "/" << c.limit << " " << c.second << c.tip;
  for (const DistrictCase& c : kDistrictCases) {
    const bool same = PtSearchSameDistrictOf(c.own, c.district, c.language, 3, 1);
    EXPECT_EQ(same, c.same);
    EXPECT_EQ(PtSearchDistrictTextOf(same, c.territory), c.text) << c.own << c.district << c.language << c.territory;
  }
  for (const OuterCase& c : kOuterCases)
    EXPECT_EQ(PtSearchDescriptionOuterOf(c.own, c.mode, c.missionMode), c.text) << c.own << c.mode << c.missionMode;
  EXPECT_EQ(PtSearchDescriptionInnerOf(true), 57775u);
  EXPECT_EQ(PtSearchDescriptionInnerOf(false), 57736u);
  // With no description the line depends on the mode word alone: 2 hides it, 1 still shows it.
  EXPECT_FALSE(PtSearchDescriptionShownOf(false, 2));
  EXPECT_TRUE(PtSearchDescriptionShownOf(false, 1));
  // Anchor and tip are packed into one number, so (3, 12) reads 312 and (5, 10) reads 510. On a
  // screen 1000 wide, a centre of exactly 500 does not count as right of the middle.
  uint32_t anchor = 0, tip = 0;
  PtSearchTipSideOf(501, 1000, &anchor, &tip);
  EXPECT_EQ(anchor * 100 + tip, 312u);
  PtSearchTipSideOf(500, 1000, &anchor, &tip);
  EXPECT_EQ(anchor * 100 + tip, 510u);
  // Indexed by the request bits: 0 none, 1 from, 2 to, 3 both. The image is therefore the mask
  // minus one, and -1 hides the icon.
  const int32_t images[4] = {-1, 0, 1, 2};
  const uint32_t lines[4] = {0, 57770, 57771, 57772};
  for (uint32_t m = 0; m < 4; ++m) {
    EXPECT_EQ(PtSearchMarkImageOf(m), images[m]);
    EXPECT_EQ(PtSearchMarksTextOf(m), lines[m]);
  }
}

TEST(PartySearchEntries, FilterOrderHeadersAndPreferences) {
  for (const FilterCase& c : kFilterCases)
    EXPECT_EQ(PtSearchHiddenOf(c.territory2, c.marks, c.all, c.language, 1), c.hidden)
        << c.territory2 << c.marks << c.all << c.language;
  for (const OrderCase& c : kOrderCases) {
    PtSearchCategory cat;
    PtSearchCategoryInit(&cat, 1);
    for (int i = 0; i < c.count; ++i)
      ASSERT_TRUE(PtSearchCategoryAdd(&cat, {c.items[i].id, c.items[i].marks, c.items[i].order, 1, false}, kNoFilter));
    EXPECT_EQ(Ids(cat), std::vector<uint32_t>(c.expected, c.expected + c.count)) << c.items[0].id;
  }
  for (const HeaderCase& c : kHeaderCases)
    EXPECT_EQ(PtSearchHeaderTextOf(c.shown, c.total), c.text);
  // Indexed by category type. Type 4 breaks the run with 38, so the preference cannot be computed
  // as 39 plus the type; the last slot is the unknown type 5.
  const uint32_t prefs[6] = {39, 40, 41, 42, 38, 0};
  for (uint32_t t = 0; t < 6; ++t)
    EXPECT_EQ(PtSearchCategoryPrefOf(t), prefs[t]);
}

// Counts follow the filter; a request moves an entry up; choosing the own
// advertisement clears every mark; an entry added twice or marked without
// being listed is skipped.
TEST(PartySearchEntries, CategoryCountsMarksAndFaults) {
  // Territory 2 with the all-districts preference clear: unmarked entries in a language other than
  // 1 are hidden.
  const PtSearchFilter f = {true, false, 1};
  PtSearchCategory     c;
  PtSearchCategoryInit(&c, 0);
  // Items read {id, marks, order, language, hidden}. Id 1 is in the current language but has the
  // largest order value, so it sorts last; 2 and 3 are in language 7 and start hidden.
  EXPECT_TRUE(PtSearchCategoryAdd(&c, {1, 0, 5, 1, false}, f));
  EXPECT_TRUE(PtSearchCategoryAdd(&c, {2, 0, 1, 7, false}, f));
  EXPECT_TRUE(PtSearchCategoryAdd(&c, {3, 0, 3, 7, false}, f));
  // The duplicate carries language 1. Had it replaced the held entry, the shown count below would
  // be 2, not 1.
  EXPECT_FALSE(PtSearchCategoryAdd(&c, {3, 0, 3, 1, false}, f));
  EXPECT_EQ(c.countTotal, 3u);
  EXPECT_EQ(c.countShown, 1u);
  EXPECT_EQ(PtSearchHeaderTextOf(c.countShown, c.countTotal), 57885u);
  // Ids 2 and 3 sort ahead but are hidden, so the first shown entry is 1.
  EXPECT_EQ(PtSearchCategoryFirstShown(c), 1u);
  // The mark does two things: 3 sorts to the front despite its order value of 3, and it escapes
  // the language filter, raising the shown count from 1 to 2.
  EXPECT_TRUE(PtSearchCategoryMark(&c, 3, PT_SEARCH_MARK_FROM, 0, f));
  EXPECT_EQ(Ids(c), (std::vector<uint32_t>{3, 2, 1}));
  EXPECT_EQ(c.countShown, 2u);
  EXPECT_EQ(PtSearchCategoryFirstShown(c), 3u);
  EXPECT_FALSE(PtSearchCategoryMark(&c, 9, PT_SEARCH_MARK_TO, 0, f));
  // A clear mask of all ones drops every mark, so 3 is filtered out again.
  EXPECT_TRUE(PtSearchCategoryMark(&c, 3, 0, ~0u, f));
  EXPECT_EQ(c.countShown, 1u);
  PtSearchCategoryMark(&c, 2, PT_SEARCH_MARK_TO, 0, f);
  // Entry 2 was marked just before. Losing that mark hides it again, and the order falls back to
  // the plain values 1, 3, 5, which gives ids 2, 3, 1.
  PtSearchCategoryChoose(&c, 1, f);
  EXPECT_EQ(Ids(c), (std::vector<uint32_t>{2, 3, 1}));
  EXPECT_EQ(c.countShown, 1u);
  EXPECT_EQ(c.chosen, 1u);
  // Only the preference changed and no entry was touched; counts stay stale until a refilter
  // recomputes them.
  PtSearchCategoryRefilter(&c, {true, true, 1});
  EXPECT_EQ(c.countShown, 3u);
  EXPECT_TRUE(PtSearchCategoryRemove(&c, 2));
  EXPECT_FALSE(PtSearchCategoryRemove(&c, 2));
  EXPECT_EQ(c.countTotal, 2u);
  EXPECT_EQ(c.countShown, 2u);
}

// An advertisement of type 5 and more finds no category and is skipped; a
// removed selection is cleared; the own advertisement's type change moves it.
TEST(PartySearchLists, TypesSelectionAndMoves) {
  PtSearchParties p;
  PtSearchPartiesInit(&p);
  EXPECT_FALSE(PtSearchPartiesAdd(&p, 5, {40, 0, 0, 1, false}, kNoFilter));
  EXPECT_FALSE(PtSearchPartiesAdd(&p, 0xFFFFFFFF, {41, 0, 0, 1, false}, kNoFilter));
  EXPECT_EQ(PtSearchPartiesFind(p, 40), (uint32_t)PT_SEARCH_NO_CATEGORY);
  EXPECT_TRUE(PtSearchPartiesAdd(&p, 2, {7, 0, 0, 1, false}, kNoFilter));
  EXPECT_TRUE(PtSearchPartiesAdd(&p, 4, {8, 0, 0, 1, false}, kNoFilter));
  // Id 8 is already held by category 4, so category 3 must refuse it: an id lives in at most one
  // of the five categories.
  EXPECT_FALSE(PtSearchPartiesAdd(&p, 3, {8, 0, 0, 1, false}, kNoFilter));
  PtSearchPartiesSelectFirst(&p);
  EXPECT_EQ(p.selectedParty, 7u);
  EXPECT_EQ(p.selectedCategory, 2u);
  // Returns category 2, which held the old selection and must be told to clear it. Repeating the
  // same selection leaves nothing to clear.
  EXPECT_EQ(PtSearchPartiesSelect(&p, 4, 8), 2u);
  EXPECT_EQ(PtSearchPartiesSelect(&p, 4, 8), (uint32_t)PT_SEARCH_NO_CATEGORY);
  PtSearchPartiesMark(&p, 8, PT_SEARCH_MARK_TO, 0, kNoFilter);
  // The incoming item has marks 0, yet the mark set just before must survive the move, and the
  // selection must follow the entry from category 4 to 1.
  PtSearchPartiesChange(&p, 1, {8, 0, 0, 1, false}, true, kNoFilter);
  EXPECT_EQ(PtSearchPartiesFind(p, 8), 1u);
  EXPECT_EQ(p.cat[1].items[0].marks, (uint32_t)PT_SEARCH_MARK_TO);
  EXPECT_EQ(p.selectedCategory, 1u);
  // Changed to a type without a category: it leaves the lists.
  PtSearchPartiesChange(&p, 9, {8, 0, 0, 1, false}, true, kNoFilter);
  EXPECT_EQ(PtSearchPartiesFind(p, 8), (uint32_t)PT_SEARCH_NO_CATEGORY);
  EXPECT_EQ(p.selectedParty, 0u);
  EXPECT_FALSE(PtSearchPartiesMark(&p, 8, PT_SEARCH_MARK_FROM, 0, kNoFilter));
  EXPECT_EQ(PtSearchPartiesRemove(&p, 7), 2u);
  EXPECT_EQ(PtSearchPartiesRemove(&p, 7), (uint32_t)PT_SEARCH_NO_CATEGORY);
}

TEST(PartySearchLists, HeroOrderByProfession) {
  for (const HeroOrderCase& c : kHeroOrderCases) {
    uint32_t out[12];
    const uint32_t n = PtSearchHeroOrderOf(c.pool, (uint32_t)c.count, out, 12);
    EXPECT_EQ(std::vector<uint32_t>(out, out + n), std::vector<uint32_t>(c.expected, c.expected + c.n));
  }
  // Three eligible heroes but room for two: the count returned is what was written, and nothing
  // goes past `max`.
  const PtSearchPoolHero pool[3] = {{1, 1}, {2, 1}, {3, 1}};
  uint32_t               out[2];
  EXPECT_EQ(PtSearchHeroOrderOf(pool, 3, out, 2), 2u);
}

TEST(BattleGuide, SortCodesEnterButtonAndTexts) {
  for (const BattleCase& c : kBattleCases) {
    EXPECT_EQ(PtBattleSortCodeOf(c.type), c.sort) << c.type;
    EXPECT_EQ(PtBattleListedOf(c.type), c.listed) << c.type;
    EXPECT_EQ(PtBattleTournamentButtonOf(c.type), c.tournament) << c.type;
    EXPECT_EQ(PtBattleNameRowOf(c.type), c.nameRow) << c.type;
  }
  for (const EnterCase& c : kEnterCases) {
    const PtBattleEnter e = PtBattleEnterOf(c.selected, c.type, c.typed, c.known, c.ticket);
    EXPECT_EQ(e.caption, c.caption) << c.selected << " " << c.type;
    EXPECT_EQ(e.enabled, c.enabled) << c.selected << " " << c.type << c.typed << c.known << c.ticket;
  }
  for (const TextCase& c : kTextCases) {
    const PtBattleTexts t = PtBattleTextsOf(c.type, c.kind, c.known);
    EXPECT_EQ(t.title, c.title) << c.kind << " " << c.type << c.known;
    EXPECT_EQ(t.titleParams, c.titleParams) << c.kind << " " << c.type;
    EXPECT_EQ(t.desc, c.desc) << c.kind << " " << c.type << c.known;
    EXPECT_EQ(t.descParams, c.descParams) << c.kind << " " << c.type;
    EXPECT_EQ(t.icon, c.icon) << c.kind << " " << c.type;
  }
  EXPECT_EQ(PtBattleTitleOf(4), 61770u);
  EXPECT_EQ(PtBattleTitleOf(15), 61771u);
  // Any kind other than 4 and 15 has no title; 0 is the signal for the window to close.
  EXPECT_EQ(PtBattleTitleOf(5), 0u);
  EXPECT_FALSE(PtBattleKindServedOf(5));
  EXPECT_EQ(PtBattleNameCharsOf(4), 32u);
  EXPECT_EQ(PtBattleNameCharsOf(15), 20u);
  EXPECT_EQ(PtBattleNameLabelOf(4), 59813u);
  EXPECT_EQ(PtBattleNameLabelOf(15), 59814u);
  EXPECT_EQ(PtBattleConfirmTextOf(4), 63142u);
  EXPECT_EQ(PtBattleConfirmTextOf(15), 63143u);
}

// Groups by flags; an agent reported twice is listed once; a removal finds
// the agent wherever it is, whatever its flags are now.
TEST(MinionRoster, GroupsDuplicatesAndRemovals) {
  for (const MinionCase& c : kMinionCases)
    EXPECT_EQ(PtMinionGroupOf(c.flags, c.style), c.group) << std::hex << c.flags << " " << c.style;
  PtMinionRoster r;
  EXPECT_TRUE(PtMinionAdd(&r, 10, 0));
  EXPECT_TRUE(PtMinionAdd(&r, 11, 0));
  EXPECT_TRUE(PtMinionAdd(&r, 12, 1));
  // Agent 10 is already in group 0, so group 1 must refuse it too; the duplicate check spans both
  // groups.
  EXPECT_FALSE(PtMinionAdd(&r, 10, 1));
  EXPECT_FALSE(PtMinionAdd(&r, 13, PT_MINION_GROUP_NONE));
  EXPECT_EQ(r.rows[0].Count(), 2u);
  EXPECT_EQ(PtMinionRemove(&r, 12), 1u);
  EXPECT_EQ(PtMinionRemove(&r, 12), (uint32_t)PT_MINION_GROUP_NONE);
  EXPECT_EQ(PtMinionRemove(&r, 10), 0u);
  EXPECT_EQ(r.rows[0].Count(), 1u);
  EXPECT_EQ(r.rows[1].Count(), 0u);
}

TEST(MinionRoster, Selection) {
  PartySelection cur = {0, 0, 0};
  // Left uninitialised on purpose of the calls below: it is read only after a report that was
  // accepted.
  bool           deselect;
  // Another row's deselection is ignored.
  EXPECT_FALSE(PtMinionSelectOf(&cur, {1, 0, 5}, &deselect));
  EXPECT_TRUE(PtMinionSelectOf(&cur, {1, 1, 5}, &deselect));
  EXPECT_FALSE(deselect);
  EXPECT_EQ(cur.id, 5u);
  EXPECT_TRUE(PtMinionSelectOf(&cur, {1, 1, 6}, &deselect));
  EXPECT_TRUE(deselect);
  EXPECT_EQ(cur.id, 6u);
  // A late deselection of row 5 arrives after 6 took over. Ignoring it keeps the new selection
  // from being wiped.
  EXPECT_FALSE(PtMinionSelectOf(&cur, {1, 0, 5}, &deselect));
  // Deselecting the selected row clears the selection and still reports it.
  EXPECT_TRUE(PtMinionSelectOf(&cur, {1, 0, 6}, &deselect));
  EXPECT_TRUE(deselect);
  EXPECT_EQ(cur.selected, 0u);
  EXPECT_EQ(cur.id, 0u);
}
