// The character selector strip on the frame system's graphics and text
// doubles: the band and the region pictures against gen_strip_cases.py,
// the cards' messages and notifications, and the render passes with and
// without render targets.
#include <cstring>
#include <string>
#include <vector>

#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "ov/const/const.h"
#include "ov/net/cli/gcsession.h"
#include "ov/ui/char/charsummary.h"
#include "ov/ui/char/uicharstrip.h"
#include "ov/ui/testing/pg2_doubles.h"
#include "ov/ui/testing/strip_doubles.h"
#include "ov/ui/uicardselect.h"
#include "ov/ui/uitest.h"

// Drives the strip through its public messages and checks what reaches the graphics doubles, the
// card selector and the parent frame. The fixture creates a strip under a parent that records
// notifications, adds cards whose views draw one model each, and runs frames by broadcasting the
// render message declared here. Device capabilities and flush failures are set on the doubles
// before a strip is created, since the strip settles its render targets at creation. The table
// tests need no frame and call the free functions directly.
void IFrameBroadcast(uint32_t msgId, void* data, void* result);

namespace {

#include "ov/ui/char/testdata/strip_cases.inc"

// The strip keeps its constant private, so this copy has to stay the same bit, or the render tests
// would run with drawing switched off.
constexpr uint32_t CAPS_RENDER_TARGETS = 0x80000;

// Builds a record whose summary is really encoded, so the strip's decoding runs as it does on real
// records. Passing MISSIONS as the map gives a summary that decodes but finds no row.
CharacterInfo Info(const wchar_t* name, uint32_t mapId) {
  CharacterInfo info = {};
  wcsncpy(info.characterName, name, 20);  // a 20-unit name stays unterminated
  CharSummary summary;
  CharSummaryInit(&summary);
  summary.mapId = mapId;
  CArray<uint8_t> bytes;
  CharSummaryEncode(&summary, &bytes);
  info.summaryBytes = bytes.Count();
  memcpy(info.summary, bytes.Ptr(), bytes.Count());
  return info;
}

std::wstring FileName(uint32_t fileId) {
  wchar_t name[3];
  FileIdToName(fileId, name);
  return name;
}

TEST(UiCharStripTables, BandAndRegionPictures) {
  for (const BandCase& c : kBandCases) {
    float v[UI_STRIP_BAND_VERTICES][5];
    UiCharStripBand(c.w, c.h, v);
    // Expected rows hold x, y, u and v without z, so their columns 2 and 3 compare with output
    // columns 3 and 4, and z is checked to be 0 on its own.
    for (uint32_t k = 0; k < UI_STRIP_BAND_VERTICES; ++k) {
      EXPECT_FLOAT_EQ(c.v[k][0], v[k][0]) << c.w << " " << k;
      EXPECT_FLOAT_EQ(c.v[k][1], v[k][1]) << c.w << " " << k;
      EXPECT_EQ(0.0f, v[k][2]);
      EXPECT_FLOAT_EQ(c.v[k][2], v[k][3]) << c.w << " " << k;
      EXPECT_FLOAT_EQ(c.v[k][3], v[k][4]) << c.w << " " << k;
    }
  }
  for (const RegionCase& c : kRegionCases)
    EXPECT_EQ(c.file, UiCharStripRegionPicture(c.region)) << c.region;
}

TEST(UiCharStripTables, CardPictureByTheSummarysMap) {
  // A map of region 21, the one region with a picture of its own.
  uint32_t map = MISSIONS;
  // MISSIONS doubles as the mark for not found, so the loop stops at the first map of region 21
  // and the assertion below fails if there is none.
  for (uint32_t id = 0; id < MISSIONS && map == MISSIONS; ++id)
    if (const ConstMission* row = ConstMissionFind(id); row && row->region == 21)
      map = id;
  ASSERT_LT(map, (uint32_t)MISSIONS);
  EXPECT_EQ(293931u, UiCharStripCardPicture(Info(L"Ayla", map)));
  // MISSIONS is one past the last valid id, the nearest value that must fall back to region 7's
  // file 164404.
  EXPECT_EQ(164404u, UiCharStripCardPicture(Info(L"Ayla", MISSIONS)));
  EXPECT_EQ(164404u, UiCharStripCardPicture(Info(L"Ayla", 0xFFFFFFFF)));
  CharacterInfo broken = Info(L"Ayla", map);
  broken.summary[0]    = 99;  // no such version
  EXPECT_EQ(164404u, UiCharStripCardPicture(broken));
  // The version byte is still broken, so the result stays at the fallback; what this adds is that
  // the oversized length is capped before the summary is read.
  broken.summaryBytes = 0xFFFFFFFF;  // more than the record holds
  EXPECT_EQ(164404u, UiCharStripCardPicture(broken));
}

// Copies the name because the strip's pointer is valid only during the notification. The empty
// flag tells a null name from a string of no length.
struct StripNote {
  std::wstring name;
  bool         empty;
  uint32_t     doubleClick, index;
};
std::vector<StripNote> s_notes;

// Stands in for the screen that owns the strip. It answers 1 to every message and records only the
// strip's selection notices that carry data.
int NoteParent(const FrameMsgHdr* hdr, void* data, void*) {
  if (hdr->msgId == FRAME_MSG_CHILD_NOTIFY) {
    const FrameNotifyRecord* rec = static_cast<const FrameNotifyRecord*>(data);
    if (rec->notifyId == UI_STRIP_NOTIFY_SELECTED && rec->data) {
      const UiCharStripNotify* n = static_cast<const UiCharStripNotify*>(rec->data);
      s_notes.push_back({n->name ? n->name : L"", !n->name, n->doubleClick, n->index});
    }
  }
  return 1;
}

class UiCharStripTest : public UiFixture {
 protected:
  // The notes and the doubles' state are shared between tests, so each test starts by clearing
  // them.
  void SetUp() override {
    UiFixture::SetUp();
    Pg2Doubles::Reset();
    StripDoubles::Reset();
    s_notes.clear();
  }
  void TearDown() override {
    CloseViews();
    UiFixture::TearDown();
  }
  // Drops the test's own references on the views. The list is emptied as well, so a test may call
  // this early and TearDown can call it again.
  void CloseViews() {
    for (HCharModelView v : m_views)
      HandleClose(v);
    m_views.clear();
  }

  FrameId Strip(uint32_t caps) {
    // Must be set before the strip is created, because its constructor reads the capability once
    // and makes its targets there.
    StripDoubles::Caps() = caps;
    FrameId parent       = FrameCreate(0, 0, 0, NoteParent, 0, nullptr);
    FrameSetRectOrigin(parent, FramePoint{0, 0}, FramePoint{800, 600});
    FrameId strip = FrameCreate(parent, FRAME_STYLE_FILL_PARENT, 21, UiCharStripProc, 0, nullptr);
    // Lets the frame system finish creating and laying out the frames before a test sends
    // messages.
    Step();
    return strip;
  }
  // Adds a card of the name (an empty slot for null) whose view draws one model.
  void Add(FrameId strip, const wchar_t* name) {
    if (!name) {
      UiCharStripAddMsg add = {nullptr, nullptr};
      FrameSendMessage(strip, UI_STRIP_MSG_ADD, &add, nullptr);
      return;
    }
    CharacterInfo  info  = Info(name, MISSIONS);
    HGrTexture     texture  = GrDouble::MakeTexture(8, 8);
    const unsigned op       = 0;
    HGrMaterial    material = GrMaterialCreate(1, &texture, &op, nullptr, nullptr, nullptr, 256, 0);
    HGrModel       model    = GrBuildQuad(MathRect{0, 0, 1, 1}, 0, 1, material);
    HandleRelease(material);
    HandleClose(texture);
    // Gives the view an attach point, so the render pass aims its camera at this and not at the
    // default position.
    const GrPoint3 at    = {1, 2, 3};
    HCharModelView view  = StripDoubles::MakeView({model}, &at);
    // The strip took a reference of its own during the add or will not need this one; the test's
    // handle is kept here until CloseViews.
    m_views.push_back(view);
    UiCharStripAddMsg add = {&info, view};
    FrameSendMessage(strip, UI_STRIP_MSG_ADD, &add, nullptr);
  }
  static FrameId Cards(FrameId strip) { return FrameGetChild(strip, UI_STRIP_CHILD_CARDS); }
  static uint32_t Selected(FrameId strip) {
    // An arbitrary start value that is neither a slot used here nor UI_CARD_NONE, so a strip that
    // wrote no result would be noticed.
    uint32_t selected = 12345;
    FrameSendMessage(strip, UI_STRIP_MSG_GET_SELECTED, nullptr, &selected);
    return selected;
  }
  static void Select(FrameId strip, const wchar_t* name) {
    FrameSendMessage(strip, UI_STRIP_MSG_SELECT, (void*)name, nullptr);
  }
  static void Frames(unsigned count) {
    for (unsigned i = 0; i < count; ++i) {
      FrameRenderRecord render = {0.02f};
      IFrameBroadcast(FRAME_MSG_RENDER, &render, nullptr);
      GrDouble::EndFrame();  // as the program's loop ends each frame
    }
  }
  static std::vector<std::string> Targets() {
    std::vector<std::string> out;
    // Keeps the calls that begin with "target", in order: each change to a render target or back
    // to the back buffer gives one entry.
    for (const std::string& c : StripDoubles::Calls())
      if (c.rfind("target", 0) == 0)
        out.push_back(c);
    return out;
  }
  // The card selector reporting a choice of card `index`.
  static void Choose(FrameId strip, uint32_t index, bool doubleClick) {
    // Notifies in the selector's name, which tests the strip's forwarding without simulating mouse
    // input.
    UiCardNotify note = {doubleClick ? 1u : 0u, index};
    FrameNotify(Cards(strip), UI_CARD_NOTIFY_SELECTED, index, &note);
  }

  std::vector<HCharModelView> m_views;
};

// The slots are 0 for Ayla, 1 empty and 2 for the full-length name. The steps build on each other,
// and the later expectations rely on these indexes staying put through the rename and the removal.
TEST_F(UiCharStripTest, SelectRemoveRenameAndNotifyByName) {
  FrameId strip = Strip(0);
  Add(strip, L"Ayla");
  Add(strip, nullptr);
  Add(strip, L"TwentyCharactersLong");  // fills the record's name
  Select(strip, L"TwentyCharactersLong");
  EXPECT_EQ(2u, Selected(strip));
  Select(strip, L"Nobody");
  EXPECT_EQ(2u, Selected(strip));  // an unknown name changes nothing
  Select(strip, L"ayla");
  EXPECT_EQ(2u, Selected(strip));  // names are case-sensitive
  Select(strip, nullptr);
  EXPECT_EQ(UI_CARD_NONE, Selected(strip));

  Choose(strip, 2, false);
  Choose(strip, 1, true);
  ASSERT_EQ(2u, s_notes.size());
  EXPECT_EQ(L"TwentyCharactersLong", s_notes[0].name);  // terminated for the parent
  EXPECT_EQ(0u, s_notes[0].doubleClick);
  EXPECT_TRUE(s_notes[1].empty);
  EXPECT_EQ(1u, s_notes[1].doubleClick);
  EXPECT_EQ(1u, s_notes[1].index);

  UiCharStripRenameMsg rename = {};
  wcsncpy(rename.oldName, L"Ayla", 20);
  wcsncpy(rename.newName, L"Bryn", 20);
  FrameSendMessage(strip, UI_STRIP_MSG_RENAME, &rename, nullptr);
  // The selection was cleared earlier, so it stays at none when the old name is no longer found.
  // Bryn then selects slot 0, which shows that a rename keeps the card in its place.
  Select(strip, L"Ayla");
  EXPECT_EQ(UI_CARD_NONE, Selected(strip));
  Select(strip, L"Bryn");
  EXPECT_EQ(0u, Selected(strip));

  FrameSendMessage(strip, UI_STRIP_MSG_REMOVE, (void*)L"Bryn", nullptr);
  // Cleared first, because an unknown name leaves the selection alone and an old one could hide a
  // wrong result.
  Select(strip, nullptr);
  Select(strip, L"Bryn");
  EXPECT_EQ(UI_CARD_NONE, Selected(strip));
  Choose(strip, 0, false);  // the removed card is an empty slot now
  ASSERT_EQ(3u, s_notes.size());
  EXPECT_TRUE(s_notes[2].empty);

  FrameSendMessage(strip, UI_STRIP_MSG_CLEAR, nullptr, nullptr);
  Select(strip, L"TwentyCharactersLong");
  EXPECT_EQ(UI_CARD_NONE, Selected(strip));
  // The test's references go first, so any view still alive in the next check would be one the
  // strip had kept.
  CloseViews();
  EXPECT_EQ(0u, StripDoubles::LiveViews());  // the strip released its own
}

TEST_F(UiCharStripTest, RendersOnScreenCardsIntoTargetsInTurn) {
  FrameId strip = Strip(CAPS_RENDER_TARGETS);
  // Eight targets made, the back buffer restored.
  std::vector<std::string> made = Targets();
  // One entry for each of the eight targets and one for the return to the back buffer.
  ASSERT_EQ(9u, made.size());
  EXPECT_EQ("target back 1", made.back());
  Add(strip, L"Ayla");
  Add(strip, nullptr);
  Add(strip, L"Bryn");
  StripDoubles::Calls().clear();
  GrDouble::RenderCalls().clear();
  Frames(1);
  // Two characters: two passes, each with its model and background quad.
  ASSERT_EQ(2u, GrDouble::RenderCalls().size());
  EXPECT_EQ(2u, GrDouble::RenderCalls()[0].size());
  std::vector<std::string> passes = Targets();
  // Each pass sets its target and then the back buffer, so two characters give four entries; the
  // empty slot adds none.
  ASSERT_EQ(4u, passes.size());
  // The last character of an entry is the call's flag, which is 0 when a target is made and 1 when
  // it is drawn to. It is replaced before comparing, so only the target's identity counts.
  EXPECT_EQ(made[1], passes[0].substr(0, passes[0].size() - 1) + "0");  // target 1 first
  EXPECT_EQ("target back 1", passes[1]);
  EXPECT_EQ(made[2], passes[2].substr(0, passes[2].size() - 1) + "0");
  // After seven more passes the turn wraps to the first target again.
  StripDoubles::Calls().clear();
  // Four frames of two cards make eight passes. Targets 1 and 2 were used before, so these take 3,
  // 4, 5, 6, 7, 0, 1 and 2. Target 0 is the sixth pass, and at two entries a pass its entry is
  // number 10.
  Frames(4);
  passes = Targets();
  ASSERT_EQ(16u, passes.size());
  EXPECT_EQ(made[0], passes[10].substr(0, passes[10].size() - 1) + "0");

  // A removed card renders nothing.
  FrameSendMessage(strip, UI_STRIP_MSG_REMOVE, (void*)L"Ayla", nullptr);
  GrDouble::RenderCalls().clear();
  Frames(1);
  // Bryn's card is the one left to draw.
  EXPECT_EQ(1u, GrDouble::RenderCalls().size());
  // A hidden strip renders nothing.
  FrameShow(strip, false);
  GrDouble::RenderCalls().clear();
  Frames(1);
  EXPECT_EQ(0u, GrDouble::RenderCalls().size());
}

TEST_F(UiCharStripTest, CardsShowTheirPictureOrThePlaceholder) {
  FrameId strip = Strip(CAPS_RENDER_TARGETS);
  Add(strip, L"Ayla");
  Add(strip, nullptr);
  Add(strip, L"Bryn");
  Frames(60);  // every card flipped up
  // The picture quads' textures by card: a render target's or the placeholder.
  auto pictures = [&] {
    std::vector<std::wstring> out;
    uint32_t                  count  = 0;
    const HGrModel*           models = UiCardSelectDrawList(Cards(strip), &count);
    for (uint32_t i = 0; i < count; ++i) {
      const GrDouble::ModelInfo& info = GrDouble::Model(models[i]);
      // Picks the picture quads out of the selector's draw list by vertex format and by six
      // indices, the two triangles of a quad. Other models in the list are passed over.
      if (info.geosets.empty() || GrDouble::Geoset(info.geosets[0]).vertexFormat != 0x101 ||
          GrDouble::Geoset(info.geosets[0]).indices.size() != 6)
        continue;
      const GrDouble::TextureInfo& t = GrDouble::Texture(GrDouble::Material(info.materials[0]).textures[0]);
      // A render target was not loaded from a file and so has no name; that is how it is told from
      // the placeholder.
      out.push_back(t.file.empty() ? L"target" : t.file);
    }
    return out;
  };
  const std::wstring placeholder = FileName(164398);
  EXPECT_EQ((std::vector<std::wstring>{L"target", placeholder, L"target"}), pictures());
  FrameSendMessage(strip, UI_STRIP_MSG_REMOVE, (void*)L"Ayla", nullptr);
  Frames(1);
  // The removed card shows the placeholder in its old position, and Bryn's picture stays third.
  EXPECT_EQ((std::vector<std::wstring>{placeholder, placeholder, L"target"}), pictures());
}

TEST_F(UiCharStripTest, WithoutRenderTargetsCardsKeepThePlaceholder) {
  // No capability; the first flush; a target's flush; the back buffer's.
  for (unsigned failing : {0u, 1u, 3u, 10u}) {
    StripDoubles::Reset();
    // Counts flushes from 1. Flush 1 comes before any target, flush 3 follows the second target,
    // and flush 10 follows the return to the back buffer after all eight. With 0 the capability is
    // missing and no target is tried.
    StripDoubles::FailFlush() = failing;
    // Taken before the strip exists, as the baseline for the leak check at the end of the round.
    const unsigned textures = GrDouble::Live("texture");
    const unsigned loads    = GrDouble::TextureLoads(FileName(164398).c_str());
    FrameId        strip    = Strip(failing ? CAPS_RENDER_TARGETS : 0);
    Add(strip, L"Ayla");
    GrDouble::RenderCalls().clear();
    Frames(2);
    EXPECT_EQ(0u, GrDouble::RenderCalls().size()) << failing;
    // The placeholder is loaded once for the whole strip, whether or not the targets could be
    // made.
    EXPECT_EQ(loads + 1, GrDouble::TextureLoads(FileName(164398).c_str())) << failing;
    FrameDestroy(FrameGetParent(strip));
    Step();
    // The views' models hold textures made by Add, so they must go before the live textures are
    // compared with the baseline.
    CloseViews();
    EXPECT_EQ(textures, GrDouble::Live("texture")) << failing;  // nothing of the strip is left
  }
}

}  // namespace
