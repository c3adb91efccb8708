// The collector pane: the collector's words, the trophy with the number
// wanted and what the player still lacks, the rewards on offer with the
// chosen one in a detail, and the trade of trophies for it.
#include <initializer_list>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctltextml.h"
#include "engine/text/text.h"
#include "ov/char/cli/chartrade.h"
#include "ov/item/itemcli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictlinstance.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/vendor/vendor.h"
#include "ov/ui/game/vendor/vnitemint.h"
#include "ov/ui/game/vendor/vnpane.h"
#include "ov/ui/game/vendor/vntrade.h"
#include "ov/ui/game/vendor/vntradewnd.h"
#include "ov/ui/game/vendor/vnwnd.h"
#include "ov/ui/uiicon.h"

namespace {

// Later code finds the panels by these codes through FrameGetChild and keeps no frame ids, so two
// children must not share a code. CHILD_ERROR is not created by the pane itself; it is handed over
// in m_transaction.
enum : int32_t {
  CHILD_COUNT = 0, CHILD_NEEDED = 1, CHILD_WORDS = 2, CHILD_TROPHY = 3, CHILD_LIST = 4, CHILD_DETAIL = 5,
  CHILD_TRADE = 6, CHILD_EXIT = 7, CHILD_ERROR = 8,
};
// LOOT_ITEM is a bit tested in the item's flags to choose between the two definition lookups.
// MAX_STACKS also sizes the byte array in Trade, so the check there and the array must keep using
// the same constant.
enum : uint32_t {
  TEXT_NUMBER = 4, TEXT_TRADE = 970, TEXT_TAKE = 971, TEXT_EXIT = 967, TEXT_STILL_NEEDED = 969,
  SOUND_COLLECT = 144760,
  LOOT_ITEM = 0x40,
  MAX_STACKS = 16,
};
constexpr float kImage = 48.0f, kDetail = 104.0f, kListMin = 90.0f, kButtonMin = 100.0f, kGap = 4.0f;

// The definition trophies are matched by (loot or item); false without one.
bool Definition(uint32_t item, bool loot, uint32_t* def) {
  *def = 0;
  // The id is validated before either lookup, and the result was zeroed first, so a caller that
  // gets false also sees a definition of 0.
  if (!item || !ItemCliValidate(item))
    return false;
  return (loot ? ItemCliGetExtraFlagged(item, def) : ItemCliGetExtra(item, def)) != 0;
}

// The pane holds no copy of the chosen reward: the detail frame holds it and Reward() asks for it.
// What the class does keep is the trophy, its definition and the sorted list of matching stacks.
// Bag messages edit that list, Update turns it into the number still lacking, and EvaluateTrade
// combines that with the reward to enable the button.
class CVendorCollect : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord* create) override {
    const CharCliTransactTextMsg* record = create ? (const CharCliTransactTextMsg*)create->createParam : nullptr;
    // The record is read without further null checks from here on, so a create parameter of the
    // right transaction kind is a precondition.
    ASSERTMSG(record && record->head.kind == CHAR_TRANSACTION_COLLECT, "service.service == CHAR_TRANSACTION_COLLECT");
    ReadTrophy(record->first);
    VendorTransactionRegister(m_frame);
    // With no trophy the image, the count and the still-needed line are never created. The layout
    // and Update therefore look each of them up and skip the ones that are absent.
    if (m_trophy) {
      const uint32_t image[4] = {2, 0, m_trophy, 0};
      FrameCreate(m_frame, 0x100, CHILD_TROPHY, GmCtlItemImageProc, (uintptr_t)image, nullptr);
      if (FrameId count = FrameCreate(m_frame, 0x28100, CHILD_COUNT, CtlTextProc,
                                      (uintptr_t)TextEncodeF(TEXT_NUMBER, TEXT_PARAM_NUM1, m_needed, 0), nullptr))
        FrameSetTextStyle(count, 9);
      if (FrameId line = FrameCreate(m_frame, 0x18100, CHILD_NEEDED, CtlTextProc, 0, nullptr)) {
        FrameSetTextStyle(line, 2);
        // The line starts hidden and without text; Update fills it and shows it once it knows that
        // something is lacking.
        FrameShow(line, false);
      }
    }
    if (FrameId words = FrameCreate(m_frame, 0x100, CHILD_WORDS, CtlTextMlProc, 0, nullptr)) {
      if (record->text && record->text[0] && TextValidateCoded(record->text))
        CtlTextMlSetCodedText(words, record->text);
      else if (record->text && record->text[0])
        LogMsg(2, "Vendor collect: the collector's words are not a valid coded text");
    }
    // Without a trophy the reward costs nothing, so the button carries another text. Trade() makes
    // the same distinction when it sends the request.
    FrameCreate(m_frame, 0x20100, CHILD_TRADE, UiCtlBtnProc, (uintptr_t)TextEncode(m_trophy ? TEXT_TRADE : TEXT_TAKE),
                nullptr);
    FrameCreate(m_frame, 0x20100, CHILD_EXIT, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_EXIT), nullptr);
    FrameCreate(m_frame, 0x3100, CHILD_DETAIL, VnItemProc, 0, nullptr);
    const CtlViewChildParam page = {0x18100, CtlFrameListSelProc, 0};
    FrameId view = FrameCreate(m_frame, 0x20100, CHILD_LIST, UiCtlViewProc, (uintptr_t)&page, nullptr);
    // FillList needs the view's page. Scan must run before Update, which counts the stacks Scan
    // found, and Update must come after the buttons and the detail exist because it ends by
    // enabling or disabling the trade.
    FillList(view, record);
    Scan();
    Update();
    // Bag messages matter only when trophies are counted. OnDestroy repeats this test so that it
    // unregisters exactly what was registered; m_trophy must not change in between.
    if (m_trophy)
      for (uint32_t msg : kMessages)
        FrameRegisterMessage(m_frame, msg);
  }

  void OnDestroy() override {
    VendorTransactionUnregister(m_frame);
    if (m_trophy)
      for (uint32_t msg : kMessages)
        FrameUnregisterMessage(m_frame, msg);
  }

  void OnChildNotify(FrameNotifyRecord* n) override {
    switch (n->childCode) {
      case CHILD_LIST: OnList(n); break;
      case CHILD_TRADE:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK)
          Trade();
        break;
      case CHILD_EXIT:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK)
          FrameNotify(m_frame, VENDOR_NOTIFY_CLOSE, 0, nullptr);
        break;
      default: break;
    }
  }

  // The payload differs by message: a changed item or icon has its id in w[0], while an added or
  // removed one has the id in w[1] and the bag slot in w[2]. The first two must therefore return
  // before w[2] is read.
  void OnMessage(uint32_t msgId, const uint32_t* w) {
    if (!w)
      return;
    if (msgId == UI_MSG_ITEM_ICON_CHANGED) {
      if (w[0] == m_trophy)
        if (FrameId image = FrameGetChild(m_frame, CHILD_TROPHY))
          FrameInvalidate(image);
      return;
    }
    if (msgId == UI_MSG_ITEM_CHANGED) {
      // A change in a listed stack can raise or lower the total, so it is recounted even when the
      // player already has enough.
      if (VnSortedContains(m_stacks, w[0]))
        Update();
      return;
    }
    if (w[2] > 4)
      return;  // basic bag slots only
    if (msgId == UI_MSG_ITEM_REMOVED) {
      if (VnSortedRemove(&m_stacks, w[1]))
        Update();
      return;
    }
    // Added: a stack of the trophy's definition; one listed already (a
    // repeated message) is ignored.
    uint32_t def = 0;
    if (!m_hasDef || !Definition(w[1], m_loot, &def) || def != m_def)
      return;
    // The insert comes first in the condition because the stack must be listed even when there is
    // enough already; otherwise Trade and later recounts would miss it. Only the recount is
    // skipped, since another stack cannot make the trophies fall short.
    if (VnSortedInsert(&m_stacks, w[1]) && !m_haveEnough)
      Update();
  }

  void OnArrange(FrameArrangeRecord* a) override {
    const float w = a->clientWidth, h = a->clientHeight;
    // The origin is at the bottom left, so top starts at the full height and moves down while
    // bottom moves up from 0. The list receives whatever remains between them.
    float       top = h;
    // The count and the trophy at the top left, the collector's words beside.
    float left = 0;
    if (FrameId count = FrameGetChild(m_frame, CHILD_COUNT)) {
      const FramePoint size = Measure(count, w);
      Place(count, 0, top - size.y, size.x, size.y);
      left = size.x + kGap;
    }
    float head = 0;
    if (FrameId image = FrameGetChild(m_frame, CHILD_TROPHY)) {
      Place(image, left, top - kImage, kImage, kImage);
      left += kImage + kGap;
      head = kImage;
    }
    if (FrameId words = FrameGetChild(m_frame, CHILD_WORDS)) {
      const FramePoint size = Measure(words, w - left);
      Place(words, left, top - size.y, w - left, size.y);
      head = size.y > head ? size.y : head;
    }
    // The header is as high as the taller of image and words: a 48 high image beside 70 high words
    // lowers top by 74, gap included.
    top -= head + kGap;
    // The buttons at the bottom right, each at least 100 wide, with the
    // still-needed line above them.
    float right = w, bottom = 0, buttons = 0;
    // The exit button is placed first and so lies rightmost. In a pane 400 wide, two buttons
    // measuring 60 are widened to 100 and start at 300 and 196, with a gap of 4 between them.
    for (int32_t code : {CHILD_EXIT, CHILD_TRADE}) {
      FrameId button = FrameGetChild(m_frame, code);
      if (!button)
        continue;
      FramePoint size = Measure(button, w);
      size.x          = size.x > kButtonMin ? size.x : kButtonMin;
      right -= size.x;
      Place(button, right, 0, size.x, size.y);
      right -= kGap;
      buttons = size.y > buttons ? size.y : buttons;
    }
    bottom = buttons + kGap;
    if (FrameId line = FrameGetChild(m_frame, CHILD_NEEDED); line && FrameIsShown(line)) {
      const FramePoint size = Measure(line, w);
      Place(line, 0, bottom, w, size.y);
      bottom += size.y + kGap;
    }
    // The reward detail above, hidden when the list would keep less than 90.
    if (FrameId detail = FrameGetChild(m_frame, CHILD_DETAIL)) {
      // The detail needs 104 + 4 + 90 = 198 of free height. Hiding it does not drop the chosen
      // reward, because Reward() asks the frame whether it is shown or not.
      const bool room = top - bottom - kDetail - kGap >= kListMin;
      FrameShow(detail, room);
      if (room) {
        Place(detail, 0, bottom, w, kDetail);
        bottom += kDetail + kGap;
      }
    }
    if (FrameId list = FrameGetChild(m_frame, CHILD_LIST))
      Place(list, 0, bottom, w, top - bottom > 0 ? top - bottom : 0);
  }

  static constexpr uint32_t kMessages[] = {UI_MSG_ITEM_ADDED, UI_MSG_ITEM_REMOVED, UI_MSG_ITEM_CHANGED,
                                           UI_MSG_ITEM_ICON_CHANGED};
  VendorTransaction m_transaction = {CHAR_TRANSACTION_COLLECT, CHILD_ERROR, SOUND_COLLECT, false};

 private:
  static FramePoint Measure(FrameId child, float width) {
    FramePoint size = {0, 0};
    FrameMeasure(&size, child, FramePoint{width > 0 ? width : 0, 10000});
    return size;
  }
  static void Place(FrameId child, float x, float y, float w, float h) {
    FrameSetRectOrigin(child, FramePoint{x, y}, FramePoint{w > 0 ? w : 0, h > 0 ? h : 0});
  }

  // The trophy and its definition. The item client may not have its details
  // yet: then the trade stays disabled.
  void ReadTrophy(uint32_t trophy) {
    m_trophy = trophy;
    if (!trophy)
      return;
    const ItemCliData* data = ItemCliValidate(trophy) ? ItemCliGetData(trophy) : nullptr;
    // When the client has no data for the trophy, m_loot is false and m_needed is 0. That 0 does
    // not mean the wish is met; m_hasDef tells the two cases apart.
    m_loot   = data && (data->flags & LOOT_ITEM);
    m_needed = data ? ItemCliGetQuantity(trophy) : 0;
    m_hasDef = Definition(trophy, m_loot, &m_def);
    if (!m_hasDef)
      LogMsg(2, "Vendor collect: the trophy %u has no %s definition yet; no trade", trophy, m_loot ? "loot" : "item");
  }

  void FillList(FrameId view, const CharCliTransactTextMsg* record) {
    FrameId list = 0;
    if (view)
      FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &list);
    if (!list)
      return;
    const uint32_t count = record->values ? VendorItemCount(record->count) : 0;
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t item = record->values[i];
      // The item id doubles as the row's child code, which is signed, so ids above 0x7FFFFFFF
      // cannot be used. An id that already has a row is a duplicate and is left out, as is 0.
      if (item == 0 || item > 0x7FFFFFFFu || FrameGetChild(list, (int32_t)item)) {
        LogMsg(2, "Vendor collect: reward %u not listed", item);
        continue;
      }
      CtlFrameListCreateItem(list, 0x2000, (int32_t)item, VnItemProc, (uintptr_t)&record->values[i]);
    }
  }

  // The player's stacks of the trophy's definition, sorted by item id.
  void Scan() {
    if (!m_trophy || !m_hasDef)
      return;
    // The same slots 0 to 4 are accepted by OnMessage. Both ranges must agree, or stacks would be
    // counted at opening and then missed when they move.
    for (int32_t slot = 0; slot <= 4; ++slot) {
      CArray<uint32_t> ids;
      ItemCliGetBagItems(slot, &ids);
      for (uint32_t id : ids) {
        uint32_t def = 0;
        if (Definition(id, m_loot, &def) && def == m_def)
          VnSortedInsert(&m_stacks, id);
      }
    }
  }

  // Writes one entry per stack in the order of m_stacks, so index i means the same stack in both
  // arrays. A stack that no longer validates counts as 0 instead of being left out, which would
  // shift the rest.
  void Quantities(CArray<uint32_t>* out) const {
    for (uint32_t id : m_stacks)
      *out->New() = ItemCliValidate(id) ? ItemCliGetQuantity(id) : 0;
  }

  void Update() {
    if (m_trophy) {
      CArray<uint32_t> quantities;
      Quantities(&quantities);
      const uint32_t remaining = VnTrophyRemaining(m_needed, quantities.Ptr(), quantities.Count());
      // Testing m_hasDef as well keeps the trade closed for an unresolved trophy, whose m_needed
      // may be 0 and would otherwise look satisfied.
      m_haveEnough             = m_hasDef && remaining == 0;
      if (FrameId line = FrameGetChild(m_frame, CHILD_NEEDED)) {
        const bool shown = remaining > 0;
        if (shown)
          CtlTextSetCodedText(line, TextEncodeF(TEXT_STILL_NEEDED, TEXT_PARAM_NUM1, remaining, TEXT_PARAM_SEG1,
                                                ItemCliComposeName(m_trophy, 0, 1), 0));
        // The pane is laid out again only when the line appears or goes, since OnArrange gives its
        // height to the detail and list while it is hidden.
        if (shown != FrameIsShown(line)) {
          FrameShow(line, shown);
          FrameInvalidateSize(m_frame);
        }
      }
    } else {
      m_haveEnough = true;
    }
    EvaluateTrade();
  }

  uint32_t Reward() const {
    FrameId detail = FrameGetChild(m_frame, CHILD_DETAIL);
    return detail ? VnItemGetItemId(detail) : 0;
  }

  void EvaluateTrade() {
    if (FrameId trade = FrameGetChild(m_frame, CHILD_TRADE))
      FrameEnable(trade, Reward() != 0 && m_haveEnough);
  }

  void OnList(FrameNotifyRecord* n) {
    FrameId detail = FrameGetChild(m_frame, CHILD_DETAIL);
    switch (n->notifyId) {
      case CTL_FRAMELIST_NOTIFY_CLEARED:
        if (detail)
          FrameSendMessage(detail, VN_ITEM_MSG_FORGET, nullptr, nullptr);
        EvaluateTrade();
        break;
      case CTL_FRAMELIST_NOTIFY_SELECTED: {
        FrameId list = 0;
        // The notification comes from the view, while the rows are children of the page inside it.
        // The page is fetched first, and the row is then found by the item id in n->value.
        FrameSendMessage(n->childId, CTL_VIEW_MSG_GET_PAGE, nullptr, &list);
        FrameId row = list ? FrameGetChild(list, (int32_t)n->value) : 0;
        if (row && detail) {
          const uint32_t item = VnItemGetItemInfo(row);
          FrameSendMessage(detail, VN_ITEM_MSG_SET_ITEM, (void*)&item, nullptr);
        }
        EvaluateTrade();
        break;
      }
      case CTL_FRAMELIST_NOTIFY_ITEM: {
        const CtlFrameListNotify* nested = static_cast<const CtlFrameListNotify*>(n->data);
        // Activating a row sends a click to the trade button, so it takes the same path as a
        // press. Trade() tests the button's enabled state itself.
        if (nested && nested->notifyId == VN_ITEM_NOTIFY_ACTIVATE)
          FrameSendMessage(FrameGetChild(m_frame, CHILD_TRADE), CTL_BTN_MSG_CLICK, nullptr, nullptr);
        break;
      }
      default: break;
    }
  }

  void Trade() {
    const uint32_t reward = Reward();
    FrameId        trade  = FrameGetChild(m_frame, CHILD_TRADE);
    if (!reward || !trade || !FrameIsEnabled(trade)) {
      LogMsg(1, "Vendor collect: nothing to trade");
      return;
    }
    if (!m_trophy) {
      CharCliTransact(CHAR_TRANSACTION_COLLECT, 0, 0, nullptr, nullptr, 0, 1, &reward, nullptr);
      m_transaction.pending = true;
      return;
    }
    CArray<uint32_t> quantities;
    Quantities(&quantities);
    CArray<uint32_t> ids, shares;
    // VnTrophyShares writes into both arrays, so they are sized beforehand for the case where
    // every listed stack gives something.
    ids.SetCount(m_stacks.Count());
    shares.SetCount(m_stacks.Count());
    const uint32_t given = VnTrophyShares(m_needed, m_stacks.Ptr(), quantities.Ptr(), m_stacks.Count(), ids.Ptr(),
                                          shares.Ptr());
    // This must precede the copy below, as bytes holds only MAX_STACKS entries. Nothing has been
    // sent yet, so pending stays false.
    if (given > MAX_STACKS) {
      LogMsg(2, "Vendor collect: %u stacks would be given, at most %u go in a trade", given, (uint32_t)MAX_STACKS);
      return;
    }
    uint8_t bytes[MAX_STACKS];
    for (uint32_t i = 0; i < given; ++i)
      bytes[i] = (uint8_t)(shares[i] < 255 ? shares[i] : 255);
    CharCliTransact(CHAR_TRANSACTION_COLLECT, 0, given, ids.Ptr(), bytes, 0, 1, &reward, nullptr);
    m_transaction.pending = true;
  }

  uint32_t         m_trophy = 0, m_needed = 0, m_def = 0;
  bool             m_loot = false, m_hasDef = false, m_haveEnough = false;
  CArray<uint32_t> m_stacks{64};
};

}  // namespace

int VendorCollectProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // Before the instance exists there is no pane to cast to, so such messages go straight to
  // UiCtlInstanceProc. The transaction and bag messages are handled here because they use members
  // that only CVendorCollect has.
  if (hdr->param && *hdr->param) {
    CVendorCollect* pane = static_cast<CVendorCollect*>(UiCtlInstanceGet(hdr));
    if (hdr->msgId == VENDOR_UI_REFUSED || hdr->msgId == VENDOR_UI_DONE) {
      VendorTransactionOnMessage(hdr->frameId, &pane->m_transaction, hdr->msgId, data);
      return 1;
    }
    if (hdr->msgId == UI_MSG_ITEM_ADDED || hdr->msgId == UI_MSG_ITEM_REMOVED || hdr->msgId == UI_MSG_ITEM_CHANGED ||
        hdr->msgId == UI_MSG_ITEM_ICON_CHANGED) {
      pane->OnMessage(hdr->msgId, static_cast<const uint32_t*>(data));
      return 1;
    }
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CVendorCollect>);
}
