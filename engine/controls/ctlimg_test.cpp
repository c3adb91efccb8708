// Image controls: stretch, cover and contain, point mapping, measuring and
// image-list references.
#include "engine/controls/ctltest.h"

namespace {

using ImgTest = CtlFixture;

struct Quad {
  MathRect rect;
  float    u0, v0, u1, v1;  // texture window, v0 at the top
};

// Reads the single quad back from content layer 5. A vertex is five floats with the position first
// and u, v at offsets 3 and 4, so index 15 starts the fourth vertex, the corner opposite the
// first. The first vertex is the lower corner, hence its v goes into v1 and that of the fourth,
// v[19], into v0.
Quad Drawn(FrameId frameId) {
  CArray<HGrModel>& layer = FrameGetRecord(frameId)->content.layers[5];
  // EXPECT_EQ records a failure and carries on, so the separate test below is what keeps layer[0]
  // from being read when the layer is empty.
  EXPECT_EQ(layer.Count(), 1u);
  if (layer.Count() != 1)
    return {};
  const std::vector<float>& v = GrDouble::Geoset(GrDouble::Model(layer[0]).geosets[0]).vertices;
  return {{v[0], v[1], v[15], v[16]}, v[3], v[19], v[18], v[4]};
}

// The answer starts at -1, -1, so a message that wrote nothing can't pass for the 0, 0 expected of
// an image without height.
FramePoint Map(FrameId img, uint32_t msg, FramePoint in) {
  CtlImgPointMap map = {in, {-1, -1}};
  FrameSendMessage(img, msg, &map, nullptr);
  return map.out;
}

TEST_F(ImgTest, StretchCoverAndContain) {
  uint32_t    white = 0xFFFFFFFF;
  HGrMaterial material = GrBuildSpriteColored(&white, 0x3E0, 0);
  // The picture is 200 x 100 and the frame 100 x 100. Contain halves it to 100 x 50, centred
  // between y = 25 and 75. Cover keeps the height, so half the width shows: u runs from 0.25 to
  // 0.75 centred, or 0 to 0.5 anchored. In the anchored case the image's centre therefore lies on
  // the frame's right edge, x = 100.
  CtlImgDescription desc = {material, 1, 1, 0, 0, 200, 100};
  struct Case {
    uint32_t style;
    MathRect quad;
    float    u0, u1;
    FramePoint centre;  // where (0.5, 0.5) maps
  } cases[] = {
      {0, {0, 0, 100, 100}, 0, 1, {50, 50}},
      {CTL_IMG_STYLE_CONTAIN, {0, 25, 100, 75}, 0, 1, {50, 50}},
      {CTL_IMG_STYLE_COVER_CENTERED, {0, 0, 100, 100}, 0.25f, 0.75f, {50, 50}},
      {CTL_IMG_STYLE_COVER_ANCHORED, {0, 0, 100, 100}, 0, 0.5f, {100, 50}},
  };
  for (const Case& c : cases) {
    FrameId img = FrameCreate(Parent(), c.style, 0, CtlImgProc, (uintptr_t)&desc, nullptr);
    FrameSetRectOrigin(img, FramePoint{0, 0}, FramePoint{100, 100});
    Step();
    Quad q = Drawn(img);
    EXPECT_FLOAT_EQ(q.rect.y0, c.quad.y0) << c.style;
    EXPECT_FLOAT_EQ(q.rect.y1, c.quad.y1) << c.style;
    EXPECT_FLOAT_EQ(q.rect.x1, c.quad.x1) << c.style;
    EXPECT_FLOAT_EQ(q.u0, c.u0) << c.style;
    EXPECT_FLOAT_EQ(q.u1, c.u1) << c.style;
    EXPECT_FLOAT_EQ(q.v0, 0) << c.style;
    EXPECT_FLOAT_EQ(q.v1, 1) << c.style;
    FramePoint p = Map(img, CTL_IMG_MSG_IMAGE_TO_FRAME, {0.5f, 0.5f});
    EXPECT_FLOAT_EQ(p.x, c.centre.x) << c.style;
    EXPECT_FLOAT_EQ(p.y, c.centre.y) << c.style;
    // Mapping back from the frame point must return the starting point in every style, including
    // the anchored one where it lies on the edge.
    FramePoint back = Map(img, CTL_IMG_MSG_FRAME_TO_IMAGE, p);
    EXPECT_FLOAT_EQ(back.x, 0.5f);
    EXPECT_FLOAT_EQ(back.y, 0.5f);
  }
  // No height, in the frame or the image: nothing drawn, points map to 0.
  for (uint32_t style : {0u, (uint32_t)CTL_IMG_STYLE_CONTAIN, (uint32_t)CTL_IMG_STYLE_COVER_CENTERED}) {
    CtlImgDescription flat = {material, 1, 1, 0, 0, 200, 0};
    FrameId           img = FrameCreate(Parent(), style, 0, CtlImgProc, (uintptr_t)&flat, nullptr);
    FrameSetRectOrigin(img, FramePoint{0, 0}, FramePoint{100, 100});
    Step();
    EXPECT_EQ(Layer(img, 5).Count(), 0u);
    // A frame with no height: the build is sent as the frame system would.
    FrameId low = FrameCreate(Parent(), style, 0, CtlImgProc, (uintptr_t)&desc, nullptr);
    FrameBuildRecord build = {0x20, 100, 0, {0, 0, 100, 0}, {0, 0, 100, 0}, 0, 0};
    Send(low, FRAME_MSG_BUILD_CONTENT, &build);
    FramePoint p = Map(low, CTL_IMG_MSG_FRAME_TO_IMAGE, {3, 3});
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
  }
  // Texture transforms go to stack 3 and the model's slots.
  CtlImgTextureTransform t = {2, {{1, 0, 0, 0.5f}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
  CtlImgTransforms       transforms = {1, &t};
  FrameId img = FrameCreate(Parent(), 0, 0, CtlImgProc, (uintptr_t)&desc, nullptr);
  FrameSetRectOrigin(img, FramePoint{0, 0}, FramePoint{10, 10});
  FrameSendMessage(img, CTL_IMG_MSG_SET_TRANSFORMS, &transforms, nullptr);
  // The whole log is compared, so it is emptied once the message is sent and before Step. The line
  // expected below is thus one written while the frame is stepped, not while the transforms are
  // set.
  CtlTesting::GrLog().clear();
  Step();
  EXPECT_EQ(CtlTesting::GrLog(),
            (std::vector<std::string>{"texture transform 2: 1 0 0 0.5 / 0 1 0 0 / 0 0 1 0"}));
  HandleClose(material);
}

TEST_F(ImgTest, MeasureKeepsTheAspect) {
  // No material is needed to measure. The tighter side sets the scale for both: 64 x 64 in a room
  // of 32 x 100 is halved to 32 x 32, and in 100 x 16 it is quartered to 16 x 16.
  CtlImgDescription desc = {nullptr, 1, 1, 0, 0, 64, 64};
  FrameId           img = FrameCreate(Parent(), 0, 0, CtlImgProc, (uintptr_t)&desc, nullptr);
  FramePoint        size = Measure(img, 32, 100);
  EXPECT_EQ(size.x, 32);
  EXPECT_EQ(size.y, 32);
  size = Measure(img, 100, 16);
  EXPECT_EQ(size.x, 16);
  EXPECT_EQ(size.y, 16);
}

TEST_F(ImgTest, ImageListReferences) {
  HFrameImageList list = FrameImageListCreate(0, 0, 0, GrDims{24, 16});
  CtlImageListImage image = {list, FrameImageListAllocImage(list)};
  FrameId ctl = FrameCreate(Parent(), 0, 0, CtlImageListProc, (uintptr_t)&image, nullptr);
  // The test gives up its own reference straight away, so everything after this works only if the
  // control holds one.
  HandleClose(list);
  FramePoint size = Measure(ctl);
  EXPECT_EQ(size.x, 24);
  EXPECT_EQ(size.y, 16);
  // The null handle makes a call that fills in nothing fail the ASSERT_TRUE. The handle returned
  // carries a reference that the caller has to close.
  CtlImageListImage out = {nullptr, 9};
  CtlImageListGetImage(ctl, &out);
  ASSERT_TRUE(out.imageList);
  EXPECT_EQ(out.index, image.index);
  HandleClose(out.imageList);
  // The control's own reference still draws.
  FrameSetRectOrigin(ctl, FramePoint{0, 0}, FramePoint{24, 16});
  Step();
  EXPECT_EQ(Layer(ctl, 5).Count(), 1u);
  // Presses reach the parent.
  Press(ctl);
  ASSERT_EQ(Notes().size(), 1u);
  EXPECT_EQ(Notes()[0].notifyId, (uint32_t)CTL_IMG_NOTIFY_PRESS);
}

}  // namespace
