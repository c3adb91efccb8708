// The appearance, doll, body-scale and colour pages on the frame system's
// doubles: rules against testdata/gen_crpages.py, and message-level runs of
// each page over a recording creation context.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ov/item/itemcli.h"
#include "ov/const/const.h"
#include "ov/ui/game/charcreate/charcreate.h"
#include "ov/ui/game/charcreate/crpages.h"
#include "ov/ui/game/charcreate/testing/crpages_doubles.h"
#include "ov/ui/game/game.h"
#include "ov/ui/uigame.h"
#include "ov/ui/uitest.h"

void     IFrameBroadcast(uint32_t msgId, void* data, void* result);

namespace {

#include "ov/ui/game/charcreate/testdata/crpages_cases.inc"

using CrPagesDoubles::Calls;
using CrPagesDoubles::CallsStarting;
using CrPagesDoubles::GmMsgsOf;

TEST(CrPickRules, ArrowKeysOnTheGrid) {
  for (const KeyCase& k : kKeyCases)
    EXPECT_EQ(k.m, CrPickKeyChoice(k.key, k.c, k.n)) << "n " << k.n << " key " << k.key << " from " << k.c;
  // A current choice past the count (an unmatched value) counts as 0.
  EXPECT_EQ(1u, CrPickKeyChoice(30, 30, 6));
}

TEST(CrPickRules, CellsAndSize) {
  for (const PickerCase& c : kPickerCases) {
    FramePoint size = CrPickSize(c.n);
    EXPECT_EQ(c.width, size.x);
    EXPECT_EQ(c.height, size.y);
    for (uint32_t i = 0; i < c.n; ++i) {
      FramePoint o = CrPickCellOrigin(i, c.height);
      EXPECT_EQ(c.cells[i][0], o.x) << c.n << " " << i;
      EXPECT_EQ(c.cells[i][1], o.y) << c.n << " " << i;
    }
  }
}

TEST(CrBodyScaleRules, MovedOnlyBeyondTenPercent) {
  EXPECT_FALSE(CrBodyScaleMoved(0.54f, 0.5f, 1));
  EXPECT_TRUE(CrBodyScaleMoved(0.56f, 0.5f, 1));
  EXPECT_TRUE(CrBodyScaleMoved(0.44f, 0.5f, 1));
  EXPECT_TRUE(CrBodyScaleMoved(0.5f, 0.5f, 0.1f));  // a (nearly) hidden slider always follows
  // A remembered top of 0 gives no ratio: it counts as a change, never a division by 0.
  EXPECT_TRUE(CrBodyScaleMoved(0.3f, 0, 1));
  EXPECT_TRUE(CrBodyScaleMoved(0, 0, 1));
}

TEST(CrItemColorRules, FormsAndFirstSlotPerProfession) {
  for (const ColorFormCase& c : kColorFormCases) {
    EXPECT_STREQ(c.group, CrItemColorGroupForm(c.profession)) << c.profession;
    EXPECT_EQ(c.active, CrItemColorActiveSlot(c.profession)) << c.profession;
    EXPECT_EQ(std::wstring(c.head) == L"CharCreate-ItemColorNoHelmColor", CrNoHelmColor(c.profession));
  }
}

// The pregame screen: records the doll's messages and answers the extent.
struct PregameLog {
  std::vector<std::pair<uint32_t, uint32_t>> items;  // {item, equipment slot}
  std::vector<uint32_t>                      appearances, shows;
  float                                      extent[2] = {0, 0};
};
PregameLog& Pregame() {
  static PregameLog s_log;
  return s_log;
}
int PregameProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case CR_PREGAME_MSG_EXTENT:
      static_cast<float*>(result)[0] = Pregame().extent[0];
      static_cast<float*>(result)[1] = Pregame().extent[1];
      return 1;
    case CR_PREGAME_MSG_APPEARANCE: Pregame().appearances.push_back((uint32_t)(uintptr_t)data); return 1;
    case CR_PREGAME_MSG_ITEM: {
      const uint32_t* pair = static_cast<const uint32_t*>(data);
      Pregame().items.push_back({pair[0], pair[1]});
      return 1;
    }
    case CR_PREGAME_MSG_SHOW: Pregame().shows.push_back((uint32_t)(uintptr_t)data); return 1;
    case UI_MSG_CHAR_CREATE_IS_COMMITTING:
      *static_cast<uint32_t*>(result) = CrPagesDoubles::Committing();
      return 1;
    default: return FrameCallNextProc(hdr, data, result);
  }
}

class CrPagesTest : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    CrPagesDoubles::Reset();
    Pregame()      = PregameLog{};
    m_ctx          = CrContext{};
    m_ctx.pregame  = FrameCreate(0, 0, 0, PregameProc, 0, nullptr);
    FrameRegisterMessage(m_ctx.pregame, UI_MSG_CHAR_CREATE_IS_COMMITTING);
    m_parent = Parent();
  }
  FrameId Page(FrameProc proc, int32_t code) {
    FrameId page = FrameCreate(m_parent, FRAME_STYLE_FILL_PARENT, code, proc, (uintptr_t)&m_ctx, nullptr);
    Step();
    return page;
  }
  static void Broadcast(uint32_t msg, uint32_t value = 0) {
    FrameBroadcastMessage(msg, &value, nullptr);
  }
  static FramePoint Origin(FrameId frame) {
    FramePoint pos;
    FrameGetMetrics(frame, &pos, nullptr, nullptr, nullptr);
    return pos;
  }
  // Rendered frames of 20 ms, so that the springs see short steps.
  static void Frames(float seconds) {
    for (int i = 0; i < (int)std::lround(seconds * 50); ++i)
      Advance(0.02f);
  }
  static FramePoint Size(FrameId frame) {
    FramePoint size;
    FrameGetMetrics(frame, nullptr, &size, nullptr, nullptr);
    return size;
  }
  CrContext m_ctx;
  FrameId   m_parent = 0;
};

// ---------------------------------------------------------------------------
// Appearance page

class CrAppearanceTest : public CrPagesTest {
 protected:
  void SetUp() override {
    CrPagesTest::SetUp();
    for (uint32_t p : {CHAR_APPEARANCE_FACE, CHAR_APPEARANCE_HAIR_COLOR, CHAR_APPEARANCE_HAIR_STYLE,
                       CHAR_APPEARANCE_SKIN_COLOR})
      CrPagesDoubles::ChoiceCounts()[p] = 6;
    m_ctx.appearance = kPortraitBase;  // race 1
  }
  FrameId Picker(FrameId page, const wchar_t* name) {
    static const wchar_t* kNames[4] = {L"HairStyle", L"HairColor", L"FaceType", L"SkinColor"};
    for (int32_t code = 0; code < 4; ++code)
      if (std::wstring(kNames[code]) == name)
        return FrameGetChild(page, code);
    return 0;
  }
  static FrameId Face(FrameId picker, uint32_t i) { return FrameGetChild(picker, (int32_t)(CR_PICK_CHILD_FACE + i)); }
  static float Opacity(FrameId picker, int32_t child) { return FrameGetOpacity(FrameGetChild(picker, child)); }
  void Hover(FrameId page, FrameId over) {
    FrameHoverChangedMsg msg = {over, 0};
    Send(page, FRAME_MSG_HOVER_CHANGED, &msg);
  }
  static uint32_t LastWord(FrameId face) {
    auto msgs = GmMsgsOf(face, GM_DOLL_MSG_APPEARANCE);
    return msgs.empty() ? 0 : msgs.back().word;
  }
};

TEST_F(CrAppearanceTest, PortraitsGeometryAndThePickerUnderTheMouse) {
  FrameId page = Page(CrAppearanceProc, CHAR_CREATE_CHILD_APPEARANCE);
  Advance(0.6f);
  Step();
  for (const PortraitCase& c : kPortraitCases) {
    const wchar_t* name = c.property == CHAR_APPEARANCE_HAIR_STYLE   ? L"HairStyle"
                          : c.property == CHAR_APPEARANCE_HAIR_COLOR ? L"HairColor"
                          : c.property == CHAR_APPEARANCE_FACE       ? L"FaceType"
                                                                     : L"SkinColor";
    FrameId picker = Picker(page, name);
    EXPECT_EQ(c.word, LastWord(Face(picker, c.choice))) << c.property << " " << c.choice;
  }
  // Framing per picker: hair 5, face 4, skin 3.
  EXPECT_EQ(5u, GmMsgsOf(Face(Picker(page, L"HairColor"), 0), GM_DOLL_MSG_FRAMING).at(0).word);
  EXPECT_EQ(4u, GmMsgsOf(Face(Picker(page, L"FaceType"), 0), GM_DOLL_MSG_INTERACT).at(0).word);
  EXPECT_EQ(3u, GmMsgsOf(Face(Picker(page, L"SkinColor"), 0), GM_DOLL_MSG_FRAMING).at(0).word);

  // Sizes and places by the script; hair style opens first.
  const PageCase& layout = kPageCases[0];
  for (int32_t code = 0; code < 4; ++code) {
    FrameId picker = FrameGetChild(page, code);
    EXPECT_EQ(layout.origins[code][0], Origin(picker).x) << code;
    EXPECT_EQ(layout.origins[code][1], Origin(picker).y) << code;
    EXPECT_EQ(308, Size(picker).x);
    EXPECT_EQ(kPickerCases[5].height, Size(picker).y);
  }
  FrameId hair = Picker(page, L"HairStyle"), face = Picker(page, L"FaceType");
  EXPECT_FLOAT_EQ(1, Opacity(hair, CR_PICK_CHILD_BACKGROUND));
  EXPECT_FLOAT_EQ(1, Opacity(hair, CR_PICK_CHILD_SELECTION));
  EXPECT_FLOAT_EQ(0.1f, Opacity(face, CR_PICK_CHILD_BACKGROUND));
  EXPECT_TRUE(FrameIsShown(Face(hair, 5)));
  EXPECT_FALSE(FrameIsShown(Face(hair, 6)));
  EXPECT_FALSE(FrameIsShown(Face(face, 0)));
  // The selection frame sits on choice 0's cell (value 1 - race 1).
  FrameId selection = FrameGetChild(hair, CR_PICK_CHILD_SELECTION);
  EXPECT_FLOAT_EQ(kPickerCases[5].cells[0][0] - 8.1f, Origin(selection).x);
  EXPECT_FLOAT_EQ(kPickerCases[5].cells[0][1] - 7.1f, Origin(selection).y);
  EXPECT_FLOAT_EQ(85.1f, Size(selection).x);

  // The mouse over a portrait of the face picker opens it and closes the others.
  Hover(page, Face(face, 0));
  Advance(0.6f);
  EXPECT_FLOAT_EQ(1, Opacity(face, CR_PICK_CHILD_BACKGROUND));
  EXPECT_FLOAT_EQ(0.1f, Opacity(hair, CR_PICK_CHILD_BACKGROUND));
  EXPECT_FLOAT_EQ(0, Opacity(hair, CR_PICK_CHILD_SELECTION));
  EXPECT_TRUE(FrameIsShown(Face(face, 0)));
  EXPECT_FLOAT_EQ(1, FrameGetOpacity(Face(face, 0)));
  EXPECT_FLOAT_EQ(0, FrameGetOpacity(Face(hair, 0)));
  EXPECT_EQ(face, FrameGetFocus());
  // A frame outside every picker changes nothing.
  Hover(page, m_parent);
  Advance(0.6f);
  EXPECT_FLOAT_EQ(1, Opacity(face, CR_PICK_CHILD_BACKGROUND));
}

TEST_F(CrAppearanceTest, ArrowsAndClicksSetValues) {
  FrameId page = Page(CrAppearanceProc, CHAR_CREATE_CHILD_APPEARANCE);
  FrameId hair = Picker(page, L"HairStyle");
  // Current choice: value - race; the arrows from choices of 6 as the script gives.
  for (uint32_t c : {1u, 2u, 5u}) {
    for (uint32_t key : {28u, 29u, 30u, 31u}) {
      m_ctx.appearance = CrPagesDoubles::Pack(CHAR_APPEARANCE_HAIR_STYLE, c + 1, kPortraitBase);
      Calls().clear();
      Key(hair, key);
      uint32_t want = 0;
      for (const KeyCase& k : kKeyCases)
        if (k.n == 6 && k.key == key && k.c == c)
          want = k.m;
      EXPECT_EQ(std::vector<std::string>{"set 2 " + std::to_string(want)}, CallsStarting("set")) << c << " " << key;
    }
  }
  // A closed picker takes no keys.
  Calls().clear();
  Key(Picker(page, L"FaceType"), 30);
  EXPECT_TRUE(CallsStarting("set").empty());

  // A click on a portrait sets its choice, plays the click and raises it.
  m_ctx.appearance = kPortraitBase;
  Calls().clear();
  Press(Face(hair, 4));
  Step();
  EXPECT_EQ((std::vector<std::string>{"set 2 4", "sound " + std::to_string(CR_SOUND_PICK)}), Calls());
  EXPECT_EQ(2, FrameGetLayer(Face(hair, 4)));
  EXPECT_EQ(1, FrameGetLayer(Face(hair, 0)));
  FrameId selection = FrameGetChild(hair, CR_PICK_CHILD_SELECTION);
  EXPECT_FLOAT_EQ(kPickerCases[5].cells[4][0] - 8.1f, Origin(selection).x);
  EXPECT_NEAR(kPickerCases[5].cells[4][1] - 7.1f, Origin(selection).y, 1e-4f);
  // The raised portrait grows to 78.2 and moves out by 5.1 (to the pixel);
  // hovering it changes nothing.
  Send(Face(hair, 4), FRAME_MSG_MOUSE_HOVER, (void*)(uintptr_t)0);
  Frames(1);
  Step();
  EXPECT_NEAR(78.2f, Size(Face(hair, 4)).x, 0.1f);
  EXPECT_NEAR(kPickerCases[5].cells[4][0] - 5.1f, Origin(Face(hair, 4)).x, 0.1f);
  EXPECT_NEAR(68, Size(Face(hair, 0)).x, 0.1f);
  // Hover raises an unselected one.
  Send(Face(hair, 1), FRAME_MSG_MOUSE_HOVER, (void*)(uintptr_t)1);
  Frames(1);
  Step();
  EXPECT_NEAR(78.2f, Size(Face(hair, 1)).x, 0.1f);
  EXPECT_EQ(2, FrameGetLayer(Face(hair, 1)));
}

TEST_F(CrAppearanceTest, ChangesRebuildPortraitsOnlyWhereNeeded) {
  FrameId page = Page(CrAppearanceProc, CHAR_CREATE_CHILD_APPEARANCE);
  FrameId hair = Picker(page, L"HairStyle"), skin = Picker(page, L"SkinColor");
  Advance(1);
  auto count71 = [&](FrameId picker) {
    size_t n = 0;
    for (uint32_t i = 0; i < CR_PICK_PORTRAITS; ++i)
      n += GmMsgsOf(Face(picker, i), GM_DOLL_MSG_APPEARANCE).size();
    return n;
  };
  size_t hairBefore = count71(hair), skinBefore = count71(skin);
  // The body scale rebuilds nothing.
  CrContextSetAppearance(&m_ctx, CHAR_APPEARANCE_BODY_SCALE, -8);
  Advance(1);
  EXPECT_EQ(hairBefore, count71(hair));
  EXPECT_EQ(skinBefore, count71(skin));
  // Another property refills the open picker, one portrait per 1/32 s.
  CrContextSetAppearance(&m_ctx, CHAR_APPEARANCE_SKIN_COLOR, 3);
  EXPECT_EQ(hairBefore + 1, count71(hair));
  Advance(1);
  EXPECT_EQ(hairBefore + 6, count71(hair));
  EXPECT_EQ(skinBefore, count71(skin));  // its own property: only the selection moves
  // A new sex only marks the closed pickers; opening one refreshes it.
  Broadcast(CR_MSG_SEX_CHANGED);
  Advance(1);
  EXPECT_EQ(skinBefore, count71(skin));
  EXPECT_EQ(hairBefore + 12, count71(hair));
  FrameHoverChangedMsg over = {Face(skin, 0), 0};
  Send(page, FRAME_MSG_HOVER_CHANGED, &over);
  EXPECT_GE(count71(skin), skinBefore + 6);
}

TEST_F(CrAppearanceTest, FadesContinueAndOtherStatesKeepThePickers) {
  FrameId page = Page(CrAppearanceProc, CHAR_CREATE_CHILD_APPEARANCE);
  FrameId hair = Picker(page, L"HairStyle"), face = Picker(page, L"FaceType");
  Frames(0.24f);
  float half = FrameGetOpacity(Face(hair, 0));
  EXPECT_GT(half, 0.3f);
  EXPECT_LT(half, 0.7f);
  // Closing half-way fades out from where the portrait stands, not from 1.
  Hover(page, face);
  Frames(0.02f);
  EXPECT_LE(FrameGetOpacity(Face(hair, 0)), half);
  Frames(0.3f);
  EXPECT_FLOAT_EQ(0, FrameGetOpacity(Face(hair, 0)));
  // Outside the appearance state a picker neither opens nor closes; back in
  // it, it shows what it was last told.
  m_ctx.state = CREATE_STATE_BODY;
  Broadcast(CR_MSG_STATE_CHANGED);
  Hover(page, hair);
  Frames(0.6f);
  EXPECT_FLOAT_EQ(0.1f, Opacity(hair, CR_PICK_CHILD_BACKGROUND));
  EXPECT_FLOAT_EQ(1, Opacity(face, CR_PICK_CHILD_BACKGROUND));
  m_ctx.state = CREATE_STATE_APPEARANCE;
  Broadcast(CR_MSG_STATE_CHANGED);
  Frames(0.6f);
  EXPECT_FLOAT_EQ(1, Opacity(face, CR_PICK_CHILD_BACKGROUND));
  EXPECT_FLOAT_EQ(1, FrameGetOpacity(Face(face, 0)));
}

TEST_F(CrAppearanceTest, ChoicesBeyondThePortraitsAndUnmatchedValues) {
  CrPagesDoubles::ChoiceCounts()[CHAR_APPEARANCE_HAIR_STYLE] = 20;
  m_ctx.appearance = CrPagesDoubles::Pack(CHAR_APPEARANCE_HAIR_STYLE, 40, kPortraitBase);  // no such choice
  FrameId page = Page(CrAppearanceProc, CHAR_CREATE_CHILD_APPEARANCE);
  FrameId hair = Picker(page, L"HairStyle");
  EXPECT_TRUE(FrameIsShown(Face(hair, 15)));
  EXPECT_EQ(kPickerCases[15].height, Size(hair).y);
  // The unmatched value counts as choice 0.
  Key(hair, 30);
  EXPECT_EQ(std::vector<std::string>{"set 2 1"}, CallsStarting("set"));
  Calls().clear();
  m_ctx.appearance = CrPagesDoubles::Pack(CHAR_APPEARANCE_HAIR_STYLE, 40, kPortraitBase);
  Key(hair, 29);
  EXPECT_EQ(std::vector<std::string>{"set 2 15"}, CallsStarting("set"));
}

// ---------------------------------------------------------------------------
// Doll and download indicator

class CrDollTest : public CrPagesTest {
 protected:
  void SetUp() override {
    CrPagesTest::SetUp();
    for (uint32_t s = 0; s < EQUIPMENT_SLOTS; ++s) {
      CrPagesDoubles::SlotItems()[s] = kDollItems[s];
      CrPagesDoubles::Items()[kDollItems[s]] = {1, 5000 + kDollItems[s], 0};
      CrPagesDoubles::ReadyFiles().insert(5000 + kDollItems[s]);
    }
  }
  // The item last sent for each equipment slot.
  static std::vector<uint32_t> Sent() {
    std::vector<uint32_t> sent(7, 12345);
    for (auto& [item, slot] : Pregame().items)
      sent.at(slot) = item;
    return sent;
  }
  static float IconX(FrameId doll, uint32_t equipSlot) {
    return Origin(FrameGetChild(FrameGetChild(doll, 0), (int32_t)equipSlot + 1)).x;
  }
  static float TextWidth(FrameId doll) { return Size(FrameGetChild(FrameGetChild(doll, 0), 0)).x; }
  static void Render(float seconds) {
    FrameRenderRecord render = {seconds};
    IFrameBroadcast(FRAME_MSG_RENDER, &render, nullptr);
  }
};

TEST_F(CrDollTest, SlotsPerStateAndHeadgear) {
  for (const DollCase& c : kDollCases) {
    m_ctx.state        = c.state;
    m_ctx.displayFlags = c.headgear ? (uint32_t)CR_DISPLAY_HEADGEAR : 0u;
    Pregame().items.clear();
    FrameId doll = Page(CrAppearanceDollProc, CHAR_CREATE_CHILD_DOLL);
    EXPECT_EQ(std::vector<uint32_t>(c.sent, c.sent + 7), Sent()) << c.state << " " << c.headgear;
    FrameDestroy(doll);
  }
  // A state change refreshes every slot: the weapons come and go.
  m_ctx.state        = CREATE_STATE_APPEARANCE;
  m_ctx.displayFlags = 0;
  Page(CrAppearanceDollProc, CHAR_CREATE_CHILD_DOLL);
  m_ctx.state = CREATE_STATE_BODY;
  Broadcast(CR_MSG_STATE_CHANGED);
  EXPECT_EQ(std::vector<uint32_t>(kDollCases[2].sent, kDollCases[2].sent + 7), Sent());
  // The headgear check: shown only while the flag is on.
  m_ctx.displayFlags = CR_DISPLAY_HEADGEAR;
  Broadcast(CR_MSG_DISPLAY_FLAGS_CHANGED);
  EXPECT_EQ(kDollItems[0], Sent()[4]);
  // A busy slot keeps its old item; an unknown item becomes none.
  m_ctx.busyMask = 1u << 1;
  CrPagesDoubles::SlotItems()[1] = 777;
  CrPagesDoubles::SlotItems()[2] = 778;
  Broadcast(CR_MSG_STATE_CHANGED);
  EXPECT_EQ(kDollItems[1], Sent()[2]);
  EXPECT_EQ(0u, Sent()[3]);
}

TEST_F(CrDollTest, AppearanceSexAndShown) {
  m_ctx.state = CREATE_STATE_BODY;
  FrameId doll = Page(CrAppearanceDollProc, CHAR_CREATE_CHILD_DOLL);
  ASSERT_FALSE(Pregame().appearances.empty());
  // The first check finds the character changed: every slot is cleared and refreshed.
  Pregame().items.clear();
  Broadcast(CR_MSG_APPEARANCE_CHANGED, CHAR_APPEARANCE_FACE);
  ASSERT_EQ(9u + 7u, Pregame().items.size());
  // The same sex, profession and race: only the word goes out.
  Pregame().items.clear();
  m_ctx.appearance = 0x1234;
  Broadcast(CR_MSG_APPEARANCE_CHANGED, CHAR_APPEARANCE_FACE);
  EXPECT_EQ(0x1234u, Pregame().appearances.back());
  EXPECT_TRUE(Pregame().items.empty());
  // Another sex clears every slot first, then refreshes them.
  m_ctx.sex = 1;
  Broadcast(CR_MSG_SEX_CHANGED);
  ASSERT_EQ(9u + 7u, Pregame().items.size());
  for (uint32_t b = 0; b < 9; ++b)
    EXPECT_EQ(std::make_pair(0u, b), Pregame().items[b]);
  FrameShow(doll, false);
  FrameShow(doll, true);
  EXPECT_EQ((std::vector<uint32_t>{0, 1}), Pregame().shows);
}

TEST_F(CrDollTest, DownloadIndicatorWhileFilesArrive) {
  m_ctx.state = CREATE_STATE_BODY;
  // Torso (colour slot 1, equipment slot 2) and feet (4, 5) wait for files;
  // the feet are a composite of two files.
  CrPagesDoubles::ReadyFiles().erase(5000 + kDollItems[1]);
  CrPagesDoubles::Items()[kDollItems[4]] = {1, 40, ITEM_FLAG_COMPOSITE};
  CrPagesDoubles::Manifests()[40]        = {6001, 6002};
  CrPagesDoubles::ReadyFiles().insert(6001);
  FrameId doll = Page(CrAppearanceDollProc, CHAR_CREATE_CHILD_DOLL);
  // Every file is asked for once, by the download's high-priority flag.
  EXPECT_EQ(8u, CallsStarting("download").size());
  for (const char* file : {"download 5102 16", "download 6001 16", "download 6002 16"})
    EXPECT_NE(0, std::count(Calls().begin(), Calls().end(), file)) << file;
  EXPECT_EQ(0u, Sent()[2]);
  EXPECT_EQ(0u, Sent()[5]);
  Step();
  float text = TextWidth(doll);
  EXPECT_FLOAT_EQ(text + kIconOffsets[0], IconX(doll, 2));
  EXPECT_FLOAT_EQ(text + kIconOffsets[1], IconX(doll, 5));
  EXPECT_FALSE(FrameGetChild(FrameGetChild(doll, 0), 7));  // no icon for slots without one
  // The torso's file arrives: it is worn, its icon fades, the feet slide over.
  CrPagesDoubles::ReadyFiles().insert(5000 + kDollItems[1]);
  Render(0);
  EXPECT_EQ(kDollItems[1], Sent()[2]);
  Render(0.5f);
  Step();
  EXPECT_NEAR(text + (kIconOffsets[0] + kIconOffsets[1]) / 2, IconX(doll, 5), 0.01f);
  Render(0.6f);
  Step();
  EXPECT_FLOAT_EQ(text + kIconOffsets[0], IconX(doll, 5));
  EXPECT_EQ(0u, Sent()[5]);
  // Nothing is applied while the character is committed.
  CrPagesDoubles::ReadyFiles().insert(6002);
  CrPagesDoubles::Committing() = true;
  Render(0.1f);
  EXPECT_EQ(0u, Sent()[5]);
  CrPagesDoubles::Committing() = false;
  Render(0.1f);
  EXPECT_EQ(kDollItems[4], Sent()[5]);
  // Each file was requested once.
  EXPECT_EQ(8u, CallsStarting("download").size());
}

// ---------------------------------------------------------------------------
// Body-scale page

TEST_F(CrPagesTest, BodyScaleFollowsTheCharacter) {
  m_ctx.appearance = CrPagesDoubles::Pack(CHAR_APPEARANCE_BODY_SCALE, 8, 0);  // -8
  FrameId page = FrameCreate(m_parent, 0, CHAR_CREATE_CHILD_BODY_SCALE, CrBodyScaleProc, (uintptr_t)&m_ctx, nullptr);
  FrameSetRectOrigin(page, FramePoint{0, 0}, FramePoint{800, 600});  // as a form would
  Step();
  Step();
  FrameId slider = FrameGetChild(page, 1);
  int32_t value  = 99;
  FrameSendMessage(slider, CTL_SLIDER_MSG_GET_VALUE, nullptr, &value);
  EXPECT_EQ(-8, value);
  // The page covers the right half of the root.
  FramePoint root;
  FrameGetMetrics(0, nullptr, &root, nullptr, nullptr);
  ASSERT_EQ(kBodyCases[0].rootWidth, root.x);
  EXPECT_EQ(root.x / 2, Origin(page).x);
  EXPECT_EQ(root.x / 2, Size(page).x);
  // No character on the screen: the slider stays faded out.
  FrameRenderRecord render = {0.02f};
  IFrameBroadcast(FRAME_MSG_RENDER, &render, nullptr);
  Advance(1.2f);
  EXPECT_FLOAT_EQ(0, FrameGetOpacity(slider));
  for (const BodyCase& c : kBodyCases) {
    Pregame().extent[0] = c.y0;
    Pregame().extent[1] = c.y1;
    IFrameBroadcast(FRAME_MSG_RENDER, &render, nullptr);
    Step();
    FrameId marker = FrameGetChild(page, 2), label = FrameGetChild(page, 0);
    EXPECT_NEAR(c.slider[1], Origin(slider).y, 1e-3f) << c.y0;
    EXPECT_NEAR(c.slider[2] - c.slider[0], Size(slider).x, 1e-3f);
    EXPECT_NEAR(c.slider[3] - c.slider[1], Size(slider).y, 1e-3f);
    EXPECT_NEAR(c.marker[0], Origin(marker).x, 1e-3f);
    EXPECT_NEAR(c.marker[1], Origin(marker).y, 1e-3f);
    EXPECT_NEAR(c.marker[3] - c.marker[1], Size(marker).y, 1e-3f);
    EXPECT_NEAR(c.label[0], Origin(label).x, 1e-3f);
    EXPECT_NEAR(c.label[1], Origin(label).y, 1e-3f);
    Advance(1.2f);
  }
  EXPECT_FLOAT_EQ(1, FrameGetOpacity(slider));
  // Less than 10 % higher: the slider stays where it is.
  float y = Origin(slider).y;
  Pregame().extent[1] = kBodyCases[2].y1 * 1.05f;
  IFrameBroadcast(FRAME_MSG_RENDER, &render, nullptr);
  Step();
  EXPECT_EQ(y, Origin(slider).y);
  // Moving the slider sets the body scale and plays its sound; a profession
  // change shows the stored value again.
  Calls().clear();
  FrameNotify(slider, CTL_SLIDER_NOTIFY_RELEASED, (uint32_t)-3, nullptr);
  EXPECT_EQ((std::vector<std::string>{"set 5 -3", "sound " + std::to_string(CR_SOUND_SLIDER)}), Calls());
  m_ctx.appearance = CrPagesDoubles::Pack(CHAR_APPEARANCE_BODY_SCALE, 8, 0);
  Broadcast(CR_MSG_PROFESSION_CHANGED);
  FrameSendMessage(slider, CTL_SLIDER_MSG_GET_VALUE, nullptr, &value);
  EXPECT_EQ(-8, value);
  // The thumb's model is drawn once however often the thumb moves.
  Step();
  Broadcast(CR_MSG_SEX_CHANGED);
  m_ctx.appearance = CrPagesDoubles::Pack(CHAR_APPEARANCE_BODY_SCALE, 5, 0);
  Broadcast(CR_MSG_SEX_CHANGED);
  Step();
  EXPECT_EQ(1u, Layer(slider, 5).Count());
  // Its geometry: a strip cut 87 units before its right end.
  const GrDouble::GeosetInfo& thumb = GrDouble::Geoset(GrDouble::Model(Layer(slider, 5)[0]).geosets.at(0));
  ASSERT_EQ(6u * 5u, thumb.vertices.size());
  for (int i = 0; i < 6; ++i) {
    EXPECT_NEAR(kThumbVertices[i][0], thumb.vertices[i * 5 + 0], 1e-3f) << i;
    EXPECT_NEAR(kThumbVertices[i][1], thumb.vertices[i * 5 + 3], 1e-6f) << i;
    EXPECT_NEAR(kThumbVertices[i][2], thumb.vertices[i * 5 + 4], 1e-6f) << i;
  }
  EXPECT_EQ(std::vector<uint16_t>(kThumbIndices, kThumbIndices + 12), thumb.indices);
  EXPECT_EQ(32, thumb.vertices[1 * 5 + 1] - thumb.vertices[0 * 5 + 1]);
}

// ---------------------------------------------------------------------------
// Equipment colour page

class CrItemColorTest : public CrPagesTest {
 protected:
  void SetUp() override {
    CrPagesTest::SetUp();
    m_ctx.state = CREATE_STATE_BODY;
    for (uint32_t s = 0; s < 5; ++s) {
      CrPagesDoubles::SlotItems()[s] = 200 + s;
      CrPagesDoubles::Items()[200 + s] = {1, 0, 0};
    }
  }
  static FrameId Colors(FrameId page, uint32_t slot) {
    return FrameGetChild(FrameGetChild(page, (int32_t)slot), CR_SLOT_CHILD_COLORS);
  }
};

TEST_F(CrItemColorTest, ProfessionsSixAndNine) {
  for (uint32_t profession : {6u, 9u}) {
    m_ctx.profession = profession;
    CrPagesDoubles::Items()[200] = {profession, 0, 0};  // the head item belongs to the profession
    FrameId page = Page(CrItemColorProc, CHAR_CREATE_CHILD_ITEM_COLOR);
    Advance(0.5f);
    uint32_t active = CrItemColorActiveSlot(profession);
    for (uint32_t s = 0; s < 5; ++s)
      EXPECT_FLOAT_EQ(s == active ? 1.0f : 0.1f, FrameGetOpacity(FrameGetChild(page, (int32_t)s))) << profession;
    EXPECT_FALSE(FrameIsShown(Colors(page, 0)));
    EXPECT_TRUE(FrameIsShown(Colors(page, 1)));
    EXPECT_TRUE(FrameGetChild(FrameGetChild(page, 0), CR_SLOT_CHILD_SHOW_HEAD));
    EXPECT_FALSE(FrameGetChild(FrameGetChild(page, 1), CR_SLOT_CHILD_SHOW_HEAD));
    FrameDestroy(page);
  }
  // Another profession's head item keeps the head's colours.
  m_ctx.profession = 6;
  FrameId page = Page(CrItemColorProc, CHAR_CREATE_CHILD_ITEM_COLOR);
  CrPagesDoubles::Items()[200] = {1, 0, 0};
  Broadcast(CR_MSG_SLOT_ITEM_CHANGED, 0);
  EXPECT_TRUE(FrameIsShown(Colors(page, 0)));
}

TEST_F(CrItemColorTest, SwatchesHoverAndLeavingTheMap) {
  m_ctx.profession   = 1;
  m_ctx.slotColor[0] = 5;
  FrameId page = Page(CrItemColorProc, CHAR_CREATE_CHILD_ITEM_COLOR);
  // The swatches are the colour table's in choice order; the slot's colour is selected.
  std::vector<uint32_t> swatches;
  for (const auto& m : GmMsgsOf(Colors(page, 0), 0x7000))
    swatches.push_back(m.word);
  std::vector<uint32_t> table;
  for (uint32_t i = 0; ConstItemColorGetStarter(i); ++i)
    table.push_back(ConstItemColorGetStarter(i));
  EXPECT_EQ(table, swatches);
  ASSERT_FALSE(GmMsgsOf(Colors(page, 0), GM_COLOR_PICK_MSG_SELECT).empty());
  EXPECT_EQ(4u, GmMsgsOf(Colors(page, 0), GM_COLOR_PICK_MSG_SELECT).back().word);
  EXPECT_EQ(200u, GmMsgsOf(FrameGetChild(FrameGetChild(page, 0), CR_SLOT_CHILD_ICON), GM_ITEM_IMAGE_MSG_SHOW)
                      .back()
                      .word);

  // A head swatch sets the colour and ticks "ShowHead"; another slot's does not.
  FrameId showHead = FrameGetChild(FrameGetChild(page, 0), CR_SLOT_CHILD_SHOW_HEAD);
  uint32_t checked = 9;
  FrameSendMessage(showHead, CTL_BTN_MSG_GET_CHECKED, nullptr, &checked);
  EXPECT_EQ(0u, checked);
  Calls().clear();
  FrameNotify(Colors(page, 1), GM_COLOR_PICK_NOTIFY_PICK, 2, nullptr);
  FrameSendMessage(showHead, CTL_BTN_MSG_GET_CHECKED, nullptr, &checked);
  EXPECT_EQ(0u, checked);
  FrameNotify(Colors(page, 0), GM_COLOR_PICK_NOTIFY_PICK, 3, nullptr);
  FrameSendMessage(showHead, CTL_BTN_MSG_GET_CHECKED, nullptr, &checked);
  EXPECT_EQ(1u, checked);
  std::vector<std::string> colors = CallsStarting("color");
  EXPECT_EQ((std::vector<std::string>{"color 1 " + std::to_string(ConstItemColorGetStarter(2)),
                                      "color 0 " + std::to_string(ConstItemColorGetStarter(3))}),
            colors);
  EXPECT_EQ(2u, CallsStarting("sound").size());
  // The box's own clicks switch the headgear.
  Calls().clear();
  FrameNotify(showHead, CTL_BTN_NOTIFY_UNCHECKED, 0, nullptr);
  FrameNotify(showHead, CTL_BTN_NOTIFY_CHECKED, 0, nullptr);
  EXPECT_EQ((std::vector<std::string>{"flags clear 1", "flags set 1"}), CallsStarting("flags"));

  // The slot under the mouse is highlighted, the others dimmed.
  FrameHoverChangedMsg over = {FrameGetChild(FrameGetChild(page, 3), CR_SLOT_CHILD_ICON), 0};
  Send(page, FRAME_MSG_HOVER_CHANGED, &over);
  Advance(0.5f);
  for (uint32_t s = 0; s < 5; ++s)
    EXPECT_FLOAT_EQ(s == 3 ? 1.0f : 0.1f, FrameGetOpacity(FrameGetChild(page, (int32_t)s))) << s;

  // Leaving the map clears every slot's icon.
  Broadcast(UI_MSG_MISSION_ENDED);
  for (uint32_t s = 0; s < 5; ++s)
    EXPECT_EQ(0u, GmMsgsOf(FrameGetChild(FrameGetChild(page, (int32_t)s), CR_SLOT_CHILD_ICON), GM_ITEM_IMAGE_MSG_SHOW)
                      .back()
                      .word);
}

}  // namespace
