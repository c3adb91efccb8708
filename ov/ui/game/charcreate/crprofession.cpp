// The profession page: a card per profession the chosen chapter allows, with
// the current profession's name and description underneath.
#include "base/rtl/array.h"
#include "base/rtl/err.h"
#include "base/rtl/handle.h"
#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/const/const.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictlinstance.h"
#include "ov/ui/game/charcreate/charcreate.h"
#include "ov/ui/game/charcreate/crcontext.h"
#include "ov/ui/game/charcreate/crpage.h"
#include "ov/ui/uicardselect.h"

namespace {

// Builds one card for each profession the context allows and shows texts for the profession the
// context holds. A chosen card comes in through OnChildNotify, which maps its index to a
// profession through m_professions and requests that from the context. The texts are rewritten on
// the profession message, the cards on the chapter message, and both on the sex message;
// CrProfessionRowProc hands these three to OnWizard and passes the rest on. The two text children
// must exist before UpdateTexts and ApplyLanguage run, since both find them by child code.
constexpr uint32_t PROFESSIONS = 10;
// By profession 1..10.
constexpr uint32_t kCardPicture[PROFESSIONS] = {171011, 171013, 171015, 171017, 171019,
                                                171021, 171023, 171025, 171027, 171029};
// Text ids by profession 1..10, in no plain sequence: profession 2 takes 428 and profession 7
// takes 426. UpdateTexts fills the profession's name into the text as its first segment.
constexpr uint32_t kDescription[PROFESSIONS] = {425, 428, 429, 430, 431, 432, 426, 427, 31546, 31547};

constexpr uint32_t CARD_TEXTURE_FLAGS = 32, CARD_MATERIAL_FLAGS = 384;
constexpr uint32_t DESCRIPTION_STYLES = 0x24100, NAME_STYLES = 0x24000, NAME_TEXT_STYLE = 8;
constexpr int32_t  CHILD_DESCRIPTION = 1, CHILD_NAME = 2;
constexpr float    DESCRIPTION_Y = 68;

// The languages whose players see the profession's name above its
// description.
bool ShowsNameLine(uint32_t language) { return language == 1 || language == 6 || language == 7 || language == 8; }

class CrProfessionPage : public CUiCtlInstance {
 public:
  CrProfessionPage() { m_professions.SetGrowStep(64); }

  void OnCreate(FrameCreateRecord* create) override {
    ASSERTMSG(create->createParam, "msg.createParam");
    // Kept before BuildCards and UpdateTexts below, which both read the context.
    m_context = reinterpret_cast<CrContext*>(create->createParam);
    CreateText(DESCRIPTION_STYLES, CHILD_DESCRIPTION, L"Description");
    FrameId name = CreateText(NAME_STYLES, CHILD_NAME, L"Name");
    FrameSetTextStyle(name, NAME_TEXT_STYLE);
    BuildCards();
    UpdateTexts();
    FrameApplyForm(m_frame, L"CharCreate-Profession");
    ApplyLanguage(TextGetLanguage());
    FrameRegisterMessage(m_frame, CR_MSG_CHAPTER_CHANGED);
    FrameRegisterMessage(m_frame, CR_MSG_PROFESSION_CHANGED);
    FrameRegisterMessage(m_frame, CR_MSG_SEX_CHANGED);
    FrameRegisterMessage(m_frame, FRAME_MSG_SCALE_CHANGED);
  }

  // The text language comes with the font set.
  void OnScaleChanged(FrameScaleChangedRecord* scale) override { ApplyLanguage(scale->fontSet); }

  // The card's index is its place in the row, not a profession number. With professions 1, 2 and 5
  // allowed, card 2 stands for profession 5, so the lookup in m_professions is needed before the
  // request.
  void OnChildNotify(FrameNotifyRecord* notify) override {
    const UiCardNotify* card = CrPageChoice(m_frame, notify);
    if (!card)
      return;
    ASSERTMSG(card->index < m_professions.Count(), "index < m_professions.Count()");
    CrContextRequestProfession(m_context, m_professions[card->index]);
    CrPageConfirm(m_frame, card);
  }

  void OnShowChanged(uint32_t shown) override {
    if (shown)
      CrPageRestartFade(m_frame);
  }

  // Measures the description within half the client width and centres the result: in a client 800
  // wide, a text that measures 300 starts at x = 250. The name line is not placed here.
  void OnArrange(FrameArrangeRecord* arrange) override {
    FrameId description = FrameGetChild(m_frame, CHILD_DESCRIPTION);
    if (!description)
      return;
    FramePoint size = {0, 0};
    FrameMeasure(&size, description, FramePoint{arrange->clientWidth / 2, arrange->clientHeight});
    FrameSetRectOrigin(description, FramePoint{(arrange->clientWidth - size.x) / 2, DESCRIPTION_Y}, size);
  }

  // The wizard's messages the page's row takes itself.
  void OnWizard(uint32_t msgId) {
    switch (msgId) {
      case CR_MSG_SEX_CHANGED:
        BuildCards();
        UpdateTexts();
        break;
      case CR_MSG_CHAPTER_CHANGED: BuildCards(); break;
      case CR_MSG_PROFESSION_CHANGED: UpdateTexts(); break;
      default: break;
    }
  }

 private:
  FrameId CreateText(uint32_t styles, int32_t code, const wchar_t* name) {
    FrameId text = FrameCreate(m_frame, styles, code, CtlTextProc, 0, name);
    FrameSubclass(text, UiCtlTipProc, 0);
    return text;
  }

  // Makes the row anew and refills m_professions in the same loop, so that card indexes and list
  // positions agree. A change to one without the other would make OnChildNotify request the wrong
  // profession.
  void BuildCards() {
    // This count goes to the row as a whole; how many cards are added is decided by the context in
    // the loop below.
    const uint32_t visible = CrContextGetChapter(m_context) == 1 ? 8 : 10;
    FrameId        cards   = CrPageCreateCards(m_frame, 0.33296215f, 1.3f, 0, 0.988989f, visible);
    m_professions.Clear();
    for (uint32_t profession = 1; profession <= PROFESSIONS; ++profession) {
      if (!CrContextIsProfessionAllowed(m_context, profession))
        continue;
      // Read before the Add, so it is the position the profession is about to take: the first
      // allowed one gets 0.
      const uint32_t index = m_professions.Count();
      m_professions.Add(profession);
      HGrMaterial material = CrPagePictureMaterial(kCardPicture[profession - 1], CARD_TEXTURE_FLAGS,
                                                   CARD_MATERIAL_FLAGS, 0);
      CrPageAddCard(cards, material, MathRect{0, 0, 0.8984375f, 0.876953125f}, index, UI_CARD_CAPTION_VERTICAL,
                    TextEncode(ConstCharGetProfessionLabel(profession)));
      HandleRelease(material);
      // Profession 1 comes first in the loop, so its card has index 0 when it is allowed. When it
      // is not, no card is selected here.
      if (profession == 1)
        FrameSendMessage(cards, UI_CARD_MSG_SELECT, (void*)(uintptr_t)index, nullptr);
    }
  }

  void UpdateTexts() {
    const uint32_t profession = CrContextGetProfession(m_context);
    // Outside 1..10 both texts stay as they were, and the check keeps profession - 1 within
    // kDescription.
    if (profession < 1 || profession > PROFESSIONS)
      return;
    const wchar_t* name = TextEncode(ConstCharGetProfessionName(profession));
    CtlTextSetCodedText(FrameGetChild(m_frame, CHILD_NAME), name);
    CtlTextSetCodedText(FrameGetChild(m_frame, CHILD_DESCRIPTION),
                        TextEncodeF(kDescription[profession - 1], TEXT_PARAM_SEG1, name, 0));
  }

  // Shows or hides the name line alone; the description is untouched. Language 1 shows it,
  // languages 0 and 2 hide it.
  void ApplyLanguage(uint32_t language) { FrameShow(FrameGetChild(m_frame, CHILD_NAME), ShowsNameLine(language)); }

  CrContext*       m_context = nullptr;
  CArray<uint32_t> m_professions;  // in card order
};

}  // namespace

int CrProfessionProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CrProfessionPage>);
}

// Answers the three wizard messages with 1 even when hdr->param holds no page yet, in which case
// nothing is updated. A page made later reads the context afresh in OnCreate.
int CrProfessionRowProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case CR_MSG_SEX_CHANGED:
    case CR_MSG_CHAPTER_CHANGED:
    case CR_MSG_PROFESSION_CHANGED:
      if (hdr->param && *hdr->param)
        static_cast<CrProfessionPage*>(UiCtlInstanceGet(hdr))->OnWizard(hdr->msgId);
      return 1;
    default: return CrProfessionProc(hdr, data, result);
  }
}
