// The loading screen: its rules against gen_loading_cases.py, and the screen
// on the frame system's graphics and text doubles with doubles of the
// tracker, the map's preview render and the mission client.
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/time.h"
#include "engine/controls/controls.h"
#include "ov/const/const.h"
#include "ov/ui/loading/ldprogress.h"
#include "ov/ui/loading/loading.h"
#include "ov/ui/testing/loading_doubles.h"
#include "ov/ui/uigame.h"
#include "ov/ui/uitest.h"

// Checks the loading screen in two ways. The rule tests run the plain functions over generated
// tables. The screen tests create a real frame with LdFrameProc, set what the doubled tracker,
// device and mission client report, advance a clock of their own and then read back child frames,
// recorded calls and log lines. Children are addressed by the numeric codes loading.cpp gives
// them. The fixture resets the doubles before each test, while counts of texture loads and logs
// add up within one.
void IFrameBroadcast(uint32_t msgId, void* data, void* result);

namespace {

#include "ov/ui/loading/testdata/loading_cases.inc"

using LoadingDoubles::Get;

TEST(LdRules, ProgressAndFilesTexts) {
  // A kind that is not known is checked for its false result alone; the text is not compared.
  for (const ProgressCase& c : kProgressCases) {
    LdText text;
    EXPECT_EQ(c.known, LdProgressText(c.kind, c.bytes, c.speed, &text)) << c.kind;
    if (!c.known)
      continue;
    EXPECT_EQ(c.text, text.textId) << c.kind << " " << c.bytes;
    // An assertion, not an expectation, because the count bounds the loop over params below.
    ASSERT_EQ(c.count, text.paramCount) << c.kind << " " << c.bytes;
    for (uint32_t i = 0; i < c.count; ++i)
      EXPECT_EQ(c.params[i], text.params[i]) << c.bytes << " " << c.speed << " parameter " << i + 1;
  }
  for (const FilesCase& c : kFilesCases) {
    LdText text = LdFilesText(c.left);
    EXPECT_EQ(c.text, text.textId) << c.left;
    ASSERT_EQ(c.count, text.paramCount) << c.left;
    if (c.count) {
      EXPECT_EQ(c.param, text.params[0]) << c.left;
    }
  }
}

// Covers the rules that return a plain value. The table rows carry their inputs into the failure
// message, so a broken case can be found without a debugger.
TEST(LdRules, PreviewSizesThrottleAndRegionPictures) {
  for (const PreviewCase& c : kPreviewCases) {
    GrDims dims = LdPreviewDims(c.w, c.h);
    EXPECT_EQ(c.tw, dims.width) << c.w << " x " << c.h;
    EXPECT_EQ(c.th, dims.height) << c.w << " x " << c.h;
  }
  for (const ThrottleCase& c : kThrottleCases)
    EXPECT_EQ(c.due, LdProgressDue(c.now, c.last, c.key, c.lastKey)) << c.now << " " << c.last << " " << c.key;
  for (const RegionCase& c : kRegionCases)
    EXPECT_EQ(c.file, LdRegionPicture(c.region)) << c.region;
}

std::wstring FileName(uint32_t fileId) {
  wchar_t name[3];
  FileIdToName(fileId, name);
  return name;
}

// An empty string stands for a text that was never set, such as the name of a map outside the
// table.
std::wstring CodedText(FrameId text) {
  CArray<wchar_t> coded;
  CtlTextGetCodedText(text, &coded);
  return coded.Count() ? std::wstring(coded.Ptr()) : std::wstring();
}

// A map of the mission table with the region and a name.
uint32_t MapOfRegion(uint32_t region) {
  // Map 855 is passed over because the screen never renders a preview for it, which would spoil
  // the preview tests. MISSIONS comes back when no map fits.
  for (uint32_t id = 0; id < MISSIONS; ++id)
    if (const ConstMission* row = ConstMissionFind(id); row && row->region == region && row->name && id != 855) {
      return id;
    }
  return MISSIONS;
}

// Global because the log takes a plain function as its sink; SetUp empties it for each test.
std::vector<std::wstring> s_logs;
void                      Sink(int, const wchar_t* text) { s_logs.push_back(text); }
size_t                    Logged(const wchar_t* part) {
  size_t n = 0;
  for (const std::wstring& line : s_logs)
    n += line.find(part) != std::wstring::npos;
  return n;
}

// Owns one screen at a time in the member screen, which Create overwrites. A test that needs a
// second screen destroys the first itself.
class LoadingTest : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    s_logs.clear();
    LogSinkRegister(Sink);
    LoadingDoubles::Reset();
    // Time now moves only when Elapse advances it, which makes the 100 ms throttle exact. The
    // platform's clock is put back in TearDown.
    TimeContextStart(TIME_EPOCH_FILETIME + 1000 * TIME_FILETIME_PER_SECOND, 50000);
    TimeSourceSetContext();
    parent = Parent();
  }
  void TearDown() override {
    // Goes before the rest, since destroying the screen still calls the device and the tracker's
    // double. The check lets through tests that have already destroyed theirs.
    if (FrameIsValid(screen))
      FrameDestroy(screen);
    TimeSourceSetPlatform();
    LogSinkUnregister(Sink);
    UiFixture::TearDown();
  }
  // The record is a local passed by address; that is enough because the screen reads it while
  // handling its creation and copies the map id.
  FrameId Create(uint32_t mapId, uint32_t preview = 0, uint32_t wait = 0) {
    UiMsgLoading record = {mapId, preview, wait};
    screen = FrameCreate(parent, FRAME_STYLE_FILL_PARENT, 0, LdFrameProc, (uintptr_t)&record, nullptr);
    Step();
    return screen;
  }
  // The clock is advanced before the message goes out, because UpdateProgress reads the time from
  // the clock and not from the record.
  void Elapse(uint32_t ms) {
    TimeContextAdvance(ms);
    FrameElapsedRecord rec = {(float)ms / 1000, (float)ms / 1000};
    IFrameBroadcast(FRAME_MSG_TIME_ELAPSED, &rec, nullptr);
  }
  FrameId Child(int32_t code) { return FrameGetChild(screen, code); }
  // Sets what the tracker will report; the screen sees it at the next Elapse. The key is what
  // marks a status as new, and files of -1 means the count is unknown.
  void    Progress(uint32_t key, uint32_t kind, uint32_t bytes, uint32_t speed, int32_t files) {
    Get().status = DnTrackStatus{key, 40, 0, kind, bytes, speed, files};
  }

  FrameId parent = 0, screen = 0;
};

TEST_F(LoadingTest, ShowsTheRegionPictureAndNameAndKeepsTheFrameRateForItsLife) {
  const uint32_t map = MapOfRegion(7);
  ASSERT_LT(map, (uint32_t)MISSIONS);
  const uint32_t before = GrDeviceGetModeMetric(nullptr, 2, 3);
  Create(map, 0, 1);
  // 134765 is entry 7 of the region table, counted from 0, and matches the region chosen above.
  EXPECT_EQ(1u, GrDouble::TextureLoads(FileName(134765).c_str()));
  EXPECT_TRUE(Child(6));
  EXPECT_EQ(std::wstring(TextEncode(ConstMissionFind(map)->name)), CodedText(Child(3)));
  EXPECT_FALSE(FrameIsShown(Child(1)));  // no server address yet
  EXPECT_EQ(60u, GrDeviceGetModeMetric(nullptr, 0, 3));
  EXPECT_EQ(60u, GrDeviceGetModeMetric(nullptr, 2, 3));
  // Exactly these calls in this order. Track 3 is the wait flag together with the loading screen's
  // flag, as wait was passed as 1.
  EXPECT_EQ((std::vector<std::string>{"reset", "manifest1", "track 3"}), Get().calls);
  FrameDestroy(screen);
  EXPECT_EQ(before, GrDeviceGetModeMetric(nullptr, 0, 3));
  EXPECT_EQ(before, GrDeviceGetModeMetric(nullptr, 2, 3));
  EXPECT_EQ(1u, LoadingDoubles::Count("trackend"));
  // Another screen may follow.
  Create(map);
  // Two, as the count includes the first screen's load.
  EXPECT_EQ(2u, GrDouble::TextureLoads(FileName(134765).c_str()));
}

TEST_F(LoadingTest, AMapPastTheTableShowsTheFirstRegionsPictureAndNoName) {
  // The first id past the table and the largest one both fall back to entry 0, hence two loads and
  // two log lines at the end.
  for (uint32_t map : {(uint32_t)MISSIONS, 0xFFFFFFFFu}) {
    Create(map, 1);
    EXPECT_TRUE(Child(6)) << map;
    EXPECT_EQ(std::wstring(), CodedText(Child(3))) << map;
    FrameDestroy(screen);
  }
  EXPECT_EQ(2u, GrDouble::TextureLoads(FileName(134761).c_str()));
  EXPECT_EQ(2u, Logged(L"not in the mission table"));
}

TEST_F(LoadingTest, PreviewRendersTheMapAndScalesTheReadBackToPowersOfTwo) {
  Get().caps = 0x80000;
  Get().mapCreated = true;
  const uint32_t map = MapOfRegion(7);
  for (const PreviewCase& c : kPreviewCases) {
    // Two widths are enough here: 1280 is cut to 1024 and 640 is raised to it. The full table is
    // run against LdPreviewDims itself.
    if (c.w != 1280 && c.w != 640)
      continue;
    Get().width  = c.w;
    Get().height = c.h;
    Get().calls.clear();
    Get().readFrames.clear();
    Get().scaledTo.clear();
    Create(map, 1);
    EXPECT_EQ(1u, LoadingDoubles::Count("render")) << c.w;
    ASSERT_EQ(1u, Get().readFrames.size());
    EXPECT_EQ(c.w, Get().readFrames[0].width);
    EXPECT_EQ(c.h, Get().readFrames[0].height);
    ASSERT_EQ(1u, Get().scaledTo.size());
    EXPECT_EQ(c.tw, Get().scaledTo[0].width);
    EXPECT_EQ(c.th, Get().scaledTo[0].height);
    // Back at zero, as the preview pairs AvActivate with AvDeactivate.
    EXPECT_EQ(0, Get().agentViews);
    FrameDestroy(screen);
  }
  EXPECT_EQ(0u, GrDouble::TextureLoads(FileName(134765).c_str()));
}

TEST_F(LoadingTest, WithoutAPreviewTheRegionPictureIsShown) {
  const uint32_t map = MapOfRegion(7);
  Get().width  = 800;
  Get().height = 600;
  // Each row breaks one condition of the preview and keeps the others, so a row fails if its own
  // check is lost.
  struct Case {
    uint32_t map, caps;
    bool     created;
    uint32_t width;
  } cases[] = {
      {855, 0x80000, true, 800},  // this map never has one
      {map, 0, true, 800},        // no render targets
      {map, 0x80000, false, 800},  // no map open yet
      {map, 0x80000, true, 0},    // no size
  };
  for (const Case& c : cases) {
    Get().caps       = c.caps;
    Get().mapCreated = c.created;
    Get().width      = c.width;
    Create(c.map, 1);
    EXPECT_EQ(0u, LoadingDoubles::Count("render")) << c.map << " " << c.caps;
    EXPECT_TRUE(Child(6));
    FrameDestroy(screen);
  }
  // Three of the four rows use the chosen map; the first uses 855, whose picture is not counted
  // here.
  EXPECT_EQ(3u, GrDouble::TextureLoads(FileName(134765).c_str()));
  // Only the third row gets as far as the open-map check and fails it: the first two stop earlier,
  // and the last has a map but no width.
  EXPECT_EQ(1u, Logged(L"no map open"));
}

TEST_F(LoadingTest, ARefusedPictureMaterialLeavesNoPicture) {
  Get().refuseMaterials = true;
  Create(MapOfRegion(7));
  // The picture's frame stays, without an image, because it is created before the material is
  // tried.
  EXPECT_TRUE(Child(6));
  EXPECT_EQ(1u, Logged(L"refuses the picture"));
  Elapse(200);  // the screen goes on
  EXPECT_TRUE(FrameIsValid(screen));
}

TEST_F(LoadingTest, ProgressIsRedrawnAtMostEvery100MsForAChangedKey) {
  Create(MapOfRegion(7));
  // 999 * 1024 bytes are 999 KB, the last value shown in kilobytes, and 2048 bytes a second are 2
  // KB. The first status is drawn after only 16 ms, as creation sets the last redraw one interval
  // back.
  Progress(1, 2, 999 * 1024, 2048, 3);
  Elapse(16);
  EXPECT_EQ(std::wstring(TextEncodeF(681, 1, 999, 2, 2, 0)), CodedText(Child(4)));
  EXPECT_EQ(std::wstring(TextEncodeF(686, 1, 3, 0)), CodedText(Child(5)));
  Progress(2, 2, 1000 * 1024, 2048, -1);
  Elapse(50);
  EXPECT_EQ(std::wstring(TextEncodeF(681, 1, 999, 2, 2, 0)), CodedText(Child(4)));  // too soon
  // Together with the 50 ms before, this makes exactly 100, the first moment a redraw is due. 1000
  // KB then read as 1 whole and 0 tenths, at speed 2.
  Elapse(50);
  EXPECT_EQ(std::wstring(TextEncodeF(682, 1, 1, 2, 0, 3, 2, 0)), CodedText(Child(4)));
  EXPECT_EQ(std::wstring(TextEncode(1)), CodedText(Child(5)));
  Progress(2, 4, 0, 0, 0);  // the same key: nothing to redraw
  Elapse(500);
  EXPECT_EQ(std::wstring(TextEncodeF(682, 1, 1, 2, 0, 3, 2, 0)), CodedText(Child(4)));
  Progress(3, 9, 0, 0, 0);  // a kind the tracker never reports
  Elapse(500);
  EXPECT_EQ(1u, Logged(L"unknown kind 9"));
  // The files text is still updated for an unknown kind; only the status text keeps its old value.
  EXPECT_EQ(std::wstring(TextEncodeF(686, 1, 0, 0)), CodedText(Child(5)));
  // Once the map is ready the screen fades and stops at once.
  FrameSendMessage(screen, 70, nullptr, nullptr);
  // The key is new and the interval has passed, so the fading state alone keeps the old text.
  Progress(4, 4, 0, 0, 0);
  Elapse(500);
  EXPECT_EQ(std::wstring(TextEncodeF(682, 1, 1, 2, 0, 3, 2, 0)), CodedText(Child(4)));
}

TEST_F(LoadingTest, LayoutPutsTheBarAtTheBottomWithItsTextsAbove) {
  Create(MapOfRegion(7));
  // Real texts are set so that both have a width to lay out; their layout must be completed before
  // the frame is measured again.
  CtlTextSetText(Child(4), L"12 KB");
  CtlTextSetText(Child(5), L"3 files");
  TextDouble::CompleteAll();
  FrameInvalidateSize(screen);
  Step();
  const float w = 800, h = 600;
  MathRect    bar, status, files, art;
  FrameGetRect(&bar, Child(2));
  FrameGetRect(&status, Child(4));
  FrameGetRect(&files, Child(5));
  FrameGetRect(&art, Child(0));
  // An upper bound, as the bar is offered 80 % of the width and may measure less. The next line
  // checks that it is centred at whatever width it took.
  EXPECT_LE(bar.x1 - bar.x0, 0.8f * w);
  EXPECT_FLOAT_EQ((w - (bar.x1 - bar.x0)) / 2, bar.x0);
  EXPECT_FLOAT_EQ(h / 48, bar.y0);
  EXPECT_FLOAT_EQ(bar.x0, status.x0);
  EXPECT_FLOAT_EQ(bar.y1 + 4, status.y0);
  EXPECT_GT(status.x1, status.x0);
  ASSERT_TRUE(FrameIsShown(Child(5)));
  EXPECT_FLOAT_EQ(bar.x1, files.x1);
  EXPECT_FLOAT_EQ(status.y0, files.y0);
  EXPECT_FLOAT_EQ(0, art.x0);
  EXPECT_FLOAT_EQ(0, art.y0);
  EXPECT_FLOAT_EQ(w, art.x1);
  EXPECT_FLOAT_EQ(0.13020833f * h, art.y1);
  // A description too long to leave room for the files count hides it.
  CtlTextSetText(Child(4), std::wstring(300, L'x').c_str());
  TextDouble::CompleteAll();
  FrameInvalidateSize(screen);
  Step();
  // 300 characters push the status past the point where the files text would begin.
  EXPECT_FALSE(FrameIsShown(Child(5)));
}

TEST_F(LoadingTest, TheServerAddressIsShownOnceKnownAndKept) {
  Create(MapOfRegion(7));
  Elapse(16);
  EXPECT_FALSE(FrameIsShown(Child(1)));
  ASSERT_TRUE(ExeAddrParse(&Get().server, L"127.0.0.2:6112", 0));
  Elapse(16);
  EXPECT_TRUE(FrameIsShown(Child(1)));
  // The port is left out of the text, though it was part of the address parsed.
  EXPECT_EQ(std::wstring(TextEncodeF(8, TEXT_PARAM_STR1, L"127.0.0.2", 0)), CodedText(Child(1)));
  ASSERT_TRUE(ExeAddrParse(&Get().server, L"127.0.0.3:6112", 0));
  Elapse(16);
  // The second address is ignored because the text is already visible.
  EXPECT_EQ(std::wstring(TextEncodeF(8, TEXT_PARAM_STR1, L"127.0.0.2", 0)), CodedText(Child(1)));
}

}  // namespace
