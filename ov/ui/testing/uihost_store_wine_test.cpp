// The in-game store under Wine in the program's own start-up (uihost_run's
// "store-..." cases, uihost_store_run.cpp): the realm's store accounts log
// in and the store opens as the game root opens it.
#include <algorithm>

#include "net/realm/realmauth.h"
#include "ov/ui/testing/uihost_fixture.h"

namespace {

using namespace uihost;

class UiHostStore : public UiHost {
 protected:
  void SetUp() override {
    RealmAuthReset();
    SetPreferences({{L"Windowed", 1}});
  }
  void TearDown() override { RealmAcctHoldStoreOpen(false); }
  static int RunCase(const char* name) {
    const int code = Run(name, L"-windowed");
    EXPECT_EQ(1u, Count(s_log, "uihost: case done")) << name << "\n" << s_log;
    EXPECT_EQ(0u, Lines(s_log, "uihost: case gave up").size()) << name << "\n" << s_log;
    EXPECT_EQ(0u, Count(s_log, "uihost: case ended by its timer")) << name << "\n" << s_log;
    return code;
  }
  // Requests of an id the realm's authentication server received.
  static size_t Seen(uint32_t id) {
    size_t n = 0;
    for (const RealmAuthSeen& s : RealmAuthSeenList())
      n += s.id == id;
    return n;
  }
};

// Store states and rows by child code (ov/ui/store/storestate.h): the start
// page (state 8) shows NavBar 16, StartPage 17 and TopBar 19 and no Logo
// (13); the UI is in state 6 while the store is open and back in the
// pregame's after it closes.
const char* const kStartRows = "16 17 19";

// A linked payment account (open 0): the linked catalog (message 39); an
// unlinked one (176): the unlinked catalog (48). Either brings the start
// page; the UI shell's close message closes the store, which tells the
// server (45).
TEST_F(UiHostStore, TheCatalogBringsTheStartPage) {
  const struct {
    const char* name;
    uint32_t    open;
    uint32_t    catalogMessage, otherMessage;
  } cases[] = {{"store-open", 0, 39, 48}, {"store-unlinked", 176, 48, 39}};
  for (const auto& c : cases) {
    SetUp();
    EXPECT_EQ(0, RunCase(c.name)) << s_log;
    EXPECT_EQ((std::vector<std::string>{"14 0", std::to_string(55) + " " + std::to_string(c.open), "56 0"}),
              Lines(s_log, "uihost: store record "))
        << c.name << "\n" << s_log;
    EXPECT_EQ((std::vector<std::string>{"6", "6", "1"}), Lines(s_log, "uihost: store state ")) << c.name;
    EXPECT_EQ((std::vector<std::string>{kStartRows}), Lines(s_log, "uihost: store rows ")) << c.name;
    EXPECT_EQ(1u, Count(s_log, "uihost: store child 13 none")) << c.name;
    EXPECT_EQ(1u, Count(s_log, "uihost: store child 17 enabled")) << c.name;
    // The wait dialog is there (hidden) until the open reply, then gone.
    EXPECT_EQ((std::vector<std::string>{"25 hidden", "13 none", "17 enabled", "25 none"}),
              Lines(s_log, "uihost: store child "))
        << c.name;
    EXPECT_EQ(1u, Count(s_log, "uihost: picture store-start")) << c.name << "\n" << s_log;
    // The picture: the top bar's art along the top row (left of the title
    // buttons) stands out from the empty middle of the start page.
    uint32_t w = 0, h = 0;
    const std::vector<uint32_t> pixels = UiTestPicturePixels(
        (std::filesystem::path(OV_UIHOST_RUN).parent_path() / L"store-start.bmp").wstring(), &w, &h);
    ASSERT_FALSE(pixels.empty()) << c.name;
    const float top[4] = {0, 0, 0.8f, 1.0f / (float)h}, middle[4] = {0.3f, 0.4f, 0.7f, 0.6f};
    double topRgb[3], middleRgb[3];
    MeanColour(pixels, w, h, top, topRgb);
    MeanColour(pixels, w, h, middle, middleRgb);
    double apart = 0;
    for (int k = 0; k < 3; ++k)
      apart += std::abs(topRgb[k] - middleRgb[k]);
    EXPECT_GT(apart, 60.0) << c.name;
    EXPECT_EQ(1u, Count(s_log, "uihost: store closed")) << c.name;
    EXPECT_EQ(1u, Seen(29)) << c.name;
    EXPECT_EQ(1u, Seen(c.catalogMessage)) << c.name;
    EXPECT_EQ(0u, Seen(c.otherMessage)) << c.name;
    EXPECT_EQ(1u, Seen(45)) << c.name;
  }
}

// The realm holds the open reply: the network-cancel dialog shows after
// its 3 seconds, and its Cancel closes the store.
TEST_F(UiHostStore, TheNetworkCancelDialogClosesTheStore) {
  RealmAcctHoldStoreOpen(true);
  EXPECT_EQ(0, RunCase("store-cancel")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"25 enabled"}), Lines(s_log, "uihost: store child ")) << s_log;
  EXPECT_EQ(1u, Count(s_log, "uihost: store closed")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"6"}), Lines(s_log, "uihost: store state ")) << s_log;
}

// storeerr@: the first open answers 11, whose box closes the pageless
// store; opened again, the catalog fails and its box (28) closes the store.
TEST_F(UiHostStore, FailuresShowTheirBoxesWhichCloseTheStore) {
  EXPECT_EQ(0, RunCase("store-error")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"14 0", "55 11", "55 0", "56 9"}), Lines(s_log, "uihost: store record "))
      << s_log;
  EXPECT_EQ((std::vector<std::string>{"30 shown", "28 shown"}), Lines(s_log, "uihost: store dismiss ")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"-", "-"}), Lines(s_log, "uihost: store rows ")) << s_log;
  EXPECT_EQ(2u, Count(s_log, "uihost: store closed")) << s_log;
  EXPECT_EQ(1u, Seen(39)) << s_log;
}

// Text language 6 is not offered by the store: the store shows another
// (the default), says so in the root's error text, and language 6 returns
// when the store closes.
TEST_F(UiHostStore, ALanguageTheStoreLacksReturnsOnClosing) {
  EXPECT_EQ(0, RunCase("store-language")) << s_log;
  const std::vector<std::string> languages = Lines(s_log, "uihost: store language ");
  ASSERT_EQ(3u, languages.size()) << s_log;
  EXPECT_EQ("6 6", languages[0]);
  EXPECT_NE("6 6", languages[1]);
  EXPECT_EQ(" 6", languages[1].substr(languages[1].size() - 2));
  EXPECT_EQ("6 6", languages[2]);
  EXPECT_EQ((std::vector<std::string>{"0 enabled"}), Lines(s_log, "uihost: store text ")) << s_log;
  EXPECT_EQ((std::vector<std::string>{kStartRows}), Lines(s_log, "uihost: store rows ")) << s_log;
}

// unlinked@ with the system's mouse and keyboard: the product into the
// cart, the navigation bar's checkout, the link page's existing account
// chosen, "payer" and its password typed, "LoginNext" pressed: the realm
// links the account (message 36), the linked catalog (39) follows the
// unlinked one (48) and brings the checkout page. Pictures of each page.
TEST_F(UiHostStore, LinkingThePaymentAccountLeadsToCheckout) {
  EXPECT_EQ(0, RunCase("store-link")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"1"}), Lines(s_log, "uihost: store cart ")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"12 enabled"}), Lines(s_log, "uihost: store next ")) << s_log;
  EXPECT_EQ(1u, Seen(36)) << s_log;
  EXPECT_EQ(1u, Seen(48)) << s_log;
  EXPECT_EQ(1u, Seen(39)) << s_log;
  EXPECT_EQ((std::vector<std::string>{"5 enabled"}), Lines(s_log, "uihost: store child ")) << s_log;
  for (const char* name : {"store-link-start", "store-link-choose", "store-link-login", "store-link-checkout"})
    ExpectPicture(name, 3.0, 0.02, s_log);
}

// The checkout message's encrypted block (the card number and security
// code under the card key); everything else travels in plain.
constexpr size_t kCardBlockAt = 28, kCardBlockBytes = 256;

// Whether `text` lies in the bytes outside the encrypted block, as ASCII
// or as UTF-16 (little-endian).
bool InPlain(const std::vector<uint8_t>& message, const std::string& text) {
  std::vector<uint8_t> plain = message;
  for (size_t i = kCardBlockAt; i < kCardBlockAt + kCardBlockBytes && i < plain.size(); ++i)
    plain[i] = 0;
  const std::vector<uint8_t> narrow(text.begin(), text.end());
  std::vector<uint8_t>       wide;
  for (char c : text)
    wide.insert(wide.end(), {(uint8_t)c, 0});
  for (const std::vector<uint8_t>* n : {&narrow, static_cast<const std::vector<uint8_t>*>(&wide)})
    if (std::search(plain.begin(), plain.end(), n->begin(), n->end()) != plain.end())
      return true;
  return false;
}

// The buying cases, each a test of its own (they drive the system's mouse
// and keyboard for most of a minute).
class UiHostStoreBuy : public UiHostStore {};
class UiHostStoreCreate : public UiHostStore {};
class UiHostStoreBrowse : public UiHostStore {};

// store@ with the system's mouse and keyboard: the product into the cart,
// the navigation bar's checkout, the card option and the country chosen,
// holder, number, security code and address typed, "CheckoutNext"
// pressed: the realm decrypts "number:code" from the encrypted block, and
// no other byte of the message holds three characters of the number or
// the code (its last two characters travel in plain); the holder and the
// street do. The confirmation shows the realm's order number. Pictures of
// each page.
TEST_F(UiHostStoreBuy, ACardPurchaseSendsTheCardOnlyEncrypted) {
  EXPECT_EQ(0, RunCase("store-buy")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"1"}), Lines(s_log, "uihost: store cart ")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"6 enabled"}), Lines(s_log, "uihost: store next ")) << s_log;
  EXPECT_GE(Seen(43), 2u) << s_log;  // the first subtotal is "not ready"
  EXPECT_EQ(1u, Seen(54)) << s_log;
  EXPECT_EQ("4111111111111111:739", RealmAcctLastCard());
  const std::vector<uint8_t> message = RealmAcctLastCheckout();
  ASSERT_GT(message.size(), kCardBlockAt + kCardBlockBytes);
  const std::string number = "4111111111111111", code = "739";
  for (size_t i = 0; i + 3 <= number.size(); ++i)
    EXPECT_FALSE(InPlain(message, number.substr(i, 3))) << number.substr(i, 3);
  EXPECT_FALSE(InPlain(message, code));
  EXPECT_TRUE(InPlain(message, "Pat Payer"));
  EXPECT_TRUE(InPlain(message, "1 Rue Example"));
  EXPECT_TRUE(InPlain(message, "Paris"));
  EXPECT_TRUE(InPlain(message, "75001"));
  EXPECT_EQ((std::vector<std::string>{std::to_string(REALM_STORE_FIRST_ORDER)}), Lines(s_log, "uihost: store order "))
      << s_log;
  EXPECT_EQ((std::vector<std::string>{"Order number " + std::to_string(REALM_STORE_FIRST_ORDER)}),
            Lines(s_log, "uihost: store confirm "))
      << s_log;
  EXPECT_EQ((std::vector<std::string>{"7 enabled"}), Lines(s_log, "uihost: store child ")) << s_log;
  EXPECT_EQ(1u, Count(s_log, "uihost: store closed")) << s_log;
  for (const char* name : {"store-buy-start", "store-buy-checkout", "store-buy-confirm"})
    ExpectPicture(name, 3.0, 0.02, s_log);
}

// unlinked@ with the system's mouse and keyboard: the link page's new
// account, Next, the personal details typed and their lists chosen, Next,
// the login details typed, "NewNext" pressed: the realm creates the
// account (message 31), the linked catalog (39) follows the unlinked one
// (48) and brings the checkout page. Pictures of each page.
TEST_F(UiHostStoreCreate, ANewPaymentAccountLeadsToCheckout) {
  EXPECT_EQ(0, RunCase("store-create")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"1"}), Lines(s_log, "uihost: store cart ")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"1 enabled", "10 enabled"}), Lines(s_log, "uihost: store next ")) << s_log;
  EXPECT_EQ(1u, Seen(31)) << s_log;
  EXPECT_EQ(0u, Seen(36)) << s_log;
  EXPECT_EQ(1u, Seen(48)) << s_log;
  EXPECT_EQ(1u, Seen(39)) << s_log;
  EXPECT_EQ((std::vector<std::string>{"5 enabled"}), Lines(s_log, "uihost: store child ")) << s_log;
  EXPECT_EQ(1u, Count(s_log, "uihost: store closed")) << s_log;
  for (const char* name : {"store-create-start", "store-create-details", "store-create-login", "store-create-checkout"})
    ExpectPicture(name, 3.0, 0.02, s_log);
}

// store@ browses: the promotion page, whose link leads back to the start
// page; the details of a skill pack (kind 3) with its skill list, of kinds
// 1 and 0. Pictures of each page, the scene behind them.
TEST_F(UiHostStoreBrowse, PromotionDetailsAndSkills) {
  EXPECT_EQ(0, RunCase("store-browse")) << s_log;
  EXPECT_EQ(1u, Count(s_log, "uihost: store promo left")) << s_log;
  const std::vector<std::string> skills = Lines(s_log, "uihost: store skills ");
  ASSERT_EQ(1u, skills.size()) << s_log;
  EXPECT_GT(std::stoul(skills[0]), 0u);
  EXPECT_EQ(1u, Count(s_log, "uihost: store closed")) << s_log;
  for (const char* name : {"store-browse-promo", "store-browse-details3", "store-browse-skills", "store-browse-details1",
                           "store-browse-details0"})
    ExpectPicture(name, 3.0, 0.02, s_log);
}

// store@ buys product 37 directly through the phone page: method 1's price
// (message 52, from "GB") at once, method 0's (from "DE"), a number typed
// and submitted (message 51); the confirmation shows the realm's order
// number. The partner's strip belongs to method 0 in "GB": method 1's page
// and method 0's from "DE" show none.
TEST_F(UiHostStoreBrowse, APhonePurchase) {
  EXPECT_EQ(0, RunCase("store-phone")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"-"}), Lines(s_log, "uihost: store phone 1 ")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"-"}), Lines(s_log, "uihost: store phone 0 ")) << s_log;
  EXPECT_EQ(2u, Seen(52)) << s_log;
  EXPECT_EQ(1u, Seen(51)) << s_log;
  std::vector<std::string> phone;
  for (const std::string& l : Lines(s_log, "uihost: store record "))
    if (l.rfind("190 ", 0) == 0 || l.rfind("201 ", 0) == 0)
      phone.push_back(l);
  EXPECT_EQ((std::vector<std::string>{"190 0", "190 0", "201 0"}), phone) << s_log;
  EXPECT_EQ((std::vector<std::string>{std::to_string(REALM_STORE_FIRST_ORDER)}), Lines(s_log, "uihost: store order "))
      << s_log;
  EXPECT_EQ((std::vector<std::string>{"Order number " + std::to_string(REALM_STORE_FIRST_ORDER)}),
            Lines(s_log, "uihost: store confirm "))
      << s_log;
  EXPECT_EQ(1u, Count(s_log, "uihost: store closed")) << s_log;
  for (const char* name : {"store-phone-1", "store-phone-0"})
    ExpectPicture(name, 3.0, 0.02, s_log);
}

}  // namespace
