// Equipment slots, bundles and costume auras, requested files, point
// sounds, and the notices handed on.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "base/rtl/propctx.h"
#include "engine/map/mapquery.h"
#include "engine/sound/testing/snddouble.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charcliint.h"
#include "ov/char/cli/charequip.h"
#include "ov/char/cli/testing/clifixture.h"
#include "ov/char/testing/agentdouble.h"
#include "ov/const/const.h"

static_assert(offsetof(CharCliAgentSpeakMsg, name) == sizeof(void*) &&
              offsetof(CharCliAgentSpeakMsg, kind) == 2 * sizeof(void*) &&
              offsetof(CharCliAgentSpeakMsg, zero) == 2 * sizeof(void*) + 4 &&
              offsetof(CharCliAgentSpeakMsg, text) == 2 * sizeof(void*) + 8);
static_assert(offsetof(CharCliAgentTextMsg, text) == sizeof(void*) &&
              offsetof(CharCliAgentTextMsg, zero1) == 2 * sizeof(void*) &&
              offsetof(CharCliAgentTextMsg, zero2) == 2 * sizeof(void*) + 4);
static_assert(sizeof(CharCliBundleMsg) == 8 && offsetof(CharCliBundleMsg, item) == 4);

namespace {
uint32_t s_bodyAura[COSTUME_BODY_COUNT + 1], s_hatAura[COSTUME_HAT_COUNT + 1];
}  // namespace
// The costume sets' auras for these tests.
uint32_t ConstCostumeBodyAura(uint32_t set) { return set <= COSTUME_BODY_COUNT ? s_bodyAura[set] : CONST_AURAS; }
uint32_t ConstCostumeHatAura(uint32_t set) { return set <= COSTUME_HAT_COUNT ? s_hatAura[set] : CONST_AURAS; }

namespace {
using Calls = std::vector<std::string>;
using clifixture::Warnings;
struct Ui {
  uint32_t              id;
  std::vector<uint32_t> words;
  std::wstring          name, text;
};
std::vector<Ui>           s_ui;
void                      OnBroadcast(uint32_t id, const void* data) {
  Ui ui{id, {}, {}, {}};
  if (id == CHAR_UI_BUNDLE_HELD)
    ui.words = {static_cast<const CharCliBundleMsg*>(data)->agent, static_cast<const CharCliBundleMsg*>(data)->item};
  else if (id == CHAR_UI_BUNDLE_DROPPED)
    ui.words = {*static_cast<const uint32_t*>(data)};
  else if (id == CHAR_UI_AGENT_REFRESHED)
    ui.words = {(uint32_t)(uintptr_t)data};
  else if (id == CHAR_UI_AGENT_SPEAK) {
    auto m = static_cast<const CharCliAgentSpeakMsg*>(data);
    ui.words = {m->agent, m->kind, m->zero}, ui.name = m->name, ui.text = m->text;
  } else if (id == CHAR_UI_AGENT_TEXT) {
    auto m = static_cast<const CharCliAgentTextMsg*>(data);
    ui.words = {m->agent, m->zero1, m->zero2}, ui.text = m->text;
  } else
    return;
  s_ui.push_back(ui);
}

class CharEquip : public clifixture::ContextFixture {
 protected:
  CharEquip() : ContextFixture(OnBroadcast) {}
  void SetUp() override {
    SndDouble::Reset();
    s_ui.clear();
    ContextFixture::SetUp();
    ASSERT_TRUE(agentdouble::Create(5, CHAR_CLASS_MONSTER_BASE | 1));
    agentdouble::g_items[100] = {1000, CHAR_ITEM_TYPE_BUNDLE, 0, 0};  // a bundle
    agentdouble::g_items[101] = {1001, 2, 0, 0};                      // a sword
    agentdouble::g_items[102] = {1002, 3, 0, 0};                      // a shield
    agentdouble::g_viewCalls.clear();
    for (uint32_t& a : s_bodyAura)
      a = CONST_AURAS;
    for (uint32_t& a : s_hatAura)
      a = CONST_AURAS;
  }
  static Calls Take() {
    Calls calls = agentdouble::g_viewCalls;
    agentdouble::g_viewCalls.clear();
    return calls;
  }
};

TEST_F(CharEquip, BundlesInTheHeldSlot) {
  const uint32_t bundle[2] = {100, 0}, sword[2] = {101, 0}, shield[2] = {102, 0};
  CharCliOnEquipment2(5, bundle);
  EXPECT_EQ(CharCliGetHeldItem(5), 100u);
  CharCliOnEquipment2(5, sword);
  EXPECT_EQ(CharCliGetHeldItem(5), 0u);
  CharCliOnEquipment2(5, shield);
  ASSERT_EQ(s_ui.size(), 2u);
  EXPECT_EQ(s_ui[0].id, CHAR_UI_BUNDLE_HELD);
  EXPECT_EQ(s_ui[0].words, (std::vector<uint32_t>{5, 100}));
  EXPECT_EQ(s_ui[1].id, CHAR_UI_BUNDLE_DROPPED);
  EXPECT_EQ(s_ui[1].words, (std::vector<uint32_t>{5}));
  EXPECT_EQ(CharCliCharFind(5)->weaponType, 3u);
  CharCliOnEquipmentSlot(5, 0, 0);
  EXPECT_EQ(CharCliCharFind(5)->weaponType, (uint32_t)CHAR_WEAPON_TYPE_NONE);
}

// Equipment slots show in their view slots; 110 beyond slot 8 is refused;
// an agent that is no character still updates the view.
TEST_F(CharEquip, ViewSlots) {
  const uint32_t items[9] = {101, 11, 12, 13, 14, 15, 16, 0, 0};
  CharCliOnEquipment9(5, items);
  EXPECT_EQ(Take(), (Calls{"Equip 5 0 101", "Equip 5 1 11", "Equip 5 2 12",
                           "Equip 5 5 13", "Equip 5 3 14", "Equip 5 6 15",
                           "Equip 5 4 16", "Unequip 5 7", "Unequip 5 8"}));
  EXPECT_EQ(CharCliGetEquippedItem(5, 3), 14u);  // equipment slot 4
  EXPECT_EQ(CharCliGetEquippedItem(5, 5), 13u);
  EXPECT_EQ(CharCliGetEquippedItem(5, 4), 16u);
  CharCliOnEquipmentSlot(5, 9, 1);
  CharCliOnEquipmentSlot(5, 0xFFFFFFFF, 1);
  EXPECT_EQ(Warnings().size(), 2u);
  EXPECT_TRUE(Take().empty());
  CharCliOnEquipmentSlot(77, 3, 20);
  EXPECT_EQ(Take(), (Calls{"Equip 77 5 20"}));
}

// Costume bodies: the new set's aura shown (its model preloaded), the old
// one switched off when replaced or removed; a set without aura (44) loads
// nothing. The sets' auras come from the table below (the tables carry
// none yet).
TEST_F(CharEquip, CostumeAuras) {
  const uint32_t aura = 3;
  ASSERT_TRUE(ConstAuraGet(aura));
  s_bodyAura[1] = aura;
  s_bodyAura[2] = CONST_AURAS;
  s_hatAura[1]  = 5;
  agentdouble::g_items[200] = {ConstCostumeGetBody(1, 0, 0), 0, 0, 0};
  agentdouble::g_items[201] = {ConstCostumeGetBody(2, 0, 0), 0, 0, 0};
  agentdouble::g_items[202] = {ConstCostumeGetHat(1, 0), 0, 0, 0};
  ASSERT_EQ(ConstCostumeFindBodySet(ConstCostumeGetBody(1, 0, 0), 0), 1u);
  agentdouble::g_calls.clear();
  CharCliOnEquipmentSlot(5, 7, 200);
  EXPECT_EQ(Take(), (Calls{"Aura 5 3 1", "Equip 5 7 200"}));
  wchar_t name[3];
  FileIdToName(ConstAuraGet(aura)->fileId, name);
  ASSERT_EQ(agentdouble::g_calls.size(), 1u);
  EXPECT_EQ(agentdouble::g_calls[0].rfind("ModelPreload", 0), 0u);
  CharCliOnEquipmentSlot(5, 7, 101);  // replaced by an item of no set
  EXPECT_EQ(Take(), (Calls{"Aura 5 3 0", "Equip 5 7 101"}));
  CharCliOnEquipmentSlot(5, 7, 200);
  CharCliOnEquipmentSlot(5, 7, 0);
  EXPECT_EQ(Take(), (Calls{"Aura 5 3 1", "Equip 5 7 200", "Aura 5 3 0", "Unequip 5 7"}));
  agentdouble::g_calls.clear();
  CharCliOnEquipmentSlot(5, 7, 201);
  EXPECT_EQ(Take(), (Calls{"Equip 5 7 201"}));
  EXPECT_TRUE(agentdouble::g_calls.empty());
  // The hat slot (equipment and view slot 8) uses the hat sets.
  CharCliOnEquipmentSlot(5, 8, 202);
  EXPECT_EQ(Take(), (Calls{"Aura 5 5 1", "Equip 5 8 202"}));
}

// A new non-zero id is requested once; the set stops at its bound.
TEST_F(CharEquip, RequestedFiles) {
  agentdouble::g_calls.clear();
  CharCliOnRequestFile(7);
  CharCliOnRequestFile(7);
  CharCliOnRequestFile(0);
  EXPECT_EQ(agentdouble::g_calls, (std::vector<std::string>{"DownloadRequestFiles 1 7 20"}));
  for (uint32_t id = 1000; id < 1000 + CHAR_REQUESTED_FILES_MAX + 10; ++id)
    CharCliOnRequestFile(id);
  EXPECT_EQ(CharCliRequestedFileCount(), (uint32_t)CHAR_REQUESTED_FILES_MAX);
  EXPECT_EQ(Warnings().size(), 11u);
  CharCliReset();
  EXPECT_EQ(CharCliRequestedFileCount(), 0u);
}

// Point sounds play at the ground; at most 64 stay, the oldest stopped
// with a fade and released; the reset stops and releases the rest.
TEST_F(CharEquip, PointSoundsAreBounded) {
  const PathPoint at = {30, 40, 0, 0};
  CharCliOnPointSound(at, 0x123);
  ASSERT_EQ(SndDouble::Calls().size(), 1u);
  wchar_t name[3];
  FileIdToName(0x123, name);
  const SndDouble::Call& play = SndDouble::Calls()[0];
  EXPECT_EQ(play.what, "play3d");
  EXPECT_EQ(play.name, std::wstring(name));
  EXPECT_EQ(play.flags, 1u);
  EXPECT_EQ(play.position[0], 30.0f);
  EXPECT_EQ(play.position[1], 40.0f);
  EXPECT_EQ(play.position[2], MapQueryAltitudeSimple(at, 1.0f));
  EXPECT_EQ(play.distance, 0.0f);
  for (uint32_t i = 0; i < 200; ++i)
    CharCliOnPointSound(at, 0x124);
  EXPECT_EQ(CharCliPointSoundCount(), (uint32_t)CHAR_POINT_SOUNDS_MAX);
  EXPECT_EQ(SndDouble::Live(), (unsigned)CHAR_POINT_SOUNDS_MAX);
  // The first sound went first, faded.
  const SndDouble::Call* firstStop = nullptr;
  for (const SndDouble::Call& c : SndDouble::Calls())
    if (c.what == "stop" && !firstStop)
      firstStop = &c;
  ASSERT_TRUE(firstStop);
  EXPECT_EQ(firstStop->sound, 1u);
  EXPECT_EQ(firstStop->flags, 500u);
  // Ids that name no archive file and positions off the map play nothing.
  const size_t calls = SndDouble::Calls().size();
  Warnings().clear();
  CharCliOnPointSound(at, 0);
  CharCliOnPointSound(at, 0xFFFFFFFF);
  CharCliOnPointSound(PathPoint{NAN, 0, 0, 0}, 0x124);
  EXPECT_EQ(SndDouble::Calls().size(), calls);
  EXPECT_EQ(Warnings().size(), 3u);
  SndDouble::Refuse() = true;
  CharCliOnPointSound(at, 0x125);  // no handle: nothing kept
  EXPECT_EQ(CharCliPointSoundCount(), (uint32_t)CHAR_POINT_SOUNDS_MAX);
  CharCliReset();
  EXPECT_EQ(SndDouble::Live(), 0u);
  EXPECT_EQ(CharCliPointSoundCount(), 0u);
}

// Notices handed on unchanged (the mark event's count clamped to 255), and
// agent 0 of message 165 refused.
TEST_F(CharEquip, NoticesPassThrough) {
  const uint32_t words[5] = {1, 2, 3, 4, 5}, a[5] = {6, 7, 8, 9, 10}, b[5] = {11, 12, 13, 14, 15};
  const float    xyz[3] = {1, 2, 3}, xy[2] = {4, 5};
  CharCliOnPreviewModel(2, 3, 4, words, a, b);
  CharCliOnPreviewModel(2, 3, 9, words, a, b);  // more items than the message carries: its five
  CharCliOnPreviewClear(2);
  CharCliOnPreviewPlace(2, xyz, xy);
  CharCliOnAgentMarkEvent(PathPoint{1, 2, 3, 0}, 5, 6, 300, 1);
  CharCliOnAgentMarkEvent(PathPoint{1, 2, 3, 0}, 5, 6, 7, 0);
  CharCliOnAgentColors(5, 8, 9);
  CharCliOnAgentColors(0, 8, 9);
  CharCliOnAgentNotice71(5, 3);
  CharCliOnAgentNotice71(77, 3);  // no character
  CharCliOnAgentMotion(5, 0.5f, -2.0f);
  CharCliOnAgentSpeech(5, 0x4321);
  EXPECT_EQ(Take(), (Calls{"MannequinBuild 2 3 4 [1,2,3,4,5] [6,7,8,9,10] [11,12,13,14,15]",
                           "MannequinBuild 2 3 5 [1,2,3,4,5] [6,7,8,9,10] [11,12,13,14,15]", "MannequinRelease 2",
                           "MannequinPlace 2 [1,2] [4,5]", "GroundEffect (1,2,3) 5 6 255 1", "GroundEffect (1,2,3) 5 6 7 0",
                           "AgentColors 5 8 9", "AgentNotice71 5 3", "AgentMotion 5 0.5 -2", "PlayVoice 5 17185 4"}));
  EXPECT_EQ(Warnings().size(), 2u);
  // Message 52 goes to the party client with its two values unchanged.
  agentdouble::g_calls.clear();
  CharCliOnPartyNotice(7, 0xFFFFFFFFu);
  CharCliOnPartyNotice(0, 3);
  EXPECT_EQ(agentdouble::g_calls, (Calls{"PartyCliOnNotice 7 4294967295", "PartyCliOnNotice 0 3"}));
  EXPECT_TRUE(Take().empty());
}

TEST_F(CharEquip, RefreshSpeakAndText) {
  agentdouble::g_localPlayerId = 3;
  const uint32_t words[8]      = {};
  CharCliOnPlayer(3, 5, words, L"Me");
  s_ui.clear();
  CharCliOnAgentRefresh(0);
  CharCliOnAgentRefresh(6);
  CharCliOnAgentRefresh(5);
  CharCliOnAgentSpeak(6, L"Name", L"Text", 2);
  CharCliOnAgentText(6, L"Said");
  EXPECT_EQ(Take(), (Calls{"RebuildAppearance 6", "RebuildAppearance 5"}));
  ASSERT_EQ(s_ui.size(), 3u);
  EXPECT_EQ(s_ui[0].id, CHAR_UI_AGENT_REFRESHED);
  EXPECT_EQ(s_ui[0].words, (std::vector<uint32_t>{5}));
  EXPECT_EQ(s_ui[1].words, (std::vector<uint32_t>{6, 2, 0}));
  EXPECT_EQ(s_ui[1].name, L"Name");
  EXPECT_EQ(s_ui[1].text, L"Text");
  EXPECT_EQ(s_ui[2].words, (std::vector<uint32_t>{6, 0, 0}));
  EXPECT_EQ(s_ui[2].text, L"Said");
  // The speaker's name and line are coded texts the dialogue pane and the
  // chat log hand to the text layer: one its parser refuses ("!" in the
  // double) refuses the message, logged.
  s_ui.clear();
  Warnings().clear();
  CharCliOnAgentSpeak(6, L"N!me", L"Text", 2);
  CharCliOnAgentSpeak(6, L"Name", L"T!xt", 2);
  EXPECT_TRUE(s_ui.empty());
  EXPECT_EQ(Warnings().size(), 2u);
}
}  // namespace
