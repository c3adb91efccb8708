// The store window's tables and frame-free decisions.
#include "ov/ui/store/storestate.h"

#include <cstdio>

#include "base/rtl/err.h"

namespace {

// The rows are indexed by the STORE_CHILD_ codes 0 to 20, so their order must follow that enum. A
// mask of 0x30 has bits 4 and 5 set, which shows BtnCancel on the two link pages; the Logo's mask
// leaves out only bit 8, the start page.
const StoreRowInfo kRows[STORE_ROWS] = {
    {L"BtnCancel", 0x30, 1, false, false, false},
    {L"BtnNext", 0x18, 1, false, true, false},
    {L"BtnPrev", 0x4D, 1, false, false, false},
    {L"BtnShopPrev", 0x600, 1, false, false, false},
    {L"Categories", 0x680, 2, false, false, false},
    {L"Checkout", 0x1, 0, true, false, true},
    {L"CheckoutNext", 0x1, 0, false, true, false},
    {L"Confirm", 0x2, 0, true, false, true},
    {L"CreateLogin", 0x4, 0, true, false, true},
    {L"CreateNew", 0x8, 0, true, false, true},
    {L"NewNext", 0x4, 0, false, true, false},
    {L"LinkExisting", 0x30, -1, true, false, true},
    {L"LoginNext", 0x20, 1, false, true, false},
    {L"Logo", 0xFFFFFEFF, 5, false, false, false},
    {L"PhonePayment", 0x40, 1, true, false, false},
    {L"Promo", 0x80, 2, true, false, false},
    {L"NavBar", 0x780, 4, false, false, false},
    {L"StartPage", 0x100, 1, true, false, false},
    {L"Store", 0x600, 0, false, false, false},
    {L"TopBar", 0x780, -1, false, false, false},
    {L"Warning", 0x641, 0, false, false, false},
};

}  // namespace

// The pointer leads into the constant table, so it stays valid and the caller must not free it.
const StoreRowInfo* StoreRowGet(uint32_t row) {
  ASSERTMSG(row < STORE_ROWS, "row < STORE_ROWS");
  return &kRows[row];
}

// The state is checked before the shift, because the Logo's mask also has bits set above the last
// real state and a shift by 32 or more is undefined.
bool StoreRowShown(uint32_t row, uint32_t state) {
  return state < STORE_STATES && (StoreRowGet(row)->stateMask >> state & 1) != 0;
}

// BtnNext, for instance, is shown in state 3 but stays disabled there while nextLink is
// STORE_NEXT_NONE.
bool StoreRowEnabled(uint32_t row, uint32_t state, uint32_t nextLink) {
  if (!StoreRowShown(row, state))
    return false;
  return !StoreRowGet(row)->enableWithNext || nextLink != STORE_NEXT_NONE;
}

// The two creation pages share a form, as do the two link pages. The remaining states, such as the
// shop pages, give null, which the caller has to expect.
const wchar_t* StoreStateForm(uint32_t state) {
  switch (state) {
    case STORE_STATE_CHECKOUT: return L"Store-Checkout";
    case STORE_STATE_CREATE_LOGIN:
    case STORE_STATE_CREATE_NEW: return L"Store-CreateNew";
    case STORE_STATE_LINK_CHOOSE:
    case STORE_STATE_LINK_LOGIN: return L"Store-Link";
    case STORE_STATE_PHONE_PAYMENT: return L"Store-PhonePay";
    default: return nullptr;
  }
}

StoreCheckoutStep StoreCheckoutAvailability(uint32_t state, bool empty, bool zeroQuantity, uint32_t accountState) {
  // The starting step asks for nothing. Its next value of STORE_NEXT_NONE counts only when setNext
  // is true; otherwise the window's link is to be left alone.
  StoreCheckoutStep step = {false, false, -1, false, STORE_NEXT_NONE, false};
  const bool        shop = state == STORE_STATE_START_PAGE || state == STORE_STATE_STORE_START ||
                    state == STORE_STATE_STORE_LAST;
  if (state != STORE_STATE_CHECKOUT && !shop)
    return step;
  if (state == STORE_STATE_CHECKOUT) {
    step.newSubtotal = true;
    // Only an empty cart leaves the checkout page; a quantity of 0 keeps the page and just loses
    // the next link.
    step.goBack      = empty;
  }
  // Tested before the account, so a cart that cannot be bought has no next link even with an
  // account linked.
  if (empty || zeroQuantity) {
    // On the checkout page too: its next link is cleared and the cart
    // button stops glowing.
    step.glow    = 0;
    step.setNext = true;
    step.next    = STORE_NEXT_NONE;
    return step;
  }
  // On the checkout page with a good cart this is passed over, so the step asks only for a new
  // subtotal.
  if (shop) {
    step.glow    = 1;
    step.setNext = true;
    // A shop page leads straight to checkout with a linked account; otherwise it leads to the link
    // page, whose earlier input is cleared first.
    if (accountState == 2) {
      step.next = STORE_STATE_CHECKOUT;
    } else {
      step.next      = STORE_STATE_LINK_CHOOSE;
      step.clearLink = true;
    }
  }
  return step;
}

void StoreCartState(const StoreCart* cart, bool* empty, bool* zeroQuantity) {
  *empty        = cart->count == 0;
  *zeroQuantity = false;
  // One entry of 0 is enough: quantities 2, 0 and 3 give true. An empty cart gives false, so the
  // two answers are never both true.
  for (uint32_t i = 0; i < cart->count; ++i)
    *zeroQuantity = *zeroQuantity || cart->entries[i].quantity == 0;
}

StoreOpenAction StoreOpenReplyAction(uint32_t result) {
  switch (result) {
    case 0: return STORE_OPEN_CATALOG;
    case 11: return STORE_OPEN_ERROR_RESULT11;
    case 176: return STORE_OPEN_CATALOG_UNLINKED;
    default: return STORE_OPEN_ERROR;
  }
}

bool StoreCatalogIsValid(const StoreCatalogMsg* msg) {
  // Currency and discount must be strictly below their limits, while the item count may equal its
  // own, since a full catalog is allowed.
  return msg->currency < STORE_CURRENCIES && msg->discount < STORE_DISCOUNTS &&
         msg->itemCount <= STORE_CATALOG_ITEMS;
}

bool StorePurchaseCurrencyIsValid(const StorePurchaseReply* reply) { return reply->currency < STORE_CURRENCIES; }

void StoreFormatAmountDigits(uint32_t currency, float amount, wchar_t out[128]) {
  char text[128];
  // The largest float has 39 digits before the point, so the buffer holds any amount.
  snprintf(text, sizeof(text), "%.2f", (double)amount);
  uint32_t i = 0;
  // Stops at 127 to keep a place for the terminator. For currency 2, an amount of 12.5 becomes
  // "12.50" and then "12,50".
  for (; text[i] && i < 127; ++i)
    out[i] = currency == 2 && text[i] == '.' ? L',' : (wchar_t)text[i];
  out[i] = 0;
}

void StoreTotalsShown(const StorePurchaseReply* summary, bool shown[5]) {
  // Value child 2 holds the first amount, 1 the second, 0 the third, 3 the
  // fourth and 4 the fifth.
  shown[2] = true;
  // An amount of 0 or less hides its row.
  shown[1] = summary->amounts[1] > 0;
  shown[0] = summary->amounts[2] > 0;
  shown[3] = summary->amounts[3] > 0;
  shown[4] = true;
}

namespace {

// first and last are both included in the range, so a single product has the same number twice.
struct ProductTheme {
  uint32_t first, last;
  float    colour[3];
  uint32_t model, music;
};
// A family may span several ranges, each repeating its colour, model and music. The ranges do not
// overlap, so their order has no effect on the match.
const ProductTheme kProductThemes[] = {
    {0, 6, {4, 16, 97}, 0, 0xA916DEDA},      {27, 27, {4, 16, 97}, 0, 0xA916DEDA},
    {31, 36, {4, 16, 97}, 0, 0xA916DEDA},    {43, 48, {4, 16, 97}, 0, 0xA916DEDA},
    {7, 13, {95, 66, 22}, 1, 0x41BDBC26},    {28, 28, {95, 66, 22}, 1, 0x41BDBC26},
    {14, 15, {113, 63, 106}, 3, 0x6838B489}, {29, 29, {113, 63, 106}, 3, 0x6838B489},
    {16, 17, {60, 25, 39}, 2, 0xF1145736},
};
// The page theme's model per state.
const uint32_t kStateModels[STORE_STATES] = {0, 4, 0, 0, 0, 0, 0, 2, 0, 1, 4};
constexpr float kOverlayCut = 105;

}  // namespace

// Product 28 on state 9 matches the range 28 to 28 and gets colour 95, 66, 22 with model 1.
// Product 30 is in no range, so there it gets black, the state's model 1 and music 0. The start
// page skips the search whatever the product.
StoreSceneTheme StoreSceneThemeFor(uint32_t themeProduct, uint32_t state) {
  if (state != STORE_STATE_START_PAGE)
    for (const ProductTheme& t : kProductThemes)
      if (themeProduct >= t.first && themeProduct <= t.last)
        return StoreSceneTheme{{t.colour[0], t.colour[1], t.colour[2]}, t.model, t.music};
  return StoreSceneTheme{{0, 0, 0}, state < STORE_STATES ? kStateModels[state] : 0, 0};
}

bool StoreSceneOverlayQuad(uint32_t state, float windowHeight, float v[4][5]) {
  // When this returns false the vertices are left unwritten, so the caller must not use them.
  if (state == STORE_STATE_PROMO || state == STORE_STATE_START_PAGE || state >= STORE_STATES)
    return false;
  const float cut = state >= STORE_STATE_STORE_START ? kOverlayCut : 0;
  // The cut is turned into a share of the window: 105 of a height of 1050 puts the top edge at
  // 0.9. A height of 0 would divide by zero, so it takes the full window.
  const float b   = windowHeight > 0 ? 1 - cut / windowHeight : 1;
  // The order is bottom left, top left, bottom right, top right. The texture coordinates run from
  // 0 to 1 even when the quad is cut, so the image is squeezed rather than cropped.
  const float quad[4][5] = {{0, 0, 0, 0, 1}, {0, b, 0, 0, 0}, {1, 0, 0, 1, 1}, {1, b, 0, 1, 0}};
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 5; ++k)
      v[i][k] = quad[i][k];
  return true;
}
