// The sound data cache through the engine on a memory device: entries by
// name and flags, loading, decoding whole or streaming, byte accounting, the
// budget and eviction, failed entries.
#include "engine/sound/sndcache.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "engine/sound/sndint.h"
#include "engine/sound/sndmemdev.h"
#include "engine/sound/sndtest.h"
#include "engine/sound/sndthread.h"

namespace {

std::wstring DataPath(const char* name) {
  std::string path = std::string(SND_DATA_DIR) + "/" + name;
  return std::wstring(path.begin(), path.end());
}

// The sound has its instance and that its buffer (it started).
bool Started(HSound sound) {
  CSoundBase* s = SndHandleInstance(sound);
  return s && s->GetBuffer();
}

class CacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SndTest::UseTestClock(5000);
    SndTest::StartEngine(&m_dev, "[default]\nMinSounds=32\nMaxSounds=64\n");
  }
  void TearDown() override {
    SndTest::StopEngine();
    ExeTimeSetTestClock(nullptr);
    EXPECT_EQ(m_dev.Live(), 0u);
    EXPECT_EQ(SndDecodeGetInProgress(), 0u);
    EXPECT_EQ(SndCacheGetStats().entries, 0u);
  }

  // Runs updates (20 ms each) until the condition holds; false after 20 s of
  // real time.
  bool UpdateUntil(const std::function<bool()>& done) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
      if (std::chrono::steady_clock::now() > until)
        return false;
      SndTest::Step(20);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  SndCacheEntryInfo Entry(const std::wstring& name, uint32_t flags = 0) {
    SndCacheEntryInfo info = {};
    EXPECT_TRUE(SndCacheGetEntry(name.c_str(), flags, &info));
    return info;
  }

  SndMemDevice m_dev;
};

TEST(CacheBudget, ByPhysicalMemory) {
  struct Row {
    uint32_t mb, budget;
  } rows[] = {{0, 16u << 20}, {271, 16u << 20}, {272, 32u << 20}, {399, 32u << 20},
              {400, 64u << 20}, {24000, 64u << 20}};
  for (const Row& row : rows)
    EXPECT_EQ(SndCacheBudgetFor(row.mb), row.budget) << row.mb;
}

// One entry per name in any case; the 3-D flag (and pan, pitch) make their
// own. A request while the file is still read starts when its decode ends.
TEST_F(CacheTest, EntriesByNameAndFlags) {
  std::wstring name = DataPath("short_hdr.mp3");
  std::wstring upper = name;
  size_t at = upper.rfind(L"short_hdr");
  for (size_t i = at; i < upper.size(); ++i)
    upper[i] = (wchar_t)towupper(upper[i]);
  HSound a = SndPlay(name.c_str(), SND_FLAG_LOOPING);
  HSound b = SndPlay(upper.c_str(), SND_FLAG_LOOPING);
  float pos[3] = {0, 0, 0};
  HSound c = SndPlay3d(name.c_str(), SND_FLAG_LOOPING, pos, 0);
  EXPECT_EQ(SndCacheGetStats().entries, 2u);
  EXPECT_EQ(Entry(name).sounds, 2u);
  EXPECT_EQ(Entry(upper).sounds, 2u);
  EXPECT_EQ(Entry(name, SND_FLAG_3D).sounds, 1u);
  ASSERT_TRUE(UpdateUntil([&] { return Started(a) && Started(b) && Started(c); }));
  SndCacheEntryInfo e = Entry(name);
  EXPECT_TRUE(e.ok);
  EXPECT_TRUE(e.hasBuffer);
  EXPECT_FALSE(e.streaming);
  EXPECT_EQ(e.bufferSize, 66150u * 2);  // trimmed to the encoder's input
  EXPECT_EQ(SndCacheGetStats().bytes, 2 * 66150u * 2);
  EXPECT_EQ(SndCacheGetStats().pending, 0u);
  // A single sound is not started twice.
  SndPlay(name.c_str(), SND_FLAG_SINGLE);
  EXPECT_EQ(Entry(name).sounds, 2u);
  for (HSound s : {a, b, c})
    SndStop(s, 0);
  EXPECT_EQ(SndCacheGetStats().idle, 2u);
}

// Large data streams (its buffer's bytes count while it plays); a trimmed
// loop of the same size is decoded whole for a gapless loop.
TEST_F(CacheTest, StreamsAndGaplessLoops) {
  std::wstring streamed = DataPath("loop_nohdr.mp3"), whole = DataPath("loop_hdr.mp3");
  HSound s = SndPlay(streamed.c_str(), SND_FLAG_LOOPING);
  HSound w = SndPlay(whole.c_str(), SND_FLAG_LOOPING);
  ASSERT_TRUE(UpdateUntil([&] { return Started(s) && Started(w); }));
  SndCacheEntryInfo es = Entry(streamed), ew = Entry(whole);
  EXPECT_TRUE(es.streaming);
  EXPECT_FALSE(es.hasBuffer);
  EXPECT_EQ(es.bufferSize, 4608u * SND_STREAM_CHUNKS);
  EXPECT_EQ(es.bytes, es.bufferSize);
  EXPECT_FALSE(ew.streaming);
  EXPECT_TRUE(ew.hasBuffer);
  EXPECT_EQ(ew.bufferSize, 837900u * 4);
  EXPECT_EQ(SndCacheGetStats().bytes, es.bytes + ew.bytes);
  SndStop(s, 0);
  EXPECT_EQ(Entry(streamed).bytes, 0u);
  EXPECT_EQ(SndCacheGetStats().bytes, ew.bytes);
  SndStop(w, 0);
}

// Only idle entries are evicted, oldest first, while the total is at or
// above the budget.
TEST_F(CacheTest, EvictsIdleEntriesOnly) {
  std::wstring a = DataPath("short_hdr.mp3"), b = DataPath("short_nohdr.mp3"), c = DataPath("stereo_hdr.mp3");
  HSound kept = SndPlay(a.c_str(), SND_FLAG_LOOPING);
  SndPlay(b.c_str(), 0);
  SndPlay(c.c_str(), 0);
  ASSERT_TRUE(UpdateUntil([&] { return Entry(b).hasBuffer && Entry(c).hasBuffer && Started(kept); }));
  EXPECT_EQ(SndCacheGetStats().idle, 0u);
  uint32_t total = SndCacheGetStats().bytes;
  SndCacheSetBudgetBytes(1);
  SndTest::Step(20);
  EXPECT_EQ(SndCacheGetStats().entries, 3u);  // nothing idle: nothing goes
  // The one-shots end: their entries go idle and are evicted; the loop stays.
  m_dev.EndOneShots();
  ASSERT_TRUE(UpdateUntil([&] { return SndCacheGetStats().entries == 1; }));
  SndCacheEntryInfo e;
  EXPECT_FALSE(SndCacheGetEntry(b.c_str(), 0, &e));
  EXPECT_TRUE(SndCacheGetEntry(a.c_str(), 0, &e));
  EXPECT_LT(SndCacheGetStats().bytes, total);
  // Under the budget, idle entries stay.
  SndCacheSetBudgetBytes(64u << 20);
  SndStop(kept, 0);
  SndTest::Step(20);
  EXPECT_EQ(SndCacheGetStats().entries, 1u);
  EXPECT_EQ(SndCacheGetStats().idle, 1u);
}

// A missing file is logged once and its entry kept: later requests fail at
// once. Silent types and too many decodes drop droppable sounds.
TEST_F(CacheTest, FailedEntriesStay) {
  SndTest::LogReader log;
  std::wstring missing = DataPath("missing.mp3");
  HSound h = SndPlay(missing.c_str(), 0);
  EXPECT_TRUE(h);
  EXPECT_FALSE(SndIsPlaying(h));
  EXPECT_EQ(log.Count(L"not found"), 1u);
  SndCacheEntryInfo e = Entry(missing);
  EXPECT_FALSE(e.ok);
  EXPECT_EQ(e.sounds, 0u);
  SndPlay(missing.c_str(), 0);
  EXPECT_EQ(log.Count(L"not found"), 0u);
  EXPECT_EQ(SndCacheGetStats().entries, 1u);
  EXPECT_EQ(Entry(missing).sounds, 0u);
  // Junk data: the decode makes no buffer and the entry fails.
  std::string junkPath = std::string(SND_DATA_DIR) + "/../sndcache_junk.mp3";
  {
    std::ofstream out(junkPath, std::ios::binary);
    out << std::string(3000, 'x');
  }
  std::wstring junk(junkPath.begin(), junkPath.end());
  SndPlay(junk.c_str(), SND_FLAG_LOOPING);
  ASSERT_TRUE(UpdateUntil([&] { return !Entry(junk).ok; }));
  EXPECT_EQ(Entry(junk).sounds, 0u);
  // A silent type drops droppable sounds, not looping ones.
  std::wstring name = DataPath("short_hdr.mp3");
  SndSetTypeVolume(2, 0);
  SndPlay(name.c_str(), 2);
  ASSERT_TRUE(UpdateUntil([&] { return SndCacheGetStats().pending == 0; }));
  EXPECT_FALSE(Entry(name).ok);
  HSound loop = SndPlay(DataPath("short_nohdr.mp3").c_str(), 2 | SND_FLAG_LOOPING);
  ASSERT_TRUE(UpdateUntil([&] { return Started(loop); }));
  SndStop(loop, 0);
}

// Decodes that finish give their place back: droppable sounds decoded one
// after another never run out.
TEST_F(CacheTest, DecodesInProgressGiveWay) {
  SndSetQuality(0);  // at most 6 decodes at once
  std::wstring dir = DataPath("");
  for (int i = 0; i < 12; ++i) {
    std::wstring name = dir;
    for (int k = 0; k < i; ++k)
      name += L"./";
    name += L"short_nohdr.mp3";
    HSound h = SndPlay(name.c_str(), 1);
    ASSERT_TRUE(UpdateUntil([&] { return SndCacheGetStats().pending == 0; })) << i;
    EXPECT_TRUE(Entry(name, 1).ok) << i;
    EXPECT_TRUE(Started(h)) << i;
    EXPECT_EQ(SndDecodeGetInProgress(), 0u);
  }
}

// With the level meter flag the entry meters its decoded data; the level
// is read as the sound plays.
TEST_F(CacheTest, LevelMeterFollowsThePcm) {
  std::wstring name = DataPath("short_hdr.mp3");
  HSound plain = SndPlay(name.c_str(), SND_FLAG_LOOPING);
  HSound metered = SndPlay(DataPath("short_nohdr.mp3").c_str(), SND_FLAG_LOOPING | SND_FLAG_LEVEL_METER);
  ASSERT_TRUE(UpdateUntil([&] { return Started(plain) && Started(metered); }));
  float level = 0;
  for (int i = 0; i < 20; ++i) {
    SndTest::Step(20);
    level = SndGetLevel(metered);
  }
  EXPECT_GT(level, 0.01f);
  EXPECT_LE(level, 0.4f);
  EXPECT_EQ(SndGetLevel(plain), 0.0f);
  SndStop(plain, 0);
  SndStop(metered, 0);
}

// A sound script file (a chunk file of type 8) is never decoded; until the
// scripts are built its entry fails.
TEST_F(CacheTest, ScriptFilesAreNotDecoded) {
  std::string path = std::string(SND_DATA_DIR) + "/../sndcache_script.bin";
  {
    // A chunk file header of type 8 and one empty chunk.
    std::ofstream out(path, std::ios::binary);
    const char bytes[] = {'f', 'f', 'w', 't', 8, 'T', 'E', 'S', 'T', 0, 0, 0, 0};
    out.write(bytes, sizeof bytes);
  }
  std::wstring name(path.begin(), path.end());
  SndPlay(name.c_str(), SND_FLAG_LOOPING);
  ASSERT_TRUE(UpdateUntil([&] { return SndCacheGetStats().pending == 0; }));
  EXPECT_FALSE(Entry(name).ok);
  EXPECT_EQ(SndDecodeGetInProgress(), 0u);
}

}  // namespace
