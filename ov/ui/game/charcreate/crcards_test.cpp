// The creation wizard's chapter, profession, sex and name pages on the frame
// system's graphics and text doubles, with the real card selector and name
// creator, over a recording double of the creation context.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "ov/const/const.h"
#include "ov/ui/game/charcreate/charcreate.h"
#include "ov/ui/game/charcreate/crsextarget.h"
#include "ov/ui/game/charcreate/testing/crcontext_double.h"
#include "ov/ui/game/charcreate/testing/crcards_doubles.h"
#include "ov/ui/testing/pg2_doubles.h"
#include "ov/ui/uicardselect.h"
#include "ov/ui/uinamecreator.h"
#include "ov/ui/uitest.h"

// The frame system's broadcast of its own messages.
void IFrameBroadcast(uint32_t msgId, void* data, void* result);

namespace {

namespace C = CrContextDouble;
namespace D = CrPagesDoubles;

// Turns a file id into the name textures are loaded under, so tests can ask the graphics double
// about a picture by its id.
std::wstring Name(uint32_t fileId) {
  wchar_t name[3];
  FileIdToName(fileId, name);
  return name;
}

// The sink is a plain function without an object to write to, so the lines are kept in a
// function-local static. SetUp empties it for each test.
std::vector<std::wstring>& Logs() {
  static std::vector<std::wstring> logs;
  return logs;
}
void Sink(int, const wchar_t* text) { Logs().push_back(text); }

// Common ground of the page tests. A test sets up the context double, creates a page with Page(),
// plays the card selector with Choose(), and then reads three records: the requests in
// C::S().calls, the page's own notifications and the graphics double's textures and models.
class CrPagesTest : public UiFixture {
 protected:
  // The doubles keep their state outside the fixture, so each is reset here; otherwise calls and
  // capabilities of one test would show up in the next.
  void SetUp() override {
    UiFixture::SetUp();
    C::Reset();
    D::Reset();
    Pg2Doubles::Reset();
    TextSetLanguage(0);
    Logs().clear();
    LogSinkRegister(Sink);
    m_parent = Parent();
  }
  void TearDown() override {
    // The sink goes before the base fixture is torn down, so nothing logged during that teardown
    // is recorded.
    LogSinkUnregister(Sink);
    UiFixture::TearDown();
  }

  // The context double goes in as the creation parameter, and one Step() runs before the page is
  // returned to the test.
  FrameId Page(FrameProc proc, int32_t code, const wchar_t* name) {
    FrameId page = FrameCreate(m_parent, FRAME_STYLE_FILL_PARENT, code, proc, (uintptr_t)C::Context(), name);
    Step();
    return page;
  }
  static FrameId Cards(FrameId page) { return FrameGetChild(page, 0); }
  static uint32_t Selected(FrameId page) {
    // A value no test expects, so a query that is left unanswered fails the comparison instead of
    // passing as card 0.
    uint32_t selected = 12345;
    FrameSendMessage(Cards(page), UI_CARD_MSG_GET_SELECTED, nullptr, &selected);
    return selected;
  }
  // The card selector reports a choice, confirmed or not.
  static void Choose(FrameId page, uint32_t index, bool confirm) {
    // The confirm flag comes first, the card index second. The index is also sent as the
    // notification's value.
    UiCardNotify note = {confirm ? 1u : 0u, index};
    FrameNotify(Cards(page), UI_CARD_NOTIFY_SELECTED, index, &note);
  }
  // The page's notifications to the window.
  std::vector<uint32_t> PageNotes(FrameId page) const {
    // Keeps only the notifications that came from this page, in the order they arrived.
    std::vector<uint32_t> ids;
    for (const CtlNote& n : Notes())
      if (n.child == page)
        ids.push_back(n.notifyId);
    return ids;
  }
  // Rendered frames of 20 ms.
  static void Frames(float seconds) {
    // Counting in whole milliseconds avoids float drift. The last frame takes what is left: 0.05
    // seconds gives frames of 20, 20 and 10 ms, and 1.5 seconds gives 75 frames.
    for (long left = std::lround(seconds * 1000); left > 0; left -= 20) {
      FrameRenderRecord render = {std::min(left, 20L) / 1000.0f};
      IFrameBroadcast(FRAME_MSG_RENDER, &render, nullptr);
    }
  }
  // The texture serial of each card's picture, in card order, once the
  // cards have faded in.
  static std::vector<unsigned> CardTextures(FrameId page) {
    Frames(1.5f);
    uint32_t              count  = 0;
    const HGrModel*       models = UiCardSelectDrawList(Cards(page), &count);
    std::vector<unsigned> serials;
    for (uint32_t i = 0; i < count; ++i) {
      const GrDouble::ModelInfo& info = GrDouble::Model(models[i]);
      // A card picture is recognized by its shape: a first geoset of position-and-texture vertices
      // with six indices, that is one quad, and a material. Other models in the draw list are
      // passed over.
      if (info.geosets.empty() || GrDouble::Geoset(info.geosets[0]).vertexFormat != 0x101 ||
          GrDouble::Geoset(info.geosets[0]).indices.size() != 6 || info.materials.empty())
        continue;
      const GrDouble::MaterialInfo& material = GrDouble::Material(info.materials[0]);
      // A picture without a texture adds a 0 instead of being dropped, so the later cards keep
      // their places in the list.
      serials.push_back(material.textures.empty() ? 0 : GrDouble::Texture(material.textures[0]).serial);
    }
    return serials;
  }
  // Reads the coded form of the text, to be compared with TextEncode results. An empty array gives
  // an empty string without touching its pointer.
  static std::wstring CodedText(FrameId text) {
    CArray<wchar_t> coded;
    CtlTextGetCodedText(text, &coded);
    return coded.Count() ? std::wstring(coded.Ptr()) : std::wstring();
  }
  // Counts the recorded log lines that contain the part, so a test can check that something was
  // logged exactly once.
  static size_t Logged(const wchar_t* part) {
    return std::count_if(Logs().begin(), Logs().end(),
                         [&](const std::wstring& line) { return line.find(part) != std::wstring::npos; });
  }

  FrameId m_parent = 0;
};

// ---------------------------------------------------------------------------
// Chapter page

TEST_F(CrPagesTest, TheChapterPagePreselectsChapterThreeAndSetsEveryChoice) {
  FrameId page = Page(CrChapterProc, CHAR_CREATE_CHILD_CHAPTER, L"Chapter");
  // Card indices start at 0 and chapters at 1, so card 2 is chapter 3. The preselection also
  // reaches the context, as a single request.
  EXPECT_EQ(2u, Selected(page));
  EXPECT_EQ(std::vector<std::string>{"chapter 3"}, C::S().calls);
  for (uint32_t id : {171001u, 171003u, 171005u})
    EXPECT_EQ(1u, GrDouble::TextureLoads(Name(id).c_str())) << id;

  C::S().calls.clear();
  Choose(page, 0, false);
  EXPECT_TRUE(PageNotes(page).empty());  // a selection alone does not advance
  Choose(page, 0, true);                 // the same card again, confirmed
  EXPECT_EQ((std::vector<std::string>{"chapter 1", "chapter 1"}), C::S().calls);
  // Both choices made a request, but only the confirmed one made the page notify the window.
  EXPECT_EQ(std::vector<uint32_t>{6}, PageNotes(page));
}

// ---------------------------------------------------------------------------
// Profession page

class CrProfessionTest : public CrPagesTest {
 protected:
  FrameId Profession() { return Page(CrProfessionRowProc, CHAR_CREATE_CHILD_PROFESSION, L"Profession"); }
  static std::wstring NameText(uint32_t profession) { return TextEncode(ConstCharGetProfessionName(profession)); }
  // Builds the expected text the way the page has to: the encoded profession name goes in as a
  // text parameter, and the 0 ends the parameter list.
  static std::wstring DescriptionText(uint32_t descriptionId, uint32_t profession) {
    std::wstring name = NameText(profession);
    return TextEncodeF(descriptionId, TEXT_PARAM_SEG1, name.c_str(), 0);
  }
};

TEST_F(CrProfessionTest, EachChapterOffersItsProfessions) {
  struct Case {
    uint32_t              chapter;
    std::vector<uint32_t> professions;
  } cases[] = {
      {1, {1, 2, 3, 4, 5, 6}},
      {2, {1, 2, 3, 4, 5, 6, 7, 8}},
      {3, {1, 2, 3, 4, 5, 6, 9, 10}},
  };
  const uint32_t pictures[10] = {171011, 171013, 171015, 171017, 171019, 171021, 171023, 171025, 171027, 171029};
  for (const Case& c : cases) {
    // Clears the texture counts of the previous chapter, so each count below is 0 or 1 for this
    // page alone.
    GrDouble::Reset();
    C::S().chapter = c.chapter;
    C::S().calls.clear();
    FrameId page = Profession();
    EXPECT_EQ(0u, Selected(page)) << c.chapter;
    // The picture of profession p stands at index p - 1. Professions the chapter does not offer
    // must not have their pictures loaded at all.
    for (uint32_t p = 1; p <= 10; ++p) {
      bool offered = std::find(c.professions.begin(), c.professions.end(), p) != c.professions.end();
      EXPECT_EQ(offered ? 1u : 0u, GrDouble::TextureLoads(Name(pictures[p - 1]).c_str())) << c.chapter << " " << p;
    }
    // Card k asks for the k-th offered profession; all the cards fit.
    std::vector<std::string> want;
    // Card positions and profession numbers part ways in chapter 3: card 6 is profession 9, not 7.
    for (uint32_t k = 0; k < c.professions.size(); ++k) {
      Choose(page, k, false);
      want.push_back("profession " + std::to_string(c.professions[k]));
      uint32_t onScreen = 0;
      FrameSendMessage(Cards(page), UI_CARD_MSG_IS_ON_SCREEN, (void*)(uintptr_t)k, &onScreen);
      EXPECT_EQ(1u, onScreen) << c.chapter << " card " << k;
    }
    // The calls were cleared before the page was created, so this also shows that creating it
    // requests no profession.
    EXPECT_EQ(want, C::S().calls);
    // One past the last card must stop on an assertion that mentions m_professions. The death test
    // runs the choice in a child process, so this page is still intact to be destroyed below.
    EXPECT_DEATH(Choose(page, (uint32_t)c.professions.size(), false), "m_professions");
    FrameDestroy(page);
  }
}

// Each card's picture: one layer with texture op 0 and layer flags 384, and
// the sort value 384 in the material's flag word (the sort order itself,
// below 17, stays the default).
TEST_F(CrProfessionTest, CardPicturesUseOneLayerWithFlagsAndSort384) {
  C::S().chapter = 3;
  FrameId page   = Profession();
  Frames(1.5f);
  uint32_t        count  = 0;
  const HGrModel* models = UiCardSelectDrawList(Cards(page), &count);
  unsigned        pictures = 0;
  // The same quad filter as in CardTextures, repeated because this test needs the materials and
  // not just the textures.
  for (uint32_t i = 0; i < count; ++i) {
    const GrDouble::ModelInfo& info = GrDouble::Model(models[i]);
    if (info.geosets.empty() || GrDouble::Geoset(info.geosets[0]).vertexFormat != 0x101 ||
        GrDouble::Geoset(info.geosets[0]).indices.size() != 6 || info.materials.empty())
      continue;
    const GrDouble::MaterialInfo& m = GrDouble::Material(info.materials[0]);
    ++pictures;
    // Comparing with one-element vectors checks the number of layers along with the values.
    EXPECT_EQ(m.textureOps, std::vector<unsigned>{0}) << i;
    EXPECT_EQ(m.textureFlags, std::vector<uint32_t>{384}) << i;
    EXPECT_EQ(m.materialFlags, 384u) << i;
  }
  // Chapter 3 offers eight professions. Without this count the test would pass if the filter
  // matched nothing.
  EXPECT_EQ(pictures, 8u);
}

TEST_F(CrProfessionTest, ConfirmingACardRequestsItAndAdvances) {
  C::S().chapter = 2;
  FrameId page   = Profession();
  // In chapter 2 the cards run from profession 1 to 8, so card 7 asks for profession 8.
  Choose(page, 7, true);
  EXPECT_EQ(std::vector<std::string>{"profession 8"}, C::S().calls);
  EXPECT_EQ(std::vector<uint32_t>{6}, PageNotes(page));
}

TEST_F(CrProfessionTest, ChapterAndSexChangesRebuildOnProfessionOneWhileTheTextsWaitForTheServer) {
  C::S().chapter    = 3;
  // Chapter 3 has no card for profession 7. The texts show it all the same, because they follow
  // the context's confirmed profession and not the selected card.
  C::S().profession = 7;
  FrameId page      = Profession();
  FrameId name = FrameGetChild(page, 2), description = FrameGetChild(page, 1);
  EXPECT_EQ(NameText(7), CodedText(name));
  EXPECT_EQ(DescriptionText(426, 7), CodedText(description));

  // Moves the selection off card 0 first; otherwise the return to 0 after the change would prove
  // nothing.
  FrameSendMessage(Cards(page), UI_CARD_MSG_SELECT, (void*)(uintptr_t)6, nullptr);
  CrContextSetChapter(C::Context(), 2);  // broadcasts the change
  EXPECT_EQ(0u, Selected(page));
  C::S().calls.clear();
  Choose(page, 7, false);  // now eight cards: the last is profession 8
  EXPECT_EQ(std::vector<std::string>{"profession 8"}, C::S().calls);
  EXPECT_EQ(NameText(7), CodedText(name));  // still the confirmed profession

  FrameSendMessage(Cards(page), UI_CARD_MSG_SELECT, (void*)(uintptr_t)3, nullptr);
  // Flips between 0 and 1, so it is a real change whatever sex the double starts with.
  CrContextSetSex(C::Context(), 1 - C::S().sex);
  EXPECT_EQ(0u, Selected(page));

  // Only the confirmation changes the texts. The description's text id depends on the profession:
  // 426 for 7, 31546 for 9 and 425 for 1.
  C::ConfirmProfession(9);
  EXPECT_EQ(NameText(9), CodedText(name));
  EXPECT_EQ(DescriptionText(31546, 9), CodedText(description));
  C::ConfirmProfession(1);
  EXPECT_EQ(DescriptionText(425, 1), CodedText(description));
}

TEST_F(CrProfessionTest, TheNameLineShowsOnlyForEastAsianLanguages) {
  // Set before the page exists, to test the state it is created in; the loop below tests changes
  // while it is open.
  TextSetLanguage(2);  // French
  C::S().chapter = 1;
  FrameId page   = Profession();
  FrameId name   = FrameGetChild(page, 2);
  EXPECT_FALSE(FrameIsShown(name));
  const std::pair<uint32_t, bool> languages[] = {{8, true}, {0, false}, {1, true}, {3, false},
                                                 {6, true}, {7, true},  {9, false}, {17, false}};
  for (const auto& [language, shown] : languages) {
    // The language travels in the record alone. TextSetLanguage is not called in the loop, so the
    // page has to take the language from the message.
    FrameScaleChangedRecord record = {language, 0};
    IFrameBroadcast(FRAME_MSG_SCALE_CHANGED, &record, nullptr);
    EXPECT_EQ(shown, FrameIsShown(name)) << language;
  }
  FrameDestroy(page);
  TextSetLanguage(8);  // Japanese from the start
  page = Profession();
  EXPECT_TRUE(FrameIsShown(FrameGetChild(page, 2)));
}

TEST_F(CrProfessionTest, TheDescriptionIsCentredWithinHalfThePage) {
  C::S().chapter = 1;
  FrameId page   = Profession();
  // The text has to be completed before the layout passes, or the description would have no final
  // size to check.
  TextDouble::CompleteAll();
  FrameLayoutPass();
  FrameLayoutPass();
  MathRect rect;
  FrameGetRect(&rect, FrameGetChild(page, 1));
  EXPECT_FLOAT_EQ(68, rect.y0);
  EXPECT_GT(rect.x1 - rect.x0, 0);
  // The page is 800 wide, so half of it is 400, and the middle checked below is also at 400.
  EXPECT_LE(rect.x1 - rect.x0, 400.0f);
  EXPECT_FLOAT_EQ(400, (rect.x0 + rect.x1) / 2);
}

// ---------------------------------------------------------------------------
// Sex page

class CrSexTest : public CrPagesTest {
 protected:
  FrameId Sex() { return Page(CrSexRowProc, CHAR_CREATE_CHILD_SEX, L"Sex"); }
  // A missing target gives serial 0, so lists of targets can be compared without touching a null
  // handle.
  static unsigned Serial(HGrTexture texture) { return texture ? GrDouble::Texture(texture).serial : 0; }
  static std::vector<unsigned> Targets() { return {Serial(CrSexTarget(0)), Serial(CrSexTarget(1))}; }
  // The serials of the two background pictures (loaded once each).
  static std::vector<unsigned> Backgrounds() {
    // Loading the same names again is expected to give the textures the cards already use, so
    // equal serials mean the cards show these pictures. The handles taken here are released again.
    HGrTexture            a = GrTextureLoad(Name(171041).c_str(), 0), b = GrTextureLoad(Name(171043).c_str(), 0);
    std::vector<unsigned> serials = {Serial(a), Serial(b)};
    HandleRelease(a);
    HandleRelease(b);
    return serials;
  }
};

TEST_F(CrSexTest, WithoutRenderTargetsTheCardsShowTheirPicturesAndNothingIsDrawn) {
  // Sex 1 rather than 0, so the selected card shows that the page reads the context.
  C::S().sex = 1;
  FrameId page = Sex();
  EXPECT_EQ(1u, Selected(page));
  EXPECT_EQ(0u, D::CallsOf("target") + D::CallsOf("flush"));
  EXPECT_EQ(Backgrounds(), CardTextures(page));
  // Checked a second time because CardTextures has rendered 1.5 seconds of frames in between;
  // those must not draw either.
  EXPECT_EQ(0u, D::CallsOf("target") + D::CallsOf("flush"));
  EXPECT_TRUE(GrDouble::RenderCalls().empty());

  C::S().calls.clear();
  Choose(page, 0, true);
  EXPECT_EQ(std::vector<std::string>{"sex 0"}, C::S().calls);
  EXPECT_EQ(std::vector<uint32_t>{6}, PageNotes(page));
}

TEST_F(CrSexTest, RenderTargetsShowEachSexDrawnLiveOverItsPicture) {
  // Bit 19 of the capabilities lets the page use render targets. The reset in SetUp leaves it off,
  // which is what the previous test relies on.
  D::Caps() = 1u << 19;
  FrameId page = Sex();
  std::vector<unsigned> targets = Targets();
  ASSERT_NE(0u, targets[0]);
  ASSERT_NE(0u, targets[1]);
  // The order matters: each target is set, flushed and its material validated, and the back buffer
  // is set again at the end. Only the start of the call list is compared, since further calls may
  // follow.
  const std::vector<std::string> setup = {
      "flush",      "flush", "target " + std::to_string(targets[0]) + " 0", "flush", "validate material",
      "flush",      "target " + std::to_string(targets[1]) + " 0", "flush", "validate material",
      "target back 1", "flush"};
  // Checked first with an ASSERT, because a shorter list would make the range on the next line run
  // past its end.
  ASSERT_GE(D::Calls().size(), setup.size());
  EXPECT_EQ(setup, std::vector<std::string>(D::Calls().begin(), D::Calls().begin() + setup.size()));
  EXPECT_EQ(targets, CardTextures(page));

  // Sex 0's view has a character at its attach point, sex 1's none.
  ASSERT_EQ(2u, D::Views().size());
  HGrTexture  texture  = GrDouble::MakeTexture(4, 4);
  unsigned    op       = 0;
  HGrMaterial material = GrMaterialCreate(1, &texture, &op, nullptr, nullptr, nullptr, 0, 0);
  HGrModel    model    = GrBuildQuad(MathRect{0, 0, 1, 1}, 0, 1, material);
  HandleRelease(material);
  HandleRelease(texture);
  const GrPoint3 attach = {1, 2, 3};
  // Each view is given a handle of its own: the first takes the original, the second a duplicate.
  // A null attach point means the view has none.
  D::GiveModels(D::Views()[0], {model}, &attach);
  D::GiveModels(D::Views()[1], {HandleDuplicate(model)}, nullptr);
  // Drops the calls made during setup, so that exactly one frame's work is compared below.
  D::Calls().clear();
  GrDouble::RenderCalls().clear();
  Frames(0.02f);
  // Each sex is a round of its own: flush, its target, the back buffer, flush. A target left set
  // would catch whatever is drawn next.
  const std::vector<std::string> frame = {
      "flush", "target " + std::to_string(targets[0]) + " 1", "target back 1", "flush",
      "flush", "target " + std::to_string(targets[1]) + " 1", "target back 1", "flush"};
  std::vector<std::string> seen;
  // The lights calls are left out of the sequence by their prefix and counted on their own: one
  // \"lights 1\", although two views are drawn.
  for (const std::string& c : D::Calls())
    if (c.rfind("lights", 0) != 0)
      seen.push_back(c);
  EXPECT_EQ(frame, seen);
  EXPECT_EQ(1u, D::CallsOf("lights 1"));
  ASSERT_EQ(2u, GrDouble::RenderCalls().size());
  EXPECT_EQ(2u, GrDouble::RenderCalls()[0].size());  // the character, then the picture
  EXPECT_EQ(1u, GrDouble::RenderCalls()[1].size());  // no attach point: the picture alone

  // Hidden, the page draws nothing.
  FrameShow(page, false);
  D::Calls().clear();
  Frames(0.1f);
  EXPECT_EQ(0u, D::CallsOf("target"));
  FrameDestroy(page);
  EXPECT_EQ(0, D::Lights());
  EXPECT_EQ(0u, D::LiveViews());
  EXPECT_EQ(nullptr, CrSexTarget(0));
}

TEST_F(CrSexTest, AResetRemakesTheTargetsAndALostDeviceFallsBackToThePictures) {
  D::Caps() = 1u << 19;
  FrameId page = Sex();
  std::vector<unsigned> first = Targets();
  EXPECT_EQ(first, CardTextures(page));

  // A reset: new targets on the next frame, the cards show them.
  ++D::ResetCount();
  Frames(0.02f);
  std::vector<unsigned> second = Targets();
  // Texture serials tell a new target from the old one, which a handle check for null could not.
  EXPECT_NE(first, second);
  EXPECT_EQ(second, CardTextures(page));

  // A reset whose device refuses the targets' materials (lost again): the
  // pictures, logged, and nothing drawn.
  D::RefuseMaterials() = true;
  ++D::ResetCount();
  Frames(0.02f);
  EXPECT_EQ(nullptr, CrSexTarget(0));
  EXPECT_EQ(Backgrounds(), CardTextures(page));
  // Still a single line after the 75 frames rendered by CardTextures: the fallback is logged when
  // it happens, not on each frame.
  EXPECT_EQ(1u, Logged(L"sex cards show their pictures"));
  D::Calls().clear();
  Frames(0.1f);
  EXPECT_EQ(0u, D::CallsOf("target "));

  // The next reset brings them back.
  D::RefuseMaterials() = false;
  ++D::ResetCount();
  Frames(0.02f);
  // Without this, two missing targets would only show up as a list of zeros in the comparison
  // below.
  ASSERT_NE(nullptr, CrSexTarget(0));
  EXPECT_EQ(Targets(), CardTextures(page));
}

TEST_F(CrSexTest, ADeviceLostDuringCreationLeavesThePictures) {
  struct Case {
    const char* what;
    unsigned    failFlush;
    bool        refuseMaterials;
  } cases[] = {{"material refused", 0, true}, {"first target's flush", 3, false}, {"second target's flush", 5, false}};
  for (const Case& c : cases) {
    // The cases share one test, so the double and the log are cleared by hand. D::Reset() also
    // drops the capabilities, which is why they are set again after it.
    D::Reset();
    Logs().clear();
    D::Caps()            = 1u << 19;
    D::FailFlush()       = c.failFlush;
    D::RefuseMaterials() = c.refuseMaterials;
    FrameId page         = Sex();
    // Either both targets exist or neither: a failure at the second one also gives up the first,
    // which had already been made.
    EXPECT_EQ(nullptr, CrSexTarget(0)) << c.what;
    EXPECT_EQ(nullptr, CrSexTarget(1)) << c.what;
    EXPECT_EQ(1u, Logged(L"sex cards show their pictures")) << c.what;
    EXPECT_EQ(Backgrounds(), CardTextures(page)) << c.what;
    std::string lastTarget;
    // Keeps the last target call of the creation. Whatever step failed, the page must not leave
    // one of its own targets set.
    for (const std::string& call : D::Calls())
      if (call.rfind("target ", 0) == 0)
        lastTarget = call;
    EXPECT_EQ("target back 1", lastTarget) << c.what;  // the back buffer again
    D::Calls().clear();
    Frames(0.1f);
    EXPECT_EQ(0u, D::CallsOf("target ")) << c.what;
    FrameDestroy(page);
  }
}

TEST_F(CrSexTest, TheViewsFollowTheContextsAppearanceChapterAndColour) {
  struct Case {
    bool     pvp;
    // wantChapter is race + 1 in each row: race 1 gives chapter 2 and race 0 gives chapter 1 where
    // the context's chapter is 0. In the first row it is also the context's own chapter.
    uint32_t chapter, race, wantChapter;
  } cases[] = {{false, 3, 2, 3}, {true, 0, 1, 2}, {false, 0, 0, 1}};
  for (const Case& c : cases) {
    D::Calls().clear();
    C::S().pvp     = c.pvp;
    C::S().chapter = c.chapter;
    C::S().race    = c.race;
    FrameId page   = Sex();
    const std::string dress = "dress " + std::to_string(c.wantChapter) + " 5";
    // The whole list is compared. Render targets are off here, so creating the page leaves only
    // the calls for the two views, each made and then dressed.
    EXPECT_EQ((std::vector<std::string>{"view 1001", dress, "view 2002", dress}), D::Calls()) << c.chapter;
    FrameDestroy(page);
  }
  FrameId page         = Sex();
  // The double writes appearances in hexadecimal, so 0x3003 is looked for as \"view 3003\".
  C::S().appearance[1] = 0x3003;
  D::Calls().clear();
  C::ConfirmProfession(4);
  EXPECT_EQ(1u, D::CallsOf("view 3003"));
  // One for each sex, though only the appearance of sex 1 was changed.
  EXPECT_EQ(2u, D::CallsOf("dress"));
  (void)page;
}

// ---------------------------------------------------------------------------
// Name page

class CrNameTest : public CrPagesTest {
 protected:
  // Creates the page and remembers its name creator, so it has to run before Type(). Inside this
  // class it hides the file-level Name() that takes a file id.
  FrameId Name() {
    FrameId page = Page(CrNameProc, CHAR_CREATE_CHILD_NAME, L"Name");
    m_creator    = FrameGetChild(page, 1);
    return page;
  }
  // As typed: the edit box tells the name creator of the change.
  void Type(const wchar_t* text) {
    // The text is set on the inner edit box, and the change is then notified by hand as coming
    // from that box, so it takes the path through the name creator to the page.
    FrameId edit = FrameGetChild(m_creator, NAME_CREATOR_CHILD_EDIT);
    FrameSendMessage(edit, CTL_EDIT_MSG_SET_TEXT, (void*)text, nullptr);
    FrameNotify(edit, CTL_EDIT_NOTIFY_CHANGED, 0, nullptr);
  }
  FrameId m_creator = 0;
};

TEST_F(CrNameTest, EachEditPassesTheVerdictAndTheWindowReadsTheName) {
  FrameId page = Name();
  ASSERT_NE(0u, m_creator);
  FrameId focus = FrameGetFocus();
  // The focus may be on the name creator itself or on a frame inside it, such as its edit box.
  EXPECT_TRUE(focus == m_creator || FrameIsAncestorOf(m_creator, focus));
  // Creating the page passes no verdict; the first one comes with the first edit.
  EXPECT_TRUE(C::S().calls.empty());

  Type(L"Ab Cd");
  Type(L"Ab1 Cd");
  Type(L"");
  Type(L"Mira Vale");
  // Two words of letters are accepted; a digit or an empty name is refused. Each edit passes a
  // verdict, even when it repeats the last one, as the two zeros show.
  EXPECT_EQ((std::vector<std::string>{"name 1", "name 0", "name 0", "name 1"}), C::S().calls);
  EXPECT_EQ(4u, Pg2Doubles::Sounds().size());

  // Room for 20 characters and the terminator; the message is told 20.
  wchar_t text[21] = {};
  FrameSendMessage(page, UI_NAME_MSG_GET_TEXT, (void*)(uintptr_t)20, text);
  EXPECT_EQ(std::wstring(L"Mira Vale"), text);
}

TEST_F(CrNameTest, TheCaptionStandsAboveTheNameCreator) {
  FrameId page = Name();
  // Both measured sizes depend on finished text, so this comes before the first Measure.
  TextDouble::CompleteAll();
  FramePoint caption = Measure(FrameGetChild(page, 0), 800, 600);
  FramePoint creator = Measure(m_creator, 800, 600);
  FramePoint size    = Measure(page, 800, 600);
  // Inside the art panel's insets: 8 and 16 across, 10 and 14 down.
  EXPECT_FLOAT_EQ(std::max(caption.x, creator.x) + 24, size.x);
  // The height adds up as caption, a gap of 4, name creator and 24 for the insets: 20 and 60 would
  // give 108.
  EXPECT_FLOAT_EQ(caption.y + 4 + creator.y + 24, size.y);

  FrameLayoutPass();
  FrameLayoutPass();
  MathRect page_, top, below;
  FrameGetRect(&page_, page);
  FrameGetRect(&top, FrameGetChild(page, 0));
  FrameGetRect(&below, m_creator);
  // y grows upwards, so y1 is the upper edge and the caption hangs 10 below the page's top.
  EXPECT_FLOAT_EQ(page_.y1 - 10, top.y1);                          // the caption at the top
  EXPECT_FLOAT_EQ(top.y0 - 4, below.y1);                           // 4 below it the name creator
  // 24 is the left and right insets together, 8 + 16.
  EXPECT_FLOAT_EQ(page_.x1 - page_.x0 - 24, below.x1 - below.x0);  // across the whole width
}

}  // namespace
