// The audio-kit device on the kit: what Init asks of the kit for each set of
// drivers and options, and sounds on the file output.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "base/rtl/log.h"
#include "engine/sound/fmoddev/fmoddev.h"
#include "engine/sound/fmoddev/kit/kit.h"
#include "engine/sound/sndint.h"

namespace {

// Drives the device through its public interface with made-up driver lists and the file output, so
// that no sound hardware is needed. One group of cases runs Init and reads the resulting settings
// back from the kit; the other plays sounds, moves time on with Update, and checks play positions
// or the samples left in device.out after Shutdown. Window, quality, script variables, drivers and
// device options are process-wide, so the fixture sets them before each case and puts them back
// after it.
constexpr uint32_t VAR_ASIO = 0x30027BEA;
constexpr uint32_t VAR_WINMM = 0x30311CD0;
constexpr uint32_t VAR_FAST_BUFFERS = 0x636FFF0F;

// The struct starts zeroed and the copy stops one byte short, so the name stays terminated. The
// default frequency range is the same for each driver, which lets two of them match unless a case
// changes something.
KitDriverInfo Driver(const char* name, uint32_t caps, int speakerMode, int minHz = 100, int maxHz = 200000) {
  KitDriverInfo d{};
  strncpy(d.name, name, sizeof d.name - 1);
  d.caps = caps;
  d.minFrequency = minHz;
  d.maxFrequency = maxHz;
  d.speakerMode = speakerMode;
  return d;
}

// Empties the queue, so a second call returns only what was logged after the first. Wide
// characters are cut to char, which is enough for the ASCII messages looked for here.
std::string LogSince(LogQueue* queue) {
  std::string text;
  int         severity;
  while (const wchar_t* t = LogQueueRead(queue, &severity)) {
    for (; *t; ++t)
      text += (char)*t;
    text += '\n';
  }
  return text;
}

// Returns interleaved samples, left first. A missing file gives an empty vector and an odd last
// byte is dropped, so a caller must check the size before indexing.
std::vector<int16_t> ReadSamples(const char* path) {
  std::ifstream        in(path, std::ios::binary);
  std::vector<char>    bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<int16_t> samples(bytes.size() / 2);
  memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

// 16-bit PCM: one channel at 48,000 Hz gives 96,000 bytes a second and 2-byte frames.
SndWaveFormat Format(uint16_t channels, uint32_t rate) {
  return {1, channels, rate, rate * 2u * channels, (uint16_t)(2 * channels), 16, 0};
}

class FmodDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Any non-null pointer will do, as the device only asks whether there is a window.
    SndSetWindow(this);
    SndSetQuality(2);
    for (uint32_t var : {VAR_ASIO, VAR_WINMM, VAR_FAST_BUFFERS})
      SndScriptSetVar(var, 0);
    FmodDeviceSetFileOutputForTesting("device.out");
    // Drivers of the test's own: the machine may have no sound device.
    static const KitDriverInfo drivers[] = {Driver("Primary Sound Driver", 0, KIT_SPEAKER_STEREO),
                                            Driver("Test card", 0, KIT_SPEAKER_STEREO)};
    KitSetDriversForTesting(drivers, 2);
  }
  void TearDown() override {
    dev->Shutdown();
    // The device keeps both options across Shutdown, so they would otherwise leak into the next
    // case.
    dev->SetForceStereo(0);
    dev->SetMaxEaxLevel(3);
    KitSetDriversForTesting(nullptr, 0);
    FmodDeviceSetFileOutputForTesting(nullptr);
    for (uint32_t var : {VAR_ASIO, VAR_WINMM, VAR_FAST_BUFFERS})
      SndScriptSetVar(var, 0);
    SndSetQuality(2);
    SndSetWindow(nullptr);
  }
  // Init on the file output with 3-D settings as the engine makes them.
  void Start() {
    // A fatal assertion in a helper leaves only the helper; the calling case goes on.
    ASSERT_EQ(1, dev->Init());
    dev->Set3dSettings(1.0f, 0.3f, 100.0f, 1080.0f);
    // The listener sits at the origin looking along y, which puts positive x on its right.
    const float origin[3] = {0, 0, 0}, ahead[3] = {0, 1, 0};
    dev->UpdateListener(origin, ahead);
  }
  SndDevice* dev = SndFmodDevice();
};

// The device information is written at the first Init of the process only:
// this case runs first.
TEST_F(FmodDeviceTest, A_Eax4DriverReportsLevel3AndNamesEax4) {
  // The capabilities must be equal in both entries, or the second driver would not be taken for
  // the primary one.
  const KitDriverInfo drivers[] = {Driver("Primary Sound Driver", KIT_CAPS_EAX4, KIT_SPEAKER_STEREO),
                                   Driver("Creative Card", KIT_CAPS_EAX4, KIT_SPEAKER_STEREO)};
  KitSetDriversForTesting(drivers, 2);
  LogQueue* log = LogQueueCreate(0);
  ASSERT_EQ(1, dev->Init());
  // 4 is detected, but the default maximum of 3 caps what is reported; the log text below names
  // the uncapped level.
  EXPECT_EQ(3, dev->GetEaxLevel());
  EXPECT_STREQ("Creative Card", dev->GetDeviceName());
  const std::string text = LogSince(log);
  EXPECT_NE(std::string::npos,
            text.find("3D channels  = 0\r\n2D channels  = 0\r\nEAX support  = EAX 4\r\nDevice count = 2\r\n"))
      << text;
  dev->Shutdown();
  // Not again at a restart.
  ASSERT_EQ(1, dev->Init());
  // The first LogSince drained the queue, so this searches only what the second Init logged.
  EXPECT_EQ(std::string::npos, LogSince(log).find("EAX support")) << text;
  LogQueueDestroy(log);
}

TEST_F(FmodDeviceTest, InitAsksTheKitForTheDriverAndOptions) {
  // The fields up to maxEax are inputs, those from init on are the expected results. Entries of
  // drivers beyond count are not used.
  struct Case {
    const char*   what;
    KitDriverInfo drivers[3];
    int           count;
    int           forceStereo, winmm, asio, fastBuffers, quality, maxEax;
    int           init;
    const char*   device;
    int           eax, speakerCode, kitSpeakerMode, output, blocks;
  };
  // With this as the only driver the name stays "Unknown Device", since the primary entry is never
  // chosen itself. The row for an emulated driver also sets the fast-buffer variable and still
  // expects 10 blocks, which pins the precedence.
  const KitDriverInfo primary51 = Driver("Primary Sound Driver", 0, KIT_SPEAKER_5POINT1);
  const Case cases[] = {
      {"force stereo keeps the driver's speaker code",
       {primary51, Driver("Card", 0, KIT_SPEAKER_5POINT1)}, 2, 1, 0, 0, 0, 2, 3,
       1, "Card", 0, 3, KIT_SPEAKER_STEREO, KIT_OUTPUT_FILE, 6},
      {"5.1 without force stereo",
       {primary51, Driver("Card", 0, KIT_SPEAKER_5POINT1)}, 2, 0, 0, 0, 0, 2, 3,
       1, "Card", 0, 3, KIT_SPEAKER_5POINT1, KIT_OUTPUT_FILE, 6},
      {"surround and 7.1 codes",
       {Driver("Primary Sound Driver", 0, KIT_SPEAKER_SURROUND), Driver("7.1", 0, KIT_SPEAKER_7POINT1)}, 2, 0, 0, 0,
       0, 2, 3, 1, "Unknown Device", 0, 2, KIT_SPEAKER_SURROUND, KIT_OUTPUT_FILE, 6},
      {"quadraphonic is code 0",
       {Driver("Primary Sound Driver", 0, KIT_SPEAKER_QUAD)}, 1, 0, 0, 0, 0, 2, 3,
       1, "Unknown Device", 0, 0, KIT_SPEAKER_QUAD, KIT_OUTPUT_FILE, 6},
      {"a driver before the primary one meets the initial set",
       {Driver("Early", 0, KIT_SPEAKER_STEREO, 0, 0), Driver("Primary Sound Driver", 0x1, KIT_SPEAKER_STEREO),
        Driver("Later", 0x1, KIT_SPEAKER_STEREO)}, 3, 0, 0, 0, 0, 2, 3,
       1, "Early", 0, 0, KIT_SPEAKER_STEREO, KIT_OUTPUT_FILE, 6},
      {"no driver matches",
       {Driver("Primary Sound Driver", KIT_CAPS_EAX2, KIT_SPEAKER_STEREO), Driver("Other", 0, KIT_SPEAKER_STEREO)}, 2,
       0, 0, 0, 0, 2, 3, 1, "Unknown Device", 0, 0, KIT_SPEAKER_STEREO, KIT_OUTPUT_FILE, 6},
      {"EAX 2 under a maximum of 1",
       {Driver("Primary Sound Driver", KIT_CAPS_EAX2, KIT_SPEAKER_STEREO), Driver("Eax", KIT_CAPS_EAX2,
                                                                                  KIT_SPEAKER_STEREO)}, 2,
       0, 0, 0, 0, 2, 1, 1, "Eax", 1, 0, KIT_SPEAKER_STEREO, KIT_OUTPUT_FILE, 6},
      {"an emulated driver gets 10 buffers",
       {Driver("Primary Sound Driver", KIT_CAPS_EMULATED, KIT_SPEAKER_STEREO)}, 1, 0, 0, 0, 1, 0, 3,
       1, "Unknown Device", 0, 0, KIT_SPEAKER_STEREO, KIT_OUTPUT_FILE, 10},
      {"fast buffers", {primary51}, 1, 0, 0, 0, 1, 0, 3, 1, "Unknown Device", 0, 3, KIT_SPEAKER_5POINT1,
       KIT_OUTPUT_FILE, 4},
      {"quality 1", {primary51}, 1, 0, 0, 0, 0, 1, 3, 1, "Unknown Device", 0, 3, KIT_SPEAKER_5POINT1,
       KIT_OUTPUT_FILE, 8},
      {"quality 3", {primary51}, 1, 0, 0, 0, 0, 3, 3, 1, "Unknown Device", 0, 3, KIT_SPEAKER_5POINT1,
       KIT_OUTPUT_FILE, 4},
#ifndef _WIN32
      // WinMM exists only on Windows.
      {"WinMM before ASIO, 10 buffers", {primary51}, 1, 0, 1, 1, 1, 2, 3, 0, "Unknown Device", 0, 3,
       KIT_SPEAKER_5POINT1, KIT_OUTPUT_WINMM, 10},
#endif
      {"ASIO does not exist", {primary51}, 1, 0, 0, 1, 0, 4, 3, 0, "Unknown Device", 0, 3, KIT_SPEAKER_5POINT1,
       KIT_OUTPUT_ASIO, 4},
  };
  // Each row sets every option again and ends with Shutdown, so no row depends on the one before.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KitSetDriversForTesting(c.drivers, c.count);
    dev->SetForceStereo(c.forceStereo);
    dev->SetMaxEaxLevel(c.maxEax);
    SndScriptSetVar(VAR_WINMM, c.winmm);
    SndScriptSetVar(VAR_ASIO, c.asio);
    SndScriptSetVar(VAR_FAST_BUFFERS, c.fastBuffers);
    SndSetQuality(c.quality);
    LogQueue* log = LogQueueCreate(0);
    EXPECT_EQ(c.init, dev->Init());
    // The message must appear exactly when Init is expected to fail, so a stray one after a
    // success is caught too.
    EXPECT_EQ(!c.init, LogSince(log).find("Unable to initialize FMod.") != std::string::npos);
    LogQueueDestroy(log);
    EXPECT_STREQ(c.device, dev->GetDeviceName());
    EXPECT_STREQ("Unknown Vendor", dev->GetVendorName());
    EXPECT_EQ(c.eax, dev->GetEaxLevel());
    EXPECT_EQ(c.speakerCode, dev->GetSpeakerConfig());
    KitSystem* kit = FmodDeviceKitSystem();
    ASSERT_TRUE(kit);  // kept until Shutdown, also after a failed init
    // Blocks and software start at 0, which no row expects, so a query that writes nothing shows
    // up as a failure.
    int      mode = -1, output = -1, blocks = 0, software = 0;
    uint32_t frames = 0;
    KitSystemGetSpeakerMode(kit, &mode);
    KitSystemGetOutput(kit, &output);
    KitSystemGetDSPBufferSize(kit, &frames, &blocks);
    KitSystemGetSoftwareChannels(kit, &software);
    EXPECT_EQ(c.kitSpeakerMode, mode);
    EXPECT_EQ(c.output, output);
    EXPECT_EQ(1024u, frames);
    EXPECT_EQ(c.blocks, blocks);
    EXPECT_EQ(128, software);
    dev->Shutdown();
    EXPECT_FALSE(FmodDeviceKitSystem());
  }
}

TEST_F(FmodDeviceTest, InitFailsWithoutWindowOrDrivers) {
  SndSetWindow(nullptr);
  EXPECT_EQ(0, dev->Init());
  // The window is back, so the second failure can come only from the empty driver list.
  SndSetWindow(this);
  const KitDriverInfo none[1] = {};
  KitSetDriversForTesting(none, 0);
  EXPECT_EQ(0, dev->Init());
}

// Buffers without data start silent, above the shared zero block too; a
// name from the system longer than the field is cut and terminated.
TEST_F(FmodDeviceTest, SoundsWithoutDataAndLongNames) {
  KitDriverInfo drivers[2] = {Driver("Primary Sound Driver", 0, KIT_SPEAKER_STEREO),
                              Driver("", 0, KIT_SPEAKER_STEREO)};
  // Fills all but the last byte, which Driver left 0. The device's field is 48 characters, hence
  // the 47 expected below.
  memset(drivers[1].name, 'n', sizeof drivers[1].name - 1);
  KitSetDriversForTesting(drivers, 2);
  Start();
  EXPECT_EQ(std::string(47, 'n'), dev->GetDeviceName());
  // Exactly the shared zero block, one byte more, and a buffer well beyond it.
  for (uint32_t bytes : {1411200u, 1411201u, 4u * 1411200u}) {
    SndDevSound* s = dev->CreateSound(SND_FLAG_STREAMING, Format(2, 96000), bytes, nullptr);
    ASSERT_TRUE(s) << bytes;
    void *   p1 = nullptr, *p2 = nullptr;
    uint32_t n1 = 0, n2 = 0;
    // Locks the tail, where a source block that was too short would show. The range does not wrap,
    // so the second part is empty.
    ASSERT_EQ(1, dev->Lock(s, bytes - 1000, 1000, &p1, &n1, &p2, &n2));
    EXPECT_EQ(1000u, n1);
    EXPECT_EQ(std::vector<uint8_t>(1000, 0), std::vector<uint8_t>((uint8_t*)p1, (uint8_t*)p1 + 1000));
    dev->Unlock(s, p1, n1, p2, 0);
    dev->Release(s);
  }
}

// A sound never played, and one that found no free channel, is not playing,
// has no position and ignores every channel call.
TEST_F(FmodDeviceTest, SoundWithoutChannel) {
  Start();
  std::vector<int16_t> pcm(1000, 500);
  SndDevSound*         never = dev->CreateSound(SND_FLAG_LOOPING, Format(1, 48000), 2000, pcm.data());
  ASSERT_TRUE(never);
  // A marker value: finding 77 again proves that the failed call wrote nothing.
  uint32_t position = 77;
  EXPECT_EQ(0, dev->GetPlayPosition(never, &position));
  EXPECT_EQ(77u, position);
  EXPECT_EQ(0, dev->IsPlaying(never));
  std::vector<SndDevSound*> busy;
  SndPlayInfo               info;
  info.flags = SND_FLAG_LOOPING;
  // 128 is the number of channels the device asks for. The sounds loop, so none ends and frees its
  // channel before the late one is tried.
  for (int i = 0; i < 128; ++i) {
    busy.push_back(dev->DuplicateSound(never));
    dev->Play(info, Format(1, 48000), busy.back());
    EXPECT_EQ(1, dev->IsPlaying(busy.back()));
  }
  SndDevSound* late = dev->DuplicateSound(never);
  dev->Play(info, Format(1, 48000), late);
  // One was never played and the other was refused a channel; both must behave alike.
  for (SndDevSound* s : {never, late}) {
    EXPECT_EQ(0, dev->IsPlaying(s));
    dev->SetVolume(s, -500);
    dev->SetPan(s, 0.5f);
    dev->SetFrequency(s, 22050);
    const float p[3] = {1, 2, 3};
    dev->SetPosition(s, p);
    dev->EndLoop(s);
    EXPECT_EQ(0, dev->GetPlayPosition(s, &position));
  }
  dev->Update();
  for (SndDevSound* s : busy)
    dev->Release(s);
  dev->Release(late);
  dev->Release(never);
}

// Through the device to the file output: type volume, pan, pitch, 3-D
// direction, looping and EndLoop.
TEST_F(FmodDeviceTest, PlaysThroughTheKit) {
  Start();
  const float          right[3] = {2000, 0, 0};
  // A constant signal makes the first output frame equal 10,000 times the gain of each side.
  std::vector<int16_t> pcm(4096, 10000);
  struct Case {
    const char* what;
    uint32_t    flags;
    int32_t     attenuation;
    float       pan, pitch;
    const float* position;
    double       left, right;  // the first output frame
    // In bytes. One Update mixes 1,024 output frames at 48,000 Hz, which is 2,048 bytes of 16-bit
    // mono; at half pitch only 512 source frames are used, so 1,024 bytes.
    uint32_t     positionAfterOneBlock;
  };
  // Attenuation is in hundredths of a decibel: -602 is a factor of about 0.5, so about 5,000.
  const double half = 10000 * std::pow(10.0, -602 / 2000.0);
  // At 2,000 units with a minimum of 1,080 x 0.3 = 324: 324 / 2000.
  const Case cases[] = {
      {"volume", 0, -602, 0, 1, nullptr, half, half, 2048},
      {"pan", SND_FLAG_PAN, 0, -0.5f, 1, nullptr, 10000, 5000, 2048},
      {"pitch", SND_FLAG_PITCH, 0, 0, 0.5f, nullptr, 10000, 10000, 1024},
      {"3-D on the right", SND_FLAG_3D, 0, 0, 1, right, 0, 10000 * 324.0 / 2000.0, 2048},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row gets a fresh kit system, so that the first frame in the file belongs to its own
    // sound.
    dev->Shutdown();
    Start();
    SndDevSound* s = dev->CreateSound(c.flags, Format(1, 48000), 8192, pcm.data());
    ASSERT_TRUE(s);
    SndPlayInfo info;
    info.flags = c.flags;
    info.attenuation = c.attenuation;
    info.pan = c.pan;
    info.pitch = c.pitch;
    if (c.position)
      memcpy(info.position, c.position, sizeof info.position);
    dev->Play(info, Format(1, 48000), s);
    dev->Update();
    uint32_t position = 0;
    EXPECT_EQ(1, dev->GetPlayPosition(s, &position));
    EXPECT_EQ(c.positionAfterOneBlock, position);
    dev->Release(s);
    dev->Shutdown();
    // Read only after Shutdown, when the kit system that writes the file is gone.
    const std::vector<int16_t> out = ReadSamples("device.out");
    ASSERT_GE(out.size(), 2u);
    EXPECT_NEAR(c.left, out[0], 1);
    EXPECT_NEAR(c.right, out[1], 1);
  }
  // A looping sound plays on; after EndLoop it ends at its buffer's end.
  Start();
  // 400 bytes are 200 frames, less than one block of 1,024. Without looping the sound would end
  // within the first Update, and after EndLoop one more Update is enough to finish it.
  SndDevSound* loop = dev->CreateSound(SND_FLAG_LOOPING, Format(1, 48000), 400, pcm.data());
  SndPlayInfo  info;
  info.flags = SND_FLAG_LOOPING;
  dev->Play(info, Format(1, 48000), loop);
  dev->Update();
  dev->Update();
  EXPECT_EQ(1, dev->IsPlaying(loop));
  dev->EndLoop(loop);
  dev->Update();
  EXPECT_EQ(0, dev->IsPlaying(loop));
  dev->Release(loop);
}

// Duplicates share one kit sound, released once by whichever thread drops
// the last reference (the sanitizers see a second release or a leak).
TEST_F(FmodDeviceTest, ReleaseOnBothThreads) {
  Start();
  std::vector<int16_t> pcm(100, 1);
  // Repeated because the order in which the two threads reach the last reference varies from run
  // to run.
  for (int round = 0; round < 200; ++round) {
    SndDevSound* s = dev->CreateSound(0, Format(1, 22050), 200, pcm.data());
    ASSERT_TRUE(s);
    SndDevSound* d = dev->DuplicateSound(s);
    // Now each of the two sounds has two references, one for each thread.
    dev->AddRef(s);
    dev->AddRef(d);
    std::thread other([&] {
      dev->Release(s);
      dev->Release(d);
    });
    // The opposite order to the other thread, so that either thread may drop the last reference of
    // either sound.
    dev->Release(d);
    dev->Release(s);
    other.join();
  }
  // A sound alive at Shutdown loses its kit sound but stays releasable.
  SndDevSound* kept = dev->CreateSound(0, Format(1, 22050), 200, pcm.data());
  dev->Shutdown();
  dev->Release(kept);
}


// 30 s of a 440 Hz stream refilled half a buffer ahead of the play cursor,
// as the decode thread refills music: the output holds 30 s of it with every
// period whole (a refill in the wrong place or too late would repeat or skip
// a stretch).
TEST_F(FmodDeviceTest, StreamedMusicHasNoGap) {
  Start();
  // Counted in frames: a half is 22,050, the buffer holds four halves or 88,200, and the tone
  // lasts 1,323,000. Byte sizes passed to the device are twice that.
  constexpr uint32_t RATE = 44100, HALF = RATE / 2, BUFFER = 4 * HALF, TOTAL = 30 * RATE;
  SndDevSound*       s = dev->CreateSound(SND_FLAG_STREAMING, Format(1, RATE), BUFFER * 2, nullptr);
  ASSERT_TRUE(s);
  uint32_t written = 0;
  // Writes one half second into its slot of the ring: half 5 goes to slot 1, at byte 44,100. The
  // count in written runs on across calls, which keeps the sine continuous from slot to slot; past
  // TOTAL it writes silence.
  auto     fill = [&](uint32_t half) {
    void *   p1 = nullptr, *p2 = nullptr;
    uint32_t n1 = 0, n2 = 0;
    ASSERT_EQ(1, dev->Lock(s, half % 4 * HALF * 2, HALF * 2, &p1, &n1, &p2, &n2));
    int16_t* out = static_cast<int16_t*>(p1);
    for (uint32_t i = 0; i < HALF; ++i, ++written)
      out[i] = written < TOTAL ? (int16_t)std::lround(8000 * std::sin(2 * 3.14159265358979 * 440 * written / RATE)) : 0;
    dev->Unlock(s, p1, n1, p2, 0);
  };
  for (uint32_t h = 0; h < 4; ++h)
    fill(h);
  SndPlayInfo info;
  info.flags = SND_FLAG_STREAMING;
  dev->Play(info, Format(1, RATE), s);
  // filled counts the halves written so far. At 4, the refill waits until played passes 22,050:
  // then 88,200 is less than played plus 66,150, and slot 0, already heard, is written again.
  uint32_t filled = 4, previous = 0, played = 0;
  // Runs half a second past the tone, so that its end reaches the file as well.
  while (played < TOTAL + HALF) {
    dev->Update();
    uint32_t position = 0;
    ASSERT_EQ(1, dev->GetPlayPosition(s, &position));
    // Adding BUFFER before the remainder handles the wrap: from frame 88,000 to frame 200 is 400
    // frames. This holds while one Update advances by less than a whole buffer.
    played += (position / 2 + BUFFER - previous) % BUFFER;
    previous = position / 2;
    // A slot is refilled once the half it held has played.
    while (filled * HALF < played + 3 * HALF)
      fill(filled++);
  }
  dev->Release(s);
  dev->Shutdown();
  const std::vector<int16_t> out = ReadSamples("device.out");
  size_t first = 0, last = 0, odd = 0, crossings = 0, prev = 0;
  // Looks at the left side only. The index starts at 1, so 0 can stand for "not found yet" in
  // first and prev.
  for (size_t i = 1; i < out.size() / 2; ++i) {
    if (out[2 * i])
      last = i, first = first ? first : i;
    if (!(out[2 * (i - 1)] < 0 && out[2 * i] >= 0))
      continue;
    // A period is 48,000 / 440, about 109.1 output frames. A skipped or repeated stretch would
    // nearly always give a distance outside 108 to 111.
    if (prev && (i - prev < 108 || i - prev > 111))
      ++odd;
    prev = i;
    ++crossings;
  }
  EXPECT_NEAR(30.0 * 48000, (double)(last - first), 100);
  // The very first rise starts from silence, not from a negative sample, so it is not counted; the
  // tolerance covers that.
  EXPECT_NEAR(30 * 440, (double)crossings, 2);
  EXPECT_EQ(0u, odd);
}

}  // namespace
