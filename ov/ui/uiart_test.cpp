// The art helpers' geometry against testdata/gen_uiart.py, and the images
// the button procedures choose by state.
#include "ov/ui/uiart.h"

#include <cmath>
#include <functional>

#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "ov/ui/uitest.h"

namespace {

#include "ov/ui/testdata/uiart_expected.inc"

// Runs the art helpers inside real frames and compares what reaches the graphics double with
// generated tables. A test makes a frame, sets the shared drawer or the button state, and calls
// Step so that content is built; then it reads the layer's model back through its geoset, material
// and texture. The quad test needs no frame and inspects the returned geoset directly. Drawer and
// state are file-wide, so the fixture resets them before each test.
struct BarCase {
  float w, h;
  float vertices[8][5];
};
const BarCase kBars[] = {UI_ART_LOADING_BARS};

// A row has room for 9 floats, 3 for the position and 2 for each of at most 3 coordinate sets; a
// case with fewer sets uses only the front of each row.
struct QuadCase {
  float      w, h;
  uint32_t   sets;
  FramePoint origins[3], extents[3];
  float      vertices[4][9];
};
const QuadCase kQuads[] = {UI_ART_QUADS};

// An art of 0 means that nothing may be drawn; the drawn rectangle is then not read.
struct HighlightCase {
  MathRect rect;
  int      selected, highlighted;
  uint32_t art;
  MathRect drawn;
};
const HighlightCase kHighlights[] = {UI_ART_HIGHLIGHTS};

// The text in what also steers the test: "banner" and "panel" choose their own set-up, and
// anything else is treated as the marker.
struct FrameCase {
  const char* what;
  uint32_t    art;
  MathRect    rect;
};
const FrameCase kFrames[] = {UI_ART_FRAMES};

std::wstring ArtName(uint32_t fileId) {
  wchar_t name[3];
  FileIdToName(fileId, name);
  return name;
}

// What a test frame draws while its content is built.
std::function<void(FrameId, const FrameBuildRecord*)>& Drawer() {
  static std::function<void(FrameId, const FrameBuildRecord*)> drawer;
  return drawer;
}
int DrawProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // An empty std::function throws when called, so frames made without a drawer must skip it.
  if (hdr->msgId == FRAME_MSG_BUILD_CONTENT && Drawer())
    Drawer()(hdr->frameId, static_cast<const FrameBuildRecord*>(data));
  return FrameCallNextProc(hdr, data, result);
}

// Answers the button state queries 72 and 73 from the test.
uint32_t s_checked, s_pushed;
int StateProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == CTL_BTN_MSG_GET_CHECKED || hdr->msgId == CTL_BTN_MSG_GET_PUSHED) {
    *static_cast<uint32_t*>(result) = hdr->msgId == CTL_BTN_MSG_GET_CHECKED ? s_checked : s_pushed;
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}

class UiArtTest : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    // Drawers capture locals of their test by reference; one left over would refer to variables
    // that no longer exist.
    Drawer() = nullptr;
    s_checked = s_pushed = 0;
  }
  // The drawer is looked up when content is built, not here, so a test may set it after making the
  // frame as long as that comes before Step.
  FrameId Make(FrameProc proc, uint32_t styles = 0, FramePoint size = {300, 200}) {
    FrameId frame = FrameCreate(Parent(), styles, 1, proc, 0, nullptr);
    FrameSetRectOrigin(frame, FramePoint{10, 10}, size);
    return frame;
  }
  // The art file and the bounds of the one model of a layer.
  static std::pair<std::wstring, MathRect> ArtOf(FrameId frame, uint32_t layer) {
    CArray<HGrModel>& models = Layer(frame, layer);
    EXPECT_EQ(1u, models.Count());
    // EXPECT_EQ lets the test go on, so this return keeps models[0] from being read on an empty
    // layer.
    if (models.Count() != 1)
      return {L"", {}};
    GrDouble::ModelInfo& m = GrDouble::Model(models[0]);
    GrDouble::GeosetInfo& g = GrDouble::Geoset(m.geosets[0]);
    // The vertex size is in bytes and the array holds floats: position plus one coordinate set is
    // 20 bytes, hence a stride of 5.
    unsigned stride = GrFvfGetVertexSize(g.vertexFormat) / 4;
    // Starts inside out, so the first vertex replaces all four bounds.
    MathRect r = {1e9f, 1e9f, -1e9f, -1e9f};
    for (size_t i = 0; i + stride <= g.vertices.size(); i += stride) {
      r.x0 = std::min(r.x0, g.vertices[i]);
      r.y0 = std::min(r.y0, g.vertices[i + 1]);
      r.x1 = std::max(r.x1, g.vertices[i]);
      r.y1 = std::max(r.y1, g.vertices[i + 1]);
    }
    GrDouble::MaterialInfo& mat = GrDouble::Material(m.materials[0]);
    return {mat.textures.empty() ? L"" : GrDouble::Texture(mat.textures[0]).file, r};
  }
  // The texture origin of the one image model of layer 0.
  static FramePoint ImageOrigin(FrameId frame) {
    CArray<HGrModel>& models = Layer(frame, 0);
    EXPECT_EQ(1u, models.Count());
    GrDouble::GeosetInfo& g = GrDouble::Geoset(GrDouble::Model(models[0]).geosets[0]);
    FramePoint o = {1e9f, 1e9f};
    // Steps by 5 floats, so it fits only vertices with a position and one coordinate set; the
    // smallest u and v are the image's corner in its art.
    for (size_t i = 0; i + 5 <= g.vertices.size(); i += 5) {
      o.x = std::min(o.x, g.vertices[i + 3]);
      o.y = std::min(o.y, g.vertices[i + 4]);
    }
    return o;
  }
};

// Compares exactly, with no tolerance, unlike the checks of bar vertices and image origins.
void ExpectRect(const MathRect& expected, const MathRect& actual) {
  EXPECT_EQ(expected.x0, actual.x0);
  EXPECT_EQ(expected.y0, actual.y0);
  EXPECT_EQ(expected.x1, actual.x1);
  EXPECT_EQ(expected.y1, actual.y1);
}

TEST_F(UiArtTest, LoadingBarMirrorsItsEndsOverTheWidth) {
  for (const BarCase& c : kBars) {
    FrameId frame = Make(DrawProc, 0, FramePoint{c.w, c.h});
    Drawer() = [&](FrameId id, const FrameBuildRecord* b) {
      // Bit 2 stands for layer 2, the layer the bar is drawn on; drawing is allowed only while
      // that layer is being rebuilt.
      if (b->layers & 4)
        UiArtDrawLoadingBar(id, FramePoint{c.w, c.h}, 2);
    };
    Step();
    CArray<HGrModel>& models = Layer(frame, 2);
    ASSERT_EQ(1u, models.Count()) << c.w;
    GrDouble::ModelInfo&  m = GrDouble::Model(models[0]);
    GrDouble::GeosetInfo& g = GrDouble::Geoset(m.geosets[0]);
    EXPECT_EQ(GR_FVF_POSITION | GR_FVF_TEXCOORDS(1), g.vertexFormat);
    EXPECT_EQ((std::vector<uint16_t>{0, 2, 3, 0, 3, 1, 2, 4, 5, 2, 5, 3, 4, 6, 7, 4, 7, 5}), g.indices);
    // Eight vertices of five floats. This is an ASSERT because the loop below indexes all 40.
    ASSERT_EQ(40u, g.vertices.size());
    for (int v = 0; v < 8; ++v)
      for (int k = 0; k < 5; ++k)
        EXPECT_NEAR(c.vertices[v][k], g.vertices[v * 5 + k], 1e-5) << "width " << c.w << " vertex " << v;
    EXPECT_EQ(0u, m.transformSlot);
    GrDouble::MaterialInfo& mat = GrDouble::Material(m.materials[0]);
    EXPECT_EQ(992u, mat.materialFlags);
    ASSERT_EQ(1u, mat.textures.size());
    EXPECT_EQ(ArtName(205455), GrDouble::Texture(mat.textures[0]).file);
    // Only this bit is checked, so other flags on the texture do not fail the test.
    EXPECT_EQ(32u, GrDouble::Texture(mat.textures[0]).flags & 32);
    FrameDestroy(frame);
  }
}

TEST_F(UiArtTest, QuadCarriesEachCoordinateSet) {
  for (const QuadCase& c : kQuads) {
    HGrGeoset geoset = UiArtCreateQuad(FramePoint{c.w, c.h}, c.sets, c.extents, c.origins);
    ASSERT_TRUE(geoset);
    GrDouble::GeosetInfo& g = GrDouble::Geoset(geoset);
    EXPECT_EQ(GR_FVF_POSITION | GR_FVF_TEXCOORDS(c.sets), g.vertexFormat);
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2, 1, 3, 2}), g.indices);
    uint32_t stride = 3 + 2 * c.sets;
    // With 3 sets the stride is 9 and the quad has 36 floats.
    ASSERT_EQ(4 * stride, g.vertices.size());
    for (uint32_t v = 0; v < 4; ++v)
      for (uint32_t k = 0; k < stride; ++k)
        EXPECT_EQ(c.vertices[v][k], g.vertices[v * stride + k]) << "sets " << c.sets << " vertex " << v;
    // The geoset belongs to the caller, and no model has taken it over here.
    HandleRelease(geoset);
  }
}

TEST_F(UiArtTest, HighlightArtFollowsTheState) {
  for (const HighlightCase& c : kHighlights) {
    FrameId frame = Make(DrawProc);
    // Starts as true so that a case expecting no drawing also fails if the drawer never ran.
    bool    drawn = true;
    Drawer() = [&](FrameId id, const FrameBuildRecord* b) {
      // Bit 3 stands for layer 3, the layer passed to the helper.
      if (b->layers & 8)
        drawn = UiArtDrawHighlight(id, c.rect, 3, c.selected, c.highlighted, nullptr);
    };
    Step();
    EXPECT_EQ(c.art != 0, drawn);
    if (!c.art) {
      EXPECT_EQ(0u, Layer(frame, 3).Count());
    } else {
      auto [file, rect] = ArtOf(frame, 3);
      EXPECT_EQ(ArtName(c.art), file);
      ExpectRect(c.drawn, rect);
    }
    FrameDestroy(frame);
  }
}

TEST_F(UiArtTest, BannerPanelAndMarkerArt) {
  for (const FrameCase& c : kFrames) {
    std::string what = c.what;
    FrameId     frame;
    uint32_t    layer;
    if (what == "banner") {
      frame = Make(DrawProc);
      layer = 1;
      Drawer() = [](FrameId id, const FrameBuildRecord* b) {
        // The banner goes on layer 1, hence bit 1. It takes the client size from the build record
        // instead of a captured value.
        if (b->layers & 2)
          UiArtAddBanner(id, FramePoint{b->clientWidth, b->clientHeight}, 1);
      };
    } else {
      frame = Make(what == "panel" ? UiArtPanelProc : UiArtMarkerProc);
      // These must match the layers the two procedures draw on, since ArtOf expects exactly one
      // model there.
      layer = what == "panel" ? 0 : 4;
    }
    Step();
    auto [file, rect] = ArtOf(frame, layer);
    EXPECT_EQ(ArtName(c.art), file) << what;
    ExpectRect(c.rect, rect);
    FrameDestroy(frame);
  }
}

TEST_F(UiArtTest, PanelInsetsAndHitTest) {
  FrameId  frame = Make(UiArtPanelProc);
  MathRect insets;
  FrameGetInsets(&insets, frame);
  ExpectRect(MathRect{8, 14, 16, 10}, insets);
  // The procedure answers the hit test without writing a code, so the 1 set here must still be
  // there afterwards.
  uint32_t        code = 1;
  FrameHitTestMsg hit  = {{5, 5}, {300, 200}, &code};
  EXPECT_EQ(1, Send(frame, FRAME_MSG_HIT_TEST, &hit));
  EXPECT_EQ(1u, code);
}

// Title buttons: exit 0/1, restore 2/3, minimise 4/5, the second while
// pushed; the small button: 0 idle, 1 checked or pushed, 2 disabled.
TEST_F(UiArtTest, ButtonImagesFollowStyleAndState) {
  // Separate lists made from the same art, image size and count as the procedures' own, so that
  // equal indices give equal texture positions.
  HFrameImageList title = FrameImageListCreateFromArt(17, 7, 18, GrDims{21, 21}, GrDims{128, 32},
                                                      ArtName(143762).c_str(), 6);
  HFrameImageList small = FrameImageListCreateFromArt(19, 7, 0, GrDims{32, 16}, GrDims{64, 32},
                                                      ArtName(151338).c_str(), 3);
  auto expectImage = [](FrameId frame, HFrameImageList list, uint32_t index) {
    FramePoint dims, pos;
    HGrMaterial material = FrameImageListGetImage(list, index, &dims, &pos);
    // Each FrameImageListGetImage call hands back a material reference to release; only the
    // position is wanted.
    HandleRelease(material);
    FramePoint origin = ImageOrigin(frame);
    EXPECT_NEAR(pos.x, origin.x, 1e-6) << index;
    EXPECT_NEAR(pos.y, origin.y, 1e-6) << index;
  };
  // The images lie apart in their art, so an origin names one image.
  std::set<std::pair<float, float>> origins;
  for (uint32_t i = 0; i < 6; ++i) {
    FramePoint dims, pos;
    HandleRelease(FrameImageListGetImage(title, i, &dims, &pos));
    origins.insert({pos.x, pos.y});
  }
  // If two images shared a position, the origin check could pass with the wrong image.
  EXPECT_EQ(6u, origins.size());
  struct {
    uint32_t styles, pushed, image;
  } titles[] = {{0x20000, 0, 0}, {0x20000, 1, 1}, {0x1020000, 0, 2}, {0x1020000, 1, 3},
                {0x800000, 0, 4}, {0x800000, 1, 5}};
  for (auto& t : titles) {
    FrameId button = Make(UiArtTitleButtonProc, t.styles, FramePoint{21, 21});
    // The subclass answers the state queries in place of the button, so the test needs no mouse
    // input to make it pushed.
    FrameSubclass(button, StateProc, 0);
    s_pushed = t.pushed;
    Step();
    expectImage(button, title, t.image);
    FrameDestroy(button);
  }
  struct {
    bool     enabled;
    // The last row is disabled, checked and pushed at once, to show that disabled wins.
    uint32_t checked, pushed, image;
  } smalls[] = {{true, 0, 0, 0}, {true, 1, 0, 1}, {true, 0, 1, 1}, {false, 1, 1, 2}};
  for (auto& s : smalls) {
    FrameId button = Make(UiArtSmallButtonProc, 0, FramePoint{32, 16});
    FrameSubclass(button, StateProc, 0);
    FrameEnable(button, s.enabled);
    s_checked = s.checked;
    s_pushed  = s.pushed;
    Step();
    expectImage(button, small, s.image);
    EXPECT_EQ(32, Measure(button).x);
    EXPECT_EQ(16, Measure(button).y);
    FrameDestroy(button);
  }
  HandleRelease(title);
  HandleRelease(small);
}

}  // namespace
