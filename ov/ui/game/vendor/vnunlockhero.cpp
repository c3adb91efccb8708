// The hero unlock pane: the player's reward points, the heroes with their
// prices and the selected one's detail, its price line and Unlock.
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctltextml.h"
#include "engine/text/text.h"
#include "ov/char/cli/charstat.h"
#include "ov/char/cli/chartrade.h"
#include "ov/const/const.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictlinstance.h"
#include "ov/ui/game/vendor/vendor.h"
#include "ov/ui/game/vendor/vnunlock.h"
#include "ov/ui/game/vendor/vnunlockwnd.h"
#include "ov/ui/game/vendor/vnwnd.h"
#include "ov/ui/uierror.h"

namespace {

// Runs the pane in which reward points are spent on heroes. A hero list message fills the child
// list, the list's notifications set the selected hero, and Update() derives the price line and
// the button from the selection, the points, the unlocked bits and the pending request. Unlock()
// sends one request and holds further ones back until the done or the refused message clears it.
// The window procedure hands the messages registered in OnCreate() to OnMessage() and leaves the
// rest to the instance base.
enum : int32_t {
  CHILD_HELP = 0, CHILD_POINTS = 1, CHILD_LINE = 2, CHILD_LIST = 3, CHILD_UNLOCK = 4, CHILD_EXIT = 5, CHILD_ERROR = 6,
};
enum : uint32_t {
  TEXT_HELP = 54517, TEXT_POINTS = 1070, TEXT_UNLOCK = 35046, TEXT_EXIT = 967, STAT_REWARD_POINTS = 11,
  POINTS_COLOUR = 0xFFFFEAB8,
};

// A negative stat counts as 0; cast as it is, -1 would become 4294967295 points and make each
// price look affordable.
uint32_t Points() {
  const int32_t v = CharCliGetStat(STAT_REWARD_POINTS);
  return v > 0 ? (uint32_t)v : 0;
}

class CVendorUnlockHero : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord* create) override {
    const VendorServiceDesc* desc = create ? (const VendorServiceDesc*)create->createParam : nullptr;
    ASSERTMSG(desc && desc->service == VN_KIND_UNLOCK_HERO, "service.service == CHAR_TRANSACTION_UNLOCK_HERO");
    FrameCreate(m_frame, 0x100, CHILD_HELP, CtlTextMlProc, (uintptr_t)TextEncode(TEXT_HELP), L"TxtHelp");
    // Created without text; RefreshPoints() below fills it in.
    if (FrameId points = FrameCreate(m_frame, 0x100, CHILD_POINTS, CtlTextProc, 0, L"TxtPoints")) {
      const uint32_t colour = POINTS_COLOUR;
      CtlTextSetColor(points, &colour);
    }
    if (FrameId line = FrameCreate(m_frame, 0x100, CHILD_LINE, CtlTextProc, 0, L"TxtPrice"))
      FrameSetLayer(line, 1);
    FrameCreate(m_frame, 0, CHILD_LIST, VnUnlockHeroListProc, 0, L"Heroes");
    FrameCreate(m_frame, 0x20100, CHILD_UNLOCK, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_UNLOCK), L"BtnUnlock");
    FrameCreate(m_frame, 0x20100, CHILD_EXIT, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_EXIT), L"BtnExit");
    // Both calls find the children by their codes, so they have to come after the creates above.
    RefreshPoints();
    Update();
    for (uint32_t msg : kMessages)
      FrameRegisterMessage(m_frame, msg);
    FrameApplyForm(m_frame, L"VnUnlockHero");
  }

  // Walks the same array as the registration, so a message added to kMessages is covered at both
  // ends. The procedure's own list of ids has to be extended by hand.
  void OnDestroy() override {
    for (uint32_t msg : kMessages)
      FrameUnregisterMessage(m_frame, msg);
  }

  void OnChildNotify(FrameNotifyRecord* n) override {
    switch (n->childCode) {
      case CHILD_LIST:
        // The value is the hero id. The list sends 0 when its selection is cleared, which hides
        // the price line in Update().
        if (n->notifyId == VN_HERO_LIST_NOTIFY_SELECT) {
          m_selected = n->value;
          Update();
        } else if (n->notifyId == VN_HERO_LIST_NOTIFY_ACTIVATE) {
          // An activated entry is turned into a click message for the button instead of a direct
          // call, and Unlock() still checks for a pending request itself.
          CtlSendValue(FrameGetChild(m_frame, CHILD_UNLOCK), CTL_BTN_MSG_CLICK, 0);
        }
        break;
      case CHILD_UNLOCK:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK)
          Unlock();
        break;
      case CHILD_EXIT:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK)
          FrameNotify(m_frame, VENDOR_NOTIFY_CLOSE, 0, nullptr);
        break;
      default: break;
    }
  }

  void OnMessage(uint32_t msgId, const void* data) {
    const uint32_t* w = static_cast<const uint32_t*>(data);
    switch (msgId) {
      case VN_UI_HERO_LIST: Heroes(static_cast<const VnHeroListMsg*>(data)); break;
      case CHAR_UI_STAT:
        // For this message the stat id is the pointer value itself, so `data` must not be read
        // through here.
        if ((uint32_t)(uintptr_t)data == STAT_REWARD_POINTS) {
          RefreshPoints();
          Update();
        }
        break;
      case VENDOR_UI_DONE:
        // The answer has to be of this kind and meet an open request; a second one finds m_pending
        // at 0 and does nothing.
        if (w && w[0] == VN_KIND_UNLOCK_HERO && m_pending) {
          // Takes the hero that was asked for and not the selected one, because the selection may
          // have moved while the request was out. m_pending is therefore cleared after the list
          // has been told.
          m_unlocked.Set(m_pending);
          if (FrameId list = FrameGetChild(m_frame, CHILD_LIST))
            FrameSendMessage(list, VN_HERO_LIST_MSG_UNLOCKED, (void*)(uintptr_t)m_pending, nullptr);
          m_pending = 0;
          Update();
        }
        break;
      case VENDOR_UI_REFUSED:
        if (w && w[0] == VN_KIND_UNLOCK_HERO && m_pending) {
          m_pending = 0;
          Update();
          // An earlier error text has the same child code, so it goes before the new one is made.
          if (FrameId old = FrameGetChild(m_frame, CHILD_ERROR))
            FrameDestroy(old);
          UiErrorCreateText(m_frame, CHILD_ERROR, TextEncode(VendorTransactErrorText(w[0], w[1])), false, false);
        }
        break;
      default: break;
    }
  }

  static constexpr uint32_t kMessages[] = {VN_UI_HERO_LIST, CHAR_UI_STAT, VENDOR_UI_DONE, VENDOR_UI_REFUSED};

 private:
  // A second list replaces the first; records without a hero row are skipped.
  void Heroes(const VnHeroListMsg* msg) {
    FrameId list = FrameGetChild(m_frame, CHILD_LIST);
    if (!msg || !list)
      return;
    // The rows go, but m_unlocked keeps its bits: the loop below adds to them and clears none.
    FrameSendMessage(list, VN_HERO_LIST_MSG_CLEAR, nullptr, nullptr);
    // A count without a records pointer adds nothing.
    for (uint32_t i = 0; msg->records && i < msg->count; ++i) {
      const VnHeroRecord& record = msg->records[i];
      if (record.words[8] & VN_HERO_FLAG_UNLOCKED)
        m_unlocked.Set(record.words[0]);
      FrameSendMessage(list, VN_HERO_LIST_MSG_ADD, (void*)&record, nullptr);
    }
    Update();
  }

  void RefreshPoints() {
    if (FrameId points = FrameGetChild(m_frame, CHILD_POINTS))
      CtlTextSetCodedText(points, TextEncodeF(TEXT_POINTS, TEXT_PARAM_NUM1, Points(), 0));
  }

  // The id is checked against 0 and VN_HEROES before the table is asked. An id without a row costs
  // 0, so callers cannot tell it from a free hero by this value.
  uint32_t Cost(uint32_t hero) const {
    const ConstHero* row = hero && hero < VN_HEROES ? ConstHeroGetClientData(hero) : nullptr;
    return row ? row->price : 0;
  }

  // The price line and the button follow the selection, the points and the
  // request.
  void Update() {
    const uint32_t hero     = m_selected;
    const bool     unlocked = m_unlocked.Test(hero);
    if (FrameId line = FrameGetChild(m_frame, CHILD_LINE)) {
      // Hero 0 means no selection; the line is hidden and its old text left as it is.
      FrameShow(line, hero != 0);
      if (hero) {
        const VnHeroLine l   = VnUnlockHeroLine(unlocked, Points(), Cost(hero));
        const ConstHero* row = ConstHeroGetClientData(hero);
        // The two texts take different parameters: the unlocked one the hero's name as a text
        // segment, the locked one the price as a number.
        CtlTextSetCodedText(line, unlocked ? TextEncodeF(l.textId, TEXT_PARAM_SEG1, TextEncode(row ? row->name : 0), 0)
                                           : TextEncodeF(l.textId, TEXT_PARAM_NUM1, Cost(hero), 0));
        CtlTextSetColor(line, &l.colour);
      }
    }
    if (FrameId button = FrameGetChild(m_frame, CHILD_UNLOCK))
      FrameEnable(button, VnUnlockHeroCanUnlock(hero, m_pending, unlocked, Points(), Cost(hero)));
  }

  // Acts on the current selection and refuses while a request is open, so one click gives at most
  // one request. The hero is marked unlocked by the done message and not here.
  void Unlock() {
    if (m_pending || !m_selected) {
      LogMsg(1, "Vendor unlock hero: nothing to unlock");
      return;
    }
    // Set before the request goes out, so an answer handled during the call would already find it;
    // the Update() after it takes the new state to the button.
    m_pending = m_selected;
    // The hero id and the request kind travel in one word, joined by OR.
    CharCliRequestUnlock(m_pending | VN_UNLOCK_HERO_REQUEST);
    Update();
  }

  // The hero id of the open request, 0 when there is none. Both the done and the refused message
  // have to reset it, or the pane could send no further request.
  uint32_t   m_pending  = 0;
  uint32_t   m_selected = 0;
  // Filled from the flags of the list's records and from done messages.
  VnHeroBits m_unlocked;
};

}  // namespace

// The instance is used only once the frame's parameter slot holds one; before that, messages go to
// the base procedure, which is given the function that makes it.
int VendorUnlockHeroProc(const FrameMsgHdr* hdr, void* data, void* result) {
  const uint32_t m = hdr->msgId;
  if (hdr->param && *hdr->param &&
      (m == VN_UI_HERO_LIST || m == CHAR_UI_STAT || m == VENDOR_UI_DONE || m == VENDOR_UI_REFUSED)) {
    static_cast<CVendorUnlockHero*>(UiCtlInstanceGet(hdr))->OnMessage(m, data);
    return 1;
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CVendorUnlockHero>);
}
