// The music service binding under Wine against the stand-in library: found
// through the registry value "MusicPath" of HKCU "Software\Cantaria" (this
// test runs in a Wine prefix of its own), bound, initialised and streaming;
// and through the engine on the silent device, the service's tone plays as
// music while the stream task counts the bytes it reads. Without the value,
// music plays from the file.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "base/os/clock.h"
#include "base/os/reg.h"
#include "engine/sound/artistry/artistry.h"
#include "engine/sound/snd.h"
#include "engine/sound/sndmusic.h"
#include "engine/sound/sndthread.h"

namespace {

std::wstring WinePath(const char* unixPath) {
  std::wstring w = L"Z:";
  for (const char* p = unixPath; *p; ++p)
    w += *p == '/' ? L'\\' : (wchar_t)*p;
  return w;
}

void SetMusicPath(const char* folder) {
  void* key = OsRegCreateKey(OS_REG_CURRENT_USER, L"Software\\Cantaria", OS_REG_ALL_ACCESS);
  ASSERT_TRUE(key);
  if (folder)
    ASSERT_TRUE(OsRegSetString(key, L"MusicPath", WinePath(folder).c_str()));
  else
    OsRegDeleteValue(key, L"MusicPath");
  OsRegClose(key);
}

bool UpdateUntil(const std::function<bool()>& done) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until)
      return false;
    SndUpdate();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

class ArtistryWine : public ::testing::Test {
 protected:
  void TearDown() override {
    ArtistryClose();
    SetMusicPath(nullptr);
  }
};

TEST_F(ArtistryWine, NoRegisteredFolderIsAbsent) {
  SetMusicPath(nullptr);
  EXPECT_FALSE(ArtistryOpen());
  EXPECT_EQ(SndGetMusicServiceState(), ARTISTRY_STATE_ABSENT);
}

TEST_F(ArtistryWine, LibraryWithoutGetVolumeIsOnlyFound) {
  SetMusicPath(STANDIN_PARTIAL_DIR);
  EXPECT_FALSE(ArtistryOpen());
  EXPECT_EQ(SndGetMusicServiceState(), ARTISTRY_STATE_FOUND);
  ArtistryClose();
  EXPECT_EQ(SndGetMusicServiceState(), ARTISTRY_STATE_FOUND);
}

TEST_F(ArtistryWine, StandInStreamsItsTone) {
  SetMusicPath(STANDIN_FULL_DIR);
  ASSERT_TRUE(ArtistryOpen());
  EXPECT_EQ(SndGetMusicServiceState(), ARTISTRY_STATE_READY);
  const int32_t block[6] = {1, 3, 0, 0, 0, 0};
  uint32_t      first = ArtistryStartStream(block);
  ASSERT_NE(first, 0u);
  SndWaveFormat f{};
  ASSERT_TRUE(ArtistryGetStreamFormat(first, &f));
  EXPECT_EQ(f.formatTag, 1);
  EXPECT_EQ(f.channels, 2);
  EXPECT_EQ(f.samplesPerSec, 44100u);
  EXPECT_EQ(f.bitsPerSample, 16);
  EXPECT_EQ(ArtistryGetStreamVolume(first), -300);
  int16_t pcm[2048];
  EXPECT_EQ(ArtistryReadStream(first, pcm, sizeof(pcm)), sizeof(pcm));
  int16_t peak = 0;
  for (int16_t v : pcm)
    peak = std::max<int16_t>(peak, v);
  EXPECT_GT(peak, 7000);
  // A second start gives a new id; the old one does nothing.
  uint32_t second = ArtistryStartStream(block);
  EXPECT_NE(second, first);
  EXPECT_EQ(ArtistryReadStream(first, pcm, sizeof(pcm)), 0u);
  EXPECT_FALSE(ArtistryGetStreamFormat(first, &f));
  ArtistryStopStream(second);
  EXPECT_EQ(SndGetMusicServiceState(), ARTISTRY_STATE_READY);
}

// The engine on the silent device: with the value the service's tone plays
// as music; without it the music file plays.
TEST_F(ArtistryWine, MusicPlaysFromTheServiceOnTheSilentDevice) {
  SetMusicPath(STANDIN_FULL_DIR);
  SndSetSystem(SND_SYSTEM_SILENT);
  SndInit(1);
  EXPECT_EQ(SndGetMusicServiceState(), ARTISTRY_STATE_READY);
  SndMusicSetMode(2, 0);
  uint64_t    before = SndDecodeServiceBytes();
  SndPlayInfo info;
  HMusic      music = SndMusicCreate(L"unused.mp3", info);
  EXPECT_TRUE(UpdateUntil([] { return SndMusicQueueLength() && SndMusicGetRecord(0).hasBuffer; }));
  EXPECT_TRUE(SndMusicGetRecord(0).service);
  EXPECT_EQ(SndGetMusicServiceState(), ARTISTRY_STATE_STREAMING);
  uint64_t opened = SndDecodeServiceBytes();
  EXPECT_GE(opened - before, 44100u * 4 * 4 - 4);  // the four-second buffer filled
  // The silent device plays on: the stream task reads more.
  EXPECT_TRUE(UpdateUntil([&] { return SndDecodeServiceBytes() > opened; }));
  HandleClose(music);
  SndUpdate();
  SndShutdown();

  SetMusicPath(nullptr);
  SndInit(1);
  EXPECT_EQ(SndGetMusicServiceState(), ARTISTRY_STATE_ABSENT);
  std::wstring file = WinePath(SND_DATA_DIR "/stereo_hdr.mp3");
  music = SndMusicCreate(file.c_str(), info);
  EXPECT_TRUE(UpdateUntil([] { return SndMusicQueueLength() && SndMusicGetRecord(0).hasBuffer; }));
  EXPECT_FALSE(SndMusicGetRecord(0).service);
  HandleClose(music);
  SndUpdate();
  SndShutdown();
}

}  // namespace
