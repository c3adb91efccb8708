// Music records through the engine on a memory device, and the occlusion of
// voices with a sight double for the map's line of sight.
#include "engine/sound/sndmusic.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <cwchar>
#include <functional>
#include <string>
#include <thread>

#include "engine/sound/artistry/artistry.h"
#include "engine/sound/sndenv.h"
#include "engine/sound/sndmemdev.h"
#include "engine/sound/sndsound.h"
#include "engine/sound/sndtest.h"
#include "engine/sound/sndthread.h"

namespace {

// Checks the music queue, music from the external service and the occlusion of voices, on a memory
// device and a test clock. Each test drives the engine with SndTest::Step and looks at the outcome
// through record and sound states. Decoding takes real time, so tests wait with UpdateUntil where
// a buffer has to arrive, and use single steps where one update must do. The service and the map's
// line of sight are replaced by doubles that keep what they were asked in globals, s_serviceBlock
// and s_sight.
std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }
std::wstring Sound(const char* name) { return Wide(std::string(SND_DATA_DIR) + "/" + name); }
std::wstring ScriptFile(const char* name) { return Wide(std::string(SND_SCRIPT_DIR) + "/" + name); }

// Asks done before the first step, then steps 20 ms a pass. The limit is 20 seconds of real time,
// so a buffer that never comes fails the test instead of hanging it.
bool UpdateUntil(const std::function<bool()>& done) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until)
      return false;
    SndTest::Step(20);
    // Real time for decoding, which the test clock does not speed up.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

class MusicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SndTest::UseTestClock(5000);
    SndTest::StartEngine(&m_dev, "[default]\nMinSounds=32\nMaxSounds=64\n");
  }
  void TearDown() override {
    SndTest::StopEngine();
    ExeTimeSetTestClock(nullptr);
    // Stopping the engine must delete all records, also those a test left behind.
    EXPECT_EQ(SndMusicQueueLength(), 0u);
  }
  HMusic Music(const char* name, uint32_t flags = 0) {
    SndPlayInfo info;
    info.flags = flags;
    return SndMusicCreate(Sound(name).c_str(), info);
  }
  // SndMusicIsPlaying alone is true for a waiting record too. The buffer looked at is the head's:
  // in NoInterruptWaits closing a drops a's buffer at once, so this turns true only with b's.
  bool Plays(HMusic m) {
    return SndMusicIsPlaying(m) && SndMusicQueueLength() && SndMusicGetRecord(0).hasBuffer;
  }
  SndMemDevice m_dev;
};

// Two requests in one frame: the first is stopped and the second plays.
// Three: the middle one never plays.
TEST_F(MusicTest, NewestRequestPlays) {
  HMusic a = Music("stereo_hdr.mp3"), b = Music("stereo_hdr.mp3");
  // State 4 is DONE: creating b stopped a before any update ran.
  EXPECT_EQ(SndMusicGetRecord(0).state, 4u);
  EXPECT_TRUE(UpdateUntil([&] { return Plays(b); }));
  EXPECT_FALSE(SndMusicIsPlaying(a));
  HandleClose(a);
  HandleClose(b);
  SndTest::Step(20);

  HMusic c = Music("stereo_hdr.mp3"), d = Music("stereo_hdr.mp3"), e = Music("stereo_hdr.mp3");
  // One update is enough: c was stopped by d and is deleted as the old head, and d is dropped
  // because e is newer.
  SndTest::Step(20);
  EXPECT_FALSE(SndMusicIsPlaying(c));
  EXPECT_FALSE(SndMusicIsPlaying(d));
  EXPECT_TRUE(SndMusicIsPlaying(e));
  EXPECT_TRUE(UpdateUntil([&] { return Plays(e); }));
  for (HMusic h : {c, d, e})
    HandleClose(h);
  SndTest::Step(20);
}

// A current music that may not be interrupted keeps playing; the new request
// waits until it ends.
TEST_F(MusicTest, NoInterruptWaits) {
  HMusic a = Music("stereo_hdr.mp3", SND_FLAG_NO_INTERRUPT);
  ASSERT_TRUE(UpdateUntil([&] { return Plays(a); }));
  HMusic b = Music("stereo_hdr.mp3");
  for (int i = 0; i < 10; ++i)
    SndTest::Step(20);
  // b has not stopped a, so both are queued and a, the head, is in state 2, PLAY.
  EXPECT_EQ(SndMusicQueueLength(), 2u);
  EXPECT_EQ(SndMusicGetRecord(0).state, 2u);
  HandleClose(a);  // closing the handle stops it
  EXPECT_TRUE(UpdateUntil([&] { return Plays(b); }));
  HandleClose(b);
  SndTest::Step(20);
}

TEST_F(MusicTest, StopAllFadesAtMost3500) {
  HMusic a = Music("stereo_hdr.mp3");
  ASSERT_TRUE(UpdateUntil([&] { return Plays(a); }));
  HMusic b = Music("stereo_hdr.mp3", 0);
  (void)b;
  // b stopped a; a is current, b queued: stop all keeps only the current.
  SndMusicStopAll(10000);
  EXPECT_EQ(SndMusicQueueLength(), 1u);
  EXPECT_EQ(SndMusicGetRecord(0).fadeMs, 3500u);
  SndTest::Step(20);
  EXPECT_EQ(SndMusicQueueLength(), 0u);
  HandleClose(a);
  HandleClose(b);
}

// A sound-script file or a missing file as music ends at once (the missing
// one logged) and the next request plays.
TEST_F(MusicTest, ScriptFileAndMissingFileEnd) {
  SndTest::LogReader log;
  SndPlayInfo        info;
  HMusic             script = SndMusicCreate(ScriptFile("end.sndscr").c_str(), info);
  // The file has to be read before its type is known, hence the wait; the missing file below fails
  // in its first step.
  EXPECT_TRUE(UpdateUntil([&] { return !SndMusicIsPlaying(script); }));
  HMusic missing = Music("no such music.mp3");
  SndTest::Step(20);
  EXPECT_FALSE(SndMusicIsPlaying(missing));
  EXPECT_EQ(log.Count(L"failed to open"), 1u);
  HandleClose(script);
  HandleClose(missing);
}

// ---------------------------------------------------------------------------
// Music from the external music service: a library of the test's own that
// delivers a constant signal.

int32_t s_serviceBlock[6];
extern "C" int32_t SvcInit() { return 1; }
extern "C" void    SvcNothing() {}
extern "C" void    SvcLogging(int32_t) {}
extern "C" int32_t SvcStart(const int32_t* block) {
  memcpy(s_serviceBlock, block, sizeof(s_serviceBlock));
  return 1;
}
// 16-bit stereo: 2 channels of 2 bytes make a block of 4 bytes, and 44100 blocks a second make
// 176400 bytes.
extern "C" int32_t SvcFormat(SndWaveFormat* f) {
  *f = {1, 2, 44100, 44100 * 4, 4, 16, 0};
  return 1;
}
// Fills every request in full, so the stream does not end by itself.
extern "C" int32_t SvcData(void* dest, int32_t bytes) {
  memset(dest, 0x11, (size_t)bytes);
  return bytes;
}
extern "C" int32_t SvcVolume() { return -250; }

// Takes the place of the system calls that find and load the library. The load function returns
// this table's own address, a pointer that is not null, and the lookup gives null for an unknown
// name.
const ArtistryOs kServiceOs = {
    [](wchar_t* dest, unsigned) { wcscpy(dest, L"C:\\Cantaria"); },
    [](const wchar_t*) -> void* { return (void*)&kServiceOs; },
    [](void*, const char* name) -> void* {
      static const struct {
        const char* name;
        void*       fn;
      } table[] = {{"ArtistryInitialize", (void*)SvcInit}, {"ArtistryDestroy", (void*)SvcNothing},
                   {"ArtistrySetLogging", (void*)SvcLogging}, {"ArtistryStart", (void*)SvcStart},
                   {"ArtistryStop", (void*)SvcNothing},      {"ArtistryGetFormat", (void*)SvcFormat},
                   {"ArtistryGetData", (void*)SvcData},      {"ArtistryGetVolume", (void*)SvcVolume}};
      for (const auto& e : table)
        if (strcmp(e.name, name) == 0)
          return e.fn;
      return nullptr;
    },
    [](void*) {},
};

TEST(MusicService, StreamsFromTheServiceUnlessLocal) {
  // Set before the engine starts, as the service is expected to be ready right after the start.
  ArtistrySetOs(&kServiceOs);
  SndTest::UseTestClock(5000);
  SndMemDevice dev;
  SndTest::StartEngine(&dev, "[default]\nMinSounds=32\nMaxSounds=64\n");
  EXPECT_EQ(SndGetMusicServiceState(), ARTISTRY_STATE_READY);
  SndMusicSetMode(7, 0);
  SndMusicSetFlag(1);
  SndMusicSetParams(10, 20, 30);
  uint64_t    before = SndDecodeServiceBytes();
  SndPlayInfo info;
  // The name is not opened: the service takes the request first.
  HMusic      m = SndMusicCreate(L"unused", info);
  EXPECT_TRUE(UpdateUntil([&] { return SndMusicGetRecord(0).hasBuffer; }));
  EXPECT_TRUE(SndMusicGetRecord(0).service);
  EXPECT_EQ(SndGetMusicServiceState(), ARTISTRY_STATE_STREAMING);
  const int32_t block[6] = {1, 7, 1, 10, 20, 30};
  EXPECT_EQ(0, memcmp(s_serviceBlock, block, sizeof(block)));
  // Four seconds of 176400 bytes are 705600; one block of 4 bytes less is allowed.
  EXPECT_GE(SndDecodeServiceBytes() - before, 44100u * 4 * 4 - 4);
  HandleClose(m);
  SndTest::Step(20);
  EXPECT_EQ(SndGetMusicServiceState(), ARTISTRY_STATE_READY);
  // Local music comes from the archive or disk.
  info.flags = SND_FLAG_LOCAL_MUSIC;
  m = SndMusicCreate(Sound("stereo_hdr.mp3").c_str(), info);
  EXPECT_TRUE(UpdateUntil([&] { return SndMusicQueueLength() && SndMusicGetRecord(0).hasBuffer; }));
  EXPECT_FALSE(SndMusicGetRecord(0).service);
  HandleClose(m);
  SndTest::Step(20);
  SndTest::StopEngine();
  EXPECT_EQ(SndGetMusicServiceState(), ARTISTRY_STATE_ABSENT);
  // Removed only after StopEngine, so the engine runs with one set of functions from start to
  // stop.
  ArtistrySetOs(nullptr);
  ExeTimeSetTestClock(nullptr);
}

// ---------------------------------------------------------------------------
// Occlusion.

struct SightDouble {
  int  tests = 0;
  bool blocked = true;
  float fraction = 0.5f;
} s_sight;

class OcclusionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SndTest::UseTestClock(5000);
    SndTest::StartEngine(&m_dev, "[default]\nMinSounds=32\nMaxSounds=64\nEffects=-300\n");
    // A global shared by the tests, so each begins with zero tests and a blocked view.
    s_sight = SightDouble{};
    SndSetMapQueries([] { return true; },
                     [](const float*, const float*, uint32_t flags, float* fraction, float) {
                       EXPECT_EQ(flags, 28u);
                       ++s_sight.tests;
                       *fraction = s_sight.fraction;
                       return s_sight.blocked;
                     });
    SndSetQuality(3);
    SndSetEnvironmentEffects(true);
  }
  void TearDown() override {
    // The voices go before the entry they were started on, and both before the engine stops.
    for (CSoundBase* s : m_sounds)
      delete s;
    m_entry.reset();
    SndSetMapQueries(nullptr, nullptr);
    SndTest::StopEngine();
    ExeTimeSetTestClock(nullptr);
  }
  // Starts a voice at x on the first axis. The voices share one entry, made at the first call, and
  // the fixture deletes them.
  CSoundBase* Voice(float x) {
    if (!m_entry)
      m_entry = std::make_unique<SndTest::Entry>();
    SndPlayInfo info = SndTest::Info(SND_FLAG_3D);
    info.position[0] = x;
    CSoundBase* s = SndTest::Start(*m_entry, info);
    EXPECT_TRUE(s);
    m_sounds.push_back(s);
    return s;
  }
  SndTest::RecordingDevice       m_dev;
  std::unique_ptr<SndTest::Entry> m_entry;
  std::vector<CSoundBase*>       m_sounds;
};

TEST_F(OcclusionTest, BlockedVoicesAreMuffledWithinTheTestBudget) {
  for (int i = 0; i < 5; ++i)
    Voice(1000.0f);
  SndTest::Step(20);
  // First tests may exceed three a frame.
  EXPECT_EQ(s_sight.tests, 5);
  for (CSoundBase* s : m_sounds) {
    SndSoundState st = SndSoundGetState(s);
    // 0.2 * 1014400 / 35942400 is 0.0056446, which leaves 0.3943554, and 2000 * log10(0.3943554)
    // is about -808.
    EXPECT_EQ(st.occlusion.occlusion, -808);  // 0.4 - 0.2 * 1014400 / 35942400, in mB
    EXPECT_EQ(st.occlusion.room, -300);
    EXPECT_EQ(st.occlusion.roomHf, -300);
  }
  // Tests repeat only after 1.5 to 2 seconds, then three a frame.
  SndTest::Step(20);
  EXPECT_EQ(s_sight.tests, 5);
  // 2000 ms reaches the longest wait, so all five voices are due, yet only three are tested in the
  // frame.
  SndTest::Clock() += 2000;
  s_sight.tests = 0;
  s_sight.blocked = false;
  SndTest::Step(20);
  EXPECT_EQ(s_sight.tests, 3);
  // Between tests the level moves toward 1.0 by at most 0.5 a second: 20 ms,
  // then a frame counted as 200 ms.
  float level = SndSoundGetState(m_sounds[0]).occlusionLevel;
  // 0.5 * 0.220 is 0.110, so about 0.504 is expected.
  EXPECT_NEAR(level, 0.3943554 + 0.5 * (0.020 + 0.200), 0.002);
}

TEST_F(OcclusionTest, NoTestsNearbyAtLowQualityOrWithoutEffects) {
  // Each row changes one thing from the setup of the test above, where all voices are tested:
  // distance, quality or effects.
  struct Case {
    const char* what;
    float       x;
    uint32_t    quality;
    bool        effects;
  } cases[] = {
      {"within 240 units", 100.0f, 3, true},
      {"at quality 2", 1000.0f, 2, true},
      {"environment effects off", 1000.0f, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    s_sight.tests = 0;
    SndSetQuality(c.quality);
    SndSetEnvironmentEffects(c.effects);
    CSoundBase* s = Voice(c.x);
    SndTest::Step(20);
    // Counts the voices left from earlier rows too, none of which may be tested now.
    EXPECT_EQ(s_sight.tests, 0);
    SndSoundState st = SndSoundGetState(s);
    EXPECT_EQ(st.occlusion.occlusion, 0);
    if (!c.effects) {
      EXPECT_EQ(st.occlusion.room, -10000);
      EXPECT_EQ(st.occlusion.roomHf, -10000);
    }
  }
}

}  // namespace
