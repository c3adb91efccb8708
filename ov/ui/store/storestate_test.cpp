// The store window's tables and decisions: the rows each state shows (the
// states' own lists, beside the rows' masks), forms, checkout availability,
// the replies' checks, amounts' digits and the totals' rows.
#include "ov/ui/store/storestate.h"

#include "ov/ui/uirect.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace {

// Each table row is one state. The names of the rows that StoreRowShown accepts are gathered in a
// set and compared with the listed set, so a missing row and an extra one both fail, while the
// order of the rows does not matter.
TEST(StoreState, RowsShownPerStateAndEnableWithNext) {
  const struct {
    uint32_t                  state;
    std::set<std::wstring>    rows;
    const wchar_t*            form;
  } states[] = {
      {0, {L"Checkout", L"CheckoutNext", L"BtnPrev", L"Warning", L"Logo"}, L"Store-Checkout"},
      {1, {L"Confirm", L"Logo"}, nullptr},
      {2, {L"CreateLogin", L"NewNext", L"BtnPrev", L"Logo"}, L"Store-CreateNew"},
      {3, {L"CreateNew", L"BtnNext", L"BtnPrev", L"Logo"}, L"Store-CreateNew"},
      {4, {L"LinkExisting", L"BtnNext", L"BtnCancel", L"Logo"}, L"Store-Link"},
      {5, {L"LinkExisting", L"LoginNext", L"BtnCancel", L"Logo"}, L"Store-Link"},
      {6, {L"PhonePayment", L"BtnPrev", L"Warning", L"Logo"}, L"Store-PhonePay"},
      {7, {L"Categories", L"Promo", L"NavBar", L"TopBar", L"Logo"}, nullptr},
      {8, {L"NavBar", L"StartPage", L"TopBar"}, nullptr},
      {9, {L"BtnShopPrev", L"Categories", L"NavBar", L"Store", L"TopBar", L"Warning", L"Logo"}, nullptr},
      {10, {L"BtnShopPrev", L"Categories", L"NavBar", L"Store", L"TopBar", L"Warning", L"Logo"}, nullptr},
  };
  // The rows that lead onward. They can be shown and still be disabled, which happens while there
  // is no next state to go to.
  const std::set<std::wstring> forward = {L"BtnNext", L"CheckoutNext", L"NewNext", L"LoginNext"};
  for (const auto& s : states) {
    std::set<std::wstring> shown;
    for (uint32_t row = 0; row < STORE_ROWS; ++row) {
      if (StoreRowShown(row, s.state))
        shown.insert(StoreRowGet(row)->name);
      const bool isShown = StoreRowShown(row, s.state);
      const bool fwd     = forward.count(StoreRowGet(row)->name) != 0;
      // With STORE_NEXT_NONE a shown row is enabled unless it is a forward row, and a hidden row
      // is not enabled either. In state 0 that leaves CheckoutNext shown but disabled and BtnPrev
      // enabled.
      EXPECT_EQ(isShown && !fwd, StoreRowEnabled(row, s.state, STORE_NEXT_NONE)) << s.state << " " << row;
      // With STORE_STATES passed as the next state the forward rows are enabled too, so enabled
      // must equal shown for each row.
      EXPECT_EQ(isShown, StoreRowEnabled(row, s.state, STORE_STATES)) << s.state << " " << row;
    }
    EXPECT_EQ(s.rows, shown) << s.state;
    // States 1 and 7 to 10 have no form, and for them the function must return a null pointer
    // rather than an empty string.
    if (s.form)
      EXPECT_STREQ(s.form, StoreStateForm(s.state));
    else
      EXPECT_EQ(nullptr, StoreStateForm(s.state));
  }
  // Only the start page goes without the logo; no row shows in state 11.
  for (uint32_t row = 0; row < STORE_ROWS; ++row)
    EXPECT_FALSE(StoreRowShown(row, STORE_STATES));
  // Focus, frame and layer are checked by name on a sample of six rows, so the test does not
  // depend on a row's index. Layers may be negative: LinkExisting is on -1.
  const struct {
    const wchar_t* name;
    bool           focus, framed;
    int32_t        layer;
  } looks[] = {{L"Checkout", true, true, 0},    {L"LinkExisting", true, true, -1}, {L"Logo", false, false, 5},
               {L"NavBar", false, false, 4},    {L"StartPage", true, false, 1},    {L"Warning", false, false, 0}};
  for (const auto& l : looks) {
    // Without this flag a row that was renamed or dropped would match nothing below, and its
    // checks would pass without having run.
    bool found = false;
    for (uint32_t row = 0; row < STORE_ROWS; ++row) {
      const StoreRowInfo* r = StoreRowGet(row);
      // The wstring makes this a comparison of the text; two plain pointers would compare
      // addresses.
      if (std::wstring(r->name) != l.name)
        continue;
      found = true;
      EXPECT_EQ(l.focus, r->focus) << l.name;
      EXPECT_EQ(l.framed, r->framed) << l.name;
      EXPECT_EQ(l.layer, r->layer) << l.name;
    }
    EXPECT_TRUE(found) << l.name;
  }
}

// In state 0 an empty cart or a zero total asks for a new subtotal and clears the next state, but
// only the empty cart goes back. In states 8 to 10 a cart with a non-zero total glows and gets a
// next state: 0 for account 2, and 4 with clearLink for accounts 0 and 1. States 1, 4 and 7 change
// nothing.
TEST(StoreState, CheckoutAvailability) {
  const struct {
    uint32_t state;
    bool     empty, zero;
    uint32_t account;
    bool     goBack, subtotal;
    // 0 and 1 go with a next state being set; -1 appears just in the rows where setNext is false.
    int32_t  glow;
    bool     setNext;
    uint32_t next;
    bool     clearLink;
  } cases[] = {
      {0, true, false, 2, true, true, 0, true, STORE_NEXT_NONE, false},
      {0, false, true, 2, false, true, 0, true, STORE_NEXT_NONE, false},
      {0, false, false, 2, false, true, -1, false, STORE_NEXT_NONE, false},
      {8, true, false, 2, false, false, 0, true, STORE_NEXT_NONE, false},
      {9, false, true, 0, false, false, 0, true, STORE_NEXT_NONE, false},
      {8, false, false, 2, false, false, 1, true, 0, false},
      {10, false, false, 0, false, false, 1, true, 4, true},
      {9, false, false, 1, false, false, 1, true, 4, true},
      {1, true, false, 2, false, false, -1, false, STORE_NEXT_NONE, false},
      {4, false, false, 0, false, false, -1, false, STORE_NEXT_NONE, false},
      {7, false, false, 2, false, false, -1, false, STORE_NEXT_NONE, false},
  };
  for (const auto& c : cases) {
    StoreCheckoutStep s = StoreCheckoutAvailability(c.state, c.empty, c.zero, c.account);
    // Adds the four inputs to the message of each failure in this loop pass, which is why the
    // checks below carry no text of their own.
    SCOPED_TRACE(testing::Message() << "state " << c.state << " empty " << c.empty << " zero " << c.zero
                                    << " account " << c.account);
    EXPECT_EQ(c.goBack, s.goBack);
    EXPECT_EQ(c.subtotal, s.newSubtotal);
    EXPECT_EQ(c.glow, s.glow);
    EXPECT_EQ(c.setNext, s.setNext);
    // next has a meaning only together with setNext. In the other rows STORE_NEXT_NONE merely
    // fills the column and is not compared.
    if (c.setNext) {
      EXPECT_EQ(c.next, s.next);
    }
    EXPECT_EQ(c.clearLink, s.clearLink);
  }
}

TEST(StoreState, RepliesAndCatalogLimits) {
  // Results 0, 11 and 176 each have their own action. 1 and 0xFFFFFFFF check that other codes end
  // in the plain error.
  const struct {
    uint32_t        result;
    StoreOpenAction action;
  } open[] = {{0, STORE_OPEN_CATALOG},
              {11, STORE_OPEN_ERROR_RESULT11},
              {176, STORE_OPEN_CATALOG_UNLINKED},
              {1, STORE_OPEN_ERROR},
              {0xFFFFFFFF, STORE_OPEN_ERROR}};
  for (const auto& o : open)
    EXPECT_EQ(o.action, StoreOpenReplyAction(o.result)) << o.result;

  // The transaction takes up to 128 items; the store lists 78.
  const struct {
    // The rows sit on both sides of each limit: currency and discount pass at 3 and fail at 4, and
    // the item count passes at 78 and fails at 79. Currency 0xFFFFFFFF would be -1 in a signed
    // comparison and slip under the upper limit.
    uint32_t currency, discount, items;
    bool     valid;
  } catalogs[] = {{0, 0, 0, true},   {3, 3, 78, true},  {4, 0, 1, false},
                  {0, 4, 1, false},  {0, 0, 79, false}, {0, 0, 128, false},
                  {0xFFFFFFFF, 0, 0, false}};
  auto msg = std::make_unique<StoreCatalogMsg>();
  // One message serves all cases. It is cleared first, so that only the three fields set here
  // differ from zero.
  for (const auto& c : catalogs) {
    *msg           = {};
    msg->currency  = c.currency;
    msg->discount  = c.discount;
    msg->itemCount = c.items;
    EXPECT_EQ(c.valid, StoreCatalogIsValid(msg.get())) << c.currency << " " << c.discount << " " << c.items;
  }
  StorePurchaseReply reply = {};
  // The comma expression stores the currency first and then yields the check's result, so one line
  // covers both steps. 0x80000000 below is the lowest value that would turn negative if it were
  // read as signed.
  for (uint32_t currency : {0u, 3u})
    EXPECT_TRUE((reply.currency = currency, StorePurchaseCurrencyIsValid(&reply)));
  for (uint32_t currency : {4u, 0x80000000u})
    EXPECT_FALSE((reply.currency = currency, StorePurchaseCurrencyIsValid(&reply)));
}

// Currency 2 writes a decimal comma, the others a point. Two decimals are written even for zero, a
// minus sign is kept, and thousands are not grouped: 1234.5 gives 1234.50.
TEST(StoreState, AmountDigits) {
  const struct {
    uint32_t       currency;
    float          amount;
    const wchar_t* text;
  } cases[] = {{2, 7.5f, L"7,50"},  {1, 7.5f, L"7.50"}, {3, 7.5f, L"7.50"},   {0, 0, L"0.00"},
               {2, 19.99f, L"19,99"}, {1, -2.5f, L"-2.50"}, {1, 1234.5f, L"1234.50"}};
  for (const auto& c : cases) {
    wchar_t out[128];
    StoreFormatAmountDigits(c.currency, c.amount, out);
    EXPECT_STREQ(c.text, out) << c.currency << " " << c.amount;
  }
  wchar_t out[128];
  // Close to the largest float. Written out in full it has 39 digits before the separator and two
  // after it, 42 characters, so the text and its terminator must still fit the 128 characters.
  StoreFormatAmountDigits(1, 3.0e38f, out);
  EXPECT_LT(wcslen(out), 128u);
}

// Amounts 0, 1 and 3 lose their row at zero, and amount 1 is also tried below zero. Amounts 2 and
// 4 keep theirs at zero, as the all-zero case shows.
TEST(StoreState, TotalsHideRowsAtZeroOrBelow) {
  const struct {
    float amounts[5];
    bool  shown[5];
  } cases[] = {{{1, 2, 3, 4, 5}, {true, true, true, true, true}},
               {{0, 0, 0, 0, 0}, {false, false, true, false, true}},
               {{1, -1, 0, 2, 3}, {false, false, true, true, true}},
               {{1, 2, 0.01f, 0, 3}, {true, true, true, false, true}}};
  for (const auto& c : cases) {
    StorePurchaseReply r = {};
    for (int i = 0; i < 5; ++i)
      r.amounts[i] = c.amounts[i];
    // Left unset on purpose of the check: StoreTotalsShown has to write all five elements, the
    // false ones included.
    bool shown[5];
    StoreTotalsShown(&r, shown);
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(c.shown[i], shown[i]) << "value child " << i;
  }
}

TEST(StoreState, RectFromPositionAndSize) {
  // The second point is a size, not a corner: x1 is 10 + 30 = 40 and y1 is -5 + 2.5 = -2.5. These
  // values are exact in binary, so plain equality holds.
  const MathRect r = RectFromPosSize(FramePoint{10, -5}, FramePoint{30, 2.5f});
  EXPECT_EQ(10.0f, r.x0);
  EXPECT_EQ(-5.0f, r.y0);
  EXPECT_EQ(40.0f, r.x1);
  EXPECT_EQ(-2.5f, r.y1);
}

// The scene's theme: a themed product brings its colour, model and music
// (product 8: model 1, (95, 66, 22), music 0x41BDBC26); other products, none
// and the start page take the state's model over black and keep the music.
TEST(StoreScene, ThemePerProductAndState) {
  // A themed product gives the same theme in states 0, 9 and 10, but state 8 overrides it:
  // products 8 and 16 would otherwise bring models 1 and 2. Products 18, 30, 37 and 49 each follow
  // directly on a themed one (17, 29, 36, 48), so a range reaching one too far fails here.
  const struct {
    uint32_t product, state;
    float    r, g, b;
    uint32_t model, music;
  } cases[] = {
      {8, 9, 95, 66, 22, 1, 0x41BDBC26},   {0, 10, 4, 16, 97, 0, 0xA916DEDA},  {6, 0, 4, 16, 97, 0, 0xA916DEDA},
      {27, 9, 4, 16, 97, 0, 0xA916DEDA},   {31, 9, 4, 16, 97, 0, 0xA916DEDA},  {36, 9, 4, 16, 97, 0, 0xA916DEDA},
      {43, 9, 4, 16, 97, 0, 0xA916DEDA},   {48, 9, 4, 16, 97, 0, 0xA916DEDA},  {7, 9, 95, 66, 22, 1, 0x41BDBC26},
      {13, 9, 95, 66, 22, 1, 0x41BDBC26},  {28, 9, 95, 66, 22, 1, 0x41BDBC26}, {14, 9, 113, 63, 106, 3, 0x6838B489},
      {15, 9, 113, 63, 106, 3, 0x6838B489}, {29, 9, 113, 63, 106, 3, 0x6838B489}, {16, 9, 60, 25, 39, 2, 0xF1145736},
      {17, 9, 60, 25, 39, 2, 0xF1145736},
      // Page themes: model per state 0 to 10, black, no music.
      {100, 0, 0, 0, 0, 0, 0}, {100, 1, 0, 0, 0, 4, 0}, {100, 2, 0, 0, 0, 0, 0}, {100, 6, 0, 0, 0, 0, 0},
      {100, 7, 0, 0, 0, 2, 0}, {100, 8, 0, 0, 0, 0, 0}, {100, 9, 0, 0, 0, 1, 0},  {100, 10, 0, 0, 0, 4, 0},
      {18, 9, 0, 0, 0, 1, 0},  {30, 10, 0, 0, 0, 4, 0}, {37, 1, 0, 0, 0, 4, 0},  {49, 7, 0, 0, 0, 2, 0},
      // The start page keeps its own theme with a themed product selected.
      {8, 8, 0, 0, 0, 0, 0},   {16, 8, 0, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    const StoreSceneTheme t = StoreSceneThemeFor(c.product, c.state);
    EXPECT_EQ(c.r, t.colour[0]) << c.product << " in " << c.state;
    EXPECT_EQ(c.g, t.colour[1]) << c.product << " in " << c.state;
    EXPECT_EQ(c.b, t.colour[2]) << c.product << " in " << c.state;
    EXPECT_EQ(c.model, t.model) << c.product << " in " << c.state;
    EXPECT_EQ(c.music, t.music) << c.product << " in " << c.state;
  }
}

// The overlay: none in states 7 and 8; the top 105 units left out in the
// shop states 9 and 10, nothing in states 0 to 6.
TEST(StoreScene, OverlayQuadPerState) {
  // b is the share of the height that the quad covers. In state 9 it is (700 - 105) / 700 = 0.85,
  // and in state 10 with height 420 it is 315 / 420 = 0.75.
  const struct {
    uint32_t state;
    float    height;
    bool     has;
    float    b;
  } cases[] = {{0, 700, true, 1},  {6, 700, true, 1},  {7, 700, false, 0}, {8, 700, false, 0},
               {9, 700, true, 0.85f}, {10, 420, true, 0.75f}, {11, 700, false, 0}};
  for (const auto& c : cases) {
    float v[4][5] = {};
    ASSERT_EQ(c.has, StoreSceneOverlayQuad(c.state, c.height, v)) << c.state;
    if (!c.has)
      continue;
    // The vertices run (0, 0), (0, b), (1, 0), (1, b). The fourth value follows x, and the fifth
    // falls from 1 at y = 0 to 0 at y = b, so its full span is kept when the quad is shortened.
    const float want[4][5] = {{0, 0, 0, 0, 1}, {0, c.b, 0, 0, 0}, {1, 0, 0, 1, 1}, {1, c.b, 0, 1, 0}};
    for (int i = 0; i < 4; ++i)
      for (int k = 0; k < 5; ++k)
        EXPECT_FLOAT_EQ(want[i][k], v[i][k]) << c.state << " vertex " << i << " " << k;
  }
}

}  // namespace
