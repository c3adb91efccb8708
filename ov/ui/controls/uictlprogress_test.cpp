// Progress bar skins: fill strips, animations (pulse, colour fades, flash
// spring), rate arrows, the stat bar's fill choice, cap and text width, and
// the elapsed-time registration. Expected values: gen_uictlprogress.py.
#include <cstdint>
#include <climits>
#include <cwchar>

#include "engine/controls/ctltest.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictlart.h"
#include "ov/ui/controls/uictlprogress.h"

// Runs the skins against recording doubles of the graphics and text systems: a test creates a bar,
// sends it control messages, moves time on with the elapsed-time broadcast and reads the models
// back from its content layers. Elapse alone shows what a skin changes on models it already has,
// while a Step is needed before a layer's set of models can be compared. Strip vertices, pulse
// alphas, spring levels and arrow corners come from the included tables. The last part checks the
// scroll bar skin through the images and art files its models use.
void IFrameBroadcast(uint32_t msgId, void* data, void* result);

namespace {

#include "ov/ui/controls/testdata/uictlprogress_expect.inc"

using ProgressTest = CtlFixture;

// Counts the elapsed-time broadcasts that reach a frame (put on top of it).
uint32_t s_elapsedSeen;
// The message still goes on to the procs below, so counting does not disturb the skin's own
// animation.
int CountElapsedProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_TIME_ELAPSED)
    ++s_elapsedSeen;
  return FrameCallNextProc(hdr, data, result);
}

// The first message argument carries the record by address, so it only has to live for the
// duration of the broadcast.
void Elapse(float seconds) {
  FrameElapsedRecord record = {seconds, seconds};
  IFrameBroadcast(FRAME_MSG_TIME_ELAPSED, &record, nullptr);
}

// Whether the frame hears the elapsed-time broadcast now.
bool HearsTime(FrameId frameId) {
  // The counter is shared by all frames carrying CountElapsedProc, so false means that none of
  // them heard the broadcast.
  s_elapsedSeen = 0;
  // The subclass stays on the frame after the call; adding it again on a second call would count
  // one broadcast twice.
  if (!FrameHasClass(frameId, CountElapsedProc))
    FrameSubclass(frameId, CountElapsedProc, 0);
  // Zero seconds asks the question without moving a fade or a spring forward, so a test may call
  // this in the middle of an animation.
  Elapse(0);
  return s_elapsedSeen != 0;
}

// A vertex is five floats, x, y, z, u and v, so index 5 is the second vertex's x, 10 the third's x
// and 11 the third's y. A missing part throws instead of reading past the list.
std::vector<float> Vertices(HGrModel model, unsigned part = 0) {
  return GrDouble::Geoset(GrDouble::Model(model).geosets.at(part)).vertices;
}

unsigned s_colourLogs;
// Matches on a piece of the text, so unrelated log lines written while the sink is registered do
// not count.
void CountColourLogs(int, const wchar_t* text) {
  if (wcsstr(text, L"team colour"))
    ++s_colourLogs;
}

CIGrTexture* TextureOf(HGrMaterial material) { return GrDouble::Material(material).textures.at(0); }

class SkinTest : public ProgressTest {
 protected:
  // Starts at value 40 and ends with a Step, so the caller can read the layers at once.
  FrameId Bar(FrameProc proc, uint32_t styles = 0, FramePoint size = {124, 18}) {
    FrameId bar = FrameCreate(Parent(), styles, 1, proc, 0, nullptr);
    FrameSetRectOrigin(bar, FramePoint{10, 10}, size);
    CtlSendValue(bar, CTL_PROGRESS_MSG_SET_CURRENT, 40);
    Step();
    return bar;
  }
};

TEST_F(ProgressTest, FillStripsMatchTheScript) {
  const uint32_t white = 0xFFFFFFFF;
  // One material serves all the cases and is released after the last model that uses it.
  HGrMaterial    material = GrBuildSpriteColored(&white, 0x3E0, 0);
  for (const ExpectFill& c : kExpectFills) {
    // The table keeps the source as eight floats in the order of UiCtlFillSource: the texture
    // rectangle, width and height, then the head's start and end columns.
    const float*    s      = c.source;
    UiCtlFillSource source = {material, s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7]};
    HGrModel        model  = UiCtlProgressBuildFill(c.rect, source, c.current, c.maximum);
    const GrDouble::GeosetInfo& g = GrDouble::Geoset(GrDouble::Model(model).geosets.at(0));
    EXPECT_EQ(g.vertexFormat, 0x101u) << c.name;
    EXPECT_EQ(GrDouble::Model(model).sortKey, 6u) << c.name;
    // This has to stop the test on a mismatch, since the loop below indexes the recorded vertices
    // by the expected count.
    ASSERT_EQ(g.vertices.size(), c.vertexCount * 5) << c.name;
    for (unsigned i = 0; i < c.vertexCount * 5; ++i)
      EXPECT_FLOAT_EQ(g.vertices[i], c.vertices[i / 5][i % 5]) << c.name << " " << i;
    EXPECT_EQ(g.indices, std::vector<uint16_t>(c.indices, c.indices + c.indexCount)) << c.name;
    HandleRelease(model);
  }
  // The placeholder splits magenta from purple at the clamped fraction.
  for (uint32_t current : {25u, 400u}) {
    // 25 of 100 splits the 200 wide bar at 50. 400 of 100 is clamped and splits at 200, which
    // leaves the right quad with no width but still present as the second geoset.
    HGrModel model = UiCtlProgressPlaceholderFill(MathRect{0, 0, 200, 10}, current, 100);
    ASSERT_EQ(GrDouble::Model(model).geosets.size(), 2u);
    std::vector<float> left = Vertices(model, 0), right = Vertices(model, 1);
    float split = current > 100 ? 200 : 50;
    EXPECT_EQ(left[0], 0);
    EXPECT_EQ(left[10], split);
    EXPECT_EQ(right[0], split);
    EXPECT_EQ(right[10], 200);
    HandleRelease(model);
  }
  HandleRelease(material);
}

TEST_F(ProgressTest, EaseAndColourFades) {
  // With c = 1 - a / b, equal arguments give c = 0 and a = 0 gives c = 1. A zero b has to give 1
  // without a division.
  EXPECT_EQ(UiCtlProgressSmooth(0.3f, 0.3f), 0.0f);
  EXPECT_EQ(UiCtlProgressSmooth(0, 0.3f), 1.0f);
  EXPECT_EQ(UiCtlProgressSmooth(5, 0), 1.0f);
  EXPECT_EQ(UiCtlProgressBlendColor(0.5f, 0xFFFFFFFF, 0xFFFF0000), 0xFFFFFFFFu);
  EXPECT_EQ(UiCtlProgressBlendColor(0, 0xFFFFFFFF, 0xFFFF0000), 0xFFFF0000u);
  // Half of the 0.5 s remains, so the ease is 3 x 0.25 - 2 x 0.125 = 0.5. Green and blue fall from
  // 255 to 127.5, expected as 0x7F, so the fraction is cut off.
  EXPECT_EQ(UiCtlProgressBlendColor(0.25f, 0xFFFFFFFF, 0xFFFF0000), 0xFFFF7F7Fu);
}

TEST_F(SkinTest, ActionPulseRisesToItsPeakAndEnds) {
  FrameId bar = Bar(UiCtlProgressActionProc);
  EXPECT_FALSE(HearsTime(bar));
  FrameSendMessage(bar, UI_CTL_PROGRESS_ACTION_MSG_PULSE_1, nullptr, nullptr);
  Step();
  ASSERT_EQ(Layer(bar, UI_CTL_PROGRESS_LAYER_STATUS).Count(), 1u);
  std::vector<int> alphas;
  // The layer is fetched again after each Step because the pulse model goes away at the end; -1
  // marks a step without one, which an alpha of 0 could not.
  for (unsigned i = 0; i < std::size(kExpectPulse); ++i) {
    Elapse(0.05f);
    Step();
    CArray<HGrModel>& pulse = Layer(bar, UI_CTL_PROGRESS_LAYER_STATUS);
    alphas.push_back(pulse.Count() ? GrDouble::Model(pulse[0]).alpha : -1);
  }
  EXPECT_EQ(alphas, std::vector<int>(std::begin(kExpectPulse), std::end(kExpectPulse)));
  // The first of the largest alphas sits at index 3, the fourth step of 0.05 s.
  EXPECT_EQ(std::max_element(alphas.begin(), alphas.end()) - alphas.begin(), 3);  // 0.2 s
  EXPECT_FALSE(HearsTime(bar));
}

TEST_F(SkinTest, ActionSkinsCrossFadeOnlyBetweenArts) {
  FrameId bar = Bar(UiCtlProgressActionProc);
  FrameSendMessage(bar, UI_CTL_PROGRESS_ACTION_MSG_SET_SKIN, (void*)0, nullptr);
  Step();
  EXPECT_EQ(Layer(bar, UI_CTL_PROGRESS_LAYER_OVERLAY).Count(), 0u);  // from no art: at once
  EXPECT_FALSE(HearsTime(bar));
  FrameSendMessage(bar, UI_CTL_PROGRESS_ACTION_MSG_SET_SKIN, (void*)2, nullptr);
  // The overlay holds the art being left, fill 0, at full alpha over the new skin's fill.
  Step();
  ASSERT_EQ(Layer(bar, UI_CTL_PROGRESS_LAYER_OVERLAY).Count(), 1u);
  HGrModel fade = Layer(bar, UI_CTL_PROGRESS_LAYER_OVERLAY)[0];
  EXPECT_EQ(GrDouble::Model(fade).alpha, 255);
  EXPECT_EQ(TextureOf(GrDouble::Model(fade).materials[0]), TextureOf(UiCtlProgressActionFill(0)->material));
  EXPECT_TRUE(HearsTime(bar));
  Elapse(0.15f);
  // Read through the handle taken before the broadcast and without a Step, so the fade must change
  // the alpha of the existing model.
  EXPECT_EQ(GrDouble::Model(fade).alpha, 128);  // 255 x (1 - ease(0.15, 0.3)), rounded
  // This completes the 0.3 s. The Step then rebuilds the layer, after which the old fade handle is
  // no longer used.
  Elapse(0.15f);
  Step();
  EXPECT_EQ(Layer(bar, UI_CTL_PROGRESS_LAYER_OVERLAY).Count(), 0u);
  EXPECT_FALSE(HearsTime(bar));
}

TEST_F(SkinTest, VerticalBarsAreBuiltTurnedAndTurnedBack) {
  FrameId bar = Bar(UiCtlProgressActionProc, 0, {18, 124});  // client 10 x 120
  CtlSendValue(bar, CTL_PROGRESS_MSG_SET_CURRENT, 100);
  Step();
  // Layer 4 is the fill and layer 8 the border; both have to be turned back for the frame to show
  // an upright bar.
  for (uint32_t layer : {4u, 8u}) {
    HGrModel model = Layer(bar, layer)[0];
    std::vector<float> v = Vertices(model);
    // The recorded vertices are still those of the horizontal bar, so the model's own matrix must
    // be applied before they can be compared with the client rectangle.
    GrTransformLoadMatrix(GR_TRANSFORM_WORLD, GrDouble::Model(model).world);
    // The bounds start inside out, so the first point sets both ends.
    float lo[2] = {1e9f, 1e9f}, hi[2] = {-1e9f, -1e9f};
    for (size_t i = 0; i + 4 < v.size(); i += 5) {
      GrPoint3 p = {v[i], v[i + 1], v[i + 2]};
      GrTransformPoints(GR_TRANSFORM_WORLD, false, 1, &p);
      lo[0] = std::min(lo[0], p.x), lo[1] = std::min(lo[1], p.y);
      hi[0] = std::max(hi[0], p.x), hi[1] = std::max(hi[1], p.y);
    }
    // The world transform is shared state, so it is put back before anything else is built.
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    // The fill covers the client rectangle; the border stands out around it.
    float out = layer == 4 ? 0 : 4;
    // For the fill the tolerance is only 0.0001. For the border it is 4 around an edge 4 outside,
    // so its low edges may lie from -8 to 0 and its high edges from 10 to 18 and from 120 to 128.
    EXPECT_NEAR(lo[0], 0 - out, out + 1e-4f) << layer;
    EXPECT_NEAR(hi[0], 10 + out, out + 1e-4f) << layer;
    EXPECT_NEAR(lo[1], 0 - out, out + 1e-4f) << layer;
    EXPECT_NEAR(hi[1], 120 + out, out + 1e-4f) << layer;
  }
}

TEST_F(SkinTest, BorderedColourFadeAndFlashSpring) {
  FrameId bar = Bar(UiCtlProgressBorderProc);
  EXPECT_FALSE(HearsTime(bar));
  FrameSendMessage(bar, UI_CTL_PROGRESS_BORDER_MSG_SET_FILL_COLOR, (void*)(uintptr_t)0xFFFF0000u, nullptr);
  FrameSendMessage(bar, UI_CTL_PROGRESS_BORDER_MSG_SET_BORDER_COLOR, (void*)(uintptr_t)0xFF0000FFu, nullptr);
  // Half of the 0.5 s fade: the channels on their way from 255 to 0 stand at 0x7F, green and blue
  // in the fill, red and green in the border.
  Elapse(0.25f);
  // Both handles are taken once and read again after the next Elapse, so the fade has to recolour
  // these models in place.
  HGrModel fill = Layer(bar, UI_CTL_PROGRESS_LAYER_FILL)[0], border = Layer(bar, UI_CTL_PROGRESS_LAYER_TOP)[0];
  EXPECT_EQ(GrDouble::Model(fill).color, 0xFFFF7F7Fu);
  EXPECT_EQ(GrDouble::Model(border).color, 0xFF7F7FFFu);
  Elapse(0.25f);
  EXPECT_EQ(GrDouble::Model(fill).color, 0xFFFF0000u);
  EXPECT_FALSE(HearsTime(bar));
  // A rebuilt fill keeps the colour.
  CtlSendValue(bar, CTL_PROGRESS_MSG_SET_CURRENT, 70);
  Step();
  EXPECT_EQ(GrDouble::Model(Layer(bar, UI_CTL_PROGRESS_LAYER_FILL)[0]).color, 0xFFFF0000u);

  // The spring alone, then a flash bar on black, stepped at 60 a second.
  float level = 1, velocity = 0, lowest = 1, seen[3] = {};
  // 120 steps of 1/60 s make two seconds, sampled at 0.5, 1 and 2 s. The lowest level is kept as
  // well, to catch a swing past the target 0.
  for (int i = 1; i <= 120; ++i) {
    UiCtlProgressSpringStep(&level, &velocity, 0, 0.5f, 1.0f / 60);
    lowest = std::min(lowest, level);
    if (i == 30 || i == 60 || i == 120)
      seen[i == 30 ? 0 : i == 60 ? 1 : 2] = level;
  }
  for (int i = 0; i < 3; ++i)
    EXPECT_FLOAT_EQ(seen[i], kExpectFlash[i]) << i;
  EXPECT_FLOAT_EQ(lowest, kExpectFlashLowest);
  FrameId flash = Bar(UiCtlProgressFlashProc, 0, {100, 3});
  // On black a colour byte is just 255 times the level, so the low byte read below measures the
  // spring directly. Setting a colour starts no animation.
  CtlSendValue(flash, UI_CTL_PROGRESS_FLASH_MSG_SET_COLOR, 0xFF000000u);
  EXPECT_FALSE(HearsTime(flash));
  FrameSendMessage(flash, UI_CTL_PROGRESS_FLASH_MSG_FLASH, nullptr, nullptr);
  for (int i = 0; i < 30; ++i)
    Elapse(1.0f / 60);
  Step();
  HGrModel fore = Layer(flash, 1)[0];
  EXPECT_EQ(GrDouble::Model(fore).color & 0xFF, kExpectFlashByte30);
  // Bounded at ten seconds of bar time, so a spring that does not come to rest fails the check
  // below instead of hanging the test.
  for (int i = 0; i < 600 && HearsTime(flash); ++i)
    Elapse(1.0f / 60);
  EXPECT_FALSE(HearsTime(flash));  // at rest
  EXPECT_EQ(GrDouble::Model(fore).color, 0xFF000000u);
  // The foreground never gets narrower than 0.001 UI units.
  CtlSendValue(flash, CTL_PROGRESS_MSG_SET_CURRENT, 0);
  // No Step comes before this: the value change rescales the same foreground model at once, and
  // m[0][0] is its width.
  EXPECT_NEAR(GrDouble::Model(fore).world.m[0][0], 0.001f * FrameGetUiScale(), 1e-6f);
}

TEST_F(SkinTest, StatFillsCapAndArrows) {
  FrameId bar = Bar(UiCtlProgressStatProc);
  auto    fillTexture = [&](uint32_t layer) {
    return TextureOf(GrDouble::Model(Layer(bar, layer)[0]).materials.at(0));
  };
  // Skin 9 (the initial one): the placeholder's two quads.
  EXPECT_EQ(GrDouble::Model(Layer(bar, UI_CTL_PROGRESS_LAYER_FILL)[0]).geosets.size(), 2u);
  ASSERT_TRUE(LogSinkRegister(CountColourLogs));
  // Skin 5 with team colour 3 shows the tinted fill 10 + 3 = 13, and colour 8 leaves it its own
  // art, fill 5. Skins 7 and 8 show fills 8 and 9 because fill 7 is the cap's marker. Colour 12
  // must end up like 8.
  struct Case {
    uint32_t skin, color, fill;
  } cases[] = {{5, 3, 13}, {5, 8, 5}, {5, 0, 10}, {7, 8, 8}, {8, 8, 9}, {2, 8, 2}, {5, 12, 5}};
  for (const Case& c : cases) {
    CtlSendValue(bar, UI_CTL_PROGRESS_STAT_MSG_SET_SKIN, c.skin);
    CtlSendValue(bar, UI_CTL_PROGRESS_STAT_MSG_SET_COLOR, c.color);  // 12 from a server: none
    Step();
    const UiCtlFillSource* fill = UiCtlProgressStatFill(c.fill);
    ASSERT_TRUE(fill);
    EXPECT_EQ(fillTexture(UI_CTL_PROGRESS_LAYER_FILL), TextureOf(fill->material)) << c.skin << " " << c.color;
  }
  // Unknown team colours from the server are logged once.
  CtlSendValue(bar, UI_CTL_PROGRESS_STAT_MSG_SET_COLOR, 3);
  // The known colour 3 in between makes this a second change to an unknown one, which must not log
  // again.
  CtlSendValue(bar, UI_CTL_PROGRESS_STAT_MSG_SET_COLOR, 0xFFFFFFFF);
  LogSinkUnregister(CountColourLogs);
  EXPECT_EQ(s_colourLogs, 1u);
  CtlSendValue(bar, UI_CTL_PROGRESS_STAT_MSG_SET_SKIN, 9);
  Step();
  EXPECT_EQ(GrDouble::Model(Layer(bar, UI_CTL_PROGRESS_LAYER_FILL)[0]).geosets.size(), 2u);
  // One second of bar time lets the fades started above run out before the cap is tested.
  for (int i = 0; i < 20; ++i)
    Elapse(0.05f);

  // A cap below the maximum takes layer 5 from the cross-fade.
  CtlSendValue(bar, UI_CTL_PROGRESS_STAT_MSG_SET_SKIN, 0);
  Step();
  // 60 lies below the maximum, so the marker, fill 7, takes layer 5, while the skin change still
  // starts a cross-fade that keeps the clock registered.
  CtlSendValue(bar, UI_CTL_PROGRESS_STAT_MSG_SET_CAP, 60);
  CtlSendValue(bar, UI_CTL_PROGRESS_STAT_MSG_SET_SKIN, 1);
  Step();
  EXPECT_TRUE(HearsTime(bar));
  ASSERT_EQ(Layer(bar, UI_CTL_PROGRESS_LAYER_OVERLAY).Count(), 1u);
  EXPECT_EQ(fillTexture(UI_CTL_PROGRESS_LAYER_OVERLAY), TextureOf(UiCtlProgressStatFill(7)->material));
  // A cap equal to the maximum counts as none. No time has passed, so layer 5 goes back to the
  // fade still running, which shows the old skin's fill 0.
  CtlSendValue(bar, UI_CTL_PROGRESS_STAT_MSG_SET_CAP, 100);
  Step();
  EXPECT_EQ(fillTexture(UI_CTL_PROGRESS_LAYER_OVERLAY), TextureOf(UiCtlProgressStatFill(0)->material));
  Elapse(0.2f);
  Step();
  EXPECT_EQ(Layer(bar, UI_CTL_PROGRESS_LAYER_OVERLAY).Count(), 0u);
  EXPECT_FALSE(HearsTime(bar));
}

// Adds arrows over an inverted rectangle and no arrows over a sound one
// while the stat bar builds its top layer.
unsigned s_oddArrowModels;
int OddArrowsProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == CTL_PROGRESS_MSG_DRAW_BAR &&
      (static_cast<CtlProgressDrawData*>(data)->build->layers & (1u << UI_CTL_PROGRESS_LAYER_TOP))) {
    // A local list, so arrows added by mistake are counted here apart from those of the skin.
    CArray<HGrModel> models;
    UiCtlProgressAddRateArrows(hdr->frameId, UI_CTL_PROGRESS_LAYER_TOP, MathRect{50, 0, 10, 14}, 3, 14, 0, &models);
    UiCtlProgressAddRateArrows(hdr->frameId, UI_CTL_PROGRESS_LAYER_TOP, MathRect{0, 0, 100, 14}, 0, 14, 0, &models);
    // The rectangle and the count are good this time, and only the height of 0 has to stop the
    // arrows.
    UiCtlProgressAddRateArrows(hdr->frameId, UI_CTL_PROGRESS_LAYER_TOP, MathRect{0, 0, 100, 14}, 3, 0, 0, &models);
    s_oddArrowModels = models.Count();
  }
  return FrameCallNextProc(hdr, data, result);
}

TEST_F(SkinTest, NoArrowsForAnInvalidRectangleOrNoCount) {
  FrameId bar = Bar(UiCtlProgressStatProc);
  FrameSubclass(bar, OddArrowsProc, 0);
  // A start value that cannot come from the calls by chance: reading 0 afterwards proves that the
  // proc ran and added nothing.
  s_oddArrowModels = 99;
  // Marks the layer for rebuilding, without which the draw message would not carry its bit and the
  // proc would skip its calls.
  FrameInvalidateLayers(bar, 1u << UI_CTL_PROGRESS_LAYER_TOP);
  Step();
  EXPECT_EQ(s_oddArrowModels, 0u);
  EXPECT_EQ(Layer(bar, UI_CTL_PROGRESS_LAYER_TOP).Count(), 0u);
}

TEST_F(SkinTest, TheEngineRunKeepsTheClockPastTheSkinsFade) {
  FrameId bar = Bar(UiCtlProgressStatProc);
  CtlSendValue(bar, UI_CTL_PROGRESS_STAT_MSG_SET_SKIN, 0);
  float speed = 100;  // 40 to 100 in 0.6 s
  FrameSendMessage(bar, CTL_PROGRESS_MSG_SET_SPEED, &speed, nullptr);
  CtlSendValue(bar, UI_CTL_PROGRESS_STAT_MSG_SET_SKIN, 1);  // a 0.2 s cross-fade
  // 0.3 s at 100 a second takes the value from 40 to 70. The 0.2 s cross-fade is over by then, so
  // only the engine's run can keep the clock registered.
  for (int i = 0; i < 6; ++i)
    Elapse(0.05f);
  uint32_t current = 0;
  FrameSendMessage(bar, CTL_PROGRESS_MSG_GET_CURRENT, nullptr, &current);
  EXPECT_EQ(current, 70u);
  EXPECT_TRUE(HearsTime(bar));
  // 0.65 s in all, past the 0.6 s the run needs, so the value must stop at 100 and the clock must
  // be let go.
  for (int i = 0; i < 7; ++i)
    Elapse(0.05f);
  FrameSendMessage(bar, CTL_PROGRESS_MSG_GET_CURRENT, nullptr, &current);
  EXPECT_EQ(current, 100u);
  EXPECT_FALSE(HearsTime(bar));
}

TEST_F(SkinTest, RateArrows) {
  // Five falling arrows in a bar too short for them stop at the left edge.
  FrameId bar = Bar(UiCtlProgressStatProc, 0, {64, 18});
  // Checked first, so that a different pixel snap stops the test here and does not show up as
  // wrong arrow positions.
  ASSERT_EQ(FrameSnapToPixel(8.75f), 9.0f);
  // Going through intptr_t keeps the sign when the count is widened to the message's value.
  CtlSendValue(bar, UI_CTL_PROGRESS_STAT_MSG_SET_ARROWS, (uintptr_t)(intptr_t)-5);
  Step();
  CArray<HGrModel>& layer = Layer(bar, UI_CTL_PROGRESS_LAYER_TOP);
  ASSERT_EQ(layer.Count(), std::size(kExpectArrows));
  for (uint32_t i = 0; i < layer.Count(); ++i) {
    std::vector<float> v = Vertices(layer[i]);
    // In these quads the first vertex gives the left and top, the second the right edge and the
    // third the bottom edge.
    EXPECT_EQ((std::vector<float>{v[0], v[1], v[5], v[11]}),
              (std::vector<float>{kExpectArrows[i].x0, kExpectArrows[i].y0, kExpectArrows[i].x1, kExpectArrows[i].y1}))
        << i;
  }
  // The most negative count falls outside any bar: nothing, and no overflow.
  CtlSendValue(bar, UI_CTL_PROGRESS_STAT_MSG_SET_ARROWS, (uintptr_t)(intptr_t)INT_MIN);
  Step();
  EXPECT_EQ(Layer(bar, UI_CTL_PROGRESS_LAYER_TOP).Count(), 0u);

  // The widest text is kept: rising arrows stay put when the text shortens.
  FrameId text = Bar(UiCtlProgressStatProc, CTL_PROGRESS_STYLE_FRACTION, {300, 18});
  CtlSendValue(text, UI_CTL_PROGRESS_STAT_MSG_SET_ARROWS, 2);
  CtlSendValue(text, CTL_PROGRESS_MSG_SET_CURRENT, 100);
  Step();
  // Text and arrows share the top layer; a model without text is taken for an arrow and known by
  // its first x.
  auto arrowsAt = [&]() {
    std::vector<float> xs;
    for (HGrModel model : Layer(text, UI_CTL_PROGRESS_LAYER_TOP))
      if (GrDouble::Model(model).text.empty())
        xs.push_back(Vertices(model)[0]);
    return xs;
  };
  std::vector<float> wide = arrowsAt();
  ASSERT_EQ(wide.size(), 2u);
  // "5" is narrower than the "100" shown before, so arrows placed by the current text would move
  // inward here.
  CtlSendValue(text, CTL_PROGRESS_MSG_SET_CURRENT, 5);
  Step();
  EXPECT_EQ(arrowsAt(), wide);

  // A coded text reaches the stat bar's text layer once decoded.
  std::wstring coded = Coded(L"Health");
  // The bar still has its INT_MIN arrow count, so its top layer holds nothing but the decoded
  // text.
  FrameSendMessage(bar, CTL_PROGRESS_MSG_SET_CODED, coded.data(), nullptr);
  TextDouble::CompleteAll();
  Step();
  std::wstring shown;
  for (HGrModel model : Layer(bar, UI_CTL_PROGRESS_LAYER_TOP))
    shown += GrDouble::Model(model).text;
  EXPECT_EQ(shown, L"Health");
}

}  // namespace

namespace {

using ScrollSkinTest = CtlFixture;

// The image an image-list model shows: its left texture coordinate over
// the 64-wide arrow art, 16 per image.
int ArrowImage(HGrModel model) {
  std::vector<float> v = Vertices(model);
  // A left coordinate of 0.75 is column 48 of 64, which gives image 3.
  return (int)std::floor(v[3] * 64 / 16);
}

std::wstring ArtFile(HGrModel model) {
  return GrDouble::Texture(TextureOf(GrDouble::Model(model).materials.at(0))).file;
}

std::wstring ArtName(uint32_t fileId) {
  wchar_t name[3];
  FileIdToName(fileId, name);
  // The length is given, so only the two name characters are kept, whatever the third holds.
  return std::wstring(name, 2);
}

TEST_F(ScrollSkinTest, ArrowsTrackAndThumbPerLook) {
  for (uint32_t styles : {0u, (uint32_t)CTL_SCROLL_STYLE_HORIZONTAL}) {
    bool    alt = styles != 0;
    FrameId bar = FrameCreate(Parent(), styles, 0, UiCtlScrollProc, 0, nullptr);
    FrameSetRectOrigin(bar, FramePoint{0, 0}, alt ? FramePoint{200, 16} : FramePoint{16, 200});
    CtlScrollRange range = {0, 99};
    FrameSendMessage(bar, CTL_SCROLL_MSG_SET_RANGE, &range, nullptr);
    CtlSendValue(bar, CTL_SCROLL_MSG_SET_PAGE_SIZE, 10);
    Step();
    EXPECT_EQ(Measure(bar).x, alt ? 1000.0f : 16.0f);  // the arrow size gives the thickness
    CArray<HGrModel>& track = Layer(bar, 4);
    // The order matters below: the track first, then the start arrow with image 0 and the end
    // arrow with image 1.
    ASSERT_EQ(track.Count(), 3u);
    EXPECT_EQ(ArtFile(track[0]), ArtName(alt ? UI_CTL_ART_SCROLL_TRACK_ALT : UI_CTL_ART_SCROLL_TRACK));
    EXPECT_EQ(ArtFile(track[1]), ArtName(alt ? UI_CTL_ART_SCROLL_ARROWS_ALT : UI_CTL_ART_SCROLL_ARROWS));
    EXPECT_EQ((std::vector<int>{ArrowImage(track[1]), ArrowImage(track[2])}), (std::vector<int>{0, 1}));
    ASSERT_EQ(Layer(bar, 5).Count(), 1u);
    EXPECT_EQ(ArtFile(Layer(bar, 5)[0]), ArtName(alt ? UI_CTL_ART_SCROLL_THUMB_ALT : UI_CTL_ART_SCROLL_THUMB));
    // A pressed arrow shows its pressed image: 2 for the first, 3 for the second.
    Press(bar, alt ? FramePoint{195, 8} : FramePoint{8, 5});
    Step();
    uint32_t pressed = 0;
    FrameSendMessage(bar, CTL_SCROLL_MSG_GET_ELEMENT, nullptr, &pressed);
    // Either arrow is accepted. Element 1 is the end arrow and 2 the start arrow, and the expected
    // images below follow from the one reported.
    ASSERT_TRUE(pressed == 1 || pressed == 2);
    CArray<HGrModel>& now = Layer(bar, 4);
    EXPECT_EQ((std::vector<int>{ArrowImage(now[1]), ArrowImage(now[2])}),
              (std::vector<int>{pressed == 2 ? 2 : 0, pressed == 1 ? 3 : 1}));
    Release(bar, true, alt ? FramePoint{195, 8} : FramePoint{8, 5});
    // The next look begins with a new frame under the same child id.
    FrameDestroy(bar);
  }
}

}  // namespace
