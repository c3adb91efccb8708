// The dye window: its rules against testdata/gen_dye.py, and the window, its
// slots and its preview on the frame system over the recording graphics
// back end with the real buttons and texts, doubles of the item client and
// a recording doll (testing/looks_doubles.h).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/frame/frameint.h"
#include "engine/text/text.h"
#include "ov/const/const.h"
#include "ov/item/itemcli.h"
#include "ov/ui/controls/uictltest.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/controls/gmdoll.h"
#include "ov/ui/game/game.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/looks/gmdye.h"
#include "ov/ui/game/looks/looks.h"
#include "ov/ui/game/looks/testing/looks_doubles.h"

namespace {

#include "dye_cases.inc"

using namespace LooksDoubles;

std::vector<std::string> g_logs;
// Keeps each log line as narrow text, cut to 255 characters, so that a test can search it.
void Sink(int, const wchar_t* text) {
  char line[256];
  std::snprintf(line, sizeof line, "%ls", text);
  g_logs.push_back(line);
}

// A server's colour value with digits 14 and 15 (no table row): skipped and
// logged once, never an index past the tables. First in the program: the
// log line comes once per run.
TEST(DyeRules, DigitsPastTheTablesSkippedAndLoggedOnce) {
  g_logs.clear();
  LogSinkRegister(Sink);
  uint32_t digits[5];
  // From the lowest digit up the value reads 14, 2, 14, 3; the two digits of 14 drop out and 2 and
  // 3 move together at the front.
  ASSERT_EQ(2u, GmDyeColorDigits(0x3E2E, digits));
  EXPECT_EQ(2u, digits[0]);
  EXPECT_EQ(3u, digits[1]);
  // Digit 13 still names a colour, so all five digits are kept and fill the array exactly.
  EXPECT_EQ(5u, GmDyeColorDigits(0x3FFFF & 0x1DDDD, digits));
  EXPECT_EQ(0u, GmDyeColorDigits(0xFFFF, digits));
  LogSinkUnregister(Sink);
  size_t logged = 0;
  for (const std::string& l : g_logs)
    logged += l.find("names no colour") != std::string::npos;
  // The calls above skip six digits in total, yet one line is logged.
  EXPECT_EQ(1u, logged);
}

TEST(DyeRules, MixWarningAndTintOfSlotColours) {
  for (const DyeMixCase& c : kDyeMixCases) {
    EXPECT_EQ(c.mix, GmDyeMixBuild(c.colors)) << std::hex << c.colors[0] << " " << c.colors[1];
    GmDyeCheck check = {true, c.mix, {c.colors[0], c.colors[1], c.colors[2], c.colors[3]}, c.flags, c.itemColor};
    EXPECT_EQ(c.warning, GmDyeWarning(check)) << std::hex << c.colors[0] << " " << c.colors[1] << " " << c.mix;
    // A missing item outranks the other warnings, so the same mix is asked about again without
    // one.
    check.hasItem = false;
    EXPECT_EQ(c.noItem, GmDyeWarning(check));
    EXPECT_EQ(c.tint, GmDyeTint(c.mix)) << std::hex << c.mix;
  }
  for (const DyeTintCase& c : kDyeTintCases)
    EXPECT_EQ(c.tint, GmDyeTint(c.mix)) << std::hex << c.mix;
}

TEST(DyeRules, OneSlotPerUnitOfTheStack) {
  for (const DyeEmptyCase& c : kDyeEmptyCases)
    EXPECT_EQ(c.mask, GmDyeSlotsToEmpty(c.dyes, c.slot, c.dye, c.quantity))
        << c.dyes[0] << c.dyes[1] << c.dyes[2] << c.dyes[3] << " slot " << c.slot << " q " << c.quantity;
}

TEST(DyeRules, ViewOfEachEquipmentSlot) {
  // The index is the equipment slot; the last entry, 9, stands for no slot. Slot 10 is past the
  // cases and must end the process, which the death test runs apart from this one.
  const uint32_t views[10] = {7, 8, 9, 10, 11, 12, 13, 9, 11, 0};
  for (uint32_t slot = 0; slot < 10; ++slot)
    EXPECT_EQ(views[slot], GmDyeView(slot)) << slot;
  EXPECT_DEATH(GmDyeView(10), "equipSlot");
}

// Hands one message straight to a frame, so drags and presses need no real mouse.
int Raw(FrameId f, uint32_t msg, void* data, void* result) { return IFrame::Send(IFrame::Get(f), msg, data, result); }

std::wstring TextOf(uint32_t text) { return TextEncode(text); }

// Fills the item double with one item for each case the window tells apart. An entry starts with
// type, flags, quantity, dye colours and the item's present colours; a sixth value gives another
// owner.
class DyeWindowTest : public UiCtlEventFixture {
 protected:
  enum : uint32_t { kTarget = 50, kOther = 51, kNoSlot = 52, kDye = 11, kDyeB = 12, kDyeC = 13, kDyeMulti = 14 };
  void SetUp() override {
    UiCtlEventFixture::SetUp();
    Reset();
    // Item type to equipment slot. Type 30 is left out on purpose: kNoSlot has it and must get no
    // slot.
    g_typeSlots = {{5, 2}, {6, 4}, {7, 8}};
    g_items[kTarget] = {5, 0, 1, 0, 0};
    // The only target with colours of its own, 4 and 3, for the warning about a mix that changes
    // nothing.
    g_items[kOther] = {6, ITEM_FLAG_DYE_FORM, 1, 0, 0x43};
    g_items[kNoSlot] = {30, 0, 1, 0, 0};
    g_items[kDye] = {10, 0, 1, 0x3, 0};
    g_items[kDyeB] = {10, 0, 1, 0x4, 0};
    g_items[kDyeC] = {10, 0, 1, 0x3, 0};
    g_items[kDyeMulti] = {10, 0, 1, 0x21, 0};
    // Slot n wears item 60 + n, so a message to the doll shows which slot its item came from.
    g_worn = {{0, 60}, {1, 61}, {2, 62}, {3, 63}, {4, 64}, {5, 65}, {6, 66}, {7, 67}, {8, 68}};
  }
  FrameId Open(uint32_t dye, uint32_t target) {
    // The payload may live on the stack because the window reads it while it is being created.
    const uint32_t payload[2] = {dye, target};
    window = FrameCreate(parent, 0, 29, GmDyeProc, (uintptr_t)payload, L"Dye");
    return window;
  }
  FrameId Child(int32_t code) const { return FrameGetChild(window, code); }
  FrameId Slot(uint32_t i) const { return Child(DYE_CHILD_SLOT1 + (int32_t)i); }
  FrameId Preview() const { return Child(DYE_CHILD_PREVIEW); }
  std::wstring Warning() const {
    CArray<wchar_t> coded;
    CtlTextGetCodedText(Child(DYE_CHILD_WARNING), &coded);
    return coded.Count() ? std::wstring(coded.Ptr()) : std::wstring();
  }
  bool ApplyEnabled() const { return FrameIsEnabled(Child(DYE_CHILD_APPLY)); }
  static uint32_t Query(FrameId f, uint32_t kind, uint32_t item) {
    // Starts at 0 and is changed only by an acceptance, so 0 means refused. An accepted query also
    // leaves a slot highlighted.
    uint32_t     effect = 0;
    FrameDragMsg d = {0, 0, kind, &item, (uintptr_t)&effect, 0, 0};
    Raw(f, FRAME_MSG_DRAG_OVER, &d, nullptr);
    return effect;
  }
  // No DRAG_OVER comes first, so the drop has to pass the receiver's own check.
  static void Drop(FrameId f, uint32_t kind, uint32_t item) {
    FrameDragMsg d = {0, 0, kind, &item, 0, 0, 0};
    Raw(f, FRAME_MSG_DROP, &d, nullptr);
  }
  // The item each slot shows last.
  static uint32_t Shown(FrameId slot) {
    const std::vector<Msg> shows = MsgsOf(slot, GM_ITEM_IMAGE_MSG_SHOW);
    return shows.empty() ? 0 : shows.back().w[1];
  }
  // The last item-with-mix the preview put on the doll for its slot.
  uint32_t ShownMix(uint32_t item) const {
    // A value that no mix in these tests has, so "never put on the doll" differs from "put on with
    // mix 0". The last match wins, since the item is sent again with each new mix.
    uint32_t mix = 0xDEAD;
    for (const Msg& m : MsgsOf(Preview(), DOLL_MSG_SET_ITEM))
      if (m.w[0] == item)
        mix = m.w[2];
    return mix;
  }
  // Sends the click as a notification from the button, without asking whether it is enabled.
  void Apply() { FrameNotify(Child(DYE_CHILD_APPLY), CTL_BTN_NOTIFY_CLICK, 0, nullptr); }
  FrameId window = 0;
};

TEST_F(DyeWindowTest, OpensWithTheDyeAndTheItemOnThePreview) {
  // Shows slot 7 and hides slot 8.
  g_displayFlags = 0x20;
  Open(kDye, kTarget);
  EXPECT_EQ(kDye, Shown(Slot(0)));
  for (uint32_t i = 1; i < 4; ++i)
    EXPECT_EQ(0u, Shown(Slot(i)));
  // The doll: the player's look, dressed but for the item's slot 2 and the
  // hidden slot 8, then the item in colour 3 with view 9.
  const std::vector<Msg> look = MsgsOf(Preview(), DOLL_MSG_SET_APPEARANCE);
  ASSERT_EQ(1u, look.size());
  EXPECT_EQ(g_appearance, look[0].w[0]);
  std::vector<uint32_t> dressed;
  for (const Msg& m : MsgsOf(Preview(), DOLL_MSG_SET_ITEM))
    if (m.w[0] != kTarget)
      dressed.push_back(m.w[1]);
  // One pass dresses seven slots; resizing to eight adds the closing 0 of the expected list.
  dressed.resize(8);
  EXPECT_EQ((std::vector<uint32_t>{0, 1, 3, 4, 5, 6, 7, 0}), dressed);
  // The item is first put on with mix 0 and then again with 3, once the window has built its mix.
  EXPECT_EQ(3u, ShownMix(kTarget));
  const std::vector<Msg> controls = MsgsOf(Preview(), DOLL_MSG_SET_CONTROLS);
  ASSERT_FALSE(controls.empty());
  EXPECT_EQ(1u, controls.back().w[0]);
  EXPECT_EQ(9u, controls.back().w[2]);
  const std::vector<Msg> framing = MsgsOf(Preview(), DOLL_MSG_SET_FRAMING);
  ASSERT_FALSE(framing.empty());
  EXPECT_EQ(9u, framing.back().w[0]);
  EXPECT_EQ(0u, framing.back().w[1]);
  EXPECT_EQ(TextOf(DYE_TEXT_OK), Warning());
  EXPECT_TRUE(ApplyEnabled());
}

TEST_F(DyeWindowTest, TheTintIsTheMixOfItsColours) {
  // Against the numpy reference of the same mixes.
  for (const DyeMixCase& c : kDyeMixCases) {
    bool plain = true;
    for (uint32_t col : c.colors)
      plain &= col < 0x10000;
    if (!plain)
      continue;
    // Drops the messages of the previous case, so that the last tint found belongs to this one.
    g_msgs.clear();
    Open(0, kTarget);
    for (uint32_t i = 0; i < 4; ++i) {
      // A slot takes no dye without colours, so a colour of 0 stays an empty slot.
      if (!c.colors[i])
        continue;
      // Each slot gets an item of its own; one shared id with quantity 1 would empty the slots
      // filled before.
      const uint32_t dye = 100 + i;
      g_items[dye] = {10, 0, 1, c.colors[i], 0};
      FrameSendMessage(Slot(i), DYE_SLOT_MSG_CLEAR, nullptr, nullptr);
      Drop(Slot(i), DYE_ITEM_DRAG_KIND, dye);
    }
    const std::vector<Msg> tints = MsgsOf(Preview(), DOLL_MSG_SET_BACKGROUND_COLOR);
    ASSERT_FALSE(tints.empty());
    EXPECT_EQ(c.tint, tints.back().w[0]) << std::hex << c.mix;
    EXPECT_EQ(0u, tints.back().w[1]);
    if (c.mix)
      EXPECT_EQ(c.mix, ShownMix(kTarget)) << std::hex << c.mix;
    FrameDestroy(window);
  }
}

TEST_F(DyeWindowTest, TwoDyesOfAStackOfOneEmptyTheFirstSlot) {
  Open(kDye, kTarget);
  // With quantity 1 no other slot may hold the dye, so slot 0 is cleared.
  Drop(Slot(1), DYE_ITEM_DRAG_KIND, kDye);
  EXPECT_EQ(0u, Shown(Slot(0)));
  EXPECT_EQ(kDye, Shown(Slot(1)));
  // A stack of two may stand in two slots.
  g_items[kDye].quantity = 2;
  // With quantity 2 one other slot may keep it, and slot 1 does.
  Drop(Slot(2), DYE_ITEM_DRAG_KIND, kDye);
  EXPECT_EQ(kDye, Shown(Slot(1)));
  EXPECT_EQ(kDye, Shown(Slot(2)));
  Apply();
  ASSERT_EQ(2u, g_requests.size());
  // Target 50, two dyes, then the list: slots 1 and 2 have moved to its front. The sound must come
  // after the request.
  EXPECT_EQ("dye 50 2 11 11 0 0", g_requests[0]);
  wchar_t name[3];
  FileIdToName(DYE_SOUND_APPLY, name);
  char sound[64];
  std::snprintf(sound, sizeof sound, "sound %ls", name);
  EXPECT_EQ(sound, g_requests[1]);
  EXPECT_FALSE(FrameIsValid(window));
}

// A stack the server reports with quantity 0 still is one dye: one slot.
TEST_F(DyeWindowTest, AStackOfQuantityZeroCountsAsOne) {
  // Taking 1 from 0 would wrap to a huge number and let the dye stay in both slots.
  g_items[kDye].quantity = 0;
  Open(kDye, kTarget);
  Drop(Slot(3), DYE_ITEM_DRAG_KIND, kDye);
  EXPECT_EQ(0u, Shown(Slot(0)));
  EXPECT_EQ(kDye, Shown(Slot(3)));
}

TEST_F(DyeWindowTest, SixDigitsKeepTheLastFour) {
  g_items[kDyeB].colors = 0x543;
  g_items[kDyeC].colors = 0x6;
  Open(kDyeMulti, kTarget);
  Drop(Slot(1), DYE_ITEM_DRAG_KIND, kDyeB);
  Drop(Slot(2), DYE_ITEM_DRAG_KIND, kDyeC);
  // 0x21 gives 1, 2, then 0x543 gives 3, 4, 5 and 0x6 gives 6: 0x123456, cut to its last four
  // digits.
  EXPECT_EQ(0x3456u, ShownMix(kTarget));
}

TEST_F(DyeWindowTest, EachWarningInItsCase) {
  const struct {
    const char* what;
    uint32_t    target, dyes[3], warning;
  } cases[] = {
      {"three of one colour", kTarget, {kDye, kDyeC, 15}, DYE_WARN_ONE_COLOR},
      {"single and multi", kTarget, {kDye, kDyeMulti, 0}, DYE_WARN_MIXED},
      {"no dye", kTarget, {0, 0, 0}, DYE_WARN_EMPTY},
      {"no item", 0, {kDye, 0, 0}, DYE_WARN_NO_ITEM},
      {"the colours it has", kOther, {kDyeB, kDye, 0}, DYE_WARN_SAME},
      {"two colours", kTarget, {kDye, kDyeB, 0}, DYE_TEXT_OK},
  };
  // A third separate dye of colour 3. The same stack of one could not fill three slots, and the
  // mix has to become 0x333.
  g_items[15] = {10, 0, 1, 0x3, 0};
  for (const auto& c : cases) {
    Open(c.dyes[0], c.target);
    for (uint32_t i = 1; i < 3; ++i)
      if (c.dyes[i])
        Drop(Slot(i), DYE_ITEM_DRAG_KIND, c.dyes[i]);
    EXPECT_EQ(TextOf(c.warning), Warning()) << c.what;
    // "Apply" must be enabled for the mix without a warning and for no other case.
    EXPECT_EQ(c.warning == DYE_TEXT_OK, ApplyEnabled()) << c.what;
    FrameDestroy(window);
  }
}

TEST_F(DyeWindowTest, AnItemDroppedOnThePreviewChecksTheMixAgain) {
  Open(kDyeB, kTarget);
  Drop(Slot(1), DYE_ITEM_DRAG_KIND, kDye);
  EXPECT_EQ(TextOf(DYE_TEXT_OK), Warning());
  // Dyes, items of other inventories and flagged items are refused.
  g_items[70] = {6, 0, 1, 0, 0, 99};
  g_items[71] = {6, 0x200, 1, 0, 0};
  for (uint32_t refused : {uint32_t(kDye), 70u, 71u, 999u})
    EXPECT_EQ(0u, Query(Preview(), DYE_ITEM_DRAG_KIND, refused)) << refused;
  // The item could be dyed, but the preview refuses the kind of drag that comes out of a slot.
  EXPECT_EQ(0u, Query(Preview(), DYE_SLOT_DRAG_KIND, kOther));
  ASSERT_EQ(uint32_t(DYE_DROP_ACCEPT), Query(Preview(), DYE_ITEM_DRAG_KIND, kOther));
  Drop(Preview(), DYE_ITEM_DRAG_KIND, kOther);
  // The item already has colours 4 and 3.
  EXPECT_EQ(TextOf(DYE_WARN_SAME), Warning());
  EXPECT_FALSE(ApplyEnabled());
  EXPECT_EQ(0x43u, ShownMix(kOther));
  // Type 6 belongs to slot 4, which has view 11.
  EXPECT_EQ(11u, MsgsOf(Preview(), DOLL_MSG_SET_CONTROLS).back().w[2]);
}

TEST_F(DyeWindowTest, AnItemLeavingTheInventoryEmptiesItsSlotOrThePreview) {
  Open(kDye, kTarget);
  Drop(Slot(2), DYE_ITEM_DRAG_KIND, kDyeB);
  // The receivers compare the second word, the item that left.
  uint32_t removed[4] = {kPlayer, kDye, 0, 0};
  FrameBroadcastMessage(UI_MSG_ITEM_REMOVED, removed, nullptr);
  EXPECT_EQ(0u, Shown(Slot(0)));
  EXPECT_EQ(kDyeB, Shown(Slot(2)));
  // Colour 3 has gone with its dye and 4 is left, which the preview must already show.
  EXPECT_EQ(4u, ShownMix(kTarget));
  removed[1] = kTarget;
  // Counted before the broadcast so that only the messages it causes are examined below.
  const size_t dressed = MsgsOf(Preview(), DOLL_MSG_SET_ITEM).size();
  FrameBroadcastMessage(UI_MSG_ITEM_REMOVED, removed, nullptr);
  EXPECT_EQ(TextOf(DYE_WARN_NO_ITEM), Warning());
  EXPECT_FALSE(ApplyEnabled());
  // Redressed: slot 2 now shows what the player wears there.
  std::vector<Msg> items = MsgsOf(Preview(), DOLL_MSG_SET_ITEM);
  bool slot2 = false;
  for (size_t i = dressed; i < items.size(); ++i)
    slot2 |= items[i].w[1] == 2 && items[i].w[0] == 62;
  EXPECT_TRUE(slot2);
}

// An item whose type has no equipment slot: the preview shows the player
// without it, the window still works.
TEST_F(DyeWindowTest, AnItemWithoutEquipmentSlotIsNotShown) {
  Open(kDye, kNoSlot);
  // Without a slot there is no view, so the item never reaches the doll; the mix is still checked
  // and is good.
  EXPECT_EQ(0xDEADu, ShownMix(kNoSlot));
  EXPECT_TRUE(MsgsOf(Preview(), DOLL_MSG_SET_CONTROLS).empty());
  // One pass over nine slots, less 7 and 8, whose display flags are not set. The new mix dresses
  // nothing again.
  EXPECT_EQ(7u, MsgsOf(Preview(), DOLL_MSG_SET_ITEM).size());  // slots 0 to 6
  EXPECT_EQ(TextOf(DYE_TEXT_OK), Warning());
  // Without an inventory nothing is dressed.
  g_msgs.clear();
  g_hasInventory = false;
  FrameDestroy(window);
  Open(kDye, kTarget);
  // With no inventory agent the worn items are left out, and the doll is sent the target alone.
  for (const Msg& m : MsgsOf(Preview(), DOLL_MSG_SET_ITEM))
    EXPECT_EQ(uint32_t(kTarget), m.w[0]);
}

TEST_F(DyeWindowTest, SlotTakesDyesWithColoursOnly) {
  Open(0, kTarget);
  g_items[16] = {10, 0, 1, 0, 0};  // a dye without colours
  EXPECT_EQ(0u, Query(Slot(0), DYE_ITEM_DRAG_KIND, kTarget));
  EXPECT_EQ(0u, Query(Slot(0), DYE_ITEM_DRAG_KIND, 16));
  // The item would do, but 12 is neither of the two kinds of drag a slot takes.
  EXPECT_EQ(0u, Query(Slot(0), 12, kDye));
  EXPECT_EQ(0u, MsgsOf(Slot(0), GM_ITEM_IMAGE_MSG_SET_STYLE).back().w[0] & DYE_IMAGE_HOVER);
  EXPECT_EQ(uint32_t(DYE_DROP_ACCEPT), Query(Slot(0), DYE_SLOT_DRAG_KIND, kDye));
  EXPECT_EQ(uint32_t(DYE_IMAGE_FLAGS | DYE_IMAGE_HOVER), MsgsOf(Slot(0), GM_ITEM_IMAGE_MSG_SET_STYLE).back().w[0]);
  // No data means the drag has left the slot, which takes the highlight off again.
  Raw(Slot(0), FRAME_MSG_DRAG_HOVER, nullptr, nullptr);
  EXPECT_EQ(uint32_t(DYE_IMAGE_FLAGS), MsgsOf(Slot(0), GM_ITEM_IMAGE_MSG_SET_STYLE).back().w[0]);
  // Its tip names the colours.
  Drop(Slot(0), DYE_ITEM_DRAG_KIND, kDyeMulti);
  EXPECT_TRUE(FrameHasTip(Slot(0)));
  FrameSendMessage(Slot(0), DYE_SLOT_MSG_CLEAR, nullptr, nullptr);
  EXPECT_FALSE(FrameHasTip(Slot(0)));
  EXPECT_EQ(TextOf(DYE_WARN_EMPTY), Warning());
}

TEST_F(DyeWindowTest, PressingAFilledSlotDragsItsDyeOut) {
  Open(kDye, kTarget);
  FrameMouseMsg m = {0, 0, 5, 5, 1, 1, 0};
  // The press empties the slot at once, before the dye is dropped anywhere, and the window is left
  // without a mix.
  Raw(Slot(0), FRAME_MSG_MOUSE_DOWN, &m, nullptr);
  EXPECT_EQ(0u, Shown(Slot(0)));
  EXPECT_EQ(TextOf(DYE_WARN_EMPTY), Warning());
  Raw(Slot(0), FRAME_MSG_DRAG_END, nullptr, nullptr);
  // An empty slot starts nothing.
  g_msgs.clear();
  Raw(Slot(0), FRAME_MSG_MOUSE_DOWN, &m, nullptr);
  // Starting a drag would show the slot again as empty, so the absence of that message proves that
  // none began.
  EXPECT_TRUE(MsgsOf(Slot(0), GM_ITEM_IMAGE_MSG_SHOW).empty());
}

TEST_F(DyeWindowTest, CancelSendsNothing) {
  Open(kDye, kTarget);
  FrameNotify(Child(DYE_CHILD_CANCEL), CTL_BTN_NOTIFY_CLICK, 0, nullptr);
  EXPECT_FALSE(FrameIsValid(window));
  // Sounds are recorded in the same list, so this also rules out the sound of "Apply".
  EXPECT_TRUE(g_requests.empty());
}

TEST_F(DyeWindowTest, DyeableItems) {
  g_items[70] = {6, 0, 1, 0, 0, 99};
  g_items[71] = {6, 0x200, 1, 0, 0};
  EXPECT_TRUE(GmDyeIsDyeable(kTarget));
  EXPECT_FALSE(GmDyeIsDyeable(kDye));
  // Item 70 belongs to another owner, 71 carries the flag 0x200, and 999 does not exist.
  EXPECT_FALSE(GmDyeIsDyeable(70));
  EXPECT_FALSE(GmDyeIsDyeable(71));
  EXPECT_FALSE(GmDyeIsDyeable(999));
}

}  // namespace
