// The module's start and stop over the frame system on the graphics layer's
// recording back end:
// the sprites exist while it runs, the per-frame step places the texts, and
// stopping with texts still alive detaches each from its frame's slot
// before deleting it (under ASan: a later destroy finds nothing to free).
#include <gtest/gtest.h>

#include "ov/ui/game/agenttext/atcontext.h"
#include "ov/ui/game/agenttext/testing/atdoubles.h"
#include "ov/ui/game/gmwindows.h"

namespace {
int g_deleted;

struct Text : AtAvoidNode {
  int  applied = 0;
  ~Text() override { ++g_deleted; }
  void AvoidUpdate() override {
    m_hidden = false;
    m_box = AtBoxAround(100, 100, 0, 0, 40, 10, 800);
    m_posX = m_box.x0, m_posY = m_box.y0;
  }
  void AvoidApply() override { ++applied; }
};

struct AtContextTest : testing::Test {
  void SetUp() override {
    atdoubles::Reset();
    atdoubles::Start();
    AtShutdown();  // the test starts it
  }
  void TearDown() override { atdoubles::Stop(); }
};

TEST_F(AtContextTest, StartStepStop) {
  EXPECT_EQ(AtGetRegistry(), nullptr);
  AtFloaterAvoidStep(0.1f);  // stopped: nothing
  AtInit();
  ASSERT_TRUE(AtGetRegistry());
  EXPECT_TRUE(AtGetBackgroundSprite(0));
  EXPECT_TRUE(AtGetBackgroundSprite(1));
  EXPECT_NE(AtGetBackgroundSprite(0), AtGetBackgroundSprite(1));
  EXPECT_EQ(AtGetBackgroundSprite(2), nullptr);

  // Two frames' slots holding their texts.
  uintptr_t slots[2] = {};
  Text*     a = new Text;
  Text*     b = new Text;
  slots[0] = reinterpret_cast<uintptr_t>(a), a->m_frameSlot = &slots[0];
  slots[1] = reinterpret_cast<uintptr_t>(b), b->m_frameSlot = &slots[1];
  AtGetRegistry()->Add(a, 11);
  AtGetRegistry()->Add(b, 12);
  AtFloaterAvoidStep(0.1f);
  EXPECT_EQ(a->applied, 1);
  EXPECT_EQ(b->applied, 1);
  EXPECT_EQ(b->m_box.y0, a->m_box.y1);  // the second sits on the first

  // The frame of b goes first: it deletes its own text.
  AtGetRegistry()->Remove(b);
  delete reinterpret_cast<Text*>(slots[1]);
  slots[1] = 0;
  g_deleted = 0;
  AtShutdown();
  EXPECT_EQ(g_deleted, 1);
  EXPECT_EQ(slots[0], 0u);  // a's frame no longer points at it
  EXPECT_EQ(AtGetRegistry(), nullptr);
  EXPECT_EQ(AtGetBackgroundSprite(0), nullptr);

  // Started again after a stop.
  AtInit();
  EXPECT_EQ(AtGetRegistry()->Count(), 0u);
  AtShutdown();
}
}  // namespace
