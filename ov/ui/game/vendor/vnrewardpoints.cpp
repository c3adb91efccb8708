// The reward points display: the player's reward points, or the cost of an
// unlock (free when an owned account feature covers its category), coloured
// by whether the cost can be met.
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/char/cli/charstat.h"
#include "ov/ui/controls/uictlinstance.h"
#include "ov/ui/game/vendor/vntrade.h"
#include "ov/ui/game/vendor/vntradewnd.h"
#include "ov/ui/uidistrict.h"

namespace {

// Keeps one text child in step with the cost, the category and the player's stat. Creation, a
// change of that stat and a new cost or category all end in Refresh, which formats what Text
// returns. Text gathers the inputs afresh on each call and leaves the decision to VnRewardPoints,
// so an answer to VN_REWARD_MSG_CAN_AFFORD rests on the present stat and not on what was last
// drawn.
enum : uint32_t {
  STAT_REWARD_POINTS = 11,
  TEXT_NONE          = 3,
};

class CVnRewardPoints : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord*) override {
    FrameCreate(m_frame, 0x380, 0, CtlTextProc, 0, nullptr);
    FrameRegisterMessage(m_frame, CHAR_UI_STAT);
    Refresh();
  }
  void OnDestroy() override { FrameUnregisterMessage(m_frame, CHAR_UI_STAT); }

  bool OnMessage(uint32_t msgId, void* data, void* result) {
    // Taken before the ShowsPoints test because both modes depend on the stat: one shows it, the
    // other compares the cost with it.
    if (msgId == CHAR_UI_STAT) {
      if ((uint32_t)(uintptr_t)data == STAT_REWARD_POINTS)
        Refresh();
      return true;
    }
    if (msgId < VN_REWARD_MSG_CAN_AFFORD || msgId > VN_REWARD_MSG_SET_CATEGORY)
      return false;
    // The display of the player's points has no cost to meet.
    if (ShowsPoints()) {
      // The message still counts as handled, but the caller's result is left untouched.
      LogMsg(2, "Vendor: the reward points display of the player's points asked message %u", msgId);
      return true;
    }
    switch (msgId) {
      case VN_REWARD_MSG_CAN_AFFORD:
        if (result)
          *static_cast<uint32_t*>(result) = Text().canAfford ? 1 : 0;
        break;
      case VN_REWARD_MSG_SET_COST:
        m_cost = (uint32_t)(uintptr_t)data;
        Refresh();
        break;
      // The range test above leaves VN_REWARD_MSG_SET_CATEGORY for this case; a message id added
      // inside that range needs its own case, or it would overwrite the category.
      default:
        m_category = (uint32_t)(uintptr_t)data;
        Refresh();
        break;
    }
    return true;
  }

 private:
  bool ShowsPoints() const { return FrameTestStyles(m_frame, VN_REWARD_STYLE_SHOW_POINTS); }

  VnRewardText Text() const {
    uint32_t states[VN_UNLOCK_TYPES];
    for (uint32_t u = 0; u < VN_UNLOCK_TYPES; ++u)
      states[u] = UiAccountFeatureGetState(u);
    // The stat is signed. A negative one is passed on as 0, since a plain cast would turn -5 into
    // 4294967291 points.
    const int32_t points = CharCliGetStat(STAT_REWARD_POINTS);
    return VnRewardPoints(ShowsPoints(), FrameTestStyles(m_frame, VN_REWARD_STYLE_COLOUR), m_category, m_cost,
                          points > 0 ? (uint32_t)points : 0, states);
  }

  void Refresh() {
    FrameId text = FrameGetChild(m_frame, 0);
    if (!text)
      return;
    const VnRewardText t = Text();
    if (t.feature != VN_FEATURE_NONE) {
      uint32_t name = UiAccountFeatureGetText(t.feature);
      // A feature without a text still gets a line, with TEXT_NONE standing in for its name.
      if (!name) {
        LogMsg(2, "Vendor: account feature %u has no text", t.feature);
        name = TEXT_NONE;
      }
      CtlTextSetCodedText(text, TextEncodeF(t.textId, TEXT_PARAM_NUM1, t.number, TEXT_PARAM_SEG1, TextEncode(name), 0));
    } else if (t.textId == TEXT_NONE) {
      CtlTextSetCodedText(text, TextEncode(TEXT_NONE));
    } else {
      CtlTextSetCodedText(text, TextEncodeF(t.textId, TEXT_PARAM_NUM1, t.number, 0));
    }
    CtlTextSetColor(text, &t.colour);
  }

  uint32_t m_cost     = 0;
  uint32_t m_category = VN_CATEGORY_NONE;
};

}  // namespace

int VnRewardPointsProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // Ids below VN_REWARD_MSG_CAN_AFFORD never reach OnMessage, so CHAR_UI_STAT must not be smaller
  // than it for the display to follow the stat.
  if (hdr->param && *hdr->param && hdr->msgId >= VN_REWARD_MSG_CAN_AFFORD &&
      static_cast<CVnRewardPoints*>(UiCtlInstanceGet(hdr))->OnMessage(hdr->msgId, data, result))
    return 1;
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CVnRewardPoints>);
}
