// The store window on the frame system's graphics and text doubles: the
// open request, the replies as application records, the rows each page
// shows, the cart's broadcasts and closing; the requests are doubles.
#include "ov/ui/store/store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "ov/net/cli/gcstore.h"
#include "ov/ui/store/storecart.h"
#include "ov/ui/store/storestate.h"
#include "ov/ui/store/testing/store_doubles.h"
#include "base/rtl/propctx.h"
#include "engine/controls/ctltest.h"
#include "engine/text/text.h"

namespace {

using StoreDoubles::Requests;

class StoreWindowTest : public CtlFixture {
 protected:
  void SetUp() override {
    if (!m_prop) {
      m_prop = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
      PropContextSet(m_prop);
      CtlFixture::SetUp();
    }
    Requests().clear();
    StoreDoubles::Boxes().clear();
    parent = Parent();
    StoreCreateRecord record = {7, 0x10, 0};
    store = FrameCreate(parent, 0x40, 4, StoreProc, (uintptr_t)&record, L"Store");
    ASSERT_NE(0u, store);
  }
  void Record(uint32_t code, const void* data, uint32_t bytes) {
    FrameAppRecord r = {};
    r.code           = code;
    r.bytes          = bytes;
    r.data           = const_cast<void*>(data);
    Send(store, FRAME_MSG_APP, &r);
  }
  void Result(uint32_t code, uint32_t result) { Record(code, &result, 4); }
  std::unique_ptr<StoreCatalogMsg> Catalog(uint32_t result = 0) {
    auto msg        = std::make_unique<StoreCatalogMsg>();
    *msg            = {};
    msg->result     = result;
    msg->currency   = 1;
    msg->itemCount  = 1;
    msg->itemIds[0] = 2;
    msg->pricesA[1][0] = 4.99f;
    return msg;
  }
  bool Child(int32_t code) { return FrameIsValid(store) && FrameGetChild(store, code) != 0; }
  StoreCart* Cart() {
    StoreCart* cart = nullptr;
    FrameBroadcastMessage(STORE_MSG_GET_CART, &cart, nullptr);
    return cart;
  }
  void TearDown() override {
    StoreDoubles::Lang() = {};
    StoreDoubles::Texts().clear();
    CtlFixture::TearDown();
    TextFreeScratch();
    PropContextSet(nullptr);
    PropContextDestroy(m_prop);
  }
  PropContext* m_prop = nullptr;
  FrameId parent = 0, store = 0;
};

TEST_F(StoreWindowTest, OpensUnderTheNetworkCancelDialogAndShowsNothingYet) {
  EXPECT_EQ((std::vector<std::string>{"open 7"}), Requests());
  EXPECT_TRUE(Child(STORE_CHILD_NET_CANCEL));
  for (int32_t row = 0; row < (int32_t)STORE_ROWS; ++row)
    EXPECT_FALSE(Child(row)) << row;
  EXPECT_NE(0u, FrameTestStyles(store, 0x80));
  ASSERT_NE(nullptr, Cart());
  EXPECT_EQ(0x10u, StoreCartTestOpenFlags(Cart(), 0xFFFFFFFF));
}

TEST_F(StoreWindowTest, OpenRepliesByResult) {
  const struct {
    uint32_t    result;
    const char* request;
    int32_t     box;
  } cases[] = {{0, "catalog", -1}, {176, "catalog unlinked", -1}, {11, nullptr, 30}, {5, nullptr, 27}};
  for (const auto& c : cases) {
    SetUp();
    Result(GC_RECORD_STORE, c.result);
    EXPECT_FALSE(Child(STORE_CHILD_NET_CANCEL)) << c.result;
    if (c.request)
      EXPECT_EQ(c.request, Requests().back()) << c.result;
    else
      EXPECT_EQ("open 7", Requests().back()) << c.result;
    if (c.box >= 0)
      EXPECT_TRUE(Child(c.box)) << c.result;
  }
}

TEST_F(StoreWindowTest, TheCatalogBringsTheStartPageWithoutLogo) {
  Result(GC_RECORD_STORE, 0);
  auto msg = Catalog();
  Record(GC_RECORD_CATALOG, msg.get(), sizeof(*msg));
  for (int32_t row = 0; row < (int32_t)STORE_ROWS; ++row)
    EXPECT_EQ(StoreRowShown(row, STORE_STATE_START_PAGE), Child(row)) << row;
  EXPECT_FALSE(Child(STORE_CHILD_LOGO));
  // Rows fade in from 0.
  EXPECT_LT(FrameGetOpacity(FrameGetChild(store, STORE_CHILD_START_PAGE)), 0.5f);
  float prices[4];
  StoreGetListPrices(9, prices);
  EXPECT_EQ(4.99f, prices[1]);
  // Each render step prefetches the art of both categories in the region of
  // home territory 2 and text language 4 (region 4).
  Requests().clear();
  Send(store, 67, nullptr);
  EXPECT_EQ((std::vector<std::string>{"prefetch 0 4", "prefetch 1 4"}), Requests());
  // A product in the cart: the start page's next link leads to checkout.
  StoreCartAdd(Cart(), 9);
  EXPECT_EQ(1u, Cart()->count);
}

// A failed phone price returns to the page before and shows box 31; the
// shop page's question gets the cart slot (no navigation bar here: empty).
TEST_F(StoreWindowTest, FailedPhonePriceGoesBackUnderItsBox) {
  Result(GC_RECORD_STORE, 0);
  auto msg = Catalog();
  Record(GC_RECORD_CATALOG, msg.get(), sizeof(*msg));
  uint32_t product = 37;
  FrameBroadcastMessage(STORE_MSG_DIRECT_PURCHASE, &product, nullptr);
  ASSERT_TRUE(Child(STORE_CHILD_PHONE));
  EXPECT_TRUE(FrameIsShown(FrameGetChild(store, STORE_CHILD_PHONE)));
  uint8_t failed[92] = {5};
  FrameNotify(FrameGetChild(store, STORE_CHILD_PHONE), 6, sizeof(failed), failed);
  EXPECT_TRUE(Child(STORE_CHILD_ERROR_PHONE));
  EXPECT_FALSE(FrameIsEnabled(store));
  EXPECT_FALSE(FrameIsEnabled(FrameGetChild(store, STORE_CHILD_PHONE))) << "back on the start page";
  FrameNotify(FrameGetChild(store, STORE_CHILD_ERROR_PHONE), 6, 0, nullptr);
  EXPECT_TRUE(FrameIsEnabled(store));
}

TEST_F(StoreWindowTest, FailedAndRefusedCatalogsShowTheCatalogErrorBox) {
  const struct {
    uint32_t result, currency, discount, items, bytes;
  } cases[] = {{3, 1, 0, 1, STORE_CATALOG_BYTES}, {0, 4, 0, 1, STORE_CATALOG_BYTES},
               {0, 0, 4, 1, STORE_CATALOG_BYTES}, {0, 0, 0, 79, STORE_CATALOG_BYTES},
               {0, 0, 0, 128, STORE_CATALOG_BYTES}, {0, 0, 0, 0, 12}};
  for (const auto& c : cases) {
    SetUp();
    Result(GC_RECORD_STORE, 0);
    auto msg       = Catalog(c.result);
    msg->currency  = c.currency;
    msg->discount  = c.discount;
    msg->itemCount = c.items;
    Record(GC_RECORD_CATALOG, msg.get(), c.bytes);
    EXPECT_TRUE(Child(STORE_CHILD_ERROR_CATALOG)) << c.result << " " << c.currency << " " << c.items;
    EXPECT_FALSE(Child(STORE_CHILD_START_PAGE));
    // Its dismissal closes the store.
    FrameNotify(FrameGetChild(store, STORE_CHILD_ERROR_CATALOG), 6, 0, nullptr);
    EXPECT_TRUE(!FrameIsValid(store) || !FrameIsEnabled(store));
  }
}

TEST_F(StoreWindowTest, PurchaseRepliesConfirmOrShowTheirBox) {
  Result(GC_RECORD_STORE, 0);
  auto msg = Catalog();
  Record(GC_RECORD_CATALOG, msg.get(), sizeof(*msg));
  std::vector<uint32_t> done;
  struct Listener {
    static int Proc(const FrameMsgHdr* hdr, void* data, void*) {
      if (hdr->msgId == STORE_MSG_PURCHASE_DONE)
        Done().push_back(*static_cast<uint32_t*>(data));
      return 0;
    }
    static std::vector<uint32_t>& Done() {
      static std::vector<uint32_t> d;
      return d;
    }
  };
  Listener::Done().clear();
  FrameId listener = FrameCreate(parent, 0, 9, Listener::Proc, 0, nullptr);
  FrameRegisterMessage(listener, STORE_MSG_PURCHASE_DONE);
  StorePurchaseReply failed = {7, 0, 1, 0, {}};
  Record(GC_RECORD_CHECKOUT, &failed, sizeof(failed));
  EXPECT_TRUE(Child(STORE_CHILD_ERROR_PURCHASE));
  EXPECT_FALSE(Child(STORE_CHILD_CONFIRM));
  // A success in a currency the store does not know still confirms.
  StorePurchaseReply ok = {0, 0, 4, 1234, {1, 2, 3, 4, 5}};
  Record(GC_RECORD_PHONE_CHECKOUT, &ok, sizeof(ok));
  EXPECT_TRUE(Child(STORE_CHILD_CONFIRM));
  EXPECT_EQ(1u, Cart()->replyAmountSeen);
  EXPECT_EQ((std::vector<uint32_t>{0, 1}), Listener::Done());
}

// A text language the store refuses is replaced while it is open; the
// refusal of reason 3 (not offered by the store) says so in error text 40930
// on the root's child 0. Closing the store applies the pending change.
TEST_F(StoreWindowTest, ALanguageTheStoreLacksIsReplacedUntilItCloses) {
  const struct {
    bool     allowed;
    uint32_t reason;
    bool     replaced, text;
  } cases[] = {{true, 0, false, false}, {false, 3, true, true}, {false, 4, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    StoreDoubles::Lang() = {6, c.allowed, c.reason};
    StoreDoubles::Texts().clear();
    SetUp();
    const auto replaced = std::count(Requests().begin(), Requests().end(), "language replaced");
    EXPECT_EQ(c.replaced ? 1 : 0, replaced);
    if (c.text) {
      ASSERT_EQ(1u, StoreDoubles::Texts().size());
      EXPECT_EQ(FrameGetChild(0, 0), StoreDoubles::Texts()[0].first);
      EXPECT_NE(0u, StoreDoubles::Texts()[0].first);
      EXPECT_EQ(0, StoreDoubles::Texts()[0].second);
    } else {
      EXPECT_TRUE(StoreDoubles::Texts().empty());
    }
    FrameDestroy(store);
    EXPECT_EQ("close", Requests().back());
    EXPECT_EQ(1, std::count(Requests().begin(), Requests().end(), "language pending"));
  }
}

// Result 11's box: before the first catalog the store has no page and asks
// for no catalog, so the box's dismissal closes it; once a page shows, the
// dismissal enables the window again.
TEST_F(StoreWindowTest, TheResult11BoxClosesAStoreWithoutAPage) {
  Result(GC_RECORD_STORE, 11);
  ASSERT_TRUE(Child(STORE_CHILD_ERROR_RESULT11));
  FrameNotify(FrameGetChild(store, STORE_CHILD_ERROR_RESULT11), 6, 0, nullptr);
  ASSERT_TRUE(FrameIsValid(store));
  EXPECT_FALSE(FrameIsEnabled(store));
  for (int i = 0; i < 30 && FrameIsValid(store); ++i)
    Step();
  EXPECT_FALSE(FrameIsValid(store));

  SetUp();
  Result(GC_RECORD_STORE, 0);
  auto msg = Catalog();
  Record(GC_RECORD_CATALOG, msg.get(), sizeof(*msg));
  Result(GC_RECORD_STORE, 11);
  ASSERT_TRUE(Child(STORE_CHILD_ERROR_RESULT11));
  EXPECT_FALSE(FrameIsEnabled(store));
  FrameNotify(FrameGetChild(store, STORE_CHILD_ERROR_RESULT11), 6, 0, nullptr);
  for (int i = 0; i < 30; ++i)
    Step();
  ASSERT_TRUE(FrameIsValid(store));
  EXPECT_TRUE(FrameIsEnabled(store));
  EXPECT_TRUE(Child(STORE_CHILD_START_PAGE));
}

// The logo row of the shop pages: a left press leaves a shop page for the
// start page (the logo's notification 6). The navigation bar's checkout
// with a linked account shows the checkout page; its Back the start page.
TEST_F(StoreWindowTest, TheLogoLeadsBackToTheStartPage) {
  Result(GC_RECORD_STORE, 0);
  auto msg = Catalog();
  Record(GC_RECORD_CATALOG, msg.get(), sizeof(*msg));
  uint32_t category = 1;
  FrameBroadcastMessage(STORE_MSG_SHOW_CATEGORY, &category, nullptr);
  ASSERT_TRUE(Child(STORE_CHILD_LOGO));
  EXPECT_FALSE(Child(STORE_CHILD_START_PAGE) && FrameIsEnabled(FrameGetChild(store, STORE_CHILD_START_PAGE)));
  Press(FrameGetChild(store, STORE_CHILD_LOGO), {1, 1}, 1);  // the right button does nothing
  EXPECT_FALSE(FrameIsEnabled(FrameGetChild(store, STORE_CHILD_LOGO)) &&
               FrameIsEnabled(FrameGetChild(store, STORE_CHILD_START_PAGE)));
  Press(FrameGetChild(store, STORE_CHILD_LOGO));
  ASSERT_TRUE(Child(STORE_CHILD_START_PAGE));
  EXPECT_TRUE(FrameIsEnabled(FrameGetChild(store, STORE_CHILD_START_PAGE)));
  EXPECT_FALSE(FrameIsEnabled(FrameGetChild(store, STORE_CHILD_LOGO)));

  // The navigation bar's checkout with a linked account: the checkout page,
  // framed, whose Back returns to the start page.
  StoreCartAdd(Cart(), 9);
  FrameNotify(FrameGetChild(store, STORE_CHILD_NAV_BAR), 70, 0, nullptr);
  const FrameId link = FrameGetChild(store, STORE_CHILD_CHECKOUT);
  ASSERT_NE(0u, link);
  EXPECT_TRUE(FrameIsEnabled(link));
  FrameNotify(FrameGetChild(store, STORE_CHILD_BTN_PREV), 6, 0, nullptr);
  EXPECT_FALSE(FrameIsEnabled(link));
  EXPECT_TRUE(FrameIsEnabled(FrameGetChild(store, STORE_CHILD_START_PAGE)));
}

TEST_F(StoreWindowTest, TheNetworkCancelDialogClosesTheStore) {
  FrameNotify(FrameGetChild(store, STORE_CHILD_NET_CANCEL), 7, 0, nullptr);
  ASSERT_TRUE(FrameIsValid(store));
  EXPECT_FALSE(FrameIsEnabled(store));
  const bool toldParent = std::any_of(Notes().begin(), Notes().end(),
                                      [&](const CtlNote& n) { return n.child == store && n.notifyId == 6; });
  EXPECT_TRUE(toldParent);
  // The closing fade of 0.25 s destroys the window.
  for (int i = 0; i < 30 && FrameIsValid(store); ++i)
    Step();
  EXPECT_FALSE(FrameIsValid(store));
  EXPECT_EQ("close", Requests().back());
}

// The theme's music: a themed product selected on a shop page plays its
// family's music (product 8 0x41BDBC26, product 16 0xF1145736); the start
// page keeps the music with a themed product selected; an unthemed product
// changes nothing; closing sets 0xF1145736 back.
TEST_F(StoreWindowTest, ThemedProductsSetTheMusicOnShopPages) {
  Result(GC_RECORD_STORE, 0);
  auto msg = Catalog();
  Record(GC_RECORD_CATALOG, msg.get(), sizeof(*msg));
  auto music = [] {
    std::vector<std::string> out;
    for (const std::string& r : Requests())
      if (r.rfind("music ", 0) == 0)
        out.push_back(r);
    return out;
  };
  EXPECT_TRUE(music().empty());
  uint32_t product = 8;
  FrameBroadcastMessage(STORE_MSG_SELECT_PRODUCT, &product, nullptr);
  EXPECT_TRUE(music().empty());  // the start page's own theme
  uint32_t category = 0;
  FrameBroadcastMessage(STORE_MSG_SHOW_CATEGORY, &category, nullptr);
  EXPECT_EQ((std::vector<std::string>{"music 4 41bdbc26"}), music());
  product = 16;
  FrameBroadcastMessage(STORE_MSG_SELECT_PRODUCT, &product, nullptr);
  product = 18;
  FrameBroadcastMessage(STORE_MSG_SELECT_PRODUCT, &product, nullptr);
  EXPECT_EQ((std::vector<std::string>{"music 4 41bdbc26", "music 4 f1145736"}), music());
  Requests().clear();
  FrameDestroy(store);
  EXPECT_EQ((std::vector<std::string>{"music 4 f1145736"}), music());
}

// The scene behind the pages: the clear colour glides to the theme's
// (product 8 on a shop page: (95, 66, 22)), to black on the start page; the
// overlay exists on the shop pages and not on the start page.
TEST_F(StoreWindowTest, SceneClearsWithTheThemesColour) {
  Result(GC_RECORD_STORE, 0);
  auto msg = Catalog();
  Record(GC_RECORD_CATALOG, msg.get(), sizeof(*msg));
  FrameSetRectOrigin(store, FramePoint{0, 0}, FramePoint{800, 600});
  auto clearAfter = [&](float seconds) {
    for (float t = 0; t < seconds; t += 0.02f) {
      FrameElapsedRecord step = {0.02f, 0.02f};
      Send(store, FRAME_MSG_TIME_ELAPSED, &step);
    }
    GrDouble::ClearLog();
    struct {
      float    elapsed;
      MathRect rect;
    } record = {0.02f, {0, 0, 1, 1}};  // the viewport in units of the screen
    Send(store, FRAME_MSG_RENDER_CLIENT, &record);
    for (const std::string& line : GrDouble::Log())
      if (line.rfind("clear ", 0) == 0)
        return line;
    return std::string();
  };
  uint32_t category = 0, product = 8;
  FrameBroadcastMessage(STORE_MSG_SHOW_CATEGORY, &category, nullptr);
  FrameBroadcastMessage(STORE_MSG_SELECT_PRODUCT, &product, nullptr);
  // Each channel truncated: just under its target while it still glides.
  auto near = [](const std::string& line, uint32_t r, uint32_t g, uint32_t b) {
    unsigned flags = 0, argb = 0;
    if (sscanf(line.c_str(), "clear %u %u", &flags, &argb) != 2)
      return false;
    const uint32_t want[3] = {r, g, b}, got[3] = {argb >> 16 & 0xFF, argb >> 8 & 0xFF, argb & 0xFF};
    for (int i = 0; i < 3; ++i)
      if (got[i] > want[i] || got[i] + 1 < want[i])
        return false;
    return flags == 3 && argb >> 24 == 0xFF;
  };
  const std::string themed = clearAfter(12);
  EXPECT_TRUE(near(themed, 95, 66, 22)) << themed;
  FrameNotify(FrameGetChild(store, STORE_CHILD_BTN_SHOP_PREV), 6, 0, nullptr);  // the start page
  const std::string black = clearAfter(12);
  EXPECT_TRUE(near(black, 0, 0, 0)) << black;
}

}  // namespace

namespace {

// The checkout page ready or not enables the purchase button; its press
// sends the purchase under the waiting dialog; ten idle minutes bring the
// time-out box, whose button closes the store.
TEST_F(StoreWindowTest, CheckoutReadinessPurchaseAndTimeOut) {
  Result(GC_RECORD_STORE, 0);
  auto msg = Catalog();
  Record(GC_RECORD_CATALOG, msg.get(), sizeof(*msg));
  StoreCartAdd(Cart(), 9);
  FrameNotify(FrameGetChild(store, STORE_CHILD_NAV_BAR), 70, 0, nullptr);
  const FrameId checkout = FrameGetChild(store, STORE_CHILD_CHECKOUT), next = FrameGetChild(store, STORE_CHILD_CHECKOUT_NEXT);
  ASSERT_NE(0u, checkout);
  ASSERT_NE(0u, next);
  EXPECT_FALSE(FrameIsEnabled(next));
  FrameNotify(checkout, 6, 1, nullptr);
  EXPECT_TRUE(FrameIsEnabled(next));
  FrameNotify(checkout, 6, 0, nullptr);
  EXPECT_FALSE(FrameIsEnabled(next));
  FrameNotify(checkout, 6, 1, nullptr);
  StoreDoubles::Requests().clear();
  FrameNotify(next, 6, 0, nullptr);
  EXPECT_EQ((std::vector<std::string>{"checkout 0 option 0", "click"}), StoreDoubles::Requests());
  EXPECT_TRUE(Child(STORE_CHILD_PURCHASE_WAIT));
  EXPECT_FALSE(FrameIsEnabled(store));
  FrameDestroy(FrameGetChild(store, STORE_CHILD_PURCHASE_WAIT));
  FrameEnable(store, true);
  FrameNotify(checkout, 7, 0, nullptr);
  ASSERT_TRUE(Child(STORE_CHILD_TIMEOUT_BOX));
  FrameNotify(FrameGetChild(store, STORE_CHILD_TIMEOUT_BOX), 10, 0, nullptr);
  Advance(0.5f);
  Step();
  EXPECT_FALSE(FrameIsValid(store));
}

// An account without a payment account: the navigation bar's checkout leads
// to the link page; choosing an existing account and filling it enables
// LoginNext, whose press sends the link under the account waiting dialog;
// a refused link shows box 27, whose retry sends it again; a success brings
// the linked catalog and the checkout page, whose Back is the start page.
TEST_F(StoreWindowTest, TheLinkPageLinksAndLeadsToCheckout) {
  Result(GC_RECORD_STORE, 176);
  auto msg = Catalog();
  Record(GC_RECORD_CATALOG, msg.get(), sizeof(*msg));
  StoreCartAdd(Cart(), 9);
  auto enabled = [&](int32_t code) { return Child(code) && FrameIsEnabled(FrameGetChild(store, code)); };
  // Reports of the hidden page do not move the window.
  FrameNotify(FrameGetChild(store, STORE_CHILD_NAV_BAR), 70, 0, nullptr);
  ASSERT_TRUE(enabled(STORE_CHILD_LINK_EXISTING));
  EXPECT_TRUE(enabled(STORE_CHILD_BTN_CANCEL));
  EXPECT_FALSE(enabled(STORE_CHILD_BTN_NEXT));
  const FrameId link = FrameGetChild(store, STORE_CHILD_LINK_EXISTING);
  FrameNotify(link, 7, 1, nullptr);
  EXPECT_TRUE(Child(STORE_CHILD_LOGIN_NEXT));
  EXPECT_FALSE(enabled(STORE_CHILD_LOGIN_NEXT));
  FrameNotify(link, 6, 1, nullptr);
  EXPECT_TRUE(enabled(STORE_CHILD_LOGIN_NEXT));
  FrameNotify(link, 6, 0, nullptr);
  EXPECT_FALSE(enabled(STORE_CHILD_LOGIN_NEXT));
  FrameNotify(link, 6, 1, nullptr);
  Requests().clear();
  FrameNotify(FrameGetChild(store, STORE_CHILD_LOGIN_NEXT), 6, 0, nullptr);
  EXPECT_EQ((std::vector<std::string>{"link payer paypass1", "click"}), Requests());
  EXPECT_TRUE(Child(STORE_CHILD_ACCOUNT_WAIT));
  EXPECT_FALSE(FrameIsEnabled(store));
  Requests().clear();
  Result(GC_RECORD_STORE, 12);
  EXPECT_FALSE(Child(STORE_CHILD_ACCOUNT_WAIT));
  ASSERT_TRUE(Child(STORE_CHILD_ERROR_OPEN));
  FrameNotify(FrameGetChild(store, STORE_CHILD_ERROR_OPEN), 7, 0, nullptr);
  EXPECT_EQ((std::vector<std::string>{"link payer paypass1"}), Requests());
  FrameDestroy(FrameGetChild(store, STORE_CHILD_ERROR_OPEN));
  Requests().clear();
  Result(GC_RECORD_STORE, 0);
  EXPECT_EQ((std::vector<std::string>{"catalog"}), Requests());
  Record(GC_RECORD_CATALOG, msg.get(), sizeof(*msg));
  EXPECT_TRUE(enabled(STORE_CHILD_CHECKOUT));
  EXPECT_FALSE(enabled(STORE_CHILD_LINK_EXISTING));
  EXPECT_TRUE(FrameIsEnabled(store));
  FrameNotify(FrameGetChild(store, STORE_CHILD_BTN_PREV), 6, 0, nullptr);
  EXPECT_TRUE(enabled(STORE_CHILD_START_PAGE));
  // Linked now: the next checkout goes straight to the checkout page.
  FrameNotify(FrameGetChild(store, STORE_CHILD_NAV_BAR), 70, 0, nullptr);
  EXPECT_TRUE(enabled(STORE_CHILD_CHECKOUT));
}

// The new account: the link page's choice makes CreateNew the next page;
// complete, it leads to CreateLogin, whose completion enables NewNext; its
// press sends the create with both pages' fields; a failure's box retries
// the create; a dismissal in the link states closes the store.
TEST_F(StoreWindowTest, TheNewAccountPagesCreateTheAccount) {
  Result(GC_RECORD_STORE, 176);
  auto msg = Catalog();
  Record(GC_RECORD_CATALOG, msg.get(), sizeof(*msg));
  StoreCartAdd(Cart(), 9);
  auto enabled = [&](int32_t code) { return Child(code) && FrameIsEnabled(FrameGetChild(store, code)); };
  FrameNotify(FrameGetChild(store, STORE_CHILD_NAV_BAR), 70, 0, nullptr);
  FrameNotify(FrameGetChild(store, STORE_CHILD_LINK_EXISTING), 7, 0, nullptr);
  ASSERT_TRUE(enabled(STORE_CHILD_BTN_NEXT));
  FrameNotify(FrameGetChild(store, STORE_CHILD_BTN_NEXT), 6, 0, nullptr);
  ASSERT_TRUE(enabled(STORE_CHILD_CREATE_NEW));
  EXPECT_FALSE(enabled(STORE_CHILD_BTN_NEXT));
  const FrameId details = FrameGetChild(store, STORE_CHILD_CREATE_NEW);
  FrameNotify(details, 6, 1, nullptr);
  EXPECT_TRUE(enabled(STORE_CHILD_BTN_NEXT));
  FrameNotify(details, 6, 0, nullptr);
  EXPECT_FALSE(enabled(STORE_CHILD_BTN_NEXT));
  FrameNotify(details, 6, 1, nullptr);
  FrameNotify(FrameGetChild(store, STORE_CHILD_BTN_NEXT), 6, 0, nullptr);
  ASSERT_TRUE(enabled(STORE_CHILD_CREATE_LOGIN));
  EXPECT_FALSE(enabled(STORE_CHILD_CREATE_NEW));
  EXPECT_FALSE(enabled(STORE_CHILD_NEW_NEXT));
  // The hidden page's reports are not the current page's.
  FrameNotify(details, 6, 0, nullptr);
  FrameNotify(FrameGetChild(store, STORE_CHILD_CREATE_LOGIN), 6, 1, nullptr);
  ASSERT_TRUE(enabled(STORE_CHILD_NEW_NEXT));
  Requests().clear();
  FrameNotify(FrameGetChild(store, STORE_CHILD_NEW_NEXT), 6, 0, nullptr);
  EXPECT_EQ((std::vector<std::string>{"create newpayer 1990 0 0 0 0 new@payer.example", "click"}), Requests());
  EXPECT_TRUE(Child(STORE_CHILD_ACCOUNT_WAIT));
  Result(GC_RECORD_STORE, 12);
  ASSERT_TRUE(Child(STORE_CHILD_ERROR_OPEN));
  Requests().clear();
  FrameNotify(FrameGetChild(store, STORE_CHILD_ERROR_OPEN), 7, 0, nullptr);
  EXPECT_EQ((std::vector<std::string>{"create newpayer 1990 0 0 0 0 new@payer.example"}), Requests());
  // Dismissed on a creation page, the box gives the window back.
  FrameNotify(FrameGetChild(store, STORE_CHILD_ERROR_OPEN), 6, 0, nullptr);
  EXPECT_TRUE(FrameIsValid(store) && FrameIsEnabled(store));
  Result(GC_RECORD_STORE, 0);
  Record(GC_RECORD_CATALOG, msg.get(), sizeof(*msg));
  EXPECT_TRUE(enabled(STORE_CHILD_CHECKOUT));
}

}  // namespace
