// The tabard designer's pattern picker: four arrow buttons step through the
// patterns and their variations; and the arrow buttons' images.
#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "engine/controls/controls.h"
#include "engine/gr/img/img.h"
#include "engine/text/text.h"
#include "ov/const/const.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictlinstance.h"
#include "ov/ui/game/vendor/vnguild.h"
#include "ov/ui/game/vendor/vnguildwnd.h"

namespace {

// Lets the player step through tabard patterns and variations with four arrow buttons, and draws
// the arrows on the buttons. The picker copies its three words from the tabard at creation; a
// click becomes a step, VnPatternStep changes the pair, and the notify lets the parent ask for the
// words. VnArrowButtonStack lays the image procedure over a button and keeps the group as the
// button's user data, from which painting chooses an image in the list these buttons share.
enum : uint32_t {
  ART_ARROWS = 111776,  // ten 21 x 21 images on 128 x 64
  ARROW_IMAGES = 10, ARROW_SIZE = 21,
  LAYER_ARROW = 5,  // above the button's own art, below its text
  TEXT_PATTERN = 1028,
};

HFrameImageList s_arrows;

class CPatternPicker : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord* create) override {
    const ConstTabard* tabard = create ? (const ConstTabard*)create->createParam : nullptr;
    FrameCreate(m_frame, 0x4000, VN_PATTERN_CHILD_TEXT, CtlTextProc, (uintptr_t)TextEncode(TEXT_PATTERN),
                L"TxtPattern");
    // The group picks the arrow: the left pair shows images 0 and 2, the right pair 4 and 6, each
    // plus 1 while pushed.
    static const struct {
      int32_t        code;
      uint32_t       group;
      const wchar_t* name;
    } kButtons[4] = {{VN_PATTERN_CHILD_LEFT_LARGE, 1, L"BtnLeftLarge"},
                     {VN_PATTERN_CHILD_LEFT, 0, L"BtnLeft"},
                     {VN_PATTERN_CHILD_RIGHT, 2, L"BtnRight"},
                     {VN_PATTERN_CHILD_RIGHT_LARGE, 4, L"BtnRightLarge"}};
    for (const auto& b : kButtons)
      if (FrameId button = FrameCreate(m_frame, 0, b.code, UiCtlBtnProc, 0, b.name))
        VnArrowButtonStack(button, b.group);
    // Without a tabard the three words keep their initial 0.
    if (tabard) {
      m_pattern = tabard->pattern;
      m_variation = tabard->trim;
      m_flags = tabard->overlayKind;
    }
    FrameApplyForm(m_frame, L"VnGuldTabardPattern");
  }
  void OnChildNotify(FrameNotifyRecord* n) override {
    if (n->notifyId != CTL_BTN_NOTIFY_CLICK)
      return;
    VnPatternButton step;
    switch (n->childCode) {
      case VN_PATTERN_CHILD_LEFT_LARGE: step = VN_PATTERN_LEFT_LARGE; break;
      case VN_PATTERN_CHILD_LEFT: step = VN_PATTERN_LEFT; break;
      case VN_PATTERN_CHILD_RIGHT: step = VN_PATTERN_RIGHT; break;
      case VN_PATTERN_CHILD_RIGHT_LARGE: step = VN_PATTERN_RIGHT_LARGE; break;
      default: return;
    }
    // Both words are stepped in place before the notify, so the parent reads the new pair.
    VnPatternStep(step, &m_pattern, &m_variation);
    FrameNotify(m_frame, VN_TABARD_NOTIFY_CHANGED, 0, nullptr);
  }
  void Roll() { VnPatternRoll(&m_pattern, &m_variation); }
  void Write(ConstTabard* t) {
    t->pattern = m_pattern;
    t->trim = m_variation;
    t->overlayKind = m_flags;
  }
  void Take(const ConstTabard* t) {
    if (!t)
      return;
    m_pattern = t->pattern;
    m_variation = t->trim;
  }

 private:
  // After creation only the pattern and variation change; m_flags keeps the value it got there.
  uint32_t m_pattern = 0, m_variation = 0, m_flags = 0;
};

}  // namespace

// Images lie in pairs, normal then pushed: group 4 gives 6, or 7 while pushed. An unknown group
// returns at once, so the pushed state adds nothing to its 0.
uint32_t VnArrowButtonImage(uint32_t group, bool pushed) {
  uint32_t first;
  switch (group) {
    case 1: first = 0; break;
    case 0: first = 2; break;
    case 2: first = 4; break;
    case 4: first = 6; break;
    case 8: first = 8; break;
    default: return 0;
  }
  return first + (pushed ? 1 : 0);
}

// The group takes up the frame's user data word, so nothing else may be kept there on a stacked
// button.
void VnArrowButtonStack(FrameId button, uint32_t group) {
  FrameSubclass(button, VnArrowButtonImageProc, 0);
  FrameSetUserData(button, group);
}

int VnArrowButtonImageProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INIT: {
      wchar_t name[3];
      FileIdToName(ART_ARROWS, name);
      s_arrows = FrameImageListCreateFromArt(GR_FORMAT_ARGB_8888, 7, 18, GrDims{ARROW_SIZE, ARROW_SIZE},
                                             GrDims{128, 64}, name, ARROW_IMAGES);
      return 0;
    }
    case FRAME_MSG_CLASS_SHUTDOWN:
      HandleRelease(s_arrows);
      s_arrows = nullptr;
      return 0;
    // Answers zero insets itself; the procedures below are not asked.
    case FRAME_MSG_GET_INSETS:
      if (result)
        *static_cast<MathRect*>(result) = MathRect{0, 0, 0, 0};
      return 1;
    case FRAME_MSG_BUILD_CONTENT: {
      // The button's own content is built first; the arrow is added only when bit 5 of the layers,
      // value 32, is set.
      const int               rc = FrameCallNextProc(hdr, data, result);
      const FrameBuildRecord* build = static_cast<const FrameBuildRecord*>(data);
      if (!build || !(build->layers & (1u << LAYER_ARROW)) || !s_arrows)
        return rc;
      // Asked anew at each build, so no pushed state is kept here; without an answer it stays 0,
      // the normal image.
      uint32_t pushed = 0;
      FrameSendMessage(hdr->frameId, CTL_BTN_MSG_GET_PUSHED, nullptr, &pushed);
      FrameAddImageListImage(hdr->frameId, build->clientRect, s_arrows,
                             VnArrowButtonImage(FrameGetUserData(hdr->frameId), pushed != 0), LAYER_ARROW, nullptr);
      return rc;
    }
    default: break;
  }
  return FrameCallNextProc(hdr, data, result);
}

int VnTabardPatternPickerProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->param && *hdr->param) {
    CPatternPicker* p = static_cast<CPatternPicker*>(UiCtlInstanceGet(hdr));
    switch (hdr->msgId) {
      case VN_TABARD_MSG_ROLL: p->Roll(); return 1;
      case VN_TABARD_MSG_WRITE:
        // Write does not test its pointer, so null is stopped here; the message is still answered
        // with 1.
        if (data)
          p->Write(static_cast<ConstTabard*>(data));
        return 1;
      case VN_TABARD_MSG_TAKE: p->Take(static_cast<const ConstTabard*>(data)); return 1;
      default: break;
    }
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CPatternPicker>);
}
