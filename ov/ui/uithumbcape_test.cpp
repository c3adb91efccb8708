// The mission thumbnail and the guild cape control on the frame system's
// graphics and text doubles, with doubles of the download, the mission
// rows, the composite layer's cape textures and the own guild
// (testing/thumbcape_doubles.cpp).
#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "ov/const/const.h"
#include "ov/guild/guildcli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/testing/thumbcape_doubles.h"
#include "ov/ui/testing/uilogs.h"
#include "ov/ui/uimissionthumb.h"
#include "ov/ui/uitabard.h"
#include "ov/ui/uitest.h"

namespace {

namespace D = ThumbCapeDoubles;

bool Logged(const char* part) { return UiLogs::Count(part) > 0; }
unsigned Count(const char* prefix) {
  return (unsigned)std::count_if(D::Calls().begin(), D::Calls().end(),
                                 [&](const std::string& s) { return s.rfind(prefix, 0) == 0; });
}

// The x and y ranges of a model's first geoset ({x, y, z, u, v} vertices).
MathRect Extent(HGrModel model) {
  const std::vector<float>& v = GrDouble::Geoset(GrDouble::Model(model).geosets.at(0)).vertices;
  MathRect r = {1e9f, 1e9f, -1e9f, -1e9f};
  for (size_t i = 0; i + 4 < v.size(); i += 5) {
    r.x0 = std::min(r.x0, v[i]);
    r.y0 = std::min(r.y0, v[i + 1]);
    r.x1 = std::max(r.x1, v[i]);
    r.y1 = std::max(r.y1, v[i + 1]);
  }
  return r;
}

class ThumbCapeTest : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    D::Reset();
    UiLogs::Start();
    m_parent = Parent();
  }
  void TearDown() override {
    FrameDestroy(m_parent);
    EXPECT_EQ(0u, UiTabardRecordCount());  // no control left holds a cape
    UiLogs::Stop();
    UiFixture::TearDown();
  }
  FrameId Cape(uint32_t styles, const UiTabardRequest* request, FramePoint size = {100, 100}) {
    FrameId cape = FrameCreate(m_parent, styles, m_next++, UiTabardProc, (uintptr_t)request, nullptr);
    FrameSetRectOrigin(cape, FramePoint{0, 0}, size);
    return cape;
  }
  static void Set(FrameId cape, uint32_t color, const ConstTabard* design) {
    UiTabardRequest request = {color, design};
    FrameSendMessage(cape, UI_TABARD_MSG_SET, &request, nullptr);
  }
  FrameId Thumb(uint32_t styles, uintptr_t mission) {
    FrameId thumb = FrameCreate(m_parent, styles, m_next++, UiMissionThumbProc, mission, nullptr);
    FrameSetRectOrigin(thumb, FramePoint{0, 0}, FramePoint{64, 64});
    return thumb;
  }
  // The material the thumbnail's picture draws with, after a content pass.
  static HGrMaterial Picture(FrameId thumb) {
    Step();
    CArray<HGrModel>& layer = Layer(FrameGetChild(thumb, UI_THUMB_CHILD_PICTURE), 5);
    return layer.Count() ? GrDouble::Model(layer[0]).materials.at(0) : nullptr;
  }

  FrameId     m_parent = 0;
  int32_t     m_next   = 1;
  ConstTabard m_a      = {0x12, 0xFF, 0, 8, 31, 173, 13};
  ConstTabard m_b      = {0x13, 0xFF, 0, 8, 31, 173, 13};
};

// ---------------------------------------------------------------------------
// Guild cape

TEST(UiTabardTables, MeasureKeepsHalfWidthAtMost64) {
  struct Case {
    float aw, ah, w, h;
  } const kCases[] = {
      {100, 100, 50, 100}, {200, 300, 64, 128}, {30, 200, 30, 60}, {100, 50, 25, 50}, {64, 128, 64, 128},
      {0, 0, 0, 0},        {10, 0, 0, 0},
  };
  for (const Case& c : kCases) {
    FramePoint size = UiTabardMeasure(c.aw, c.ah);
    EXPECT_FLOAT_EQ(c.w, size.x) << c.aw << " x " << c.ah;
    EXPECT_FLOAT_EQ(c.h, size.y) << c.aw << " x " << c.ah;
  }
}

TEST_F(ThumbCapeTest, EqualCapesShareOneRecordAndOneMaterial) {
  UiTabardRequest a = {0, &m_a}, b = {0, &m_b};
  FrameId one = Cape(0, &a), two = Cape(0, &a), other = Cape(0, &b);
  FrameId full = Cape(UI_TABARD_STYLE_FULL_RES, &a), layered = Cape(UI_TABARD_STYLE_SECOND_LAYER, &a);
  const uint32_t id = UiTabardGetId(one);
  EXPECT_EQ(id, UiTabardGetId(two));
  EXPECT_EQ(2u, UiTabardRefCount(id));
  // Another design and each of the styles 0x2000 and 0x4000 have records of their own.
  std::vector<uint32_t> ids = {id, UiTabardGetId(other), UiTabardGetId(full), UiTabardGetId(layered)};
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids.end(), std::unique(ids.begin(), ids.end()));
  EXPECT_EQ(4u, UiTabardRecordCount());
  HGrMaterial m1 = UiTabardRender(one), m2 = UiTabardRender(two);
  EXPECT_EQ(GrDouble::Material(m1).textures, GrDouble::Material(m2).textures);
  EXPECT_EQ(1u, Count("create"));  // rendered once for both
  HandleRelease(m1);
  HandleRelease(m2);
  FrameDestroy(one);
  EXPECT_EQ(1u, UiTabardRefCount(id));
  FrameDestroy(two);
  EXPECT_EQ(0u, UiTabardRefCount(id));
  EXPECT_EQ(3u, UiTabardRecordCount());
  // The freed id comes back first.
  FrameId again = Cape(0, &b);  // shares "other"
  UiTabardRequest colour = {7, nullptr};
  FrameId fresh = Cape(0, &colour);
  EXPECT_EQ(UiTabardGetId(other), UiTabardGetId(again));
  EXPECT_EQ(id, UiTabardGetId(fresh));
}

TEST_F(ThumbCapeTest, ReplacingWithTheSameCapeKeepsItsRecord) {
  UiTabardRequest a = {0, &m_a};
  FrameId cape = Cape(0, &a);
  const uint32_t id = UiTabardGetId(cape);
  HandleRelease(UiTabardRender(cape));
  Set(cape, 0, &m_a);  // acquired before the old reference goes
  EXPECT_EQ(id, UiTabardGetId(cape));
  EXPECT_EQ(1u, UiTabardRefCount(id));
  HandleRelease(UiTabardRender(cape));
  EXPECT_EQ(1u, Count("create"));
  Set(cape, 0, &m_b);
  EXPECT_EQ(1u, UiTabardRecordCount());
  EXPECT_NE(id, UiTabardGetId(cape));  // the old record was still held when the new one was made
  EXPECT_EQ(0u, UiTabardRefCount(id));
}

TEST_F(ThumbCapeTest, ContentIsCentredHalfWidthAndRenderedAsDescribed) {
  UiTabardRequest design = {0, &m_a}, colour = {9, nullptr};
  FrameId cape = Cape(0, &design);
  Step();
  CArray<HGrModel>& layer = Layer(cape, 5);
  ASSERT_EQ(1u, layer.Count());
  MathRect r = Extent(layer[0]);
  EXPECT_FLOAT_EQ(25, r.x0);
  EXPECT_FLOAT_EQ(75, r.x1);
  EXPECT_FLOAT_EQ(100, r.y1 - r.y0);
  const GrDouble::MaterialInfo& m = GrDouble::Material(GrDouble::Model(layer[0]).materials.at(0));
  EXPECT_EQ(992u, m.materialFlags);
  ASSERT_EQ(1u, m.textureOps.size());
  EXPECT_EQ(7u, m.textureOps[0]);
  EXPECT_EQ(128u, GrDouble::Texture(m.textures.at(0)).dims.width);
  EXPECT_EQ(64u, GrDouble::Texture(m.textures.at(0)).dims.height);
  EXPECT_EQ((std::vector<std::string>{"create 1 -> " + std::to_string(GrDouble::Texture(m.textures[0]).serial),
                                      "render " + std::to_string(GrDouble::Texture(m.textures[0]).serial) +
                                          " 1 18 0"}),
            D::Calls());
  // A wide frame: the cape takes the full height at half of it in width.
  FrameSetRectOrigin(cape, FramePoint{0, 0}, FramePoint{300, 40});
  Step();
  ASSERT_EQ(1u, Layer(cape, 5).Count());
  r = Extent(Layer(cape, 5)[0]);
  EXPECT_FLOAT_EQ(20, r.x1 - r.x0);
  EXPECT_FLOAT_EQ(140, r.x0);
  // A tall one: the full width at twice it in height.
  FrameSetRectOrigin(cape, FramePoint{0, 0}, FramePoint{40, 300});
  Step();
  r = Extent(Layer(cape, 5)[0]);
  EXPECT_FLOAT_EQ(40, r.x1 - r.x0);
  EXPECT_FLOAT_EQ(80, r.y1 - r.y0);
  // Full resolution, no design: the colour id alone.
  D::Calls().clear();
  FrameId full = Cape(UI_TABARD_STYLE_FULL_RES, &colour);
  HGrMaterial material = UiTabardRender(full);
  ASSERT_TRUE(material);
  EXPECT_EQ(256u, GrDouble::Texture(GrDouble::Material(material).textures.at(0)).dims.width);
  ASSERT_EQ(2u, D::Calls().size());
  EXPECT_EQ(" 0 none 9", D::Calls()[1].substr(D::Calls()[1].find(' ', 7)));
  HandleRelease(material);
  // The second layer: file 107270 over the cape, asked of the device also
  // while a frame's drawing is under way (as when content is rebuilt).
  FrameId layered = Cape(UI_TABARD_STYLE_SECOND_LAYER, &design);
  GrDeviceClear(GrDouble::Device(), 2, 0);
  material = UiTabardRender(layered);
  ASSERT_TRUE(material);
  const GrDouble::MaterialInfo& two = GrDouble::Material(material);
  ASSERT_EQ(2u, two.textures.size());
  wchar_t name[3];
  FileIdToName(107270, name);
  EXPECT_EQ(std::wstring(name), GrDouble::Texture(two.textures[1]).file);
  EXPECT_EQ(992u, two.materialFlags);
  HandleRelease(material);
}

TEST_F(ThumbCapeTest, ARequestWithNeitherColourNorDesignHoldsNothing) {
  UiTabardRequest none = {0, nullptr}, a = {0, &m_a};
  FrameId empty = Cape(0, &none), plain = Cape(0, nullptr), cape = Cape(0, &a);
  Step();
  EXPECT_EQ(0u, UiTabardGetId(empty));
  EXPECT_EQ(0u, UiTabardGetId(plain));
  EXPECT_EQ(0u, Layer(empty, 5).Count());
  EXPECT_EQ(nullptr, UiTabardRender(empty));
  EXPECT_EQ(1u, Layer(cape, 5).Count());
  // Replacing a cape with nothing releases it and clears the drawing.
  Set(cape, 0, nullptr);
  Step();
  EXPECT_EQ(0u, UiTabardGetId(cape));
  EXPECT_EQ(0u, UiTabardRecordCount());
  EXPECT_EQ(0u, Layer(cape, 5).Count());
  EXPECT_EQ(1u, Count("create"));
}

TEST_F(ThumbCapeTest, RefusedTexturesAndZeroSizesAreLoggedAndDrawNothing) {
  D::RefuseCapeTexture() = true;
  UiTabardRequest a = {0, &m_a}, b = {0, &m_b};
  FrameId cape = Cape(0, &a);
  Step();
  EXPECT_EQ(0u, Layer(cape, 5).Count());
  EXPECT_TRUE(Logged("could not be drawn"));
  EXPECT_EQ(nullptr, UiTabardRender(cape));
  EXPECT_EQ(1u, Count("create"));  // not tried again for the same record
  D::RefuseCapeTexture() = false;
  FrameId flat = Cape(0, &b);
  FrameBuildRecord build = {1u << 5, 100, 0, MathRect{0, 0, 100, 0}, MathRect{0, 0, 100, 0}, 0, 0};
  Send(flat, FRAME_MSG_BUILD_CONTENT, &build);
  EXPECT_TRUE(Logged("no room"));
  EXPECT_EQ(1u, Count("create"));  // nothing rendered for a cape without room
}

TEST_F(ThumbCapeTest, OwnGuildStyleFollowsTheGuildsTabard) {
  FrameId cape = Cape(UI_TABARD_STYLE_OWN_GUILD, nullptr);
  EXPECT_EQ(0u, UiTabardGetId(cape));
  FrameBroadcastMessage(UI_MSG_GUILD_UPDATE, nullptr, nullptr);
  EXPECT_EQ(0u, UiTabardGetId(cape));
  D::OwnTabard() = &m_a;
  FrameBroadcastMessage(UI_MSG_GUILD_UPDATE, nullptr, nullptr);
  const uint32_t id = UiTabardGetId(cape);
  ASSERT_NE(0u, id);
  UiTabardRequest a = {0, &m_a};
  FrameId same = Cape(UI_TABARD_STYLE_OWN_GUILD, &a);  // follows the guild, not the parameter
  EXPECT_EQ(id, UiTabardGetId(same));
  EXPECT_EQ(2u, UiTabardRefCount(id));
}

TEST(UiTabardDeathTest, ReleasingAnIdNotHeldIsFatal) {
  EXPECT_DEATH(UiTabardRelease(1), "m_idMgr.Validate\\(tabardId\\)");
}

// ---------------------------------------------------------------------------
// Mission thumbnail

TEST_F(ThumbCapeTest, ThumbnailShowsTheMissionsPicture) {
  FrameId thumb = Thumb(0, 5);
  EXPECT_EQ((std::vector<std::string>{"files 1 1005 16"}), D::Calls());
  HGrMaterial material = Picture(thumb);
  ASSERT_TRUE(material);
  const GrDouble::MaterialInfo& m = GrDouble::Material(material);
  EXPECT_EQ(992u, m.materialFlags);
  EXPECT_EQ(std::vector<unsigned>{7}, m.textureOps);
  EXPECT_EQ(std::vector<uint32_t>{402}, m.textureFlags);
  wchar_t name[3];
  FileIdToName(1005, name);
  EXPECT_EQ(std::wstring(name), GrDouble::Texture(m.textures.at(0)).file);
  // Children: the highlighted picture and the text line.
  EXPECT_TRUE(FrameHasClass(FrameGetChild(thumb, UI_THUMB_CHILD_PICTURE), UiCtlSelectionHighlightProc));
  EXPECT_NE(0u, FrameGetChild(thumb, UI_THUMB_CHILD_TEXT));
  FramePoint size = Measure(thumb, 300, 120);
  EXPECT_EQ(120, size.x);
  EXPECT_EQ(120, size.y);
  // Mission 0 and a control without parameter: file 164483.
  D::Calls().clear();
  Thumb(0, 0);
  EXPECT_EQ((std::vector<std::string>{"files 1 164483 16"}), D::Calls());
}

TEST_F(ThumbCapeTest, ThumbnailOfNoFileIsMagentaAndOutOfRangeShowsNothing) {
  D::SetMissionFile(12, 0);
  FrameId thumb = Thumb(UI_THUMB_STYLE_NO_HIGHLIGHT | UI_THUMB_STYLE_NO_TEXT, 12);
  EXPECT_TRUE(D::Calls().empty());  // nothing to download
  HGrMaterial material = Picture(thumb);
  ASSERT_TRUE(material);
  EXPECT_EQ(UI_THUMB_NONE_COLOR, GrDouble::Material(material).spriteColor);
  EXPECT_FALSE(FrameHasClass(FrameGetChild(thumb, UI_THUMB_CHILD_PICTURE), UiCtlSelectionHighlightProc));
  EXPECT_EQ(0u, FrameGetChild(thumb, UI_THUMB_CHILD_TEXT));
  // Server-fed ids at and past the table show nothing; no row is read.
  for (uintptr_t id : {(uintptr_t)MISSIONS, (uintptr_t)MISSIONS + 1, (uintptr_t)0xFFFFFFFF}) {
    CtlSendValue(thumb, UI_THUMB_MSG_SET_MISSION, id);
    EXPECT_EQ(nullptr, Picture(thumb)) << id;
  }
  EXPECT_TRUE(Logged("no mission"));
  EXPECT_TRUE(D::Calls().empty());
  CtlSendValue(thumb, UI_THUMB_MSG_SET_MISSION, 3);
  EXPECT_NE(nullptr, Picture(thumb));
  // Created with MISSIONS: nothing until message 70.
  FrameId later = Thumb(0, MISSIONS);
  EXPECT_EQ(nullptr, Picture(later));
  CtlSendValue(later, UI_THUMB_MSG_SET_MISSION, 0);
  EXPECT_NE(nullptr, Picture(later));
}

}  // namespace
