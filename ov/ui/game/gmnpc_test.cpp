// The NPC interaction window on the frame system over the recording
// graphics back end, with the real game controls and doubles of the agent
// view, the character and gadget clients and the web links: the title,
// answers from the server and from the text, one answer per page, the
// closing id 128, web-link answers sent once the link was opened or
// declined, closing buttons; and the faults: a gadget the gadget client
// does not know (no title), answer texts valid only during their broadcast
// (copied), a skill id beyond the tables (no image).
#include <string>
#include <vector>

#include "base/rtl/array.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/frameint.h"
#include "engine/text/text.h"
#include "ov/char/cli/charchat.h"
#include "ov/ui/controls/uictltest.h"
#include "ov/ui/game/controls/testing/gmctl_doubles.h"
#include "ov/ui/game/gmnpc.h"
#include "ov/ui/uigame.h"

namespace {
std::vector<std::string> g_calls;
}  // namespace

const wchar_t* GadgetCliGetName(uint32_t agent) { return agent == 31 ? TextEncodeF(7, 7, L"Chest", 0) : nullptr; }
const wchar_t* CharCliGetCharacterName(uint32_t agent) { return agent == 30 ? TextEncodeF(7, 7, L"Elder", 0) : nullptr; }
void CharCliNpcChoice(uint32_t id) { g_calls.push_back("Gadget " + std::to_string(id)); }
void CharCliRequestUnlock(uint32_t id) { g_calls.push_back("Agent " + std::to_string(id)); }
void UiOpenUrlById(uint32_t url) { g_calls.push_back("Url " + std::to_string(url)); }

namespace {

int OwnerProc(const FrameMsgHdr* hdr, void* data, void* result) { return FrameCallNextProc(hdr, data, result); }

class GmNpcTest : public UiCtlEventFixture {
 protected:
  void SetUp() override {
    UiCtlEventFixture::SetUp();
    GmCtlDoubles::Reset();
    GmCtlDoubles::S().allegiance = {{30, 1}, {31, 1}, {32, 1}};  // valid agents
    GmCtlDoubles::S().skills[5]  = ConstSkill{};
    g_calls.clear();
    owner = FrameCreate(0, 0, 0, OwnerProc, 0, nullptr);
    FrameSetRectOrigin(owner, FramePoint{0, 0}, FramePoint{800, 600});
  }
  FrameId Open(uint32_t kind, uint32_t agent) {
    const std::wstring         text = TextEncodeF(7, 7, L"Hello there.", 0);
    const CharCliDialogTextMsg msg  = {kind, agent, text.c_str()};
    FrameId w = FrameCreate(owner, 0x20, 1, GmNpcInteractProc, (uintptr_t)&msg, nullptr);
    FrameSetRectOrigin(w, FramePoint{100, 100}, FramePoint{300, 400});
    return w;
  }
  static FrameId Page(FrameId w) {
    FrameId page = 0;
    FrameSendMessage(FrameGetChild(w, NPC_CHILD_VIEW), CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
    return page;
  }
  static void Offer(uint32_t type, uint32_t id, uint32_t extra = 0, const wchar_t* literal = L"An answer") {
    std::wstring         text  = TextEncodeF(7, 7, literal, 0);
    CharCliDialogOfferRec offer = {type, text.c_str(), id, extra};
    FrameBroadcastMessage(CHAR_UI_DIALOG_OFFER, &offer, nullptr);
    // The record's text is gone once its broadcast is over.
    for (wchar_t& ch : text)
      ch = L'X';
  }
  static std::vector<FrameId> Answers(FrameId page, int32_t code) {
    std::vector<FrameId> out;
    for (FrameId c = FrameGetRelative(page, FRAME_REL_CHILD_FIRST, 0); c; c = FrameGetRelative(page, FRAME_REL_CHILD_NEXT, c))
      if (FrameGetChildCode(c) == code)
        out.push_back(c);
    return out;
  }
  static void Click(FrameId answer) {
    FrameMouseMsg m = {0, 0, 2, 2, 1, 1, 0};
    IFrame::Send(IFrame::Get(answer), FRAME_MSG_MOUSE_DOWN, &m, nullptr);
    m.buttonState = 0;
    IFrame::Send(IFrame::Get(answer), FRAME_MSG_MOUSE_UP, &m, nullptr);
  }
  static std::wstring Coded(FrameId text) {
    CArray<wchar_t> coded;
    FrameSendMessage(text, CTL_TEXTML_MSG_GET_CODED_TEXT, nullptr, &coded);
    return coded.Count() ? std::wstring(coded.Ptr()) : std::wstring();
  }
  FrameId owner = 0;
};

TEST_F(GmNpcTest, TitlesAndIcons) {
  EXPECT_TRUE(FrameGetChild(Open(NPC_KIND_AGENT, 30), NPC_CHILD_TITLE));
  EXPECT_TRUE(FrameGetChild(Open(NPC_KIND_GADGET, 31), NPC_CHILD_TITLE));
  // A gadget the gadget client does not know, a speaker no longer valid.
  EXPECT_FALSE(FrameGetChild(Open(NPC_KIND_GADGET, 32), NPC_CHILD_TITLE));
  EXPECT_FALSE(FrameGetChild(Open(NPC_KIND_AGENT, 99), NPC_CHILD_TITLE));

  const struct {
    uint32_t type;
    bool     has;
    uint32_t list, image;
  } icons[] = {{0, true, 0, 20}, {10, true, 0, 24}, {11, true, 1, 0}, {12, false, 0, 0}, {13, true, 1, 10},
               {16, true, 0, 0}, {23, true, 0, 4},  {27, false, 0, 0}, {28, true, 1, 16}, {29, false, 0, 0}};
  for (const auto& c : icons) {
    uint32_t list = 9, image = 99;
    EXPECT_EQ(GmNpcAnswerIcon(c.type, &list, &image), c.has) << c.type;
    if (c.has) {
      EXPECT_EQ(list, c.list) << c.type;
      EXPECT_EQ(image, c.image) << c.type;
    }
  }
  EXPECT_EQ(GmNpcChoiceType(127), 26u);
  EXPECT_EQ(GmNpcChoiceType(128), 15u);
  EXPECT_EQ(GmNpcChoiceType(130), 21u);
  EXPECT_EQ(GmNpcChoiceType(3), 11u);
}

TEST_F(GmNpcTest, OneAnswerPerPage) {
  FrameId w = Open(NPC_KIND_AGENT, 30), page = Page(w);
  ASSERT_TRUE(page);
  Offer(1, 5);
  Offer(2, 6);
  std::vector<FrameId> answers = Answers(page, NPC_PAGE_CHILD_ANSWER);
  ASSERT_EQ(answers.size(), 2u);
  // The text was copied while the record lived.
  EXPECT_EQ(Coded(FrameGetChild(answers[0], NPC_OPTION_CHILD_TEXT)), std::wstring(TextEncodeF(7, 7, L"An answer", 0)));
  Click(answers[0]);
  Click(answers[1]);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"Agent 5"}));

  // A gadget's page answers through message 81; 128 closes, sending nothing.
  g_calls.clear();
  w    = Open(NPC_KIND_GADGET, 31);
  page = Page(w);
  Offer(1, NPC_ANSWER_CLOSE_ID);
  Offer(1, 9);
  Click(Answers(page, NPC_PAGE_CHILD_ANSWER)[0]);
  EXPECT_FALSE(FrameIsValid(w));
  EXPECT_TRUE(g_calls.empty());
  w    = Open(NPC_KIND_GADGET, 31);
  page = Page(w);
  Offer(1, 9);
  Click(Answers(page, NPC_PAGE_CHILD_ANSWER)[0]);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"Gadget 9"}));
}

TEST_F(GmNpcTest, WebLinksAndButtons) {
  FrameId w = Open(NPC_KIND_AGENT, 30), page = Page(w);
  // A link answer is sent once the link was opened (or declined).
  Offer(NPC_TYPE_LINK, 11, 4);
  Click(Answers(page, NPC_PAGE_CHILD_ANSWER)[0]);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"Url 4"}));
  uint32_t none = 0;
  FrameBroadcastMessage(UI_MSG_URL_OPENED, &none, nullptr);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"Url 4", "Agent 11"}));
  FrameBroadcastMessage(UI_MSG_URL_DECLINED, &none, nullptr);
  EXPECT_EQ(g_calls.size(), 2u);

  g_calls.clear();
  w    = Open(NPC_KIND_AGENT, 30);
  page = Page(w);
  Offer(NPC_TYPE_LINK, 12, 4);
  Click(Answers(page, NPC_PAGE_CHILD_ANSWER)[0]);
  FrameBroadcastMessage(UI_MSG_URL_DECLINED, &none, nullptr);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"Url 4", "Agent 12"}));

  // Without a link id it is a plain answer.
  g_calls.clear();
  w    = Open(NPC_KIND_AGENT, 30);
  page = Page(w);
  Offer(NPC_TYPE_LINK, 13, 0);
  Click(Answers(page, NPC_PAGE_CHILD_ANSWER)[0]);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"Agent 13"}));

  // Type 12: a button at the bottom of the window, not an answer.
  g_calls.clear();
  w    = Open(NPC_KIND_AGENT, 30);
  page = Page(w);
  Offer(NPC_TYPE_BUTTON, 14);
  EXPECT_TRUE(Answers(page, NPC_PAGE_CHILD_ANSWER).empty());
  const FrameId button = FrameGetChild(w, NPC_CHILD_BUTTON);
  ASSERT_TRUE(button);
  FrameNotify(button, CTL_BTN_NOTIFY_CLICK, 0, nullptr);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"Agent 14"}));
}

TEST_F(GmNpcTest, TextChoicesAndSkills) {
  FrameId w = Open(NPC_KIND_AGENT, 30), page = Page(w);
  Offer(1, 5);
  wchar_t       a[] = L"First", b[] = L"Second", c[] = L"Third";
  CtlTextMlLink two[] = {{127, a}, {3, b}};
  CtlTextMlLinks links = {two, 2};
  FrameNotify(FrameGetChild(page, NPC_PAGE_CHILD_TEXT), CTL_TEXTML_NOTIFY_LINKS, 0, &links);
  EXPECT_EQ(Answers(page, NPC_PAGE_CHILD_CHOICE).size(), 2u);
  CtlTextMlLink one[] = {{130, c}};
  links               = {one, 1};
  FrameNotify(FrameGetChild(page, NPC_PAGE_CHILD_TEXT), CTL_TEXTML_NOTIFY_LINKS, 0, &links);
  std::vector<FrameId> choices = Answers(page, NPC_PAGE_CHILD_CHOICE);
  ASSERT_EQ(choices.size(), 1u);
  EXPECT_EQ(Answers(page, NPC_PAGE_CHILD_ANSWER).size(), 1u);  // the server's answers stay
  EXPECT_EQ(Coded(FrameGetChild(choices[0], NPC_OPTION_CHILD_TEXT)), std::wstring(TextEncodeF(8, 7, L"Third", 0)));
  Click(choices[0]);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"Agent 130"}));

  // A skill answer shows the skill; an id beyond the tables shows none.
  Offer(NPC_TYPE_SKILL, 20, 5);
  Offer(NPC_TYPE_SKILL, 21, 3433);
  std::vector<FrameId> answers = Answers(page, NPC_PAGE_CHILD_ANSWER);
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_TRUE(FrameGetChild(answers[1], NPC_OPTION_CHILD_SKILL));
  EXPECT_FALSE(FrameGetChild(answers[2], NPC_OPTION_CHILD_SKILL));
  EXPECT_FALSE(FrameGetChild(answers[2], NPC_OPTION_CHILD_ICON));
  Run(2);  // laid out and drawn without trouble
  // A page holds at most 64 answers.
  for (uint32_t i = 0; i < 100; ++i)
    Offer(1, 1000 + i);
  EXPECT_EQ(Answers(page, NPC_PAGE_CHILD_ANSWER).size() + Answers(page, NPC_PAGE_CHILD_CHOICE).size(), 64u);
}

}  // namespace
