// The gadget client on recording doubles, messages built in their unpacked
// layout from the real incoming table's field sizes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/rtl/propctx.h"
#include "engine/agent/agent.h"
#include "ov/char/gamemsgdesc.h"
#include "ov/gadget/cli/gdcliint.h"
#include "ov/gadget/cli/testing/gadget_doubles.h"
#include "ov/gadget/gadgetcli.h"

namespace {

using gadgetdoubles::Calls;
using gadgetdoubles::S;
using Strings = std::vector<std::string>;

// A field value: a number or a text.
struct F {
  F(uint32_t v) : value(v) {}
  F(int v) : value((uint32_t)v) {}
  F(const char* t) : text(t), isText(true) {}
  uint32_t    value = 0;
  std::string text;
  bool        isText = false;
};

void Send(uint32_t id, std::initializer_list<F> fields) {
  const MsgSendRow* row = nullptr;
  for (const MsgSendRow& r : gamemsgdesc::kGadgetInRows)
    if (r.desc[0] == id)
      row = &r;
  ASSERT_TRUE(row);
  ASSERT_EQ(row->count, fields.size() + 1);
  std::vector<uint8_t> m(4);
  memcpy(m.data(), &id, 4);
  uint32_t i = 1;
  for (const F& f : fields) {
    const size_t at = m.size();
    m.resize(at + GameMsgFieldBytes(row->desc[i++], 0));
    if (f.isText) {
      for (size_t c = 0; c < f.text.size(); ++c)
        m[at + 2 * c] = (uint8_t)f.text[c];
    } else {
      memcpy(&m[at], &f.value, 4);
    }
  }
  EXPECT_EQ(1u, GadgetCliHandleMessage(m.data(), nullptr));
}

constexpr uint32_t kTeam1 = 0x54454D31, kTeam2 = 0x54454D32;

class GadgetCli : public ::testing::Test {
 protected:
  void SetUp() override {
    gadgetdoubles::Reset();
    m_prop = PropContextCreate(0);
    PropContextSet(m_prop);
  }
  void TearDown() override {
    gadgetdoubles::DestroyAll();
    PropContextDestroy(m_prop);
    PropContextSet(nullptr);
  }
  PropContext* m_prop = nullptr;
};

TEST_F(GadgetCli, TypesGrowAsAnnounced) {
  EXPECT_EQ(nullptr, GadgetCliGetData(0));
  Send(262, {5, 10, 2, 7, "Chest"});
  ASSERT_EQ(6u, GadgetContextGet()->types.size());
  for (uint32_t t = 0; t < 5; ++t) {
    const GadgetCliType* e = GadgetCliGetData(t);
    ASSERT_TRUE(e);
    EXPECT_EQ(0u, e->typeA | e->typeB | e->typeC);
    EXPECT_EQ(nullptr, e->name);
  }
  const GadgetCliType* e = GadgetCliGetData(5);
  EXPECT_EQ(10u, e->typeA);
  EXPECT_EQ(2u, e->typeB);
  EXPECT_EQ(7u, e->typeC);
  EXPECT_EQ("Chest", gadgetdoubles::Narrow(e->name));
  // An empty name keeps the one given; 263 hides a type further out.
  Send(262, {5, 11, 0, 0, ""});
  EXPECT_EQ("Chest", gadgetdoubles::Narrow(GadgetCliGetData(5)->name));
  Send(263, {8});
  EXPECT_EQ(9u, GadgetContextGet()->types.size());
  EXPECT_EQ(1u, GadgetCliGetData(8)->typeB);
  // Ids of 65,536 or more are refused.
  Send(262, {65536, 1, 1, 1, "Huge"});
  Send(263, {0xFFFFFFFF});
  EXPECT_EQ(9u, GadgetContextGet()->types.size());
}

TEST_F(GadgetCli, PagesAreJoinedAndSentOnce) {
  Send(266, {"ab"});
  Send(266, {"cd"});
  Send(267, {9});
  Send(267, {9});
  EXPECT_EQ((Strings{"broadcast A4 0 9 abcd", "broadcast A4 0 9 (null)"}), Calls("broadcast"));
  // The buffer stops at its bound.
  std::string piece(121, 'x');
  for (int i = 0; i < 40; ++i)
    Send(266, {piece.c_str()});
  EXPECT_EQ(GADGET_TEXT_MAX, GadgetContextGet()->text.size());
  Send(267, {1});
  EXPECT_TRUE(GadgetContextGet()->text.empty());
}

TEST_F(GadgetCli, TextsAndNotices) {
  Send(264, {12, "Lever"});
  Send(265, {3, "Opened", 70000, 0x1234});
  EXPECT_EQ((Strings{"broadcast A2 12 Lever", "broadcast A1 3 Opened 70000 4660"}), Calls("broadcast"));
}

TEST_F(GadgetCli, PropMessages) {
  Send(272, {40, 0b100, 0b101});
  EXPECT_EQ((Strings{"MapPropSetBlocking 40 0 1", "MapSightSetFlags 40 1", "MapPropSetBlocking 40 2 0",
                     "MapSightSetFlags 40 2"}),
            S().calls);
  S().calls.clear();
  Send(270, {41, 0});
  Send(270, {41, 3});
  EXPECT_EQ((Strings{"MapPropSetState 41 1", "MapPropSetState 41 2", "MapPropSetColor 41 3 0.5 0.5 0.5 0.5"}),
            S().calls);
  S().calls.clear();
  Send(269, {42, 1, 0});
  Send(269, {42, 15, 1});
  Send(269, {42, 25, 3});
  Send(269, {42, 26, 2});  // beyond the table: no animation
  EXPECT_EQ((Strings{"MapPropSetAnim 42 35E6AE29 0", "MapPropSetAnim 42 3036B0EC 3", "MapPropSetAnim 42 4312F307 7",
                     "MapPropSetAnim 42 00000000 4"}),
            S().calls);
  S().calls.clear();
  Send(271, {43, 1});
  Send(271, {43, 0});
  EXPECT_EQ((Strings{"MapPropSetVisible 43 1 filler", "MapPropSetVisible 43 0 none"}), S().calls);
}

TEST_F(GadgetCli, TeamTextureFiller) {
  Send(271, {43, 1});
  Send(271, {43, 1});  // the last filler stays in the double
  S().calls.clear();
  MapPropTextureFiller fill = nullptr;
  Send(271, {44, 1});
  fill = S().filler;
  ASSERT_TRUE(fill);
  S().calls.clear();
  fill(nullptr, kTeam1, 1);  // the party's tabard
  fill(nullptr, kTeam1, 0);  // its colour
  fill(nullptr, kTeam2, 1);  // no tabard: its colour
  fill(nullptr, 0x12345678, 1);  // not a team: nothing
  EXPECT_EQ((Strings{"CompositeDrawTabard 0 tabard 3", "CompositeDrawTabard 0 none 3", "CompositeDrawTabard 0 none 2"}),
            S().calls);
}

TEST_F(GadgetCli, GadgetsAndTheirViews) {
  Send(262, {1, 0, 0, 0, "Door"});
  Send(262, {2, 0, 1, 0, "Hidden"});
  ASSERT_TRUE(gadgetdoubles::Create(100, OV_AGENTDEF_GADGET, 1));
  ASSERT_TRUE(gadgetdoubles::Create(101, OV_AGENTDEF_GADGET, 2));
  ASSERT_TRUE(gadgetdoubles::Create(102, OV_AGENTDEF_GADGET, 9));  // unknown type: no view, no record
  ASSERT_TRUE(gadgetdoubles::Create(103, OV_AGENTDEF_GADGET_PASSIVE, 1));
  EXPECT_EQ((Strings{"AvCreateGadgetView 100 1"}), S().calls);
  // Names: the type's, then its own; none for other agents.
  EXPECT_EQ("Door", gadgetdoubles::Narrow(GadgetCliGetName(100)));
  Send(274, {100, "Gate"});
  Send(274, {100, ""});
  EXPECT_EQ("Gate", gadgetdoubles::Narrow(GadgetCliGetName(100)));
  EXPECT_EQ(nullptr, GadgetCliGetName(102));
  EXPECT_EQ(nullptr, GadgetCliGetName(103));
  EXPECT_EQ(nullptr, GadgetCliGetName(555));
  S().calls.clear();
  // State: bit 0 picks the call, bit 5 changes tell the view.
  Send(276, {100, 0x21});
  Send(276, {100, 0x20});
  Send(276, {100, 0x00});
  EXPECT_EQ((Strings{"AvGadgetSetActive 100 21", "AvGadgetSetHidden 100 1", "AvGadgetSetIdle 100 20",
                     "AvGadgetSetIdle 100 0", "AvGadgetSetHidden 100 0"}),
            S().calls);
  S().calls.clear();
  Send(276, {100, 1});
  Send(268, {100});
  EXPECT_EQ(0u, GadgetCliGetState(100));
  Send(273, {100, 4});
  Send(275, {100, kTeam2});
  Send(275, {100, 0x11111111});  // not a team: ignored
  EXPECT_EQ((Strings{"AvGadgetSetActive 100 1", "AvGadgetActivate 100", "AvGadgetSetValue 100 4",
                     "AvGadgetSetTeam 100 54454D32"}),
            S().calls);
  // Hidden gadgets keep their state without view calls; other agents nothing.
  S().calls.clear();
  for (uint32_t agent : {101u, 102u, 103u, 555u}) {
    Send(268, {agent});
    Send(273, {agent, 1});
    Send(275, {agent, kTeam1});
    Send(276, {agent, 0x21});
  }
  EXPECT_TRUE(S().calls.empty());
  EXPECT_EQ(0x21u, GadgetCliGetState(101));
  // Removal: the view of the visible one goes, every record is freed.
  gadgetdoubles::DestroyAll();
  EXPECT_EQ((Strings{"AvRemoveAgentView 100"}), S().calls);
}

}  // namespace
