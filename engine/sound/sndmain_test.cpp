// The sound API: millibels, device choice and lifecycle, settings, type
// levels and fades, the listener, the load factor, variables and handlers.
#include <chrono>
#include <thread>

#include "engine/sound/sndtest.h"

namespace {

using namespace SndTest;

class SndMainTest : public ::testing::Test {
 protected:
  void SetUp() override { UseTestClock(20000); }
  void TearDown() override {
    SndSoundDeleteAll();
    StopEngine();
    SndSetQuality(2);
  }
  RecordingDevice rec;
};

TEST(SndMillibelTest, VolumeToMb) {
  struct Case {
    float   volume;
    int32_t mb;
  };
  // log10(v) x 2000 truncated toward zero; below 0.01 silence.
  const Case cases[] = {{1.0f, 0}, {0.8f, -193}, {0.5f, -602}, {0.25f, -1204}, {0.1f, -1999} /* 0.1f lies just above 0.1 */,
                        {0.01f, -4000}, {0.009f, -10000}, {0.0f, -10000}};
  for (const Case& c : cases)
    EXPECT_EQ(c.mb, SndVolumeToMb(c.volume)) << c.volume;
  EXPECT_NEAR(0.5f, SndMbToVolume(-602), 0.001f);
  EXPECT_NEAR(1.0f, SndMbToVolume(0), 1e-6f);
  EXPECT_NEAR(1e-5f, SndMbToVolume(-10000), 1e-8f);
  EXPECT_DEATH(SndVolumeToMb(1.5f), "volume <= 1.0f");
  EXPECT_DEATH(SndVolumeToMb(-0.5f), "volume >= 0.0f");
}

TEST_F(SndMainTest, RefusedFlags) {
  StartEngine(&rec);
  const float p[3] = {0, 0, 0};
  for (uint32_t flag : {0x80u, 0x100u, 0x200u, 0x400u, 0x800u, 0x1000u, 0x10000000u, 0x80000000u})
    EXPECT_DEATH(SndPlay(L"x", flag), "NOT_ALLOWED") << flag;
  for (uint32_t flag : {0x80u, 0x100u, 0x200u, 0x20000000u})
    EXPECT_DEATH(SndPlay3d(L"x", flag, p, 0), "NOT_ALLOWED") << flag;
  EXPECT_DEATH(SndPlay(L"x", SND_FLAG_NO_HANDLE | SND_FLAG_LOOPING), "SND_FLAG_LOOPING");
  EXPECT_DEATH(SndPlay(nullptr, 0), "filename");
}

TEST_F(SndMainTest, NoSound) {
  LogReader log;
  SndSetSystem(SND_SYSTEM_NONE);
  SndInit(0);
  EXPECT_EQ(SndNullDevice(), SndGetDevice());
  EXPECT_EQ(4u, SndGetDeviceKind());
  EXPECT_EQ(1u, log.Count(L"Sound: no sound (empty device)"));
  HSound h = SndPlay(L"x", 0);
  EXPECT_NE(nullptr, h);
  EXPECT_FALSE(SndIsPlaying(h));
  EXPECT_EQ(nullptr, SndPlay(L"x", SND_FLAG_NO_HANDLE));
  const float p[3] = {1, 2, 3};
  EXPECT_FALSE(SndSetPosition(h, p));
  EXPECT_EQ(0.0f, SndGetLevel(h));
  EXPECT_EQ(0.0f, SndGetTimeLeft(h));
  SndStop(h, 100);
  SndUpdate();
  HandleClose(h);
  EXPECT_EQ(0u, SndSoundCount());
}

TEST_F(SndMainTest, MuteAndMissingDevices) {
  LogReader log;
  StartEngine(nullptr);
  EXPECT_EQ(SndMuteDevice(), SndGetDevice());
  EXPECT_EQ(3u, SndGetDeviceKind());
  EXPECT_EQ(1u, log.Count(L"Sound: started on the silent device"));
  SndShutdown();
  EXPECT_EQ(SndNullDevice(), SndGetDevice());
  // Without the program's output devices the real settings find none.
  for (uint32_t system : {SND_SYSTEM_AUTO, SND_SYSTEM_DSOUND, SND_SYSTEM_AUDIO_KIT}) {
    SndSetSystem(system);
    SndInit(0);
    EXPECT_EQ(SndNullDevice(), SndGetDevice());
  }
  EXPECT_EQ(3u, log.Count(L"sound is off (empty device)"));
}

TEST_F(SndMainTest, FailedInitTurnsSoundOff) {
  LogReader log;
  rec.initResult = 0;
  StartEngine(&rec);
  EXPECT_EQ(SndNullDevice(), SndGetDevice());
  EXPECT_EQ(1u, log.Count(L"Sound failed to init"));
  EXPECT_EQ(1u, rec.Count("SetForceStereo"));
  EXPECT_EQ(1u, rec.Count("Shutdown"));
}

TEST_F(SndMainTest, SeriousErrorTurnsSoundOffOnce) {
  StartEngine(&rec);
  Entry       entry(100000);
  CSoundHandle* handle = new CSoundHandle;
  HSound        h = HandleCreate(handle, "HSound", SND_HANDLE_KEY);
  ASSERT_TRUE(Start(entry, Info(SND_FLAG_LOOPING), handle));
  EXPECT_TRUE(SndIsPlaying(h));
  LogReader log;
  rec.seriousError = 1;
  Step(16);
  EXPECT_EQ(SndNullDevice(), SndGetDevice());
  EXPECT_FALSE(SndIsPlaying(h));
  EXPECT_EQ(0u, SndSoundCount());
  Step(16);
  Step(16);
  EXPECT_EQ(1u, log.Count(L"A serious sound error occurred, turning off sound."));
  HandleClose(h);
}

TEST_F(SndMainTest, TypeVolumes) {
  StartEngine(&rec);
  Entry       entry(100000);
  CSoundBase* s = Start(entry, Info(2));
  ASSERT_TRUE(s);
  EXPECT_NEAR(0.8f, SndGetTypeVolume(2), 0.001f);
  rec.calls.clear();
  SndSetTypeVolume(2, 0.8f);  // the same value: nothing
  EXPECT_TRUE(rec.calls.empty());
  SndSetTypeVolume(2, 0.0f);
  EXPECT_EQ(-10000, SndGetTypeAttenuation(2));
  EXPECT_EQ(1u, rec.Count("SetVolume 2 -10000"));
  SndSetTypeVolume(2, 2.0f);  // clamped
  EXPECT_EQ(0, SndGetTypeAttenuation(2));
  SndRestoreDefaults();
  EXPECT_EQ(-193, SndGetTypeAttenuation(2));
  EXPECT_DEATH(SndSetTypeVolume(5, 1), "arrsize");
}

TEST_F(SndMainTest, TypeFadesAndMasterVolume) {
  StartEngine(&rec);
  Step(40);
  SndSetTypeScale(1, 0.5f, 1000);
  // Levels at the fade interval: from 1 to 0.5 over 1,000 ms, in mB
  // (log10(level) x 2000 truncated) plus the user volume -193.
  struct Point {
    uint32_t ms;
    int32_t  attenuation;
  };
  const Point points[] = {{200, -193 - 91}, {520, -193 - 261}, {800, -193 - 443}, {1000, -193 - 602}, {1200, -193 - 602}};
  uint32_t at = 0;
  for (const Point& p : points) {
    while (at < p.ms) {
      Step(40);
      at += 40;
    }
    EXPECT_EQ(p.attenuation, SndGetTypeAttenuation(1)) << p.ms;
  }
  SndSetMasterVolume(0.5f);
  Step(40);
  EXPECT_EQ(-193 - 1204, SndGetTypeAttenuation(1));  // 0.5 x 0.5
  EXPECT_EQ(-193 - 602, SndGetTypeAttenuation(0));
  EXPECT_DEATH(SndSetTypeScale(1, 1.5f, 0), "scale <= 1.0f");
  EXPECT_DEATH(SndSetTypeScale(5, 0.5f, 0), "type < SND_NUM_TYPES");
}

// A fade whose end passes 2^32 still fades (signed comparison).
TEST_F(SndMainTest, FadeAcrossTheClockWrap) {
  UseTestClock(0xFFFFFE00u);
  StartEngine(&rec);
  Step(40);
  SndSetTypeScale(0, 0.5f, 1000);
  for (int i = 0; i < 13; ++i)
    Step(40);  // 520 ms: past the wrap
  EXPECT_EQ(-193 - 261, SndGetTypeAttenuation(0));  // level 0.74, not the end's 0.5
}

TEST_F(SndMainTest, ListenerThresholds) {
  StartEngine(&rec);
  float       p[3], f[3];
  const float ahead[3] = {0, 1, 0};
  struct Case {
    float position[3];
    float forward[3];
    bool  stored;
  };
  const float c13 = 0.9743701f, s13 = 0.2249511f, c11 = 0.9816272f, s11 = 0.1908090f;
  // Quality 2: moves beyond 24 units (squared 576) or turns beyond 12 degrees.
  const Case cases[] = {
      {{23.9f, 0, 0}, {0, 1, 0}, false}, {{24.1f, 0, 0}, {0, 1, 0}, true}, {{0, 0, 0}, {s11, c11, 0}, false},
      {{0, 0, 0}, {s13, c13, 0}, true},  {{0, 0, 0}, {0, -1, 0}, false},
  };
  for (const Case& c : cases) {
    const float origin[3] = {0, 0, 0};
    SndSetListener(origin, ahead);
    SndSetListener(c.position, c.forward);
    SndGetListener(p, f);
    bool stored = p[0] == c.position[0] && f[0] == c.forward[0] && f[1] == c.forward[1];
    EXPECT_EQ(c.stored, stored) << c.position[0] << " " << c.forward[0];
  }
}

// Busy voices pull the load factor down at most 0.5 per second, and a frame
// counts at most 200 ms.
TEST_F(SndMainTest, LoadFactorWithA300MsFrame) {
  StartEngine(&rec, "[default]\nMinSounds=44\nMaxSounds=100\n");
  Entry entry(1000000);
  for (int i = 0; i < 44; ++i)
    ASSERT_TRUE(Start(entry, Info(0)));
  EXPECT_EQ(44u, SndGetChannelCount());
  EXPECT_EQ(44u, SndGetStat(0));
  Step(300);
  EXPECT_FLOAT_EQ(0.9f, SndGetLoadFactor());  // 1 - 0.5 x 0.2
  Step(100);
  EXPECT_FLOAT_EQ(0.85f, SndGetLoadFactor());
  // Limit: round(44 + 56 x 0.85) = 92, two or more from 100.
  EXPECT_EQ(92, SndCategoryFind(SND_CATEGORY_DEFAULT)->limit);
  SndSoundDeleteAll();
  Step(200);  // free rises at most 0.03 per second
  EXPECT_FLOAT_EQ(0.856f, SndGetLoadFactor());
}

TEST_F(SndMainTest, QualityAndChannels) {
  StartEngine(&rec);
  struct Case {
    uint32_t quality, channels, fadeInterval;
  };
  const Case cases[] = {{0, 28, 80}, {1, 36, 60}, {2, 44, 40}, {3, 60, 30}, {4, 92, 20}, {9, 92, 20}};
  for (const Case& c : cases) {
    SndSetQuality(c.quality);
    EXPECT_EQ(c.channels, SndGetChannelCount());
    EXPECT_EQ(c.fadeInterval, SndGetQualityRow().fadeInterval);
  }
  EXPECT_EQ(4u, SndGetQuality());
}

TEST_F(SndMainTest, HardwareAccelerationRestartsTheDevice) {
  rec.hw2d = 32;
  rec.hw3d = 20;
  rec.eax = 3;
  StartEngine(&rec);
  EXPECT_EQ(2u, SndGetChannelMode());
  EXPECT_TRUE(SndDeviceHas3dChannels());
  EXPECT_TRUE(SndDeviceSupportsEax());
  SndSetEnvironmentEffects(true);
  SndSetHardwareAcceleration(true);
  EXPECT_EQ(2u, rec.Count("Init"));
  EXPECT_EQ(0u, SndGetChannelMode());
  EXPECT_EQ(20u, SndGetChannelCount());  // fewer hardware voices than the row's 44
  SndSetHardwareAcceleration(false);
  EXPECT_EQ(3u, rec.Count("Init"));
  EXPECT_FALSE(SndGetEnvironmentEffects());
  SndSetHardwareAcceleration(false);
  EXPECT_EQ(3u, rec.Count("Init"));
  SndSetForceStereo(true);
  EXPECT_EQ(4u, rec.Count("Init"));
  EXPECT_EQ(1u, rec.Count("SetForceStereo 0 1"));
  SndRestoreDefaults();
  EXPECT_FALSE(SndGetForceStereo());
  EXPECT_EQ(5u, rec.Count("Init"));
}

TEST_F(SndMainTest, VariablesMusicAndHandlers) {
  SndScriptSetVar(SND_VAR_ASIO, 1);
  StartEngine(&rec);
  EXPECT_EQ(1, SndScriptGetVar(SND_VAR_ASIO));  // set before start, kept
  SndMusicSetMode(7, 3);
  EXPECT_EQ(7u, SndGetMusicMode());
  EXPECT_EQ(3, SndScriptGetVar(0x9735747C));
  SndMusicSetFlag(5);
  EXPECT_EQ(5, SndScriptGetVar(0x9F0460BA));
  EXPECT_EQ(0, SndScriptGetVar(0x12345678));
  int calls = 0;
  SndRegisterHandler([](void* user) { ++*static_cast<int*>(user); }, 0x9F04894D, &calls);
  SndInvokeHandler(0x9F04894D);
  SndInvokeHandler(0x1111);
  EXPECT_EQ(1, calls);
  SndUnregisterHandler(0x9F04894D);
  SndInvokeHandler(0x9F04894D);
  EXPECT_EQ(1, calls);
  SndShutdown();
  SndMusicSetMode(7, 3);
  SndInit(1);
  EXPECT_EQ(0u, SndGetMusicMode());
}

TEST_F(SndMainTest, HandleCalls) {
  StartEngine(&rec);
  Entry         entry(1000000);
  CSoundHandle* handle = new CSoundHandle;
  HSound        h = HandleCreate(handle, "HSound", SND_HANDLE_KEY);
  SndPlayInfo   info = Info(SND_FLAG_3D | SND_FLAG_MOVING);
  ASSERT_TRUE(Start(entry, info, handle));
  rec.calls.clear();
  const float small[3] = {10, 0, 0}, big[3] = {30, 0, 0};
  EXPECT_TRUE(SndSetPosition(h, small));  // below the move threshold: ignored
  EXPECT_EQ(0u, rec.Count("SetPosition"));
  EXPECT_TRUE(SndSetPosition(h, big));
  EXPECT_EQ(1u, rec.Count("SetPosition 2"));
  SndSetVolume(h, 0.5f);
  EXPECT_EQ(1u, rec.Count("SetVolume 2 -795"));  // -193 - 602
  EXPECT_FLOAT_EQ(0.25f, SndGetLevel(h));
  // Time left: the buffer's bytes after the cursor at the byte rate
  // (1,000,000 bytes at 44,100 a second); none past the end, when the
  // cursor cannot be read, or once the sound has ended.
  const struct {
    uint32_t cursor;
    bool     readable;
    float    seconds;
  } left[] = {{0, true, 1000000.0f / 44100}, {558000, true, 442000.0f / 44100}, {999999, true, 1.0f / 44100},
              {1000000, true, 0}, {2000000, true, 0}, {0, false, 0}};
  for (const auto& c : left) {
    rec.cursor         = c.cursor;
    rec.cursorReadable = c.readable;
    EXPECT_FLOAT_EQ(c.seconds, SndGetTimeLeft(h)) << c.cursor << " " << c.readable;
  }
  rec.cursor         = 0;
  rec.cursorReadable = true;
  SndStart(h);
  EXPECT_TRUE(SndIsPlaying(h));
  SndStop(h, 0);
  EXPECT_FALSE(SndIsPlaying(h));
  EXPECT_EQ(0.0f, SndGetTimeLeft(h));
  EXPECT_EQ(1u, rec.Count("Release 2"));
  EXPECT_DEATH(SndSetVolume(h, 2.0f), "SND_MAX_VOLUME");
  HandleClose(h);
  // A handle of another kind is fatal.
  struct Other : CHandleObject {};
  HandleRec* other = HandleCreate(new Other, "Other", HandleKey("othr"));
  EXPECT_DEATH(SndIsPlaying(other), "");
  HandleClose(other);
}

TEST_F(SndMainTest, Stats) {
  StartEngine(&rec);
  EXPECT_EQ(0u, SndGetStat(0));
  EXPECT_EQ(0u, SndGetStat(1));
  EXPECT_EQ(0u, SndGetStat(2));
  EXPECT_EQ(0u, SndGetStat(3));
  EXPECT_EQ(0u, SndGetStat(4));
}

// A UI sound (type 2, raised priority) played by file name on the silent
// device: it loads, decodes, takes a voice and is reaped once its length has
// played. short_hdr trims to 66,150 mono samples at 22,050 Hz: 3 s.
TEST_F(SndMainTest, UiSoundPlaysOnTheSilentDeviceForItsLength) {
  StartEngine(nullptr);
  const std::string  path = std::string(SND_DATA_DIR) + "/short_hdr.mp3";
  const std::wstring name(path.begin(), path.end());
  HSound             h = SndPlay(name.c_str(), 0x2002);
  uint32_t           started = 0, ms = 0;
  auto               until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!started && std::chrono::steady_clock::now() < until) {
    Step(20);
    ms += 20;
    CSoundBase* s = SndHandleInstance(h);
    ASSERT_TRUE(s) << ms;
    if (s->GetBuffer())
      started = ms;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_NE(0u, started);
  EXPECT_EQ(1u, SndGetStat(0));
  while (SndIsPlaying(h) && ms < started + 10000) {
    Step(20);
    ms += 20;
  }
  // Started in the update at `started`, it ends in the update that reaches
  // 3 s of play and the next one reaps it.
  EXPECT_EQ(started + 3020, ms);
  EXPECT_EQ(0u, SndSoundCount());
  EXPECT_EQ(0u, SndGetStat(0));
  HandleClose(h);
}

// The program's output devices by the setting and the channel mode: the
// automatic setting takes the audio kit in channel mode 2 (hardware
// acceleration off) and DirectSound otherwise; a restart takes DirectSound
// whenever the mode is not 2.
TEST_F(SndMainTest, OutputDeviceChoice) {
  RecordingDevice kit, ds;
  SndSetOutputDevices(&kit, &ds);
  struct Case {
    uint32_t   system;
    bool       hardware;
    SndDevice* device;
  };
  const Case cases[] = {{SND_SYSTEM_AUTO, false, &kit},       {SND_SYSTEM_AUDIO_KIT, false, &kit},
                        {SND_SYSTEM_DSOUND, false, &ds},      {SND_SYSTEM_AUTO, true, &ds},
                        {SND_SYSTEM_AUDIO_KIT, true, &kit},   {SND_SYSTEM_DSOUND, true, &ds}};
  for (const Case& c : cases) {
    LogReader log;
    SndSetHardwareAcceleration(c.hardware);
    SndSetSystem(c.system);
    SndInit(1);
    EXPECT_EQ(c.device, SndGetDevice()) << c.system << " " << c.hardware;
    EXPECT_EQ(1u, log.Count(c.device == &kit ? L"started on the audio-kit device" : L"started on the DirectSound device"));
    SndShutdown();
  }
  // Turning hardware acceleration on restarts the audio kit on DirectSound.
  SndSetHardwareAcceleration(false);
  SndSetSystem(SND_SYSTEM_AUDIO_KIT);
  SndInit(1);
  ASSERT_EQ(&kit, SndGetDevice());
  SndSetHardwareAcceleration(true);
  EXPECT_EQ(&ds, SndGetDevice());
  SndShutdown();
  // A device the program lacks leaves sound off.
  SndSetOutputDevices(&kit, nullptr);
  SndSetSystem(SND_SYSTEM_DSOUND);
  SndInit(1);
  EXPECT_EQ(SndNullDevice(), SndGetDevice());
  SndSetOutputDevices(nullptr, nullptr);
  SndSetHardwareAcceleration(false);
}

}  // namespace
