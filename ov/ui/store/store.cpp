// The store window: the game root's child 4. A wizard of 21 rows over 11
// states; it opens the store at the authentication server, loads the
// catalog, keeps the cart and hears every reply as an application record.
#include "ov/ui/store/store.h"

#include <algorithm>
#include <cstring>

#include "base/rtl/log.h"
#include "engine/sound/snd.h"
#include "engine/text/text.h"
#include "ov/net/cli/gcsession.h"
#include "ov/net/cli/gcstore.h"
#include "engine/controls/controls.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictlinstance.h"
#include "ov/ui/dialog/uidlg.h"
#include "ov/ui/store/storeart.h"
#include "ov/ui/store/storebuy.h"
#include "ov/ui/store/storectl.h"
#include "engine/dialog/dlgmsg.h"
#include "ov/ui/store/storecart.h"
#include "ov/ui/store/storescene.h"
#include "ov/ui/store/storestate.h"
#include "ov/ui/uierror.h"
#include "ov/ui/uirect.h"
#include "ov/ui/uiinterfacestate.h"
#include "ov/lang/lang.h"
#include "ov/ui/uilang.h"

namespace {

constexpr uint32_t STORE_STYLE_CLASS = 0x80;
constexpr uint32_t UI_MSG_CLOSE_STORE = 0x1000009B;
constexpr float    FADE_SECONDS       = 0.25f;
constexpr uint32_t STORE_TEXT_LANGUAGE_REFUSED = 40930;
// The music mode the store's themes set, and the music it leaves behind.
constexpr uint32_t STORE_MUSIC_MODE  = 4;
constexpr uint32_t STORE_MUSIC_CLOSE = 0xF1145736;

// The index is also the child code: Show creates row N as child N with kRowProcs[N]. The order
// must therefore match the STORE_CHILD codes and the table behind StoreRowGet. Several rows share
// a wizard button procedure, and only their child code tells them apart in OnChildNotify.
const FrameProc kRowProcs[STORE_ROWS] = {
    StoreBtnCancelProc,    UiWizardBtnNextProc,   UiWizardBtnPrevProc, UiWizardBtnPrevProc, StoreCategoriesProc,
    StoreCheckoutProc,     StoreBtnCheckoutNextProc, StoreConfirmProc,  StoreCreateLoginProc, StoreCreateNewProc,
    UiWizardBtnNextProc,   StoreLinkExistingProc, UiWizardBtnNextProc, StoreLogoProc,       StorePhoneProc,
    StorePromoProc,        StoreNavBarProc,       StoreStartPageProc,  StoreShopProc,       StoreTopBarProc,
    StoreWarningProc,
};

// Each kind of refused server record is logged once.
void LogOnce(bool* logged, const char* what, uint32_t value) {
  // The flag belongs to the caller, so only the first value is logged. Uses that share a flag also
  // share that one line, as the short store and purchase replies do.
  if (*logged)
    return;
  *logged = true;
  LogMsg(1, "Store: %s (%u) refused", what, value);
}

// Reads four bytes unconditionally, so the caller checks the length first. The copy avoids any
// demand on the alignment of the record's data.
uint32_t Word(const FrameAppRecord* r) {
  uint32_t v = 0;
  memcpy(&v, r->data, 4);
  return v;
}

// The window as a small state machine. m_state holds the page with its back and next states,
// requests go out through GcApi and StoreSend calls, and replies come back through OnAppRecord.
// Show then makes the child frames match the state. Child pages report by OnChildNotify, other
// frames by the STORE_MSG messages.
class CStore : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord* create) override {
    StoreCartInit(&m_cart);
    // Without a create record the argument and promo flag stay zero and the cart keeps what
    // StoreCartInit gave it.
    if (const StoreCreateRecord* r = reinterpret_cast<const StoreCreateRecord*>(create ? create->createParam : 0)) {
      m_openArgument = r->openArgument;
      StoreCartSetOpenFlags(&m_cart, r->openFlags);
      m_promoFlag = r->promoFlag;
    }
    for (uint32_t msg : {61u, 64u, 66u, 67u, UI_MSG_CLOSE_STORE})
      FrameRegisterMessage(m_frame, msg);
    for (uint32_t msg : {STORE_MSG_ADDED, STORE_MSG_SHOW_CATEGORY, STORE_MSG_GET_CART, STORE_MSG_GET_SHOP_PAGE,
                         STORE_MSG_SELECT_PRODUCT, STORE_MSG_DIRECT_PURCHASE, STORE_MSG_PHONE_SUBMITTED,
                         STORE_MSG_REMOVED, STORE_MSG_SHOW_PROMO, STORE_MSG_QUANTITY})
      FrameRegisterMessage(m_frame, msg);
    m_scene.Create();
    // No page is made here. The first one appears when a catalog arrives and GoTo finds m_shown
    // still false.
    RequestOpen();
    CheckLanguage();
  }

  void OnDestroy() override {
    m_scene.Destroy();
    SndMusicSetMode(STORE_MUSIC_MODE, STORE_MUSIC_CLOSE);
    UiLanguageApplyPending();
    StoreArtClear();
    GcApiStoreClose();
  }

  // The product region follows the text language.
  void OnScaleChanged(FrameScaleChangedRecord*) override { StoreCartApplyRegion(&m_cart, Region()); }

  // The art of the categories shown, on every render step.
  void PrefetchArt() {
    // The start page needs both categories. A shop page needs only its own, whose number is the
    // state's distance from STORE_STATE_STORE_START. Other states fetch nothing.
    const uint32_t state = m_state.GetState();
    if (state == STORE_STATE_START_PAGE) {
      for (uint32_t c = 0; c < 2; ++c)
        StoreArtPrefetchCategory(ConstStoreFindCategory(c), Region());
    } else if (IsShop(state)) {
      StoreArtPrefetchCategory(ConstStoreFindCategory(state - STORE_STATE_STORE_START), Region());
    }
  }

  void OnAppRecord(FrameAppRecord* r) override {
    // A length without data is dropped here, so the handlers may copy whenever bytes is not zero.
    // An empty record still passes and is judged by each handler.
    if (!r->data && r->bytes)
      return;
    switch (r->code) {
      case GC_RECORD_STORE: OnOpenReply(r); break;
      case GC_RECORD_CATALOG: OnCatalog(r); break;
      // Card and phone purchases end in the same handler, which takes down the same wait dialog.
      case GC_RECORD_CHECKOUT:
      case GC_RECORD_PHONE_CHECKOUT: OnPurchaseReply(r); break;
      default: break;
    }
  }

  // A notifyId has meaning only together with its child code: 6 is Back from the cancel button but
  // Close from the confirmation page. The state is read once, before any case changes it.
  void OnChildNotify(FrameNotifyRecord* n) override {
    const uint32_t state = m_state.GetState();
    switch (n->childCode) {
      case STORE_CHILD_BTN_CANCEL:
      case STORE_CHILD_BTN_PREV:
        if (n->notifyId == 6)
          Back();
        break;
      case STORE_CHILD_BTN_NEXT:
        if (n->notifyId == 6)
          Forward();
        break;
      case STORE_CHILD_BTN_SHOP_PREV:
        if (n->notifyId == 6)
          GoTo(STORE_STATE_START_PAGE);
        break;
      case STORE_CHILD_CONFIRM:
        if (n->notifyId == 6)
          Close();
        else if (n->notifyId == 7)
          ContinueShopping();
        break;
      case STORE_CHILD_LOGO:
      case STORE_CHILD_PROMO:
        if (n->notifyId == 6)
          LeavePromo();
        break;
      case STORE_CHILD_STORE:
        // The shop page passes a rectangle to be filled in, so data is an output here.
        if (n->notifyId == 6 && n->data)
          CartSlot(static_cast<MathRect*>(n->data));
        break;
      case STORE_CHILD_PHONE:
        if (n->notifyId == 6) {
          // A failed price reply: back, and the error box for its record.
          Back();
          if (!Valid())
            return;
          // The window stays disabled under the box until the box reports 6 as
          // STORE_CHILD_ERROR_PHONE. In this notification value is the byte count of data, so it
          // counts as zero when data is null.
          FrameEnable(m_frame, false);
          UiErrorCreateBox(m_frame, STORE_CHILD_ERROR_PHONE, GC_RECORD_PHONE_PRICE, n->data, n->data ? n->value : 0);
        }
        break;
      case STORE_CHILD_ERROR_PHONE:
        if (n->notifyId == 6)
          FrameEnable(m_frame, true);
        break;
      case STORE_CHILD_NAV_BAR:
        if (n->notifyId == 70)
          Checkout();
        else if (n->notifyId == 71) {
          // Only a cart with something in it is worth a question; with an empty one the same
          // button closes the store.
          if (m_cart.count)
            AskEmptyCart();
          else
            Close();
        }
        break;
      case STORE_CHILD_EMPTY_CART_BOX:
        if (n->notifyId == 11) {
          StoreCartClear(&m_cart);
          if (!Valid())
            return;
          // The bar is told after the cart has been emptied, so whatever it reads from the cart is
          // already the new content.
          if (FrameId bar = FrameGetChild(m_frame, STORE_CHILD_NAV_BAR))
            FrameSendMessage(bar, 72, nullptr, nullptr);
        }
        break;
      case STORE_CHILD_NET_CANCEL:
        if (n->notifyId == 7)
          Close();
        break;
      case STORE_CHILD_TIMEOUT_BOX:
        if (n->notifyId == 10)
          Close();
        break;
      case STORE_CHILD_ERROR_OPEN:
        // One box serves the open, link and create requests, so the state decides which of them 7
        // repeats. Giving up with 6 closes the store on the two link pages; elsewhere it hands the
        // page back.
        if (n->notifyId == 6) {
          if (state == STORE_STATE_LINK_CHOOSE || state == STORE_STATE_LINK_LOGIN)
            Close();
          else
            FrameEnable(m_frame, true);
        } else if (n->notifyId == 7) {
          if (state == STORE_STATE_LINK_CHOOSE)
            RequestOpen();
          else if (state == STORE_STATE_LINK_LOGIN)
            RequestLink();
          else if (state == STORE_STATE_CREATE_LOGIN)
            RequestCreateAccount();
        }
        break;
      case STORE_CHILD_ERROR_CATALOG:
        if (n->notifyId == 6)
          Close();
        else if (n->notifyId == 7)
          RequestCatalog(m_accountState == 2);
        break;
      case STORE_CHILD_ERROR_PURCHASE:
        if (n->notifyId == 6)
          FrameEnable(m_frame, true);
        else if (n->notifyId == 7)
          RequestPurchase();
        break;
      case STORE_CHILD_CHECKOUT:
        // Pages stay alive while hidden, so a late report must not change the next state of
        // another page.
        if (state != STORE_STATE_CHECKOUT)
          break;
        if (n->notifyId == 6)
          SetNext(n->value ? STORE_STATES : CUiInterfaceState::NONE);
        else if (n->notifyId == 7)
          CheckoutTimedOut();
        break;
      case STORE_CHILD_CREATE_LOGIN:
        if (n->notifyId == 6 && state == STORE_STATE_CREATE_LOGIN)
          SetNext(n->value ? STORE_STATES : CUiInterfaceState::NONE);
        break;
      case STORE_CHILD_CREATE_NEW:
        if (n->notifyId == 6 && state == STORE_STATE_CREATE_NEW)
          SetNext(n->value ? STORE_STATE_CREATE_LOGIN : CUiInterfaceState::NONE);
        break;
      case STORE_CHILD_NEW_NEXT:
        if (n->notifyId == 6) {
          // This button does not change the page. The page moves on when the reply leads to a new
          // catalog and OnCatalog picks the target.
          RequestCreateAccount();
          StorePlayClick();
        }
        break;
      case STORE_CHILD_LOGIN_NEXT:
        if (n->notifyId == 6) {
          RequestLink();
          StorePlayClick();
        }
        break;
      case STORE_CHILD_LINK_EXISTING:
        // The page also reports while hidden (its password cleared from
        // the shop pages): only its own states follow it.
        if (state != STORE_STATE_LINK_CHOOSE && state != STORE_STATE_LINK_LOGIN)
          break;
        if (n->notifyId == 6) {
          // The answer is kept because a later 7 with a nonzero value returns to the login state
          // without saying whether the fields are complete.
          m_linkReady = n->value ? 1 : 0;
          GoTo(STORE_STATE_LINK_LOGIN);
          if (Valid())
            SetNext(m_linkReady ? STORE_STATES : CUiInterfaceState::NONE);
        } else if (n->notifyId == 7 && n->value == 0) {
          GoTo(STORE_STATE_LINK_CHOOSE);
          if (Valid())
            SetNext(STORE_STATE_CREATE_NEW);
        } else if (n->notifyId == 7) {
          GoTo(STORE_STATE_LINK_LOGIN);
          if (Valid())
            SetNext(m_linkReady ? STORE_STATES : CUiInterfaceState::NONE);
        }
        break;
      case STORE_CHILD_CHECKOUT_NEXT:
        if (n->notifyId == 6) {
          RequestPurchase();
          StorePlayClick();
        }
        break;
      case STORE_CHILD_ERROR_RESULT11:
        // Before the first catalog the store has no page to go on with, and
        // no catalog is asked after this box: it closes.
        if (n->notifyId == 6) {
          if (m_shown)
            FrameEnable(m_frame, true);
          else
            Close();
        }
        break;
      default: break;
    }
  }

  // Store messages, answered for the window's procedure.
  int OnStoreMessage(uint32_t msgId, void* data) {
    // Returning 1 ends the message in StoreProc; 0 lets it go on to UiCtlInstanceProc.
    switch (msgId) {
      case STORE_MSG_ADDED:
      case STORE_MSG_REMOVED:
      case STORE_MSG_QUANTITY: UpdateCheckoutAvailability(); return 1;
      case STORE_MSG_GET_CART:
        // The caller gets a pointer to the live cart, not a copy. It belongs to the window and
        // must not be kept past it.
        if (data)
          *static_cast<StoreCart**>(data) = &m_cart;
        return 1;
      case STORE_MSG_GET_SHOP_PAGE: {
        const uint32_t state = m_state.GetState();
        // Outside the shop the caller's variable is left untouched although the message counts as
        // answered, so a caller should set it beforehand. In the first shop state the answer is 0.
        if (state < STORE_STATE_STORE_START || state > STORE_STATE_STORE_LAST) {
          LogOnce(&m_loggedShopPage, "shop page asked outside the shop in state", state);
          return 1;
        }
        if (data)
          *static_cast<uint32_t*>(data) = state - STORE_STATE_STORE_START;
        return 1;
      }
      case STORE_MSG_SELECT_PRODUCT:
        if (data) {
          m_themeProduct = *static_cast<const uint32_t*>(data);
          ApplyTheme();
        }
        return 1;
      case STORE_MSG_SHOW_CATEGORY: {
        // Missing data reads as 2, which the range test below refuses like any other unknown
        // category.
        const uint32_t category = data ? *static_cast<const uint32_t*>(data) : 2;
        if (category > 1) {
          LogOnce(&m_loggedCategory, "shop category", category);
          return 1;
        }
        // GoTo replaces the current state. Stepping back to the page under the promotion first
        // makes the shop take that page's place, not the promotion's.
        if (m_state.GetState() == STORE_STATE_PROMO && m_state.GetPrevState() < STORE_STATES)
          m_state.SetState(m_state.GetPrevState());
        GoTo(STORE_STATE_STORE_START + category);
        if (!Valid())
          return 1;
        UpdateCheckoutAvailability();
        if (!Valid())
          return 1;
        uint32_t shown = category;
        FrameBroadcastMessage(STORE_MSG_CATEGORY_SHOWN, &shown, nullptr);
        return 1;
      }
      case STORE_MSG_SHOW_PROMO:
        m_state.SetState(STORE_STATE_PROMO);
        // The way back from the promotion is set to the start page, whatever page was open before.
        // LeavePromo and Back both follow it.
        m_state.SetPrevState(STORE_STATE_PROMO, STORE_STATE_START_PAGE);
        Show();
        return 1;
      case STORE_MSG_DIRECT_PURCHASE: DirectPurchase(); return 1;
      case STORE_MSG_PHONE_SUBMITTED:
        FrameEnable(m_frame, false);
        // This wait dialog is removed by OnPurchaseReply, which also receives the phone checkout
        // record.
        WaitDialog(STORE_CHILD_PURCHASE_WAIT, 0x30);
        return 1;
      default: return 0;
    }
  }

  void Close() {
    // Buttons, boxes and UI_MSG_CLOSE_STORE can all lead here, and the window lives on for the
    // quarter second of its fade. The flag keeps a second call from restarting the fade or
    // notifying the parent twice.
    if (m_closing)
      return;
    m_closing = true;
    FrameEnable(m_frame, false);
    FrameFadeOpacity(m_frame, 1, 0, FADE_SECONDS, FRAME_FADE_DESTROY);
    FrameNotify(m_frame, 6, 0, nullptr);
  }

  const StoreCart& Cart() const { return m_cart; }

 private:
  // Sending, broadcasting and showing run other frames' code, which may close this window. Callers
  // test this after such a call and return at once when it fails.
  bool Valid() const { return FrameIsValid(m_frame); }
  static uint32_t Region() { return ConstStoreGetRegion(GcApiGetHomeTerritory(), UiLanguageGet(0)); }

  // A text language the store does not offer is replaced while it is open
  // and said so on the root.
  void CheckLanguage() {
    // The language is read before the replacement, so the message names the refused one. Any other
    // reason for refusal replaces the language without a message.
    const uint32_t language = UiLanguageGetPrimary(0);
    uint32_t       reason   = 0;
    if (UiLanguageIsAllowed(language, 0, &reason))
      return;
    UiLanguageApplyCurrent();
    if (reason != UI_LANGUAGE_NOT_IN_STORE)
      return;
    const FrameId root = FrameGetChild(0, 0);
    if (!root)
      return;
    const wchar_t* name = TextEncode(LangGetNameText(language));
    UiErrorCreateText(root, 0, TextEncodeF(STORE_TEXT_LANGUAGE_REFUSED, TEXT_PARAM_SEG1, name, 0),
                      false, false);
  }

  void RequestOpen() {
    // A retry comes through here too, so a dialog left from the last attempt goes first. The
    // dialog's 7 closes the store, and OnOpenReply takes it down.
    if (FrameId old = FrameGetChild(m_frame, STORE_CHILD_NET_CANCEL))
      FrameDestroy(old);
    FrameCreate(m_frame, 0, STORE_CHILD_NET_CANCEL, DlgNetCancelProc, 0, nullptr);
    GcApiStoreOpen(m_openArgument);
  }

  // The linked catalog and the one of an account without a payment account.
  void RequestCatalog(bool linked) {
    if (linked)
      GcApiStoreGetCatalog();
    else
      GcApiStoreGetCatalogAlt();
  }

  void WaitDialog(int32_t code, uint32_t styles) {
    // A code has one dialog at a time, so an old one is replaced. Callers disable the window
    // themselves before the wait, and the handling of the reply enables it again.
    if (FrameId old = FrameGetChild(m_frame, code))
      FrameDestroy(old);
    FrameId dialog = FrameCreate(m_frame, styles, code, CtlTextProc, (uintptr_t)TextEncode(41250), nullptr);
    if (dialog)
      FrameSubclass(dialog, UiCtlDlgProc, 0);
  }

  void ErrorBox(int32_t code, uint32_t kind, const FrameAppRecord* r) {
    // The window stays disabled until the box reports. The code given here picks the case in
    // OnChildNotify that enables it, retries or closes.
    FrameEnable(m_frame, false);
    UiErrorCreateBox(m_frame, code, kind, r ? r->data : nullptr, r ? r->bytes : 0);
  }

  void DestroyChild(int32_t code) {
    if (FrameId child = FrameGetChild(m_frame, code))
      FrameDestroy(child);
  }

  void OnOpenReply(const FrameAppRecord* r) {
    if (r->bytes < 4) {
      LogOnce(&m_loggedShort, "short store reply of bytes", r->bytes);
      return;
    }
    DestroyChild(STORE_CHILD_NET_CANCEL);
    DestroyChild(STORE_CHILD_ACCOUNT_WAIT);
    switch (StoreOpenReplyAction(Word(r))) {
      case STORE_OPEN_CATALOG:
        RequestCatalog(true);
        // State 1 means a link or create request led to this reply. It is kept until the catalog
        // arrives, because OnCatalog uses it to go on to payment instead of the start page.
        if (m_accountState != 1)
          m_accountState = 2;
        break;
      case STORE_OPEN_CATALOG_UNLINKED:
        RequestCatalog(false);
        m_accountState = 0;
        break;
      case STORE_OPEN_ERROR_RESULT11: ErrorBox(STORE_CHILD_ERROR_RESULT11, GC_RECORD_STORE, r); break;
      case STORE_OPEN_ERROR: ErrorBox(STORE_CHILD_ERROR_OPEN, GC_RECORD_STORE, r); break;
    }
  }

  void OnCatalog(const FrameAppRecord* r) {
    // Shorter records read as zero past their end.
    StoreCatalogMsg* msg = new StoreCatalogMsg();
    // A longer record is cut at the size of the message; a shorter one leaves the rest zero.
    if (r->bytes)
      memcpy(msg, r->data, r->bytes < sizeof(*msg) ? r->bytes : sizeof(*msg));
    // A success must carry at least 16 bytes and pass the check. A 12-byte record with result 0,
    // for example, gets a nonzero result and takes the same path as a refusal by the server.
    if (msg->result == 0 && (r->bytes < 16 || !StoreCatalogIsValid(msg))) {
      LogMsg(1, "Store: catalog refused: %u bytes, currency %u, discount %u, %u items", r->bytes, msg->currency,
             msg->discount, msg->itemCount);
      msg->result = 0xFFFFFFFFu;
    }
    if (msg->result != 0) {
      delete msg;
      ErrorBox(STORE_CHILD_ERROR_CATALOG, GC_RECORD_CATALOG, r);
      return;
    }
    // The message is freed on the next line, so the cart must not keep pointers into it.
    StoreCartOnCatalog(&m_cart, msg);
    delete msg;
    if (m_accountState == 1) {
      // The customer was on the way to pay when the account pages came up, so the catalog leads to
      // the page first asked for. Setting the start page as previous keeps Back from returning to
      // the account pages.
      const uint32_t target = m_directPurchase ? STORE_STATE_PHONE_PAYMENT : STORE_STATE_CHECKOUT;
      GoTo(target);
      m_state.SetPrevState(target, STORE_STATE_START_PAGE);
      m_accountState = 2;
    } else {
      GoTo(STORE_STATE_START_PAGE);
    }
    if (!Valid())
      return;
    if (m_promoFlag == 1) {
      // Cleared before the broadcast, so a later catalog, such as the one after linking, does not
      // open the promotion again. The window hears its own broadcast in OnStoreMessage.
      m_promoFlag = 0;
      FrameBroadcastMessage(STORE_MSG_SHOW_PROMO, nullptr, nullptr);
      if (!Valid())
        return;
    }
    FrameEnable(m_frame, true);
    UpdateCheckoutAvailability();
  }

  void OnPurchaseReply(const FrameAppRecord* r) {
    StorePurchaseReply reply = {};
    if (r->bytes)
      memcpy(&reply, r->data, r->bytes < sizeof(reply) ? r->bytes : sizeof(reply));
    // A short reply never counts as a success. With 4 bytes and result 0 the result becomes
    // 0xFFFFFFFF; a nonzero result that did arrive is kept.
    if (r->bytes < sizeof(reply)) {
      LogOnce(&m_loggedShort, "short purchase reply of bytes", r->bytes);
      reply.result = reply.result ? reply.result : 0xFFFFFFFFu;
    }
    DestroyChild(STORE_CHILD_PURCHASE_WAIT);
    bool success = false;
    if (reply.result != 0) {
      ErrorBox(STORE_CHILD_ERROR_PURCHASE, GC_RECORD_CHECKOUT, r);
    } else {
      // A purchase in an unknown currency succeeded all the same; only its
      // amounts cannot be shown.
      const bool known = StorePurchaseCurrencyIsValid(&reply);
      if (!known)
        LogMsg(1, "Store: purchase reply in currency %u, amounts not shown", reply.currency);
      // Show, called from here, creates the confirmation page if needed, so the page exists when
      // message 70 brings it the amounts below.
      GoTo(STORE_STATE_CONFIRM);
      if (!Valid())
        return;
      SetNext(STORE_STATES);
      if (known)
        if (FrameId confirm = FrameGetChild(m_frame, STORE_CHILD_CONFIRM))
          FrameSendMessage(confirm, 70, &reply, nullptr);
      if (!Valid())
        return;
      StoreCartOnPurchaseReply(&m_cart, &reply);
      FrameEnable(m_frame, true);
      success = true;
    }
    // Sent after failures as well, with 0, so listeners learn of either outcome.
    uint32_t done = success ? 1 : 0;
    FrameBroadcastMessage(STORE_MSG_PURCHASE_DONE, &done, nullptr);
  }

  // The navigation bar's cart slot in the shop page's coordinates: where
  // the flying product picture ends.
  void CartSlot(MathRect* out) {
    *out          = MathRect{0, 0, 0, 0};
    // The result was zeroed first, so a missing bar or shop page gives an empty rectangle.
    FrameId bar   = FrameGetChild(m_frame, STORE_CHILD_NAV_BAR);
    FrameId shop  = FrameGetChild(m_frame, STORE_CHILD_STORE);
    MathRect slot = {0, 0, 0, 0};
    if (!bar || !shop)
      return;
    FrameSendMessage(bar, 71, nullptr, &slot);
    if (!Valid())
      return;
    // The bar answers the screen's rectangle of its slot.
    MathRect client = {0, 0, 0, 0};
    // Subtracting the page's origin turns screen into page coordinates. A slot from 500, 20 to
    // 540, 60 with the page at 100, 50 becomes position 400, -30 and size 40 by 40.
    FrameGetClientRect(&client, shop);
    *out = RectFromPosSize(FramePoint{slot.x0 - client.x0, slot.y0 - client.y0},
                           FramePoint{slot.x1 - slot.x0, slot.y1 - slot.y0});
  }

  void AskEmptyCart() {
    // The answer arrives as 11 from this child and empties the cart; no other answer is acted on.
    DestroyChild(STORE_CHILD_EMPTY_CART_BOX);
    FrameId box = FrameCreate(m_frame, 0x89000, STORE_CHILD_EMPTY_CART_BOX, UiCtlMessageDialogProc, 0, nullptr);
    if (!box)
      return;
    FrameSubclass(box, UiCtlDlgProc, 0);
    FrameSendMessage(box, 72, (void*)TextEncode(38537), nullptr);
    FrameSendMessage(box, 77, (void*)TextEncode(25), nullptr);
    FrameSendMessage(box, 73, (void*)TextEncode(26), nullptr);
  }

  void ContinueShopping() {
    StoreCartClear(&m_cart);
    if (!Valid())
      return;
    m_state.SetState(STORE_STATE_START_PAGE);
    // The confirmation page left STORE_STATES as the next state. It is reset before Show, which
    // derives the buttons from both the state and the next state.
    m_state.SetNextState(CUiInterfaceState::NONE);
    Show();
    if (FrameId shop = FrameGetChild(m_frame, STORE_CHILD_STORE))
      FrameSendMessage(shop, 70, nullptr, nullptr);
  }

  void DirectPurchase() {
    // Remembered across the account pages: when the catalog arrives after linking, OnCatalog goes
    // to the phone page instead of the checkout.
    m_directPurchase    = 1;
    const uint32_t target = m_accountState == 2 ? STORE_STATE_PHONE_PAYMENT : STORE_STATE_LINK_CHOOSE;
    if (target == STORE_STATE_LINK_CHOOSE)
      ClearLink();
    if (m_state.GetState() == target)
      return;
    SetNext(target);
    Forward();
  }

  // The navigation bar's checkout: the checkout page with a linked payment
  // account (a new subtotal), else the payment-account pages.
  void Checkout() {
    // Drops an earlier direct purchase, so linking an account from here ends at the checkout page.
    m_directPurchase = 0;
    if (m_accountState == 2) {
      SetNext(STORE_STATE_CHECKOUT);
      Forward();
      if (!Valid())
        return;
      // Looked up only after Forward, because the first visit creates the page. Message 71 asks it
      // for a new subtotal.
      if (FrameId checkout = FrameGetChild(m_frame, STORE_CHILD_CHECKOUT))
        FrameSendMessage(checkout, 71, nullptr, nullptr);
    } else {
      m_linkReady = 0;
      SetNext(STORE_STATE_LINK_CHOOSE);
      Forward();
    }
  }

  // The card purchase: the checkout page and its panels fill the record;
  // the card number and security code go only to the request, which
  // encrypts them, and the record is wiped after it.
  void RequestPurchase() {
    FrameEnable(m_frame, false);
    StoreCheckoutRecord rec;
    memset(&rec, 0, sizeof(rec));
    // The page writes into the record during the call. Without a page the record stays zero.
    if (FrameId checkout = FrameGetChild(m_frame, STORE_CHILD_CHECKOUT))
      FrameSendMessage(checkout, 70, nullptr, &rec);
    if (!Valid())
      return;
    WaitDialog(STORE_CHILD_PURCHASE_WAIT, 0x30);
    StoreSendCheckout(&rec);
    // The record is not read again, so ordinary writes could be optimised away; volatile ones must
    // be carried out.
    volatile uint8_t* p = reinterpret_cast<volatile uint8_t*>(&rec);
    for (size_t i = 0; i < sizeof(rec); ++i)
      p[i] = 0;
  }

  // The payment account's create request: both new-account pages fill the
  // record, which is wiped after it.
  void RequestCreateAccount() {
    FrameEnable(m_frame, false);
    StoreAccountRecord rec;
    memset(&rec, 0, sizeof(rec));
    // Both pages get the same record in turn and add to it, so neither may clear it.
    for (int32_t code : {STORE_CHILD_CREATE_NEW, STORE_CHILD_CREATE_LOGIN}) {
      if (FrameId page = FrameGetChild(m_frame, code))
        FrameSendMessage(page, 70, nullptr, &rec);
      if (!Valid())
        return;
    }
    WaitDialog(STORE_CHILD_ACCOUNT_WAIT, 0x8030);
    StoreSendAccount(&rec);
    // Marks the request as pending, which steers OnOpenReply and then OnCatalog.
    m_accountState = 1;
    volatile uint8_t* p = reinterpret_cast<volatile uint8_t*>(&rec);
    for (size_t i = 0; i < sizeof(rec); ++i)
      p[i] = 0;
  }

  // The link request with the link page's name and password.
  void RequestLink() {
    FrameEnable(m_frame, false);
    // The link page writes into this buffer without being told its size, so both sides must keep
    // to STORE_LINK_BUFFER_CHARS.
    wchar_t buffer[STORE_LINK_BUFFER_CHARS] = {};
    if (FrameId link = FrameGetChild(m_frame, STORE_CHILD_LINK_EXISTING))
      FrameSendMessage(link, 71, nullptr, buffer);
    if (!Valid())
      return;
    WaitDialog(STORE_CHILD_ACCOUNT_WAIT, 0x30);
    StoreSendLink(buffer);
    m_accountState = 1;
    volatile wchar_t* p = buffer;
    for (size_t i = 0; i < STORE_LINK_BUFFER_CHARS; ++i)
      p[i] = 0;
  }

  void CheckoutTimedOut() {
    // The page is only faded, not destroyed. The box's 10 closes the store.
    if (FrameId checkout = FrameGetChild(m_frame, STORE_CHILD_CHECKOUT))
      FrameFadeOpacity(checkout, 1, 0, FADE_SECONDS, 0);
    if (FrameId old = FrameGetChild(m_frame, STORE_CHILD_TIMEOUT_BOX))
      FrameDestroy(old);
    FrameId box = FrameCreate(m_frame, 0x88000, STORE_CHILD_TIMEOUT_BOX, UiCtlMessageDialogProc, 0, nullptr);
    if (!box)
      return;
    FrameSubclass(box, UiCtlDlgProc, 0);
    FrameSendMessage(box, DLG_MSG_MSG_SET_TEXT, (void*)TextEncode(41252), nullptr);
    FrameSendMessage(box, DLG_MSG_MSG_SET_OK_TEXT, (void*)TextEncode(23), nullptr);
  }

  void ClearLink() {
    // Message 70 makes the page clear itself. The page may report that change, which OnChildNotify
    // ignores outside the link states.
    m_linkReady = 0;
    if (FrameId link = FrameGetChild(m_frame, STORE_CHILD_LINK_EXISTING))
      FrameSendMessage(link, 70, nullptr, nullptr);
  }

  void LeavePromo() {
    const uint32_t state = m_state.GetState();
    if (state == STORE_STATE_PROMO) {
      const uint32_t prev = m_state.GetPrevState();
      // Falls back to the start page when no real page is recorded as previous. From a shop page
      // the same notification goes to the start page, and in other states it does nothing.
      m_state.SetState(prev < STORE_STATES ? prev : STORE_STATE_START_PAGE);
      Show();
      if (IsShop(m_state.GetState()))
        UpdateCheckoutAvailability();
    } else if (IsShop(state)) {
      GoTo(STORE_STATE_START_PAGE);
    }
  }

  static bool IsShop(uint32_t state) { return state == STORE_STATE_STORE_START || state == STORE_STATE_STORE_LAST; }

  // The state takes the current one's place and Back path.
  void GoTo(uint32_t state) {
    // A state that does not change needs no redraw, except the first time: without the m_shown
    // test the store would stay blank if it began in the requested state.
    if (m_state.ReplaceState(state) || !m_shown)
      Show();
  }

  void Back() {
    const uint32_t prev = m_state.GetPrevState();
    // Neither NONE nor the marker STORE_STATES is a page, so both mean there is nowhere to go.
    if (prev == CUiInterfaceState::NONE || prev >= STORE_STATES)
      return;
    m_state.GoBack();
    Show();
    // What the shop's next button may do depends on the cart, which may have changed since that
    // page was left.
    if (IsShop(m_state.GetState()))
      UpdateCheckoutAvailability();
  }

  void Forward() {
    const uint32_t next = m_state.GetNextState();
    if (next == CUiInterfaceState::NONE || next >= STORE_STATES)
      return;
    m_state.Advance();
    Show();
  }

  void SetNext(uint32_t next) {
    // Pages report their readiness repeatedly. An unchanged value stops here and spares a full
    // Show.
    if (m_state.GetNextState() == next || m_state.GetState() == next)
      return;
    m_state.SetNextState(next);
    Show();
  }

  void UpdateCheckoutAvailability() {
    bool empty, zero;
    StoreCartState(&m_cart, &empty, &zero);
    const uint32_t    state = m_state.GetState();
    // The rules live in this call; the code below only carries out its step. The step is computed
    // once, before Back, and not again for the page that Back reaches.
    StoreCheckoutStep step  = StoreCheckoutAvailability(state, empty, zero, m_accountState);
    if (step.goBack) {
      Back();
      if (!Valid())
        return;
    }
    if (step.newSubtotal)
      if (FrameId checkout = FrameGetChild(m_frame, STORE_CHILD_CHECKOUT))
        FrameSendMessage(checkout, 71, nullptr, nullptr);
    if (!Valid())
      return;
    // A negative glow means the bar stays as it is; 0 and above are sent as the value.
    if (step.glow >= 0)
      if (FrameId bar = FrameGetChild(m_frame, STORE_CHILD_NAV_BAR))
        FrameSendMessage(bar, 73, (void*)(uintptr_t)step.glow, nullptr);
    if (!Valid())
      return;
    if (step.clearLink)
      ClearLink();
    if (step.setNext)
      SetNext(step.next);
  }

  void Show() {
    const uint32_t state = m_state.GetState();
    ASSERTMSG(m_state.ValidateState(state), "m_state.ValidateState(state)");
    m_shown              = true;
    const uint32_t next  = m_state.GetNextState();
    // Each row is a page or button that is created when first shown. Later it is only faded out
    // and disabled, so its fields keep their content and it can still answer requests for its
    // data.
    for (uint32_t row = 0; row < STORE_ROWS; ++row) {
      const StoreRowInfo* info  = StoreRowGet(row);
      FrameId             child = FrameGetChild(m_frame, (int32_t)row);
      if (StoreRowShown(row, state)) {
        if (!child) {
          child = FrameCreate(m_frame, 0, (int32_t)row, kRowProcs[row], 0, info->name);
          // A row that could not be created is skipped and tried again on the next Show.
          if (!child)
            continue;
          FrameSetLayer(child, info->layer);
          FrameFadeOpacity(child, 0, 1, FADE_SECONDS, FRAME_FADE_FROM_SOURCE);
          if (info->framed)
            FrameSubclass(child, StorePanelBorderProc, 0);
        } else {
          const float from = FrameGetOpacity(child);
          // The time is scaled to the remaining distance, so a reversed fade keeps its speed. From
          // opacity 0.6 fading in takes 0.25 * 0.4 = 0.1 seconds; the fade out below would take
          // 0.15.
          FrameFadeOpacity(child, from, 1, FADE_SECONDS * (1 - from), 0);
        }
        if (info->focus) {
          FrameId focus = FrameGetFocus();
          // Focus is taken only when it lies outside the row. Otherwise each redraw would pull it
          // away from the field in use.
          if (focus != child && !FrameIsAncestorOf(child, focus))
            FrameSetFocus(child);
        }
        // The next state counts here, which is why SetNext calls Show even though the page stays
        // the same.
        FrameEnable(child, StoreRowEnabled(row, state, next));
      } else if (child) {
        const float from = FrameGetOpacity(child);
        FrameFadeOpacity(child, from, 0, FADE_SECONDS * from, 0);
        FrameEnable(child, false);
      }
    }
    if (state == STORE_STATE_LINK_CHOOSE || state == STORE_STATE_LINK_LOGIN) {
      FrameBroadcastMessage(STORE_MSG_LINK_PAGE_SHOWN, nullptr, nullptr);
      if (!Valid())
        return;
    }
    FrameApplyForm(m_frame, L"Store-Base");
    // A state without a form of its own keeps the base layout alone.
    if (const wchar_t* form = StoreStateForm(state))
      FrameApplyForm(m_frame, form);
    ApplyTheme();
    // The overlay is the state's: rebuilt with the page, not only when the
    // window's content is.
    BuildOverlay();
    FrameInvalidate(m_frame);
  }

  // The theme of the selected product or of the page: the scene's targets,
  // and a themed product's music.
  void ApplyTheme() {
    const StoreSceneTheme theme = StoreSceneThemeFor(m_themeProduct, m_state.GetState());
    m_scene.SetTheme(theme);
    // A theme without music leaves the current music playing. OnDestroy sets the closing music in
    // the same mode.
    if (theme.music)
      SndMusicSetMode(STORE_MUSIC_MODE, theme.music);
  }

 public:
  void StepScene(float seconds) { m_scene.Step(seconds); }
  void BuildOverlay() {
    MathRect r = {0, 0, 0, 0};
    // The overlay depends on the window's height, so StoreProc also rebuilds it when the content
    // is built.
    FrameGetRect(&r, m_frame);
    m_scene.BuildOverlay(m_state.GetState(), r.y1 - r.y0);
  }
  void RenderScene(float seconds, const MathRect& viewport) { m_scene.Render(m_frame, seconds, viewport); }
  const StoreScene& Scene() const { return m_scene; }

 private:

  StoreCart         m_cart;
  uint32_t          m_openArgument   = 0;
  uint32_t          m_themeProduct   = STORE_CART_NONE;
  // 0 means no payment account, 1 a link or create request sent and its catalog not yet in, 2 a
  // linked account. Checkout and DirectPurchase go straight to payment only at 2.
  uint32_t          m_accountState   = 0;
  uint32_t          m_linkReady      = 0;
  uint32_t          m_directPurchase = 0;
  uint32_t          m_promoFlag      = 0;
  bool              m_closing        = false;
  // Set by the first Show. Until then there is no page to return to, so dismissing the early error
  // box closes the store.
  bool              m_shown          = false;
  bool              m_loggedShort    = false;
  bool              m_loggedShopPage = false;
  bool              m_loggedCategory = false;
  CUiInterfaceState m_state{STORE_STATES, STORE_STATE_LINK_CHOOSE};
  StoreScene        m_scene;
};

}  // namespace

int StoreProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // Answered before the instance is looked up, as the style does not depend on one. The message
  // still goes on to the instance procedure.
  if (hdr->msgId == FRAME_MSG_QUERY_BASE) {
    *static_cast<FrameBaseQuery*>(data)->styles |= STORE_STYLE_CLASS;
    return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CStore>);
  }
  // The slot is empty until the instance exists. Until then messages go to UiCtlInstanceProc
  // alone, which is handed the function that makes the CStore.
  if (hdr->param && *hdr->param) {
    CStore* store = static_cast<CStore*>(UiCtlInstanceGet(hdr));
    if (hdr->msgId == UI_MSG_CLOSE_STORE) {
      store->Close();
      return 1;
    }
    if (hdr->msgId == 67) {
      store->PrefetchArt();
      return 1;
    }
    // A negative time counts as zero, so the scene cannot run backwards. The message is not
    // consumed here and goes on below.
    if (hdr->msgId == FRAME_MSG_TIME_ELAPSED && data)
      store->StepScene(std::max(0.f, static_cast<const FrameElapsedRecord*>(data)->elapsed));
    if (hdr->msgId == FRAME_MSG_BUILD_CONTENT && data && (static_cast<const FrameBuildRecord*>(data)->layers & 1))
      store->BuildOverlay();
    if (hdr->msgId == FRAME_MSG_RENDER_CLIENT && data) {
      // Mirrors the layout of the render message's data: the time first, then the viewport. It
      // must stay in step with the sender.
      struct Record {
        float    elapsed;
        MathRect viewport;
      };
      const Record* r = static_cast<const Record*>(data);
      store->RenderScene(std::max(0.f, r->elapsed), r->viewport);
      return 1;
    }
    // This range test needs the store message ids to stay consecutive, with STORE_MSG_ADDED first
    // and STORE_MSG_LINK_PAGE_SHOWN last.
    if (hdr->msgId >= STORE_MSG_ADDED && hdr->msgId <= STORE_MSG_LINK_PAGE_SHOWN &&
        store->OnStoreMessage(hdr->msgId, data))
      return 1;
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CStore>);
}
