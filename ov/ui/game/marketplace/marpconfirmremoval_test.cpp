// The item removal confirmation on the frame system over the recording
// graphics back end, the item names doubled: the message per reason, the
// answers, and the context read back in the parent's handler.
#include <string>
#include <vector>

#include "engine/controls/ctltextml.h"
#include "engine/text/text.h"
#include "ov/item/itemcli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictltest.h"
#include "ov/ui/game/marketplace/marketplace.h"

// This replacement for the item client encodes both the item and the flags into the name, so item
// 12 becomes text 40012 with the flags as its number, and a message comparison also proves which
// flags the dialog passed. The tests open the dialog under an owner frame whose procedure records
// each answer in a global list and queries the dialog while the notification is still running.
// Since the dialog's getters assert on a context that was never set, a test must send the agent
// and the slot before it provokes an answer.
const wchar_t* ItemCliComposeName(uint32_t item, uint32_t flags, uint32_t) {
  return TextEncodeF(40000 + item, TEXT_PARAM_NUM1, flags, 0);
}

namespace {

// One answer as the owner heard it: the first two fields come from the notification, the rest from
// messages sent back to the dialog.
struct Heard {
  uint32_t notifyId, item, agent, slot0, slot1;
};
// Global because OwnerProc is a plain function; SetUp and the answer test empty it so that the
// size checks count one answer.
std::vector<Heard> g_heard;

int OwnerProc(const FrameMsgHdr* hdr, void* data, void*) {
  if (hdr->msgId == FRAME_MSG_CHILD_NOTIFY) {
    const FrameNotifyRecord* n = static_cast<const FrameNotifyRecord*>(data);
    if (n->notifyId == MARP_NOTIFY_CONFIRMED || n->notifyId == MARP_NOTIFY_CANCELLED) {
      Heard h = {n->notifyId, n->value, 0, 0, 0};
      // The dialog still answers while its parent hears.
      uint32_t item = 0, slot[2] = {0, 0};
      FrameSendMessage(n->childId, MARP_MSG_GET_ITEM, nullptr, &item);
      // The item asked for must match the one carried by the notification.
      EXPECT_EQ(item, n->value);
      FrameSendMessage(n->childId, MARP_MSG_GET_AGENT, nullptr, &h.agent);
      FrameSendMessage(n->childId, MARP_MSG_GET_SLOT, nullptr, slot);
      h.slot0 = slot[0];
      h.slot1 = slot[1];
      g_heard.push_back(h);
    }
  }
  return 0;
}

class MarpTest : public UiCtlEventFixture {
 protected:
  void SetUp() override {
    UiCtlEventFixture::SetUp();
    g_heard.clear();
    owner = FrameCreate(0, 0, 0, OwnerProc, 0, nullptr);
    FrameSetRectOrigin(owner, FramePoint{0, 0}, FramePoint{800, 600});
  }
  FrameId Open(uint32_t target, uint32_t named, uint32_t reason) {
    // The record lives only for this call, so the dialog has to copy it during creation.
    const MarpConfirmRemovalParam p = {target, named, reason};
    return FrameCreate(owner, 0, 3, MarpConfirmRemovalProc, (uintptr_t)&p, nullptr);
  }
  static std::wstring Message(FrameId dlg) {
    CArray<wchar_t> coded;
    // Child 2 is the message; a dialog without text yields an empty string.
    FrameSendMessage(FrameGetChild(dlg, 2), CTL_TEXTML_MSG_GET_CODED_TEXT, nullptr, &coded);
    return coded.Count() ? std::wstring(coded.Ptr()) : std::wstring();
  }
  FrameId owner = 0;
};

TEST_F(MarpTest, MessagePerReasonNamingTheItem) {
  const struct {
    uint32_t reason, text;
  } reasons[] = {{0, 78775}, {2, 79421}, {3, 78776}, {4, 78777}, {5, 78778},
                 {6, 78779}, {7, 78779}, {8, 78779}, {9, 78779}};
  for (const auto& r : reasons) {
    EXPECT_EQ(MarpConfirmRemovalText(r.reason), r.text);
    // Without a named item the message names the target.
    FrameId            dlg  = Open(12, 0, r.reason);
    // The flags must equal the dialog's own name flags, or the encoded names differ.
    const std::wstring name = ItemCliComposeName(12, 247, 0);
    EXPECT_EQ(Message(dlg), std::wstring(TextEncodeF(r.text, TEXT_PARAM_SEG1, name.c_str(), 0))) << r.reason;
    FrameDestroy(dlg);
    dlg                      = Open(12, 13, r.reason);
    const std::wstring named = ItemCliComposeName(13, 247, 0);
    EXPECT_EQ(Message(dlg), std::wstring(TextEncodeF(r.text, TEXT_PARAM_SEG1, named.c_str(), 0))) << r.reason;
    // Destroyed before the next round, because each dialog is opened under the same child code 3.
    FrameDestroy(dlg);
  }
  // Reasons without a text are checked through the function alone; no dialog is opened for them.
  EXPECT_EQ(MarpConfirmRemovalText(1), 0u);
  EXPECT_EQ(MarpConfirmRemovalText(10), 0u);
}

TEST_F(MarpTest, AnswersWithContextReadBack) {
  const struct {
    int32_t  button;
    uint32_t notifyId;
  } answers[] = {{0, MARP_NOTIFY_CONFIRMED}, {1, MARP_NOTIFY_CANCELLED}};
  for (const auto& a : answers) {
    g_heard.clear();
    FrameId        dlg     = Open(12, 0, 3);
    const uint32_t slot[2] = {4, 17};
    FrameSendMessage(dlg, MARP_MSG_SET_AGENT, (void*)(uintptr_t)55, nullptr);
    FrameSendMessage(dlg, MARP_MSG_SET_SLOT, (void*)slot, nullptr);
    FrameNotify(FrameGetChild(dlg, a.button), CTL_BTN_NOTIFY_CLICK, 0, nullptr);
    // Exactly one answer: destroying the dialog after the click must not add a cancel.
    ASSERT_EQ(g_heard.size(), 1u);
    EXPECT_EQ(g_heard[0].notifyId, a.notifyId);
    EXPECT_EQ(g_heard[0].item, 12u);
    EXPECT_EQ(g_heard[0].agent, 55u);
    EXPECT_EQ(g_heard[0].slot0, 4u);
    EXPECT_EQ(g_heard[0].slot1, 17u);
    // The owner never destroys the dialog, so it must have removed itself.
    EXPECT_FALSE(FrameIsValid(dlg));
  }
  // A close request cancels.
  g_heard.clear();
  FrameId        dlg     = Open(21, 0, 0);
  const uint32_t slot[2] = {1, 2};
  // The agent and slot aren't checked here, but OwnerProc reads them on any answer.
  FrameSendMessage(dlg, MARP_MSG_SET_AGENT, (void*)(uintptr_t)5, nullptr);
  FrameSendMessage(dlg, MARP_MSG_SET_SLOT, (void*)slot, nullptr);
  FrameClose(dlg);
  ASSERT_EQ(g_heard.size(), 1u);
  EXPECT_EQ(g_heard[0].notifyId, (uint32_t)MARP_NOTIFY_CANCELLED);
  EXPECT_EQ(g_heard[0].item, 21u);
}

}  // namespace
