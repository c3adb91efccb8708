// The UI start-up's rules against the tables of testdata/gen_uistart_tables.py,
// device creation with its fallbacks on a scripted device, the district
// counts on a driven clock, and start-up failing before the device exists.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/os/host/system_host.h"
#include "base/rtl/log.h"
#include "base/rtl/propctx.h"
#include "base/rtl/time.h"
#include "engine/event/evttest.h"
#include "engine/gr/gr.h"
#include "engine/gr/testing/ddirec.h"
#include "engine/text/text.h"
#include "ov/main/main.h"
#include "ov/const/const.h"
#include "ov/net/cli/gcmap.h"
#include "ov/pref/pref.h"
#include "ov/ui/testing/uistart_doubles.h"
#include "ov/ui/ui.h"
#include "ov/ui/uidevice.h"
#include "ov/ui/uidistrict.h"
#include "ov/ui/uiframerate.h"
#include "ov/ui/uilang.h"

namespace {

#include "ov/ui/testdata/uistart_tables.inc"

using UiStartDouble::Count;

// Skill ids come from the server: those beyond the table have no icon
// instead of failing the table's assertion.
TEST(UiRules, SkillIconsOfUnknownSkillsAreNone) {
  for (uint32_t skill : {(uint32_t)SKILLS, (uint32_t)SKILLS + 1, 0xFFFFFFFFu})
    EXPECT_EQ(0u, UiGetSkillIconFileId(skill)) << skill;
  uint32_t known = 0;
  while (known < SKILLS && !ConstSkillGet(known)->icon)
    ++known;
  ASSERT_LT(known, (uint32_t)SKILLS);
  const ConstSkill* row = ConstSkillGet(known);
  const uint32_t    got = UiGetSkillIconFileId(known);
  EXPECT_TRUE(got == row->icon || got == row->iconAlt);
}

TEST(UiRules, FrameRateCap) {
  for (const CapCase& c : kCapCases)
    EXPECT_EQ(c.cap, UiFrameRateCap(c.requested, c.fps, c.limit, c.device, c.refresh, c.vsync))
        << c.requested << " fps " << c.fps << " limit " << c.limit << " device " << c.device << " refresh "
        << c.refresh << " vsync " << c.vsync;
}

TEST(UiRules, TerritoryTextsAndAnchors) {
  for (const TerritoryCase& c : kTerritoryCases)
    EXPECT_EQ(c.text, UiGetTerritoryTextId(c.territory)) << c.territory;
  for (const AnchorCase& c : kAnchorCases)
    EXPECT_EQ(c.flags, UiCalcAnchorFlags(c.x, c.y, c.w, c.h, c.pw, c.ph, c.noCentre))
        << c.x << "," << c.y << " " << c.w << "x" << c.h << " noCentre " << c.noCentre;
}

// Stored languages such as 12 or 1000 are refused as invalid (reason 2),
// never asserted on; territories 5 and 6 at the login screen take their
// default text language.
TEST(UiRules, LanguageRule) {
  for (const LanguageCase& c : kLanguageCases) {
    const UiLanguageFacts facts = {c.state, c.install, c.gm, c.home, c.def};
    uint32_t reason = 99;
    EXPECT_EQ(c.ok, UiLanguageRule(c.language, c.use, facts, &reason))
        << "language " << c.language << " use " << c.use << " state " << c.state << " install " << c.install
        << " gm " << c.gm << " home " << c.home;
    EXPECT_EQ(c.reason, reason) << "language " << c.language << " use " << c.use << " state " << c.state;
  }
}

TEST(UiRules, VideoCards) {
  for (const CardCase& c : kCardCases) {
    uint32_t last = c.last;
    EXPECT_EQ(c.warns, UiVideoCardWarns(c.vendor, c.device, &last)) << std::hex << c.vendor << ":" << c.device;
    EXPECT_EQ(c.newLast, last) << std::hex << c.vendor << ":" << c.device;
  }
}

TEST(UiRules, AccountUnlocks) {
  for (uint32_t feature = 0; feature < 64; ++feature)
    EXPECT_EQ(kUnlockTypes[feature], UiAccountFeatureToUnlockType(feature)) << feature;
  EXPECT_EQ(5u, UiAccountFeatureToUnlockType(1000));
  UiStartDouble::Reset();
  UiStartDouble::S().featureUnused[44] = 2;
  UiStartDouble::S().featureUnused[2] = 3;
  UiStartDouble::S().featureUnused[45] = 7;
  UiStartDouble::S().featureUnused[36] = 1;
  EXPECT_EQ(5u, UiAccountFeatureGetState(3));
  EXPECT_EQ(7u, UiAccountFeatureGetState(4));
  EXPECT_EQ(1u, UiAccountFeatureGetState(1));
  EXPECT_EQ(0u, UiAccountFeatureGetState(0));
}

// ---------------------------------------------------------------------------
// Device creation on a scripted device: the modes it offers, which modes
// validate, and every call in order.

struct FakeDevice {
  std::vector<UiDisplayMode> modes;
  bool createFails = false;
  // Validates when the current mode and its size match one of these;
  // {mode, width, height, bits}; width 0 matches any size.
  std::vector<std::vector<uint32_t>> valid;
  uint32_t metrics[3][GR_METRICS] = {};
  uint32_t mode = 1;
  uint32_t vendor = 0x10DE, device = 0x1E04;
  int answer = 1;
  std::vector<std::string> calls;
  UiDeviceSettings settings = {};
};
FakeDevice* s_fake;
HGrDevice FakeHandle() { return reinterpret_cast<HGrDevice>(s_fake); }

const UiDeviceProcs kFakeProcs = {
    [] { return s_fake->createFails ? nullptr : FakeHandle(); },
    [] { return false; },
    [](HGrDevice) {},
    [](HGrDevice, uint32_t) {},
    [](HGrDevice) { return (void*)nullptr; },
    [](HGrDevice) { return s_fake->mode; },
    [](HGrDevice, unsigned mode, unsigned metric) { return s_fake->metrics[mode][metric]; },
    [](unsigned i, uint32_t* w, uint32_t* h, uint32_t* b, uint32_t* r) {
      if (i >= s_fake->modes.size())
        return false;
      const UiDisplayMode& m = s_fake->modes[i];
      *w = m.width, *h = m.height, *b = m.colorBits, *r = m.refresh;
      return true;
    },
    [](HGrDevice, unsigned mode, unsigned metric, uint32_t value) { s_fake->metrics[mode][metric] = value; },
    [](HGrDevice, unsigned metric) {
      return metric == GR_METRIC_DEVICE_ID ? s_fake->device : metric == GR_METRIC_VENDOR_ID ? s_fake->vendor : 0u;
    },
    [](HGrDevice, unsigned mode) { s_fake->mode = mode; },
    [](HGrDevice) {
      const uint32_t* m = s_fake->metrics[s_fake->mode];
      std::string call = "validate " + std::to_string(s_fake->mode);
      if (s_fake->mode == GR_MODE_FULLSCREEN)
        call += " " + std::to_string(m[GR_METRIC_WIDTH]) + "x" + std::to_string(m[GR_METRIC_HEIGHT]) + "x" +
                std::to_string(m[GR_METRIC_COLOR_BITS]) + "@" + std::to_string(m[GR_METRIC_REFRESH_RATE]);
      s_fake->calls.push_back(call);
      for (const auto& v : s_fake->valid)
        if (v[0] == s_fake->mode && (v[1] == 0 || (v[1] == m[GR_METRIC_WIDTH] && v[2] == m[GR_METRIC_HEIGHT] &&
                                                   v[3] == m[GR_METRIC_COLOR_BITS])))
          return true;
      return false;
    },
    [](HGrDevice, const wchar_t*) {},
    [](HGrDevice) { s_fake->calls.push_back("release"); },
    [](HGrDevice) { s_fake->calls.push_back("minimize"); },
    [](HGrDevice) { s_fake->calls.push_back("restore"); },
    [](const char* text, unsigned url) {
      s_fake->calls.push_back("alert " + std::to_string(url) + " " + std::string(text).substr(0, 16));
    },
    [](const char*, const char*, unsigned url) {
      s_fake->calls.push_back("ask " + std::to_string(url));
      return s_fake->answer;
    },
    [](UiDeviceSettings* out) { *out = s_fake->settings; },
    [](const UiDeviceSettings&, const UiDeviceSettings& after) { s_fake->settings = after; },
};

class UiDeviceTest : public testing::Test {
 protected:
  void SetUp() override {
    s_fake = &fake;
    UiSetDeviceProcs(&kFakeProcs);
    fake.modes = {{1024, 768, 24, 60}, {1024, 768, 24, 75}, {1024, 768, 24, 60}, {1280, 1024, 24, 60},
                  {1280, 1024, 16, 85}, {800, 600, 24, 60}};
    fake.settings.screenX = 1280;
    fake.settings.screenY = 1024;
    fake.settings.refresh = 60;
  }
  void TearDown() override {
    UiSetDeviceProcs(nullptr);
    s_fake = nullptr;
  }
  HGrDevice Create(bool safe = false) { return UiDeviceCreate(&fake.settings, safe); }
  FakeDevice fake;
};

TEST_F(UiDeviceTest, FullscreenSizeAndRefresh) {
  struct {
    uint32_t x, y, refresh;
    bool safe;
    const char* validated;
  } cases[] = {
      {1280, 1024, 60, false, "validate 0 1280x1024x24@60"},
      {1280, 1024, 85, false, "validate 0 1280x1024x24@0"},  // 85 Hz only at 16 bits
      {1024, 768, 75, false, "validate 0 1024x768x24@75"},
      {1024, 768, 75, true, "validate 0 800x600x24@0"},      // all modifiers held
      {1600, 1200, 60, false, "validate 0 800x600x24@0"},    // not offered
  };
  for (const auto& c : cases) {
    fake.calls.clear();
    fake.settings.screenX = c.x, fake.settings.screenY = c.y, fake.settings.refresh = c.refresh;
    fake.valid = {{0, 0}};
    EXPECT_EQ(FakeHandle(), Create(c.safe));
    EXPECT_EQ(std::vector<std::string>{c.validated}, fake.calls) << c.x << "x" << c.y << "@" << c.refresh;
  }
}

TEST_F(UiDeviceTest, WindowedAndFallbacks) {
  // Windowed by preference; the windowed-fullscreen flag turns into
  // borderless 2 once.
  fake.settings.windowedPref = true;
  fake.settings.windowedFullscreen = true;
  fake.valid = {{2, 0}};
  EXPECT_EQ(FakeHandle(), Create());
  EXPECT_EQ(std::vector<std::string>{"validate 2"}, fake.calls);
  EXPECT_EQ(2u, fake.metrics[2][GR_METRIC_BORDERLESS]);
  EXPECT_FALSE(fake.settings.windowedFullscreen);

  // Full screen fails, windowed fails: the fallback list, without
  // multisampling, at the driver's refresh.
  const std::vector<UiDisplayMode> modes = fake.modes;
  fake = FakeDevice();
  fake.modes = modes;
  fake.settings.screenX = 1280, fake.settings.screenY = 1024, fake.settings.refresh = 60;
  fake.settings.multisample = 4;
  fake.valid = {{0, 800, 600, 32}};
  EXPECT_EQ(FakeHandle(), Create());
  const std::vector<std::string> expected = {"validate 0 1280x1024x24@60", "validate 2",
                                             "validate 0 1024x768x32@0",   "validate 0 1024x768x16@0",
                                             "validate 0 800x600x32@0"};
  EXPECT_EQ(expected, fake.calls);
  EXPECT_EQ(0u, fake.metrics[0][GR_METRIC_MULTISAMPLE]);
  EXPECT_EQ(0u, fake.metrics[2][GR_METRIC_MULTISAMPLE]);

  // Nothing validates: no device, the handle released.
  fake.calls.clear();
  fake.valid.clear();
  EXPECT_EQ(nullptr, Create());
  EXPECT_EQ(8u, fake.calls.size());
  EXPECT_EQ("validate 0 640x480x16@0", fake.calls[6]);
  EXPECT_EQ("release", fake.calls.back());
}

TEST_F(UiDeviceTest, VideoCardQuestion) {
  fake.valid = {{0, 0}};
  fake.mode = 0;
  struct {
    uint32_t vendor, device, last;
    int answer;
    bool accepted;
    std::vector<std::string> calls;
  } cases[] = {
      {0x10DE, 0x0020, 0x0020, 1, true, {"minimize", "ask 2", "restore", "validate 0 0x0x0@0"}},
      {0x10DE, 0x0020, 0x0020, 0, false, {"minimize", "ask 2"}},
      {0x8086, 0x2562, 0x2562, 0, true, {}},
      {0x8086, 0x2562, 0x0000, 1, true, {"minimize", "ask 2", "restore", "validate 0 0x0x0@0"}},
      {0x5333, 0x8A22, 0x0000, 1, true, {"minimize", "ask 2", "restore", "validate 0 0x0x0@0"}},
      {0x5333, 0x8A22, 0x8A22, 0, true, {}},
      {0x10DE, 0x1E04, 0x0000, 0, true, {}},
  };
  for (const auto& c : cases) {
    fake.calls.clear();
    fake.vendor = c.vendor, fake.device = c.device, fake.answer = c.answer;
    uint32_t last = c.last;
    EXPECT_EQ(c.accepted, UiVideoCardCheck(FakeHandle(), &last)) << std::hex << c.vendor << ":" << c.device;
    EXPECT_EQ(c.calls, fake.calls) << std::hex << c.vendor << ":" << c.device;
  }
}

// ---------------------------------------------------------------------------
// A game context on a driven clock, for the district counts and start-up.

class UiContextTest : public EventFixture {
 protected:
  void SetUp() override {
    EventFixture::SetUp();
    UiStartDouble::Reset();
    ctx = EventContextCreate([](const EventHdr*, const void*) {}, 0, nullptr, nullptr);
    EvtPropSet(ctx->prop);
    EventContextTick(ctx, FakeEnv::ms);
    EvtPropSet(ctx->prop);
  }
  void TearDown() override {
    EvtPropSet(nullptr);
    EventQuit();
    EventContextTick(ctx, FakeEnv::ms);
    EventFixture::TearDown();
  }
  // The context's clock, started by its first tick, set to a time of the test.
  static void SetClock(uint32_t ms) {
    TimeSourceSetContext();
    static_cast<TimeContextClock*>(PropGet(PROP_SLOT_CLOCK))->ms = ms;
  }
  void Advance(uint32_t ms) { TimeContextAdvance(ms); }
  static std::vector<uint8_t> Record(uint32_t result, uint32_t mission, int32_t territory, uint32_t bytes) {
    std::vector<uint8_t> r(sizeof(EventAppHead) + bytes);
    EventAppHead head = {GC_RECORD_DISTRICTS, 0, bytes};
    memcpy(r.data(), &head, sizeof(head));
    uint32_t words[16] = {result, 3, mission, (uint32_t)territory, 50};
    for (uint32_t i = 0; i < 11; ++i)
      words[5 + i] = 10 + i;
    memcpy(r.data() + sizeof(head), words, bytes < sizeof(words) ? bytes : sizeof(words));
    return r;
  }
  static void Answer(uint32_t result, uint32_t mission, int32_t territory, uint32_t bytes = GC_DISTRICTS_BYTES) {
    std::vector<uint8_t> r = Record(result, mission, territory, bytes);
    UiDistrictCountsOnRecord((uint32_t)r.size(), r.data());
  }
  EventContext* ctx = nullptr;
};

TEST_F(UiContextTest, DistrictTiming) {
  for (const DistrictScript& script : kDistrictScripts) {
    UiStartDouble::Reset();
    SetClock(script.start);
    UiDistrictCountsCreate();
    unsigned step = 0;
    for (const DistrictStep& s : script.steps) {
      Advance(s.dt);
      uint32_t got = 0;
      switch (s.op) {
        case 'R':
          UiDistrictCountsRequest(12, 2);
          got = Count("districts");
          break;
        case 'A':
        case 'F':
          Answer(s.op == 'A' ? 0 : 7, 12, 2);
          got = Count("districts");
          break;
        case 'G':
          got = UiDistrictCountsGet(12, 2);
          break;
        case 'P':
          UiDistrictCountsPurge();
          got = UiDistrictCountsGet(12, 2) != 0;
          break;
      }
      EXPECT_EQ(s.expect, got) << script.name << " step " << step << " " << s.op;
      ++step;
    }
    UiDistrictCountsDestroy();
  }
}

TEST_F(UiContextTest, DistrictAnswers) {
  SetClock(5000);
  UiDistrictCountsCreate();
  UiDistrictCountsRequest(12, -2);
  EXPECT_EQ((std::vector<std::string>{"login 0", "districts 5 12 4294967294"}), UiStartDouble::S().calls);
  // Too short, or shorter than it claims: refused, still pending.
  Answer(0, 12, -2, GC_DISTRICTS_BYTES - 4);
  std::vector<uint8_t> r = Record(0, 12, -2, GC_DISTRICTS_BYTES);
  UiDistrictCountsOnRecord((uint32_t)r.size() - 1, r.data());
  UiDistrictCountsOnRecord(8, r.data());
  Answer(0, 13, -2);  // another map: unasked for
  Advance(40000);
  EXPECT_EQ(UI_DISTRICT_FRESH, UiDistrictCountsGet(12, -2));
  EXPECT_EQ(0u, UiDistrictCountsGetCount(12, -2, 10));
  Answer(0, 12, -2);
  for (uint32_t language = 0; language < UI_DISTRICT_LANGUAGES; ++language)
    EXPECT_EQ(10 + language, UiDistrictCountsGetCount(12, -2, language));
  EXPECT_EQ(0u, UiDistrictCountsGet(13, -2));
  // An open session is reused; a cleared cache asks again.
  UiStartDouble::S().authOpen = true;
  UiDistrictCountsClear();
  UiDistrictCountsRequest(12, -2);
  EXPECT_EQ(1u, Count("login"));
  EXPECT_EQ(2u, Count("districts"));
  UiDistrictCountsDestroy();
}

// Start-up that fails at the device undoes what it did and nothing more:
// the context goes, the frame system it never started is left alone.
TEST_F(UiContextTest, FailedStartupShutsDownCleanly) {
  FakeDevice fake;
  s_fake = &fake;
  UiSetDeviceProcs(&kFakeProcs);
  uint8_t record[UI_STARTUP_RECORD_BYTES] = {};
  record[12] = 't';         // the e-mail's first unit
  record[1136] = 3;         // the sound quality, the last field
  record[540 + 510] = 'x';  // the password's last unit: kept terminated
  for (bool cardRefused : {false, true}) {
    UiStartDouble::Reset();
    fake.calls.clear();
    fake.createFails = !cardRefused;
    fake.valid = {{0, 0}};
    fake.vendor = 0x10DE, fake.device = 0x0020, fake.answer = 0;
    EXPECT_FALSE(UiInitialize(nullptr, record));
    EXPECT_EQ(L't', UiGetStartupRecord()->email[0]);
    EXPECT_EQ(3u, UiGetStartupRecord()->soundQuality);
    EXPECT_EQ(0, UiGetStartupRecord()->password[MAIN_PASSWORD_CHARS - 1]);
    EXPECT_TRUE(UiContextExists());
    EXPECT_TRUE(UiDistrictCountsExists());
    if (cardRefused)
      EXPECT_EQ((std::vector<std::string>{"validate 0 800x600x24@0", "minimize", "ask 2", "release"}), fake.calls);
    else
      EXPECT_EQ((std::vector<std::string>{"alert 1 Unable to initia"}), fake.calls);
    UiShutdown();
    EXPECT_FALSE(UiContextExists());
    EXPECT_FALSE(UiDistrictCountsExists());
    EXPECT_EQ(1u, Count("gm destroy"));
    UiShutdown();  // a second time, as after a start that never came
    EXPECT_EQ(1u, Count("gm destroy"));
  }
  UiSetDeviceProcs(nullptr);
  s_fake = nullptr;
}

TEST_F(UiContextTest, AccountKeyResetsDistrictCounts) {
  SetClock(1000);
  UiContextCreate();
  const uint32_t minute = UiContextGet()->startMinute;
  UiDistrictCountsRequest(1, 0);
  uint32_t key[4] = {};
  UiContextSetAccountKey(key);  // unchanged: nothing happens
  EXPECT_EQ(UI_DISTRICT_FRESH, UiDistrictCountsGet(1, 0));
  EXPECT_EQ(0u, Count("gm reset"));
  key[3] = 1;
  UiContextSetAccountKey(key);
  EXPECT_EQ(UI_DISTRICT_NONE, UiDistrictCountsGet(1, 0));
  EXPECT_EQ(1u, Count("gm reset"));
  EXPECT_EQ(1u, UiContextGet()->accountKey[3]);
  EXPECT_EQ(minute, UiContextGet()->lastReminderMinute);
  UiContextDestroy();
  UiContextDestroy();
}

// Languages with the preferences of a fresh installation.
class UiLanguageTest : public UiContextTest {
 protected:
  void SetUp() override {
    UiContextTest::SetUp();
    PrefResetForTest();
    PrefInit();
    UiLanguageResetForTest();
    s_logs.clear();
    LogSinkRegister(Sink);
  }
  void TearDown() override {
    LogSinkUnregister(Sink);
    UiLanguageResetForTest();
    PrefResetForTest();
    UiContextTest::TearDown();
  }
  static void Sink(int, const wchar_t* text) { s_logs.push_back(text); }
  static inline std::vector<std::wstring> s_logs;
};

// A stored language that is no text language (12, 1000) takes the first
// allowed one; when none is allowed the use gets 0, logged.
TEST_F(UiLanguageTest, StartChoice) {
  const UiLanguageFacts login = {UI_STATE_NONE, 0, false, 0, 0};
  EXPECT_EQ(3u, UiLanguageChooseStartWith(3, UI_LANGUAGE_TEXT, login));
  EXPECT_EQ(3u, UiLanguageGetPrimary(UI_LANGUAGE_TEXT));
  EXPECT_EQ(3u, PrefGetValue(PREF_VALUE_LANGUAGE));
  EXPECT_EQ(3u, TextGetLanguage());
  EXPECT_EQ(1u, Count("mission text 3"));
  EXPECT_EQ(0u, UiLanguageChooseStartWith(12, UI_LANGUAGE_TEXT, login));
  EXPECT_EQ(0u, UiLanguageChooseStartWith(1000, UI_LANGUAGE_TEXT, login));
  EXPECT_EQ(7u, UiLanguageChooseStartWith(7, UI_LANGUAGE_AUDIO, login));
  EXPECT_EQ(7u, PrefGetValue(PREF_VALUE_LANGUAGE_AUDIO));
  // Territory 5 at the login screen: its default text language, English
  // or 7 for speech.
  const UiLanguageFacts home = {UI_STATE_NONE, 5, false, 0, 8};
  EXPECT_EQ(8u, UiLanguageChooseStartWith(3, UI_LANGUAGE_TEXT, home));
  EXPECT_EQ(0u, UiLanguageChooseStartWith(3, UI_LANGUAGE_AUDIO, home));
  EXPECT_TRUE(s_logs.empty());
  // After a login in home territory 5 no text language is allowed.
  const UiLanguageFacts none = {UI_STATE_PREGAME, 0, false, 5, 0};
  EXPECT_EQ(0u, UiLanguageChooseStartWith(3, UI_LANGUAGE_TEXT, none));
  EXPECT_EQ(0u, UiLanguageGetPrimary(UI_LANGUAGE_TEXT));
  ASSERT_EQ(1u, s_logs.size());
  EXPECT_NE(std::wstring::npos, s_logs[0].find(L"no language allowed"));
}

// The hold-to-switch key shows English over another language and the
// default over English; releasing it restores the primary.
TEST_F(UiLanguageTest, HoldToSwitch) {
  UiLanguageSet(2, UI_LANGUAGE_TEXT);
  UiLanguageUseAlternate();
  EXPECT_EQ(0u, UiLanguageGet(UI_LANGUAGE_TEXT));
  EXPECT_EQ(0u, TextGetLanguage());
  EXPECT_EQ(2u, UiLanguageGetPrimary(UI_LANGUAGE_TEXT));
  UiLanguageRestore();
  EXPECT_EQ(2u, UiLanguageGet(UI_LANGUAGE_TEXT));
  EXPECT_EQ(2u, TextGetLanguage());
  UiLanguageSetPair(2, 2, UI_LANGUAGE_TEXT);  // the current primary twice: nothing
  EXPECT_EQ(2u, UiLanguageGet(UI_LANGUAGE_TEXT));
  UiLanguageSetPair(2, 9, UI_LANGUAGE_TEXT);
  EXPECT_EQ(9u, UiLanguageGet(UI_LANGUAGE_TEXT));
  UiLanguageSet(4, UI_LANGUAGE_TEXT);  // a new primary drops the alternate
  EXPECT_EQ(4u, UiLanguageGet(UI_LANGUAGE_TEXT));
}

// The store does not offer language 6 nor 17: the user's language (French,
// 2) is shown in their place while the store is open, the default of 0..10
// when the user's is refused too; a language it offers stays. The pending
// change shows the primary again.
TEST_F(UiLanguageTest, StoreReplacesALanguageItDoesNotOffer) {
  const UiLanguageFacts store = {UI_STATE_STORE, 0, false, 2, 0};
  struct Case {
    uint32_t primary, user, shown;
  } cases[] = {{6, 2, 2}, {17, 2, 2}, {6, 6, 0}, {3, 2, 3}, {0, 6, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.primary);
    OsHostSetUserLanguage(c.user);
    UiLanguageSet(c.primary, UI_LANGUAGE_TEXT);
    UiLanguageApplyCurrentWith(store);
    EXPECT_EQ(c.shown, UiLanguageGet(UI_LANGUAGE_TEXT));
    EXPECT_EQ(c.shown, TextGetLanguage());
    EXPECT_EQ(c.primary, UiLanguageGetPrimary(UI_LANGUAGE_TEXT));
    UiLanguageApplyPending();
    EXPECT_EQ(c.primary, UiLanguageGet(UI_LANGUAGE_TEXT));
    EXPECT_EQ(c.primary, TextGetLanguage());
    UiLanguageApplyPending();  // once only
    EXPECT_EQ(c.primary, TextGetLanguage());
  }
  // The hold-to-switch key's alternate is not the store's to take back.
  UiLanguageSet(2, UI_LANGUAGE_TEXT);
  UiLanguageUseAlternate();
  UiLanguageApplyPending();
  EXPECT_EQ(0u, UiLanguageGet(UI_LANGUAGE_TEXT));
  OsHostSetUserLanguage(0);
}

// The last visited district's territory and language, checked against the
// territory's languages (territory 2 keeps 0, 2, 3, 4, 5, 9, 10; the others
// only 0); a territory of 7 or more falls back to the session's, then home.
TEST_F(UiLanguageTest, DefaultTerritoryLanguage) {
  UiStartDouble::S().territory = 9;
  UiStartDouble::S().homeTerritory = 1;
  UiStartDouble::S().districtLanguage = 9;
  struct {
    uint32_t t, l;
    int32_t territory, language;
  } cases[] = {{2, 3, 2, 3}, {2, 7, 2, 9}, {9, 3, 1, 0}, {0, 12, 0, 0}, {2, 12, 2, 9}, {6, 0, 6, 0}};
  for (const auto& c : cases) {
    PrefSetValue(3, c.t);
    PrefSetValue(4, c.l);
    int32_t territory = -5, language = -5;
    UiGetDefaultTerritoryLanguage(900, &territory, &language);  // a map without a row
    EXPECT_EQ(c.territory, territory) << c.t << "/" << c.l;
    EXPECT_EQ(c.language, language) << c.t << "/" << c.l;
  }
}

// The whole start-up on the graphics layer's recording back end: all
// modifiers held give full screen at 800 x 600; a driver error afterwards
// shows its alert and quits; shut-down undoes everything. Once per process:
// fonts and string files register once, as in the program.
std::vector<std::string> s_alerts;
const UiDeviceProcs kGraphicsProcs = {
    [] { return GrDeviceCreate(0, 0, nullptr); },
    GrDeviceIsCreated,
    GrDeviceSetDefault,
    GrDeviceDisableCaps,
    GrDeviceGetWindow,
    GrDeviceGetMode,
    GrDeviceGetModeMetric,
    [](unsigned i, uint32_t* w, uint32_t* h, uint32_t* b, uint32_t* r) {
      return GrDeviceEnumMode(0, 0, i, w, h, b, r) != 0;
    },
    GrDeviceSetMetric,
    GrDeviceGetMetric,
    GrDeviceSetMode,
    GrDeviceValidate,
    GrDeviceSetTitle,
    [](HGrDevice device) { HandleClose(device); },
    [](HGrDevice) { s_alerts.push_back("minimize"); },
    [](HGrDevice) { s_alerts.push_back("restore"); },
    [](const char* text, unsigned url) { s_alerts.push_back(std::to_string(url) + " " + std::string(text, 16)); },
    [](const char*, const char*, unsigned url) {
      s_alerts.push_back("ask " + std::to_string(url));
      return 1;
    },
    UiReadDeviceSettings,
    UiWriteDeviceSettings,
};

TEST_F(UiLanguageTest, StartsOnTheDeviceAndQuitsOnDriverError) {
  DdiRec::Reset();
  DdiRec::SetModes({{1024, 768, 24, 60}, {800, 600, 24, 60}, {1280, 1024, 24, 75}});
  UiSetDeviceProcs(&kGraphicsProcs);
  uint8_t record[UI_STARTUP_RECORD_BYTES] = {};
  record[524] = 1;  // all modifiers held
  {
    s_alerts.clear();
    s_logs.clear();
    ASSERT_TRUE(UiInitialize(nullptr, record));
    ASSERT_TRUE(GrDeviceIsCreated());
    EXPECT_EQ(800u, GrDeviceGetModeMetric(nullptr, GR_MODE_FULLSCREEN, GR_METRIC_WIDTH));
    EXPECT_EQ(600u, GrDeviceGetModeMetric(nullptr, GR_MODE_FULLSCREEN, GR_METRIC_HEIGHT));
    EXPECT_EQ(0u, GrDeviceGetModeMetric(nullptr, GR_MODE_FULLSCREEN, GR_METRIC_REFRESH_RATE));
    EXPECT_EQ(0u, UiLanguageGet(UI_LANGUAGE_TEXT));
    EXPECT_EQ(0u, UiLanguageGet(UI_LANGUAGE_AUDIO));
    EXPECT_TRUE(s_alerts.empty());
    EventDispatch(ctx, EVENT_DEVICE_LOST, 0, nullptr, false, true);
    EXPECT_EQ((std::vector<std::string>{"6 Orvanta has enco"}), s_alerts);
    bool logged = false;
    for (const std::wstring& line : s_logs)
      logged |= line.find(L"Driver internal error encountered.") != std::wstring::npos;
    EXPECT_TRUE(logged);
    UiShutdown();
    EXPECT_FALSE(UiContextExists());
    EXPECT_FALSE(GrDeviceIsCreated());
    // Removed with shut-down: a second driver error shows nothing.
    EventDispatch(ctx, EVENT_DEVICE_LOST, 0, nullptr, false, true);
    EXPECT_EQ(1u, s_alerts.size());
  }
  UiSetDeviceProcs(nullptr);
}

TEST(UiUrl, RefusesWhatIsNoWebLink) {
  for (const char* bad : {"", "ftp://x.example", "file:///c:/x", "javascript:alert(1)", "http://", "https://",
                          "www.orvanta.example", "httpx://a"})
    EXPECT_FALSE(UiOpenUrl(bad)) << bad;
  EXPECT_FALSE(UiOpenUrl(nullptr));
  EXPECT_FALSE(UiOpenUrlW(L""));
  EXPECT_FALSE(UiOpenUrlW(nullptr));
  EXPECT_FALSE(UiOpenUrlW(L"mailto:a@b"));
  EXPECT_TRUE(UiOpenUrl("HTTPS://wiki.orvanta.example/a"));
  EXPECT_TRUE(UiOpenUrlW(L"http://www.orvanta.example/\x00e9"));
  EXPECT_TRUE(UiUrlIsWiki("https://wiki.orvanta.example"));
  EXPECT_FALSE(UiUrlIsWiki("https://www.orvanta.example/wiki"));
}

}  // namespace
