// The skill image, its overlays, the skill stat and the selection highlight
// on the frame system over the recording graphics back end, with doubles of
// their neighbours (testing/gmctl_doubles.cpp). Expected values are the
// rules written out case by case.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/rtl/log.h"
#include "base/rtl/propctx.h"
#include "engine/frame/frameint.h"
#include "engine/frame/testing/doubles.h"
#include "engine/gr/dx9/shbin/dxshbin.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grmatfile.h"
#include "engine/gr/testing/grbuiltin.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/controls/gmctlint.h"
#include "ov/ui/game/controls/gmtexcache.h"
#include "ov/ui/game/controls/testing/gmctl_doubles.h"
#include "ov/ui/game/game.h"

#include "gmctlmat_expect.inc"

// The frame system's broadcast of its per-frame messages.
void IFrameBroadcast(uint32_t msgId, void* data, void* result);

namespace {
using Controls::SkillImage;
using GmCtlDoubles::Count;
using GmCtlDoubles::Find;
using GmCtlDoubles::S;

std::vector<std::wstring>* s_log;
void Sink(int, const wchar_t* text) {
  if (s_log)
    s_log->push_back(text);
}

constexpr uint32_t kOwn = 10, kFoe = 20;
constexpr uint32_t kOwnBag = 55;  // the own agent's inventory, its id unlike the agent's

ConstSkill Row(uint32_t type, uint32_t flags = 0, uint32_t profession = 1, uint32_t icon = 40000) {
  ConstSkill row = {};
  row.type       = type;
  row.flags      = flags;
  row.profession = (uint8_t)profession;
  row.icon       = icon;
  return row;
}

class GmCtlTest : public testing::Test {
 protected:
  void SetUp() override {
    m_prop = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
    PropContextSet(m_prop);
    GmCtlDoubles::Reset();
    GrDouble::Reset();
    TextDouble::Reset();
    FrameInit(GrDouble::Device());
    FrameOnSizeEvent(1000, 500);
    m_root = FrameCreate(0, 0, 0, nullptr, 0, nullptr);
    FrameSetRectOrigin(m_root, FramePoint{0, 0}, FramePoint{1000, 500});
    m_log.clear();
    s_log = &m_log;
    LogSinkRegister(Sink);
  }
  void TearDown() override {
    FrameShutdown();
    EXPECT_FALSE(SkillImage::s_iconTextureCache);
    LogSinkUnregister(Sink);
    s_log = nullptr;
    TextFreeScratch();
    PropContextSet(nullptr);
    PropContextDestroy(m_prop);
  }
  FrameId Image(uint32_t styles = 0, uint32_t skill = 0) {
    FrameId image = FrameCreate(m_root, styles, m_next++, GmCtlSkillImageProc, 0, nullptr);
    FrameSetRectOrigin(image, FramePoint{10, 10}, FramePoint{64, 64});
    if (skill)
      Send(image, GM_SKILL_IMAGE_MSG_SKILL, skill);
    return image;
  }
  static int Send(FrameId frame, uint32_t msg, uintptr_t value) {
    return FrameSendMessage(frame, msg, reinterpret_cast<void*>(value), nullptr);
  }
  // Frame messages as the frame system delivers them.
  static void Deliver(FrameId frame, uint32_t msg, void* data) { IFrame::Send(IFrame::Get(frame), msg, data, nullptr); }
  static bool Has(FrameId image, int32_t child) { return FrameGetChild(image, child) != 0; }
  static bool Shown(FrameId image, int32_t child) {
    FrameId c = FrameGetChild(image, child);
    return c && FrameIsShown(c);
  }
  static void Render() {
    FrameLayoutPass();
    IFrame::ContentStep(0.02f);
  }
  static void Elapse(float seconds) {
    FrameElapsedRecord e = {seconds, seconds};
    IFrameBroadcast(FRAME_MSG_TIME_ELAPSED, &e, nullptr);
  }
  // The icon quad a skill image draws: its frame cell's lower-left texel
  // coordinates (set 1 of vertex 0 is (uMin, vMax)).
  static void Cell(FrameId image, float* u, float* v) {
    GmSkillImageIconModel out = {};
    FrameSendMessage(image, GM_SKILL_IMAGE_MSG_ICON_MODEL, nullptr, &out);
    ASSERT_TRUE(out.model);
    EXPECT_EQ(out.x1, 1.f);
    const GrDouble::ModelInfo& m = GrDouble::Model(out.model);
    ASSERT_EQ(m.geosets.size(), 1u);
    const GrDouble::GeosetInfo& g = GrDouble::Geoset(m.geosets[0]);
    EXPECT_EQ(g.vertexFormat, 0x301u);
    ASSERT_EQ(g.vertices.size(), 4u * 7);
    *u = g.vertices[5];
    *v = g.vertices[6];
    HandleRelease(out.model);
  }
  size_t Logged(const wchar_t* part) {
    size_t n = 0;
    for (const std::wstring& line : m_log)
      n += line.find(part) != std::wstring::npos;
    return n;
  }
  PropContext*              m_prop = nullptr;
  FrameId                   m_root = 0;
  int32_t                   m_next = 1;
  std::vector<std::wstring> m_log;
};

// ---- the skill image ----

TEST_F(GmCtlTest, TheIconQuadFollowsTypeEliteAndStyle) {
  struct Case {
    uint32_t type, flags, profession, styles, quad;
  };
  const uint32_t T = GM_CTL_SKILL_IMAGE_STYLE_TYPE_FRAME, E = SKILLFLAG_ELITE;
  const Case cases[] = {
      {8, 0, 1, T, 0}, {8, E, 1, T, 1}, {6, 0, 1, T, 2},  {6, E, 1, T, 3},  {4, 0, 1, T, 4},  {4, E, 1, T, 5},
      {12, 0, 1, T, 6}, {12, E, 1, T, 7}, {8, 0, 1, 0, 8}, {8, E, 1, 0, 9}, {6, 0, 10, T, 10}, {6, E, 10, T, 11},
  };
  // The cells of the twelve quads in the frames texture, by quad.
  const float cells[12][2] = {{0, 56}, {56, 56}, {112, 56}, {168, 56}, {0, 112}, {56, 112},
                              {112, 0}, {168, 0}, {0, 0}, {56, 0}, {112, 112}, {168, 112}};
  uint32_t skill = 100;
  for (const Case& c : cases) {
    S().skills[++skill] = Row(c.type, c.flags, c.profession);
    EXPECT_EQ(GmSkillIconQuad(skill, c.styles), c.quad) << skill;
    FrameId image = Image(c.styles, skill);
    float   u = 0, v = 0;
    Cell(image, &u, &v);
    EXPECT_FLOAT_EQ(u, cells[c.quad][0] / 256 + 1.f / 512) << c.quad;
    EXPECT_FLOAT_EQ(v, (cells[c.quad][1] + 56) / 256 - 1.f / 512) << c.quad;
    FrameDestroy(image);
  }
  // Without a skill: the plain frame with the empty-skill icon, never a type.
  FrameId image = Image(T);
  float   u = 0, v = 0;
  Cell(image, &u, &v);
  EXPECT_FLOAT_EQ(u, 1.f / 512);
  EXPECT_FLOAT_EQ(v, 56.f / 256 - 1.f / 512);
}

TEST_F(GmCtlTest, IconsComeFromTheSharedCacheWithTheirMaterials) {
  S().skills[5] = Row(8, 0, 1, 41000);
  S().skills[5].iconAlt = 41001;
  FrameId a = Image(0, 5);
  FrameId b = Image(0, 5);
  ASSERT_TRUE(SkillImage::s_iconTextureCache);
  EXPECT_EQ(SkillImage::s_iconTextureCache->ReferenceCount(41000), 2u);
  // The alternative icon where the territory asks for it.
  S().altTerritory = true;
  FrameId c        = Image(0, 5);
  EXPECT_EQ(SkillImage::s_iconTextureCache->ReferenceCount(41001), 1u);
  // Normal: {icon, frames}; desaturated: {icon, frames, grey}.
  for (bool desaturated : {false, true}) {
    Send(a, GM_SKILL_IMAGE_MSG_DESATURATED, desaturated);
    GmSkillImageIconModel out = {};
    FrameSendMessage(a, GM_SKILL_IMAGE_MSG_ICON_MODEL, nullptr, &out);
    ASSERT_TRUE(out.model);
    const GrDouble::MaterialInfo& m = GrDouble::Material(GrDouble::Model(out.model).materials[0]);
    const GmCtlMatExpect&         e = kGmCtlMatExpect[desaturated ? 1 : 0];
    ASSERT_EQ(m.textures.size(), e.textures);
    EXPECT_EQ(m.materialFlags, (uint32_t)GM_CTL_MAT_FLAGS);
    if (desaturated) {
      EXPECT_NE(m.textures[2], m.textures[1]);
    }
    // The image reads back with the layers the generator worked out.
    const GmCtlMatImage& image = kGmCtlMatImages[desaturated ? 1 : 0];
    GrMaterialHeader     h;
    ASSERT_NO_FATAL_FAILURE(GrExpectBuiltInImage(image.data, image.bytes, e, &h));
    // Its pixel program's chunk passes the back end's checks.
    GrMaterialChunk program;
    ASSERT_TRUE(IGrMaterialFindChunk(image.data, image.bytes, AMAT_CHUNK_DX9S, &program)) << desaturated;
    EXPECT_EQ(DxShbinResult::kOk, DxShbinValidate(program.start, program.size + 8)) << desaturated;
    // The header asks for what the control gives it (its textures and no
    // transforms): one asking for more would not be drawn at all.
    const size_t   before = Logged(L"Material");
    unsigned       order  = 0;
    uint32_t       flags  = 0;
    const GrMaterialArgs args = {nullptr, e.textures, 0, 0};
    EXPECT_TRUE(IGrMaterialApplyHeader(h, args, &order, &flags)) << desaturated;
    EXPECT_EQ(Logged(L"Material"), before) << desaturated;
    HandleRelease(out.model);
  }
  FrameDestroy(c);
  EXPECT_EQ(SkillImage::s_iconTextureCache->ReferenceCount(41001), 0u);
  FrameDestroy(a);
  FrameDestroy(b);
  EXPECT_EQ(SkillImage::s_iconTextureCache->ReferenceCount(41000), 0u);
  EXPECT_TRUE(SkillImage::s_iconTextureCache->Has(41000));
}

// A skill id from the server beyond the table shows the empty skill.
TEST_F(GmCtlTest, ASkillBeyondTheTableShowsTheEmptySkill) {
  S().skills[5] = Row(8, SKILLFLAG_ELITE);
  FrameId image = Image(GM_CTL_SKILL_IMAGE_STYLE_TYPE_FRAME, 5);
  Send(image, GM_SKILL_IMAGE_MSG_SKILL, SKILLS + 10);
  float u = 0, v = 0;
  Cell(image, &u, &v);
  EXPECT_FLOAT_EQ(u, 1.f / 512);  // quad 8
  EXPECT_EQ(Logged(L"beyond the table"), 1u);
  EXPECT_EQ(SkillImage::s_iconTextureCache->ReferenceCount(40000), 0u);
}

TEST_F(GmCtlTest, TheChargeFillFollowsTheCharge) {
  FrameId            image = Image();
  GmSkillImageCharge full = {5, 5}, empty = {0, 10};
  FrameSendMessage(image, GM_SKILL_IMAGE_MSG_CHARGE, &empty, nullptr);
  EXPECT_TRUE(Has(image, GM_SKFX_CHARGE));
  FrameSendMessage(image, GM_SKILL_IMAGE_MSG_CHARGE, &full, nullptr);
  EXPECT_FALSE(Has(image, GM_SKFX_CHARGE));
  // None reads as {0, 0}: charged.
  FrameSendMessage(image, GM_SKILL_IMAGE_MSG_CHARGE, &empty, nullptr);
  FrameSendMessage(image, GM_SKILL_IMAGE_MSG_CHARGE, nullptr, nullptr);
  EXPECT_FALSE(Has(image, GM_SKFX_CHARGE));
  // Clearing the adrenaline timer is not supported.
  EXPECT_DEATH(FrameSendMessage(image, GM_SKILL_IMAGE_MSG_CHARGE_TIMER, nullptr, nullptr), "data");
}

TEST_F(GmCtlTest, OverlaysTakeTheirLayersAndIgnoreTheMouse) {
  FrameId image = Image();
  struct Toggle {
    uint32_t msg;
    int32_t  child, layer;
  };
  const Toggle toggles[] = {{75, 0, 8},  {78, 4, 11}, {79, 5, 12}, {81, 8, 13},
                            {82, 9, 6},  {83, 10, 9}, {85, 14, 5}};
  for (const Toggle& t : toggles) {
    Send(image, t.msg, 1);
    FrameId child = FrameGetChild(image, t.child);
    ASSERT_TRUE(child) << t.msg;
    EXPECT_EQ(FrameGetLayer(child), t.layer) << t.msg;
    Send(image, t.msg, 1);  // already there
    EXPECT_EQ(FrameGetChild(image, t.child), child);
    Send(image, t.msg, 0);
    EXPECT_FALSE(Has(image, t.child)) << t.msg;
  }
  Send(image, GM_SKILL_IMAGE_MSG_CAPTURE, 0);
  EXPECT_EQ(FrameGetLayer(FrameGetChild(image, GM_SKFX_CAPTURE)), 14);
}

TEST_F(GmCtlTest, TheOverlayOrderHidesByPriority) {
  FrameId            image  = Image();
  GmSkillImageCharge charge = {1, 10};
  GmSkillImageTime   clock  = {3, 10};
  // The recharge clock and the charge fill are shown together.
  FrameSendMessage(image, GM_SKILL_IMAGE_MSG_RECHARGE, &clock, nullptr);
  FrameSendMessage(image, GM_SKILL_IMAGE_MSG_CHARGE, &charge, nullptr);
  EXPECT_TRUE(Shown(image, GM_SKFX_RECHARGE));
  EXPECT_TRUE(Shown(image, GM_SKFX_CHARGE));
  // The dimming hides the clock, the animation and the fill.
  Send(image, GM_SKILL_IMAGE_MSG_ACTIVE, 1);
  Send(image, GM_SKILL_IMAGE_MSG_DISALLOWED, 1);
  EXPECT_TRUE(Shown(image, GM_SKFX_DISALLOWED));
  for (int32_t c : {GM_SKFX_RECHARGE, GM_SKFX_ACTIVE, GM_SKFX_CHARGE}) {
    EXPECT_TRUE(Has(image, c)) << c;
    EXPECT_FALSE(Shown(image, c)) << c;
  }
  // Without the dimming and the clock, the animation hides the fill.
  Send(image, GM_SKILL_IMAGE_MSG_DISALLOWED, 0);
  GmSkillImageTime none = {0, 0};
  FrameSendMessage(image, GM_SKILL_IMAGE_MSG_RECHARGE, &none, nullptr);
  EXPECT_FALSE(Has(image, GM_SKFX_RECHARGE));
  EXPECT_TRUE(Shown(image, GM_SKFX_ACTIVE));
  EXPECT_FALSE(Shown(image, GM_SKFX_CHARGE));
  // The standby overlay only while nothing else is shown.
  Send(image, GM_SKILL_IMAGE_MSG_STANDBY, 1);
  EXPECT_FALSE(Has(image, GM_SKFX_STANDBY));
  Send(image, GM_SKILL_IMAGE_MSG_ACTIVE, 0);
  FrameSendMessage(image, GM_SKILL_IMAGE_MSG_CHARGE, nullptr, nullptr);
  EXPECT_TRUE(Has(image, GM_SKFX_STANDBY));
  EXPECT_EQ(FrameGetLayer(FrameGetChild(image, GM_SKFX_STANDBY)), 7);
  Send(image, GM_SKILL_IMAGE_MSG_STANDBY, 0);
  EXPECT_FALSE(Has(image, GM_SKFX_STANDBY));
}

TEST_F(GmCtlTest, ARunOutClockIsRemoved) {
  FrameId          image = Image();
  GmSkillImageTime t     = {1, 4};
  FrameSendMessage(image, GM_SKILL_IMAGE_MSG_RECHARGE, &t, nullptr);
  EXPECT_EQ(Find("GmClockSetTime 3 4"), 2);  // after create and the model
  EXPECT_EQ(Find("GmClockBuildModel 0 0 1 1"), 1);
  Elapse(0.5f);
  EXPECT_TRUE(Has(image, GM_SKFX_RECHARGE));
  Elapse(0.6f);
  EXPECT_FALSE(Has(image, GM_SKFX_RECHARGE));
  EXPECT_EQ(Count("GmClockDestroy"), 1u);
}

struct ReqCase {
  const char* name;
  uint32_t    comboLink, weaponBits, comboState, type, styles;
  bool        observer;
  uint32_t    targetCombo, targetFlags, heldType;
  GmSkillRequirements expect;
};

TEST_F(GmCtlTest, RequirementsByStyle) {
  const uint32_t W = GM_CTL_SKILL_IMAGE_STYLE_WARN_ON_FAILED_REQUIREMENTS;
  const ReqCase  cases[] = {
      // A combo requirement met: with the style only the provided mark.
      {"combo met", 2, 0, 1, 8, W, false, 1, 0, 0, {1, 6, 9, 0}},
      {"combo met, no provided", 2, 0, 0, 8, W, false, 1, 0, 0, {6, 6, 9, 0}},
      // Without the style the required mark shows even when met.
      {"combo met, no style", 2, 0, 0, 8, 0, false, 1, 0, 0, {6, 1, 9, 0}},
      {"combo failed", 2, 0, 0, 8, W, false, 3, 0, 0, {6, 1, 9, 1}},
      {"combo by flags", 0x18, 0, 0, 8, W, false, 0, 0x880, 0, {6, 6, 9, 0}},
      {"combo flag missing", 0x18, 0, 0, 8, W, false, 0, 0x80, 0, {6, 3, 9, 1}},
      {"first required bit", 0x5, 0, 0, 8, W, false, 0, 0, 0, {6, 2, 9, 1}},
      // Weapons: a sword (type 5) meets bit 2, a bow (type 2) does not.
      {"weapon met", 0, 2, 0, 8, W, false, 0, 0, 5, {6, 6, 9, 0}},
      {"weapon failed", 0, 2, 0, 8, W, false, 0, 0, 2, {6, 6, 1, 1}},
      {"weapon failed, no style", 0, 2, 0, 8, 0, false, 0, 0, 2, {6, 6, 9, 0}},
      {"weapon while observing", 0, 2, 0, 8, W, true, 0, 0, 2, {6, 6, 9, 0}},
      {"weapon group 0xB9", 0, 0xB9, 0, 8, W, false, 0, 0, 5, {6, 6, 4, 1}},
      {"weapon group 0x46", 0, 0x46, 0, 8, W, false, 0, 0, 0, {6, 6, 5, 1}},
      {"weapon bit 0x40", 0, 0x40, 0, 8, W, false, 0, 0, 35, {6, 6, 7, 1}},
      // Provided combos by state, then by type.
      {"provides 3", 0, 0, 3, 8, W, false, 0, 0, 0, {0, 6, 9, 0}},
      {"type 4", 0, 0, 0, 4, W, false, 0, 0, 0, {4, 6, 9, 0}},
      {"type 6", 0, 0, 0, 6, W, false, 0, 0, 0, {3, 6, 9, 0}},
      {"type 25", 0, 0, 0, 25, W, false, 0, 0, 0, {5, 6, 9, 0}},
  };
  uint32_t skill = 300;
  for (const ReqCase& c : cases) {
    ConstSkill row   = Row(c.type);
    row.comboLink    = c.comboLink;
    row.attackCompat = c.weaponBits;
    row.comboState   = (uint8_t)c.comboState;
    S().skills[++skill] = row;
    S().controlled      = kOwn;
    S().target          = kFoe;
    S().allegiance      = {{kFoe, 3}};
    S().comboState      = {{kFoe, c.targetCombo}};
    S().charFlags       = {{kFoe, c.targetFlags}};
    S().bagOf           = {{kOwn, kOwnBag}};
    S().weaponItem      = {{kOwnBag, 77}};
    S().itemType        = {{77, c.heldType}};
    S().observer        = c.observer;
    const GmSkillRequirements r = GmSkillEvaluate(skill, kOwn, c.styles);
    EXPECT_EQ(r.provided, c.expect.provided) << c.name;
    EXPECT_EQ(r.required, c.expect.required) << c.name;
    EXPECT_EQ(r.weapon, c.expect.weapon) << c.name;
    EXPECT_EQ(r.failed, c.expect.failed) << c.name;
  }
  // The weapon in hand is asked of the agent's inventory; an agent without
  // one (not the player's nor a hero) holds none, and no inventory is asked.
  S().skills[401]              = Row(8);
  S().skills[401].attackCompat = 2;
  EXPECT_EQ(GmSkillEvaluate(401, kFoe, GM_CTL_SKILL_IMAGE_STYLE_WARN_ON_FAILED_REQUIREMENTS).weapon, 1u);
  EXPECT_EQ(Count("equipment of unknown inventory"), 0u);
  // No agent, or another agent than the controlled one: no combo check.
  S().skills[400]           = Row(8);
  S().skills[400].comboLink = 2;
  EXPECT_EQ(GmSkillEvaluate(400, kFoe, 0).required, 6u);
  EXPECT_EQ(GmSkillEvaluate(400, 0, 0).required, 6u);
  // A friendly target meets nothing.
  S().allegiance = {{kFoe, 1}};
  S().comboState = {{kFoe, 1}};
  EXPECT_EQ(GmSkillEvaluate(400, kOwn, GM_CTL_SKILL_IMAGE_STYLE_WARN_ON_FAILED_REQUIREMENTS).failed, 1u);
}

TEST_F(GmCtlTest, TheRequirementOverlayFollowsEvents) {
  const uint32_t W = GM_CTL_SKILL_IMAGE_STYLE_WARN_ON_FAILED_REQUIREMENTS;
  ConstSkill     row = Row(8);
  row.comboLink      = 2;
  S().skills[9]      = row;
  S().controlled     = kOwn;
  S().target         = kFoe;
  S().allegiance     = {{kFoe, 3}};
  FrameId image      = Image(W, 9);
  EXPECT_FALSE(Has(image, GM_SKFX_REQUIREMENTS));  // no agent yet
  Send(image, GM_SKILL_IMAGE_MSG_AGENT, kOwn);
  ASSERT_TRUE(Has(image, GM_SKFX_REQUIREMENTS));
  EXPECT_EQ(FrameGetLayer(FrameGetChild(image, GM_SKFX_REQUIREMENTS)), 1);
  uint32_t failed = 0;
  FrameSendMessage(FrameGetChild(image, GM_SKFX_REQUIREMENTS), GM_SKFX_MSG_SET, nullptr, &failed);
  EXPECT_EQ(failed, 1u);
  // The target's combo state changes: met, and the overlay goes.
  S().comboState     = {{kFoe, 1}};
  uint32_t combo[2]  = {kFoe, 1};
  FrameBroadcastMessage(0x1000000A, combo, nullptr);
  EXPECT_FALSE(Has(image, GM_SKFX_REQUIREMENTS));
  // Equipment of another inventory, or another slot, changes nothing.
  S().skills[9].attackCompat = 2;
  S().bagOf                  = {{kOwn, 55}};
  uint32_t other[3] = {56, 1, 0}, slot[3] = {55, 1, 3}, own[3] = {55, 1, 0};
  FrameBroadcastMessage(0x100000ED, other, nullptr);
  FrameBroadcastMessage(0x100000ED, slot, nullptr);
  EXPECT_FALSE(Has(image, GM_SKFX_REQUIREMENTS));
  FrameBroadcastMessage(0x100000ED, own, nullptr);
  EXPECT_TRUE(Has(image, GM_SKFX_REQUIREMENTS));
  // Without the style the image does not listen.
  FrameId plain = Image(0, 9);
  EXPECT_DEATH(FrameSendMessage(plain, 0x10000020, nullptr, nullptr), "WARN_ON_FAILED");
}

TEST_F(GmCtlTest, TheWeaponMarkHidesTheComboMark) {
  const MathRect r = {0, 0, 56, 56};
  GmSkillMark    marks[3];
  // Failed, provided 1 (image 0), weapon 2 (image 4) over required 1.
  ASSERT_EQ(GmSkillRequirementMarks({1, 1, 2, 1}, r, marks), 3u);
  EXPECT_EQ(marks[0].list, (uint32_t)GM_SKILL_MARK_FAILED);
  EXPECT_EQ(marks[1].list, (uint32_t)GM_SKILL_MARK_PROVIDED);
  EXPECT_EQ(marks[1].image, 0u);
  EXPECT_FLOAT_EQ(marks[1].rect.x0, 24);
  EXPECT_FLOAT_EQ(marks[1].rect.y0, 24);
  EXPECT_EQ(marks[2].list, (uint32_t)GM_SKILL_MARK_WEAPON);
  EXPECT_EQ(marks[2].image, 4u);
  EXPECT_FLOAT_EQ(marks[2].rect.x1, 21);
  EXPECT_FLOAT_EQ(marks[2].rect.y0, -8);
  // Without a weapon the required mark (required 4: image 4) shows.
  ASSERT_EQ(GmSkillRequirementMarks({6, 4, 9, 0}, r, marks), 1u);
  EXPECT_EQ(marks[0].list, (uint32_t)GM_SKILL_MARK_REQUIRED);
  EXPECT_EQ(marks[0].image, 4u);
  EXPECT_FLOAT_EQ(marks[0].rect.x1, 32);
  EXPECT_EQ(GmSkillRequirementMarks({6, 6, 9, 0}, r, marks), 0u);
  // The image maps, index by index.
  const int32_t provided[7] = {3, 0, 1, 2, 4, 5, -1};
  const int32_t weapon[10]  = {3, 0, 4, 2, 5, 7, 8, 6, 1, -1};
  for (uint32_t i = 0; i < 7; ++i)
    EXPECT_EQ(GmSkillProvidedImage(i), provided[i]) << i;
  for (uint32_t i = 0; i < 10; ++i)
    EXPECT_EQ(GmSkillWeaponImage(i), weapon[i]) << i;
  EXPECT_EQ(GmSkillRequiredImage(5), -1);
}

TEST_F(GmCtlTest, ASkillChangeRemovesThePendingFileMark) {
  S().skills[5] = Row(8, 0, 1, 41000);
  S().skills[6] = Row(8, 0, 1, 42000);
  FrameId image = Image(0, 5);
  Render();
  ASSERT_TRUE(Has(image, GM_SKFX_PENDING));
  EXPECT_EQ(FrameGetLayer(FrameGetChild(image, GM_SKFX_PENDING)), 0);
  Send(image, GM_SKILL_IMAGE_MSG_SKILL, 6);
  EXPECT_FALSE(Has(image, GM_SKFX_PENDING));
  // The new file is present: no mark.
  S().presentFiles.insert(42000);
  Render();
  EXPECT_FALSE(Has(image, GM_SKFX_PENDING));
}

TEST_F(GmCtlTest, NothingFailsWhileObserving) {
  S().observer                 = true;
  S().skills[5]                = Row(8);
  S().skills[5].attackCompat   = 0x10;
  S().weaponItem               = {};
  const GmSkillRequirements r  = GmSkillEvaluate(5, kOwn, GM_CTL_SKILL_IMAGE_STYLE_WARN_ON_FAILED_REQUIREMENTS);
  EXPECT_EQ(r.failed, 0u);
  EXPECT_EQ(r.weapon, 9u);
  S().observer = false;
  EXPECT_EQ(GmSkillEvaluate(5, kOwn, GM_CTL_SKILL_IMAGE_STYLE_WARN_ON_FAILED_REQUIREMENTS).weapon, 3u);
}

TEST_F(GmCtlTest, TypeColours) {
  S().skills[1] = Row(4);
  S().skills[2] = Row(6, 0, 10);
  S().skills[3] = Row(6, 0, 2);
  S().skills[4] = Row(8);
  S().skills[5] = Row(17);
  const uint32_t T = GM_CTL_SKILL_IMAGE_STYLE_TYPE_FRAME;
  EXPECT_EQ(GmSkillTypeColor(0, T), 0xFFFFFFFFu);
  EXPECT_EQ(GmSkillTypeColor(1, 0), 0xFFC3C1BBu);
  const uint32_t colours[5] = {0xFFE93DB5, 0xFFBE9F49, 0xFFA8D438, 0xFFDFB13E, 0xFF4E9C49};
  for (uint32_t s = 1; s <= 5; ++s)
    EXPECT_EQ(GmSkillTypeColor(s, T), colours[s - 1]) << s;
  // The duration bar takes the colour, and the new one on a skill change.
  FrameId          image = Image(T, 4);
  GmSkillImageTime t     = {5, 10};
  FrameSendMessage(image, GM_SKILL_IMAGE_MSG_DURATION, &t, nullptr);
  EXPECT_GE(Find("bar colour FFDFB13E"), 0);
  Send(image, GM_SKILL_IMAGE_MSG_SKILL, 1);
  EXPECT_GE(Find("bar colour FFE93DB5"), 0);
}

// ---- the overlays ----

TEST_F(GmCtlTest, TheChargeFillsQuads) {
  const MathRect r = {0, 0, 64, 64};
  GmChargeQuad   q[2];
  GmChargeFillQuads(r, 0.5f, false, FramePoint{0.25f, 0.25f}, q);
  // The lower half shows the image's lower half, the upper its edge row.
  EXPECT_FLOAT_EQ(q[1].rect.y0, 0);
  EXPECT_FLOAT_EQ(q[1].rect.y1, 32);
  EXPECT_FLOAT_EQ(q[1].uvSize.y, 0.125f);
  EXPECT_FLOAT_EQ(q[0].rect.y0, 32);
  EXPECT_FLOAT_EQ(q[0].rect.y1, 64);
  EXPECT_FLOAT_EQ(q[0].uvSize.x, 0.25f);
  EXPECT_FLOAT_EQ(q[0].uvSize.y, 0);
  // Blinking: the edge row covers everything.
  GmChargeFillQuads(r, 0.5f, true, FramePoint{0.25f, 0.25f}, q);
  EXPECT_FLOAT_EQ(q[0].rect.y0, 0);
  EXPECT_FLOAT_EQ(q[1].rect.y1, 0);
}

TEST_F(GmCtlTest, TheChargeCountdownBlinksNearTheEnd) {
  GmChargeBlink b;
  EXPECT_FALSE(GmChargeBlinkStep(&b, 100));  // +infinity never ends
  GmChargeBlinkSet(&b, 10);
  float left = 10;
  // Quarter-second steps: nothing until 4 s are left.
  while (left > 4.25f) {
    EXPECT_FALSE(GmChargeBlinkStep(&b, 0.25f)) << left;
    left -= 0.25f;
  }
  EXPECT_TRUE(GmChargeBlinkStep(&b, 0.25f));
  EXPECT_TRUE(b.blink);
  // Step 4 x 0.125 = 0.5, lowered to a third.
  EXPECT_FLOAT_EQ(b.nextBlink, 4 - 1.f / 3);
  // With 0.2 s left the step is raised to 0.0625.
  GmChargeBlinkSet(&b, 0.2f);
  EXPECT_TRUE(GmChargeBlinkStep(&b, 0));
  EXPECT_FLOAT_EQ(b.nextBlink, 0.2f - 0.0625f);
  // At 0 the flag is set for good.
  EXPECT_TRUE(GmChargeBlinkStep(&b, 0.5f));
  EXPECT_TRUE(b.blink);
  EXPECT_FALSE(GmChargeBlinkStep(&b, 0.5f));
  EXPECT_TRUE(b.blink);
  // A negative countdown is 0; one that is not a number never ends.
  GmChargeBlinkSet(&b, -3);
  EXPECT_EQ(b.countdown, 0);
  GmChargeBlinkSet(&b, std::nanf(""));
  EXPECT_FALSE(GmChargeBlinkStep(&b, 1000));
}

TEST_F(GmCtlTest, TheRechargeClockStartsWithinItsTotal) {
  FrameId          image = Image();
  GmSkillImageTime t     = {10, 10};
  FrameSendMessage(image, GM_SKILL_IMAGE_MSG_RECHARGE, &t, nullptr);
  EXPECT_EQ(S().clockElapsed, 0.f);
  EXPECT_EQ(S().clockTotal, 10.f);
  // More remaining than the total starts at 0 too.
  t = {12, 10};
  FrameSendMessage(image, GM_SKILL_IMAGE_MSG_RECHARGE, &t, nullptr);
  EXPECT_EQ(S().clockElapsed, 0.f);
  // A negative remaining time (the server's) reaching the clock: elapsed
  // is the total, never beyond it (the clock asserts).
  FrameId          clock = FrameGetChild(image, GM_SKFX_RECHARGE);
  GmSkillImageTime late  = {-2, 10};
  FrameSendMessage(clock, GM_SKFX_MSG_SET, &late, nullptr);
  EXPECT_EQ(S().clockElapsed, 10.f);
  const float cases[][3] = {{10, 10, 0}, {4, 10, 6}, {0, 10, 10}, {-1, 10, 10}, {11, 10, 0}, {0, 0, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(GmSkillClockElapsed(c[0], c[1]), c[2]) << c[0] << " " << c[1];
}

TEST_F(GmCtlTest, TheDurationBar) {
  FrameId          image = Image();
  GmSkillImageTime t     = {__builtin_huge_valf(), 10};
  FrameSendMessage(image, GM_SKILL_IMAGE_MSG_DURATION, &t, nullptr);
  ASSERT_TRUE(Has(image, GM_SKFX_DURATION));
  EXPECT_EQ(FrameGetLayer(FrameGetChild(image, GM_SKFX_DURATION)), 2);
  EXPECT_GE(Find("bar range 10000"), 0);
  // Full and still.
  EXPECT_EQ(S().barValue, 10000u);
  EXPECT_EQ(S().calls.back(), "bar rate 0");
  EXPECT_GE(Find("bar flash"), 0);  // it rose from 0
  // Half left of 10 s: half the range, running down at 1000 a second.
  S().calls.clear();
  t = {5, 10};
  FrameSendMessage(image, GM_SKILL_IMAGE_MSG_DURATION, &t, nullptr);
  EXPECT_EQ(S().barValue, 5000u);
  EXPECT_EQ(S().calls.back(), "bar rate -1000");
  EXPECT_EQ(Find("bar flash"), -1);
  // Total 0: empty.
  FrameSendMessage(FrameGetChild(image, GM_SKFX_DURATION), GM_SKFX_MSG_SET2, &(t = {1, 0}), nullptr);
  EXPECT_EQ(S().barValue, 0u);
  EXPECT_EQ(S().calls.back(), "bar rate 0");
  // A total that is not a number, negative or infinite is no time: none.
  const float bad[] = {std::nanf(""), -5, __builtin_huge_valf()};
  for (float total : bad) {
    FrameSendMessage(image, GM_SKILL_IMAGE_MSG_DURATION, &(t = {5, 10}), nullptr);
    S().calls.clear();
    FrameSendMessage(image, GM_SKILL_IMAGE_MSG_DURATION, &(t = {5, total}), nullptr);
    EXPECT_FALSE(Has(image, GM_SKFX_DURATION)) << total;
    EXPECT_EQ(Find("bar value"), -1) << total;
  }
  // Remaining 0 or none removes it.
  FrameSendMessage(image, GM_SKILL_IMAGE_MSG_DURATION, &(t = {5, 10}), nullptr);
  FrameSendMessage(image, GM_SKILL_IMAGE_MSG_DURATION, nullptr, nullptr);
  EXPECT_FALSE(Has(image, GM_SKFX_DURATION));
}

TEST_F(GmCtlTest, KeyLabels) {
  const uint32_t keys[][2] = {{0x31, 0}, {0x39, 8}, {0x60, 0}, {0x68, 8}, {0x30, 9},
                              {0x5F, 9}, {0x20, 10}, {0x2B, 21}};
  for (const auto& k : keys)
    EXPECT_EQ(GmSkillKeyGlyph(k[0]), (int32_t)k[1]) << k[0];
  for (uint32_t key : {0x2Cu, 0x3Au, 0x69u, 117u})
    EXPECT_EQ(GmSkillKeyGlyph(key), -1) << key;
  FrameId image = Image();
  Send(image, GM_SKILL_IMAGE_MSG_KEY, 0x31);
  ASSERT_TRUE(Has(image, GM_SKFX_KEY));
  EXPECT_EQ(FrameGetLayer(FrameGetChild(image, GM_SKFX_KEY)), 10);
  // Placed in the bottom-right corner, at most 24 x 24.
  Render();
  MathRect rect;
  FrameGetRect(&rect, FrameGetChild(image, GM_SKFX_KEY));
  EXPECT_FLOAT_EQ(rect.x1 - rect.x0, 24);
  EXPECT_FLOAT_EQ(rect.y1 - rect.y0, 24);
  Send(image, GM_SKILL_IMAGE_MSG_KEY, GM_SKILL_IMAGE_NO_KEY);
  EXPECT_FALSE(Has(image, GM_SKFX_KEY));
  // A key code from the player's key map beyond the keys: no label, logged.
  Send(image, GM_SKILL_IMAGE_MSG_KEY, 0x31);
  Send(image, GM_SKILL_IMAGE_MSG_KEY, 200);
  EXPECT_FALSE(Has(image, GM_SKFX_KEY));
  EXPECT_EQ(Logged(L"beyond the keys"), 1u);
}

TEST_F(GmCtlTest, ThePendingMarkFadesWhenTheFileArrives) {
  S().skills[5] = Row(8, 0, 1, 41000);
  FrameId image = Image(0, 5);
  Render();
  FrameId mark = FrameGetChild(image, GM_SKFX_PENDING);
  ASSERT_TRUE(mark);
  FrameTimerMsg timer = {0, 1};
  Deliver(mark, FRAME_MSG_TIMER, &timer);
  EXPECT_EQ(FrameGetOpacity(mark), 1.f);
  S().presentFiles.insert(41000);
  Deliver(mark, FRAME_MSG_TIMER, &timer);
  // The fade runs over 1.5 s; the spent mark then stays, transparent and
  // without a timer, until the skill changes.
  IFrame::ContentStep(0.5f);
  EXPECT_GT(FrameGetOpacity(mark), 0.f);
  EXPECT_LT(FrameGetOpacity(mark), 1.f);
  for (int i = 0; i < 4; ++i)
    IFrame::ContentStep(0.5f);
  Render();
  ASSERT_EQ(FrameGetChild(image, GM_SKFX_PENDING), mark);
  EXPECT_EQ(FrameGetOpacity(mark), 0.f);
  EXPECT_EQ(FrameGetLayer(mark), 0);
  Send(image, GM_SKILL_IMAGE_MSG_SKILL, 0);
  EXPECT_FALSE(Has(image, GM_SKFX_PENDING));
}

TEST_F(GmCtlTest, TheCaptureAnimationEndsItself) {
  FrameId image = Image();
  Send(image, GM_SKILL_IMAGE_MSG_CAPTURE, 0);
  FrameId capture = FrameGetChild(image, GM_SKFX_CAPTURE);
  ASSERT_TRUE(capture);
  FrameRenderRecord r = {1.5f};
  Deliver(capture, FRAME_MSG_RENDER, &r);
  EXPECT_TRUE(Has(image, GM_SKFX_CAPTURE));
  Deliver(capture, FRAME_MSG_RENDER, &r);
  EXPECT_TRUE(Has(image, GM_SKFX_CAPTURE));  // exactly 3 s
  r.elapsed = 0.01f;
  Deliver(capture, FRAME_MSG_RENDER, &r);
  EXPECT_FALSE(Has(image, GM_SKFX_CAPTURE));
}

// ---- the skill stat ----

TEST_F(GmCtlTest, SkillStatTexts) {
  ConstSkill row      = Row(8);
  row.adrenaline      = 100;
  row.energy          = 9;
  row.healthSacrifice = 17;
  row.recharge        = 20;
  row.extraStat       = 3;
  S().skills[5]       = row;
  S().skills[6]       = row;
  S().skills[6].adrenaline = 110;
  auto Same = [](const wchar_t* a, const wchar_t* b) { return std::wstring(a) == std::wstring(b); };
  auto Num  = [](uint32_t n) { return std::wstring(TextEncodeF(4, TEXT_PARAM_NUM1, n, 0)); };
  struct Case {
    uint32_t skill, kind, icon, tip;
    std::wstring value;
  };
  const Case cases[] = {
      {5, 0, 8, 3, TextEncode(3)},
      {5, 1, 4, 905, Num(4)},
      {6, 1, 4, 905, Num(5)},
      {5, 2, 5, 906, TextEncodeF(858, TEXT_PARAM_SEG1, Num(5).c_str(), 0)},
      {5, 3, 1, 907, Num(25)},
      {5, 4, 7, 73188, TextEncodeF(858, TEXT_PARAM_SEG1, Num(17).c_str(), 0)},
      {5, 6, 3, 908, Num(20)},
      {5, 7, 0, 909, TextEncodeF(5, TEXT_PARAM_NUM1, 1u, 0)},
      {5, 8, 6, 3, TextEncode(3)},
      {5, 9, 10, 3, Num(3)},
  };
  for (const Case& c : cases) {
    const GmSkillStatTexts t = GmSkillStatDescribe(c.skill, c.kind);
    EXPECT_EQ(t.icon, c.icon) << c.kind;
    EXPECT_EQ(t.tipText, c.tip) << c.kind;
    EXPECT_TRUE(Same(t.value, c.value.c_str())) << c.kind;
  }
  // Kinds and skills beyond the tables: kind 0, logged.
  for (auto sk : {std::pair<uint32_t, uint32_t>{5, 12}, {SKILLS + 1, 1}}) {
    const GmSkillStatTexts t = GmSkillStatDescribe(sk.first, sk.second);
    EXPECT_EQ(t.icon, 8u);
    EXPECT_EQ(t.tipText, 3u);
  }
  EXPECT_EQ(Logged(L"beyond the tables"), 2u);
  // The frame: icon and text children, measured side by side.
  GmSkillStatParam param = {5, 1};
  FrameId          stat  = FrameCreate(m_root, 0, 90, GmCtlSkillStatProc, (uintptr_t)&param, nullptr);
  ASSERT_TRUE(stat);
  EXPECT_TRUE(FrameGetChild(stat, 0));
  EXPECT_TRUE(FrameGetChild(stat, 1));
  EXPECT_TRUE(FrameHasTip(stat));
  FrameDestroy(stat);
}

TEST_F(GmCtlTest, TheEditBoxLetsTheFocusGo) {
  struct Case {
    uint32_t flags, notify;
    bool     keeps;
  };
  const Case cases[] = {{0, 9, false}, {0, 10, false}, {0, 11, false}, {0, 12, true},
                        {1, 9, true},  {1, 10, false}, {2, 10, true},  {4, 11, true}, {3, 11, false}};
  for (const Case& c : cases) {
    FrameId edit = FrameCreate(m_root, 0, 92, nullptr, 0, nullptr);
    FrameSetRectOrigin(edit, FramePoint{0, 0}, FramePoint{100, 20});
    FrameSubclass(edit, GmCtlFocusDropEditProc, c.flags);
    FrameSetFocus(edit);
    ASSERT_EQ(FrameGetFocus(), edit);
    FrameNotifyRecord n = {edit, 92, c.notify, 0, nullptr};
    Deliver(edit, FRAME_MSG_NOTIFY_SELF, &n);
    EXPECT_EQ(FrameGetFocus() == edit, c.keeps) << c.flags << " " << c.notify;
    FrameDestroy(edit);
  }
}

// ---- the selection highlight ----

TEST_F(GmCtlTest, TheSelectionHighlight) {
  FrameId row = FrameCreate(m_root, 0, 91, nullptr, 0, nullptr);
  FrameSetRectOrigin(row, FramePoint{0, 0}, FramePoint{200, 20});
  FrameId h = FrameCreate(row, FRAME_STYLE_FILL_PARENT, 0, GmCtlSelectionProc, 0, nullptr);
  Render();
  const size_t drawn = Count("highlight");
  // Hovered twice: one rebuild.
  Send(h, GM_SELECTION_MSG_HOVER, 1);
  Render();
  EXPECT_EQ(Count("highlight"), drawn + 1);
  Send(h, GM_SELECTION_MSG_HOVER, 1);
  Render();
  EXPECT_EQ(Count("highlight"), drawn + 1);
  // Hovered and selected: both flags.
  Send(h, GM_SELECTION_MSG_SET, 1);
  Render();
  EXPECT_EQ(S().calls.back(), "highlight 200 20 layer 0 selected 1 hovered 1");
  Send(h, GM_SELECTION_MSG_HOVER, 0);
  Render();
  EXPECT_EQ(S().calls.back(), "highlight 200 20 layer 0 selected 1 hovered 0");
}

}  // namespace
