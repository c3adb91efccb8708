// The damage monitor on the frame system with the real frame list, texts
// and effect floater, and doubles of the character view, the clients, the
// skill table and the icons (in this file): hits filling, repeating, reusing
// and taking over rows, the shrink, ageing while the player lives, is dead or
// has no character, the hovered icon, the mirrored side, and hits the pane
// refuses.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/frame/frameint.h"
#include "engine/text/text.h"
#include "ov/agentview/avapi.h"
#include "ov/agentview/avcharaction.h"
#include "ov/char/charcli.h"
#include "ov/const/const.h"
#include "ov/download/dnapi.h"
#include "ov/mission/missioncli.h"
#include "ov/ui/game/gmdmgmonitor.h"
#include "ov/ui/game/gmeffectfloater.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/testing/gmframes.h"
#include "ov/ui/uiicon.h"
#include "dmgmonitor_cases.inc"

namespace {
struct State {
  uint32_t                 controlled = 1, healthFlags = 0;
  bool                     observer = false, hasRecord = true;
  FrameId                  hover = 0;
  std::vector<uint32_t>    guide, icons;
  std::vector<std::string> logs;
  ConstSkill               skill = {};
};
State& S() {
  static State s;
  return s;
}
}  // namespace

uint32_t CharCliAgentGetControlled() { return S().controlled; }
bool     AvGetHealth(uint32_t agent, AvCharStat* out) {
  *out = AvCharStat{1, 0, 0, 0, 0};
  if (!S().hasRecord || agent != S().controlled)
    return false;
  out->flags = S().healthFlags;
  return true;
}
bool              MissionCliIsObserver() { return S().observer; }
void              HelpGuideAddSkill(uint32_t skill) { S().guide.push_back(skill); }
const ConstSkill* ConstSkillGet(uint32_t skill) {
  EXPECT_LT(skill, (uint32_t)SKILLS);
  S().skill      = ConstSkill{};
  S().skill.id   = skill;
  S().skill.name = 1000 + skill;
  return &S().skill;
}
HFrameImageList UiIconCreateImageList(uint32_t) { return FrameImageListCreate(0, 7, 0, GrDims{56, 56}); }
void UiIconSetSkillImage(HFrameImageList, uint32_t, uint32_t skill, uint32_t) { S().icons.push_back(skill); }
FrameId FrameGetMouseOver() { return S().hover; }
// Neighbours of the skill image and item clients the libraries reach, unused.
uint32_t AvGetAllegiance(uint32_t) { return 7; }
uint32_t AvGetCharFlags(uint32_t) { return 0; }
uint32_t AvGetComboState(uint32_t) { return 0; }
void     AvCreateItemView(uint32_t, uint32_t) {}
void     AvItemRelease(uint32_t) {}
void     AvItemRefresh(uint32_t) {}
void     AvSetItemState(uint32_t, uint32_t) {}
uint32_t GmItemGetAgentBag(uint32_t) { return 0; }
bool     MissionCliIsAltContentTerritory() { return false; }
void     DownloadAddCallback(DownloadCallback, bool) {}
void     DownloadRemoveCallback(DownloadCallback) {}
uint32_t DownloadRequestFiles(uint32_t, const uint32_t*, uint32_t) { return 0; }

namespace {

void Sink(int, const wchar_t* text) {
  std::string s;
  for (const wchar_t* p = text; *p; ++p)
    s += char(*p);
  S().logs.push_back(s);
}

std::wstring Coded(FrameId text) {
  CArray<wchar_t> coded;
  CtlTextGetCodedText(text, &coded);
  return coded.Count() ? std::wstring(coded.Ptr()) : L"";
}

class GmDmgMonitorTest : public testing::Test {
 protected:
  void SetUp() override {
    S() = State();
    LogSinkRegister(Sink);
    m_root = gmframes::Start(&m_prop);
    m_pane = FrameCreate(m_root, 0, 14, GmDamageMonitorProc, 0, nullptr);
    m_rowH = GmDmgRowHeight(FrameGetFontHeight(m_pane));
  }
  void TearDown() override {
    gmframes::Stop(m_prop);
    LogSinkUnregister(Sink);
  }
  // The pane at x, holding the height of the given rows.
  void Place(float x, float rows, float width = 300) {
    FrameSetRectOrigin(m_pane, FramePoint{x, 0}, FramePoint{width, rows * m_rowH});
    FrameLayoutPass();
  }
  void Hit(int32_t amount, int32_t skill) {
    uint32_t w[2] = {(uint32_t)amount, (uint32_t)skill};
    FrameSendMessage(m_pane, AV_MSG_DAMAGE_NUMBER, w, nullptr);
    FrameLayoutPass();
  }
  FrameId List() const { return FrameGetChild(m_pane, GM_DMG_CHILD_LIST); }
  std::vector<FrameId> Rows() const {
    std::vector<FrameId> rows;
    for (FrameId r = FrameGetRelative(List(), FRAME_REL_CHILD_FIRST, 0); r;
         r = FrameGetRelative(List(), FRAME_REL_CHILD_NEXT, r))
      rows.push_back(r);
    return rows;
  }
  // Each row's child code and skill.
  std::vector<std::pair<int32_t, int32_t>> Skills() const {
    std::vector<std::pair<int32_t, int32_t>> out;
    for (FrameId r : Rows())
      out.push_back({FrameGetChildCode(r), Record(r).skill});
    return out;
  }
  static GmDmgRecord Record(FrameId row) {
    GmDmgRecord rec = {-1, -1};
    FrameSendMessage(row, GM_DMG_ROW_MSG_RECORD, nullptr, &rec);
    return rec;
  }
  static float Age(FrameId row) {
    float age = -1;
    FrameSendMessage(row, GM_DMG_ROW_MSG_AGE, nullptr, &age);
    return age;
  }
  static void Render(FrameId row, float seconds) {
    FrameRenderRecord r = {seconds};
    IFrame::Send(IFrame::Get(row), FRAME_MSG_RENDER, &r, nullptr);
  }
  // A child's rectangle in its row's coordinates.
  static MathRect Within(FrameId row, FrameId child) {
    MathRect r, c;
    FrameGetRect(&r, row);
    FrameGetRect(&c, child);
    return MathRect{c.x0 - r.x0, c.y0 - r.y0, c.x1 - r.x0, c.y1 - r.y0};
  }
  bool Logged(const std::string& part) const {
    for (const std::string& l : S().logs)
      if (l.find(part) != std::string::npos)
        return true;
    return false;
  }
  PropContext* m_prop = nullptr;
  FrameId      m_root = 0, m_pane = 0;
  float        m_rowH = 0;
};

using SkillRows = std::vector<std::pair<int32_t, int32_t>>;

TEST_F(GmDmgMonitorTest, RepeatedHitsShareARowCountAndPopAgain) {
  Place(0, 3);
  Hit(10, 5);
  ASSERT_EQ((SkillRows{{0, 5}}), Skills());
  const FrameId row = Rows()[0];
  const FrameId count = FrameGetChild(row, GM_DMG_ROW_COUNT);
  EXPECT_FALSE(FrameIsShown(count));
  EXPECT_EQ(std::wstring(TextEncode(1005)), Coded(FrameGetChild(row, GM_DMG_ROW_NAME)));
  const FrameId icon = FrameGetChild(row, GM_DMG_ROW_ICON);
  ASSERT_TRUE(icon);

  Render(row, 1.5f);
  EXPECT_FLOAT_EQ(1.5f, Age(row));

  Hit(7, 5);
  ASSERT_EQ((SkillRows{{0, 5}}), Skills());
  EXPECT_EQ(17, Record(row).amount);
  EXPECT_FLOAT_EQ(0, Age(row));
  EXPECT_TRUE(FrameIsShown(count));
  EXPECT_EQ(std::wstring(TextEncodeF(GM_DMG_TEXT_COUNT, TEXT_PARAM_NUM1, 2u, 0)), Coded(count));
  // The icon is made anew: it pops in again, in its place.
  EXPECT_FALSE(FrameIsValid(icon));
  ASSERT_TRUE(FrameGetChild(row, GM_DMG_ROW_ICON));
  MathRect placed;
  FrameGetRect(&placed, FrameGetChild(row, GM_DMG_ROW_ICON));
  EXPECT_FLOAT_EQ(32, placed.x1 - placed.x0);
  EXPECT_FLOAT_EQ(32, placed.y1 - placed.y0);

  EXPECT_EQ((std::vector<uint32_t>{5, 5}), S().icons);
  EXPECT_EQ((std::vector<uint32_t>{5, 5}), S().guide);

  // Sums saturate.
  Hit(std::numeric_limits<int32_t>::max(), 5);
  EXPECT_EQ(std::numeric_limits<int32_t>::max(), Record(row).amount);
  EXPECT_EQ(std::wstring(TextEncodeF(GM_DMG_TEXT_COUNT, TEXT_PARAM_NUM1, 3u, 0)), Coded(count));
}

TEST_F(GmDmgMonitorTest, EmptiedRowIsReusedBeforeANewOne) {
  Place(0, 4);
  Hit(1, 5);
  Hit(1, 9);
  Hit(1, 9);
  const FrameId second = Rows()[1];
  // Faded out: emptied on its next frame.
  FrameSetOpacity(second, 0.04f);
  Render(second, 0);
  EXPECT_EQ((SkillRows{{0, 5}, {1, 0}}), Skills());
  Hit(3, 12);
  EXPECT_EQ((SkillRows{{0, 5}, {1, 12}}), Skills());
  EXPECT_EQ(3, Record(second).amount);
  EXPECT_FLOAT_EQ(1, FrameGetOpacity(second));
  // Reset: the count of the earlier skill is gone.
  EXPECT_FALSE(FrameIsShown(FrameGetChild(second, GM_DMG_ROW_COUNT)));
}

TEST_F(GmDmgMonitorTest, FullPaneTakesOverTheOldestRowAndAShrinkTrims) {
  // No row before the first arrange: the hit is dropped.
  Hit(1, 5);
  EXPECT_TRUE(Rows().empty());

  Place(0, 2);
  Hit(1, 5);
  Hit(1, 6);
  ASSERT_EQ((SkillRows{{0, 5}, {1, 6}}), Skills());
  // Equal ages: the earlier row.
  Hit(1, 7);
  EXPECT_EQ((SkillRows{{0, 7}, {1, 6}}), Skills());
  Render(Rows()[1], 2);
  Hit(1, 8);
  EXPECT_EQ((SkillRows{{0, 7}, {1, 8}}), Skills());

  Place(0, 5);
  for (int32_t skill : {20, 21, 22})
    Hit(1, skill);
  ASSERT_EQ(5u, Rows().size());
  Place(0, 2);
  EXPECT_EQ((SkillRows{{0, 7}, {1, 8}, {2, 20}}), Skills());
  // The next codes are new ones.
  Place(0, 4);
  Hit(1, 30);
  EXPECT_EQ((SkillRows{{0, 7}, {1, 8}, {2, 20}, {5, 30}}), Skills());
}

TEST_F(GmDmgMonitorTest, RowsFadeOnlyWhileThePlayerLivesAndTheIconIsNotHovered) {
  Place(0, 3);
  Hit(1, 5);
  const FrameId row = Rows()[0];
  // Dead and not observing: no fade, not emptied.
  S().healthFlags = 0x10;
  Render(row, 6);
  FrameSetOpacity(row, 0.01f);
  Render(row, 0);
  EXPECT_EQ(5, Record(row).skill);
  EXPECT_FLOAT_EQ(6, Age(row));
  // The icon under the mouse: the same.
  S().healthFlags = 0;
  S().hover       = FrameGetChild(row, GM_DMG_ROW_ICON);
  Render(row, 0);
  EXPECT_EQ(5, Record(row).skill);
  // An observer fades them although the character is dead.
  S().hover       = 0;
  S().healthFlags = 0x10;
  S().observer    = true;
  Render(row, 0);
  EXPECT_EQ(0, Record(row).skill);

  // No controlled character, or none the character view knows: alive.
  for (int variant = 0; variant < 2; ++variant) {
    S()          = State();
    S().healthFlags = 0x10;
    if (variant == 0)
      S().controlled = 0;
    else
      S().hasRecord = false;
    Hit(1, 40 + variant);
    const FrameId r = Rows()[0];
    ASSERT_EQ(40 + variant, Record(r).skill);
    FrameSetOpacity(r, 0.01f);
    Render(r, 0);
    EXPECT_EQ(0, Record(r).skill) << variant;
  }
}

// A fresh row stays until 4.75 s, then fades out over 0.25 s on the frame
// system's clock and is emptied.
TEST_F(GmDmgMonitorTest, OldRowFadesOutAndEmpties) {
  Place(0, 3);
  Hit(1, 5);
  const FrameId row = Rows()[0];
  Render(row, 4.75f);
  IFrame::ContentStep(0.1f);
  EXPECT_FLOAT_EQ(1, FrameGetOpacity(row));
  EXPECT_EQ(5, Record(row).skill);
  Render(row, 0.01f);
  IFrame::ContentStep(0.125f);
  EXPECT_NEAR(0.5f, FrameGetOpacity(row), 1e-4);
  Render(row, 0.125f);
  EXPECT_EQ(5, Record(row).skill);
  for (int i = 0; i < 3; ++i) {
    IFrame::ContentStep(0.05f);
    Render(row, 0.05f);
  }
  EXPECT_LT(FrameGetOpacity(row), 0.05f);
  EXPECT_EQ(0, Record(row).skill);
}

TEST_F(GmDmgMonitorTest, RowsBeyondThreeQuartersOfTheScreenAreMirrored) {
  // The root's width: a row 300 wide is mirrored beyond 0.75 of it.
  FrameLayoutPass();
  FramePoint root = {0, 0};
  FrameGetMetrics(0, nullptr, &root, nullptr, nullptr);
  const float edge = 0.75f * root.x - 300;
  ASSERT_GT(root.x, 600);
  struct {
    float x;
    bool  right;
  } cases[] = {{0, false}, {edge - 1, false}, {edge, false}, {edge + 1, true}, {root.x - 300, true}};
  for (const auto& c : cases) {
    Place(c.x, 2);
    Hit(1, 5);
    const FrameId row = Rows()[0];
    FrameLayoutPass();
    const MathRect icon = Within(row, FrameGetChild(row, GM_DMG_ROW_ICON));
    const MathRect count = Within(row, FrameGetChild(row, GM_DMG_ROW_COUNT));
    const float h = FrameGetFontHeight(row) * 0.5f;
    if (c.right) {
      EXPECT_FLOAT_EQ(300, icon.x1) << c.x;
      EXPECT_FLOAT_EQ(300 - h - 32, count.x1) << c.x;
    } else {
      EXPECT_FLOAT_EQ(0, icon.x0) << c.x;
      EXPECT_FLOAT_EQ(h + 32, count.x0) << c.x;
    }
    EXPECT_FLOAT_EQ(32, icon.x1 - icon.x0);
    EXPECT_FLOAT_EQ(m_rowH, icon.y1) << "icon at the top";
    EXPECT_FLOAT_EQ(25, count.x1 - count.x0);
    // The name shows while 100 units are left for it.
    EXPECT_TRUE(FrameIsShown(FrameGetChild(row, GM_DMG_ROW_NAME)));
    FrameDestroy(m_pane);
    m_pane = FrameCreate(m_root, 0, 14, GmDamageMonitorProc, 0, nullptr);
  }
  Place(0, 2, 150);
  Hit(1, 5);
  EXPECT_FALSE(FrameIsShown(FrameGetChild(Rows()[0], GM_DMG_ROW_NAME)));
}

// Hits of no skill or a skill beyond the table: nothing, the latter logged.
TEST_F(GmDmgMonitorTest, HitsOfUnknownSkillsAreRefused) {
  Place(0, 3);
  for (int32_t skill : {0, (int32_t)SKILLS, (int32_t)SKILLS + 100, -3})
    Hit(10, skill);
  EXPECT_TRUE(Rows().empty());
  EXPECT_TRUE(S().guide.empty());
  EXPECT_TRUE(Logged("skill 3433 beyond the skill table"));
  EXPECT_TRUE(Logged("skill -3 beyond the skill table"));
  // A row told to show such a skill keeps what it shows.
  Hit(10, 5);
  GmDmgRecord bad = {1, (int32_t)SKILLS};
  FrameSendMessage(Rows()[0], GM_DMG_ROW_MSG_SHOW, &bad, nullptr);
  EXPECT_EQ(5, Record(Rows()[0]).skill);
}

// The icon's pop keys against testdata/gen_dmgmonitor.py, and the floater
// drawn from them: at 8 units at once, 48 after 0.05 s, 32 from 0.15 s on.
TEST_F(GmDmgMonitorTest, IconPopKeys) {
  const GmTrackKey *     alpha, *scale;
  const GmTrackPointKey* position;
  uint32_t               na, np, ns;
  GmDmgIconTracks(&alpha, &na, &position, &np, &scale, &ns);
  GmTrack track;
  GmTrackLoad(&track, scale, ns);
  const float scaleKeys[][2] = {DMG_POP_SCALE_KEYS};
  ASSERT_EQ(sizeof(scaleKeys) / sizeof(scaleKeys[0]), track.count);
  for (uint32_t i = 0; i < track.count; ++i) {
    EXPECT_NEAR(scaleKeys[i][0], track.times[i], 1e-5) << i;
    EXPECT_FLOAT_EQ(scaleKeys[i][1], track.values[i][0]) << i;
  }
  GmTrackLoadPoints(&track, position, np);
  const float positionKeys[][2] = {DMG_POP_POSITION_KEYS};
  ASSERT_EQ(sizeof(positionKeys) / sizeof(positionKeys[0]), track.count);
  for (uint32_t i = 0; i < track.count; ++i) {
    EXPECT_NEAR(positionKeys[i][0], track.times[i], 1e-5) << i;
    EXPECT_FLOAT_EQ(positionKeys[i][1], track.values[i][0]) << i;
    EXPECT_FLOAT_EQ(positionKeys[i][1], track.values[i][1]) << i;
  }
  EXPECT_NEAR(2.25f, GmTrackDuration(track), 1e-5);
  ASSERT_EQ(1u, na);
  EXPECT_EQ(GM_TRACK_STEP, alpha[0].type);
  EXPECT_FLOAT_EQ(1, alpha[0].value);
  EXPECT_EQ(GM_TRACK_STEP, scale[0].type);
  EXPECT_EQ(GM_TRACK_EASE_IN, scale[1].type);
}

}  // namespace
