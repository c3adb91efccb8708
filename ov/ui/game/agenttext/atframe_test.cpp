// The texts' frames on the frame system over the recording back end, their
// neighbours doubled (testing/atdoubles.h): names and their fade, payload
// and description, selection; party markers by size; bubbles filtered
// again on a new chat filter level; rising texts' sides and life; rising
// numbers' glyphs; model texts decoded again; the module stopped before or
// after its texts' frames go.
#include <gtest/gtest.h>

#include <string>

#include "base/rtl/exe/file.h"
#include "engine/controls/controls.h"
#include "engine/frame/frameint.h"
#include "engine/frame/testing/doubles.h"
#include "ov/ui/game/agenttext/atframe.h"
#include "ov/ui/game/agenttext/testing/atdoubles.h"
#include "ov/ui/game/gmwindows.h"

namespace {
using atdoubles::Coded;
using atdoubles::W;

// Frame system messages, which FrameSendMessage keeps for the system.
void Send(FrameId frame, uint32_t msg, void* data) { IFrame::Send(IFrame::Get(frame), msg, data, nullptr); }

// The materials of the models of a frame's content layer.
std::vector<HGrMaterial> Materials(FrameId frame, uint32_t layer) {
  std::vector<HGrMaterial> out;
  for (HGrModel m : IFrame::Get(frame)->content.layers[layer])
    for (HGrMaterial mat : GrDouble::Model(m).materials)
      out.push_back(mat);
  return out;
}
// The archive file name of a material's first texture.
std::wstring TextureFile(HGrMaterial material) {
  const GrDouble::MaterialInfo& m = GrDouble::Material(material);
  return m.textures.empty() || !m.textures[0] ? L"" : GrDouble::Texture(m.textures[0]).file;
}
std::wstring FileName(uint32_t id) {
  wchar_t name[3];
  FileIdToName(id, name);
  return std::wstring(name, 2);
}
const GrDouble::ModelInfo* FirstModel(FrameId frame, uint32_t layer) {
  const CArray<HGrModel>& l = IFrame::Get(frame)->content.layers[layer];
  return l.Count() ? &GrDouble::Model(l[0]) : nullptr;
}

constexpr uint32_t kFollowers = 0x3000000, kSpeech = 0x2000000, kFloaters = 0x1000000, kParty = 0x4000000;

class AtFrameTest : public testing::Test {
 protected:
  void SetUp() override {
    atdoubles::Reset();
    m_view = atdoubles::Start();
  }
  void TearDown() override {
    if (m_view)
      atdoubles::Stop();
  }
  // An agent whose name anchor (12 above its head, z - height - 12) lies at
  // depth d, projecting to view point (x / d, y / d).
  void Agent(uint32_t id, float x, float y, float z, float height = 0) {
    atdoubles::Agent& a = W().agents[id];
    a.x = x, a.y = y, a.z = z, a.height = height;
  }
  FrameId Name(uint32_t agent, const wchar_t* description = nullptr, int32_t layer = -1, uint32_t clickable = 1) {
    m_name = Coded(L"Ayla");
    m_desc = description ? Coded(description) : L"";
    UiMsgAtName msg{agent, 1, clickable, m_name.c_str(), layer, 0, 0, 0, description ? m_desc.c_str() : nullptr, 0, 0};
    return FrameCreate(m_view, 256, (int32_t)(kFollowers + agent), AtFollowerProc, (uintptr_t)&msg, nullptr);
  }
  // The game view's frame step: the camera, the avoid pass, the frame
  // events (layout, content, drawing).
  void Step(float seconds = 0.016f) {
    atdoubles::SetCamera();
    AtFloaterAvoidStep(seconds);
    FrameOnUpdateEvent((uint32_t)(seconds * 1000));
    static const int sample = 0;
    FrameOnFrameEvent(&sample);
  }
  void Tick(FrameId frame, float seconds) {
    FrameTickRecord t{seconds, seconds, nullptr};
    atdoubles::SetCamera();
    Send(frame, FRAME_MSG_TICK, &t);
  }
  FrameId      m_view = 0;
  std::wstring m_name, m_desc;
};

TEST_F(AtFrameTest, NameFadesByDistanceUnlessPreference60) {
  Agent(5, 0, 0, 2012);  // 2,012 units from the eye
  const FrameId name = Name(5);
  ASSERT_TRUE(name);
  EXPECT_NEAR(FrameGetOpacity(name), 0.8285419f, 1e-5);
  W().agents[5].z = 3500;  // beyond 3,000: the floor
  FrameElapsedRecord e{0.016f, 0.016f};
  Send(name, FRAME_MSG_TIME_ELAPSED, &e);
  EXPECT_NEAR(FrameGetOpacity(name), 0.55f, 1e-5);

  // Switched on at run time: opaque at once, and the fade no longer runs.
  W().flags[60] = 1;
  uint32_t pref[2] = {60, 1};
  FrameBroadcastMessage(0x1000013f, pref, nullptr);
  EXPECT_EQ(FrameGetOpacity(name), 1.0f);
  FrameOnUpdateEvent(16);  // broadcasts the elapsed time to the registered
  EXPECT_EQ(FrameGetOpacity(name), 1.0f);
  // Another preference changes nothing; switched off, the fade is back.
  W().flags[60] = 0;
  uint32_t other[2] = {61, 0};
  FrameBroadcastMessage(0x1000013f, other, nullptr);
  EXPECT_EQ(FrameGetOpacity(name), 1.0f);
  FrameBroadcastMessage(0x1000013f, pref, nullptr);
  EXPECT_NEAR(FrameGetOpacity(name), 0.55f, 1e-5);

  // Created with the preference set: opaque.
  W().flags[60] = 1;
  Agent(6, 0, 0, 3500);
  EXPECT_EQ(FrameGetOpacity(Name(6)), 1.0f);
}

TEST_F(AtFrameTest, NamePayloadLayerAndDescription) {
  struct Case {
    int32_t  layer;
    uint32_t sprite1;
  } cases[] = {{-1, AT_FLAG_BACKGROUND1}, {-2, AT_FLAG_BACKGROUND1}, {-3, 0}, {-7, 0}};
  uint32_t agent = 10;
  for (const Case& c : cases) {
    Agent(agent, 0, 0, 100);
    const FrameId name = Name(agent, nullptr, c.layer);
    EXPECT_EQ(FrameGetLayer(name), c.layer);
    EXPECT_EQ(AtTextOf(name)->flags & AT_FLAG_BACKGROUND1, c.sprite1) << c.layer;
    ++agent;
  }
  // Drawn: layer -2 draws background sprite 1 (0x80000000), -3 sprite 0.
  Step();
  TextDouble::CompleteAll();
  Step();
  const uint32_t want[] = {0x80000000u, 0x80000000u, 0x40000000u, 0x40000000u};
  for (uint32_t i = 0; i < 4; ++i) {
    const std::vector<HGrMaterial> drawn = Materials(FrameGetChild(m_view, (int32_t)(kFollowers + 10 + i)), 0);
    ASSERT_EQ(drawn.size(), 1u) << i;
    EXPECT_EQ(GrDouble::Material(drawn[0]).spriteColor, want[i]) << i;
  }

  // A description whose first character ends it is absent: child 1 hidden,
  // no 5-unit gap; a real one shows under the name.
  Agent(20, 0, 0, 100);
  Agent(21, 0, 0, 100);
  const FrameId empty = Name(20, L"");
  const FrameId full = Name(21, L"Merchant");
  TextDouble::CompleteAll();
  EXPECT_FALSE(FrameIsShown(FrameGetChild(empty, AT_CHILD_DESC)));
  EXPECT_TRUE(FrameIsShown(FrameGetChild(full, AT_CHILD_DESC)));
  FramePoint line, one, two, desc;
  FrameMeasure(&line, FrameGetChild(empty, AT_CHILD_NAME), FramePoint{0, 0});
  FrameMeasure(&desc, FrameGetChild(full, AT_CHILD_DESC), FramePoint{0, 0});
  FrameMeasure(&one, empty, FramePoint{0, 0});
  FrameMeasure(&two, full, FramePoint{0, 0});
  ASSERT_GT(line.y, 0);
  EXPECT_EQ(one.y, line.y + 1);
  EXPECT_EQ(two.y, line.y + desc.y + 5 + 1);

  // A payload without its name shows an empty one instead of asserting.
  Agent(22, 0, 0, 100);
  UiMsgAtName bare{22, 0, 0, nullptr, -1, 0, 0, 0, nullptr, 0, 0};
  EXPECT_TRUE(FrameCreate(m_view, 256, (int32_t)(kFollowers + 22), AtFollowerProc, (uintptr_t)&bare, nullptr));
}

TEST_F(AtFrameTest, NameUpdateAndCharacterFlag) {
  Agent(7, 0, 0, 100);
  const FrameId name = Name(7, nullptr, -1, 1);
  EXPECT_TRUE(AtTextOf(name)->flags & AT_FLAG_CLICKABLE);
  // The update message turns the flags to match its payload.
  std::wstring coded = Coded(L"Ayla");
  UiMsgAtName  msg{7, 0, 0, coded.c_str(), -5, 0, 0, 0, nullptr, 0, 0};
  FrameSendMessage(name, 0x1000001c, &msg, nullptr);
  EXPECT_EQ(AtTextOf(name)->flags & (AT_FLAG_BACKGROUND | AT_FLAG_BACKGROUND1 | AT_FLAG_CLICKABLE), 0u);
  EXPECT_EQ(FrameGetLayer(name), -5);
  // Character flag bit 31 of this agent only.
  uint32_t other[2] = {8, 0x80000000u}, own[2] = {7, 0x80000000u}, off[2] = {7, 0};
  FrameBroadcastMessage(0x10000009, other, nullptr);
  EXPECT_FALSE(AtTextOf(name)->flags & AT_FLAG_SUBCLASS);
  FrameBroadcastMessage(0x10000009, own, nullptr);
  EXPECT_TRUE(AtTextOf(name)->flags & AT_FLAG_SUBCLASS);
  FrameBroadcastMessage(0x10000009, off, nullptr);
  EXPECT_FALSE(AtTextOf(name)->flags & AT_FLAG_SUBCLASS);
}

TEST_F(AtFrameTest, SelectionAndHoverOnlyWhenClickable) {
  Agent(3, 0, 0, 100);
  Agent(4, 0, 0, 100);
  const FrameId clickable = Name(3, nullptr, -1, 1);
  const FrameId plain = Name(4, nullptr, -1, 0);
  FrameMouseMsg m{};
  m.inside = 1;
  Send(clickable, FRAME_MSG_MOUSE_DOWN, &m);  // left
  m.doubleClick = 1;
  Send(clickable, FRAME_MSG_MOUSE_DOWN, &m);  // double
  m.doubleClick = 0;
  m.button = 2;
  Send(clickable, FRAME_MSG_MOUSE_DOWN, &m);  // right: nothing
  m.button = 0;
  Send(plain, FRAME_MSG_MOUSE_DOWN, &m);      // not clickable
  Send(clickable, FRAME_MSG_MOUSE_HOVER, &m);
  Send(clickable, FRAME_MSG_MOUSE_HOVER, nullptr);
  Send(plain, FRAME_MSG_MOUSE_HOVER, &m);
  W().agents.erase(3);  // no longer known: selects nothing
  Send(clickable, FRAME_MSG_MOUSE_DOWN, &m);
  const std::vector<std::string> want = {"select 3 2", "select 3 3", "hover 3", "hover 0"};
  EXPECT_EQ(W().heard, want);
}

// Hits only clickable texts; with a description shown, only the name's
// corner (x below its width + 10, y above the height less its height + 10).
TEST_F(AtFrameTest, HitTest) {
  Agent(11, 0, 0, 112);
  Agent(12, 0, 0, 112);
  const FrameId described = Name(11, L"A long description line", -1, 1);
  const FrameId plain = Name(12, nullptr, -1, 0);
  TextDouble::CompleteAll();
  FramePoint name, whole;
  FrameMeasure(&name, FrameGetChild(described, AT_CHILD_NAME), FramePoint{0, 0});
  FrameMeasure(&whole, described, FramePoint{0, 0});
  ASSERT_GT(whole.x, name.x + 10);
  auto hits = [](FrameId f, FramePoint p, FramePoint size) {
    uint32_t        code = 7;
    FrameHitTestMsg m{p, size, &code};
    Send(f, FRAME_MSG_HIT_TEST_CLIENT, &m);
    return code;
  };
  EXPECT_EQ(hits(described, FramePoint{name.x + 9, whole.y - name.y - 9}, whole), 1u);
  EXPECT_EQ(hits(described, FramePoint{name.x + 11, whole.y - 1}, whole), 0u);  // right of the name
  EXPECT_EQ(hits(described, FramePoint{1, whole.y - name.y - 11}, whole), 0u);  // on the description
  EXPECT_EQ(hits(plain, FramePoint{1, 1}, whole), 0u);
}

TEST_F(AtFrameTest, HiddenOutsideTheViewAndShownAgain) {
  Agent(9, 0, 0, 112);  // anchor 12 above the head, at depth 100: the view's centre
  const FrameId name = Name(9);
  Step();
  EXPECT_TRUE(FrameIsShown(name));
  const AtBase* t = AtTextOf(name);
  EXPECT_NEAR((t->box.x0 + t->box.x1) / 2, 500, 1e-3);
  EXPECT_NEAR(t->anchorY, 250, 1e-3);
  W().agents[9].z = -50;  // behind the camera
  Step();
  EXPECT_FALSE(FrameIsShown(name));
  W().agents[9] = atdoubles::Agent{150, 0, 112};  // x / w = 1.5: outside
  Step();
  EXPECT_FALSE(FrameIsShown(name));
  W().agents[9] = atdoubles::Agent{50, 0, 112};
  Step();
  EXPECT_TRUE(FrameIsShown(name));
  EXPECT_EQ(AtTextOf(name), t);  // the same text, not made again
  EXPECT_NEAR(t->anchorX, 750, 1e-3);
  // Unknown to the agent view: hidden, keeping its place.
  W().agents.erase(9);
  Step();
  EXPECT_FALSE(FrameIsShown(name));
  EXPECT_NEAR(t->anchorX, 750, 1e-3);
}

TEST_F(AtFrameTest, TwoNamesOnOneAnchorStack) {
  Agent(1, 0, 0, 112);
  Agent(2, 0, 0, 112);
  const FrameId a = Name(1);
  const FrameId b = Name(2);
  TextDouble::CompleteAll();
  Step();
  Step();
  const AtBase* ta = AtTextOf(a);
  const AtBase* tb = AtTextOf(b);
  EXPECT_EQ(tb->box.y0, ta->box.y1);
  EXPECT_GT(ta->box.y1, ta->box.y0);
  MathRect ra, rb;
  FrameGetRect(&ra, a);
  FrameGetRect(&rb, b);
  EXPECT_GT(rb.y0, ra.y0);
}

TEST_F(AtFrameTest, PartyMarkerBySize) {
  Agent(40, 0, 0, 100);
  Agent(41, 0, 0, 100);
  W().playerAgents[400] = 40;
  W().playerAgents[410] = 41;
  const AtPartyTagCreate one{400, 1, 0xFFFFFFFF}, two{410, 2, 0xFF00FFFF};
  const FrameId solo = FrameCreate(m_view, 256, (int32_t)(kParty + 40), AtPartyTagProc, (uintptr_t)&one, nullptr);
  const FrameId pair = FrameCreate(m_view, 256, (int32_t)(kParty + 41), AtPartyTagProc, (uintptr_t)&two, nullptr);
  // One member: the doll of the player's agent, no number.
  EXPECT_TRUE(FrameGetChild(solo, AT_CHILD_PARTY_DOLL));
  EXPECT_FALSE(FrameGetChild(solo, AT_CHILD_PARTY_COUNT));
  EXPECT_FALSE(FrameGetChild(solo, AT_CHILD_PARTY_ICON));
  EXPECT_EQ(W().dollAgents, std::vector<uint32_t>{40});
  // Two: the number in the record's colour and the icon.
  const FrameId count = FrameGetChild(pair, AT_CHILD_PARTY_COUNT);
  ASSERT_TRUE(count);
  EXPECT_FALSE(FrameGetChild(pair, AT_CHILD_PARTY_DOLL));
  uint32_t colour = 0;
  FrameSendMessage(count, CTLTEXT_MSG_GET_COLOR, nullptr, &colour);
  EXPECT_EQ(colour, 0xFF00FFFFu);
  CtlImageListImage image{};
  CtlImageListGetImage(FrameGetChild(pair, AT_CHILD_PARTY_ICON), &image);
  EXPECT_TRUE(image.imageList);
  EXPECT_EQ(image.index, 0u);
  for (FrameId f : {solo, pair}) {
    EXPECT_EQ(AtTextOf(f)->flags & 0x31u, 0x31u);
    EXPECT_TRUE(AtTextOf(f)->flags & AT_FLAG_HIDDEN);
  }
  // Measured: the number, the icon beside it, 4 around.
  TextDouble::CompleteAll();
  FramePoint text, whole;
  FrameMeasure(&text, count, FramePoint{0, 0});
  FrameMeasure(&whole, pair, FramePoint{0, 0});
  EXPECT_EQ(whole.x, text.x + 17 + 4);
  EXPECT_EQ(whole.y, (text.y > 16 ? text.y : 16) + 4);
}

TEST_F(AtFrameTest, BubbleFilteredAgainOnANewLevel) {
  Agent(30, 0, 0, 150, 20);
  const std::wstring coded = Coded(L"a [b;c] d<p>and");
  const AtMonologueParam p{30, coded.c_str(), 0, 0};
  const FrameId bubble = FrameCreate(m_view, 0, (int32_t)(kSpeech + 30), AtMonologueProc, (uintptr_t)&p, nullptr);
  EXPECT_EQ(AtMonologText(bubble), nullptr);  // until decoded
  TextDouble::CompleteAll();
  ASSERT_TRUE(AtMonologText(bubble));
  EXPECT_STREQ(AtMonologText(bubble), L"a [b] dand");
  uint32_t level = 1;
  FrameBroadcastMessage(0x1000013d, &level, nullptr);
  EXPECT_STREQ(AtMonologText(bubble), L"a [b] *an*");
  level = 0;  // from the kept copy: nothing of the stricter level stays
  FrameBroadcastMessage(0x1000013d, &level, nullptr);
  EXPECT_STREQ(AtMonologText(bubble), L"a [b] dand");
  // Drawn: the 24-vertex grid with the bubble's texture.
  Step();
  const GrDouble::ModelInfo* grid = FirstModel(bubble, 0);
  ASSERT_TRUE(grid);
  ASSERT_EQ(grid->materials.size(), 1u);
  EXPECT_EQ(TextureFile(grid->materials[0]), FileName(144538));
  EXPECT_EQ(GrDouble::Geoset(grid->geosets[0]).indices.size(), AT_BUBBLE_INDICES);
  EXPECT_EQ(GrDouble::Geoset(grid->geosets[0]).vertices.size(), AT_BUBBLE_VERTICES * 5u);
}

TEST_F(AtFrameTest, BubbleTruncatesLongLines) {
  Agent(31, 0, 0, 150, 20);
  const std::wstring coded = Coded(L"0123456789012345678901234567890123456789");
  const AtMonologueParam p{31, coded.c_str(), 3000, 1};
  const FrameId bubble = FrameCreate(m_view, 0, (int32_t)(kSpeech + 31), AtMonologueProc, (uintptr_t)&p, nullptr);
  TextDouble::CompleteAll();
  EXPECT_STREQ(AtMonologText(bubble), L"0123456789012345678901234567...");
  EXPECT_TRUE(AtTextOf(bubble)->flags & AT_FLAG_SUBCLASS);
  EXPECT_FALSE(FrameIsEnabled(bubble));
}

// Duration 0: shown for the game view's display time of its text (1 s and
// 0.075 s a character: 2.5 s for 20), then faded out over a second.
TEST_F(AtFrameTest, BubbleShownForItsTextsTimeThenFaded) {
  Agent(32, 0, 0, 150, 20);
  const std::wstring coded = Coded(L"Twenty characters!!!");
  const AtMonologueParam p{32, coded.c_str(), 0, 0};
  const FrameId bubble = FrameCreate(m_view, 0, (int32_t)(kSpeech + 32), AtMonologueProc, (uintptr_t)&p, nullptr);
  Step(0.1f);
  TextDouble::CompleteAll();  // the timer starts with the decoded text
  for (int i = 0; i < 24; ++i)
    Step(0.1f);
  EXPECT_EQ(FrameGetOpacity(bubble), 1.0f);
  for (int i = 0; i < 3; ++i)
    Step(0.1f);
  ASSERT_TRUE(FrameIsValid(bubble));
  EXPECT_LT(FrameGetOpacity(bubble), 1.0f);
  for (int i = 0; i < 12 && FrameIsValid(bubble); ++i)
    Step(0.1f);
  EXPECT_FALSE(FrameIsValid(bubble));
  EXPECT_EQ(AtGetRegistry()->Count(), 0u);
}

TEST_F(AtFrameTest, RisingTextsAlternateSidesAndLiveTwoSeconds) {
  Agent(50, 0, 0, 150, 20);
  const std::wstring coded = Coded(L"Miss");
  const UiMsgAtFloat msg{50, 0, coded.c_str(), 0xFFFFFFFF, 0, 0};
  FrameId f[3];
  for (FrameId& frame : f)
    frame = FrameCreate(m_view, 0, (int32_t)(kFloaters + 50), AtNumberFloaterProc, (uintptr_t)&msg, nullptr);
  TextDouble::CompleteAll();
  // The first stays; the second overlaps it and goes right, the third left.
  EXPECT_EQ(AtTextOf(f[0])->dx, 0);
  EXPECT_GT(AtTextOf(f[1])->dx, 0);
  EXPECT_LT(AtTextOf(f[2])->dx, 0);
  EXPECT_FALSE(FrameIsEnabled(f[0]));
  // A slow text climbs 50 units at 25 a second: alive after 2 s, gone on
  // the next tick.
  for (int i = 0; i < 16; ++i)
    Tick(f[0], 0.125f);
  EXPECT_TRUE(FrameIsValid(f[0]));
  EXPECT_EQ(AtTextOf(f[0])->dy, 35);
  Tick(f[0], 0.125f);
  EXPECT_FALSE(FrameIsValid(f[0]));
  EXPECT_TRUE(FrameIsValid(f[1]));
}

TEST_F(AtFrameTest, RisingNumberGlyphsAndMaterial) {
  Agent(60, 0, 0, 150, 20);
  const uint32_t kDigitFiles[5] = {265565, 265566, 265569, 265567, 265568};
  struct Case {
    int32_t  value;
    uint32_t kind, glyphs, material;
  } cases[] = {{123456, 0, 6, 0}, {0, 0, 1, 3}, {-42, 2, 3, 1}, {7, 5, 2, 2}};
  for (const Case& c : cases) {
    const UiMsgAtModelNumber msg{60, c.kind, nullptr, 0, 0, 0, 0, c.value};
    const FrameId f = FrameCreate(m_view, 0, (int32_t)(kFloaters + 60), AtModelNumberFloaterProc, (uintptr_t)&msg,
                                  nullptr);
    Step();
    const GrDouble::ModelInfo* model = FirstModel(f, 8);
    ASSERT_TRUE(model) << c.value;
    EXPECT_EQ(TextureFile(model->materials[0]), FileName(kDigitFiles[c.material])) << c.value;
    const GrDouble::GeosetInfo& g = GrDouble::Geoset(model->geosets[0]);
    EXPECT_EQ(g.indices.size(), 6u * c.glyphs) << c.value;
    if (c.value == 123456) {
      // The plus sign's cell first (glyph 11: u 0.75, v 0.5 at the top).
      EXPECT_EQ(g.vertices[2 * 5 + 3], 0.75f);
      EXPECT_EQ(g.vertices[2 * 5 + 4], 0.5f);
    }
    FrameDestroy(f);
    GrDouble::Reset();
  }
}

// Numbers over agents far apart stay over their agents; one over the same
// agent goes beside the first.
TEST_F(AtFrameTest, RisingNumbersApartStayOverTheirAgents) {
  Agent(63, -50, 0, 150, 20);
  Agent(64, 50, 0, 150, 20);
  const UiMsgAtModelNumber a{63, 0, nullptr, 0, 0, 0, 0, 5}, b{64, 0, nullptr, 0, 0, 0, 0, -5};
  const FrameId first = FrameCreate(m_view, 0, (int32_t)(kFloaters + 63), AtModelNumberFloaterProc, (uintptr_t)&a,
                                    nullptr);
  Tick(first, 0.1f);
  const FrameId second = FrameCreate(m_view, 0, (int32_t)(kFloaters + 64), AtModelNumberFloaterProc, (uintptr_t)&b,
                                     nullptr);
  EXPECT_EQ(AtTextOf(second)->dx, 0);
  const FrameId third = FrameCreate(m_view, 0, (int32_t)(kFloaters + 64), AtModelNumberFloaterProc, (uintptr_t)&b,
                                    nullptr);
  EXPECT_NE(AtTextOf(third)->dx, 0);
  EXPECT_FALSE(AtBoxesOverlap(AtTextOf(third)->box, AtTextOf(second)->box));
}

// A skill icon 10 units right of the digits (a second part, 42 units
// wider; the box is the model's size at the base scale), or a label in the
// related agent's colour.
TEST_F(AtFrameTest, RisingNumberIconAndLabel) {
  Agent(61, 0, 0, 150, 20);
  W().values[7] = 50;  // base scale (0.5 x 0.8 + 0.7) x (1.1 - 150^2 / 3e6 x 0.3)
  const float scale = 1.1f * (1.1f - 22500.0f / 3000000.0f * 0.3f);
  const UiMsgAtModelNumber icon{61, 0, nullptr, 0, 77, 1, 0, 7};
  const FrameId withIcon = FrameCreate(m_view, 0, (int32_t)(kFloaters + 61), AtModelNumberFloaterProc,
                                       (uintptr_t)&icon, nullptr);
  Step();
  const GrDouble::ModelInfo* model = FirstModel(withIcon, 8);
  ASSERT_TRUE(model);
  ASSERT_EQ(model->geosets.size(), 2u);
  const GrDouble::GeosetInfo& quad = GrDouble::Geoset(model->geosets[1]);
  EXPECT_EQ(quad.vertices[0], 8.0f * 2 + 10);  // "+7": two glyphs
  EXPECT_EQ(quad.vertices[5], 8.0f * 2 + 10 + 32);
  // Scaled about the frame's left edge, where the digits' art begins: the
  // cells start 8 units left of their art.
  Tick(withIcon, 0.1f);
  const GrMatrix& world = model->world;
  EXPECT_GT(world.m[0][0], 0.5f);
  EXPECT_NEAR(world.m[0][3], world.m[0][0] * (8 * 2 - 8), 1e-4);
  const AtBase* t = AtTextOf(withIcon);
  EXPECT_NEAR(t->box.x1 - t->box.x0, (16 * 2 + 42) * scale, 1e-3);
  EXPECT_NEAR(t->box.y1 - t->box.y0, 52 * scale, 1e-3);

  const std::wstring label = Coded(L"Healing Breeze spell");
  const UiMsgAtModelNumber named{61, 0, label.c_str(), 0, 77, 2, 0, 7};
  const FrameId withLabel = FrameCreate(m_view, 0, (int32_t)(kFloaters + 61), AtModelNumberFloaterProc,
                                        (uintptr_t)&named, nullptr);
  const FrameId text = FrameGetChild(withLabel, AT_CHILD_TEXT);
  ASSERT_TRUE(text);
  uint32_t colour = 0;
  FrameSendMessage(text, CTLTEXT_MSG_GET_COLOR, nullptr, &colour);
  EXPECT_EQ(colour, 0xFFFF8080u);  // no related agent
  // Over a friendly related agent the label is yellow.
  Agent(62, 0, 0, 150, 20);
  const UiMsgAtModelNumber friendly{61, 0, label.c_str(), 0, 77, 2, 62, 7};
  const FrameId other = FrameCreate(m_view, 0, (int32_t)(kFloaters + 61), AtModelNumberFloaterProc,
                                    (uintptr_t)&friendly, nullptr);
  FrameSendMessage(FrameGetChild(other, AT_CHILD_TEXT), CTLTEXT_MSG_GET_COLOR, nullptr, &colour);
  EXPECT_EQ(colour, 0xFFFFFF00u);
}

TEST_F(AtFrameTest, ModelTextDecodedAgainReplacesItsText) {
  Agent(70, 0, 0, 150, 20);
  const std::wstring coded = Coded(L"Critical");
  const UiMsgAtModelText msg{70, 0, coded.c_str(), 0xFFFF0000, 0, 0};
  const FrameId f = FrameCreate(m_view, 0, (int32_t)(kFloaters + 70), AtModelTextFloaterProc, (uintptr_t)&msg, nullptr);
  EXPECT_EQ(AtModelTextFinishCount(f), 0u);
  TextDouble::CompleteAll();
  EXPECT_STREQ(AtModelTextDecoded(f), L"Critical");
  EXPECT_EQ(AtModelTextFinishCount(f), 1u);
  const unsigned models = GrDouble::Live("model");
  // Decoded again (another language): the text replaced, its old model
  // released, finished and listed once.
  for (const wchar_t* again : {L"Kritisch", L"Critique!"}) {
    FrameDecodedText d{0, again};
    Send(f, FRAME_MSG_DECODED_TEXT, &d);
    EXPECT_STREQ(AtModelTextDecoded(f), again);
    EXPECT_EQ(AtModelTextFinishCount(f), 1u);
    EXPECT_EQ(GrDouble::Live("model"), models);
  }
  uint32_t listed = 0;
  for (AtRisingNode* n = AtGetRisingList().Head(); n; n = AtGetRisingList().Next(n))
    ++listed;
  EXPECT_EQ(listed, 1u);
  // It still animates and ends.
  for (int i = 0; i < 9 && FrameIsValid(f); ++i)
    Tick(f, 0.125f);
  EXPECT_TRUE(FrameIsValid(f));
  Tick(f, 0.25f);
  EXPECT_FALSE(FrameIsValid(f));
  EXPECT_EQ(AtGetRisingList().Head(), nullptr);
  // An empty decode leaves nothing to show: the frame goes.
  const FrameId g = FrameCreate(m_view, 0, (int32_t)(kFloaters + 70), AtModelTextFloaterProc, (uintptr_t)&msg, nullptr);
  TextDouble::CompleteAll();
  FrameDecodedText none{0, L""};
  Send(g, FRAME_MSG_DECODED_TEXT, &none);
  EXPECT_FALSE(FrameIsValid(g));
  EXPECT_EQ(AtGetRisingList().Head(), nullptr);
}

// The module stopped while texts' frames live: each is detached and deleted
// once, and the frames' later destroy finds nothing (the address sanitizer
// would report a second delete); and the other way round.
TEST_F(AtFrameTest, ShutdownBeforeOrAfterTheFrames) {
  for (bool moduleFirst : {true, false}) {
    Agent(80, 0, 0, 100);
    const FrameId name = Name(80);
    const std::wstring coded = Coded(L"hi");
    const AtMonologueParam p{80, coded.c_str(), 0, 0};
    const FrameId bubble = FrameCreate(m_view, 0, (int32_t)(kSpeech + 80), AtMonologueProc, (uintptr_t)&p, nullptr);
    const UiMsgAtFloat rise{80, 0, coded.c_str(), 0xFFFFFFFF, 0, 1};
    const FrameId floater = FrameCreate(m_view, 0, (int32_t)(kFloaters + 80), AtNumberFloaterProc, (uintptr_t)&rise,
                                        nullptr);
    EXPECT_EQ(AtGetRegistry()->Count(), 2u);
    if (moduleFirst) {
      AtShutdown();
      for (FrameId f : {name, bubble, floater})
        FrameDestroy(f);
    } else {
      for (FrameId f : {name, bubble, floater})
        FrameDestroy(f);
      EXPECT_EQ(AtGetRegistry()->Count(), 0u);
      AtShutdown();
    }
    EXPECT_EQ(AtGetRisingList().Head(), nullptr);
    AtInit();
  }
}
}  // namespace
