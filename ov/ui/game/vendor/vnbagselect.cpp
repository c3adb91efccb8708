// The bag selection: a row of toggle buttons, one per group of the player's
// inventory pane (the equipped items and the five basic bags). A bag's
// choice is kept in its flag preference.
#include <cwchar>

#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/gr/img/img.h"
#include "engine/text/text.h"
#include "ov/item/itemcli.h"
#include "ov/pref/pref.h"
#include "ov/ui/controls/uictlinstance.h"
#include "ov/ui/controls/uictlpanel.h"
#include "ov/ui/uitip.h"
#include "ov/ui/game/vendor/vendor.h"
#include "ov/ui/game/vendor/vninvint.h"

namespace {

enum : uint32_t {
  ART_BUTTONS      = 116978,
  // Five sets of four images, one set for each base in ImageIndex.
  BUTTON_IMAGES    = 20,
  BUTTON_SIZE      = 32,
  TEXT_EQUIPPED    = 1042,
  BAG_NAME_FLAGS   = 2,
  LAYER_OVERLAY    = 5,  // above the button's image (4), below its text (6)
  STYLE_BUTTON     = CTL_BTN_STYLE_CHECK | CTL_BTN_STYLE_PUSH_LIKE,
};

// One list shared by all bag buttons: created when the class is initialised, released when it is
// shut down, and handed to each button on creation.
HFrameImageList s_images;

// The image of a group's button in a state.
uint32_t ImageIndex(int32_t group, bool enabled, bool pressed, bool checked) {
  // Each set of four holds, in order: normal, pressed or disabled, checked, checked and pressed.
  // Group 2 starts at 8, so its checked button shows image 10, its disabled one image 9. The
  // highest result is 16 + 3 = 19, the last of the 20 images.
  uint32_t base = 0;
  switch (group) {
    case 1: base = 4; break;
    case 2: base = 8; break;
    case 3: base = 12; break;
    case VENDOR_GROUP_EQUIPPED: base = 16; break;
    default: base = 0; break;  // groups 0 and 4
  }
  // Disabled is tested first and hides the other states: a disabled button looks the same whether
  // checked or not.
  if (!enabled)
    return base + 1;
  if (pressed)
    return base + (checked ? 3 : 1);
  return base + (checked ? 2 : 0);
}

bool Checked(FrameId button) {
  // Stays 0, meaning unchecked, if the button gives no answer.
  uint32_t checked = 0;
  FrameSendMessage(button, CTL_BTN_MSG_GET_CHECKED, nullptr, &checked);
  return checked != 0;
}

}  // namespace

// The bag button: a check button whose image follows its group and state,
// with the hover glow over it while the mouse is over it.
int VnBagButtonProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    // Names the standard button as the base, so the calls to FrameCallNextProc below reach its
    // check and click handling.
    case FRAME_MSG_QUERY_BASE:
      *static_cast<FrameBaseQuery*>(data)->baseProc = CtlBtnProc;
      return 1;
    case FRAME_MSG_CLASS_INIT: {
      wchar_t name[3];
      FileIdToName(ART_BUTTONS, name);
      // A sheet of 256 by 128 has room for 8 by 4 cells of 32, enough for the 20 images.
      s_images = FrameImageListCreateFromArt(GR_FORMAT_ARGB_8888, 7, 18, GrDims{BUTTON_SIZE, BUTTON_SIZE},
                                             GrDims{256, 128}, name, BUTTON_IMAGES);
      return 0;
    }
    case FRAME_MSG_CLASS_SHUTDOWN:
      HandleRelease(s_images);
      // Cleared so that no released handle is left behind for a later use of the class.
      s_images = nullptr;
      return 0;
    case FRAME_MSG_CREATE: {
      // The base must create the button first; the image list is sent to it afterwards. Its return
      // code is passed on unchanged.
      const int rc = FrameCallNextProc(hdr, data, result);
      FrameSendMessage(hdr->frameId, CTL_BTN_MSG_SET_IMAGE_LIST, s_images, nullptr);
      return rc;
    }
    case FRAME_MSG_MEASURE: {
      const FrameMeasureRecord* m = static_cast<const FrameMeasureRecord*>(data);
      m->size[0] = BUTTON_SIZE;
      m->size[1] = BUTTON_SIZE;
      return 1;
    }
    // The group is kept in the frame's user data, the one piece of state the button adds to its
    // base. BUILD_CONTENT casts it back to a signed number, so a negative group survives the trip.
    case VN_BAG_BUTTON_MSG_SET_GROUP:
      FrameSetUserData(hdr->frameId, (uint32_t)(uintptr_t)data);
      return 1;
    case FRAME_MSG_BUILD_CONTENT: {
      uint32_t pushed = 0;
      FrameSendMessage(hdr->frameId, CTL_BTN_MSG_GET_PUSHED, nullptr, &pushed);
      // The image is worked out anew from the current state at each build and set before the base
      // draws, so nothing else has to track which image is due.
      const uint32_t index = ImageIndex((int32_t)FrameGetUserData(hdr->frameId), FrameIsEnabled(hdr->frameId),
                                        pushed != 0, Checked(hdr->frameId));
      FrameSendMessage(hdr->frameId, CTL_BTN_MSG_SET_IMAGE_INDEX, (void*)(uintptr_t)index, nullptr);
      const int               rc    = FrameCallNextProc(hdr, data, result);
      const FrameBuildRecord* build = static_cast<const FrameBuildRecord*>(data);
      // The glow is added after the base has drawn, and just when its own layer is being rebuilt:
      // layer 5 is bit 32 in the mask.
      if (build && (build->layers & (1u << LAYER_OVERLAY)) && FrameIsMouseOver(hdr->frameId))
        UiCtlLooks::HoverGlow(hdr->frameId, build->clientRect, LAYER_OVERLAY);
      return rc;
    }
    default: break;
  }
  return FrameCallNextProc(hdr, data, result);
}

namespace {

// Each button's child code is its group number, so notifications, bag messages and queries all
// find a button directly by group. The shown or hidden state lives in the buttons' checks; the
// parent is told of changes and can ask with VN_BAG_SELECT_MSG_IS_CHECKED.
class CVnBagSelect : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord*) override {
    FrameRegisterMessage(m_frame, UI_MSG_ITEM_BAG_ADDED);
    FrameRegisterMessage(m_frame, UI_MSG_ITEM_BAG_REMOVED);
    for (int32_t group : VENDOR_GROUP_ORDER) {
      FrameId button = FrameCreate(m_frame, STYLE_BUTTON, group, VnBagButtonProc, 0, nullptr);
      if (!button)
        continue;
      FrameSendMessage(button, VN_BAG_BUTTON_MSG_SET_GROUP, (void*)(intptr_t)group, nullptr);
      // Equipped items have no bag and no preference. Their initial check comes from the style the
      // parent created this frame with, and the button stays enabled.
      if (group == VENDOR_GROUP_EQUIPPED) {
        SetTip(button, TextEncode(TEXT_EQUIPPED));
        CtlSendValue(button, CTL_BTN_MSG_SET_CHECKED, FrameTestStyles(m_frame, VN_BAG_SELECT_STYLE_EQUIPPED) ? 1 : 0);
        continue;
      }
      const bool holds = ItemCliGetBagIdOfSlot(group) != 0;
      if (const uint32_t bag = ItemCliGetBagId(group))
        SetTip(button, ItemCliComposeName(bag, BAG_NAME_FLAGS, 0));
      FrameEnable(button, holds);
      // An empty slot is unchecked whatever its preference says, and the stored preference is left
      // as it is, so it still counts once a bag is there.
      CtlSendValue(button, CTL_BTN_MSG_SET_CHECKED, holds && PrefGetFlag(VendorBagPrefFlag((uint32_t)group)) ? 1 : 0);
    }
  }

  void OnDestroy() override {
    FrameUnregisterMessage(m_frame, UI_MSG_ITEM_BAG_ADDED);
    FrameUnregisterMessage(m_frame, UI_MSG_ITEM_BAG_REMOVED);
  }

  void OnChildNotify(FrameNotifyRecord* n) override {
    // Other button notifications carry no change of choice and end here.
    if (n->notifyId != CTL_BTN_NOTIFY_CHECKED && n->notifyId != CTL_BTN_NOTIFY_UNCHECKED)
      return;
    const bool    on    = n->notifyId == CTL_BTN_NOTIFY_CHECKED;
    const int32_t group = n->childCode;
    // The preference is stored before the parent is notified, so a parent that reads it in
    // response finds the new value. The equipped group skips this and is just reported.
    if (group != VENDOR_GROUP_EQUIPPED) {
      const uint32_t pref = VendorBagPrefFlag((uint32_t)group);
      if (pref != VENDOR_PREF_NONE)
        PrefSetFlag(pref, on ? 1 : 0);
    }
    FrameNotify(m_frame, on ? VN_BAG_SELECT_NOTIFY_SHOWN : VN_BAG_SELECT_NOTIFY_HIDDEN, (uint32_t)group, nullptr);
  }

  void OnArrange(FrameArrangeRecord*) override {
    // A row in child order.
    float x = 0;
    // x advances for existing buttons alone, so one that failed to be created leaves no gap in the
    // row.
    for (int32_t group : VENDOR_GROUP_ORDER)
      if (FrameId button = FrameGetChild(m_frame, group)) {
        FrameSetRectOrigin(button, FramePoint{x, 0}, FramePoint{BUTTON_SIZE, BUTTON_SIZE});
        x += BUTTON_SIZE;
      }
  }

  void OnMeasure(FrameMeasureRecord* m) override {
    // Room for six buttons, the equipped items and five bags: 6 * 32 = 192 wide.
    m->size[0] = BUTTON_SIZE * 6;
    m->size[1] = BUTTON_SIZE;
  }

  // Follows bags put on or taken off while the pane is open. w[0] is the inventory's agent and
  // w[1] the bag's slot. Since w[1] is unsigned, the single test against 4 bounds it to 0 to 4.
  void OnBagMessage(uint32_t msgId, const uint32_t* w) {
    // Only the player's own five basic bags have buttons.
    if (!w || w[0] != ItemCliGetInventoryAgent() || w[1] > 4)
      return;
    FrameId button = FrameGetChild(m_frame, (int32_t)w[1]);
    if (!button)
      return;
    // A bag just added is shown at once, without looking at its preference. The tip is composed
    // again because it carries the new bag's name.
    if (msgId == UI_MSG_ITEM_BAG_ADDED) {
      FrameEnable(button, true);
      CtlSendValue(button, CTL_BTN_MSG_SET_CHECKED, 1);
      if (const uint32_t bag = ItemCliGetBagId((int32_t)w[1]))
        SetTip(button, ItemCliComposeName(bag, BAG_NAME_FLAGS, 0));
      FrameNotify(m_frame, VN_BAG_SELECT_NOTIFY_SHOWN, w[1], nullptr);
      return;
    }
    FrameEnable(button, false);
    // The parent is told to hide the group just when it was shown; a bag that was already hidden
    // needs no message.
    if (Checked(button)) {
      CtlSendValue(button, CTL_BTN_MSG_SET_CHECKED, 0);
      FrameNotify(m_frame, VN_BAG_SELECT_NOTIFY_HIDDEN, w[1], nullptr);
    }
  }

 private:
  static void SetTip(FrameId button, const wchar_t* coded) {
    if (!coded)
      return;
    // The length is given in bytes and includes the terminator: with 2-byte characters, a text of
    // 5 characters is passed as 12.
    FrameSetTip(button, 0, UiTipTextProc, coded, (uint32_t)((wcslen(coded) + 1) * sizeof(wchar_t)));
  }
};

}  // namespace

int VnBagSelectProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->param && *hdr->param) {
    switch (hdr->msgId) {
      case VN_BAG_SELECT_MSG_IS_CHECKED: {
        FrameId button = FrameGetChild(hdr->frameId, (int32_t)(intptr_t)data);
        // A group without a button is answered as not checked.
        if (result)
          *static_cast<uint32_t*>(result) = button && Checked(button) ? 1 : 0;
        return 1;
      }
      case UI_MSG_ITEM_BAG_ADDED:
      case UI_MSG_ITEM_BAG_REMOVED:
        static_cast<CVnBagSelect*>(UiCtlInstanceGet(hdr))->OnBagMessage(hdr->msgId, static_cast<const uint32_t*>(data));
        return 1;
      default: break;
    }
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CVnBagSelect>);
}
