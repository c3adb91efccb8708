// The quest and mission complete display on the frame system over the
// recording graphics back end and the model double, its neighbours doubles
// (testing/missionhud_doubles.h). Expected values are the rules worked out
// case by case: the model and action per message, the notes and rewards
// with their chat posts, the fades and the self-removal, the places beside
// the cut scene's bars, and completions the display cannot show whole.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/rtl/exe/file.h"
#include "base/rtl/propctx.h"
#include "engine/controls/ctltest.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/testing/doubles.h"
#include "engine/model/testing/modeldouble.h"
#include "engine/text/text.h"
#include "ov/char/cli/charmap.h"
#include "ov/char/cli/charstat.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/mission/missionhud.h"
#include "ov/ui/game/mission/missionwnd.h"
#include "ov/ui/game/mission/testing/missionhud_doubles.h"

using missionhud_doubles::W;

namespace {

// FileIdToName fills the buffer with at most two wide characters and a terminator, which ends the
// loop. The result is narrowed to char so that Created can match it against the model double's
// narrow log lines.
std::string ModelName(uint32_t model) {
  wchar_t name[3];
  FileIdToName(GM_COMPLETE_MODEL_FILE_IDS[model], name);
  std::string out;
  for (const wchar_t* p = name; *p; ++p)
    out.push_back((char)*p);
  return out;
}

// Fixture for the completion display. The property context becomes current before the base fixture
// sets up and is dropped only after it has torn down, so frames are both made and destroyed with a
// context in place.
class QuestCompleteTest : public CtlFixture {
 protected:
  void SetUp() override {
    prop = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
    PropContextSet(prop);
    CtlFixture::SetUp();
    // The neighbours' double and the model log are shared by the tests, so both are emptied here.
    // Otherwise the checks on posts, actions and created models would count what an earlier test
    // left.
    missionhud_doubles::Reset();
    ModelDouble::Reset();
    W().missionNames[5] = 9001;
    view                = Parent();
    // A 1920 x 1080 view makes the cut scene's bars 1080 / 16 = 67.5 high, the figure the
    // placement test works from.
    FrameSetRectOrigin(view, FramePoint{0, 0}, FramePoint{1920, 1080});
  }
  void TearDown() override {
    CtlFixture::TearDown();
    TextFreeScratch();
    PropContextSet(nullptr);
    PropContextDestroy(prop);
  }
  // As the game view makes it: child 8, layer 6, sent the message.
  FrameId Show(uint32_t msg, void* data) {
    // A display that is still alive gets the message by broadcast and is returned unchanged, which
    // is how the tests send a second completion. This path takes no Step, so a caller that reads
    // rectangles afterwards must step itself.
    FrameId d = FrameGetChild(view, 8);
    if (d) {
      FrameBroadcastMessage(msg, data, nullptr);
      return d;
    }
    // With no display alive, a new one is made and given its message directly. The Step then lets
    // the frame system process it before the test looks at the children.
    d = FrameCreate(view, 128, 8, GmQuestCompleteProc, 0, nullptr);
    FrameSetLayer(d, 6);
    FrameSendMessage(d, msg, data, nullptr);
    Step();
    return d;
  }
  static void Run(float seconds) {
    // The time is rounded to whole frames of 0.05 s, so 1.1 s is 22 frames even if the float
    // product lands just under 22.
    for (int i = 0; i < (int)std::lround(seconds * 20); ++i)
      Advance(0.05f);
  }
  static std::wstring TextOf(FrameId text) {
    // Reads the coded text, not the displayed string, so it compares directly with what TextEncode
    // and TextEncodeF return. An empty array is caught first because Ptr() is read up to a
    // terminator.
    CArray<wchar_t> coded;
    FrameSendMessage(text, CTL_TEXTML_MSG_GET_CODED_TEXT, nullptr, &coded);
    return coded.Count() ? std::wstring(coded.Ptr()) : std::wstring();
  }
  static bool Animated() {
    // rfind with position 0 matches only at the start of a line. The log reaches back to the last
    // ModelDouble::Reset, so a test that shows several displays must reset between them.
    for (const std::string& line : ModelDouble::Log())
      if (line.rfind("animate", 0) == 0)
        return true;
    return false;
  }
  static bool Created(uint32_t model) {
    // The space after 18 is part of the prefix, so a longer number that begins with 18 does not
    // match.
    for (const std::string& line : ModelDouble::Log())
      if (line.rfind("create " + ModelName(model) + " 18 ", 0) == 0)
        return true;
    return false;
  }
  FrameId      view = 0;
  PropContext* prop = nullptr;
};

TEST_F(QuestCompleteTest, ModelsAndActionsPerMessage) {
  const struct {
    uint32_t msg, world;
    bool     mode;
    // held and gained reach only the non-medal message, and medal only the medal one. model is an
    // index into GM_COMPLETE_MODEL_FILE_IDS; both rows with mode set expect index 2, yet with
    // different actions.
    uint32_t medal, held, gained, model, action;
  } cases[] = {
      {GM_COMPLETE_QUEST, 2, false, 0, 0, 0, 0, 0x35E6AE29},
      {GM_COMPLETE_QUEST_POSTED, 2, false, 0, 0, 0, 1, 0x35E6AE29},
      {GM_COMPLETE_PROGRESS, 2, false, 0, 0, 0, 2, 0xD08981E2},
      {GM_COMPLETE_MEDAL, 2, false, 1, 0, 0, 3, 0x31E4DA33},
      {GM_COMPLETE_MEDAL, 5, false, 3, 0, 0, 4, 0x3000A470},
      {GM_COMPLETE_MEDAL, 4, true, 1, 0, 0, 2, 0xEED59343},
      {GM_COMPLETE_NON_MEDAL, 0, false, 0, 1, 2, 5, 0xB23844D1},
      {GM_COMPLETE_NON_MEDAL, 1, true, 0, 0, 2, 2, 0xEFFC3528},
  };
  // Log and actions are cleared and the display destroyed in each round. Without that, Show would
  // reuse the old frame and the count of one action would include earlier rows.
  for (const auto& c : cases) {
    ModelDouble::Reset();
    W().actions.clear();
    W().world       = c.world;
    W().missionMode = c.mode;
    CharCliItemAccumEntry entry = {{1, 10, 20, 30, 0, 0, 0, 0}};
    CharCliItemsMsg       items = {0, 0, nullptr};
    CharCliItemAccumMsg   medal = {nullptr, 1, &entry, c.medal};
    CharCliNotice149Msg   non   = {0, 0, nullptr, c.held, c.gained};
    // The payload's type follows the message: medal and non-medal have their own structures, the
    // other messages take CharCliItemsMsg. A new row with another message needs its payload chosen
    // here.
    void* data = c.msg == GM_COMPLETE_MEDAL ? (void*)&medal : c.msg == GM_COMPLETE_NON_MEDAL ? (void*)&non : (void*)&items;
    const FrameId d = Show(c.msg, data);
    EXPECT_TRUE(Created(c.model)) << std::hex << c.msg;
    ASSERT_EQ(W().actions.size(), 1u) << std::hex << c.msg;
    EXPECT_EQ(W().actions[0], c.action) << std::hex << c.msg;
    FrameDestroy(d);
  }
}

TEST_F(QuestCompleteTest, NotesAndRewardsFadeInArePostedAndTheDisplayGoes) {
  const std::wstring    notes   = TextEncode(9400);
  // The first word of an entry is its kind. The entry of kind 7 stands between the valid ones, so
  // the test also shows that skipping it does not stop the list.
  CharCliItemAccumEntry entries[3] = {{{1, 10, 20, 30, 0, 0, 0, 0}}, {{7, 1, 1, 1, 0, 0, 0, 0}},
                                      {{3, 11, 21, 31, 0, 0, 0, 0}}};
  CharCliItemAccumMsg   m          = {notes.c_str(), 3, entries, 2};
  const FrameId         d          = Show(GM_COMPLETE_MEDAL, &m);
  ASSERT_TRUE(FrameTestStyles(d, FRAME_STYLE_VIEWPORT));
  const FrameId n = FrameGetChild(d, 0), r = FrameGetChild(d, 1);
  ASSERT_TRUE(n && r);
  EXPECT_EQ(TextOf(n), notes);
  // The medal lines: kinds 1 and 3, kind 7 skipped.
  CArray<wchar_t> expected;
  // Built in the order the display must use: the heading 33631, then for each kept record the code
  // 2 and text 33630 with its three numbers. Segment text 9951 belongs to kind 1 and 9953 to kind
  // 3.
  TextEncodeTo(&expected, 33631);
  TextAppendTo(&expected, 2);
  TextAppendToF(&expected, 33630, TEXT_PARAM_NUM1, 10, TEXT_PARAM_NUM1 + 1, 20, TEXT_PARAM_NUM1 + 2, 30,
                TEXT_PARAM_SEG1, TextEncode(9951), 0);
  TextAppendTo(&expected, 2);
  TextAppendToF(&expected, 33630, TEXT_PARAM_NUM1, 11, TEXT_PARAM_NUM1 + 1, 21, TEXT_PARAM_NUM1 + 2, 31,
                TEXT_PARAM_SEG1, TextEncode(9953), 0);
  EXPECT_EQ(TextOf(r), std::wstring(expected.Ptr()));
  // Posted: the notes, then a line per medal record with the mission name.
  ASSERT_EQ(W().posts.size(), 3u);
  EXPECT_EQ(W().posts[0], notes);
  EXPECT_EQ(W().posts[2], std::wstring(TextEncodeF(33632, TEXT_PARAM_NUM1, 11, TEXT_PARAM_NUM1 + 1, 21,
                                                   TEXT_PARAM_NUM1 + 2, 31, TEXT_PARAM_SEG1, TextEncode(9953),
                                                   TEXT_PARAM_SEG1 + 1, TextEncode(9001), 0)));
  EXPECT_LT(FrameGetOpacity(n), 0.1f);
  Run(1.1f);
  EXPECT_FLOAT_EQ(FrameGetOpacity(n), 1);
  // The model draws in the frame's own render step, seen from (0, 250, -35)
  // toward the origin.
  EXPECT_TRUE(Animated());
  bool seen = false;
  // Other draws may record transforms too, so one matching view is enough.
  for (const auto& t : GrDouble::RenderTransforms()) {
    const GrMatrix& v = t.view;
    bool            at = true;
    // Applies the view matrix to the eye point, which must land on the view's origin in all three
    // rows. The eye's x is 0, so column 0 drops out. This r is the row and hides the rewards frame
    // of the same name.
    for (int r = 0; r < 3; ++r)
      at = at && std::fabs(v.m[r][1] * 250 + v.m[r][2] * -35 + v.m[r][3]) < 1e-3f;
    // The origin straight ahead at the eye's distance.
    seen = seen || (at && std::fabs(v.m[2][3] - std::sqrt(250.0f * 250 + 35 * 35)) < 1e-2f);
  }
  EXPECT_TRUE(seen);
  Run(1.0f);  // 2 s: the animation is over
  // The model is released as soon as its animation ends, while the texts stay for several seconds
  // more.
  EXPECT_EQ(ModelDouble::Live(), 0u);
  Run(5.0f);  // 7 s: the texts fade out over 1 s
  EXPECT_LT(FrameGetOpacity(n), 1);
  Run(1.1f);
  EXPECT_FALSE(FrameIsValid(n));
  EXPECT_FALSE(FrameIsValid(r));
  Run(1.0f);  // a second-check later the display is gone
  EXPECT_FALSE(FrameIsValid(d));
}

TEST_F(QuestCompleteTest, ASecondCompletionReplacesTheFirst) {
  // A simple reward is a kind followed by up to three numbers. Here only the first number is set,
  // which selects text 1237 with the single value 7.
  uint32_t        reward[4] = {4, 7, 0, 0};
  CharCliItemsMsg first     = {0, 1, reward};
  const FrameId   d         = Show(GM_COMPLETE_QUEST, &first);
  EXPECT_TRUE(W().posts.empty());  // 0x10000150 posts no rewards
  EXPECT_EQ(TextOf(FrameGetChild(d, 1)), std::wstring(TextEncodeF(1237, TEXT_PARAM_NUM1, 7, 0)));
  Run(5);
  // The second number turns the same reward into text 61802 with 7 and 9. Show must return the
  // same frame, since the running display takes the new completion in place.
  reward[2]              = 9;
  CharCliItemsMsg second = {0, 1, reward};
  EXPECT_EQ(Show(GM_COMPLETE_QUEST_POSTED, &second), d);
  EXPECT_TRUE(Created(1));
  const std::wstring text = TextEncodeF(61802, TEXT_PARAM_NUM1, 7, TEXT_PARAM_NUM1 + 1, 9, 0);
  EXPECT_EQ(TextOf(FrameGetChild(d, 1)), text);
  // Comparing the whole list proves that the first completion still has no post and the second has
  // exactly one.
  EXPECT_EQ(W().posts, std::vector<std::wstring>{text});
  Run(5);  // 10 s from the first: the second's texts remain
  EXPECT_TRUE(FrameGetChild(d, 1));
  Run(4.5f);
  EXPECT_FALSE(FrameIsValid(d));
}

TEST_F(QuestCompleteTest, SimpleRewardTexts) {
  const struct {
    uint32_t a1, a2, a3;
    // text is the expected code and n how many numbers go with it. A first number of 0 gives text
    // 3 without numbers, even with 5 and 6 behind it.
    uint32_t text, n;
  } cases[] = {{0, 5, 6, 3, 0}, {7, 0, 0, 1237, 1}, {7, 8, 9, 61803, 3}, {7, 0, 9, 64899, 2}};
  for (const auto& c : cases) {
    uint32_t        reward[4] = {4, c.a1, c.a2, c.a3};
    CharCliItemsMsg m         = {0, 1, reward};
    const FrameId   d         = Show(GM_COMPLETE_PROGRESS, &m);
    const std::wstring want =
        c.n == 0   ? std::wstring(TextEncode(c.text))
        : c.n == 1 ? std::wstring(TextEncodeF(c.text, TEXT_PARAM_NUM1, c.a1, 0))
        : c.n == 2 ? std::wstring(TextEncodeF(c.text, TEXT_PARAM_NUM1, c.a1, TEXT_PARAM_NUM1 + 1, c.a3, 0))
                   : std::wstring(TextEncodeF(c.text, TEXT_PARAM_NUM1, c.a1, TEXT_PARAM_NUM1 + 1, c.a2,
                                              TEXT_PARAM_NUM1 + 2, c.a3, 0));
    EXPECT_EQ(TextOf(FrameGetChild(d, 1)), want) << c.a1 << " " << c.a2 << " " << c.a3;
    FrameDestroy(d);
  }
}

TEST_F(QuestCompleteTest, TheSecondaryGainedWithThePrimaryHeldPostsOnlyItsLine) {
  W().world             = 0;
  CharCliNotice149Msg m = {0, 0, nullptr, 1, 2};
  Show(GM_COMPLETE_NON_MEDAL, &m);
  EXPECT_EQ(W().actions, std::vector<uint32_t>{0xB23844D1});
  // The record count is 0, so no reward line can add a post, and comparing the whole list rules
  // out a line for the primary.
  EXPECT_EQ(W().posts, std::vector<std::wstring>{TextEncode(1236)});
}

TEST_F(QuestCompleteTest, TextsSitBesideTheCutScenesBars) {
  const std::wstring notes  = TextEncode(9401);
  uint32_t           reward[4] = {4, 3, 0, 0};
  // The medal message carries a count of 0, so this entry only supplies a pointer and adds no
  // reward.
  CharCliItemAccumEntry none = {};
  CharCliItemAccumMsg   m    = {notes.c_str(), 0, &none, 1};
  const FrameId         d    = Show(GM_COMPLETE_MEDAL, &m);
  CharCliItemsMsg       r    = {0, 1, reward};
  Show(GM_COMPLETE_PROGRESS, &r);  // replaces: no notes
  EXPECT_FALSE(FrameGetChild(d, 0));
  FrameDestroy(d);
  const FrameId d2 = Show(GM_COMPLETE_MEDAL, &m);
  FrameSetRectOrigin(d2, FramePoint{0, 0}, FramePoint{1920, 1080});
  Step();
  const float b = 1080.0f / 16;
  MathRect    n;
  FrameGetRect(&n, FrameGetChild(d2, 0));
  // y grows upward, so y1 is the top edge of the notes: 1080 - 67.5 - 70 = 942.5, below the top
  // bar.
  EXPECT_FLOAT_EQ(n.y1, 1080 - b - 70);
  EXPECT_NEAR((n.x0 + n.x1) / 2, 960, 0.5f);
  Show(GM_COMPLETE_PROGRESS, &r);
  // Show took the broadcast path here, so the new rewards text needs this Step before its
  // rectangle is read. Its lower edge is then 67.5 + 60 = 127.5.
  Step();
  MathRect rw;
  FrameGetRect(&rw, FrameGetChild(d2, 1));
  EXPECT_FLOAT_EQ(rw.y0, b + 60);
}

TEST_F(QuestCompleteTest, CompletionsTheDisplayCannotShowWholeShowTheirTexts) {
  const std::wstring notes = TextEncode(9402);
  // Each row spoils one condition for playing a model: the medal, the world, the gained flags, the
  // model or its sequence. The texts must appear regardless.
  const struct {
    const char* what;
    uint32_t    msg, world, medal, held, gained;
    bool        valid;
    uint32_t    sequences;
  } cases[] = {
      {"medal 4", GM_COMPLETE_MEDAL, 2, 4, 0, 0, true, 1},
      {"medal 0", GM_COMPLETE_MEDAL, 2, 0, 0, 0, true, 1},
      {"unlisted world", GM_COMPLETE_MEDAL, 3, 1, 0, 0, true, 1},
      {"non-medal world", GM_COMPLETE_NON_MEDAL, 2, 0, 0, 1, true, 1},
      {"no gained flags", GM_COMPLETE_NON_MEDAL, 0, 0, 3, 0, true, 1},
      {"model missing", GM_COMPLETE_MEDAL, 2, 1, 0, 0, false, 1},
      {"no sequence", GM_COMPLETE_MEDAL, 2, 1, 0, 0, true, 0},
  };
  for (const auto& c : cases) {
    ModelDouble::Reset();
    W().actions.clear();
    W().world      = c.world;
    W().modelValid = c.valid;
    W().sequences  = c.sequences;
    // Both payload shapes carry the same reward, kind 4 with 5, so child 1 is expected whichever
    // message the row sends.
    uint32_t              reward[8] = {4, 5, 0, 0, 0, 0, 0, 0};
    CharCliItemAccumEntry entry     = {{4, 5, 0, 0, 0, 0, 0, 0}};
    CharCliItemAccumMsg   medal     = {notes.c_str(), 1, &entry, c.medal};
    CharCliNotice149Msg   non       = {0, 1, reward, c.held, c.gained};
    const FrameId d = Show(c.msg, c.msg == GM_COMPLETE_MEDAL ? (void*)&medal : (void*)&non);
    EXPECT_EQ(ModelDouble::Live(), 0u) << c.what;
    EXPECT_TRUE(FrameGetChild(d, 1)) << c.what;
    Run(0.2f);
    EXPECT_FALSE(Animated()) << c.what;
    // Without a model the display must still time out by itself. The rounds rely on it: nothing
    // destroys the frame, and the next Show needs a new one.
    Run(9);
    EXPECT_FALSE(FrameIsValid(d)) << c.what;
  }
  // Several simple rewards: the first shown; kinds outside 1 to 4 skipped;
  // a count without records: none.
  W().modelValid                = true;
  // The last row left the sequence count at 0, so it is set back before the remaining cases.
  W().sequences                 = 1;
  CharCliItemAccumEntry many[2] = {{{4, 5, 0, 0, 0, 0, 0, 0}}, {{4, 6, 0, 0, 0, 0, 0, 0}}};
  CharCliItemAccumMsg   m       = {nullptr, 2, many, 1};
  FrameId               d       = Show(GM_COMPLETE_MEDAL, &m);
  EXPECT_EQ(TextOf(FrameGetChild(d, 1)), std::wstring(TextEncodeF(1237, TEXT_PARAM_NUM1, 5, 0)));
  CharCliItemAccumEntry odd[2] = {{{0, 5, 0, 0, 0, 0, 0, 0}}, {{9, 6, 0, 0, 0, 0, 0, 0}}};
  m                            = {nullptr, 2, odd, 1};
  Show(GM_COMPLETE_MEDAL, &m);
  // The earlier reward text must be gone as well: a completion with nothing to show still clears
  // what the previous one put up.
  EXPECT_FALSE(FrameGetChild(d, 1));
  CharCliItemsMsg lost = {0, 3, nullptr};
  Show(GM_COMPLETE_QUEST, &lost);
  EXPECT_FALSE(FrameGetChild(d, 1));
  Show(GM_COMPLETE_QUEST, nullptr);  // no payload: logged
  EXPECT_TRUE(FrameIsValid(d));
}

}  // namespace
