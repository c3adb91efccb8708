// The summary pane and the code window on the frame system with the UI's
// controls, their neighbours as doubles: headings, sub-panes and their
// images, warnings, stored templates that cannot be read, the code window's
// parse, buttons, requests and broadcasts, and the refused faults.
#include <cstring>
#include <string>
#include <vector>

#include "base/rtl/testing/logcapture.h"
#include "engine/text/text.h"
#include "ov/account/cli/accttemplate.h"
#include "ov/const/const.h"
#include "ov/party/partycli.h"
#include "ov/ui/controls/uictltest.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/templates/templatesapply.h"
#include "ov/ui/game/templates/templatessummary.h"
#include "ov/ui/game/templates/testing/templates_doubles.h"
#include "ov/ui/game/templates/testing/templates_frame_doubles.h"

namespace {
using namespace tpldouble;

// The tests create real summary panes and code windows under the fixture's parent frame, drive
// them with control messages, hand-made notifications and broadcasts, and read the outcome from
// child frames and from the doubles' global tables. SetUp resets those globals and describes a
// player and a hero, so a test changes only what it is about. What the windows broadcast is
// collected by a catcher frame into g_broadcasts. Expected texts are built with the same encoding
// functions as the UI's, so comparisons are between coded strings.
constexpr uint32_t kPlayer = 10, kHero = 20;

// The broadcasts the windows send.
struct Broadcast {
  uint32_t msg;
  // The order depends on the message: a save request stores type, source agent and then the
  // record, a code request stores source agent and then type.
  std::vector<uint32_t> words;
  std::wstring text;
};
std::vector<Broadcast> g_broadcasts;
// Copies each payload at once, since the sender's data need not outlive the broadcast. Messages it
// does not record go on to the next proc.
int CatcherProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case UI_MSG_CHAT_INSERT_TEXT:
      g_broadcasts.push_back({hdr->msgId, {}, static_cast<const wchar_t*>(data)});
      return 1;
    case UI_MSG_TEMPLATE_SAVE_OPEN: {
      const TemplatesSaveOpen* o = static_cast<const TemplatesSaveOpen*>(data);
      Broadcast b = {hdr->msgId, {o->templateType, o->sourceAgent}, L""};
      // Takes 50 words whatever the template type, so a comparison has to supply 52 words in all.
      b.words.insert(b.words.end(), o->record, o->record + 50);
      g_broadcasts.push_back(b);
      return 1;
    }
    case UI_MSG_TEMPLATE_CODE_OPEN: {
      const UiMsgTemplateCode* m = static_cast<const UiMsgTemplateCode*>(data);
      g_broadcasts.push_back({hdr->msgId, {m->sourceAgent, m->templateType}, m->code});
      return 1;
    }
    default:
      return FrameCallNextProc(hdr, data, result);
  }
}

// The text is copied into the returned string before the array that holds it is freed. A failed
// encoding is reported, but does not end the test.
std::wstring Code(const AccountTemplateDataSkill& r) {
  CArray<wchar_t> code;
  EXPECT_TRUE(AcctTemplateSkillsToCode(r, &code));
  return code.Ptr();
}
std::wstring Code(const AccountTemplateDataEquip& r) {
  CArray<wchar_t> code;
  EXPECT_TRUE(AcctTemplateEquipToCode(r, &code));
  return code.Ptr();
}

// A Mesmer (5) build with an Elementalist (6) attribute: it uses its secondary.
AccountTemplateDataSkill Build() {
  AccountTemplateDataSkill r = {};
  r.profPrimary = 5;
  r.profSecondary = 6;
  r.attribCount = 3;
  // The points 3, 12 and 9 are deliberately out of order: the pane is expected to sort its lines
  // by points, while applying keeps the record's order.
  r.attrib[0] = 1, r.attribValue[0] = 3;
  r.attrib[1] = 8, r.attribValue[1] = 12;
  r.attrib[2] = 2, r.attribValue[2] = 9;
  return r;
}

// Finds the lowest matching index. The search starts at 1 because 0 stands for "no item", which is
// also the result when no row matches.
uint32_t PvpItemOf(uint32_t profession) {
  for (uint32_t i = 1; i < ITEM_PVP_ITEM_COUNT; ++i) {
    const ConstItemPvpItem* row = ConstItemPvpFindItem(i);
    if (row && row->item && row->profession == profession)
      return i;
  }
  return 0;
}

class TemplatesFrames : public UiCtlEventFixture {
 protected:
  void SetUp() override {
    UiCtlEventFixture::SetUp();
    Reset();
    ResetFrames();
    g_broadcasts.clear();
    // The player is the agent under control, so a pane without a target agent is judged against
    // this one.
    g_controlled = kPlayer;
    Agent player;
    player.primary = 5;
    player.secondary = 6;
    player.professions = {5, 6};
    player.bag = 100;
    player.attribs = {{1, 0, 3, 0, 0}, {8, 0, 12, 0, 0}};
    // The sealed-deck form of skill 411; reading the build from the agent is expected to turn it
    // into 411.
    player.skills[0] = 3068;
    player.name = Named(L"Mira");
    g_agents[kPlayer] = player;
    // The hero has another primary profession, no secondary and no name. The warning test and the
    // missing-name test depend on these gaps.
    Agent hero;
    hero.primary = 7;
    hero.bag = 200;
    g_agents[kHero] = hero;
    // Only the chapter of profession 6 is unlocked, which is enough for the build above to be
    // applied. Clearing the mask is how a test takes that away.
    const uint32_t bit = 1u << ConstCharGetProfessionChapter(6);
    g_chapterMask = g_pvpChapterMask = bit;
    // Child code 90 keeps clear of 1 and 2, which the summary and window helpers use under the
    // same parent.
    catcher = FrameCreate(parent, 0, 90, CatcherProc, 0, nullptr);
    for (uint32_t msg : {UI_MSG_CHAT_INSERT_TEXT, UI_MSG_TEMPLATE_SAVE_OPEN, UI_MSG_TEMPLATE_CODE_OPEN})
      FrameRegisterMessage(catcher, msg);
  }
  void TearDown() override {
    FrameDestroy(catcher);
    UiCtlEventFixture::TearDown();
  }
  // The pointer is good until the next call, because a growing vector may move its strings. SetUp
  // calls this once per test.
  const wchar_t* Named(const wchar_t* name) {
    names.push_back(TextEncodeF(8, TEXT_PARAM_STR1, name, 0));
    return names.back().c_str();
  }
  FrameId Summary(uint32_t styles = 0) {
    const FrameId s = FrameCreate(parent, styles, 1, TemplatesSummaryProc, 0, nullptr);
    FrameSetRectOrigin(s, FramePoint{0, 0}, FramePoint{400, 300});
    return s;
  }
  // A missing heading child gives "(none)", so it can be told from a heading that exists with
  // empty text.
  std::wstring Heading(FrameId summary) {
    const FrameId h = FrameGetChild(summary, TEMPLATES_SUMMARY_CHILD_HEADING);
    if (!h)
      return L"(none)";
    CArray<wchar_t> coded;
    CtlTextGetCodedText(h, &coded);
    return coded.Count() ? coded.Ptr() : L"";
  }
  static std::wstring Literal(const wchar_t* s) { return TextEncodeF(8, TEXT_PARAM_STR1, s, 0); }
  // The creation record is a local, so the window has to take what it needs from it while
  // FrameCreate runs.
  FrameId Window(uint32_t source, uint32_t type, const wchar_t* code, const wchar_t* name) {
    const UiMsgTemplateCode create = {source, type, code, name};
    const FrameId w = FrameCreate(parent, 0, 2, GmTempltCodeProc, (uintptr_t)&create, nullptr);
    FrameSetRectOrigin(w, FramePoint{0, 0}, FramePoint{600, 500});
    return w;
  }
  // The change notification is sent by hand after the text is set, so that the window handles the
  // new text as it would a user's typing.
  void Type(FrameId window, int32_t child, const wchar_t* text) {
    const FrameId edit = FrameGetChild(window, child);
    FrameSendMessage(edit, CTL_EDIT_MSG_SET_TEXT, (void*)text, nullptr);
    FrameNotify(edit, CTL_EDIT_NOTIFY_CHANGED, 0, nullptr);
  }
  std::wstring EditText(FrameId window, int32_t child) {
    wchar_t text[1100] = {};
    // The capacity travels as the message's data value and the buffer as its result.
    FrameSendMessage(FrameGetChild(window, child), CTL_EDIT_MSG_GET_TEXT, (void*)(uintptr_t)1100, text);
    return text;
  }
  bool Enabled(FrameId window, int32_t child) { return FrameIsEnabled(FrameGetChild(window, child)); }
  // Sends the click code directly, without looking at whether the button is enabled; tests check
  // that separately.
  void Click(FrameId window, int32_t child) { FrameNotify(FrameGetChild(window, child), 6, 0, nullptr); }

  FrameId catcher = 0;
  std::vector<std::wstring> names;
};

// ---- summary

TEST_F(TemplatesFrames, HeadingTitleOverNameOverTemplateName) {
  // The entry holds the name, the type (0 for skills, 1 for equipment), the read error, and then a
  // skill and an equipment record.
  g_stored[7] = {L"Stored", 0, ACCOUNT_TEMPLATE_ERROR_NONE, Build(), {}};
  const FrameId s = Summary(TEMPLATES_SUMMARY_STYLE_CODE_BUTTON);
  EXPECT_EQ(L"(none)", Heading(s));
  FrameSendMessage(s, TEMPLATES_SUMMARY_MSG_ID, (void*)(uintptr_t)7, nullptr);
  EXPECT_EQ(Literal(L"Stored"), Heading(s));
  ASSERT_TRUE(FrameGetChild(s, TEMPLATES_SUMMARY_CHILD_SKILLS));
  EXPECT_TRUE(FrameGetChild(s, TEMPLATES_SUMMARY_CHILD_CODE_BUTTON));
  // The name (71) takes effect at the next refresh.
  FrameSendMessage(s, TEMPLATES_SUMMARY_MSG_NAME, (void*)L"Named", nullptr);
  EXPECT_EQ(Literal(L"Stored"), Heading(s));
  // Setting a target serves as the refresh here, after which the given name wins over the stored
  // one.
  FrameSendMessage(s, TEMPLATES_SUMMARY_MSG_TARGET, (void*)(uintptr_t)kPlayer, nullptr);
  EXPECT_EQ(Literal(L"Named"), Heading(s));
  const std::wstring title = TextEncode(58904);
  FrameSendMessage(s, TEMPLATES_SUMMARY_MSG_TITLE, (void*)title.c_str(), nullptr);
  EXPECT_EQ(title, Heading(s));
  // Null takes the title away, and the heading falls back to the given name, not to the stored
  // one.
  FrameSendMessage(s, TEMPLATES_SUMMARY_MSG_TITLE, nullptr, nullptr);
  EXPECT_EQ(Literal(L"Named"), Heading(s));
  FrameDestroy(s);
}

TEST_F(TemplatesFrames, TemplateIdMessagesAndChangesOnDisk) {
  g_stored[7] = {L"Stored", 0, ACCOUNT_TEMPLATE_ERROR_NONE, Build(), {}};
  const FrameId s = Summary(TEMPLATES_SUMMARY_STYLE_CODE_BUTTON);
  FrameSendMessage(s, TEMPLATES_SUMMARY_MSG_ID, (void*)(uintptr_t)7, nullptr);
  const FrameId sub = FrameGetChild(s, TEMPLATES_SUMMARY_CHILD_SKILLS);
  // The baseline for counting store reads; the checks below allow no read for a repeated or
  // foreign id, and exactly one for the overwritten template.
  const uint32_t reads = g_storeReads;
  // The id already shown: nothing.
  FrameSendMessage(s, TEMPLATES_SUMMARY_MSG_ID, (void*)(uintptr_t)7, nullptr);
  EXPECT_EQ(reads, g_storeReads);
  EXPECT_EQ(sub, FrameGetChild(s, TEMPLATES_SUMMARY_CHILD_SKILLS));
  // Changed on disk: another id does nothing, the shown one refreshes.
  g_stored[7].skill.skill[3] = 5;
  // The store sends the id as the payload's value.
  FrameBroadcastMessage(UI_MSG_ACCOUNT_TEMPLATE_OVERWRITTEN, (void*)(uintptr_t)8, nullptr);
  EXPECT_EQ(reads, g_storeReads);
  FrameBroadcastMessage(UI_MSG_ACCOUNT_TEMPLATE_OVERWRITTEN, (void*)(uintptr_t)7, nullptr);
  EXPECT_EQ(reads + 1, g_storeReads);
  // The child is looked up through the old sub-pane, so this also requires that a refresh of the
  // same kind keeps that frame.
  EXPECT_EQ(5u, g_skillShown[FrameGetChild(sub, 3)]);
  // An equipment template in its place switches the sub-pane.
  g_stored[9] = {L"Armour", 1, ACCOUNT_TEMPLATE_ERROR_NONE, {}, {}};
  FrameSendMessage(s, TEMPLATES_SUMMARY_MSG_ID, (void*)(uintptr_t)9, nullptr);
  EXPECT_FALSE(FrameGetChild(s, TEMPLATES_SUMMARY_CHILD_SKILLS));
  EXPECT_TRUE(FrameGetChild(s, TEMPLATES_SUMMARY_CHILD_EQUIP));
  // 0 removes the sub-pane, the code button and the template's heading.
  FrameSendMessage(s, TEMPLATES_SUMMARY_MSG_ID, nullptr, nullptr);
  EXPECT_FALSE(FrameGetChild(s, TEMPLATES_SUMMARY_CHILD_EQUIP));
  EXPECT_FALSE(FrameGetChild(s, TEMPLATES_SUMMARY_CHILD_CODE_BUTTON));
  EXPECT_EQ(L"(none)", Heading(s));
  FrameDestroy(s);
}

TEST_F(TemplatesFrames, StoredTemplatesThatCannotBeRead) {
  const struct {
    uint32_t error, text;
  } cases[] = {{ACCOUNT_TEMPLATE_ERROR_INVALID_DATA, 47349}, {ACCOUNT_TEMPLATE_ERROR_FILE, 47351},
               {ACCOUNT_TEMPLATE_ERROR_INVALID_NAME, 47350}};
  for (const auto& c : cases) {
    g_stored[3] = {L"Broken", 0, c.error, {}, {}};
    // Each case needs a pane of its own, because all use id 3 and an id already shown is ignored.
    const FrameId s = Summary(TEMPLATES_SUMMARY_STYLE_CODE_BUTTON);
    FrameSendMessage(s, TEMPLATES_SUMMARY_MSG_ID, (void*)(uintptr_t)3, nullptr);
    const FrameId error = FrameGetChild(s, TEMPLATES_SUMMARY_CHILD_ERROR);
    ASSERT_TRUE(error);
    EXPECT_EQ(std::wstring(TextEncode(c.text)), g_mlText[error]);
    EXPECT_FALSE(FrameGetChild(s, TEMPLATES_SUMMARY_CHILD_SKILLS));
    EXPECT_FALSE(FrameGetChild(s, TEMPLATES_SUMMARY_CHILD_CODE_BUTTON));
    // The name is known although the content is not, so the heading stays.
    EXPECT_EQ(Literal(L"Broken"), Heading(s));
    FrameDestroy(s);
  }
}

TEST_F(TemplatesFrames, SkillsSubPane) {
  const FrameId s = Summary();
  FrameSendMessage(s, TEMPLATES_SUMMARY_MSG_TARGET, (void*)(uintptr_t)kPlayer, nullptr);
  AccountTemplateDataSkill r = Build();
  r.skill[0] = 1364;  // a variant's base skill: shown as such outside variant maps
  r.skill[1] = 411;
  r.skill[7] = 2;
  FrameSendMessage(s, TEMPLATES_SUMMARY_MSG_SKILLS, &r, nullptr);
  const FrameId sub = FrameGetChild(s, TEMPLATES_SUMMARY_CHILD_SKILLS);
  ASSERT_TRUE(sub);
  // Children 0 to 7 of the sub-pane are the skill slots, 9 holds the attribute lines and 10 the
  // professions.
  EXPECT_EQ(1364u, g_skillShown[FrameGetChild(sub, 0)]);
  EXPECT_EQ(411u, g_skillShown[FrameGetChild(sub, 1)]);
  EXPECT_EQ(0u, g_skillShown[FrameGetChild(sub, 2)]);
  EXPECT_TRUE(FrameHasTip(FrameGetChild(sub, 7)));
  // Slot 2 was left at 0, and an empty slot offers no tip.
  EXPECT_FALSE(FrameHasTip(FrameGetChild(sub, 2)));
  // Attribute lines: from the lowest points up (3, 9, 12).
  const FrameId lines = FrameGetChild(sub, 9);
  EXPECT_TRUE(FrameIsShown(lines));
  auto line = [](uint32_t points, uint32_t attrib) {
    return std::wstring(
        TextEncodeF(47348, TEXT_PARAM_NUM1, points, TEXT_PARAM_SEG1, TextEncode(ConstAttribGetName(attrib)), 0));
  };
  // The three lines are joined with text code 9 between them and none at the end.
  std::wstring expected = line(3, 1);
  expected = TextConcat(expected.c_str(), 9);
  expected = TextConcatCoded(expected.c_str(), line(9, 2).c_str());
  expected = TextConcat(expected.c_str(), 9);
  expected = TextConcatCoded(expected.c_str(), line(12, 8).c_str());
  EXPECT_EQ(expected, g_mlText[lines]);
  // Professions: both names, no warning while the build fits.
  const std::wstring mesmer = TextEncode(ConstCharGetProfessionName(5)),
                     elementalist = TextEncode(ConstCharGetProfessionName(6));
  EXPECT_EQ(std::wstring(TextEncodeF(767, TEXT_PARAM_SEG1, mesmer.c_str(), TEXT_PARAM_SEG1 + 1, elementalist.c_str(),
                                     0)),
            g_mlText[FrameGetChild(sub, 10)]);
  // A hero of another profession without the secondary: only the primary is warned of.
  FrameSendMessage(s, TEMPLATES_SUMMARY_MSG_TARGET, (void*)(uintptr_t)kHero, nullptr);
  // The hero's primary is 7 against the build's 5, so the first name is wrapped as a warning.
  // Having no secondary at all does not count against the second name.
  const std::wstring warned = TemplatesWarningText(mesmer.c_str());
  EXPECT_EQ(std::wstring(TextEncodeF(767, TEXT_PARAM_SEG1, warned.c_str(), TEXT_PARAM_SEG1 + 1, elementalist.c_str(),
                                     0)),
            g_mlText[FrameGetChild(sub, 10)]);
  // No secondary: the primary's name alone; no attributes: the lines hide.
  AccountTemplateDataSkill plain = {};
  plain.profPrimary = 5;
  FrameSendMessage(s, TEMPLATES_SUMMARY_MSG_SKILLS, &plain, nullptr);
  // The hero is still the target, so the primary's name keeps its warning.
  EXPECT_EQ(warned, g_mlText[FrameGetChild(sub, 10)]);
  // The frame is hidden and not destroyed, so the handle taken earlier still serves.
  EXPECT_FALSE(FrameIsShown(lines));
  // In a guild hall a variant shows; the record is unchanged.
  g_missionKind = 4;
  r.skill[0] = TemplatesSkillStoredForm(1364);
  FrameSendMessage(s, TEMPLATES_SUMMARY_MSG_SKILLS, &r, nullptr);
  // The expected skill comes from the conversion function, so the test does not depend on a
  // particular variant id.
  EXPECT_EQ(TemplatesSkillShownForm(r.skill[0], true, false), g_skillShown[FrameGetChild(sub, 0)]);
  FrameDestroy(s);
}

TEST_F(TemplatesFrames, EquipmentSubPane) {
  g_pvpCharacter = true;
  // One item for the player's own profession and one for a foreign profession, which has to bring
  // out the warning.
  const uint32_t mine = PvpItemOf(5), other = PvpItemOf(7);
  AccountTemplateDataEquip r = {};
  r.itemCount = 4;
  r.item[0] = {2, mine, 2, {11, 12, 0}, 4};
  r.item[1] = {3, 0, 1, {13, 0, 0}, 0};  // no item: nothing drawn
  r.item[2] = {7, other, 0, {}, 0};      // slot 7: never shown
  r.item[3] = {4, other, 0, {}, 5};
  const FrameId s = Summary(TEMPLATES_SUMMARY_STYLE_TIP);
  FrameSendMessage(s, TEMPLATES_SUMMARY_MSG_EQUIP, &r, nullptr);
  const FrameId sub = FrameGetChild(s, TEMPLATES_SUMMARY_CHILD_EQUIP);
  ASSERT_TRUE(sub);
  auto shown = [&](int32_t code) { return FrameIsShown(FrameGetChild(sub, code)); };
  EXPECT_TRUE(shown(1));
  // Items are drawn by position in the record, not by slot: entry 0 has slot 2 but appears in
  // child 1. Its upgrades use 11 and 21, and 31 stays hidden because the entry counts only two.
  EXPECT_EQ((std::array<uint32_t, 3>{4, mine, 1}), g_itemShown[FrameGetChild(sub, 1)]);
  EXPECT_TRUE(shown(11));
  EXPECT_EQ((std::array<uint32_t, 3>{0, 11, 2}), g_itemShown[FrameGetChild(sub, 11)]);
  EXPECT_TRUE(shown(21));
  EXPECT_FALSE(shown(31));
  EXPECT_FALSE(shown(2));
  EXPECT_FALSE(shown(12));
  EXPECT_FALSE(shown(3));
  // Stronger than being hidden: no item was ever handed to this child.
  EXPECT_EQ(0u, g_itemShown.count(FrameGetChild(sub, 3)));
  EXPECT_TRUE(shown(4));
  // The record ends after four entries, so the remaining three children stay hidden.
  for (int32_t e = 5; e <= 7; ++e)
    EXPECT_FALSE(shown(e));
  // The profession line: the last armour's profession, warned (the player is a Mesmer).
  const FrameId line = FrameGetChild(sub, 0);
  EXPECT_TRUE(FrameIsShown(line));
  EXPECT_EQ(std::wstring(TemplatesWarningText(TextEncode(ConstCharGetProfessionName(7)))), g_mlText[line]);
  // The tip form takes no mouse input and is at least 400 wide.
  FramePoint size = {};
  FrameMeasure(&size, s, FramePoint{1000, 1000});
  EXPECT_GE(size.x, 400.0f);
  FrameDestroy(s);
}

TEST_F(TemplatesFrames, CodeButtonOpensTheCodeWindow) {
  const FrameId s = Summary(TEMPLATES_SUMMARY_STYLE_CODE_BUTTON);
  const AccountTemplateDataSkill r = Build();
  FrameSendMessage(s, TEMPLATES_SUMMARY_MSG_SKILLS, (void*)&r, nullptr);
  FrameNotify(FrameGetChild(s, TEMPLATES_SUMMARY_CHILD_CODE_BUTTON), 6, 0, nullptr);
  ASSERT_EQ(1u, g_broadcasts.size());
  EXPECT_EQ(UI_MSG_TEMPLATE_CODE_OPEN, g_broadcasts[0].msg);
  // A record given by message has no source agent, hence 0; the second 0 is the skill type.
  EXPECT_EQ((std::vector<uint32_t>{0, 0}), g_broadcasts[0].words);
  EXPECT_EQ(Code(r), g_broadcasts[0].text);
  FrameDestroy(s);
}

// ---- code window

TEST_F(TemplatesFrames, PastedCodesAreParsed) {
  const AccountTemplateDataSkill r = Build();
  const std::wstring code = Code(r);
  const FrameId w = Window(0, ACCOUNT_TEMPLATE_TYPE_SKILL, code.c_str(), L"Shared");
  EXPECT_EQ(code, EditText(w, 4));
  EXPECT_EQ(L"Shared", EditText(w, 5));
  // Child codes in the code window: 0 close, 1 apply, 2 save, 3 link, 4 the code edit, 5 the name
  // edit, 6 the summary.
  EXPECT_TRUE(Enabled(w, 1));
  EXPECT_TRUE(Enabled(w, 2));
  EXPECT_TRUE(Enabled(w, 3));
  const FrameId summary = FrameGetChild(w, 6);
  EXPECT_EQ(Literal(L"Shared"), Heading(summary));
  ASSERT_TRUE(FrameGetChild(summary, TEMPLATES_SUMMARY_CHILD_SKILLS));
  // An empty name disables the link only.
  Type(w, 5, L"");
  EXPECT_TRUE(Enabled(w, 1));
  EXPECT_TRUE(Enabled(w, 2));
  EXPECT_FALSE(Enabled(w, 3));
  // Garbage: everything off and the summary empty.
  Type(w, 4, L"Ow??");
  EXPECT_FALSE(Enabled(w, 1));
  EXPECT_FALSE(Enabled(w, 2));
  EXPECT_FALSE(Enabled(w, 3));
  EXPECT_FALSE(FrameGetChild(summary, TEMPLATES_SUMMARY_CHILD_SKILLS));
  FrameDestroy(w);
  // A skill code pasted into the equipment window is invalid, and the reverse.
  const FrameId e = Window(0, ACCOUNT_TEMPLATE_TYPE_EQUIP, code.c_str(), L"x");
  EXPECT_FALSE(Enabled(e, 2));
  // The same window recovers once a code of its own type is typed in.
  Type(e, 4, Code(AccountTemplateDataEquip{}).c_str());
  EXPECT_TRUE(Enabled(e, 2));
  FrameDestroy(e);
  const FrameId k = Window(0, ACCOUNT_TEMPLATE_TYPE_SKILL, Code(AccountTemplateDataEquip{}).c_str(), L"x");
  EXPECT_FALSE(Enabled(k, 2));
  FrameDestroy(k);
}

TEST_F(TemplatesFrames, AMissingChapterKeepsApplyOffButSaveAndLinkOn) {
  // Has to be set before the window is created, because the code is parsed and the buttons are
  // judged during creation.
  g_chapterMask = 0;
  const FrameId w = Window(0, ACCOUNT_TEMPLATE_TYPE_SKILL, Code(Build()).c_str(), L"Shared");
  EXPECT_FALSE(Enabled(w, 1));
  EXPECT_TRUE(Enabled(w, 2));
  EXPECT_TRUE(Enabled(w, 3));
  FrameDestroy(w);
}

TEST_F(TemplatesFrames, ThePartyLockDisablesApplyingSkillsAtOnce) {
  const FrameId w = Window(0, ACCOUNT_TEMPLATE_TYPE_SKILL, Code(Build()).c_str(), L"Shared");
  // Set for the equipment window, whose apply button is expected to be enabled before the lock
  // comes.
  g_pvpCharacter = true;
  const FrameId e = Window(0, ACCOUNT_TEMPLATE_TYPE_EQUIP, Code(AccountTemplateDataEquip{}).c_str(), L"x");
  EXPECT_TRUE(Enabled(w, 1));
  EXPECT_TRUE(Enabled(e, 1));
  // The state is set before the broadcast, so a handler that asks for it on arrival already finds
  // the lock.
  g_enterLocked = true;
  uint32_t locked = 1;
  FrameBroadcastMessage(UI_MSG_PARTY_LOCK, &locked, nullptr);
  EXPECT_FALSE(Enabled(w, 1));
  EXPECT_TRUE(Enabled(w, 2));
  // The lock concerns skills alone, so applying equipment stays possible.
  EXPECT_TRUE(Enabled(e, 1));
  FrameDestroy(w);
  FrameDestroy(e);
}

TEST_F(TemplatesFrames, ApplySaveAndLink) {
  AccountTemplateDataSkill r = Build();
  r.skill[0] = 3068;  // pasted with the sealed-deck form: linked as 411
  uint32_t error;
  AccountTemplateDataSkill decoded;
  const std::wstring code = Code(r);
  // The save request is compared with the record decoded from the code, which is what the window
  // works with, not with the record it was made from.
  ASSERT_TRUE(AcctTemplateSkillsFromCode(code.c_str(), &decoded, &error));
  const FrameId w = Window(0, ACCOUNT_TEMPLATE_TYPE_SKILL, code.c_str(), L"My;[build]");
  Click(w, 1);
  // The order is part of the expectation: secondary profession, attributes, then skills.
  // Attributes go out as 1, 8, 2 in record order, and the skill as pasted, 3068, not in its stored
  // form.
  EXPECT_EQ((std::vector<std::string>{"Msg63 10 6", "Msg14 10 3 [1,8,2] [3,12,9]",
                                      "Msg91 10 8 [3068,0,0,0,0,0,0,0]"}),
            g_calls);
  // Save: the type, no source, the record.
  Click(w, 2);
  ASSERT_EQ(1u, g_broadcasts.size());
  EXPECT_EQ(UI_MSG_TEMPLATE_SAVE_OPEN, g_broadcasts[0].msg);
  std::vector<uint32_t> words = {0, 0};
  // Room for the 50 record words the catcher takes; those the copy does not reach must be zero in
  // the broadcast too.
  words.resize(2 + 50);
  memcpy(&words[2], &decoded, sizeof(decoded));
  EXPECT_EQ(words, g_broadcasts[0].words);
  // Link: the tag's characters left out of the name, skills in stored form.
  AccountTemplateDataSkill stored = decoded;
  stored.skill[0] = 411;
  Click(w, 3);
  ASSERT_EQ(2u, g_broadcasts.size());
  // From "My;[build]" the semicolon and both brackets are dropped, since they delimit the tag
  // itself.
  EXPECT_EQ(L"[Mybuild;" + Code(stored) + L"]", g_broadcasts[1].text);
  // The profession changed after the button was enabled: nothing is sent.
  g_calls.clear();
  // Changed without any message, so the window learns of it only by checking again at the click.
  g_agents[kPlayer].primary = 7;
  LogCapture log;
  Click(w, 1);
  EXPECT_TRUE(g_calls.empty());
  EXPECT_TRUE(log.Has("nothing sent"));
  FrameDestroy(w);
}

TEST_F(TemplatesFrames, ThePlayersBuild) {
  const FrameId w = Window(kPlayer, ACCOUNT_TEMPLATE_TYPE_SKILL, nullptr, nullptr);
  AccountTemplateDataSkill expected;
  TemplatesSkillsFromAgent(kPlayer, &expected);
  // Guards the comparison below: the agent carries 3068, so the code shown must already hold the
  // stored form.
  EXPECT_EQ(411u, expected.skill[0]);
  EXPECT_EQ(Code(expected), EditText(w, 4));
  // The summary's title names the agent.
  EXPECT_EQ(std::wstring(TextEncodeF(58904, TEXT_PARAM_SEG1, g_agents[kPlayer].name, 0)),
            Heading(FrameGetChild(w, 6)));
  // The name comes decoded.
  EXPECT_TRUE(EditText(w, 5).empty());
  EXPECT_FALSE(Enabled(w, 3));
  // Names are decoded asynchronously. Until the pending requests are completed here, the name edit
  // is empty and the link stays off.
  TextDouble::CompleteAll();
  EXPECT_FALSE(EditText(w, 5).empty());
  EXPECT_TRUE(Enabled(w, 3));
  FrameDestroy(w);
}

TEST_F(TemplatesFrames, AHerosEquipmentShowsWhenTheServerAnswers) {
  const FrameId w = Window(kHero, ACCOUNT_TEMPLATE_TYPE_EQUIP, nullptr, nullptr);
  // The request names the hero's bag, 200, while the answer below names the agent.
  EXPECT_EQ((std::vector<std::string>{"RequestEquipSpec 200"}), g_calls);
  const FrameId summary = FrameGetChild(w, 6);
  EXPECT_FALSE(FrameGetChild(summary, TEMPLATES_SUMMARY_CHILD_EQUIP));
  EXPECT_TRUE(Enabled(w, 2));  // as created until the record comes
  // Another agent's record, or one that cannot be read yet: still waiting.
  // The item client names the agent.
  uint32_t agent = kPlayer;
  FrameBroadcastMessage(UI_MSG_ITEM_EQUIP_SPEC, &agent, nullptr);
  agent = kHero;
  {
    LogCapture log;
    FrameBroadcastMessage(UI_MSG_ITEM_EQUIP_SPEC, &agent, nullptr);
    // The hero's message arrives while no record exists for bag 200, so the window has to go on
    // waiting and not take this as an empty answer.
    EXPECT_TRUE(log.Has("waiting"));
  }
  EXPECT_TRUE(EditText(w, 4).empty());
  // The record: slots 7 and 8 are left out of the code.
  ItemCliEquipSpec slots = {};
  // Entries a code cannot hold (an item index, upgrade or dye beyond the
  // tables) are left out too, logged.
  slots.count = 7;
  // Of these seven only entries 0 and 3 survive: 1 and 2 fall out by slot, 4 by item index 400, 5
  // by upgrade 390 and 6 by its dye. The survivors keep their order.
  slots.entries[0] = {2, 30, 1, {5, 0, 0}, 3};
  slots.entries[1] = {7, 31, 0, {}, 0};
  slots.entries[2] = {8, 32, 0, {}, 0};
  slots.entries[3] = {0, 33, 2, {6, 7, 0}, 0};
  slots.entries[4] = {3, 400, 0, {}, 0};
  slots.entries[5] = {4, 34, 1, {390, 0, 0}, 0};
  slots.entries[6] = {5, 35, 0, {}, 1};
  g_equipSpecs[200] = slots;
  FrameBroadcastMessage(UI_MSG_ITEM_EQUIP_SPEC, &agent, nullptr);
  AccountTemplateDataEquip expected = {};
  expected.itemCount = 2;
  expected.item[0] = {2, 30, 1, {5, 0, 0}, 3};
  expected.item[1] = {0, 33, 2, {6, 7, 0}, 0};
  EXPECT_EQ(Code(expected), EditText(w, 4));
  EXPECT_TRUE(FrameGetChild(summary, TEMPLATES_SUMMARY_CHILD_EQUIP));
  // Later records change nothing.
  g_equipSpecs[200].count = 0;
  FrameBroadcastMessage(UI_MSG_ITEM_EQUIP_SPEC, &agent, nullptr);
  EXPECT_EQ(Code(expected), EditText(w, 4));
  FrameDestroy(w);
}

TEST_F(TemplatesFrames, AHeroWithoutANameYet) {
  // Capturing starts before the window is created, because the line is logged during creation.
  LogCapture log;
  const FrameId w = Window(kHero, ACCOUNT_TEMPLATE_TYPE_SKILL, nullptr, nullptr);
  EXPECT_TRUE(log.Has("no name yet"));
  EXPECT_FALSE(EditText(w, 4).empty());
  EXPECT_TRUE(FrameGetChild(FrameGetChild(w, 6), TEMPLATES_SUMMARY_CHILD_SKILLS));
  FrameDestroy(w);
}

TEST_F(TemplatesFrames, LayoutStacksSummaryRowsAndButtons) {
  const FrameId w = Window(0, ACCOUNT_TEMPLATE_TYPE_SKILL, Code(Build()).c_str(), L"Shared");
  FramePoint size = {};
  FrameMeasure(&size, w, FramePoint{1000, 1000});
  // Four buttons of at least 100 with three gaps of 8 need a width of 424.
  EXPECT_GE(size.x, 4 * 100.0f + 3 * 8.0f);
  FrameSetRectOrigin(w, FramePoint{0, 0}, FramePoint{size.x, size.y});
  // Rectangles are read only after a layout pass at the measured size, since setting the outer
  // size alone need not place the children.
  FrameLayoutPass();
  MathRect close, save, apply, link, summary, name;
  FrameGetRect(&close, FrameGetChild(w, 0));
  FrameGetRect(&save, FrameGetChild(w, 2));
  FrameGetRect(&apply, FrameGetChild(w, 1));
  FrameGetRect(&link, FrameGetChild(w, 3));
  FrameGetRect(&summary, FrameGetChild(w, 6));
  FrameGetRect(&name, FrameGetChild(w, 5));
  // From left to right the buttons run close, save, apply, link, which is not the order of their
  // child codes (0, 2, 1, 3).
  EXPECT_LT(close.x1, save.x0);
  EXPECT_LT(save.x1, apply.x0);
  EXPECT_LT(apply.x1, link.x0);
  EXPECT_GE(close.x1 - close.x0, 100.0f);
  EXPECT_NEAR(300.0f, name.x1 - name.x0, 0.5f);
  FrameDestroy(w);
}
}  // namespace
