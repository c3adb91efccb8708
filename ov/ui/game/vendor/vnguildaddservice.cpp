// The guild services pane: the services the vendor offers, those the guild
// owns marked, the chosen one in a detail with its description, and its
// purchase for gold.
#include <cstddef>

#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/math.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctltextml.h"
#include "engine/text/text.h"
#include "ov/char/cli/chartrade.h"
#include "ov/comm/commcli.h"
#include "ov/item/itemcli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictlinstance.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/game.h"
#include "ov/ui/game/gmgold.h"
#include "ov/ui/game/vendor/vendor.h"
#include "ov/ui/game/vendor/vnguild.h"
#include "ov/ui/game/vendor/vnguildwnd.h"
#include "ov/ui/game/vendor/vnwnd.h"
#include "ov/ui/uierror.h"
#include "ov/ui/uitip.h"

// The pane reads the character client's reply of words as its record.
static_assert(offsetof(VnGuildServiceDesc, words) == offsetof(CharCliTransactWordsMsg, words), "words");
// OnCreate casts its createParam to VnGuildServiceDesc and reads the words from it; with equal
// offsets and head sizes required, a change to one record alone stops the build instead of
// shifting the masks.
static_assert(sizeof(VendorServiceDesc) == sizeof(CharCliTransactReply), "head");

namespace {

enum : int32_t {
  CHILD_TEXT = 0, CHILD_BUY = 1, CHILD_LEAVE = 2, CHILD_LIST = 3, CHILD_DETAIL = 4, CHILD_ERROR = 5,
  ENTRY_ICON = 0, ENTRY_OWNED = 1, ENTRY_NAME = 2, ENTRY_DESC = 3, ENTRY_GOLD = 4, ENTRY_HIGHLIGHT = 5,
};
enum : uint32_t {
  KIND_ADD_SERVICE = 5,
  TEXT_INTRO = 985, TEXT_BUY = 982, TEXT_LEAVE = 967, TEXT_OWNED = 981, TEXT_BOUGHT = 1834,
  ICON_ART = 175137, ICON_COUNT = 14,
  STYLE_DETAIL = 0x1000,
  COLOR_NAME = 0xFFF0F0F0, COLOR_NAME_SELECTED = 0xFFFFEAB8,
  NAME_EFFECTS = 64, NAME_DETAIL_TEXT_STYLE = 7, OWNED_TEXT_STYLE = 4,
  DETAIL_HEIGHT = 150, DETAIL_BAND = 64, BUTTON_WIDTH = 120,
  TIP_ANCHOR = 8, TIP_FLAGS = 1,
};

// Shared by the entries: the entry procedure creates it on class init and closes it on class
// shutdown. While it is null, SetService hides the icon.
HFrameImageList s_iconImageList;

// Skips a child that is missing or hidden and a rectangle that is not valid. Flags with
// MARGINS_CONSUME shrink m, so later calls get what earlier ones left and the order of calls sets
// the layout.
void Place(FrameId parent, int32_t code, uint32_t flags, MathRect* m, float minWidth) {
  FrameId f = FrameGetChild(parent, code);
  if (!f || !MathRectIsValid(*m) || !FrameIsShown(f))
    return;
  FrameMarginsParams p = {FrameMarginsParams::INPUT_MIN_WIDTH, minWidth, 0, 0, 0, 0, 0};
  FrameMarginsPlace(f, flags, m, minWidth > 0 ? &p : nullptr);
}

// A service of the list, or the chosen one in detail form (style 0x1000).
void Put(FrameId f, float x, float y, float w, float h) {
  FrameSetRect(f, FramePoint{x, y}, FramePoint{w > 0 ? w : 0, h > 0 ? h : 0}, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
}

// One service as an item of the list or, with STYLE_DETAIL, as the larger display under it. The
// pane and the list drive it by messages that VnGuildServiceEntryProc turns into calls of Select,
// SetOwned and SetService; clicks go back as notifications.
class CServiceEntry : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord* create) override {
    const VnGuildServiceParam* p = create ? (const VnGuildServiceParam*)create->createParam : nullptr;
    m_detail = FrameTestStyles(m_frame, STYLE_DETAIL) != 0;
    FrameId icon = FrameCreate(m_frame, 0, ENTRY_ICON, CtlImageListProc, 0, nullptr);
    FrameShow(icon, false);
    FrameId owned = FrameCreate(m_frame, 0xA0100, ENTRY_OWNED, CtlTextProc, (uintptr_t)TextEncode(TEXT_OWNED), nullptr);
    FrameSetTextStyle(owned, OWNED_TEXT_STYLE);
    FrameShow(owned, false);
    FrameId name = FrameCreate(m_frame, 0x20000, ENTRY_NAME, CtlTextProc, 0, nullptr);
    CtlSendValue(name, CTLTEXT_MSG_SET_EFFECTS, NAME_EFFECTS);
    if (m_detail)
      FrameSetTextStyle(name, NAME_DETAIL_TEXT_STYLE);
    // The name frame's user data remembers the service on show. GUILD_SERVICES stands for none, so
    // the first real service gets past the comparison in SetService.
    FrameSetUserData(name, GUILD_SERVICES);
    FrameId gold = FrameCreate(m_frame, 0x20100, ENTRY_GOLD, GmGoldProc, 0, nullptr);
    FrameSetMouseFlags(gold, 0, ~0u);
    if (!m_detail) {
      FrameId highlight = FrameCreate(m_frame, 0, ENTRY_HIGHLIGHT, GmCtlSelectionProc, 0, nullptr);
      FrameSetLayer(highlight, -1);
    }
    Select(false);
    if (p) {
      SetService(p->service);
      // Forced, because the owned text was hidden above and a service not owned would otherwise
      // count as unchanged and skip the layout.
      SetOwned(p->owned != 0, true);
    }
  }
  void OnMeasure(FrameMeasureRecord* m) override {
    m->size[0] = m->availWidth;
    if (m_detail) {
      m->size[1] = DETAIL_HEIGHT;
      return;
    }
    // Two text lines or the 24-unit icon, whichever is taller, plus the inset of 2 above and
    // below: a line of 10 gives 24 + 4 = 28, a line of 16 gives 32 + 4 = 36.
    const float h = 2 * FrameGetFontHeight(FrameGetChild(m_frame, ENTRY_NAME));
    m->size[1] = (h > 24 ? h : 24) + 4;
  }
  // y grows upward: the band is the entry inset by 2 (list form) or its top
  // 64 units (detail form), the description below it one line lower.
  void OnArrange(FrameArrangeRecord* a) override {
    const float W = a->clientWidth > 0 ? a->clientWidth : 0, H = a->clientHeight > 0 ? a->clientHeight : 0;
    const float line = FrameGetFontHeight(FrameGetChild(m_frame, ENTRY_NAME));
    if (FrameId hl = FrameGetChild(m_frame, ENTRY_HIGHLIGHT))
      Put(hl, 0, 0, W, H);
    // For a list entry 28 high the band is 24 with its bottom at 2; for the detail, 150 high, it
    // is 64 with its bottom at 86.
    const float band = m_detail ? (float)DETAIL_BAND : (H > 4 ? H - 4 : 0);
    const float base = m_detail ? H - band : 2;  // the band's bottom
    const float icon = m_detail ? 64 : 24;
    float       left = 4, right = W - (m_detail ? 10 : 4);
    if (FrameId f = FrameGetChild(m_frame, ENTRY_ICON)) {
      Put(f, left, base + (band - icon) / 2, icon, icon);
      // Reserved even while the icon is hidden, so names start at the same x: 4 + 24 + 4 = 32 in
      // the list, 72 in the detail.
      left += icon + 4;
    }
    // Placed inward from the right edge. SetOwned shows one of the two and hides the other, and
    // the hidden one takes no width, which leaves more for the name.
    for (int32_t code : {ENTRY_GOLD, ENTRY_OWNED}) {
      FrameId f = FrameGetChild(m_frame, code);
      if (!f || !FrameIsShown(f))
        continue;
      FramePoint size = {0, 0};
      FrameMeasureUnbounded(&size, f);
      const float h = code == ENTRY_GOLD ? line : size.y;
      Put(f, right - size.x, base + (band - h) / 2, size.x, h);
      right -= size.x + 4;
    }
    if (FrameId f = FrameGetChild(m_frame, ENTRY_NAME))
      Put(f, left, base + (band - 2 * line) / 2, right > left ? right - left : 0, 2 * line);
    if (FrameId f = FrameGetChild(m_frame, ENTRY_DESC)) {
      // The description fills the rest below the band and a blank line: 150 - 64 - 14 = 72 with a
      // line of 14. ENTRY_DESC is created in the detail form alone.
      const float top = H - band - line;
      Put(f, 4, 0, W > 8 ? W - 8 : 0, top > 0 ? top : 0);
    }
  }
  void OnMouseDown(FrameMouseMsg* mouse) override {
    if (m_detail || !mouse || mouse->button != 0)
      return;
    // Kept in a local because the notification may lead to the entry's destruction; the second one
    // is sent only if the frame is still valid. The order matters too: the service has to be
    // selected before its activation buys the selection.
    const FrameId frame = m_frame;
    FrameNotify(frame, CTL_FRAMELIST_ITEM_NOTIFY_SELECT, 0, nullptr);
    if ((mouse->doubleClick & 1) && FrameIsValid(frame))
      FrameNotify(frame, VN_SERVICE_NOTIFY_ACTIVATE, 0, nullptr);
  }
  void OnMouseHover(uint32_t entered) override {
    if (FrameId hl = FrameGetChild(m_frame, ENTRY_HIGHLIGHT))
      FrameSendMessage(hl, GM_SELECTION_MSG_HOVER, (void*)(uintptr_t)entered, nullptr);
  }

  void Select(bool on) {
    const uint32_t color = on ? COLOR_NAME_SELECTED : COLOR_NAME;
    CtlTextSetColor(FrameGetChild(m_frame, ENTRY_NAME), &color);
    if (FrameId hl = FrameGetChild(m_frame, ENTRY_HIGHLIGHT))
      CtlSendValue(hl, GM_SELECTION_MSG_SET, on ? 1 : 0);
  }
  void SetOwned(bool owned, bool force) {
    FrameId text = FrameGetChild(m_frame, ENTRY_OWNED), gold = FrameGetChild(m_frame, ENTRY_GOLD);
    // Read before the two FrameShow calls, which would hide the change. The price and the owned
    // text can differ in width, so a swap needs a new layout.
    const bool changed = force || FrameIsShown(text) != owned;
    FrameShow(text, owned);
    FrameShow(gold, !owned);
    if (changed)
      FrameInvalidateLayout(m_frame);
  }
  void SetService(uint32_t service) {
    FrameId name = FrameGetChild(m_frame, ENTRY_NAME);
    if (!name || FrameGetUserData(name) == service)
      return;
    FrameSetUserData(name, service);
    const VnGuildService s = VnGuildServiceGet(service);
    FrameId              icon = FrameGetChild(m_frame, ENTRY_ICON);
    if (s.icon != VN_GUILD_NO_ICON && s_iconImageList) {
      CtlImageListSetImage(icon, s_iconImageList, s.icon);
      FrameShow(icon, true);
    } else {
      FrameShow(icon, false);
    }
    // Nothing chosen: an empty plain text (an empty coded text stops the decoder).
    if (s.name)
      CtlTextSetCodedText(name, TextEncode(s.name));
    else
      CtlTextSetText(name, L"");
    FrameSendMessage(FrameGetChild(m_frame, ENTRY_GOLD), GOLD_MSG_SET_AMOUNT,
                     (void*)(uintptr_t)VnGuildServiceCost(service), nullptr);
    if (m_detail) {
      // The description is rebuilt, not updated, and the old view goes first because the new one
      // takes the same child code.
      if (FrameId old = FrameGetChild(m_frame, ENTRY_DESC))
        FrameDestroy(old);
      const CtlViewChildParam page = {0, CtlTextMlProc, (uintptr_t)(s.desc ? TextEncode(s.desc) : nullptr)};
      FrameCreate(m_frame, 0, ENTRY_DESC, UiCtlViewProc, (uintptr_t)&page, nullptr);
    }
    FrameInvalidateLayout(m_frame);
  }

 private:
  bool m_detail = false;
};

// Holds the owned mask and the one purchase under way; the selection is asked from the list
// whenever needed. Buy sets m_pending and sends the request, and the reply comes back through
// OnUiMessage, which clears it and, on success, adds the service to m_owned.
class CGuildAddService : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord* create) override {
    const VnGuildServiceDesc* desc = create ? (const VnGuildServiceDesc*)create->createParam : nullptr;
    ASSERTMSG(desc && desc->desc.service == KIND_ADD_SERVICE,
              "service.service == CHAR_TRANSACTION_GUILD_ADD_SERVICE");
    m_owned = VnGuildServiceMask(desc->words[1], "owned");
    const uint32_t offered = VnGuildServiceMask(desc->words[0], "offered");
    FrameCreate(m_frame, 256, CHILD_TEXT, CtlTextProc, (uintptr_t)TextEncode(TEXT_INTRO), L"TxtIntro");
    FrameId buy = FrameCreate(m_frame, 0x20100, CHILD_BUY, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_BUY), L"BtnBuy");
    FrameSetTipParams(buy, TIP_ANCHOR, TIP_FLAGS, FramePoint{0, 0});
    FrameCreate(m_frame, 0x20100, CHILD_LEAVE, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_LEAVE), L"BtnLeave");
    const CtlViewChildParam page = {0x18000, CtlFrameListSelProc, 0};
    FrameCreate(m_frame, 0x20000, CHILD_LIST, UiCtlViewProc, (uintptr_t)&page, L"ListServices");
    // 0x1100 contains STYLE_DETAIL (0x1000), which makes this entry take its detail form.
    FrameCreate(m_frame, 0x1100, CHILD_DETAIL, VnGuildServiceEntryProc, 0, L"Detail");
    if (FrameId list = List()) {
      uint32_t       services[GUILD_SERVICES];
      const uint32_t n = VnGuildServiceList(offered, services);
      for (uint32_t i = 0; i < n; ++i) {
        const VnGuildServiceParam p = {services[i], (m_owned >> services[i]) & 1};
        // The service number is the item's child code; Selection and the lookup after a purchase
        // depend on that.
        CtlFrameListCreateItem(list, 0, (int32_t)services[i], VnGuildServiceEntryProc, (uintptr_t)&p);
      }
    }
    // A selection refreshes the pane through OnChildNotify; without one the empty detail and the
    // button still need their first state.
    if (Selection() == GUILD_SERVICES)
      Refresh();
    // These three must match the ones unregistered in OnDestroy and the cases of
    // VendorGuildAddServiceProc, which pass them on.
    FrameRegisterMessage(m_frame, VENDOR_UI_REFUSED);
    FrameRegisterMessage(m_frame, VENDOR_UI_DONE);
    FrameRegisterMessage(m_frame, UI_MSG_GOLD_CHANGED);
  }
  void OnDestroy() override {
    FrameUnregisterMessage(m_frame, VENDOR_UI_REFUSED);
    FrameUnregisterMessage(m_frame, VENDOR_UI_DONE);
    FrameUnregisterMessage(m_frame, UI_MSG_GOLD_CHANGED);
  }
  void OnArrange(FrameArrangeRecord* a) override {
    MathRect    m = {0, 0, a->clientWidth, a->clientHeight};
    const float line = FrameGetFontHeight(m_frame);
    Place(m_frame, CHILD_TEXT, TOP | FILL_H | MARGINS_CONSUME_V, &m, 0);
    FrameMarginsInset(line, TOP, &m);
    // The buttons use up the width of this copy, Buy at the right and Leave to its left, while m
    // keeps its full width for the detail and the list.
    MathRect bottom = m;
    Place(m_frame, CHILD_BUY, BOTTOM | RIGHT | MARGINS_CONSUME_H, &bottom, BUTTON_WIDTH);
    Place(m_frame, CHILD_LEAVE, BOTTOM | RIGHT | MARGINS_CONSUME_H, &bottom, BUTTON_WIDTH);
    FramePoint size = {0, 0};
    FrameMeasureUnbounded(&size, FrameGetChild(m_frame, CHILD_BUY));
    FrameMarginsInset(size.y, BOTTOM, &m);
    // The detail at its measured height while that is at most half the rest.
    if (FrameId detail = FrameGetChild(m_frame, CHILD_DETAIL)) {
      FramePoint d = {0, 0};
      FrameMeasureUnbounded(&d, detail);
      // A detail of 150 needs 300 units left: at 299 half is 149.5, so it is hidden and the list
      // gets all the room.
      const bool fits = MathRectIsValid(m) && d.y <= (m.y1 - m.y0) / 2;
      FrameShow(detail, fits);
      if (fits) {
        Put(detail, m.x0, m.y0, m.x1 - m.x0, d.y);
        m.y0 += d.y;
      }
    }
    Place(m_frame, CHILD_LIST, FILL_H | FILL_V, &m, 0);
  }
  void OnChildNotify(FrameNotifyRecord* n) override {
    switch (n->childCode) {
      case CHILD_LIST:
        // A double click on an entry arrives wrapped in the list's own notification and is turned
        // into a click on the Buy button, so it meets the same check in Buy as a press.
        if (n->notifyId == CTL_FRAMELIST_NOTIFY_SELECTED)
          Refresh();
        else if (n->notifyId == CTL_FRAMELIST_NOTIFY_ITEM && n->data &&
                 static_cast<const CtlFrameListNotify*>(n->data)->notifyId == VN_SERVICE_NOTIFY_ACTIVATE)
          FrameSendMessage(FrameGetChild(m_frame, CHILD_BUY), CTL_BTN_MSG_CLICK, nullptr, nullptr);
        break;
      case CHILD_BUY:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK)
          Buy();
        break;
      case CHILD_LEAVE:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK)
          FrameNotify(m_frame, VENDOR_NOTIFY_CLOSE, 0, nullptr);
        break;
      default: break;
    }
  }

  void OnUiMessage(uint32_t msgId, const uint32_t* w) {
    if (msgId == UI_MSG_GOLD_CHANGED) {
      UpdateBuy();
      return;
    }
    // Replies to other kinds of transaction, and replies while no purchase is pending, are
    // ignored.
    if (!w || w[0] != KIND_ADD_SERVICE || m_pending == GUILD_SERVICES)
      return;
    // Saved before it is cleared: the service is needed below, and UpdateBuy must see that nothing
    // is pending any more.
    const uint32_t service = m_pending;
    m_pending = GUILD_SERVICES;
    if (msgId == VENDOR_UI_DONE) {
      if (FrameId entry = FrameGetChild(List(), (int32_t)service))
        FrameSendMessage(entry, VN_SERVICE_MSG_OWNED, (void*)(uintptr_t)1, nullptr);
      const VnGuildService s = VnGuildServiceGet(service);
      CommCliPostCoded(COMM_TYPE_SYSTEM, TextEncodeF(TEXT_BOUGHT, TEXT_PARAM_SEG1, TextEncode(s.name), 0));
      // The mask is kept up to date here from the reply alone, and has to be set before Refresh
      // and UpdateBuy read it.
      m_owned |= 1u << service;
      // The player may have picked another service while waiting; then the detail needs no change,
      // but the button does.
      if (Selection() == service)
        Refresh();
      UpdateBuy();
      return;
    }
    UpdateBuy();
    if (FrameId old = FrameGetChild(m_frame, CHILD_ERROR))
      FrameDestroy(old);
    UiErrorCreateText(m_frame, CHILD_ERROR, TextEncode(VendorTransactErrorText(w[0], w[1])), false, false);
  }

 private:
  FrameId List() {
    FrameId list = 0;
    if (FrameId view = FrameGetChild(m_frame, CHILD_LIST))
      FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &list);
    return list;
  }
  uint32_t Selection() {
    FrameId list = List();
    int32_t code = -1;
    if (!list || !CtlFrameListGetSelection(list, &code) || code < 0 || code >= (int32_t)GUILD_SERVICES)
      return GUILD_SERVICES;
    return (uint32_t)code;
  }

  // The detail shows the selection; the button follows.
  void Refresh() {
    const uint32_t service = Selection();
    if (FrameId detail = FrameGetChild(m_frame, CHILD_DETAIL)) {
      FrameSendMessage(detail, VN_SERVICE_MSG_SERVICE, (void*)(uintptr_t)service, nullptr);
      FrameSendMessage(detail, VN_SERVICE_MSG_OWNED,
                       (void*)(uintptr_t)(service < GUILD_SERVICES ? (m_owned >> service) & 1 : 0), nullptr);
    }
    UpdateBuy();
  }

  // Has to run after a change of selection, gold, m_owned or m_pending, the four inputs of
  // VnGuildBuyButton.
  void UpdateBuy() {
    FrameId button = FrameGetChild(m_frame, CHILD_BUY);
    if (!button)
      return;
    const uint32_t        service = Selection();
    const VnGuildBuyState s = VnGuildBuyButton(m_pending, service, m_owned, ItemCliGetGold());
    FrameEnable(button, s.enabled);
    if (!s.tooltip) {
      FrameClearTip(button);
      return;
    }
    const wchar_t* name = TextEncode(VnGuildServiceGet(service).name);
    // Pairs of parameter number and value, ended by 0. For service 2 at 100000 gold, a player with
    // 99000 gets the tip with a shortfall of 1000.
    const wchar_t* tip = s.tooltip == VN_TEXT_SERVICE_SHORT
                             ? TextEncodeF(s.tooltip, TEXT_PARAM_SEG1, name, TEXT_PARAM_SEG1 + 1,
                                           ItemCliGetGoldText(s.shortfall, 0), 0)
                             : TextEncodeF(s.tooltip, TEXT_PARAM_SEG1, name, 0);
    FrameSetTip(button, 0, UiTipTextProc, tip, TextCodedLength(tip) * sizeof(wchar_t));
  }

  void Buy() {
    const uint32_t service = Selection();
    // The button is off for these; a press that arrives anyway does nothing.
    if (!VnGuildBuyButton(m_pending, service, m_owned, ItemCliGetGold()).enabled) {
      LogMsg(1, "Vendor guild services: nothing to buy");
      return;
    }
    // Set before the request goes out: OnUiMessage ignores a reply without a pending service, and
    // UpdateBuy has to see it when it sets the button.
    m_pending = service;
    UpdateBuy();
    CharCliGuildAddService(service, VnGuildServiceCost(service), 0, nullptr);
  }

  uint32_t m_owned = 0;
  uint32_t m_pending = GUILD_SERVICES;
};

}  // namespace

int VnGuildServiceEntryProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INIT: {
      wchar_t name[3];
      FileIdToName(ICON_ART, name);
      s_iconImageList = FrameImageListCreateFromArt(2, 7, 0, GrDims{64, 64}, GrDims{256, 256}, name, ICON_COUNT);
      return 0;
    }
    case FRAME_MSG_CLASS_SHUTDOWN:
      if (s_iconImageList)
        HandleClose(s_iconImageList);
      s_iconImageList = nullptr;
      return 0;
    case CTL_FRAMELIST_ITEM_MSG_DESELECTED:
    case CTL_FRAMELIST_ITEM_MSG_SELECTED:
      // hdr->param leads to the instance; while there is none the message is dropped.
      if (hdr->param && *hdr->param)
        static_cast<CServiceEntry*>(UiCtlInstanceGet(hdr))->Select(hdr->msgId == CTL_FRAMELIST_ITEM_MSG_SELECTED);
      return 1;
    case VN_SERVICE_MSG_OWNED:
      // data is a flag here, not a pointer to read: non-null means owned.
      if (hdr->param && *hdr->param)
        static_cast<CServiceEntry*>(UiCtlInstanceGet(hdr))->SetOwned(data != nullptr, false);
      return 1;
    case VN_SERVICE_MSG_SERVICE:
      if (hdr->param && *hdr->param)
        static_cast<CServiceEntry*>(UiCtlInstanceGet(hdr))->SetService((uint32_t)(uintptr_t)data);
      return 1;
    default: break;
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CServiceEntry>);
}

int VendorGuildAddServiceProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case VENDOR_UI_REFUSED:
    case VENDOR_UI_DONE:
    case UI_MSG_GOLD_CHANGED:
      if (hdr->param && *hdr->param)
        static_cast<CGuildAddService*>(UiCtlInstanceGet(hdr))
            ->OnUiMessage(hdr->msgId, static_cast<const uint32_t*>(data));
      return 1;
    default: break;
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CGuildAddService>);
}
