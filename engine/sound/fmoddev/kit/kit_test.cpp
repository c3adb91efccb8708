// The audio kit on the file output: mixes against the model of
// testdata/gen_mix.py, and the handles, locks and outputs around them.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/sound/fmoddev/kit/kit.h"

namespace {

// One channel of a case. A frequency of 0 keeps the rate the sound was created with, loopCount
// counts only when setLoopCount is true, and the position and distances are used only when is3d is
// true.
struct MixChannelCase {
  int   channels, rate;
  int   frames;
  bool  loop;
  float volume, pan, frequency;
  bool  setLoopCount;
  int   loopCount;
  bool  is3d;
  float position[3];
  float minDistance, maxDistance;
  bool  paused;
};
// One mix to check. Only the first count entries of channel are played, and blocks is the number
// of KitSystemUpdate calls, each of which mixes one 1,024-frame block.
struct MixCase {
  const char*    name;
  int            blocks;
  KitVector      listener, forward, up;
  float          rolloff;
  int            count;
  MixChannelCase channel[4];
};
const MixCase MIX_CASES[] = {
#include "mix_cases.inc"
};

// Reads a whole file as 16-bit samples in the byte order of the machine. A file that cannot be
// opened gives an empty vector, which the callers' size checks then catch, and an odd last byte is
// dropped.
std::vector<int16_t> ReadSamples(const std::string& path) {
  std::ifstream     in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<int16_t> samples(bytes.size() / 2);
  memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

// A system on the file output with 1,024-frame blocks.
KitSystem* FileSystem(const char* path, int channels = 128) {
  KitSystem* s = nullptr;
  EXPECT_EQ(KIT_OK, KitSystemCreate(&s));
  EXPECT_EQ(KIT_OK, KitSystemSetOutput(s, KIT_OUTPUT_FILE));
  EXPECT_EQ(KIT_OK, KitSystemSetOutputFile(s, path));
  // The tests count on this block size: one update moves a channel that plays at the output rate
  // by 1,024 frames.
  EXPECT_EQ(KIT_OK, KitSystemSetDSPBufferSize(s, 1024, 4));
  EXPECT_EQ(KIT_OK, KitSystemInit(s, channels, 0, nullptr));
  return s;
}

KitSound* MakeSound(KitSystem* s, const std::vector<int16_t>& pcm, int channels, int rate, uint32_t mode) {
  // The length is given in bytes, hence two for each sample, counted over all channels.
  KitCreateInfo info{sizeof(KitCreateInfo), (uint32_t)(pcm.size() * 2), channels, rate, KIT_FORMAT_PCM16};
  KitSound*     sound = nullptr;
  EXPECT_EQ(KIT_OK, KitSystemCreateSound(s, pcm.data(), KIT_OPEN_RAW | KIT_OPEN_MEMORY | KIT_SOFTWARE | mode, &info,
                                         &sound));
  return sound;
}

TEST(KitMix, EqualsTheModel) {
  for (const MixCase& c : MIX_CASES) {
    SCOPED_TRACE(c.name);
    const std::string out = std::string(c.name) + ".out";
    KitSystem*        s = FileSystem(out.c_str());
    ASSERT_EQ(KIT_OK, KitSystemSet3DSettings(s, 1.0f, 0.0254f, c.rolloff));
    ASSERT_EQ(KIT_OK, KitSystemSet3DListenerAttributes(s, 0, &c.listener, nullptr, &c.forward, &c.up));
    for (int i = 0; i < c.count; ++i) {
      const MixChannelCase& m = c.channel[i];
      std::vector<int16_t>  pcm = ReadSamples(std::string(KIT_MIX_DIR "/") + c.name + "_" + std::to_string(i) + ".raw");
      // Stops the case when the sample file and the table disagree. A stereo channel of 1,500
      // frames, for example, needs 3,000 samples.
      ASSERT_EQ((size_t)m.frames * m.channels, pcm.size());
      uint32_t mode = (m.loop ? KIT_LOOP_NORMAL : KIT_LOOP_OFF) |
                      (m.is3d ? KIT_3D | KIT_3D_WORLD_RELATIVE : KIT_2D);
      KitSound*  sound = MakeSound(s, pcm, m.channels, m.rate, mode);
      KitChannel ch = 0;
      // The channel starts paused so that no block can be mixed before its volume, pan, rate and
      // 3D settings are in place. The KitChannelSetPaused call at the end of the loop body then
      // lets it run or keeps it held.
      ASSERT_EQ(KIT_OK, KitSystemPlaySound(s, sound, true, &ch));
      EXPECT_EQ(KIT_OK, KitChannelSetVolume(s, ch, m.volume));
      EXPECT_EQ(KIT_OK, KitChannelSetPan(s, ch, m.pan));
      if (m.frequency) {
        EXPECT_EQ(KIT_OK, KitChannelSetFrequency(s, ch, m.frequency));
      }
      if (m.setLoopCount) {
        EXPECT_EQ(KIT_OK, KitChannelSetLoopCount(s, ch, m.loopCount));
      }
      if (m.is3d) {
        KitVector p{m.position[0], m.position[1], m.position[2]}, v{0, 0, 0};
        EXPECT_EQ(KIT_OK, KitChannelSet3DMinMaxDistance(s, ch, m.minDistance, m.maxDistance));
        EXPECT_EQ(KIT_OK, KitChannelSet3DAttributes(s, ch, &p, &v));
      }
      EXPECT_EQ(KIT_OK, KitChannelSetPaused(s, ch, m.paused));
    }
    for (int b = 0; b < c.blocks; ++b)
      ASSERT_EQ(KIT_OK, KitSystemUpdate(s));
    // The release comes before the file is read back, so the system is done with it by then.
    ASSERT_EQ(KIT_OK, KitSystemRelease(s));
    const std::vector<int16_t> got = ReadSamples(out), want = ReadSamples(std::string(KIT_MIX_DIR "/") + c.name + ".expect");
    // Equal sizes are required here because the loop below indexes both vectors by the same k.
    ASSERT_EQ(want.size(), got.size());
    // Keeps the largest difference and where it first occurred. Samples are interleaved, so at = 7
    // is reported as sample 3, right. A difference of one step is accepted as rounding.
    int worst = 0;
    size_t at = 0;
    for (size_t k = 0; k < got.size(); ++k)
      if (abs(got[k] - want[k]) > worst)
        worst = abs(got[k] - want[k]), at = k;
    EXPECT_LE(worst, 1) << "sample " << at / 2 << (at % 2 ? " right" : " left") << ": " << got[at] << " for "
                        << want[at];
    bool silent = true;
    for (int16_t v : want)
      silent = silent && v == 0;
    // Guards the test data itself: if a case expected only zeros, a mixer that put out nothing
    // would pass it. Only paused_silent may be, and must be, all zeros.
    EXPECT_EQ(silent, std::string(c.name) == "paused_silent") << "the case shows nothing";
  }
}

// A channel reports its cursor in bytes, ends at the end of a one-shot and
// its handle then goes stale; the slot's next sound gets a new handle.
TEST(KitChannel, PositionEndAndStaleHandles) {
  KitSystem*           s = FileSystem("position.out");
  // The length is chosen to end inside the second block: the first update plays 1,024 frames and
  // the second the remaining 476.
  std::vector<int16_t> pcm(2 * 1500, 100);  // stereo, 1,500 frames
  KitSound*            sound = MakeSound(s, pcm, 2, 48000, KIT_LOOP_OFF | KIT_2D);
  KitChannel           first = 0;
  ASSERT_EQ(KIT_OK, KitSystemPlaySound(s, sound, false, &first));
  // Starts at a value other than the expected 0, so the check shows that the call really wrote it.
  uint32_t position = 1;
  EXPECT_EQ(KIT_OK, KitChannelGetPosition(s, first, &position));
  EXPECT_EQ(0u, position);
  ASSERT_EQ(KIT_OK, KitSystemUpdate(s));
  EXPECT_EQ(KIT_OK, KitChannelGetPosition(s, first, &position));
  // A stereo 16-bit frame has 4 bytes, so the cursor stands at 4,096 of 6,000 bytes.
  EXPECT_EQ(1024u * 4, position);
  bool playing = false;
  EXPECT_EQ(KIT_OK, KitChannelIsPlaying(s, first, &playing));
  EXPECT_TRUE(playing);
  ASSERT_EQ(KIT_OK, KitSystemUpdate(s));
  EXPECT_EQ(KIT_ERR_INVALID_HANDLE, KitChannelIsPlaying(s, first, &playing));
  // A stale handle gives an error and still sets the flag to false, so a caller that looks only at
  // the flag is not misled.
  EXPECT_FALSE(playing);
  EXPECT_EQ(KIT_ERR_INVALID_HANDLE, KitChannelSetVolume(s, first, 0.5f));
  KitChannel second = 0;
  ASSERT_EQ(KIT_OK, KitSystemPlaySound(s, sound, false, &second));
  EXPECT_NE(first, second);
  // Stopping through the old handle must not touch the sound that plays now, which the next check
  // confirms.
  EXPECT_EQ(KIT_ERR_INVALID_HANDLE, KitChannelStop(s, first));
  EXPECT_EQ(KIT_OK, KitChannelIsPlaying(s, second, &playing));
  EXPECT_TRUE(playing);
  // Releasing the sound ends its channels.
  EXPECT_EQ(KIT_OK, KitSoundRelease(sound));
  EXPECT_EQ(KIT_ERR_INVALID_HANDLE, KitChannelIsPlaying(s, second, &playing));
  EXPECT_EQ(KIT_OK, KitSystemRelease(s));
}

TEST(KitChannel, NoFreeChannel) {
  // With three channels, the three paused sounds below take them all: a paused channel still holds
  // its slot, and a fourth play is refused instead of taking one over.
  KitSystem*           s = FileSystem("busy.out", 3);
  std::vector<int16_t> pcm(100, 1);
  KitSound*            sound = MakeSound(s, pcm, 1, 22050, KIT_LOOP_NORMAL | KIT_2D);
  KitChannel           ch = 0;
  for (int i = 0; i < 3; ++i)
    ASSERT_EQ(KIT_OK, KitSystemPlaySound(s, sound, true, &ch));
  EXPECT_EQ(KIT_ERR_CHANNEL_ALLOC, KitSystemPlaySound(s, sound, false, &ch));
  // ch still held the third handle before the failed call, so this shows that a failure clears it.
  EXPECT_EQ(0u, ch);
  EXPECT_EQ(KIT_OK, KitSystemRelease(s));  // frees the sound too
}

// Written bytes reach the sound at unlock, across the wrap at its end; a
// second lock before the unlock and regions out of range are refused.
TEST(KitSound, LockWrapsAndUnlockWrites) {
  KitSystem*           s = FileSystem("lock.out");
  std::vector<int16_t> pcm(8, 0);  // 16 bytes, mono
  KitSound*            sound = MakeSound(s, pcm, 1, 48000, KIT_LOOP_NORMAL | KIT_2D);
  void *               p1 = nullptr, *p2 = nullptr;
  uint32_t             n1 = 0, n2 = 0;
  // Eight bytes from offset 12 of 16 run past the end, so the lock returns two parts: bytes 12 to
  // 15 and then bytes 0 to 3.
  ASSERT_EQ(KIT_OK, KitSoundLock(sound, 12, 8, &p1, &p2, &n1, &n2));
  EXPECT_EQ(4u, n1);
  EXPECT_EQ(4u, n2);
  // The copies below still use p1 and p2, so the test also relies on a refused lock leaving the
  // caller's pointers and sizes as they were.
  EXPECT_EQ(KIT_ERR_INVALID_PARAM, KitSoundLock(sound, 0, 2, &p1, &p2, &n1, &n2));
  const int16_t a[2] = {1000, 2000}, b[2] = {3000, 4000};
  memcpy(p1, a, 4);
  memcpy(p2, b, 4);
  ASSERT_EQ(KIT_OK, KitSoundUnlock(sound, p1, p2, n1, n2));
  // The first unlock ended the lock, so there is nothing left to unlock.
  EXPECT_EQ(KIT_ERR_INVALID_PARAM, KitSoundUnlock(sound, p1, p2, n1, n2));
  // Offset 16 is one past the last byte, and a length of 17 is more than the whole sound; both are
  // refused even though no lock is held.
  EXPECT_EQ(KIT_ERR_INVALID_PARAM, KitSoundLock(sound, 16, 2, &p1, &p2, &n1, &n2));
  EXPECT_EQ(KIT_ERR_INVALID_PARAM, KitSoundLock(sound, 0, 17, &p1, &p2, &n1, &n2));
  // Played at the output rate and centre: left = right = the samples.
  KitChannel ch = 0;
  ASSERT_EQ(KIT_OK, KitSystemPlaySound(s, sound, false, &ch));
  ASSERT_EQ(KIT_OK, KitSystemUpdate(s));
  ASSERT_EQ(KIT_OK, KitSystemRelease(s));
  const std::vector<int16_t> got = ReadSamples("lock.out");
  // The second part landed at bytes 0 to 3, which are samples 0 and 1, and the first part at bytes
  // 12 to 15, which are samples 6 and 7.
  const int16_t want[8] = {3000, 4000, 0, 0, 0, 0, 1000, 2000};
  // Sixteen frames cover the 8-sample loop twice, so the jump back to its start is checked too.
  // Index 2 * k picks the left sample.
  for (int k = 0; k < 16; ++k)
    EXPECT_EQ(want[k % 8], got[2 * k]) << k;
}

TEST(KitSystem, OutputsAndDrivers) {
  KitSystem* s = nullptr;
  ASSERT_EQ(KIT_OK, KitSystemCreate(&s));
  // Choosing an output type succeeds even if it cannot be opened; the error comes from
  // KitSystemInit.
  EXPECT_EQ(KIT_OK, KitSystemSetOutput(s, KIT_OUTPUT_ASIO));
  EXPECT_EQ(KIT_ERR_OUTPUT_INIT, KitSystemInit(s, 128, 0, nullptr));
  EXPECT_EQ(KIT_OK, KitSystemRelease(s));
  // The file output needs its file.
  ASSERT_EQ(KIT_OK, KitSystemCreate(&s));
  EXPECT_EQ(KIT_OK, KitSystemSetOutput(s, KIT_OUTPUT_FILE));
  EXPECT_EQ(KIT_ERR_FILE, KitSystemInit(s, 128, 0, nullptr));
  EXPECT_EQ(KIT_OK, KitSystemRelease(s));
  // Names are cut to the caller's bytes and terminated.
  KitDriverInfo drivers[2] = {};
  strcpy(drivers[0].name, "Primary Sound Driver");
  memset(drivers[1].name, 'x', sizeof drivers[1].name);  // no terminator
  drivers[1].caps = KIT_CAPS_EAX3;
  // The test list is in place only while the system is created. The queries after it still see
  // both drivers, so the system has to take the list at creation.
  KitSetDriversForTesting(drivers, 2);
  ASSERT_EQ(KIT_OK, KitSystemCreate(&s));
  KitSetDriversForTesting(nullptr, 0);
  int count = 0;
  EXPECT_EQ(KIT_OK, KitSystemGetNumDrivers(s, &count));
  EXPECT_EQ(2, count);
  char name[48];
  EXPECT_EQ(KIT_OK, KitSystemGetDriverInfo(s, 1, name, sizeof name));
  // The 48-byte buffer holds 47 characters and the terminator.
  EXPECT_EQ(std::string(47, 'x'), name);
  uint32_t caps = 0;
  EXPECT_EQ(KIT_OK, KitSystemGetDriverCaps(s, 1, &caps, nullptr, nullptr, nullptr));
  EXPECT_EQ(KIT_CAPS_EAX3, caps);
  EXPECT_EQ(KIT_ERR_INVALID_PARAM, KitSystemGetDriverCaps(s, 2, &caps, nullptr, nullptr, nullptr));
  // The real-time output without a sound path mixes on its own thread.
  EXPECT_EQ(KIT_OK, KitSystemSetOutput(s, KIT_OUTPUT_NOSOUND));
  EXPECT_EQ(KIT_OK, KitSystemInit(s, 16, 0, nullptr));
  // A system that is already running refuses a second init.
  EXPECT_EQ(KIT_ERR_NOT_READY, KitSystemInit(s, 16, 0, nullptr));
  // Both start at -1, so the sum is 0 only if the call has written them.
  int n2 = -1, n3 = -1;
  EXPECT_EQ(KIT_OK, KitSystemGetHardwareChannels(s, &n2, &n3, nullptr));
  EXPECT_EQ(0, n2 + n3);
  EXPECT_EQ(KIT_OK, KitSystemRelease(s));
}

}  // namespace
