// The download status indicator, the clock's choice and the screenshot names,
// against tables from testdata/gen_uistatus.py; the indicator runs on the
// frame system over the graphics and text doubles, the download layer over a
// scripted file client.
#include <cstdio>
#include <string>
#include <vector>

#include "base/rtl/path.h"
#include "base/rtl/propctx.h"
#include "base/rtl/str.h"
#include "engine/controls/ctltest.h"
#include "base/os/ostime.h"
#include "ov/const/const.h"
#include "ov/download/dnapi.h"
#include "ov/pref/pref.h"
#include "ov/ui/testing/uistatus_doubles.h"
#include "ov/ui/uidownload.h"
#include "ov/ui/uiscreen.h"

namespace {

#include "ov/ui/testdata/uistatus_cases.inc"

// Checks the pure functions against generated rows, then drives the indicator and the clock
// through simulated time. The fixture puts a scripted client under the download layer. A test
// changes s_fc or the doubles, lets time pass with Elapse or Advance, and compares the picture,
// the latest tooltip or the clock's text with text encoded on the spot. The script and the doubles
// are global, so SetUp resets them before a test creates its frames.
TEST(UiStatusTables, LatencyBandsSizesAndClock) {
  for (const BandCase& c : kBandCases)
    EXPECT_EQ(c.band, UiDnStatBand(c.latency, c.average)) << c.latency << " " << c.average;
  for (const SizeCase& c : kSizeCases) {
    UiDnStatSize s = UiDnStatSizeOf(c.bytes);
    EXPECT_EQ(c.textId, s.textId) << c.bytes;
    EXPECT_EQ(c.first, s.first) << c.bytes;
    EXPECT_EQ(c.tenth, s.tenth) << c.bytes;
  }
  for (const ClockCase& c : kClockCases) {
    // Both outputs start at 1, so a row that expects another value, such as 0, fails unless the
    // function writes it.
    uint64_t time = 1;
    uint32_t flags = 1;
    EXPECT_EQ(c.shown, UiStClockChoose(c.mode, c.locale, c.local, c.server, &time, &flags)) << c.mode;
    EXPECT_EQ(c.time, time) << c.mode;
    EXPECT_EQ(c.flags, flags) << c.mode;
  }
}

TEST(UiStatusTables, DownloadedBytesKeepCountingPast4GiB) {
  for (const CountCase& c : kCountCases)
    EXPECT_EQ(c.expected, UiDnStatExtendCount(c.previous, c.count)) << c.previous << " " << c.count;
}

TEST(UiStatusTables, ScreenshotNumbersAndFolders) {
  for (const NameCase& c : kNameCases)
    EXPECT_EQ(c.number, UiScreenshotChooseNumber((unsigned)c.names.size(), c.names.data()))
        << c.names.size() << " names, first " << (c.names.empty() ? "-" : std::string(c.names[0], c.names[0] + 5));
  for (const FolderCase& c : kFolderCases) {
    // Only the length of the data path matters here, so a run of one letter will do.
    std::wstring data(c.length, L'd');
    wchar_t folder[MAX_PATH] = L"x";
    EXPECT_EQ(c.fits, UiScreenshotFolder(data.c_str(), MAX_PATH, folder)) << c.length;
    if (c.fits)
      EXPECT_EQ(data + L"\\Screens", std::wstring(folder));
  }
  for (const PathCase& c : kPathCases) {
    wchar_t folder[MAX_PATH], path[MAX_PATH];
    // The path is built only from a folder that fitted; a row without a jpg expects one of the two
    // steps to refuse.
    bool    ok = UiScreenshotFolder(c.data, MAX_PATH, folder) && UiScreenshotBuildPath(folder, c.number, MAX_PATH, path);
    // This has to be an ASSERT: after a mismatch the code below would read a null c.jpg or a path
    // that was not built.
    ASSERT_EQ(c.jpg != nullptr, ok) << c.number;
    if (!ok)
      continue;
    EXPECT_EQ(std::wstring(c.jpg), path);
    // The bmp path replaces the jpg path in the same buffer, so the jpg has to be compared first.
    ASSERT_TRUE(UiScreenshotBmpPath(MAX_PATH, path));
    EXPECT_EQ(std::wstring(c.bmp), path);
  }
  wchar_t path[12] = L"ov001.jpg";
  EXPECT_FALSE(UiScreenshotBmpPath(12, path));  // no room: unchanged
  EXPECT_STREQ(L"ov001.jpg", path);
  wchar_t folder[MAX_PATH];
  // The data path already ends in a backslash: the result must hold one separator, not two.
  ASSERT_TRUE(UiScreenshotFolder(L"C:\\Users\\me\\Orvanta\\", MAX_PATH, folder));
  EXPECT_STREQ(L"C:\\Users\\me\\Orvanta\\Screens", folder);
  // The folder would take 7 + 8 + 1 = 16 characters with its terminator, yet a buffer of 20 is
  // refused: room for the folder alone is not enough.
  EXPECT_FALSE(UiScreenshotFolder(L"C:\\Data", 20, folder));
  EXPECT_FALSE(UiScreenshotSizeOk(0, 768));
  EXPECT_FALSE(UiScreenshotSizeOk(1024, 0));
  EXPECT_TRUE(UiScreenshotSizeOk(1024, 768));
  EXPECT_FALSE(UiScreenshotSizeOk(16384, 16384));  // 1.8 GB of read-back and copy
  // In 32 bits this product wraps to 1, so a check on a wrapped pixel count would let the size
  // through.
  EXPECT_FALSE(UiScreenshotSizeOk(0xFFFFFFFF, 0xFFFFFFFF));
}

// ---------------------------------------------------------------------------
// The indicator over a scripted file client.

struct FileClient {
  EFileCliState   state = FILECLI_STATE_CONNECTED;
  FileCliProgress progress = {};
  uint32_t        now = 0;
};
// The lambdas below capture nothing, so the script they answer from has to be a global.
FileClient s_fc;

// The entries are matched to the members of DownloadProcs by position, so their order must follow
// that struct.
const DownloadProcs kProcs = {
    [](const uint32_t*, uint32_t, uint32_t) -> uint32_t { return 1; },
    [](uint32_t) {},
    [](uint32_t) { return s_fc.state; },
    [](FileCliProgress* p) {
      *p = s_fc.progress;
      // Returns the same state as the plain state query above, so the two cannot disagree within a
      // test.
      return s_fc.state;
    },
    [](uint32_t) {},
    []() -> uint32_t { return 0; },
    [](bool) {},
    []() { return s_fc.now; },
};

class DnStatTest : public CtlFixture {
 protected:
  void SetUp() override {
    m_prop = PropContextCreate(PROP_CONTEXT_INTERACTIVE);  // coded text and textures live in the game context
    PropContextSet(m_prop);
    CtlFixture::SetUp();
    UiStatusDoubles::Reset();
    // Also puts the received bytes back to 0; they would otherwise carry over from the test
    // before.
    s_fc = FileClient();
    DownloadReset();
    DownloadSetProcs(&kProcs);
    DnStatEnable(true);
  }
  void TearDown() override {
    DnStatEnable(false);
    // The frames go first, while the context that holds their coded text and textures is still
    // set.
    CtlFixture::TearDown();
    DownloadReset();
    DownloadSetProcs(nullptr);
    PropContextSet(nullptr);
    PropContextDestroy(m_prop);
  }
  PropContext* m_prop = nullptr;
  // Starts a background download of two files.
  void StartDownload() {
    uint32_t ids[2] = {100, 101};
    s_fc.progress.totalFileCount = 2;
    // The received bytes are left alone, so a second download starts on top of what the first one
    // counted.
    s_fc.progress.downloadIndex = 0;
    DownloadRequestFiles(2, ids, 0);
  }
  void Receive(uint32_t bytes) { s_fc.progress.totalReceivedBytes += bytes; }
  // An index equal to the file count means that no file is left: here 2 of 2.
  void FinishDownload() { s_fc.progress.downloadIndex = s_fc.progress.totalFileCount; }
  void Elapse(FrameId stat, float seconds) {
    FrameElapsedRecord rec = {seconds, seconds};
    Send(stat, FRAME_MSG_TIME_ELAPSED, &rec);
  }
  // The indicator with its tooltip showing, so that each update makes it again.
  FrameId Create() {
    FrameId stat = FrameCreate(Parent(), 0, 3, UiDnStatProc, 0, L"DnStat");
    FrameSetActiveTip(stat);
    return stat;
  }
  bool PictureShown(FrameId stat) { return FrameIsShown(FrameGetChild(stat, 0)); }
  // The latest tooltip's coded text.
  std::wstring Tip() {
    const auto& tips = UiStatusDoubles::Get().tips;
    return tips.empty() ? L"" : tips.back();
  }
  // Drops the terminator, so that the text can be found in the middle of a longer tooltip.
  std::wstring Coded(const wchar_t* coded) { return std::wstring(coded, TextCodedLength(coded) - 1); }
};

TEST_F(DnStatTest, ThePictureFollowsTheDownloadAndStaysThreeSecondsAfterTheCountLastMoved) {
  FrameId stat = Create();
  ASSERT_TRUE(FrameGetChild(stat, 0));
  EXPECT_FALSE(PictureShown(stat));
  EXPECT_EQ(FRAME_MOUSE_LEFT | FRAME_MOUSE_HOVER, FrameGetRecord(stat)->mouse.mask);  // hover for the tooltip
  FramePoint size = Measure(stat);
  EXPECT_EQ(16, size.x);
  EXPECT_EQ(16, size.y);

  Elapse(stat, 0.1f);
  EXPECT_FALSE(PictureShown(stat));
  StartDownload();
  Elapse(stat, 0.1f);
  EXPECT_TRUE(PictureShown(stat));  // active, nothing received yet
  Receive(5000);
  Elapse(stat, 0.1f);
  EXPECT_TRUE(PictureShown(stat));
  // 5000 / 1024 = 4.88, cut to 4; this text has whole units and no tenth.
  EXPECT_NE(std::wstring::npos, Tip().find(Coded(TextEncodeF(47336, TEXT_PARAM_NUM1, 4u, 0))));
  Receive(1531000);  // 1,536,000 in all: 1.5 MB
  FinishDownload();
  Elapse(stat, 0.1f);
  EXPECT_NE(std::wstring::npos,
            Tip().find(Coded(TextEncodeF(47337, TEXT_PARAM_NUM1, 1u, TEXT_PARAM_NUM1 + 1, 5u, 0))));
  Elapse(stat, 2.8f);  // 2.8 s since the last change, no download active
  EXPECT_TRUE(PictureShown(stat));
  // 2.8 + 0.3 = 3.1 s since the count last moved, just past the three seconds.
  Elapse(stat, 0.3f);
  EXPECT_FALSE(PictureShown(stat));

  // Tracking stopped with the picture: a new download tracks from its own start.
  StartDownload();
  Elapse(stat, 0.1f);
  EXPECT_TRUE(PictureShown(stat));
  Receive(1024);
  Elapse(stat, 0.1f);
  // The script's total is now 1,537,024 bytes, but the tooltip must show 1 (1024 / 1024): what
  // came before this download is not counted.
  EXPECT_NE(std::wstring::npos, Tip().find(Coded(TextEncodeF(47336, TEXT_PARAM_NUM1, 1u, 0))));
  // The download is still running here, so it is the switch alone that hides the picture.
  DnStatEnable(false);
  Elapse(stat, 0.1f);
  EXPECT_FALSE(PictureShown(stat));
}

TEST_F(DnStatTest, TheCountGoesPast4GiBInTheTooltip) {
  FrameId stat = Create();
  StartDownload();
  Elapse(stat, 0.1f);
  for (int i = 0; i < 3; ++i) {  // 3 x 1.5 GiB, read through the layer's 32-bit count
    Receive(0x60000000u);
    Elapse(stat, 0.1f);
  }
  // The total is 0x120000000, which gives 4718 and the tenth 5. A count cut to 32 bits would be
  // 0x20000000 and give 524 and 2.
  uint64_t total = 3ull * 0x60000000u;
  EXPECT_NE(std::wstring::npos, Tip().find(Coded(TextEncodeF(47337, TEXT_PARAM_NUM1, (uint32_t)(total / 1024000),
                                                              TEXT_PARAM_NUM1 + 1,
                                                              (uint32_t)(total / 102400 % 10), 0))));
}

TEST_F(DnStatTest, TheTimerReadsTheLatencyIntoTheIconAndTheTooltip) {
  auto& d = UiStatusDoubles::Get();
  // The low byte is the first part of the address: 7F, 00, 00, 01.
  d.serverAddr = 0x0100007F;  // 127.0.0.1
  FrameId stat = Create();
  // No latency yet: the frame rate and the address, no latency line.
  std::wstring first = Tip();
  // Position 0: the frame rate has to be the tooltip's first line.
  EXPECT_EQ(0u, first.find(Coded(TextEncodeF(47357, TEXT_PARAM_NUM1, UiStatusDoubles::Get().frameRate, 0))));
  // Searches for the first two coded characters only, because a real latency line would also carry
  // numbers that this text lacks.
  EXPECT_EQ(std::wstring::npos, first.find(Coded(TextEncode(47339)).substr(0, 2)));
  EXPECT_NE(std::wstring::npos, first.find(Coded(TextEncodeF(47338, TEXT_PARAM_STR1, L"127.0.0.1", 0))));

  d.ping = 250;
  d.pingAverage = 180;
  Advance(1.0f);
  EXPECT_NE(std::wstring::npos,
            Tip().find(Coded(TextEncodeF(47339, TEXT_PARAM_NUM1, 250u, TEXT_PARAM_NUM1 + 1, 180u, 0))));
  // Zero means no latency, so the line has to go again, not show zeros.
  d.ping = d.pingAverage = 0;
  Advance(1.0f);
  EXPECT_EQ(std::wstring::npos, Tip().find(Coded(TextEncodeF(47339, TEXT_PARAM_NUM1, 0u, TEXT_PARAM_NUM1 + 1, 0u, 0))));
}

}  // namespace

// The icon is the latency band's image of the 64 x 16 art over the frame.
TEST_F(DnStatTest, TheIconIsTheBandsImage) {
  auto&   d = UiStatusDoubles::Get();
  FrameId stat = Create();
  FrameSetRectOrigin(stat, FramePoint{0, 0}, FramePoint{16, 16});
  Step();
  // Without a latency there is no band and nothing is drawn.
  EXPECT_EQ(0u, FrameGetRecord(stat)->content.layers[0].Count());
  // The latency goes up and then down, so the icon has to be rebuilt in both directions.
  for (uint32_t ping : {100u, 900u, 300u}) {
    d.ping = ping;
    Advance(1.0f);
    Step();
    CArray<HGrModel>& layer = FrameGetRecord(stat)->content.layers[0];
    ASSERT_EQ(1u, layer.Count()) << ping;
    const std::vector<float>& v = GrDouble::Geoset(GrDouble::Model(layer[0]).geosets[0]).vertices;
    float band = (float)UiDnStatBand(ping, 0);
    // A vertex has five floats with u as the fourth, so v[3] and v[18] are u of the first and the
    // fourth vertex. The art holds four images side by side: the middle of band 2 is 2.5 / 4 =
    // 0.625, pixel 40 of 64.
    EXPECT_FLOAT_EQ((band + 0.5f) / 4, (v[3] + v[18]) / 2) << ping;  // the middle of image "band"
  }
  d.ping = 0;
  Advance(1.0f);
  Step();
  EXPECT_EQ(0u, FrameGetRecord(stat)->content.layers[0].Count());
}

class StClockTest : public DnStatTest {
 protected:
  // A hidden text gives a marker of its own, so that it is not taken for a shown but empty one.
  std::wstring Shown(FrameId clock) {
    FrameId text = FrameGetChild(clock, 0);
    if (!FrameIsShown(text))
      return L"(hidden)";
    CArray<wchar_t> coded;
    FrameSendMessage(text, CTLTEXT_MSG_GET_CODED, nullptr, &coded);
    return coded.Count() ? Coded(coded.Ptr()) : L"";
  }
  // The stored preference and the broadcast carry the same mode, so the clock gets it whichever of
  // the two it reads.
  void SetMode(uint32_t mode) {
    UiStatusDoubles::Get().clockMode = mode;
    PrefValueMsg msg = {PREF_VALUE_CLOCK_MODE, mode};
    FrameBroadcastMessage(PREF_MSG_VALUE, &msg, nullptr);
  }
};

TEST_F(StClockTest, TheClockShowsServerTimeEverySecondAndAPreferenceChangeAtOnce) {
  auto& d = UiStatusDoubles::Get();
  d.clockMode = UI_CLOCK_SERVER;
  d.serverTime = 133000000000000000ull;
  FrameId clock = FrameCreate(Parent(), 0, 0, UiStClockProc, 0, L"StClock");
  ASSERT_TRUE(FrameGetChild(clock, 0));
  EXPECT_EQ(11u, FrameGetTextStyle(FrameGetChild(clock, 0)));
  EXPECT_EQ(0u, FrameGetRecord(clock)->mouse.mask);  // transparent to the mouse
  // The clock takes all the room it is offered, unlike the indicator with its fixed 16 x 16.
  FramePoint size = Measure(clock, 300, 40);
  EXPECT_EQ(300, size.x);
  EXPECT_EQ(40, size.y);
  uint32_t flags = OsTimeGetLocaleFormat() | UI_CLOCK_FLAG_SERVER;
  Advance(1.0f);
  EXPECT_EQ(Coded(ConstTimeFormatClock(d.serverTime, flags)), Shown(clock));
  // Time counts in units of 100 ns, so 10,000,000 make a second.
  d.serverTime += 10000000ull * 3600;  // an hour later
  Advance(0.5f);
  EXPECT_NE(Coded(ConstTimeFormatClock(d.serverTime, flags)), Shown(clock));  // not yet
  Advance(0.5f);
  EXPECT_EQ(Coded(ConstTimeFormatClock(d.serverTime, flags)), Shown(clock));

  SetMode(UI_CLOCK_NONE);
  // Far less than the one-second tick, so a change seen now comes from the preference message and
  // not from the timer.
  Advance(0.02f);
  EXPECT_EQ(L"(hidden)", Shown(clock));
  // A minute on, the right text differs from the one shown before hiding, so a stale text would
  // fail the check below.
  d.serverTime += 10000000ull * 60;
  SetMode(UI_CLOCK_SERVER);
  Advance(0.02f);
  EXPECT_EQ(Coded(ConstTimeFormatClock(d.serverTime, flags)), Shown(clock));
}
