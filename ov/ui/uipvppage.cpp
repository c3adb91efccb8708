// The PvP or roleplaying page: two cards, a title, "Back" and "Next".
#include "ov/ui/uipvppage.h"

#include "base/rtl/exe/file.h"
#include "engine/gr/gr.h"
#include "engine/text/text.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictlinstance.h"
#include "ov/ui/ui.h"
#include "ov/ui/uiart.h"
#include "ov/ui/uicardselect.h"

namespace {

constexpr uint32_t CLICK_SOUND_FILE = 175328;
constexpr uint32_t TEXT_BACK = 27, TEXT_NEXT = 28, TEXT_TITLE = 379;
constexpr uint32_t TEXTURE_FLAGS = 64;

// One card's picture and caption. The position in kChoices is also the card's index and the value
// reported to the parent, so the order must match the UI_PVP_CHOICE values.
struct CardChoice {
  uint32_t pictureFile;
  uint32_t captionText;
};
// By choice.
constexpr CardChoice kChoices[2] = {{164471, 380}, {164473, 382}};

void PlayClick() {
  wchar_t name[3];
  FileIdToName(CLICK_SOUND_FILE, name);
  UiPlaySound(name, false);
}

// Keeps no selection of its own: the card selector holds it, and the page asks for it at the
// moment the player moves on.
class CUiPvpPvmPage : public CUiCtlInstance {
 public:
  void OnContent(FrameBuildRecord* build) override {
    UiArtAddBanner(m_frame, FramePoint{build->clientWidth, build->clientHeight}, 0);
  }

  void OnCreate(FrameCreateRecord*) override {
    FrameCreate(m_frame, 0x22000, UI_PVP_PAGE_BACK, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_BACK), L"Back");
    FrameCreate(m_frame, 0x24000, UI_PVP_PAGE_NEXT, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_NEXT), L"Next");
    FrameId title =
        FrameCreate(m_frame, 0x24000, UI_PVP_PAGE_TITLE, UiCtlCaptionProc, (uintptr_t)TextEncode(TEXT_TITLE), L"Title");
    FrameSetLayer(title, 1);
    // A local passed by address, so the selector must not hold on to the pointer after OnCreate
    // returns.
    const UiCardSelectParams params = {0.6f, 0.6f, -0.2f, 0, 1.0f, 4};
    FrameId cards = FrameCreate(m_frame, FRAME_STYLE_FILL_PARENT, UI_PVP_PAGE_CARDS, UiCardSelectProc,
                                (uintptr_t)&params, nullptr);
    // The selector fills the whole page, so it goes on a lower layer than the title it overlaps.
    FrameSetLayer(cards, -1);
    FrameSetTextStyle(cards, 9);
    for (uint32_t i = 0; i < 2; ++i) {
      wchar_t name[3];
      FileIdToName(kChoices[i].pictureFile, name);
      HGrTexture     texture  = GrTextureLoad(name, TEXTURE_FLAGS);
      const unsigned op       = 0;
      const uint32_t flags    = 384;
      HGrMaterial    material = GrMaterialCreate(1, &texture, &op, &flags, nullptr, nullptr, 256, 0);
      UiCardAddMsg   add      = {1, material, MathRect{0, 0, 1, 1}};
      FrameSendMessage(cards, UI_CARD_MSG_ADD, &add, nullptr);
      // The add message carries the material's handle, so the page lets go of its handles only
      // after sending it.
      HandleRelease(material);
      HandleClose(texture);
      // Addresses the card by index, so the card must have been added first: pass 0 adds and
      // captions card 0, pass 1 card 1.
      UiCardCaptionMsg caption = {i, 0, 0, TextEncode(kChoices[i].captionText)};
      FrameSendMessage(cards, UI_CARD_MSG_SET_CAPTION, &caption, nullptr);
    }
    // Comes after the loop because the card must exist to be selected. The choice itself travels
    // in the data pointer, not an address.
    FrameSendMessage(cards, UI_CARD_MSG_SELECT, (void*)(uintptr_t)UI_CARD_CHOICE_FIRST, nullptr);
    FrameApplyForm(m_frame, L"CharCreate-PvpPvm");
  }

  void OnChildNotify(FrameNotifyRecord* notify) override {
    switch (notify->childCode) {
      case UI_PVP_PAGE_CARDS:
        // A selection notice without data or with its flag clear changes nothing here; a flagged
        // one goes on just as "Next" does, but without the click sound.
        if (notify->notifyId == UI_CARD_NOTIFY_SELECTED && notify->data &&
            static_cast<const UiCardNotify*>(notify->data)->flag)
          Choose();
        break;
      case UI_PVP_PAGE_BACK:
        if (notify->notifyId == 6) {
          // The page is already disabled when the parent hears of it. PlayClick touches no member,
          // so it can still run if the parent destroyed the page on the notification; keep member
          // access before that call.
          FrameEnable(m_frame, false);
          FrameNotify(m_frame, UI_PVP_PAGE_NOTIFY_BACK, 0, nullptr);
          PlayClick();
        }
        break;
      case UI_PVP_PAGE_NEXT:
        if (notify->notifyId == 6) {
          // Unlike "Back", this leaves the page enabled.
          Choose();
          PlayClick();
        }
        break;
      default: break;
    }
  }

  void OnShowChanged(uint32_t shown) override {
    // The fade restarts on showing and is left alone on hiding.
    if (shown)
      FrameSendMessage(FrameGetChild(m_frame, UI_PVP_PAGE_CARDS), UI_CARD_MSG_RESTART_FADE, nullptr, nullptr);
  }

 private:
  static constexpr uint32_t UI_CARD_CHOICE_FIRST = UI_PVP_CHOICE_ROLEPLAYING;

  void Choose() {
    // If the selector writes no answer, the parent receives UI_CARD_NONE.
    uint32_t selected = UI_CARD_NONE;
    FrameSendMessage(FrameGetChild(m_frame, UI_PVP_PAGE_CARDS), UI_CARD_MSG_GET_SELECTED, nullptr, &selected);
    FrameNotify(m_frame, UI_PVP_PAGE_NOTIFY_CHOSEN, selected, nullptr);
  }
};

}  // namespace

int UiPvpPvmPageProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CUiPvpPvmPage>);
}
