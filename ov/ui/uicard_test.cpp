// The card selector and the PvP or roleplaying page: the track maths against
// testdata/gen_cardtrack.py (numpy), the card mesh table, and both controls
// on the frame system's graphics and text doubles.
#include <cmath>
#include <string>
#include <vector>

#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "ov/ui/testing/pg2_doubles.h"
#include "ov/ui/uicardselect.h"
#include "ov/ui/uipvppage.h"
#include "ov/ui/uispring.h"
#include "ov/ui/uitest.h"

// The frame system's broadcast of its own messages.
void IFrameBroadcast(uint32_t msgId, void* data, void* result);

namespace {

#include "ov/ui/testdata/uicard_cases.inc"

// The field order has to match the rows of the mesh table included just below, which are
// brace-initialised into it. uicardselect.cpp declares the same struct for the same table, so a
// change to the table's columns has to be made in both places.
struct CardMeshVertex {
  float    x, y, z;
  uint32_t group;
  float    nx, ny, nz, u, v;
};
#include "ov/ui/uicardmesh.inc"

constexpr float kEps = 1e-5f;

// The row number and the label only go into the failure message, so a mismatch can be traced to
// its entry in the case table.
void ExpectPoint(const GrPoint3& want, const GrPoint3& got, const char* what, int row) {
  EXPECT_NEAR(want.x, got.x, kEps) << what << " " << row;
  EXPECT_NEAR(want.y, got.y, kEps) << what << " " << row;
  EXPECT_NEAR(want.z, got.z, kEps) << what << " " << row;
}

// Runs each generated table through the function it belongs to. The row counter restarts for the
// point cases, because their failures are reported by position in their own table.
TEST(UiCardTrack, PointsPositionsTangentsAndScrolling) {
  int row = 0;
  for (const TrackCase& c : kTrackCases) {
    float            width, fov;
    CArray<GrPoint3> points;
    UiCardTrackBuild(c.params, c.w, c.h, &width, &fov, &points);
    EXPECT_NEAR(c.width, width, kEps) << row;
    EXPECT_NEAR(c.fov, fov, kEps) << row;
    // This has to stop the test rather than just record a failure, since the loop below reads
    // points[k] up to the expected count.
    ASSERT_EQ(c.count, points.Count()) << row;
    for (uint32_t k = 0; k < c.count; ++k)
      ExpectPoint(c.points[k], points[k], "track", row);
    ++row;
  }
  row = 0;
  for (const PointCase& c : kPointCases) {
    // The spline is fed the expected points from the table, not those just built, so an error in
    // UiCardTrackBuild does not show up again as an error in UiCardTrackPoint.
    const TrackCase& t = kTrackCases[c.track];
    GrPoint3         pos, tangent;
    UiCardTrackPoint(t.points, t.count, c.t, &pos, &tangent);
    ExpectPoint(c.pos, pos, "position", row);
    ExpectPoint(c.tangent, tangent, "tangent", row);
    ++row;
  }
  for (const ScrollCase& c : kScrollCases)
    EXPECT_NEAR(c.clamped, UiCardClampScroll(c.scroll, c.count, c.visible), kEps) << c.count << " " << c.visible;
  for (const TrackPosCase& c : kTrackPosCases)
    EXPECT_NEAR(c.t, UiCardTrackPos(c.index, c.count, c.visible, c.scroll), kEps) << c.index << " of " << c.count;
  for (const EdgeCase& c : kEdgeCases)
    EXPECT_NEAR(c.delta, UiCardEdgeScroll(c.x, c.visible, c.dt), kEps) << c.x;
  // Compared exactly, because the answer is a yes or no that turns on a strict comparison: a card
  // whose start time equals the clock has not started yet.
  for (const FadeCase& c : kFadeCases)
    EXPECT_EQ(c.started, UiCardFadeStarted(c.clock, c.index, c.count)) << c.clock << " " << c.index << "/" << c.count;
  for (const SpringCase& c : kSpringCases) {
    MathSpring1 s = {c.T, c.value, c.target, c.velocity};
    MathSpringStep1(&s, c.dt);
    EXPECT_NEAR(c.outValue, s.value, kEps) << c.T << " " << c.dt;
    EXPECT_NEAR(c.outVelocity, s.velocity, kEps) << c.T << " " << c.dt;
    // The first component repeats the one-dimensional case and must give the same value. The
    // second starts on its target with no velocity, so a step must leave it exactly there.
    MathSpring2 s2 = {c.T, {c.value, c.target}, {c.target, c.target}, {c.velocity, 0}};
    MathSpringStep2(&s2, c.dt);
    EXPECT_NEAR(c.outValue, s2.value[0], kEps);
    EXPECT_EQ(c.target, s2.value[1]);  // settled stays settled
  }
}

TEST(UiCardMesh, GivenRowsCountsAndIndices) {
  // Columns are x, y, z, group, normal, u and v. The group is widened to float for the comparison,
  // which is exact for numbers this small.
  const float rows[3][9] = {{0.0912f, -0.1933f, -0.0002f, 3, 0.0000f, 0.2863f, -0.9581f, 0.6876f, 0.1030f},
                            {-0.0913f, -0.1933f, -0.0002f, 2, -0.0000f, 0.2863f, -0.9581f, 0.3123f, 0.1030f},
                            {-0.1946f, -0.1612f, -0.0002f, 2, -0.9677f, 0.2057f, 0.1460f, 0.1034f, 0.1688f}};
  for (int r = 0; r < 3; ++r) {
    const CardMeshVertex& v = kCardMeshVertices[r];
    const float got[9] = {v.x, v.y, v.z, (float)v.group, v.nx, v.ny, v.nz, v.u, v.v};
    for (int k = 0; k < 9; ++k)
      EXPECT_EQ(rows[r][k], got[k]) << r << " " << k;
  }
  unsigned groups[4] = {}, unit = 0;
  for (const CardMeshVertex& v : kCardMeshVertices) {
    // The group indexes the four counters on the next line, so a larger value has to end the test
    // first.
    ASSERT_LT(v.group, 4u);
    ++groups[v.group];
    EXPECT_LE(std::fabs(v.x), 0.1946f);
    EXPECT_LE(std::fabs(v.y), 0.1946f);
    EXPECT_TRUE(v.z >= -0.0191f && v.z <= 0.0159f);
    EXPECT_TRUE(v.u >= 0.0005f && v.u <= 0.9995f && v.v >= 0.0005f && v.v <= 0.9995f);
    // Adds one for a normal whose length is within 0.001 of 1. The table may hold others, so the
    // check after the loop asks for at least 156 of the 184 rows.
    unit += std::fabs(std::sqrt(v.nx * v.nx + v.ny * v.ny + v.nz * v.nz) - 1) < 1e-3f;
  }
  EXPECT_EQ(49u, groups[0]);
  EXPECT_EQ(49u, groups[1]);
  EXPECT_EQ(43u, groups[2]);
  EXPECT_EQ(43u, groups[3]);
  EXPECT_GE(unit, 156u);
  // 1014 indices make 338 triangles. The size is asserted before the first twelve are read.
  ASSERT_EQ(1014u, sizeof(kCardMeshIndices) / sizeof(kCardMeshIndices[0]));
  const uint16_t first[12] = {8, 9, 1, 1, 0, 8, 1, 9, 20, 20, 21, 1};
  for (int k = 0; k < 12; ++k)
    EXPECT_EQ(first[k], kCardMeshIndices[k]);
  // 184 is the sum of the four group counts above, 49 + 49 + 43 + 43, so an index below it refers
  // to an existing vertex.
  for (uint16_t index : kCardMeshIndices)
    EXPECT_LT(index, 184u);
}

// Drives a selector through frame messages, as its parent would, and reads the outcome from the
// notifications, the sounds played and the models in the graphics double. Time passes for the
// selector through Frames, so a test that needs cards upright or scrolled into place has to run it
// first.
class UiCardTest : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    Pg2Doubles::Reset();
  }

  // A selector filling an 800 x 600 parent, its cards enabled as given.
  FrameId Selector(const std::vector<bool>& enabled, uint32_t visible = 4) {
    m_parent                        = Parent();
    // Click repeats these numbers to find a card on the track, so the two lists must stay equal.
    // The visible count has to be at least 2, which OnCreate asserts.
    const UiCardSelectParams params = {0.6f, 0.6f, -0.2f, 0, 1.0f, visible};
    // The parameters travel as an address. OnCreate copies the block, so it only has to live until
    // the create message has been handled.
    FrameId frame = FrameCreate(m_parent, FRAME_STYLE_FILL_PARENT, 2, UiCardSelectProc, (uintptr_t)&params, nullptr);
    HGrTexture  texture  = GrDouble::MakeTexture(64, 64);
    unsigned    op       = 0;
    HGrMaterial material = GrMaterialCreate(1, &texture, &op, nullptr, nullptr, nullptr, 256, 0);
    for (bool on : enabled) {
      UiCardAddMsg add = {on ? 1u : 0u, material, MathRect{0, 0, 1, 1}};
      FrameSendMessage(frame, UI_CARD_MSG_ADD, &add, nullptr);
    }
    HandleRelease(material);
    HandleClose(texture);
    Step();
    return frame;
  }
  // Rendered frames of 20 ms: the selectors' per-frame update, without the
  // frame system's drawing pass (the scene step is sent on its own where a
  // test draws).
  static void Frames(float seconds) {
    // Counting in whole milliseconds keeps rounding from adding or losing a frame. The last frame
    // takes what is left: 0.25 s becomes twelve frames of 20 ms and one of 10 ms.
    for (long left = std::lround(seconds * 1000); left > 0; left -= 20) {
      FrameRenderRecord render = {std::min(left, 20L) / 1000.0f};
      IFrameBroadcast(FRAME_MSG_RENDER, &render, nullptr);
    }
  }
  static uint32_t Selected(FrameId frame) {
    // Starts as a number no test expects, so a message that goes unanswered is not mistaken for a
    // selection of card 0.
    uint32_t selected = 12345;
    FrameSendMessage(frame, UI_CARD_MSG_GET_SELECTED, nullptr, &selected);
    return selected;
  }
  static void Key(FrameId frame, uint32_t key) {
    FrameKeyRecord rec = {key, 0, 0};
    Send(frame, FRAME_MSG_KEY_DOWN, &rec);
  }
  static void Index(FrameId frame, uint32_t msg, uint32_t index) {
    // The index is carried in the data pointer itself and not behind it; the selector's Control
    // casts it back.
    FrameSendMessage(frame, msg, (void*)(uintptr_t)index, nullptr);
  }
  // The notifications of one id, as {value}.
  static std::vector<uint32_t> NotesOf(uint32_t id) {
    std::vector<uint32_t> values;
    for (const CtlNote& n : Notes())
      if (n.notifyId == id)
        values.push_back(n.value);
    return values;
  }
  // The models the selector draws next whose geoset is of the format: 0x107
  // the cards, 0x101 the pictures and frames.
  static std::vector<HGrModel> Drawn(FrameId frame, uint32_t format) {
    uint32_t              count  = 0;
    // Asking for the list rebuilds it from the cards' present flags but moves no time on, so a
    // test can ask repeatedly between frames.
    const HGrModel*       models = UiCardSelectDrawList(frame, &count);
    std::vector<HGrModel> out;
    for (uint32_t i = 0; i < count; ++i) {
      const GrDouble::ModelInfo& info = GrDouble::Model(models[i]);
      if (!info.geosets.empty() && GrDouble::Geoset(info.geosets[0]).vertexFormat == format)
        out.push_back(models[i]);
    }
    return out;
  }
  // The pictures drawn next (four-vertex geosets), in card order.
  static std::vector<HGrModel> Pictures(FrameId frame) {
    std::vector<HGrModel> out;
    // Pictures and highlight frames share format 0x101. The index count tells them apart: a
    // picture has 6 indices, a strip ring of the frame has 24.
    for (HGrModel m : Drawn(frame, 0x101))
      if (GrDouble::Geoset(GrDouble::Model(m).geosets[0]).indices.size() == 6)
        out.push_back(m);
    return out;
  }
  static float Scale(HGrModel model) {
    // The first column of the world matrix is the unit tangent times the card's scale. The fade
    // turns the card about its own x axis and leaves that column alone, so its length is the scale
    // even during the fade.
    const GrMatrix& w = GrDouble::Model(model).world;
    return std::sqrt(w.m[0][0] * w.m[0][0] + w.m[1][0] * w.m[1][0] + w.m[2][0] * w.m[2][0]);
  }
  // Clicks where card i of c stands upright on the track (800 x 600 frame,
  // the page's parameters), worked out from the camera's own rules.
  static void Click(FrameId frame, uint32_t i, uint32_t c, bool doubleClick) {
    const UiCardSelectParams params = {0.6f, 0.6f, -0.2f, 0, 1.0f, 4};
    float            width, fov;
    CArray<GrPoint3> track;
    UiCardTrackBuild(params, 800, 600, &width, &fov, &track);
    GrPoint3 p, tangent;
    // The scroll is taken as 0, so this finds the card only while the row has not been scrolled.
    UiCardTrackPoint(track.Ptr(), track.Count(), UiCardTrackPos(i, c, 4, 0), &p, &tangent);
    // Perspective division: the point lies p.z plus the camera distance away, and half the view
    // there is that distance times tan(fov / 2). The result runs from -1 at the left edge to 1 at
    // the right; y is 0 because the track lies at height 0.
    float         x     = p.x / ((p.z + 1.3032253f) * std::tan(fov / 2));
    FrameMouseMsg mouse = {0, doubleClick ? 1u : 0u, x, 0, 1, 1, 0};
    Send(frame, FRAME_MSG_MOUSE_DOWN, &mouse);
  }
  static std::wstring Name(uint32_t fileId) {
    // Room for two characters and the terminator.
    wchar_t name[3];
    FileIdToName(fileId, name);
    return name;
  }

  FrameId  m_parent = 0;
  uint32_t m_count  = 0;
};

TEST_F(UiCardTest, KeyboardWrapsAndSkipsDisabledCards) {
  FrameId frame = Selector({true, false, false, true});
  EXPECT_EQ(UI_CARD_NONE, Selected(frame));
  Key(frame, 30);  // from none forward: the first enabled
  EXPECT_EQ(0u, Selected(frame));
  // From card 0 the search passes the disabled cards 1 and 2 and stops at 3.
  Key(frame, 31);
  EXPECT_EQ(3u, Selected(frame));
  Key(frame, 30);  // wraps
  EXPECT_EQ(0u, Selected(frame));
  Key(frame, 29);  // back, wrapping and skipping
  EXPECT_EQ(3u, Selected(frame));
  Key(frame, 28);
  EXPECT_EQ(0u, Selected(frame));
  Key(frame, 77);  // not an arrow
  EXPECT_EQ(0u, Selected(frame));
  EXPECT_EQ((std::vector<uint32_t>{0, 3, 0, 3, 0}), NotesOf(UI_CARD_NOTIFY_SELECTED));
  // One sound for each of the five selections; the key that is not an arrow adds none.
  EXPECT_EQ(5u, std::count(Pg2Doubles::Sounds().begin(), Pg2Doubles::Sounds().end(), Name(175330)));

  FrameId none = Selector({false, false, false});
  Notes().clear();
  // With nothing enabled the search goes once round the row and gives up, leaving the selection at
  // none without a sound or a notification.
  Key(none, 30);
  Key(none, 29);
  EXPECT_EQ(UI_CARD_NONE, Selected(none));
  EXPECT_TRUE(Notes().empty());
  // A selector with no cards has to return before the search, which takes remainders by the card
  // count.
  FrameId empty = Selector({});
  Key(empty, 30);
  EXPECT_EQ(UI_CARD_NONE, Selected(empty));
}

TEST_F(UiCardTest, DoubleClickSelectsWithoutFlagsAndDisabledClickOnlyNotifies) {
  FrameId frame = Selector({true, true, false});
  // Three cards start to fade at 0, 0.25 and 0.5 s. Until its spring has run, a card is still
  // tilted away and its picture is hard to hit.
  Frames(1.5f);  // every card up
  Click(frame, 0, 3, false);
  EXPECT_EQ(0u, Selected(frame));
  Frames(1.0f);
  // With three cards over four positions the cards sit at 1/6, 1/2 and 5/6 of the track. None is
  // near enough to an end to set off a scroll, so Click still finds them after a selection.
  Click(frame, 1, 3, true);
  EXPECT_EQ(1u, Selected(frame));
  Frames(1.0f);
  std::vector<HGrModel> pictures = Pictures(frame);
  ASSERT_EQ(3u, pictures.size());
  // A double click notifies and returns before the selected flag is moved. Card 0 therefore keeps
  // the 1.2 scale of the flag, while card 1 gets the 1.1 that comes from being the current
  // selection.
  EXPECT_NEAR(1.2f, Scale(pictures[0]), 0.01f);  // still flagged selected
  EXPECT_NEAR(1.1f, Scale(pictures[1]), 0.01f);  // the selected card, highlighted only
  EXPECT_NEAR(1.0f, Scale(pictures[2]), 0.01f);
  Notes().clear();
  Click(frame, 2, 3, false);
  EXPECT_EQ(1u, Selected(frame));
  EXPECT_EQ((std::vector<uint32_t>{2}), NotesOf(UI_CARD_NOTIFY_DISABLED_CLICK));
  EXPECT_TRUE(NotesOf(UI_CARD_NOTIFY_SELECTED).empty());
}

TEST_F(UiCardTest, DisablingTheSelectedCardMovesTheSelectionOn) {
  FrameId frame = Selector({true, true, true, false});
  Index(frame, UI_CARD_MSG_SELECT, 1);
  EXPECT_TRUE(Notes().empty());  // no notification for the parent's own choice
  // Disabling the current card looks forward for the next enabled one and, unlike the select
  // message before it, does notify.
  Index(frame, UI_CARD_MSG_DISABLE, 1);
  EXPECT_EQ(2u, Selected(frame));
  Index(frame, UI_CARD_MSG_DISABLE, 2);  // skips the disabled 3, wraps to 0
  EXPECT_EQ(0u, Selected(frame));
  Index(frame, UI_CARD_MSG_DISABLE, 2);  // not selected: the selection stays
  EXPECT_EQ(0u, Selected(frame));
  Index(frame, UI_CARD_MSG_DISABLE, 0);  // none left: stays where it was
  EXPECT_EQ(0u, Selected(frame));
  Index(frame, UI_CARD_MSG_ENABLE, 3);
  Key(frame, 30);
  EXPECT_EQ(3u, Selected(frame));
  EXPECT_EQ((std::vector<uint32_t>{2, 0, 3}), NotesOf(UI_CARD_NOTIFY_SELECTED));

  // Indices past the end are refused, logged, and change nothing.
  Index(frame, UI_CARD_MSG_DISABLE, 4);
  Index(frame, UI_CARD_MSG_ENABLE, 99);
  Index(frame, UI_CARD_MSG_SELECT, 7);
  // Starts at 5 so that the 0 expected below proves the refused query still writes an answer.
  uint32_t on = 5;
  FrameSendMessage(frame, UI_CARD_MSG_IS_ON_SCREEN, (void*)(uintptr_t)4, &on);
  EXPECT_EQ(0u, on);
  UiCardMaterialMsg material = {4, nullptr};
  FrameSendMessage(frame, UI_CARD_MSG_SET_MATERIAL, &material, nullptr);
  UiCardCaptionMsg caption = {9, 0, 0, L"x"};
  FrameSendMessage(frame, UI_CARD_MSG_SET_CAPTION, &caption, nullptr);
  EXPECT_EQ(3u, Selected(frame));
  // The refused caption must not have asked for a decode.
  EXPECT_EQ(0u, TextDouble::Pending());
}

TEST_F(UiCardTest, ALoneCardFadesInAtOnceAndTwoCardsNeverScroll) {
  FrameId one = Selector({true});
  Frames(0.02f);
  // A single card does not wait for the fade clock, so one 20 ms step already lifts its spring
  // above 0, and that is enough for it to be drawn.
  EXPECT_EQ(1u, Drawn(one, 0x107).size());
  EXPECT_EQ(1u, std::count(Pg2Doubles::Sounds().begin(), Pg2Doubles::Sounds().end(), Name(175326)));

  FrameId two = Selector({true, true});
  // Two cards over four positions sit at 1/3 and 2/3. The clamp holds the scroll of such a short
  // row at 0.
  Frames(2.0f);
  std::vector<HGrModel> pictures = Pictures(two);
  ASSERT_EQ(2u, pictures.size());
  const GrMatrix& a = GrDouble::Model(pictures[0]).world;
  const GrMatrix& b = GrDouble::Model(pictures[1]).world;
  EXPECT_NEAR(-a.m[0][3], b.m[0][3], 1e-4f);  // at 1/3 and 2/3: mirror images
  EXPECT_LT(a.m[0][3], 0);
  uint32_t on = 0;
  FrameSendMessage(two, UI_CARD_MSG_IS_ON_SCREEN, (void*)(uintptr_t)1, &on);
  EXPECT_EQ(1u, on);
  // Keys and selection into view leave them where they are.
  Key(two, 30);
  Key(two, 30);
  Frames(1.0f);
  EXPECT_NEAR(b.m[0][3], GrDouble::Model(Pictures(two)[1]).world.m[0][3], 1e-4f);
}

TEST_F(UiCardTest, TheSelectedCardIsHighlightedWithASoundAfterTheFirstFrame) {
  FrameId frame = Selector({true, true});
  Key(frame, 30);
  Notes().clear();
  Pg2Doubles::Sounds().clear();
  Frames(0.02f);  // the first frame after the start of the fade: silent
  EXPECT_EQ((std::vector<uint32_t>{0}), NotesOf(UI_CARD_NOTIFY_HIGHLIGHT));
  EXPECT_EQ(0u, std::count(Pg2Doubles::Sounds().begin(), Pg2Doubles::Sounds().end(), Name(175324)));
  Key(frame, 30);
  Notes().clear();
  Frames(0.02f);
  // Card 0 loses the highlight and card 1 gains it in the same update. Both changes notify, in
  // card order, and both play the sound.
  EXPECT_EQ((std::vector<uint32_t>{0, 1}), NotesOf(UI_CARD_NOTIFY_HIGHLIGHT));
  EXPECT_EQ(2u, std::count(Pg2Doubles::Sounds().begin(), Pg2Doubles::Sounds().end(), Name(175324)));
}

TEST_F(UiCardTest, SelectionScrollsTheRowToBringTheCardIntoView) {
  // Six cards over four positions: cards 1 to 4 show at first.
  FrameId frame  = Selector({true, true, true, true, true, true});
  auto    onScreen = [&](uint32_t i) {
    uint32_t on = 7;
    FrameSendMessage(frame, UI_CARD_MSG_IS_ON_SCREEN, (void*)(uintptr_t)i, &on);
    return on;
  };
  // Six cards over four positions sit at -1/3 + i/3, so card 0 is off the track at -1/3 while
  // cards 1 and 4 stand exactly on its ends.
  EXPECT_EQ(0u, onScreen(0));
  EXPECT_EQ(1u, onScreen(4));
  Key(frame, 30);  // card 0 moves to where card 2 stood
  Frames(4.0f);
  // The scroll settles at 2/3, which puts card 0 at 1/3, card 1 at 2/3 and card 3 at 4/3. Card 2
  // comes to rest on the very end, where rounding decides, so it is not checked.
  EXPECT_EQ(1u, onScreen(0));  // where card 2 stood
  EXPECT_EQ(1u, onScreen(1));
  EXPECT_EQ(0u, onScreen(3));
  Key(frame, 29);  // wraps to card 5: it moves to where card 1 stands
  Frames(4.0f);
  // The scroll settles at -2/3: card 5 is at 2/3, card 4 at 1/3 and card 2 at -1/3. Card 3 is on
  // the end this time and is left out.
  EXPECT_EQ(1u, onScreen(5));
  EXPECT_EQ(1u, onScreen(4));
  EXPECT_EQ(0u, onScreen(2));
}

TEST_F(UiCardTest, CaptionsTakeOnlyTheDecodeTheyWaitFor) {
  FrameId          frame   = Selector({true, true});
  UiCardCaptionMsg caption = {0, 0, 0, L"\x0161\x0162"};
  FrameSendMessage(frame, UI_CARD_MSG_SET_CAPTION, &caption, nullptr);
  EXPECT_EQ(1u, TextDouble::Pending());
  TextDouble::CompleteAll();
  Frames(2.0f);
  uint32_t count = 0;
  UiCardSelectDrawList(frame, &count);
  size_t withCaption = count;
  // Nothing is selected, so no highlight frame is drawn: two pictures and two card meshes make
  // four, and the rest is the caption.
  EXPECT_GT(count, 4u);
  // A disabled card's caption is grey.
  auto captionColors = [&]() {
    std::vector<uint32_t> colors;
    uint32_t              n      = 0;
    const HGrModel*       models = UiCardSelectDrawList(frame, &n);
    for (uint32_t i = 0; i < n; ++i)
      if (!GrDouble::Model(models[i]).text.empty())
        colors.push_back(GrDouble::Model(models[i]).argb);
    return colors;
  };
  ASSERT_FALSE(captionColors().empty());
  EXPECT_EQ(0xFFFFFFFFu, captionColors()[0]);
  Index(frame, UI_CARD_MSG_DISABLE, 0);
  // The colour changes at once, with no new decode, because disabling lays the kept decoded text
  // out again.
  EXPECT_EQ(0xFFA0A0A0u, captionColors()[0]);
  Index(frame, UI_CARD_MSG_ENABLE, 0);
  EXPECT_EQ(0xFFFFFFFFu, captionColors()[0]);
  // A language or scale change lays the same caption out again.
  FrameScaleChangedRecord scale = {0, 0};
  Send(frame, FRAME_MSG_SCALE_CHANGED, &scale);
  // Only card 0 has a caption, so only one decode is asked for.
  EXPECT_EQ(1u, TextDouble::Pending());
  TextDouble::CompleteAll();
  Frames(0.1f);
  UiCardSelectDrawList(frame, &count);
  // An equal count shows that the new layout replaced the old caption models and did not add to
  // them.
  EXPECT_EQ(withCaption, count);

  // A decode that arrives after the cards were removed is dropped.
  FrameSendMessage(frame, UI_CARD_MSG_SET_CAPTION, &caption, nullptr);
  FrameSendMessage(frame, UI_CARD_MSG_CLEAR, nullptr, nullptr);
  EXPECT_TRUE(Drawn(frame, 0x107).empty());
  HGrTexture   texture  = GrDouble::MakeTexture(64, 64);
  unsigned     op       = 0;
  HGrMaterial  material = GrMaterialCreate(1, &texture, &op, nullptr, nullptr, nullptr, 256, 0);
  UiCardAddMsg add      = {1, material, MathRect{0, 0, 1, 1}};
  FrameSendMessage(frame, UI_CARD_MSG_ADD, &add, nullptr);
  // Two new cards take the old indices, so the late decode's slot is valid again. Only the fact
  // that the new card 0 waits for no text keeps the old caption off it.
  FrameSendMessage(frame, UI_CARD_MSG_ADD, &add, nullptr);
  HandleRelease(material);
  HandleClose(texture);
  TextDouble::CompleteAll();
  Frames(2.0f);
  UiCardSelectDrawList(frame, &count);
  EXPECT_LT(count, withCaption);
  EXPECT_EQ(4u, count);  // two pictures, two cards
}

// Runs the whole page and reaches the selector as its child, so the selector's helpers work on the
// page's cards too.
class UiPvpPageTest : public UiCardTest {
 protected:
  FrameId Page() {
    m_parent = Parent();
    FrameId page = FrameCreate(m_parent, FRAME_STYLE_FILL_PARENT, 2, UiPvpPvmPageProc, 0, nullptr);
    Step();
    return page;
  }
  static FrameId Cards(FrameId page) { return FrameGetChild(page, UI_PVP_PAGE_CARDS); }
};

TEST_F(UiPvpPageTest, CardsFadeInOneAfterTheOtherAndAgainWhenShown) {
  FrameId page  = Page();
  FrameId cards = Cards(page);
  ASSERT_NE(0u, cards);
  EXPECT_EQ(0u, Selected(cards));
  TextDouble::CompleteAll();  // the captions, the buttons' and the title's texts
  EXPECT_TRUE(Drawn(cards, 0x107).empty());
  // Two cards start at 0 and 0.5 s. The first two updates after a restart do not advance the fade
  // clock, so 0.25 s of frames brings it to about 0.21 s, and only the first card shows.
  Frames(0.25f);
  EXPECT_EQ(1u, Drawn(cards, 0x107).size());
  Frames(0.75f);
  EXPECT_EQ(2u, Drawn(cards, 0x107).size());
  uint32_t count = 0;
  UiCardSelectDrawList(cards, &count);
  EXPECT_GT(count, 5u);  // cards, pictures, the selected card's frame and the captions

  FrameShow(page, false);
  FrameShow(page, true);
  Frames(0.02f);
  // The first update after the restart leaves the clock at 0, and a card starts only once the
  // clock is past its start time, so even card 0 is still hidden.
  EXPECT_TRUE(Drawn(cards, 0x107).empty());
  Frames(0.25f);
  EXPECT_EQ(1u, Drawn(cards, 0x107).size());
  Frames(1.0f);
  EXPECT_EQ(2u, Drawn(cards, 0x107).size());
  // The scene step draws them over a cleared viewport.
  UiCardSelectDrawList(cards, &m_count);
  GrDouble::ClearLog();
  Send(cards, FRAME_MSG_RENDER_CLIENT, nullptr);
  ASSERT_EQ(1u, GrDouble::RenderCalls().size());
  EXPECT_EQ(m_count, GrDouble::RenderCalls()[0].size());
  EXPECT_NE(GrDouble::Log().end(), std::find(GrDouble::Log().begin(), GrDouble::Log().end(), "clear 2 0"));
}

TEST_F(UiPvpPageTest, ArrowsDoubleClickNextAndBack) {
  FrameId page  = Page();
  FrameId cards = Cards(page);
  Frames(1.5f);
  Key(cards, 30);
  EXPECT_EQ(1u, Selected(cards));
  Key(cards, 29);
  EXPECT_EQ(0u, Selected(cards));
  EXPECT_TRUE(NotesOf(UI_PVP_PAGE_NOTIFY_CHOSEN).empty());  // a single selection chooses nothing

  Click(cards, 1, 2, true);
  EXPECT_EQ((std::vector<uint32_t>{UI_PVP_CHOICE_PVP}), NotesOf(UI_PVP_PAGE_NOTIFY_CHOSEN));
  Notes().clear();
  // The arrow changes only the selection; the page reports a choice when its next button is used,
  // and the choice follows the card selected at that moment.
  Key(cards, 28);  // back to roleplaying
  FrameSendMessage(FrameGetChild(page, UI_PVP_PAGE_NEXT), 70, nullptr, nullptr);
  EXPECT_EQ((std::vector<uint32_t>{UI_PVP_CHOICE_ROLEPLAYING}), NotesOf(UI_PVP_PAGE_NOTIFY_CHOSEN));

  Pg2Doubles::Sounds().clear();
  FrameSendMessage(FrameGetChild(page, UI_PVP_PAGE_BACK), 70, nullptr, nullptr);
  EXPECT_EQ(1u, NotesOf(UI_PVP_PAGE_NOTIFY_BACK).size());
  EXPECT_FALSE(FrameIsEnabled(page));
  // The whole list is compared, so going back must play this one sound and no other.
  EXPECT_EQ((std::vector<std::wstring>{Name(175328)}), Pg2Doubles::Sounds());
}

}  // namespace
