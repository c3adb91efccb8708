// Sound instances: priority, the voice queue, categories, the range refresh,
// the check list and envelopes, on the recording device and the silent one.
#include <algorithm>

#include "engine/sound/sndtest.h"

namespace {

using namespace SndTest;

class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override { UseTestClock(10000); }
  void TearDown() override {
    SndSoundDeleteAll();
    StopEngine();
  }
  void StartOn(SndDevice* output, const char* categories) {
    StartEngine(output, categories);
    ASSERT_EQ(output ? output : SndMuteDevice(), SndGetDevice());
  }
  RecordingDevice rec;
};

TEST(SoundPriorityTest, Classes) {
  struct Case {
    uint32_t flags, priorityClass;
  };
  const Case cases[] = {
      {SND_FLAG_LOOPING, 6},     {SND_FLAG_LOOPING | 1, 6}, {4, 5}, {4 | SND_FLAG_PRIORITY, 5}, {3, 4}, {2, 3},
      {SND_FLAG_PRIORITY, 2},    {1 | SND_FLAG_PRIORITY, 2}, {1, 1}, {0, 0}, {SND_FLAG_3D, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.priorityClass, SndPriorityClass(c.flags)) << std::hex << c.flags;
}

// 256 queued sounds: a 257th of the root's class or below fails, one of a
// higher class takes the root's place.
TEST_F(SoundTest, TheVoiceQueueHolds256) {
  StartOn(&rec, "[default]\nMinSounds=300\nMaxSounds=300\n");
  Entry                    entry(1000);
  std::vector<CSoundBase*> sounds;
  for (int i = 0; i < 256; ++i) {
    CSoundBase* s = Start(entry, Info(1));  // class 1
    ASSERT_TRUE(s) << i;
    sounds.push_back(s);
  }
  EXPECT_EQ(256u, SndSoundQueueCount());
  EXPECT_EQ(nullptr, Start(entry, Info(1)));
  EXPECT_EQ(nullptr, Start(entry, Info(0)));
  EXPECT_EQ(256u, SndSoundQueueCount());
  EXPECT_EQ(256u, SndSoundCount());
  CSoundBase* music = Start(entry, Info(3));
  ASSERT_TRUE(music);
  EXPECT_EQ(256u, SndSoundQueueCount());
  EXPECT_EQ(256u, SndSoundCount());
  EXPECT_EQ(256, SndCategoryFind(SND_CATEGORY_DEFAULT)->playing);
}

TEST_F(SoundTest, CategoryLimitAndMute) {
  StartOn(&rec, "[default]\nMinSounds=2\nMaxSounds=2\n[quiet]\nMute=1\n");
  Entry entry(1000);
  ASSERT_TRUE(Start(entry, Info(0)));
  ASSERT_TRUE(Start(entry, Info(0)));
  EXPECT_EQ(nullptr, Start(entry, Info(0)));
  Step(50);  // limits from the load
  SndPlayInfo quiet = Info(SND_FLAG_CATEGORY);
  quiet.category = (int32_t)SndCategoryIdFromName(L"quiet");
  EXPECT_EQ(0, SndCategoryFind(quiet.category)->limit);
  EXPECT_EQ(nullptr, Start(entry, quiet));
}

TEST_F(SoundTest, CategoryAddsTypeAndVolume) {
  StartOn(&rec, "[default]\n[dialog]\nSoundType=4\nVolume=-500\n");
  Entry       entry(1000);
  SndPlayInfo info = Info(SND_FLAG_CATEGORY);
  info.category = (int32_t)SndCategoryIdFromName(L"dialog");
  CSoundBase* s = Start(entry, info);
  ASSERT_TRUE(s);
  SndSoundState st = SndSoundGetState(s);
  EXPECT_EQ(4u, st.flags & SND_FLAG_TYPE_MASK);
  // Type 4's attenuation (-193 user volume, level 0) plus the category's -500.
  EXPECT_EQ(-693, st.attenuation);
  // Without a category: the default one.
  EXPECT_EQ(SND_CATEGORY_DEFAULT, SndSoundGetState(Start(entry, Info(0))).category);
}

TEST_F(SoundTest, StereoDataIsNotPositional) {
  StartOn(&rec, "[default]\n");
  Entry entry(1000, 2);
  float far[3] = {1e9f, 0, 0};
  SndPlayInfo info = Info(SND_FLAG_3D | SND_FLAG_MOVING);
  std::copy(far, far + 3, info.position);
  CSoundBase* s = Start(entry, info);
  ASSERT_TRUE(s);  // out of range, but no longer 3-D
  EXPECT_EQ(0u, SndSoundGetState(s).flags & (SND_FLAG_3D | SND_FLAG_MOVING));
}

TEST_F(SoundTest, OneShot3dOutOfRangeFails) {
  StartOn(&rec, "[default]\n");
  Entry       entry(1000);
  SndPlayInfo info = Info(SND_FLAG_3D);
  info.position[0] = 200000;  // beyond 100 x 1080
  EXPECT_EQ(nullptr, Start(entry, info));
  info.position[0] = 100000;
  EXPECT_TRUE(Start(entry, info));
  // Its own minimum distance scales the range.
  info.position[0] = 200000;
  info.flags |= SND_FLAG_MIN_DISTANCE;
  info.minDistance = 2;
  EXPECT_TRUE(Start(entry, info));
}

// Two looping 3-D sounds of a category with limit 1: the nearer has the
// voice; when they swap distances the refresh swaps the voices.
TEST_F(SoundTest, TwoLoopingSoundsOfLimitOneSwapVoices) {
  StartOn(&rec, "[default]\n[one]\nMinSounds=1\nMaxSounds=1\n");
  Entry       entry(100000);
  SndPlayInfo info = Info(SND_FLAG_LOOPING | SND_FLAG_3D | SND_FLAG_MOVING | SND_FLAG_CATEGORY);
  info.category = (int32_t)SndCategoryIdFromName(L"one");
  info.position[0] = 100;
  CSoundBase* nearSound = Start(entry, info);
  info.position[0] = 1000;
  CSoundBase* farSound = Start(entry, info);
  ASSERT_TRUE(nearSound && farSound);
  EXPECT_TRUE(SndSoundGetState(nearSound).culled);
  EXPECT_TRUE(SndSoundGetState(farSound).culled);
  Step(100);
  EXPECT_TRUE(SndSoundGetState(nearSound).hasBuffer);
  EXPECT_FALSE(SndSoundGetState(farSound).hasBuffer);
  EXPECT_TRUE(SndSoundGetState(farSound).culled);
  const float toFar[3] = {2000, 0, 0}, toNear[3] = {50, 0, 0};
  nearSound->SetPosition(toFar);
  farSound->SetPosition(toNear);
  Step(100);
  EXPECT_FALSE(SndSoundGetState(nearSound).hasBuffer);
  EXPECT_TRUE(SndSoundGetState(nearSound).culled);
  EXPECT_TRUE(SndSoundGetState(farSound).hasBuffer);
  EXPECT_FALSE(SndSoundGetState(farSound).culled);
  EXPECT_EQ(2u, rec.Count("Play"));
}

// Many looping sounds in two categories, nearest last and many at equal
// distances: the refresh's sort needs no bounded stack, and each category's
// nearest sounds get its voices.
TEST_F(SoundTest, RefreshSortsManySounds) {
  StartOn(&rec, "[default]\n[aa]\nMinSounds=3\nMaxSounds=3\n[bb]\nMinSounds=5\nMaxSounds=5\n");
  Entry entry(100000);
  struct Placed {
    CSoundBase* sound;
    float       distance;
    bool        inA;
  };
  std::vector<Placed> placed;
  for (int i = 0; i < 1200; ++i) {
    bool        inA = i % 3 == 0;
    SndPlayInfo info = Info(SND_FLAG_LOOPING | SND_FLAG_3D | SND_FLAG_CATEGORY);
    info.category = (int32_t)SndCategoryIdFromName(inA ? L"aa" : L"bb");
    info.position[0] = (float)(5000 - (i * 3) % 4000);
    CSoundBase* s = Start(entry, info);
    ASSERT_TRUE(s);
    placed.push_back({s, info.position[0], inA});
  }
  Step(100);
  for (bool inA : {true, false}) {
    std::vector<float> all, voiced;
    for (const Placed& p : placed) {
      if (p.inA != inA)
        continue;
      all.push_back(p.distance);
      if (SndSoundGetState(p.sound).hasBuffer)
        voiced.push_back(p.distance);
    }
    std::sort(all.begin(), all.end());
    std::sort(voiced.begin(), voiced.end());
    size_t limit = inA ? 3 : 5;
    ASSERT_EQ(limit, voiced.size());
    EXPECT_TRUE(std::equal(voiced.begin(), voiced.end(), all.begin()));
  }
}

TEST_F(SoundTest, CheckListReapsFinishedSounds) {
  StartOn(nullptr, "[default]\n");
  Entry       entry(44100);  // one second at 44,100 bytes per second
  CSoundBase* s = Start(entry, Info(2));
  ASSERT_TRUE(s);
  EXPECT_TRUE(SndSoundGetState(s).checked);
  SndPlayInfo timed = Info(SND_FLAG_TIMED);
  timed.duration = 250;
  ASSERT_TRUE(Start(entry, timed));
  EXPECT_EQ(2u, SndSoundCount());
  for (int i = 0; i < 5; ++i)
    Step(100);  // the timed sound's 250 ms are over
  EXPECT_EQ(1u, SndSoundCount());
  for (int i = 0; i < 5; ++i)
    Step(100);
  EXPECT_EQ(1u, SndSoundCount());  // at 1,000 ms: the position is 44,100 and the sound ends
  Step(100);
  Step(100);
  EXPECT_EQ(0u, SndSoundCount());
}

// Updates closer than the refresh interval still advance the silent
// device's positions: a one-second sound ends after one second.
TEST_F(SoundTest, SilentSoundsLastTheirLength) {
  StartOn(nullptr, "[default]\n");
  Entry entry(44100);
  ASSERT_TRUE(Start(entry, Info(2)));
  uint32_t ms = 0;
  while (SndSoundCount() && ms < 5000) {
    Clock() += 16;
    SndUpdate();  // the listener never moves: no refresh
    ms += 16;
  }
  // Ends in the update that reaches 1,000 ms; the next one reaps it.
  EXPECT_EQ(1024u, ms);
}

TEST_F(SoundTest, EnvelopeKeyedAt500Only) {
  SndEnvelope<int32_t> e;
  ASSERT_TRUE(e.AddKey(-800, 500));
  ASSERT_EQ(2u, e.keys.size());
  EXPECT_EQ(0u, e.keys[0].time);
  EXPECT_EQ(-800, e.Start());
  EXPECT_EQ(-800, e.Advance(100));
  EXPECT_FALSE(e.AddKey(0, 400));  // earlier than the last
  ASSERT_TRUE(e.AddKey(-200, 1500));
  EXPECT_EQ(-800, e.Advance(400));           // at 500
  EXPECT_EQ(-500, e.Advance(500));           // at 1,000: halfway
  EXPECT_EQ(-200, e.Advance(10000));         // past the end
  EXPECT_TRUE(e.AtEnd());
  SndEnvelope<float> f;
  ASSERT_TRUE(f.AddKey(1.0f, 0));
  ASSERT_TRUE(f.AddKey(2.0f, 100));
  EXPECT_FLOAT_EQ(1.25f, f.Advance(25));
}

TEST_F(SoundTest, EnvelopesDriveTheVoice) {
  StartOn(&rec, "[default]\n");
  Entry       entry(1000000);
  SndPlayInfo info = Info(SND_FLAG_VOLUME_ENVELOPE | SND_FLAG_PITCH_ENVELOPE);
  info.volumeEnvelope.AddKey(-1000, 500);
  info.pitchEnvelope.AddKey(1.0f, 0);
  info.pitchEnvelope.AddKey(2.0f, 80);
  CSoundBase* s = Start(entry, info);
  ASSERT_TRUE(s);
  EXPECT_EQ(-1000, SndSoundGetState(s).volumeOffset);
  EXPECT_EQ(-1193, s->GetAttenuation());
  rec.calls.clear();
  Step(40);  // the fade interval at quality 2
  EXPECT_EQ(1u, rec.Count("SetFrequency 2 33075"));  // 1.5 x 22,050
  Step(40);
  EXPECT_EQ(1u, rec.Count("SetFrequency 2 44100"));
  EXPECT_FALSE(SndSoundGetState(s).flags & SND_FLAG_PITCH_ENVELOPE);
  EXPECT_TRUE(SndSoundGetState(s).flags & SND_FLAG_VOLUME_ENVELOPE);
  for (int i = 0; i < 12; ++i)
    Step(40);
  EXPECT_FALSE(SndSoundGetState(s).flags & SND_FLAG_ANY_ENVELOPE);
  EXPECT_FALSE(SndSoundGetState(s).enveloped);
}

// An envelope flag without keys: the envelope is off (no assertion).
TEST_F(SoundTest, EnvelopeWithoutKeysIsOff) {
  StartOn(&rec, "[default]\n");
  Entry       entry(1000000);
  CSoundBase* s = Start(entry, Info(SND_FLAG_VOLUME_ENVELOPE | SND_FLAG_PAN_ENVELOPE | SND_FLAG_PITCH_ENVELOPE));
  ASSERT_TRUE(s);
  EXPECT_FALSE(SndSoundGetState(s).flags & SND_FLAG_ANY_ENVELOPE);
  Step(100);
  EXPECT_EQ(1u, SndSoundCount());
}

TEST_F(SoundTest, LevelMeterAdvances) {
  StartOn(&rec, "[default]\n");
  Entry       entry(1000000);
  CSoundBase* s = Start(entry, Info(SND_FLAG_LEVEL_METER));
  ASSERT_TRUE(s);
  Step(30);
  Step(0);  // at least 1 ms
  EXPECT_EQ(31u, entry.meterMs);
  EXPECT_FLOAT_EQ(0.25f, s->GetLevel());
}

TEST_F(SoundTest, HandlesOfOneShotsAndLoops) {
  StartOn(&rec, "[default]\n");
  Entry         entry(1000000);
  CSoundHandle* oneShot = new CSoundHandle;
  HSound        h1 = HandleCreate(oneShot, "HSound", SND_HANDLE_KEY);
  CSoundHandle* loop = new CSoundHandle;
  HSound        h2 = HandleCreate(loop, "HSound", SND_HANDLE_KEY);
  ASSERT_TRUE(Start(entry, Info(0), oneShot));
  ASSERT_TRUE(Start(entry, Info(SND_FLAG_LOOPING), loop));
  EXPECT_TRUE(SndIsPlaying(h1));
  EXPECT_TRUE(SndIsPlaying(h2));
  HandleClose(h1);
  HandleClose(h2);
  EXPECT_EQ(1u, SndSoundCount());  // the one-shot plays on
}

TEST_F(SoundTest, AppInactiveSilences) {
  StartOn(&rec, "[default]\n");
  Entry       entry(1000000);
  CSoundBase* s = Start(entry, Info(0));
  ASSERT_TRUE(s);
  rec.calls.clear();
  SndSetAppActive(false);
  EXPECT_EQ(1u, rec.Count("SetVolume 2 -10000"));
  SndSetPlayInBackground(true);
  SndSetAppActive(false);
  EXPECT_EQ(1u, rec.Count("SetVolume 2 -193"));
}

}  // namespace
