/*
 * Checks how contexts are created, made current and destroyed, and how slot access falls back to
 * the default context. The fixture puts counting hooks on three spare slots, so the values found
 * in the slots and the list of destroyed slots reveal the order of the calls. Hook tables and the
 * default context are shared by the whole process, so tests have to undo what they change there.
 */
#include "base/rtl/propctx.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int> g_destroyed;
int g_created;

// Hooks on slots the program leaves free; removed again by the fixture.
const unsigned kSlots[] = {4, 13, 21};
// Returns 1, 2, 3 and so on as fake pointers, so a slot's value tells when its hook ran.
void* Create() { return reinterpret_cast<void*>((uintptr_t)++g_created); }
// A hook receives only the value, so the slot number is built in as a template argument.
template <int Slot>
void Destroy(void* value) {
  g_destroyed.push_back(Slot);
  EXPECT_NE(value, nullptr);
}

class PropContextTest : public testing::Test {
 protected:
  void SetUp() override {
    g_destroyed.clear();
    g_created = 0;
    for (unsigned slot : kSlots)
      PropRegisterCreateHook(slot, Create);
    PropRegisterDestroyHook(4, Destroy<4>);
    PropRegisterDestroyHook(13, Destroy<13>);
    PropRegisterDestroyHook(21, Destroy<21>);
  }
  // Hooks left behind would also run for contexts that other tests create.
  void TearDown() override {
    for (unsigned slot : kSlots) {
      PropRegisterCreateHook(slot, nullptr);
      PropRegisterDestroyHook(slot, nullptr);
    }
    PropContextSet(nullptr);
  }
};

}  // namespace

TEST_F(PropContextTest, HooksRunInSlotOrder) {
  PropContext* context = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
  EXPECT_EQ(g_created, 3);
  EXPECT_EQ(context->slot[4], reinterpret_cast<void*>(1));
  // Slots 4, 13 and 21 are filled in ascending order and so hold 1, 2 and 3.
  EXPECT_EQ(context->slot[21], reinterpret_cast<void*>(3));
  EXPECT_NE(context->slot[PROP_SLOT_RAND], nullptr);
  EXPECT_NE(context->slot[PROP_SLOT_CLOCK], nullptr);
  EXPECT_EQ(PropContextGet(), nullptr);  // creation restores the current context
  PropContextDestroy(context);
  EXPECT_EQ(g_destroyed, (std::vector<int>{21, 13, 4}));
}

TEST_F(PropContextTest, NoHooksFlagLeavesSlotsEmpty) {
  PropContext* context = PropContextCreate(PROP_CONTEXT_NO_HOOKS);
  for (void* value : context->slot)
    EXPECT_EQ(value, nullptr);
  EXPECT_EQ(context->nonInteractive, 1u);
  PropContextDestroy(context);
  // The hooks are registered, but destruction skips slots that hold null.
  EXPECT_TRUE(g_destroyed.empty());
}

TEST_F(PropContextTest, CurrentAndDefaultContext) {
  EXPECT_TRUE(PropIsDefault());
  EXPECT_TRUE(PropIsInteractive());
  // With no current context, this writes to the default one.
  PropSet(20, reinterpret_cast<void*>(0x20));
  PropContext* other = PropContextCreate(0);
  PropContextSet(other);
  EXPECT_FALSE(PropIsDefault());
  EXPECT_FALSE(PropIsInteractive());
  EXPECT_EQ(PropGet(20), nullptr);
  PropSet(20, reinterpret_cast<void*>(0x21));
  EXPECT_EQ(other->slot[20], reinterpret_cast<void*>(0x21));
  // Destroying the current context leaves the thread with none.
  PropContextDestroy(other);
  EXPECT_EQ(PropContextGet(), nullptr);
  EXPECT_EQ(PropGet(20), reinterpret_cast<void*>(0x20));
  // The default context outlives the test, so the slot is emptied again.
  PropSet(20, nullptr);
  EXPECT_EQ(PropGet(PROP_SLOT_CLOCK), nullptr);
  // Create hooks do not run for the default context; the random module stores its static state
  // there itself.
  EXPECT_NE(PropGet(PROP_SLOT_RAND), nullptr);
}

TEST(Program, Identity) {
  EXPECT_STREQ(ProgramGetName(), L"Ov1");
  EXPECT_EQ(ProgramGetId(), 1u);
  EXPECT_STREQ(ProgramGetShortName(), L"Ov");
  EXPECT_STREQ(ProgramGetTitle(), L"Orvanta");
}
