// The chapter page: the chapters a new character can start in, as cards.
#include "base/rtl/err.h"
#include "base/rtl/handle.h"
#include "engine/text/text.h"
#include "ov/const/const.h"
#include "ov/ui/controls/uictlinstance.h"
#include "ov/ui/game/charcreate/charcreate.h"
#include "ov/ui/game/charcreate/crcontext.h"
#include "ov/ui/game/charcreate/crpage.h"
#include "ov/ui/uicardselect.h"

namespace {

// Indexed by chapter - 1. The table's length also sets the number of cards, so three entries make
// chapters 1 to 3; a fourth would offer chapter 4, which CrContextSetChapter asserts against.
constexpr uint32_t s_chapterTexture[] = {171001, 171003, 171005};
constexpr uint32_t CHAPTERS = sizeof(s_chapterTexture) / sizeof(s_chapterTexture[0]);
constexpr uint32_t CARD_MATERIAL_FLAGS = 256;

class CrChapterPage : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord* create) override {
    ASSERTMSG(create->createParam, "msg.createParam");
    m_context = reinterpret_cast<CrContext*>(create->createParam);
    BuildCards();
  }

  void OnChildNotify(FrameNotifyRecord* notify) override {
    const UiCardNotify* card = CrPageChoice(m_frame, notify);
    if (!card)
      return;
    ASSERTMSG(card->index != UI_CARD_NONE, "chapter");
    // Cards count from 0 and chapters from 1, so card 0 stands for chapter 1. The context is
    // updated before the page is confirmed.
    CrContextSetChapter(m_context, card->index + 1);
    CrPageConfirm(m_frame, card);
  }

  void OnShowChanged(uint32_t shown) override {
    if (shown)
      CrPageRestartFade(m_frame);
  }

 private:
  void BuildCards() {
    FrameId cards = CrPageCreateCards(m_frame, 0.5f, 0.5f, 0, 0, 5);
    for (uint32_t c = 0; c < CHAPTERS; ++c) {
      const uint32_t chapter = c + 1;
      ASSERTMSG(chapter - 1 < CHAPTERS, "chapter - 1 < arrsize(s_chapterTexture)");
      HGrMaterial material =
          CrPagePictureMaterial(s_chapterTexture[chapter - 1], GR_TEXTURE_ENABLE_MODIFICATION, CARD_MATERIAL_FLAGS, 0);
      CrPageAddCard(cards, material, MathRect{0, 0, 1, 1}, c, 0, TextEncode(ConstChapterGetName(chapter)));
      // Released once per turn of the loop, after the card has been added, so that the page itself
      // keeps no material handle.
      HandleRelease(material);
    }
    // The last card starts out selected: index 2 with three chapters.
    FrameSendMessage(cards, UI_CARD_MSG_SELECT, (void*)(uintptr_t)(CHAPTERS - 1), nullptr);
    uint32_t selected = UI_CARD_NONE;
    FrameSendMessage(cards, UI_CARD_MSG_GET_SELECTED, nullptr, &selected);
    // Going by the index read back from the control, this makes chapter 3 the initial choice.
    // Merely building the page thus already sends or queues a profession request.
    CrContextSetChapter(m_context, selected + 1);
  }

  CrContext* m_context = nullptr;
};

}  // namespace

int CrChapterProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CrChapterPage>);
}
