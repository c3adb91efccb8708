// The vendor window: one tab page per service the merchant offers.
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictlinstance.h"
#include "ov/ui/game/vendor/vendor.h"
#include "ov/ui/game/vendor/vnwnd.h"

namespace {

// Hosts the merchant's services as tab pages in one window. Each VENDOR_MSG_ADD_SERVICE message
// reaches AddService, which picks the pane procedure by the kind of service and adds it to the
// page control made in OnCreate. Notifications travel the other way: a tab change is passed on to
// the pages, and a close request from a pane destroys the whole window.
enum : int32_t { CHILD_PAGES = 0 };
enum : uint32_t { PAGES_STYLES = 0x2280 };

// The pane of each kind; kind 7 has none.
constexpr FrameProc kPanes[VENDOR_LAST_KIND + 1] = {
    VendorAcctNameSetProc,        VendorBuyProc,       VendorCollectProc,         VendorCraftProc,
    VendorCustomizeProc,          VendorGuildAddServiceProc, VendorGuildAdjustFactionProc, nullptr,
    VendorGuildRegisterProc,      VendorGuildTabardProc, VendorLearnSkillProc,     VendorSellProc,
    VendorTradeBuyProc,           VendorTradeSellProc, VendorUnlockHeroProc,      VendorUnlockItemProc,
    VendorUnlockSkillProc,
};

class CVendor : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord*) override {
    FrameCreate(m_frame, PAGES_STYLES, CHILD_PAGES, UiCtlPageProc, 0, nullptr);
  }

  void OnChildNotify(FrameNotifyRecord* n) override {
    if (n->childCode != CHILD_PAGES) {
      LogMsg(2, "Vendor: a notification %u from child %d ignored", n->notifyId, n->childCode);
      return;
    }
    if (n->notifyId == CTL_PAGE_NOTIFY_SELECTED) {
      // Every page hears of the switch, the visible one included.
      for (uint32_t code = 0; code < m_pages; ++code)
        if (FrameId page = CtlPageGetPageFrame(n->childId, (int32_t)code))
          FrameSendMessage(page, VENDOR_MSG_TAB_SWITCH, nullptr, nullptr);
      return;
    }
    if (n->notifyId == CTL_PAGE_NOTIFY_PAGE && n->data) {
      const CtlPageNotify* page = static_cast<const CtlPageNotify*>(n->data);
      // The pane's own notification arrives wrapped in the page control's record, so the inner id
      // is the one to test. Nothing here may use the object after FrameDestroy.
      if (page->notifyId == VENDOR_NOTIFY_CLOSE)
        FrameDestroy(m_frame);
    }
  }

  void AddService(const VendorServiceDesc* desc) {
    if (!desc) {
      LogMsg(2, "Vendor: a service without a record");
      return;
    }
    // The last check before the service indexes kPanes, so kinds outside the table or without a
    // pane have to be turned away here.
    if (!VendorRecordAddsPage(desc->service, m_pages))
      return;
    FrameId pages = FrameGetChild(m_frame, CHILD_PAGES);
    if (!pages)
      return;
    // The pane reads the record while the page control creates it; the
    // first page added is the one shown.
    const int32_t code = (int32_t)m_pages++;
    CtlPageAddPage(pages, TextEncode(VendorKindCaption(desc->service)), 0, code, kPanes[desc->service],
                   (uintptr_t)desc);
    FrameInvalidateLayout(m_frame);
  }

  // Both the page count and the next page's code. Codes therefore run from 0 without gaps, which
  // the tab switch loop relies on.
  uint32_t m_pages = 0;
};

}  // namespace

int Vendor(const FrameMsgHdr* hdr, void* data, void* result) {
  // Needs an existing instance; until then the message goes to UiCtlInstanceProc.
  if (hdr->msgId == VENDOR_MSG_ADD_SERVICE && hdr->param && *hdr->param) {
    static_cast<CVendor*>(UiCtlInstanceGet(hdr))->AddService(static_cast<const VendorServiceDesc*>(data));
    return 1;
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CVendor>);
}
