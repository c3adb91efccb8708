#pragma once
// The in-game store: the store window (the game root's child 4), its rows,
// and the wizard buttons that account management and character creation use.
#include <cstdint>

#include "engine/frame/frame.h"

// Caption and label texts of the rows.
enum : uint32_t {
  STORE_TEXT_CANCEL        = 24,
  STORE_TEXT_BACK          = 27,
  STORE_TEXT_NEXT          = 28,
  STORE_TEXT_CHECKOUT_NEXT = 37736,
  STORE_TEXT_WARNING       = 40542,
};

// The data of the store window's create message: the open argument sent
// with the store-open request, the open flags the cart keeps, and 1 to show
// the promotion page with the first catalog.
struct StoreCreateRecord {
  uint32_t openArgument;
  uint32_t openFlags;
  uint32_t promoFlag;
};

// The store window (the game root's child 4, frame style 0x40); it tells
// the root with notification 6 when it closes.
int StoreProc(const FrameMsgHdr* hdr, void* data, void* result);

// The wizard buttons of the store's pages, also used by account
// management and character creation: Next (text 28, the default button's
// keys), Back (text 27) and Cancel (text 24, both the cancel key), on the
// game button with its standard art; each notifies its parent 6 when
// pressed.
int UiWizardBtnNextProc(const FrameMsgHdr* hdr, void* data, void* result);
int UiWizardBtnPrevProc(const FrameMsgHdr* hdr, void* data, void* result);
int StoreBtnCancelProc(const FrameMsgHdr* hdr, void* data, void* result);
// The checkout page's purchase button (text 37736) and the warning line
// (text 40542) of the checkout, phone and shop pages.
int StoreBtnCheckoutNextProc(const FrameMsgHdr* hdr, void* data, void* result);
int StoreWarningProc(const FrameMsgHdr* hdr, void* data, void* result);

// The store's own rows: the logo strip and the top bar.
int StoreLogoProc(const FrameMsgHdr* hdr, void* data, void* result);
int StoreTopBarProc(const FrameMsgHdr* hdr, void* data, void* result);
// The border the framed pages get.
int StorePanelBorderProc(const FrameMsgHdr* hdr, void* data, void* result);

// The pages of buying in the store and of store browsing.
int StoreCategoriesProc(const FrameMsgHdr* hdr, void* data, void* result);
int StoreCheckoutProc(const FrameMsgHdr* hdr, void* data, void* result);
// The checkout page's panels: the payment card (child 1) and the billing
// address (child 2). Control message 70 (address) and 71 (payment) fill
// their fields of a StoreCheckoutRecord (out data); each notifies the page 6
// with 1 when complete, 0 otherwise, after every change.
int StoreCheckoutPaymentProc(const FrameMsgHdr* hdr, void* data, void* result);
int StoreCheckoutAddressProc(const FrameMsgHdr* hdr, void* data, void* result);
int StoreConfirmProc(const FrameMsgHdr* hdr, void* data, void* result);
int StoreCreateLoginProc(const FrameMsgHdr* hdr, void* data, void* result);
int StoreCreateNewProc(const FrameMsgHdr* hdr, void* data, void* result);
int StoreLinkExistingProc(const FrameMsgHdr* hdr, void* data, void* result);
int StorePhoneProc(const FrameMsgHdr* hdr, void* data, void* result);
int StorePromoProc(const FrameMsgHdr* hdr, void* data, void* result);
int StoreNavBarProc(const FrameMsgHdr* hdr, void* data, void* result);
int StoreStartPageProc(const FrameMsgHdr* hdr, void* data, void* result);
int StoreShopProc(const FrameMsgHdr* hdr, void* data, void* result);

// Store browsing. The skill list popup of skill-unlock packs: control
// message 70 with a product code fills it and answers {core skills, the
// chapter's skills} (out: uint32_t[2]); its section headers (create
// parameter: the profession) and rows (70: a pair of StoreSkillEntry).
int StoreSkillListProc(const FrameMsgHdr* hdr, void* data, void* result);
int StoreSkillSectionProc(const FrameMsgHdr* hdr, void* data, void* result);
int StoreSkillRowProc(const FrameMsgHdr* hdr, void* data, void* result);
// The product details page (70: a product code to show; notifies its owner
// 6 with a StoreFlight when a product goes into the cart), the category
// grid and its header (70: a category to show, 2 hides the text).
int StoreDetailsProc(const FrameMsgHdr* hdr, void* data, void* result);
int StoreGridProc(const FrameMsgHdr* hdr, void* data, void* result);
int StoreGridHeaderProc(const FrameMsgHdr* hdr, void* data, void* result);
// The phone payment page's method tiles (create parameter: the method;
// 70: a StorePriceRecord), its entry pages (create parameter: the method;
// 70 reset, 71 a StorePhonePrice, 72 the method's StorePriceRecord) and the
// help popup (create parameter: the instruction text).
int StorePhoneTileProc(const FrameMsgHdr* hdr, void* data, void* result);
int StorePhoneEntryProc(const FrameMsgHdr* hdr, void* data, void* result);
int StorePhoneHelpProc(const FrameMsgHdr* hdr, void* data, void* result);
// The promotion page's bullets (on texts 14 and 16).
int StorePromoBulletProc(const FrameMsgHdr* hdr, void* data, void* result);
