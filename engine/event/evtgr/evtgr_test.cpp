#include <gtest/gtest.h>

#include "engine/event/evtgr/evtgr.h"
#include "engine/gr/ddi.h"
#include "engine/gr/gr.h"
#include "engine/gr/testing/ddirec.h"

// The event system's close hook, kept here so that the test runs it.
static void (*s_closeHook)();
void EventSetCloseHook(void (*proc)()) { s_closeHook = proc; }

TEST(EvtGr, TheHookKeepsTheDeviceUntilTheContextCloses) {
  DdiRec::Reset();
  HGrDevice device = GrDeviceCreate(1, 0, nullptr);
  ASSERT_TRUE(device);
  GrDeviceSetMode(device, GR_MODE_WINDOWED);
  EvtGrAttachDevice(device);
  ASSERT_TRUE(s_closeHook);
  EXPECT_DEATH(EvtGrAttachDevice(device), "!s_grDevice");
  HandleClose(device);  // the caller's reference
  DdiRec::Clear();
  EXPECT_TRUE(GrDeviceIsCreated());
  s_closeHook();  // the context goes: so does the device
  EXPECT_EQ(std::vector<uint32_t>{DDI_CMD_DESTROY}, DdiRec::Codes());
  EXPECT_FALSE(GrDeviceIsCreated());
  EXPECT_DEATH(s_closeHook(), "s_grDevice");
}

TEST(EvtGr, MisuseIsFatal) {
  EXPECT_DEATH(EvtGrAttachDevice(nullptr), "device");
  EXPECT_DEATH(
      {
        DdiRec::Reset();
        DdiRec::SetResult(DDI_CMD_SETTINGS, DDI_SETTINGS_FAILED);
        EvtGrAttachDevice(GrDeviceCreate(1, 0, nullptr));
      },
      "Failed to validate Gr device");
}
