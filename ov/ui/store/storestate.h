#pragma once
// The store window's tables and decisions that need no frame: the pages'
// states and child rows, checkout availability, the replies' checks, and
// the price texts' digits.
#include <cstdint>

#include "ov/ui/store/storecart.h"

enum : uint32_t {
  STORE_STATE_CHECKOUT       = 0,
  STORE_STATE_CONFIRM        = 1,
  STORE_STATE_CREATE_LOGIN   = 2,
  STORE_STATE_CREATE_NEW     = 3,
  STORE_STATE_LINK_CHOOSE    = 4,
  STORE_STATE_LINK_LOGIN     = 5,
  STORE_STATE_PHONE_PAYMENT  = 6,
  STORE_STATE_PROMO          = 7,
  STORE_STATE_START_PAGE     = 8,
  STORE_STATE_STORE_START    = 9,
  STORE_STATE_STORE_LAST     = 10,
  STORE_STATES               = 11,  // never entered: a page's own submit acts
  STORE_ROWS                 = 21,
  STORE_NEXT_NONE            = 0xFFFFFFFFu,
};

// Child codes of the rows and of the window's own children.
enum : int32_t {
  STORE_CHILD_BTN_CANCEL = 0,
  STORE_CHILD_BTN_NEXT,
  STORE_CHILD_BTN_PREV,
  STORE_CHILD_BTN_SHOP_PREV,
  STORE_CHILD_CATEGORIES,
  STORE_CHILD_CHECKOUT,
  STORE_CHILD_CHECKOUT_NEXT,
  STORE_CHILD_CONFIRM,
  STORE_CHILD_CREATE_LOGIN,
  STORE_CHILD_CREATE_NEW,
  STORE_CHILD_NEW_NEXT,
  STORE_CHILD_LINK_EXISTING,
  STORE_CHILD_LOGIN_NEXT,
  STORE_CHILD_LOGO,
  STORE_CHILD_PHONE,
  STORE_CHILD_PROMO,
  STORE_CHILD_NAV_BAR,
  STORE_CHILD_START_PAGE,
  STORE_CHILD_STORE,
  STORE_CHILD_TOP_BAR,
  STORE_CHILD_WARNING,
  STORE_CHILD_EMPTY_CART_BOX = 22,
  STORE_CHILD_PURCHASE_WAIT  = 23,
  STORE_CHILD_ACCOUNT_WAIT   = 24,
  STORE_CHILD_NET_CANCEL     = 25,
  STORE_CHILD_TIMEOUT_BOX    = 26,
  STORE_CHILD_ERROR_OPEN     = 27,
  STORE_CHILD_ERROR_CATALOG  = 28,
  STORE_CHILD_ERROR_PURCHASE = 29,
  STORE_CHILD_ERROR_RESULT11 = 30,
  STORE_CHILD_ERROR_PHONE    = 31,
};

struct StoreRowInfo {
  const wchar_t* name;
  uint32_t       stateMask;  // bit n: shown in state n
  int32_t        layer;
  bool           focus;
  bool           enableWithNext;
  bool           framed;  // gets the store's panel border
};
const StoreRowInfo* StoreRowGet(uint32_t row);
bool                StoreRowShown(uint32_t row, uint32_t state);
// A shown row is enabled; one marked enable-with-next only while the
// state's next link is set.
bool                StoreRowEnabled(uint32_t row, uint32_t state, uint32_t nextLink);
// The form applied after "Store-Base", or null.
const wchar_t*      StoreStateForm(uint32_t state);

// What the cart's state asks of the window (checkout availability).
struct StoreCheckoutStep {
  bool     goBack;       // leave the checkout page for its previous page
  bool     newSubtotal;  // the checkout page starts a new subtotal
  int32_t  glow;         // the navigation bar's cart button: -1 untouched, 0 off, 1 on
  bool     setNext;      // the next link becomes `next`
  uint32_t next;
  bool     clearLink;    // linkReady := 0 and the link page clears its password
};
// accountState 2: a payment account is linked.
StoreCheckoutStep StoreCheckoutAvailability(uint32_t state, bool empty, bool zeroQuantity, uint32_t accountState);
// Whether the cart is empty or holds a quantity of 0.
void              StoreCartState(const StoreCart* cart, bool* empty, bool* zeroQuantity);

// The open, create and link reply (record 55).
enum StoreOpenAction : uint32_t {
  STORE_OPEN_CATALOG,           // linked: ask for the catalog
  STORE_OPEN_CATALOG_UNLINKED,  // 176: no linked payment account
  STORE_OPEN_ERROR_RESULT11,    // error box 30
  STORE_OPEN_ERROR,             // error box 27
};
StoreOpenAction StoreOpenReplyAction(uint32_t result);
// A catalog the window can take: currency and discount below 4, at most 78
// items. Anything else is a failed catalog (logged by the caller).
bool            StoreCatalogIsValid(const StoreCatalogMsg* msg);
// A purchase reply's amounts are shown only for a known currency.
bool            StorePurchaseCurrencyIsValid(const StorePurchaseReply* reply);

// An amount's digits: "%.2f", with a decimal comma for currency 2.
void StoreFormatAmountDigits(uint32_t currency, float amount, wchar_t out[128]);
// The totals pane's value rows shown for a purchase summary, by value child
// 0 to 4: the first and fifth amounts always, the others when above 0.
void StoreTotalsShown(const StorePurchaseReply* summary, bool shown[5]);

// The background scene's theme: the clear colour it glides to (0 to 255 a
// channel), the one of its five models that fades in, and the music to set
// (0: the music stays). A product of the four themed families brings its
// own; other products, none (100) and the start page take the state's.
struct StoreSceneTheme {
  float    colour[3];
  uint32_t model;
  uint32_t music;
};
enum : uint32_t { STORE_SCENE_MODELS = 5 };
StoreSceneTheme StoreSceneThemeFor(uint32_t themeProduct, uint32_t state);
// The overlay across the window: four vertices {x, y, z, u, v} (units of the
// window, y up) of a quad that leaves the top 105 units out on the shop
// pages; false in the states without one (promotion, start page).
bool StoreSceneOverlayQuad(uint32_t state, float windowHeight, float vertices[4][5]);
