// The silent and the empty device.
#include <thread>

#include "engine/sound/sndtest.h"

namespace {

using namespace SndTest;

// The 44,100 is the byte rate: 22,050 mono samples of 2 bytes each. The expected positions below
// are computed from it.
constexpr SndWaveFormat FORMAT_44100 = {1, 1, 22050, 44100, 2, 16, 0};

// Runs an engine-less update of ms so that the silent device advances by it.
void Elapse(uint32_t ms) {
  // Closes the update so far, so that the second SndUpdate measures exactly ms and nothing left
  // over from earlier clock changes.
  SndUpdate();
  Clock() += ms;
  SndUpdate();
  const float p[3] = {0, 0, 0};
  // Called directly because the current device is the empty one, as SetUp checks; the silent
  // device is driven by hand.
  SndMuteDevice()->UpdateListener(p, p);
}

// Drives the silent device on a test clock. Each test must release what it creates, since TearDown
// expects no live sounds.
class MuteDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseTestClock(5000);
    SndUpdate();  // the sound clock now
    ASSERT_EQ(SndNullDevice(), SndGetDevice());
    ASSERT_TRUE(dev->Init());
  }
  void TearDown() override {
    dev->Shutdown();
    EXPECT_EQ(0u, SndMuteLiveCount());
  }
  SndDevice* dev = SndMuteDevice();
};

TEST_F(MuteDeviceTest, PositionAdvancesByTheUpdate) {
  // The expected state after 100 ms of play for each set of create flags.
  struct Case {
    uint32_t flags;
    uint32_t position;
    int      playing;
  };
  // 100 ms at 44,100 bytes per second are 4,410 bytes of a 1,000-byte buffer.
  const Case cases[] = {{0, 999, 0}, {SND_FLAG_LOOPING, 410, 1}, {SND_FLAG_TIMED, 410, 1}, {SND_FLAG_STREAMING, 410, 1}};
  // Each of the three loop flags alone must wrap: 4,410 modulo 1,000 is 410. Without one, the
  // sound stops on the last byte, 999.
  for (const Case& c : cases) {
    SndDevSound* s = dev->CreateSound(c.flags, FORMAT_44100, 1000, nullptr);
    dev->Play(SndPlayInfo{}, FORMAT_44100, s);
    Elapse(100);
    // A value that no case expects, so a call that wrote nothing would show.
    uint32_t position = 12345;
    EXPECT_EQ(1, dev->GetPlayPosition(s, &position));
    EXPECT_EQ(c.position, position) << c.flags;
    EXPECT_EQ(c.playing, dev->IsPlaying(s)) << c.flags;
    dev->Release(s);
  }
}

// A sound that starts during an update plays from then on: the update's
// earlier time does not count for it.
TEST_F(MuteDeviceTest, StartedSoundsCountFromTheirStart) {
  SndUpdate();
  Clock() += 200;
  SndUpdate();  // an update of 200 ms, and the sound starts in it
  SndDevSound* s = dev->CreateSound(0, FORMAT_44100, 10000, nullptr);
  dev->Play(SndPlayInfo{}, FORMAT_44100, s);
  const float p[3] = {0, 0, 0};
  dev->UpdateListener(p, p);
  uint32_t position = 1;
  dev->GetPlayPosition(s, &position);
  // The update lasted 200 ms, but the clock has not moved since Play, so the smaller of the two is
  // 0.
  EXPECT_EQ(0u, position);
  Clock() += 50;
  SndUpdate();
  dev->UpdateListener(p, p);
  dev->GetPlayPosition(s, &position);
  // Now both the update and the time since Play are 50 ms: 50 * 44,100 / 1,000 = 2,205.
  EXPECT_EQ(2205u, position);
  dev->Release(s);
}

// A sound that was created but never played stays at 0 and does not count as playing.
TEST_F(MuteDeviceTest, OnlyPlayingSoundsAdvance) {
  SndDevSound* s = dev->CreateSound(0, FORMAT_44100, 100000, nullptr);
  Elapse(100);
  uint32_t position = 1;
  dev->GetPlayPosition(s, &position);
  EXPECT_EQ(0u, position);
  EXPECT_EQ(0, dev->IsPlaying(s));
  dev->Release(s);
}

TEST_F(MuteDeviceTest, EndLoopStopsAtTheEnd) {
  SndDevSound* s = dev->CreateSound(SND_FLAG_LOOPING, FORMAT_44100, 1000, nullptr);
  dev->Play(SndPlayInfo{}, FORMAT_44100, s);
  Elapse(10);  // 441 bytes
  EXPECT_EQ(1, dev->IsPlaying(s));
  dev->EndLoop(s);
  // 20 ms add 882 bytes to the 441. The sum of 1,323 passes the end, and with looping off the
  // sound stops at 999 instead of wrapping to 323.
  Elapse(20);
  uint32_t position = 0;
  dev->GetPlayPosition(s, &position);
  EXPECT_EQ(0, dev->IsPlaying(s));
  EXPECT_EQ(999u, position);
  dev->Release(s);
}

// With a size of 0 the wrap would divide by zero, so the device has to take the stopping branch
// and report position 0.
TEST_F(MuteDeviceTest, LoopingSoundOfNoBytesStops) {
  SndDevSound* s = dev->CreateSound(SND_FLAG_LOOPING, FORMAT_44100, 0, nullptr);
  dev->Play(SndPlayInfo{}, FORMAT_44100, s);
  Elapse(100);
  uint32_t position = 7;
  dev->GetPlayPosition(s, &position);
  EXPECT_EQ(0, dev->IsPlaying(s));
  EXPECT_EQ(0u, position);
  dev->Release(s);
}

TEST_F(MuteDeviceTest, DuplicatesShareOnePlayState) {
  SndDevSound* s = dev->CreateSound(0, FORMAT_44100, 100000, nullptr);
  dev->Play(SndPlayInfo{}, FORMAT_44100, s);
  Elapse(100);
  // The duplicate is the same record, so playing it rewinds the first handle as well.
  SndDevSound* d = dev->DuplicateSound(s);
  EXPECT_EQ(s, d);
  uint32_t position = 0;
  dev->GetPlayPosition(s, &position);
  EXPECT_EQ(4410u, position);
  dev->Play(SndPlayInfo{}, FORMAT_44100, d);  // restarts the first
  dev->GetPlayPosition(s, &position);
  EXPECT_EQ(0u, position);
  dev->Release(s);
  // The record outlives the first Release because the duplicate holds its own reference.
  EXPECT_EQ(1u, SndMuteLiveCount());
  dev->Release(d);
  EXPECT_EQ(0u, SndMuteLiveCount());
}

TEST_F(MuteDeviceTest, LockGrowsTheScratchBuffer) {
  // The fixture's Init has reserved the 25-second default.
  EXPECT_EQ(4410000u, SndMuteScratchBytes());
  SndDevSound* s = dev->CreateSound(SND_FLAG_STREAMING, FORMAT_44100, 5000000, nullptr);
  void*        p1 = nullptr;
  // Starts non-null, and l2 starts nonzero, so the checks below prove that Lock clears both.
  void*        p2 = &p1;
  uint32_t     l1 = 0, l2 = 9;
  ASSERT_EQ(1, dev->Lock(s, 123, 5000000, &p1, &l1, &p2, &l2));
  // The request exceeds the default, so the scratch must hold it plus the slack of 4,096 bytes.
  EXPECT_GE(SndMuteScratchBytes(), 5000000u + 4096u);
  EXPECT_NE(nullptr, p1);
  EXPECT_EQ(5000000u, l1);
  EXPECT_EQ(nullptr, p2);
  EXPECT_EQ(0u, l2);
  memset(p1, 0x5A, l1);  // the whole region is writable
  dev->Unlock(s, p1, l1, nullptr, 0);
  // Without a second region asked for.
  ASSERT_EQ(1, dev->Lock(s, 0, 16, &p1, &l1, nullptr, nullptr));
  dev->Unlock(s, p1, l1, nullptr, 0);
  dev->Release(s);
}

TEST_F(MuteDeviceTest, LockTwiceOrUnlockAloneIsFatal) {
  SndDevSound* s = dev->CreateSound(0, FORMAT_44100, 100, nullptr);
  void*        p;
  uint32_t     l;
  // A death test runs its statement in a child process, so the flag set by the first Lock does not
  // carry over to this process, and the Unlock below still finds nothing locked.
  EXPECT_DEATH(
      {
        dev->Lock(s, 0, 10, &p, &l, nullptr, nullptr);
        dev->Lock(s, 0, 10, &p, &l, nullptr, nullptr);
      },
      "!s_bufferLocked");
  EXPECT_DEATH(dev->Unlock(s, nullptr, 0, nullptr, 0), "s_bufferLocked");
  dev->Release(s);
}

// Sounds made and released on a second thread while the game thread walks
// the live sounds: the list is locked (run under ThreadSanitizer too).
TEST_F(MuteDeviceTest, LiveListSharedWithASecondThread) {
  // Stays in the list throughout, so the walk has a sound to advance while others come and go
  // around it.
  SndDevSound* keep = dev->CreateSound(SND_FLAG_LOOPING, FORMAT_44100, 1000, nullptr);
  dev->Play(SndPlayInfo{}, FORMAT_44100, keep);
  std::atomic<bool> done{false};
  std::thread       worker([&] {
    for (int i = 0; i < 2000; ++i) {
      SndDevSound* s = dev->CreateSound(0, FORMAT_44100, 1000, nullptr);
      // The extra reference makes the first Release a plain decrement and the second the one that
      // unlinks and deletes.
      dev->AddRef(s);
      dev->Release(s);
      dev->Release(s);
    }
    done = true;
  });
  const float p[3] = {0, 0, 0};
  // Walks the list for as long as the worker changes it.
  while (!done)
    dev->UpdateListener(p, p);
  worker.join();
  // All 2,000 of the worker's sounds are gone and only the kept one remains.
  EXPECT_EQ(1u, SndMuteLiveCount());
  dev->Release(keep);
}

TEST(NullDeviceTest, DoesNothing) {
  SndDevice* dev = SndNullDevice();
  EXPECT_EQ(0, dev->Init());
  EXPECT_EQ(nullptr, dev->CreateSound(0, FORMAT_44100, 100, nullptr));
  // Must survive the call: a result of 0 means that nothing was written.
  uint32_t position = 77;
  EXPECT_EQ(0, dev->GetPlayPosition(nullptr, &position));
  EXPECT_EQ(77u, position);
  void*    p = nullptr;
  uint32_t l = 0;
  EXPECT_EQ(0, dev->Lock(nullptr, 0, 10, &p, &l, nullptr, nullptr));
  EXPECT_EQ(nullptr, dev->DuplicateSound(nullptr));
  EXPECT_EQ(0, dev->IsPlaying(nullptr));
}

// The names and capability values do not tell the two devices apart; the result of Init does.
TEST(SilentDevicesTest, IdentifyThemselvesAlike) {
  for (SndDevice* dev : {SndMuteDevice(), SndNullDevice()}) {
    EXPECT_STREQ("Unknown Device", dev->GetDeviceName());
    EXPECT_STREQ("Unknown Vendor", dev->GetVendorName());
    EXPECT_EQ(0, dev->GetEaxLevel());
    EXPECT_EQ(0, dev->GetSpeakerConfig());
    EXPECT_EQ(0, dev->GetHardware2dChannels());
    EXPECT_EQ(0, dev->GetHardware3dChannels());
    EXPECT_EQ(0, dev->GetHardwareBufferCount());
    EXPECT_EQ(0, dev->HasSeriousError());
  }
}

}  // namespace
