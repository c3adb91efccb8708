// uihost's store cases ("store-..."): an account of the realm logs in through
// the game-server client and the store opens as the game root opens it
// (UiGameCreateStore); the case logs what the store shows and does. Lines
// (after "uihost: "):
//   store record <code> <result>      the store's replies (55, 56) and the login's (14)
//   store state <ui state>            the UI state once the store exists
//   store rows <codes>                the store's rows shown, by child code
//   store child <code> <state>        a child of the store: none, hidden, enabled, disabled
//   store closed                      the game root's child 4 is gone
//   store text <code> <state>         the root's error text (child 0)
//   store language <shown> <primary>  the text language shown and the primary
//   picture store-start               the frame, reduced, in "store-start.bmp"
//   store cart <entries>              the cart after the case's product went in
//   store order <number>              the purchase reply's order number
//   store confirm <text>              the confirmation's text (ASCII)
//   store next <code> <state>         a page's forward button before its press
//   picture store-buy-...             the pages of a purchase, and of linking
//   picture store-link-..., store-create-...   or creating a payment account
//   store promo left                  the promotion page's link led back
//   store skills <rows>               the skill list's rows with a name
//   store phone <method> <strip>      an entry page shown after its price:
//                                     "strip" with the partner's strip (method
//                                     0 in "GB" only), else "-"
//   picture store-browse-...          the promotion page, details pages of
//                                     kinds 3, 1 and 0, the skill list
//   picture store-phone-...           the phone payment's two entry pages
// The buying cases drive the pages with the system's mouse and keyboard
// (SendInput through Wine's hardware input); only drop list entries are
// chosen directly.
#include <windows.h>

#include <cmath>
#include <cstring>
#include <string>

#include "base/rtl/log.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "ov/net/cli/gcapi.h"
#include "ov/net/cli/gcsession.h"
#include "ov/net/cli/gcstore.h"
#include "ov/const/const.h"
#include "engine/controls/controls.h"
#include "ov/ui/store/store.h"
#include "ov/ui/store/storecart.h"
#include "ov/ui/store/storestate.h"
#include "ov/ui/testing/uihost_cases.h"
#include "ov/ui/ui.h"
#include "ov/ui/uigame.h"
#include "ov/ui/uilang.h"

namespace {

enum : uint32_t { UI_MSG_CLOSE_STORE = 0x1000009B, TICKS_MAX = 240, LANGUAGE_REFUSED = 6, ART_TOP_BAR = 200563 };

std::string s_name;
unsigned    s_step;      // the case's course, advanced by its steps
unsigned    s_stepTick;  // the tick the step began
unsigned    s_settleTick;  // the tick a step's page was there (Settling)
bool        s_loggedIn;
uint32_t    s_opens;     // store-open replies seen
uint32_t    s_catalogs;  // catalog replies seen
uint32_t    s_purchases; // purchase replies seen

uint32_t Word0(const FrameAppRecord* r) {
  uint32_t v = 0xFFFFFFFF;
  if (r->data && r->bytes >= 4)
    memcpy(&v, r->data, 4);
  return v;
}

int WatchProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_APP && data) {
    const FrameAppRecord* r = static_cast<const FrameAppRecord*>(data);
    if (r->code == GC_RECORD_LOGIN || r->code == GC_RECORD_STORE || r->code == GC_RECORD_CATALOG ||
        r->code == GC_RECORD_CHECKOUT || r->code == GC_RECORD_PHONE_PRICE || r->code == GC_RECORD_PHONE_CHECKOUT)
      LogMsg(1, "uihost: store record %u %u", r->code, Word0(r));
    if ((r->code == GC_RECORD_CHECKOUT || r->code == GC_RECORD_PHONE_CHECKOUT) && r->data && r->bytes >= 16) {
      uint32_t order = 0;
      memcpy(&order, static_cast<const uint8_t*>(r->data) + 12, 4);
      LogMsg(1, "uihost: store order %u", order);
      ++s_purchases;
    }
    s_loggedIn |= r->code == GC_RECORD_LOGIN && Word0(r) == 0;
    s_opens += r->code == GC_RECORD_STORE;
    s_catalogs += r->code == GC_RECORD_CATALOG;
  }
  return FrameCallNextProc(hdr, data, result);
}

FrameId Game() { return FrameGetChild(FrameGetChild(0, 0), UI_ROOT_CHILD_GAME); }
FrameId Store() {
  const FrameId game = Game();
  return game ? FrameGetChild(game, UI_GAME_CHILD_STORE) : 0;
}
FrameId StoreChild(int32_t code) {
  const FrameId store = Store();
  return store ? FrameGetChild(store, code) : 0;
}

const char* State(FrameId f) {
  if (!f || !FrameIsValid(f))
    return "none";
  if (!FrameIsShown(f))
    return "hidden";
  return FrameIsEnabledRecursive(f) ? "enabled" : "disabled";
}

void LogChild(int32_t code) { LogMsg(1, "uihost: store child %d %s", code, State(StoreChild(code))); }

// Rows that exist and are fading or faded in.
void LogRows() {
  std::string rows;
  for (int32_t code = 0; code < (int32_t)STORE_ROWS; ++code) {
    const FrameId row = StoreChild(code);
    if (row && FrameIsValid(row) && FrameIsEnabled(row))
      rows += (rows.empty() ? "" : " ") + std::to_string(code);
  }
  LogMsg(1, "uihost: store rows %s", rows.empty() ? "-" : rows.c_str());
}

void LogLanguage() {
  LogMsg(1, "uihost: store language %u %u", TextGetLanguage(), UiLanguageGetPrimary(UI_LANGUAGE_TEXT));
}

void Open() {
  UiGameStoreRequest request = {7, 0, 0};
  UiGameCreateStore(Game(), request);
  LogMsg(1, "uihost: store state %d", UiGetState());
}

// The box's dialog answers as its OK button does.
void Dismiss(int32_t code) {
  const FrameId box = StoreChild(code);
  LogMsg(1, "uihost: store dismiss %d %s", code, box ? "shown" : "none");
  if (box)
    FrameNotify(FrameGetChild(box, 0), DLG_MSG_NOTIFY_OK, 0, nullptr);
}

// The case goes on at `step` (its wait starts afresh); true, as a step
// that goes on answers.
bool GoTo(unsigned step) {
  s_step       = step;
  s_stepTick   = 0;
  s_settleTick = 0;
  return true;
}
bool Next() { return GoTo(s_step + 1); }

// Waits up to ten seconds for the condition; false when it came.
bool Waiting(bool done, unsigned tick, const char* what) {
  if (done)
    return false;
  if (!s_stepTick)
    s_stepTick = tick;
  if (tick - s_stepTick < 20)
    return true;
  LogMsg(1, "uihost: case gave up waiting for %s", what);
  s_step = 1000;
  return true;
}

// A step that waits for the condition, then goes on to the next.
bool Await(bool done, unsigned tick, const char* what) { return Waiting(done, tick, what) || Next(); }

// The store opened, then the next step.
bool Opens() {
  Open();
  return Next();
}

// The store closed by the UI shell's message, then the next step.
bool Closes() {
  FrameBroadcastMessage(UI_MSG_CLOSE_STORE, nullptr, nullptr);
  return Next();
}

// Waits for the store to close and logs it; false once it has.
bool Closing(unsigned tick) {
  if (Waiting(!Store(), tick, "the store to close"))
    return true;
  LogMsg(1, "uihost: store closed");
  return false;
}

// The start page after the catalog, its picture, then the store closed by
// the UI shell's message.
bool ShowsTheStartPage(unsigned tick) {
  switch (s_step) {
    case 0:
      Open();
      LogChild(STORE_CHILD_NET_CANCEL);
      return Next();
    case 1: return Await(s_catalogs > 0, tick, "the catalog");
    case 2:
      // The rows have faded in by now; the picture waits for the top bar's
      // art.
      if (!UiHostArtReady(ART_TOP_BAR))
        return true;
      LogRows();
      LogChild(STORE_CHILD_LOGO);
      LogChild(STORE_CHILD_START_PAGE);
      LogChild(STORE_CHILD_NET_CANCEL);
      LogMsg(1, "uihost: store state %d", UiGetState());
      UiHostPicture("store-start", nullptr, 8);
      return Next();
    case 3: return Closes();
    default:
      if (Closing(tick))
        return true;
      LogMsg(1, "uihost: store state %d", UiGetState());
      return false;
  }
}

// The open request unanswered (the realm holds its replies): the
// network-cancel dialog shows after 3 seconds and its Cancel closes the
// store.
bool CancelsTheWait(unsigned tick) {
  switch (s_step) {
    case 0: return Opens();
    case 1: {
      const FrameId wait = StoreChild(STORE_CHILD_NET_CANCEL);
      if (Waiting(wait && FrameIsShown(wait), tick, "the network-cancel dialog"))
        return true;
      LogChild(STORE_CHILD_NET_CANCEL);
      FrameNotify(wait, DLG_MSG_NOTIFY_CANCEL, 0, nullptr);
      return Next();
    }
    default: return Closing(tick);
  }
}

// The failing store: the first open's result 11 shows its box, whose
// dismissal closes the store; opened again, the catalog fails and its box
// closes the store too.
bool FailsAndCloses(unsigned tick) {
  switch (s_step) {
    case 0: return Opens();
    case 1:
      if (Waiting(StoreChild(STORE_CHILD_ERROR_RESULT11) != 0, tick, "box 30"))
        return true;
      LogRows();
      Dismiss(STORE_CHILD_ERROR_RESULT11);
      return Next();
    case 2: return Closing(tick) || Opens();
    case 3:
      if (Waiting(StoreChild(STORE_CHILD_ERROR_CATALOG) != 0, tick, "box 28"))
        return true;
      LogRows();
      Dismiss(STORE_CHILD_ERROR_CATALOG);
      return Next();
    default: return Closing(tick);
  }
}

// A text language the store does not offer: replaced while it is open,
// with the root's error text, and back when it closes.
bool ReplacesTheLanguage(unsigned tick) {
  switch (s_step) {
    case 0:
      UiLanguageSet(LANGUAGE_REFUSED, UI_LANGUAGE_TEXT);
      LogLanguage();
      Open();
      LogLanguage();
      LogMsg(1, "uihost: store text 0 %s", State(FrameGetChild(FrameGetChild(0, 0), 0)));
      return Next();
    case 1:
      if (Waiting(s_catalogs > 0, tick, "the catalog"))
        return true;
      LogRows();
      return Closes();
    default:
      if (Closing(tick))
        return true;
      LogLanguage();
      return false;
  }
}

// ---------------------------------------------------------------------------
// Buying: the system's mouse and keyboard on the store's pages.

constexpr uint32_t kProduct = 9;  // a product of the realm's catalog

void Click(FrameId frame) {
  if (!frame)
    return;
  const POINT p = UiHostScreenPoint(frame, 0.5f, 0.5f);
  UiHostMouse(0, p);
  UiHostMouse(MOUSEEVENTF_LEFTDOWN, p);
  UiHostMouse(MOUSEEVENTF_LEFTUP, p);
}

void Keys(const wchar_t* text);

// A click into a labelled edit's box, then the text typed on the keyboard.
void Type(FrameId field, const wchar_t* text) {
  Click(field ? FrameGetChild(field, 0) : 0);
  Keys(text);
}

// The text typed on the keyboard into the focus.
void Keys(const wchar_t* text) {
  // Keys of the keyboard's layout (with shift where the character needs
  // it): the edits that take input methods get them as typed keys.
  for (const wchar_t* c = text; *c; ++c) {
    const SHORT scan  = VkKeyScanW(*c);
    const bool  shift = (scan >> 8) & 1;
    INPUT       in[4] = {};
    UINT        n     = 0;
    auto key = [&](WORD vk, bool up) {
      in[n].type       = INPUT_KEYBOARD;
      in[n].ki.wVk     = vk;
      in[n].ki.wScan   = (WORD)MapVirtualKeyW(vk, MAPVK_VK_TO_VSC);
      in[n].ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
      ++n;
    };
    if (shift)
      key(VK_SHIFT, false);
    key((WORD)(scan & 0xFF), false);
    key((WORD)(scan & 0xFF), true);
    if (shift)
      key(VK_SHIFT, true);
    if (SendInput(n, in, sizeof(INPUT)) != n)
      LogMsg(2, "uihost: key input refused (%lu)", GetLastError());
  }
}

// A drop list's entry chosen as its menu reports it.
void Choose(FrameId list, uint32_t entry) {
  if (!list)
    return;
  CtlDropListSetSelection(list, entry);
  FrameNotify(list, CTL_DROPLIST_NOTIFY_SELECTED, entry, nullptr);
}

uint32_t Count(FrameId list) {
  uint32_t count = 0;
  if (list)
    FrameSendMessage(list, CTL_DROPLIST_MSG_GET_COUNT, nullptr, &count);
  return count;
}

// The entry of a country (or state) code; the count when missing.
uint32_t EntryOf(FrameId list, const wchar_t* code, bool countries) {
  const uint32_t count = Count(list);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t data = CtlDropListGetItemData(list, i);
    const wchar_t* c    = countries ? ConstCountryGetCode(data) : ConstStateGetCode(data);
    if (c && c[0] == code[0] && c[1] == code[1])
      return i;
  }
  return count;
}

bool Enabled(FrameId f) { return f && FrameIsValid(f) && FrameIsVisible(f) && FrameIsEnabledRecursive(f); }

void LogNext(int32_t code) { LogMsg(1, "uihost: store next %d %s", code, State(StoreChild(code))); }

// A page's forward button awaited, logged and pictured before its press.
bool PictureBeforeNext(int32_t code, unsigned tick, const char* what, const char* picture) {
  if (Waiting(Enabled(StoreChild(code)), tick, what))
    return true;
  // The page's art is in before its picture (the machine may be slow).
  if (!UiHostArtReady())
    return true;
  LogNext(code);
  UiHostPicture(picture, nullptr, 8);
  return Next();
}

// The confirmation page and its order line (ASCII).
void LogConfirm() {
  LogChild(STORE_CHILD_CONFIRM);
  CArray<wchar_t> text;
  if (FrameId line = FrameGetChild(StoreChild(STORE_CHILD_CONFIRM), 2))
    CtlTextGetDecodedText(line, &text);
  std::string ascii;
  for (uint32_t i = 0; i < text.Count() && text[i]; ++i)
    ascii += text[i] < 0x80 ? (char)text[i] : '?';
  LogMsg(1, "uihost: store confirm %s", ascii.c_str());
}

void AddProduct() {
  StoreCart* cart = nullptr;
  FrameBroadcastMessage(STORE_MSG_GET_CART, &cart, nullptr);
  if (cart)
    StoreCartAdd(cart, kProduct);
  LogMsg(1, "uihost: store cart %u", cart ? cart->count : 0);
}

FrameId NavButton(int32_t code) { return FrameGetChild(StoreChild(STORE_CHILD_NAV_BAR), code); }

// The navigation bar's cart list (its child 3) once its spring has slid it
// open to (nearly) its full 370 units.
bool CartListOpen() {
  const FrameId list = NavButton(3);
  MathRect      r    = {0, 0, 0, 0};
  if (list && FrameIsValid(list))
    FrameGetRect(&r, list);
  return r.y1 - r.y0 >= 368;
}

// The checkout page's panels: payment (1) and address (2).
FrameId Panel(int32_t panel, int32_t code) { return FrameGetChild(FrameGetChild(StoreChild(STORE_CHILD_CHECKOUT), panel), code); }

// The purchase road up to the checkout page: the start page, the product
// in the cart, the navigation bar's checkout pressed.
bool ToCheckout(unsigned tick, const char* startPicture) {
  switch (s_step) {
    case 0: return Opens();
    case 1:
      if (Waiting(s_catalogs > 0, tick, "the catalog"))
        return true;
      AddProduct();
      return Next();
    case 2:
      // The picture shows the cart list open and the art in.
      if (Waiting(Enabled(NavButton(1)) && CartListOpen(), tick, "the navigation bar's checkout and cart list"))
        return true;
      if (!UiHostArtReady())
        return true;
      UiHostPicture(startPicture, nullptr, 8);
      return Next();
    case 3:
      Click(NavButton(1));
      return Next();
    default: return false;
  }
}

// A card purchase: the card (option type 1) typed with its holder, the
// address typed and its country chosen, "CheckoutNext" pressed; the
// confirmation shows the order number.
bool BuysWithTheCard(unsigned tick) {
  if (s_step < 4)
    return ToCheckout(tick, "store-buy-start");
  switch (s_step) {
    case 4:
      // The options arrive with the second subtotal (the first is "not ready");
      // the card's fields show once its option is chosen.
      if (Waiting(Count(Panel(1, 18)) > 0, tick, "the payment options"))
        return true;
      Choose(Panel(1, 18), 0);
      Choose(Panel(2, 9), EntryOf(Panel(2, 9), L"FR", true));
      return Next();
    case 5:
      Type(Panel(1, 0), L"Pat Payer");
      Type(Panel(1, 1), L"4111111111111111");
      return Next();
    case 6:
      Type(Panel(1, 2), L"739");
      Type(Panel(2, 0), L"1 Rue Example");
      return Next();
    case 7:
      Type(Panel(2, 2), L"Paris");
      Type(Panel(2, 5), L"75001");
      return GoTo(10);
    case 10:
      return PictureBeforeNext(STORE_CHILD_CHECKOUT_NEXT, tick, "CheckoutNext", "store-buy-checkout");
    case 11:
      Click(StoreChild(STORE_CHILD_CHECKOUT_NEXT));
      return Next();
    case 12:
      return Await(s_purchases > 0 && Enabled(StoreChild(STORE_CHILD_CONFIRM)), tick, "the confirmation");
    case 13: {
      if (!UiHostArtReady())
        return true;
      LogConfirm();
      UiHostPicture("store-buy-confirm", nullptr, 8);
      return Next();
    }
    case 14: return Closes();
    default: return Closing(tick);
  }
}

// After a link or create: the catalog brings the checkout page, whose
// payment options come with its first complete subtotal (the picture waits
// for them).
bool CheckoutAfterwards(unsigned tick, const char* picture) {
  if (s_step == 100)
    return Await(s_catalogs > 1 && Enabled(StoreChild(STORE_CHILD_CHECKOUT)) && Count(Panel(1, 18)) > 0, tick,
                 "the checkout page and its payment options");
  if (s_step == 101) {
    if (!UiHostArtReady())
      return true;
    LogChild(STORE_CHILD_CHECKOUT);
    UiHostPicture(picture, nullptr, 8);
    return Next();
  }
  // The picture is taken at the end of the next render: the store closes
  // a step later, so that none of its closing shows in it.
  if (s_step == 102)
    return Closes();
  return Closing(tick);
}

FrameId LinkChild(int32_t code) { return FrameGetChild(StoreChild(STORE_CHILD_LINK_EXISTING), code); }

// unlinked@: the link page, an existing payment account chosen, its name and
// password typed, "LoginNext" pressed; the checkout page follows.
bool LinksTheAccount(unsigned tick) {
  if (s_step < 4)
    return ToCheckout(tick, "store-link-start");
  if (s_step >= 100)
    return CheckoutAfterwards(tick, "store-link-checkout");
  switch (s_step) {
    case 4:
      return Await(Enabled(StoreChild(STORE_CHILD_LINK_EXISTING)), tick, "the link page");
    case 5:
      // The link page's art is in before its picture (the machine may be slow).
      if (!UiHostArtReady())
        return true;
      UiHostPicture("store-link-choose", nullptr, 8);
      Click(LinkChild(1));
      return Next();
    case 6:
      Type(LinkChild(3), L"payer");
      Type(LinkChild(4), L"paypass1");
      return Next();
    case 7:
      return PictureBeforeNext(STORE_CHILD_LOGIN_NEXT, tick, "LoginNext", "store-link-login");
    default:
      Click(StoreChild(STORE_CHILD_LOGIN_NEXT));
      return GoTo(100);
  }
}

FrameId NewChild(int32_t code) { return FrameGetChild(StoreChild(STORE_CHILD_CREATE_NEW), code); }
FrameId LoginChild(int32_t code) { return FrameGetChild(StoreChild(STORE_CHILD_CREATE_LOGIN), code); }

// unlinked@: a new payment account: its details and login typed and
// chosen, "NewNext" pressed; the checkout page follows.
bool CreatesTheAccount(unsigned tick) {
  if (s_step < 4)
    return ToCheckout(tick, "store-create-start");
  if (s_step >= 100)
    return CheckoutAfterwards(tick, "store-create-checkout");
  switch (s_step) {
    case 4:
      if (Waiting(Enabled(StoreChild(STORE_CHILD_LINK_EXISTING)), tick, "the link page"))
        return true;
      Click(LinkChild(2));
      return Next();
    case 5:
      if (Waiting(Enabled(StoreChild(STORE_CHILD_BTN_NEXT)), tick, "Next"))
        return true;
      Click(StoreChild(STORE_CHILD_BTN_NEXT));
      return Next();
    case 6:
      return Await(Enabled(StoreChild(STORE_CHILD_CREATE_NEW)), tick, "the details page");
    case 7:
      Type(NewChild(8), L"Pat");
      Type(NewChild(9), L"Payer");
      Type(NewChild(10), L"1 Rue Example");
      Type(NewChild(12), L"Paris");
      Type(NewChild(13), L"75001");
      return Next();
    case 8:
      Type(NewChild(15), L"+33 1 23 45 67 89");
      Type(NewChild(16), L"new@payer.example");
      Choose(NewChild(1), EntryOf(NewChild(1), L"FR", true));
      Choose(NewChild(2), 3);
      Choose(NewChild(3), 4);
      Choose(NewChild(4), 90);
      return Next();
    case 9:
      return PictureBeforeNext(STORE_CHILD_BTN_NEXT, tick, "Next after the details", "store-create-details");
    case 10:
      Click(StoreChild(STORE_CHILD_BTN_NEXT));
      return Next();
    case 11:
      return Await(Enabled(StoreChild(STORE_CHILD_CREATE_LOGIN)), tick, "the login page");
    case 12:
      Type(LoginChild(2), L"newpayer");
      Type(LoginChild(3), L"paypass1");
      Type(LoginChild(4), L"paypass1");
      Type(LoginChild(5), L"First pet?");
      Type(LoginChild(6), L"Rex");
      return Next();
    case 13:
      return PictureBeforeNext(STORE_CHILD_NEW_NEXT, tick, "NewNext", "store-create-login");
    default:
      Click(StoreChild(STORE_CHILD_NEW_NEXT));
      return GoTo(100);
  }
}

// ---------------------------------------------------------------------------
// Browsing: the promotion page, a product's details, the skill list and the
// phone payment of a direct purchase.

constexpr uint32_t kSkillPack = 29, kKind1 = 8, kKind0 = 3, kPhoneProduct = 37;

FrameId ShopChild(int32_t code) { return FrameGetChild(StoreChild(STORE_CHILD_STORE), code); }
// The details page that holds the shown product (faded in).
FrameId ShownDetails() {
  for (int32_t code : {1, 2})
    if (FrameId page = ShopChild(code))
      if (FrameGetOpacity(page) > 0.99f)
        return page;
  return 0;
}

void ShowProduct(uint32_t product) {
  const ConstStoreProduct* row = ConstStoreFindProduct(product);
  uint32_t                 category = row ? row->category : 0;
  FrameBroadcastMessage(STORE_MSG_SHOW_CATEGORY, &category, nullptr);
  FrameBroadcastMessage(STORE_MSG_SELECT_PRODUCT, &product, nullptr);
}

FrameId Phone() { return StoreChild(STORE_CHILD_PHONE); }
// The entry page of a method once it has flown in.
bool EntryIn(int32_t code) {
  const FrameId entry = FrameGetChild(Phone(), code);
  MathRect      r = {0, 0, 0, 0}, p = {0, 0, 0, 0};
  if (!entry || !Enabled(entry))
    return false;
  FrameGetRect(&r, entry);
  FrameGetClientRect(&p, Phone());
  return std::abs((r.y0 - p.y0) - ((p.y1 - p.y0) - (r.y1 - r.y0)) / 2) < 1;
}

uint32_t SkillRows() {
  FrameId popup = FrameGetChild(ShownDetails(), 9), items = 0;
  if (FrameId view = FrameGetChild(popup, 0))
    FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &items);
  uint32_t named = 0;
  for (int32_t code = 0; items && code < 200; ++code)
    if (FrameId item = FrameGetChild(items, code)) {
      CArray<wchar_t> text;
      if (FrameId half = FrameGetChild(item, 0))
        CtlTextGetDecodedText(half, &text);
      named += text.Count() > 1 ? 1 : 0;
    }
  return named;
}

// The background scene's clear colour glides to a new theme over seconds
// on the real clock: pictures wait three seconds in their step, so that
// the colour has (nearly) settled, counted from when the page is there
// (a dialog closing before it dims the screen for a moment).
bool Settling(unsigned tick) {
  if (!s_settleTick)
    s_settleTick = tick;
  return tick - s_settleTick < 6;
}

bool PictureOfDetails(unsigned tick, const char* picture) {
  if (Waiting(ShownDetails() != 0, tick, "the details page"))
    return true;
  if (Settling(tick) || !UiHostArtReady())
    return true;
  UiHostPicture(picture, nullptr, 8);
  return Next();
}

bool Browses(unsigned tick) {
  switch (s_step) {
    case 0: return Opens();
    case 1:
      if (Waiting(s_catalogs > 0 && Enabled(StoreChild(STORE_CHILD_START_PAGE)), tick, "the catalog"))
        return true;
      FrameBroadcastMessage(STORE_MSG_SHOW_PROMO, nullptr, nullptr);
      return Next();
    case 2:
      if (Waiting(Enabled(StoreChild(STORE_CHILD_PROMO)), tick, "the promotion page"))
        return true;
      if (Settling(tick) || !UiHostArtReady())
        return true;
      LogChild(STORE_CHILD_PROMO);
      UiHostPicture("store-browse-promo", nullptr, 8);
      return Next();
    case 3:
      Click(FrameGetChild(StoreChild(STORE_CHILD_PROMO), 5));
      return Next();
    case 4:
      if (Waiting(Enabled(StoreChild(STORE_CHILD_START_PAGE)), tick, "the start page after the promotion"))
        return true;
      LogMsg(1, "uihost: store promo left");
      ShowProduct(kSkillPack);
      return Next();
    case 5: return PictureOfDetails(tick, "store-browse-details3");
    case 6:
      Click(FrameGetChild(ShownDetails(), 8));
      return Next();
    case 7:
      if (Waiting(SkillRows() > 0 && FrameIsShown(FrameGetChild(ShownDetails(), 9)), tick, "the skill list"))
        return true;
      if (Settling(tick) || !UiHostArtReady())
        return true;
      LogMsg(1, "uihost: store skills %u", SkillRows());
      UiHostPicture("store-browse-skills", nullptr, 8);
      return Next();
    case 8:
      ShowProduct(kKind1);
      return Next();
    case 9: return PictureOfDetails(tick, "store-browse-details1");
    case 10:
      ShowProduct(kKind0);
      return Next();
    case 11: return PictureOfDetails(tick, "store-browse-details0");
    case 12: return Closes();
    default: return Closing(tick);
  }
}

// A direct purchase through the phone page: method 1's price at once,
// then method 0's, a number typed and submitted; the confirmation.
bool PaysByPhone(unsigned tick) {
  switch (s_step) {
    case 0: return Opens();
    case 1:
      if (Waiting(s_catalogs > 0 && Enabled(StoreChild(STORE_CHILD_START_PAGE)), tick, "the catalog"))
        return true;
    {
      StoreCart* cart = nullptr;
      FrameBroadcastMessage(STORE_MSG_GET_CART, &cart, nullptr);
      if (cart)
        StoreCartSetDirectProduct(cart, kPhoneProduct);
      return GoTo(13);
    }
    case 13:
      // Method 1's price is asked at once (the cart lists no product); the
      // realm answers from "GB" first.
      if (Waiting(EntryIn(3), tick, "method 1's entry page"))
        return true;
      if (Settling(tick) || !UiHostArtReady())
        return true;
      LogMsg(1, "uihost: store phone 1 %s", Enabled(FrameGetChild(FrameGetChild(Phone(), 3), 4)) ? "strip" : "-");
      UiHostPicture("store-phone-1", nullptr, 8);
      return Next();
    case 14:
      // After the picture (taken at the end of a later frame): method 0, as
      // its tile would choose it.
      if (Settling(tick))
        return true;
      FrameNotify(FrameGetChild(Phone(), 0), 7, 0, nullptr);
      return Next();
    case 15:
      if (Waiting(EntryIn(2), tick, "method 0's entry page"))
        return true;
      if (Settling(tick) || !UiHostArtReady())
        return true;
      LogMsg(1, "uihost: store phone 0 %s", Enabled(FrameGetChild(FrameGetChild(Phone(), 2), 4)) ? "strip" : "-");
      UiHostPicture("store-phone-0", nullptr, 8);
      return Next();
    case 16:
      if (Settling(tick))
        return true;
      Click(FrameGetChild(FrameGetChild(Phone(), 2), 6));
      Keys(L"07700900123");
      return Next();
    case 17: {
      FrameId submit = FrameGetChild(FrameGetChild(Phone(), 2), 0);
      if (Waiting(Enabled(submit), tick, "the phone page's submit"))
        return true;
      Click(submit);
      return Next();
    }
    case 18:
      return Await(s_purchases > 0 && Enabled(StoreChild(STORE_CHILD_CONFIRM)), tick, "the confirmation");
    case 19:
      LogConfirm();
      return Next();
    case 20: return Closes();
    default: return Closing(tick);
  }
}

struct Case {
  const char*    name;
  const wchar_t* account;
  bool (*step)(unsigned tick);
};
const Case kCases[] = {
    {"store-open", L"store@realm.example", ShowsTheStartPage},
    {"store-unlinked", L"unlinked@realm.example", ShowsTheStartPage},
    {"store-cancel", L"store@realm.example", CancelsTheWait},
    {"store-error", L"storeerr@realm.example", FailsAndCloses},
    {"store-language", L"store@realm.example", ReplacesTheLanguage},
    {"store-buy", L"store@realm.example", BuysWithTheCard},
    {"store-link", L"unlinked@realm.example", LinksTheAccount},
    {"store-create", L"unlinked@realm.example", CreatesTheAccount},
    {"store-browse", L"store@realm.example", Browses},
    {"store-phone", L"store@realm.example", PaysByPhone},
};
const Case* s_case;

}  // namespace

UiHostCaseStep UiHostStoreCase(const char* name, unsigned tick) {
  if (strncmp(name, "store-", 6))
    return UIHOST_CASE_NOT_MINE;
  if (tick < 4)
    return UIHOST_CASE_GOES_ON;
  if (tick == 4) {
    s_name = name;
    for (const Case& c : kCases)
      if (s_name == c.name)
        s_case = &c;
    if (!s_case) {
      LogMsg(1, "uihost: no store case %s", name);
      return UIHOST_CASE_DONE;
    }
    if (FrameId watch = FrameCreate(FrameGetChild(0, 0), 0, 102, WatchProc, 0, L"UiHostStore"))
      FrameRegisterMessage(watch, FRAME_MSG_APP);
    UiHostPointerKeep();
    GcApiLogin(s_case->account, L"secret", nullptr);
    return UIHOST_CASE_GOES_ON;
  }
  if (tick >= TICKS_MAX || s_step >= 1000) {
    LogMsg(1, "uihost: case ended by its timer");
    UiHostPointerRestore();
    return UIHOST_CASE_DONE;
  }
  if (!s_loggedIn)
    return UIHOST_CASE_GOES_ON;
  if (s_case->step(tick))
    return UIHOST_CASE_GOES_ON;
  LogMsg(1, "uihost: case done");
  UiHostPointerRestore();
  return UIHOST_CASE_DONE;
}
