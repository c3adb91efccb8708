// The item split dialog on the frame system over the recording graphics
// back end, with the item client's stacks as doubles: typing, spinning, Max,
// OK and Cancel, the stack changing or leaving under the open dialog, and
// an owner that closes the dialog while it hears of OK; and the name
// plate's profession texts on a double of the agent view.
#include <map>
#include <string>
#include <vector>

#include "engine/text/text.h"
#include "ov/const/const.h"
#include "ov/item/itemcli.h"
#include "ov/ui/controls/uictltest.h"
#include "ov/ui/game/gmitemhelpers.h"
#include "ov/ui/game/gmposseroster.h"
#include "ov/ui/game/gmwindows.h"

namespace {
std::map<uint32_t, uint32_t> g_stacks;  // item -> quantity
}  // namespace

bool     ItemCliValidate(uint32_t item) { return g_stacks.count(item) != 0; }
uint32_t ItemCliGetQuantity(uint32_t item) { return g_stacks.count(item) ? g_stacks[item] : 0; }

namespace {

struct Heard {
  uint32_t item, count;
};
std::vector<Heard> g_heard;
bool               g_destroyOnOk;

int OwnerProc(const FrameMsgHdr* hdr, void* data, void*) {
  if (hdr->msgId == FRAME_MSG_CHILD_NOTIFY) {
    const FrameNotifyRecord* n = static_cast<const FrameNotifyRecord*>(data);
    if (n->notifyId == ITEM_SPLIT_NOTIFY_OK && n->data) {
      const GmItemSplitResult* r = static_cast<const GmItemSplitResult*>(n->data);
      g_heard.push_back({r->item, r->count});
      if (g_destroyOnOk)
        FrameDestroy(n->childId);
    }
  }
  return 0;
}

class GmItemSplitTest : public UiCtlEventFixture {
 protected:
  void SetUp() override {
    UiCtlEventFixture::SetUp();
    g_stacks = {{7, 5}, {8, 1}};
    g_heard.clear();
    g_destroyOnOk = false;
    owner         = FrameCreate(0, 0, 0, OwnerProc, 0, nullptr);
    FrameSetRectOrigin(owner, FramePoint{0, 0}, FramePoint{800, 600});
  }
  FrameId Open(uint32_t item) {
    GmItemSplitParam param = {item, TextEncode(1097), TextEncode(1098)};
    return FrameCreate(owner, 0, 2, GmItemSplitProc, (uintptr_t)&param, nullptr);
  }
  static std::wstring Text(FrameId dlg) {
    wchar_t text[32] = {};
    FrameSendMessage(FrameGetChild(dlg, 1), CTL_EDIT_MSG_GET_TEXT, (void*)(uintptr_t)32, text);
    return text;
  }
  static void Type(FrameId dlg, const wchar_t* text) {
    FrameId edit = FrameGetChild(dlg, 1);
    FrameSendMessage(edit, CTL_EDIT_MSG_SET_TEXT, (void*)text, nullptr);
    FrameNotify(edit, CTL_EDIT_NOTIFY_CHANGED, 0, nullptr);
  }
  static void Click(FrameId dlg, int32_t code) { FrameNotify(FrameGetChild(dlg, code), CTL_BTN_NOTIFY_CLICK, 0, nullptr); }
  static void Spin(FrameId dlg, bool up) {
    FrameNotify(FrameGetChild(dlg, 2), up ? CTL_SCROLL_NOTIFY_LINE_BACK : CTL_SCROLL_NOTIFY_LINE_FORWARD, 0, nullptr);
  }
  static bool OkEnabled(FrameId dlg) { return FrameIsEnabled(FrameGetChild(dlg, 3)); }
  FrameId owner = 0;
};

TEST_F(GmItemSplitTest, CountTypedSpunAndConfirmed) {
  FrameId dlg = Open(7);
  ASSERT_TRUE(dlg);
  EXPECT_EQ(Text(dlg), L"1");
  EXPECT_TRUE(OkEnabled(dlg));
  const struct {
    const wchar_t* typed;
    const wchar_t* shown;
    bool           ok;
  } typing[] = {{L"3", L"3", true}, {L"0x10", L"3", true}, {L"0x4", L"4", true},
                {L"6", L"4", true}, {L"0", L"", false},      {L"2", L"2", true}};
  for (const auto& t : typing) {
    Type(dlg, t.typed);
    EXPECT_EQ(Text(dlg), t.shown) << t.typed;
    EXPECT_EQ(OkEnabled(dlg), t.ok) << t.typed;
  }
  Spin(dlg, false);
  EXPECT_EQ(Text(dlg), L"1");
  Spin(dlg, false);  // not below 1
  EXPECT_EQ(Text(dlg), L"1");
  Click(dlg, 4);  // Max
  EXPECT_EQ(Text(dlg), L"5");
  Spin(dlg, true);  // not above the stack
  EXPECT_EQ(Text(dlg), L"5");
  Spin(dlg, false);
  Spin(dlg, false);

  // The owner's drop target, kept with the dialog.
  const GmItemSplitTarget target = {3, 11};
  FrameSendMessage(dlg, ITEM_SPLIT_MSG_SET_TARGET, (void*)&target, nullptr);
  GmItemSplitTarget back = {};
  FrameSendMessage(dlg, ITEM_SPLIT_MSG_GET_TARGET, nullptr, &back);
  EXPECT_EQ(back.bag, 3u);
  EXPECT_EQ(back.slot, 11u);

  Click(dlg, 3);
  ASSERT_EQ(g_heard.size(), 1u);
  EXPECT_EQ(g_heard[0].item, 7u);
  EXPECT_EQ(g_heard[0].count, 3u);
  EXPECT_FALSE(FrameIsValid(dlg));

  dlg = Open(7);
  Click(dlg, 5);  // Cancel
  EXPECT_FALSE(FrameIsValid(dlg));
  EXPECT_EQ(g_heard.size(), 1u);
}

TEST_F(GmItemSplitTest, StackChangingOrLeavingUnderTheDialog) {
  // The stack shrinks: the count follows the reported quantity.
  FrameId dlg = Open(7);
  Click(dlg, 4);
  g_stacks[7]           = 2;
  uint32_t changed[2] = {7, 0};
  FrameBroadcastMessage(UI_MSG_ITEM_CHANGED, changed, nullptr);
  EXPECT_EQ(Text(dlg), L"2");

  // It shrinks again without a report: OK is refused and the dialog closes.
  Type(dlg, L"2");
  g_stacks[7] = 1;
  Click(dlg, 3);
  EXPECT_TRUE(g_heard.empty());
  EXPECT_FALSE(FrameIsValid(dlg));

  // The item leaves its bag: the dialog closes; another item's does not.
  g_stacks[7]         = 5;
  dlg                 = Open(7);
  uint32_t other[4]   = {20, 9, 1, 0};
  FrameBroadcastMessage(UI_MSG_ITEM_REMOVED, other, nullptr);
  EXPECT_TRUE(FrameIsValid(dlg));
  uint32_t left[4] = {20, 7, 1, 0};
  FrameBroadcastMessage(UI_MSG_ITEM_REMOVED, left, nullptr);
  EXPECT_FALSE(FrameIsValid(dlg));

  // A stack of one, or an item gone, opens with nothing to confirm.
  for (uint32_t item : {8u, 99u}) {
    dlg = Open(item);
    ASSERT_TRUE(dlg);
    EXPECT_FALSE(OkEnabled(dlg)) << item;
    EXPECT_EQ(Text(dlg), L"") << item;
    Click(dlg, 3);
    EXPECT_FALSE(FrameIsValid(dlg)) << item;
  }
  EXPECT_TRUE(g_heard.empty());
}

TEST_F(GmItemSplitTest, OwnerClosingTheDialogWhileHearingOk) {
  g_destroyOnOk = true;
  FrameId dlg   = Open(7);
  Type(dlg, L"4");
  Click(dlg, 3);
  ASSERT_EQ(g_heard.size(), 1u);
  EXPECT_EQ(g_heard[0].count, 4u);
  EXPECT_FALSE(FrameIsValid(dlg));
}

TEST_F(GmItemSplitTest, TheGameViewsSplitOfAMove) {
  // The view's child 107 keeps where the drag ended; a newer move replaces
  // a dialog still open.
  GmViewSplitItem(owner, 7, 3, 11);
  const FrameId first = FrameGetChild(owner, 107);
  ASSERT_TRUE(first);
  GmViewSplitItem(owner, 7, 4, 2);
  const FrameId dlg = FrameGetChild(owner, 107);
  ASSERT_TRUE(dlg);
  EXPECT_FALSE(FrameIsValid(first));
  GmItemSplitTarget target = {};
  FrameSendMessage(dlg, ITEM_SPLIT_MSG_GET_TARGET, nullptr, &target);
  EXPECT_EQ(target.bag, 4u);
  EXPECT_EQ(target.slot, 2u);
  Type(dlg, L"3");
  Click(dlg, 3);
  ASSERT_EQ(g_heard.size(), 1u);
  EXPECT_EQ(g_heard[0].item, 7u);
  EXPECT_EQ(g_heard[0].count, 3u);
  EXPECT_FALSE(FrameIsValid(dlg));
}

}  // namespace

// ---- the name plate's profession text ----
namespace {
struct AgentRow {
  uint32_t primary, secondary, level;
  bool     known;
};
std::map<uint32_t, AgentRow> g_agents;
}  // namespace

bool AvGetProfessions(uint32_t agent, uint32_t* primary, uint32_t* secondary) {
  auto it = g_agents.find(agent);
  if (it == g_agents.end() || !it->second.known)
    return false;
  *primary   = it->second.primary;
  *secondary = it->second.secondary;
  return true;
}
uint32_t AvGetLevel(uint32_t agent) { return g_agents.count(agent) ? g_agents[agent].level : 255; }

namespace {

std::wstring Ab(uint32_t profession) { return TextEncode(ConstCharGetProfessionAbbrev(profession)); }

TEST_F(GmItemSplitTest, ProfessionTexts) {
  g_agents = {{1, {3, 5, 20, true}}, {2, {3, 0, 20, true}}, {3, {0, 0, 7, true}}, {4, {3, 0, 255, true}},
              {5, {0, 0, 9, false}}};
  const struct {
    uint32_t     agent;
    bool         withLevel;
    std::wstring expected;
  } cases[] = {
      {1, true, TextEncodeF(826, 10, Ab(3).c_str(), 11, Ab(5).c_str(), 1, 20u, 0)},
      {1, false, TextEncodeF(826, 10, Ab(3).c_str(), 11, Ab(5).c_str(), 0)},
      // A level-20 character with only a primary profession.
      {2, true, TextEncodeF(825, 10, Ab(3).c_str(), 1, 20u, 0)},
      {3, true, TextEncodeF(705, 1, 7u, 0)},
      {3, false, TextEncode(1)},
      {4, true, TextEncodeF(825, 10, Ab(3).c_str(), 0)},  // no level reported
      {5, true, TextEncodeF(705, 1, 9u, 0)},              // professions unknown
  };
  for (const auto& c : cases)
    EXPECT_EQ(std::wstring(GmAgentProfessionText(c.agent, c.withLevel)), c.expected) << c.agent << c.withLevel;
}

}  // namespace
