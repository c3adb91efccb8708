// The decisions of store browsing against the issue's tables and the
// script's sequences (testdata/gen_store_scene.py).
#include "ov/ui/store/storebrowse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <string>

namespace {

// One row is one frame of the scripted background run: the product and state that are set, then
// the expected result after the step. Colour and opacity are compared as floats within a
// tolerance, while channels and opacityBytes are compared exactly, so a rounding change shows even
// where the floats still agree. The case structs stand before the .inc file because its tables are
// built from them.
struct StoreSceneCase {
  uint32_t product, state;
  float    colour[3];
  uint32_t channels[3];
  float    opacity[5];
  uint32_t opacityBytes[5];
};
// One frame of the scripted shop run. The x positions are compared with a tolerance because they
// move with the slides, whereas y must match exactly.
struct StoreShopCase {
  uint32_t page;
  float    a, b, gridX, x1, x2, y;
};
// One layout to measure, held in whole numbers. The test converts them to float, and extra[i] is
// paired with shown[i] by index.
struct StoreDetailsCase {
  uint32_t kind;
  int      m, description, picture, add, refusal;
  int      extra[5];
  bool     shown[5];
  int      height;
};
#include "ov/ui/store/testdata/store_scene.inc"

// ---------------------------------------------------------------------------
// Skill lists over a small skill table: {chapter, profession, skill, flags}.

struct FakeSkill {
  uint32_t chapter, profession, skill, flags;
};
// The rows are picked so that each rule has a witness. Flag 0x10 leaves skill 21 listed, while
// 0x80000 and 0x2000000 keep skills 23 and 30 out. Chapter 0 holds the core skills, and chapter 2
// has three skills of profession 4, the smallest number that needs a second, half-filled row.
// Changing a row shifts the counts and item positions expected in the tests below.
const FakeSkill kSkills[] = {
    {0, 1, 10, 0},         {0, 1, 11, 0},        {1, 1, 20, 0},        {1, 1, 21, 0x10},
    {1, 1, 22, 0},         {1, 1, 23, 0x80000},  {1, 2, 30, 0x2000000}, {0, 3, 40, 0},
    {2, 1, 50, 0},         {2, 4, 60, 0},        {2, 4, 61, 0},        {2, 4, 62, 0},
};

// Stands in for the game's skill enumeration. The cursor is a table index that must start at 0 and
// is moved just past the row returned, so repeated calls walk the matches in table order. For
// chapter 1, profession 1, the first call skips to index 2, returns skill 20 and leaves the cursor
// at 3.
bool FakeNext(uint32_t chapter, uint32_t profession, uint32_t* cursor, uint32_t* skill, uint32_t* flags) {
  for (uint32_t i = *cursor; i < sizeof(kSkills) / sizeof(kSkills[0]); ++i) {
    if (kSkills[i].chapter != chapter || kSkills[i].profession != profession)
      continue;
    *cursor = i + 1;
    *skill  = kSkills[i].skill;
    *flags  = kSkills[i].flags;
    return true;
  }
  // At the end of the matches the cursor and both outputs keep their old values, so a caller has
  // to go by the return value.
  return false;
}

// Names run against the ids: skill 22 becomes n78 and skill 10 becomes n90. A list sorted by id
// instead of by name would therefore come out reversed and fail. The ids in the table stay between
// 10 and 62, so each number has two digits and text order equals number order.
std::wstring NameOf(uint32_t skill) { return L"n" + std::to_wstring(100 - skill); }

// The shown section headers of a fill, by profession.
std::vector<uint32_t> ShownHeaders(const StoreSkillLists& lists) {
  std::vector<uint32_t> out;
  for (const StoreSkillItem& item : lists.Items())
    if (item.header && item.shown)
      out.push_back(item.profession);
  return out;
}

// Packs with core skills keep every profession's header (27: chapter 1,
// professions 0 to 6); chapter-only packs hide the empty ones; codes outside
// the packs list nothing. Left-out flags never list a skill.
TEST(StoreSkillLists, PacksListTheirSectionsAndCounts) {
  StoreSkillLists lists(FakeNext);
  // Starting at 9 shows that Fill writes both counts itself and doesn't add to what the caller
  // left there.
  uint32_t        counts[2] = {9, 9};
  lists.Fill(27, counts);
  EXPECT_EQ(3u, counts[0]);  // core skills 10, 11 (profession 1) and 40 (profession 3)
  EXPECT_EQ(3u, counts[1]);  // chapter 1: 20, 21, 22 (23 and 30 left out)
  EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6}), ShownHeaders(lists));
  // Core and chapter skills of one profession share a list: 10 and 11 from chapter 0 plus 20, 21
  // and 22 from chapter 1 make five.
  EXPECT_EQ(5u, lists.Count(1, 1));
  // Profession 2 has only the left-out skill 30, so its list is empty although product 27 still
  // shows its header.
  EXPECT_EQ(0u, lists.Count(1, 2));
  EXPECT_EQ(1u, lists.Count(1, 3));
  for (uint32_t i = 0; i < lists.Count(1, 1); ++i)
    EXPECT_EQ(1u, lists.Entry(1, 1, i)->chapter) << "core skills are recorded with the pack's chapter";

  // Product 50 lists chapter 1 without the core skills, so the first count drops to 0 and only
  // profession 1 keeps a visible header. The same object is filled again on purpose, to show that
  // nothing of the pack before it remains.
  lists.Fill(50, counts);
  EXPECT_EQ(0u, counts[0]);
  EXPECT_EQ(3u, counts[1]);
  EXPECT_EQ((std::vector<uint32_t>{1}), ShownHeaders(lists));
  EXPECT_EQ(0u, lists.Count(1, 3)) << "the earlier fill's lists are gone";

  lists.Fill(51, counts);  // chapter 2, professions 0 to 8
  // One skill of profession 1 (50) and three of profession 4 (60, 61, 62).
  EXPECT_EQ(4u, counts[1]);
  EXPECT_EQ((std::vector<uint32_t>{1, 4}), ShownHeaders(lists));

  // Codes 26, 48 and 54 lie close to the pack codes used here, so a range check that is off by a
  // little would show. The first of these fills follows one that did list skills, which means the
  // empty items and slots also prove that old content is cleared.
  for (uint32_t product : {30u, 0u, 26u, 48u, 54u, 99u}) {
    lists.Fill(product, counts);
    EXPECT_EQ(0u, counts[0] + counts[1]) << product;
    EXPECT_TRUE(lists.Items().empty()) << product;
    EXPECT_TRUE(lists.Slots().empty()) << product;
  }
}

// Three skills make two rows, the second with one skill; rows follow their
// section header in the walk over the sections.
TEST(StoreSkillLists, RowsOfTwoAndTheirCodes) {
  StoreSkillLists lists(FakeNext);
  uint32_t        counts[2];
  lists.Fill(51, counts);
  // Items: header 0 (hidden), header 1, row, header 2 (hidden), 3 (hidden),
  // header 4, row, row, headers 5 to 8 (hidden).
  ASSERT_EQ(3u, lists.Count(2, 4));
  // Only the header flags are compared, which pins down the order of headers and rows without
  // depending on the other fields.
  std::vector<bool> header;
  for (const StoreSkillItem& item : lists.Items())
    header.push_back(item.header);
  EXPECT_EQ((std::vector<bool>{true, true, false, true, true, true, false, false, true, true, true, true}), header);
  // A row's code is its position in Items(), with hidden headers counted. Profession 1 has its
  // header at 1 and its row at 2; profession 4 has its header at 5 and its rows at 6 and 7.
  // Leaving hidden headers out of the item list would shift these codes.
  EXPECT_EQ(2u, lists.RowCode(2, 1, 0));
  EXPECT_EQ(6u, lists.RowCode(2, 4, 0));
  EXPECT_EQ(7u, lists.RowCode(2, 4, 1));
  // Chapter 3 was not filled, so there is no such row and the code is all ones.
  EXPECT_EQ(0xFFFFFFFFu, lists.RowCode(3, 4, 0));
}

// Names arriving in any order give the same sorted list; a list completes
// only with its last name, and a name that decodes to an empty text counts
// as arrived (the list does not wait for ever).
TEST(StoreSkillLists, NamesInAnyOrderSortTheSame) {
  std::vector<std::vector<uint32_t>> orders;
  {
    StoreSkillLists lists(FakeNext);
    uint32_t        counts[2];
    lists.Fill(27, counts);
    std::vector<uint32_t> slots = lists.Slots();
    // next_permutation runs through all orders only when it starts from the sorted one, and it
    // returns false when it wraps back to that. Starting from an unsorted sequence would silently
    // skip orders. Six listed skills give 720 of them.
    std::sort(slots.begin(), slots.end());
    do {
      // Each order needs a list of its own, since names that have already arrived would let a
      // later round complete too early.
      StoreSkillLists l(FakeNext);
      l.Fill(27, counts);
      uint32_t completed = 0;
      for (size_t i = 0; i < slots.size(); ++i) {
        uint32_t c = 9, p = 9;
        // The low 16 bits of a slot are the skill id, which NameOf turns into the test name. The
        // chapter and profession outputs start at 9, so the check on c below fails if a completed
        // list doesn't report its chapter.
        const bool done = l.OnName(slots[i], NameOf(slots[i] & 0xFFFF).c_str(), &c, &p);
        if (done) {
          ++completed;
          EXPECT_EQ(1u, c);
        }
      }
      // The five names of profession 1 and the single name of profession 3 complete separately, so
      // true comes back once for each list, whatever the order of arrival.
      EXPECT_EQ(2u, completed);  // professions 1 and 3
      std::vector<uint32_t> order;
      for (uint32_t i = 0; i < l.Count(1, 1); ++i)
        order.push_back(l.Entry(1, 1, i)->skillId);
      orders.push_back(order);
    } while (std::next_permutation(slots.begin(), slots.end()));
  }
  ASSERT_FALSE(orders.empty());
  // Names n78 (22), n79 (21), n80 (20), n89 (11), n90 (10): ascending.
  for (const auto& order : orders)
    EXPECT_EQ((std::vector<uint32_t>{22, 21, 20, 11, 10}), order);

  StoreSkillLists lists(FakeNext);
  uint32_t        counts[2];
  // Two fills that find no skills come before the real one, so the list must also recover from
  // being empty.
  lists.Fill(53, counts);  // chapter 4: nothing in the table
  lists.Fill(52, counts);  // chapter 3: nothing either
  lists.Fill(51, counts);
  uint32_t c = 0, p = 0;
  EXPECT_FALSE(lists.OnName(StoreSkillSlot(2, 4, 61), L"Zeta", &c, &p));
  // The empty name arrives second of three. If it weren't counted, the call with Alpha would still
  // be waiting and return false. It also sorts in front of the other two, as the entries below
  // show.
  EXPECT_FALSE(lists.OnName(StoreSkillSlot(2, 4, 60), L"", &c, &p));
  EXPECT_TRUE(lists.OnName(StoreSkillSlot(2, 4, 62), L"Alpha", &c, &p)) << "an empty name still arrived";
  EXPECT_EQ(4u, p);
  EXPECT_STREQ(L"", lists.Entry(2, 4, 0)->name);
  EXPECT_STREQ(L"Alpha", lists.Entry(2, 4, 1)->name);
  EXPECT_STREQ(L"Zeta", lists.Entry(2, 4, 2)->name);
  // A name longer than the field is cut, terminated.
  std::wstring longName(300, L'x');
  // Skill 50 is alone in its list, so its one name completes it at once.
  EXPECT_TRUE(lists.OnName(StoreSkillSlot(2, 1, 50), longName.c_str(), &c, &p));
  EXPECT_EQ(STORE_SKILL_NAME_CHARS - 1, wcslen(lists.Entry(2, 1, 0)->name));
  // Slots of no list are ignored.
  EXPECT_FALSE(lists.OnName(StoreSkillSlot(7, 1, 50), L"x", &c, &p));
  // The three calls each break a different part of the slot: a chapter that isn't filled, a
  // profession outside 0 to 8, and a skill that the list doesn't hold. None may complete a list.
  EXPECT_FALSE(lists.OnName(StoreSkillSlot(2, 12, 50), L"x", &c, &p));
  EXPECT_FALSE(lists.OnName(StoreSkillSlot(2, 1, 51), L"x", &c, &p));
}

// ---------------------------------------------------------------------------
// Details page and grid.

// The order table as the rules give it, range by range.
TEST(StoreGrid, OrderTableAndCompare) {
  // A row describes the codes first to last: the value belongs to first and grows by step for each
  // further code. Row {0, 17, 2, 1} gives 2 for code 0 and 19 for code 17, while step 0 gives one
  // value to the whole range.
  const struct {
    uint32_t first, last, value, step;
  } ranges[] = {{0, 17, 2, 1},   {18, 18, 0, 0},  {19, 19, 10, 0}, {20, 26, 99, 0}, {27, 30, 38, 1}, {31, 36, 2, 1},
                {37, 42, 50, 0}, {43, 55, 48, 1}, {56, 56, 29, 0}, {57, 57, 50, 0}, {58, 60, 20, 1}, {61, 61, 11, 0},
                {62, 62, 61, 0}, {63, 66, 1, 1},  {67, 67, 1, 0},  {68, 69, 30, 1}, {70, 70, 0, 0},  {71, 72, 36, 1},
                {73, 73, 0, 0},  {74, 75, 45, 1}, {76, 76, 0, 0},  {77, 78, 32, 1}, {79, 79, 0, 0},  {80, 82, 40, 1},
                {83, 83, 0, 0},  {84, 85, 43, 1}, {86, 86, 0, 0},  {87, 89, 23, 1}, {90, 91, 38, 1}, {92, 92, 0, 0},
                {93, 94, 47, 1}, {95, 95, 0, 0},  {96, 97, 34, 1}, {98, 99, 0, 0}};
  uint32_t covered = 0;
  for (const auto& r : ranges)
    for (uint32_t code = r.first; code <= r.last; ++code, ++covered)
      EXPECT_EQ(r.value + (code - r.first) * r.step, StoreGridOrder(code)) << code;
  // The lengths of the ranges must add up to the 100 codes 0 to 99, so a row dropped from the
  // table can't pass unnoticed.
  EXPECT_EQ(100u, covered);
  EXPECT_TRUE(StoreGridCompare(17, 18));   // 19 > 0
  EXPECT_FALSE(StoreGridCompare(18, 17));
  // Equal values must compare false, because a sort needs a strict order; returning true for ties
  // would break its precondition.
  EXPECT_FALSE(StoreGridCompare(37, 38));  // equal values
  EXPECT_TRUE(StoreGridCompare(62, 61));   // 61 > 11
}

// A refusal takes away both the add button and the price. Its text appears only while the product
// is not in the cart, and refusal 4 also names a chapter text that depends on the product. Being
// in the cart without a refusal changes nothing, as the second row shows.
TEST(StoreDetails, RefusalTexts) {
  const struct {
    uint32_t refusal, product;
    bool     inCart, add, textShown;
    uint32_t text, chapter;
  } cases[] = {
      {0, 8, false, true, false, 54242, 0},    {0, 8, true, true, false, 54242, 0},
      {1, 8, false, false, true, 54242, 0},    {5, 8, false, false, true, 54242, 0},
      {2, 8, false, false, true, 78980, 0},    {3, 8, false, false, true, 57695, 0},
      {4, 51, false, false, true, 78935, 32950}, {4, 52, false, false, true, 78935, 51655},
      {4, 53, false, false, true, 78935, 71951}, {4, 27, false, false, true, 78935, 82763},
      // The last unit a product allows is in the cart: nothing said, no price.
      {5, 8, true, false, false, 54242, 0},    {1, 4, true, false, false, 54242, 0},
  };
  for (const auto& c : cases) {
    const StoreDetailsRefusal r = StoreDetailsRefusalFor(c.refusal, c.product, c.inCart);
    EXPECT_EQ(c.add, r.addEnabled) << c.refusal << " " << c.product;
    EXPECT_EQ(c.add, r.priceShown) << c.refusal << " " << c.product;
    EXPECT_EQ(c.textShown, r.textShown) << c.refusal << " " << c.product;
    // Without a refusal no text is shown, so the 54242 in those rows is only a filler. With one,
    // the text is compared even in the cart rows that hide it.
    if (c.refusal) {
      EXPECT_EQ(c.text, r.text) << c.refusal << " " << c.product;
    }
    EXPECT_EQ(c.chapter, r.chapterText) << c.refusal << " " << c.product;
  }
}

// A link of 0 means that the product has no link with that number. Link 1 is checked with
// territories 0 and 2, giving 48 and 49 for product 8; the rows for links 2 and up all use
// territory 0.
TEST(StoreDetails, LinksByProductAndNumber) {
  const struct {
    uint32_t product, n, territory, link;
  } cases[] = {
      {8, 1, 0, 48},  {8, 1, 2, 49},  {58, 1, 2, 49}, {8, 2, 0, 0},   {58, 2, 0, 41}, {58, 3, 0, 46},
      {59, 2, 0, 42}, {59, 3, 0, 46}, {60, 2, 0, 43}, {60, 3, 0, 45}, {62, 2, 0, 44}, {62, 3, 0, 47},
      {61, 2, 0, 40}, {61, 3, 0, 0},  {68, 2, 0, 50}, {86, 2, 0, 50}, {90, 2, 0, 50}, {99, 2, 0, 50},
      {87, 2, 0, 51}, {89, 2, 0, 51}, {89, 3, 0, 0},  {57, 2, 0, 0},  {63, 2, 0, 0},  {58, 4, 0, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.link, StoreDetailsLink(c.product, c.n, c.territory)) << c.product << " link " << c.n;
}

TEST(StoreDetails, MeasuredHeightPerKindAgainstTheScript) {
  for (const StoreDetailsCase& c : kDetailsCases) {
    // Cleared first, so a size that the table doesn't set enters the measurement as 0.
    StoreDetailsSizes s = {};
    s.m                 = (float)c.m;
    s.description       = (float)c.description;
    s.picture           = (float)c.picture;
    s.add               = (float)c.add;
    s.refusal           = (float)c.refusal;
    for (int i = 0; i < 5; ++i) {
      s.extra[i]      = (float)c.extra[i];
      s.extraShown[i] = c.shown[i];
    }
    EXPECT_FLOAT_EQ((float)c.height, StoreDetailsMeasure(c.kind, s)) << "kind " << c.kind;
  }
}

// ---------------------------------------------------------------------------
// Shop page.

bool NothingListed(uint32_t) { return false; }
// Leaves out the first code of both categories: 17 by name and 90 because it is even. The
// selection therefore has to search past the head of the list, and finds 65 and 91.
bool OddListed(uint32_t code) { return code % 2 == 1 && code != 17; }

TEST(StoreShop, CategoryListsAndSelection) {
  // n2 starts at 7 to show that an unknown category sets the count to 0 besides returning null.
  uint32_t        n0 = 0, n1 = 0, n2 = 7;
  const uint32_t* c0 = StoreShopCategoryProducts(0, &n0);
  const uint32_t* c1 = StoreShopCategoryProducts(1, &n1);
  EXPECT_EQ(nullptr, StoreShopCategoryProducts(2, &n2));
  ASSERT_EQ(25u, n0);
  ASSERT_EQ(41u, n1);
  EXPECT_EQ(17u, c0[0]);
  EXPECT_EQ(63u, c0[24]);
  EXPECT_EQ(90u, c1[0]);
  EXPECT_EQ(19u, c1[40]);
  EXPECT_EQ(0u, n2);

  StoreShopSlide s;
  uint32_t       show = 0;
  // Nothing listed: the grid stays out and nothing is shown.
  EXPECT_TRUE(StoreShopSelectCategory(&s, 0, NothingListed, &show));
  EXPECT_EQ(STORE_SHOP_PRODUCT_NONE, show);
  EXPECT_EQ(0.0f, s.c.target);
  EXPECT_FALSE(StoreShopSelectCategory(&s, 0, NothingListed, &show)) << "the same category changes nothing";
  // The first listed product leads: 65 in category 0 (17 is not listed).
  EXPECT_TRUE(StoreShopSelectCategory(&s, 1, OddListed, &show));
  EXPECT_EQ(91u, show);
  EXPECT_EQ(1.0f, s.c.target);
  EXPECT_TRUE(StoreShopSelectCategory(&s, 0, OddListed, &show));
  EXPECT_EQ(65u, show);
  // Category 2 has no products, yet the call returns true because the category did change. The
  // target falls back to 0, so a grid brought in by the selection before it leaves again.
  EXPECT_TRUE(StoreShopSelectCategory(&s, 2, OddListed, &show));
  EXPECT_EQ(STORE_SHOP_PRODUCT_NONE, show);
  EXPECT_EQ(0.0f, s.c.target);
}

// Three products in turn end with the third on the page that held the
// first; a product already shown changes nothing.
TEST(StoreShop, ProductsTakeTurnsOnTheTwoPages) {
  StoreShopSlide s;
  uint32_t       page = 0, first = 0;
  ASSERT_TRUE(StoreShopShowProduct(&s, 7, &page));
  first = page;
  // A fresh slide puts its first product on page 1. From there each new product goes to the page
  // not in use and the two targets swap, so the outgoing page can slide away while the other comes
  // in.
  EXPECT_EQ(1u, first);
  EXPECT_EQ(1.0f, s.a.target);
  EXPECT_EQ(0.0f, s.b.target);
  ASSERT_TRUE(StoreShopShowProduct(&s, 8, &page));
  EXPECT_EQ(2u, page);
  // Showing the same product again must not swap the pages, or the product would slide out and in
  // again by itself.
  EXPECT_FALSE(StoreShopShowProduct(&s, 8, &page));
  EXPECT_EQ(2u, page);
  ASSERT_TRUE(StoreShopShowProduct(&s, 9, &page));
  EXPECT_EQ(first, page);
  EXPECT_EQ(1.0f, s.a.target);
  EXPECT_EQ(0.0f, s.b.target);
}

// The slide positions and placements of a scripted run of selections.
TEST(StoreShop, SlidesAgainstTheScript) {
  // With this window the details bounds come to 684 by 583 and the grid to a height of 702. The
  // panel height h is fixed, while its width is taken from the bounds.
  const float    W = 1024, H = 768, h = 300;
  StoreShopSlide s;
  size_t         frame = 0;
  // Kind 'c' selects a category and 'p' shows a product; each step then runs for its number of
  // frames. The second {'p', 8} changes nothing but lets the slides run on, and -1 is cast to
  // 0xFFFFFFFF. The frames add up to 73, which must be the length of kShopRun, so script and table
  // have to be changed together.
  const struct {
    char     kind;
    int32_t  value;
    uint32_t frames;
  } script[] = {{'c', 0, 5}, {'p', 7, 10}, {'p', 8, 12}, {'p', 8, 3}, {'p', 9, 20}, {'c', 1, 8}, {'p', -1, 15}};
  for (const auto& step : script) {
    uint32_t out = 0;
    if (step.kind == 'c')
      StoreShopSelectCategory(&s, (uint32_t)step.value, NothingListed, &out);
    else
      StoreShopShowProduct(&s, (uint32_t)step.value, &out);
    for (uint32_t i = 0; i < step.frames; ++i, ++frame) {
      // Stops the test before it reads past the table when the script has more frames than the
      // table has rows.
      ASSERT_LT(frame, sizeof(kShopRun) / sizeof(kShopRun[0]));
      const StoreShopCase& want = kShopRun[frame];
      // The step comes before the comparison: a row holds the state after its frame, so the first
      // row is already one step past the selection.
      StoreShopStep(&s, 1.0f / 60);
      float grid[4], p1[4], p2[4], w = 0, hh = 0;
      StoreShopPlaceGrid(s, W, H, grid);
      StoreShopDetailsBounds(W, H, &w, &hh);
      EXPECT_EQ(W - 340, w);
      EXPECT_EQ(H - 185, hh);
      StoreShopPlaceDetails(s.a.value, W, H, w, h, p1);
      StoreShopPlaceDetails(s.b.value, W, H, w, h, p2);
      EXPECT_EQ(want.page, s.page) << frame;
      // Slide values are held to a tighter tolerance than the placements, which spread the same
      // small error over many pixels.
      EXPECT_NEAR(want.a, s.a.value, 1e-5) << frame;
      EXPECT_NEAR(want.b, s.b.value, 1e-5) << frame;
      EXPECT_NEAR(want.gridX, grid[0], 1e-3) << frame;
      EXPECT_EQ(66.0f, grid[1]);
      EXPECT_EQ(290.0f, grid[2]);
      EXPECT_EQ(H - 66, grid[3]);
      EXPECT_NEAR(want.x1, p1[0], 1e-2) << frame;
      EXPECT_NEAR(want.x2, p2[0], 1e-2) << frame;
      EXPECT_EQ(want.y, p1[1]);
    }
  }
  // The loop above only catches a table that is too short; this catches one with rows left over.
  EXPECT_EQ(sizeof(kShopRun) / sizeof(kShopRun[0]), frame);
}

// The promotion texts per currency: 0 and 1 alike; 2 uses 75241 and 63732.
TEST(StorePromo, TextsPerCurrency) {
  // One row per text and one column per currency. Only rows 2 and 8 differ between the columns.
  // The styles below depend on the row alone.
  const uint32_t ids[12][4] = {
      {63737, 63737, 63737, 63737}, {75236, 75236, 75236, 75236}, {75240, 75240, 75241, 75242},
      {63494, 63494, 63494, 63494}, {63611, 63611, 63611, 63611}, {63728, 63728, 63728, 63728},
      {63729, 63729, 63729, 63729}, {63438, 63438, 63438, 63438}, {63731, 63731, 63732, 63733},
      {63730, 63730, 63730, 63730}, {63736, 63736, 63736, 63736}, {63735, 63735, 63735, 63735}};
  const uint32_t styles[12] = {0x24000, 0x4000, 0x4000, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  const uint32_t textStyles[12] = {8, 9, 7, 0, 0, 0, 0, 7, 0, 7, 0, 7};
  for (uint32_t i = 0; i < 12; ++i)
    for (uint32_t c = 0; c < 4; ++c) {
      // Both start at 1, which is no expected value in either style table, so an output left
      // unwritten fails.
      uint32_t style = 1, textStyle = 1;
      EXPECT_EQ(ids[i][c], StorePromoText(i, c, &style, &textStyle)) << i << " " << c;
      EXPECT_EQ(styles[i], style) << i;
      EXPECT_EQ(textStyles[i], textStyle) << i;
    }
  uint32_t style, textStyle;
  EXPECT_EQ(75241u, StorePromoText(2, 2, &style, &textStyle));
  EXPECT_EQ(63732u, StorePromoText(8, 2, &style, &textStyle));
}

// ---------------------------------------------------------------------------
// Phone payment.

struct PriceBytes {
  // Starts as all zeros, so a test sets only the fields it cares about. An untouched record reads
  // as result 0, currency 0 and empty texts.
  uint8_t b[STORE_PHONE_PRICE_BYTES] = {};
  // Writes the low byte first, whatever the byte order of the machine that runs the test.
  void    Word(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
      b[at + i] = (uint8_t)(v >> (8 * i));
  }
  // Writes two bytes per character and no terminator. A text as long as its field therefore fills
  // it completely, and a shorter one is ended by the zeros already there. Only plain ASCII fits,
  // since the high byte is set to 0.
  void Text(size_t at, const char* text, size_t chars) {
    for (size_t i = 0; i < chars && text[i]; ++i) {
      b[at + 2 * i]     = (uint8_t)text[i];
      b[at + 2 * i + 1] = 0;
    }
  }
};

TEST(StorePhone, PriceReplyReadFieldByFieldBounded) {
  PriceBytes r;
  r.Word(0, 0);
  r.Word(4, 1);
  const float price = 4.99f;
  uint32_t    bits;
  // Copies the bits of the float instead of converting its value, so the price can be compared
  // exactly after reading.
  memcpy(&bits, &price, 4);
  r.Word(8, bits);
  r.Text(12, "GBXX", 4);  // all four characters, no terminator
  // Text1 takes the 40 bytes from 20 to 59 and text0 begins right behind it at 60. A read that
  // looked for a terminator instead of stopping at the field's end would run on into text0.
  r.Text(20, "ABCDEFGHIJKLMNOPQRST", 20);
  r.Text(60, "0123456789012345", 16);
  StorePhonePrice p;
  ASSERT_TRUE(StorePhoneReadPrice(r.b, sizeof(r.b), &p));
  EXPECT_EQ(1u, p.currency);
  EXPECT_EQ(price, p.price);
  EXPECT_STREQ(L"GBXX", p.country);
  EXPECT_STREQ(L"ABCDEFGHIJKLMNOPQRST", p.text1) << "the full field, terminated";
  EXPECT_STREQ(L"0123456789012345", p.text0);
  EXPECT_EQ(7u, StorePhoneCountry(p.country, 7)) << "GBXX is no known country";

  PriceBytes de;
  de.Text(12, "DE", 4);
  de.Text(20, "*123#", 20);
  ASSERT_TRUE(StorePhoneReadPrice(de.b, sizeof(de.b), &p));
  // The fallback passed here is a different country, so the result proves that DE was recognised.
  EXPECT_EQ(STORE_PHONE_DE, StorePhoneCountry(p.country, STORE_PHONE_GB));
  EXPECT_STREQ(L"*123#", p.text1);
  EXPECT_STREQ(L"", p.text0);

  // Failed: a result, a currency of 4 or more, a short record.
  PriceBytes failed;
  failed.Word(0, 3);
  EXPECT_FALSE(StorePhoneReadPrice(failed.b, sizeof(failed.b), &p));
  for (uint32_t currency : {4u, 5u, 0xFFFFFFFFu}) {
    PriceBytes bad;
    bad.Word(4, currency);
    EXPECT_FALSE(StorePhoneReadPrice(bad.b, sizeof(bad.b), &p)) << currency;
  }
  // The record is otherwise the valid German one, so only the missing byte can cause the refusal.
  EXPECT_FALSE(StorePhoneReadPrice(de.b, STORE_PHONE_PRICE_BYTES - 1, &p));
  EXPECT_FALSE(StorePhoneReadPrice(nullptr, 0, &p));
  EXPECT_EQ(1u, StorePhoneMethodFlag(0));
  EXPECT_EQ(0u, StorePhoneMethodFlag(1));
}

// Link rows by product, country and method; Germany uses rows 16 to 23 with
// the language key; rows without an address stay hidden (no address).
TEST(StorePhone, LinkRowsAndAddresses) {
  // Each product has a column from 0 to 7. Outside Germany the row is the column plus 8 for method
  // 1; in Germany it is 16 plus the column and the method plays no part. Product 53 has column 7,
  // which gives 7, 15 and 23. A product without a column gives -1.
  const struct {
    uint32_t product, country, method;
    int32_t  row;
  } cases[] = {
      {37, 0, 0, 0},  {42, 0, 1, 8},  {19, 0, 0, 1},  {19, 0, 1, 9},   {55, 0, 0, 2},  {55, 0, 1, 10},
      {49, 0, 0, 3},  {50, 0, 0, 4},  {51, 0, 0, 5},  {52, 0, 0, 6},   {53, 0, 0, 7},  {53, 0, 1, 15},
      {37, 1, 0, 16}, {19, 1, 1, 17}, {55, 1, 0, 18}, {49, 1, 0, 19},  {53, 1, 1, 23}, {8, 0, 0, -1},
      {36, 1, 0, -1}, {43, 0, 1, -1}, {54, 1, 0, -1}, {99, 0, 0, -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.row, StorePhoneLinkRow(c.product, c.country, c.method)) << c.product;

  // The number for each row, with 0 where the row has no address. Those are rows 2 to 7: method 0
  // outside Germany for six of the products.
  const uint32_t numbers[24] = {922, 921, 0,    0,    0,    0,    0,    0,    912,  911,  2102, 2122,
                                2124, 2126, 2128, 2130, 942,  941,  2105, 2123, 2125, 2127, 2129, 2131};
  const wchar_t* paths[3]    = {L"terms", L"privacy", L"support"};
  // Runs one row past each end, so -1 and 24 must be refused like a row without a number.
  for (int32_t row = -1; row <= 24; ++row)
    for (uint32_t link = 0; link < 3; ++link) {
      wchar_t    out[160];
      const bool has = row >= 0 && row < 24 && numbers[row];
      EXPECT_EQ(has, StorePhoneLinkAddress((StorePhoneLink)link, row, out, 160)) << row;
      std::wstring want;
      if (has) {
        want = std::wstring(L"https://pay.example/") + paths[link] + L".aspx?PaywinID=" + std::to_wstring(numbers[row]);
        if (row >= 16)
          want += L"&langID=2";
      }
      // Compared for refused rows too: there the wanted text is empty, so the function has to
      // clear the buffer when it returns false.
      EXPECT_EQ(want, std::wstring(out)) << row;
    }
  // Every German link of a product with a column has an address.
  for (uint32_t product : {19u, 37u, 42u, 49u, 50u, 51u, 52u, 53u, 55u})
    for (uint32_t method : {0u, 1u}) {
      const int32_t row = StorePhoneLinkRow(product, STORE_PHONE_DE, method);
      wchar_t       out[160];
      EXPECT_GE(row, 16);
      EXPECT_TRUE(StorePhoneLinkAddress(STORE_PHONE_TERMS, row, out, 160)) << product;
    }
  // Outside Germany on method 0, products 49 to 53 and 55 have none.
  for (uint32_t product : {49u, 50u, 51u, 52u, 53u, 55u}) {
    // The buffer starts with a text in it, so the empty result must come from the call.
    wchar_t out[160] = L"x";
    EXPECT_FALSE(StorePhoneLinkAddress(STORE_PHONE_SUPPORT, StorePhoneLinkRow(product, 0, 0), out, 160));
    EXPECT_STREQ(L"", out);
  }
  // A buffer too small leaves an empty text.
  wchar_t small[8] = L"x";
  EXPECT_FALSE(StorePhoneLinkAddress(STORE_PHONE_TERMS, 0, small, 8));
  EXPECT_STREQ(L"", small);
}

// ---------------------------------------------------------------------------
// Background scene.

// The themes' themes as the window applies them, stepped by 1/60 s.
void ApplyTheme(StoreSceneSprings* s, uint32_t product, uint32_t state) {
  // The ranges don't overlap, so the order of the rows has no effect. Product 28 gets {95, 66, 22}
  // with model 1 in any state but 8; in state 8 it falls through to black and the model of the
  // state.
  const struct {
    uint32_t first, last;
    float    colour[3];
    uint32_t model;
  } themes[] = {{0, 6, {4, 16, 97}, 0},      {27, 27, {4, 16, 97}, 0},   {31, 36, {4, 16, 97}, 0},
                {43, 48, {4, 16, 97}, 0},    {7, 13, {95, 66, 22}, 1},   {28, 28, {95, 66, 22}, 1},
                {14, 15, {113, 63, 106}, 3}, {29, 29, {113, 63, 106}, 3}, {16, 17, {60, 25, 39}, 2}};
  // Indexed by state, so a product without a theme, or state 8, needs a state of at most 10.
  const uint32_t models[11] = {0, 4, 0, 0, 0, 0, 0, 2, 0, 1, 4};
  const float    black[3]   = {0, 0, 0};
  if (state != 8)
    for (const auto& t : themes)
      if (product >= t.first && product <= t.last) {
        StoreSceneSetTargets(s, t.colour, t.model);
        return;
      }
  StoreSceneSetTargets(s, black, models[state]);
}

void RunScene(StoreSceneSprings* s, const StoreSceneCase* cases, size_t count) {
  // Values that differ from the first row of the script, so the theme is applied before the first
  // step.
  uint32_t product = 0xFFFFFFFFu, state = 0xFFFFFFFFu;
  for (size_t i = 0; i < count; ++i) {
    const StoreSceneCase& c = cases[i];
    // Targets are set only when the product or state changes. The springs keep their value and
    // velocity across the change, which is what the recorded run follows.
    if (c.product != product || c.state != state) {
      product = c.product;
      state   = c.state;
      ApplyTheme(s, product, state);
    }
    StoreSceneStep(s, 1.0f / 60);
    const uint32_t clear = StoreSceneClearColour(*s);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(c.colour[k], s->colour.value[k], 1e-3) << i << " channel " << k;
      // The clear colour has channel 0 in bits 16 to 23, channel 1 in bits 8 to 15 and channel 2
      // in the low byte. The top byte must stay 0xFF.
      EXPECT_EQ(c.channels[k], (clear >> (16 - 8 * k)) & 0xFF) << i << " channel " << k;
    }
    EXPECT_EQ(0xFFu, clear >> 24);
    for (int k = 0; k < 5; ++k) {
      EXPECT_NEAR(c.opacity[k], s->opacity[k].value, 1e-5) << i << " model " << k;
      EXPECT_EQ(c.opacityBytes[k], StoreSceneOpacityByte(s->opacity[k].value)) << i << " model " << k;
    }
  }
}

TEST(StoreScene, ThemeChangesAgainstTheScript) {
  StoreSceneSprings s;
  EXPECT_EQ(1.0f, s.colour.value[0]);
  EXPECT_EQ(1.0f, s.colour.T);
  EXPECT_EQ(0.25f, s.opacity[4].T);
  RunScene(&s, kSceneRun, sizeof(kSceneRun) / sizeof(kSceneRun[0]));
}

// A channel below 0 draws 0 (taken modulo 256 it flashed 255).
TEST(StoreScene, ChannelsHeldTo0To255) {
  StoreSceneSprings s;
  // A low value with a strong downward velocity drives the channel below 0 before the spring
  // recovers, a dip that the theme changes need not produce.
  s.colour.value[0]    = 20;
  s.colour.velocity[0] = -200;
  RunScene(&s, kSceneDipRun, sizeof(kSceneDipRun) / sizeof(kSceneDipRun[0]));
  // Fractions are cut, not rounded: 96.9 gives 96 and 254.99 gives 254. Values outside the range
  // stop at its ends. NAN needs its own case because it fails every ordered comparison, so a plain
  // pair of limit checks would let it through.
  const struct {
    float    value;
    uint32_t channel;
  } cases[] = {{96.9f, 96}, {0.0f, 0}, {-0.5f, 0}, {-1.0f, 0}, {-200.0f, 0}, {255.0f, 255},
               {255.9f, 255}, {256.0f, 255}, {1e9f, 255}, {254.99f, 254}, {NAN, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(c.channel, StoreSceneChannel(c.value)) << c.value;
  // Full opacity maps to 102, which is 0.4 of 255. At that scale 3.0 would be 306, so it is held
  // at 255.
  EXPECT_EQ(102u, StoreSceneOpacityByte(1.0f));
  EXPECT_EQ(0u, StoreSceneOpacityByte(-0.1f));
  EXPECT_EQ(255u, StoreSceneOpacityByte(3.0f));
}

}  // namespace
