// The audio-kit device on Wine's DirectSound, which ALSA sends to a file
// (ALSA_CONFIG_PATH, set by the test's CMake: float32 stereo at 48 kHz).
// The capture shows the tone's pitch and level, the side of a 3-D sound and
// the end of a loop after EndLoop.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/sound/fmoddev/fmoddev.h"
#include "engine/sound/sndint.h"

namespace {

constexpr double PI = 3.14159265358979;

SndWaveFormat Format(uint16_t channels, uint32_t rate) {
  return {1, channels, rate, rate * 2u * channels, (uint16_t)(2 * channels), 16, 0};
}

std::vector<int16_t> Tone(double hz, uint32_t rate, uint32_t frames, double amplitude) {
  std::vector<int16_t> pcm(frames);
  for (uint32_t i = 0; i < frames; ++i)
    pcm[i] = (int16_t)std::lround(amplitude * std::sin(2 * PI * hz * i / rate));
  return pcm;
}

// Plays for `ms` milliseconds of wall time with the per-frame update.
void PlayFor(SndDevice* dev, unsigned ms) {
  for (unsigned t = 0; t < ms; t += 20) {
    dev->Update();
    Sleep(20);
  }
}

struct Stretch {
  size_t first = 0, frames = 0;  // frames of the capture
};

// The first run of audible frames from `from`; silences shorter than 0.1 s
// belong to it. Wine's null ALSA device drains faster than real time, so on
// a loaded machine the capture has short dropouts that a sound card would
// not have: levels and pitch are medians over 10-ms windows and periods.
Stretch Loud(const std::vector<float>& c, size_t from, size_t to) {
  Stretch run;
  size_t  quiet = 0;
  for (size_t i = from; i < to; ++i) {
    if (std::fabs(c[2 * i]) > 0.01f || std::fabs(c[2 * i + 1]) > 0.01f) {
      if (!run.frames)
        run.first = i;
      quiet = 0;
      run.frames = i + 1 - run.first;
    } else if (run.frames && ++quiet > 4800) {
      break;
    }
  }
  return run;
}

double Median(std::vector<double> v) {
  if (v.empty())
    return 0;
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}

// The median level of one side over 10-ms windows.
double Level(const std::vector<float>& c, const Stretch& s, int side) {
  std::vector<double> levels;
  for (size_t w = s.first; w + 480 <= s.first + s.frames; w += 480) {
    double sum = 0;
    for (size_t i = w; i < w + 480; ++i)
      sum += (double)c[2 * i + side] * c[2 * i + side];
    levels.push_back(std::sqrt(sum / 480));
  }
  return Median(levels);
}

// Rising zero crossings per second over the stretch.
double Pitch(const std::vector<float>& c, const Stretch& s) {
  size_t crossings = 0;
  for (size_t i = s.first + 1; i < s.first + s.frames; ++i)
    crossings += c[2 * (i - 1)] < 0 && c[2 * i] >= 0;
  return s.frames ? crossings * 48000.0 / s.frames : 0;
}

TEST(FmodDeviceWine, ToneAndSidesReachTheCapture) {
  SndDevice* dev = SndFmodDevice();
  int        window = 0;
  SndSetWindow(&window);
  ASSERT_EQ(1, dev->Init()) << "Wine's DirectSound through ALSA_CONFIG_PATH=" << getenv("ALSA_CONFIG_PATH");
  dev->Set3dSettings(1.0f, 0.3f, 100.0f, 1080.0f);
  const float origin[3] = {0, 0, 0}, ahead[3] = {0, 1, 0}, right[3] = {2000, 0, 0};
  dev->UpdateListener(origin, ahead);

  // 1 s of 440 Hz at 10,000 at the default type volume (0.8 = -193 mB).
  const std::vector<int16_t> tone = Tone(440, 44100, 44100, 10000);
  SndDevSound*               s = dev->CreateSound(0, Format(1, 44100), 88200, tone.data());
  ASSERT_TRUE(s);
  SndPlayInfo info;
  info.attenuation = SndVolumeToMb(0.8f);
  dev->Play(info, Format(1, 44100), s);
  PlayFor(dev, 1300);
  EXPECT_EQ(0, dev->IsPlaying(s));
  dev->Release(s);

  // A 3-D sound on the listener's right.
  SndDevSound* side = dev->CreateSound(SND_FLAG_3D, Format(1, 44100), 44100, tone.data());
  ASSERT_TRUE(side);
  SndPlayInfo info3d;
  info3d.flags = SND_FLAG_3D;
  memcpy(info3d.position, right, sizeof info3d.position);
  dev->Play(info3d, Format(1, 44100), side);
  PlayFor(dev, 800);
  dev->Release(side);
  PlayFor(dev, 300);

  // A loop that EndLoop lets run out at its buffer's end (0.1 s).
  SndDevSound* loop = dev->CreateSound(SND_FLAG_LOOPING, Format(1, 44100), 8820, tone.data());
  SndPlayInfo  looping;
  looping.flags = SND_FLAG_LOOPING;
  dev->Play(looping, Format(1, 44100), loop);
  PlayFor(dev, 400);
  EXPECT_EQ(1, dev->IsPlaying(loop));
  dev->EndLoop(loop);
  PlayFor(dev, 300);
  EXPECT_EQ(0, dev->IsPlaying(loop));
  dev->Release(loop);
  dev->Shutdown();
  SndSetWindow(nullptr);

  std::ifstream     in(CAPTURE_FILE, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<float> capture(bytes.size() / 4);
  memcpy(capture.data(), bytes.data(), capture.size() * 4);
  const size_t frames = capture.size() / 2;
  ASSERT_GT(frames, 48000u * 2) << "the capture holds " << frames << " frames";

  // The tone: about 1 s at 440 Hz, both sides at 10,000 / 32,768 x 0.8.
  // Dropouts lengthen it; on a loaded machine Wine's mixer, woken late,
  // also skips what the null device already drained (seen: 0.92 s).
  const Stretch t = Loud(capture, 0, frames);
  EXPECT_GT(t.frames, 48000u * 85 / 100);
  EXPECT_LT(t.frames, 48000u * 13 / 10);
  const double level = 10000.0 / 32768.0 * SndMbToVolume(SndVolumeToMb(0.8f)) / std::sqrt(2.0);
  EXPECT_NEAR(level, Level(capture, t, 0), level * 0.03);
  EXPECT_NEAR(level, Level(capture, t, 1), level * 0.03);
  EXPECT_NEAR(440.0, Pitch(capture, t), 440.0 * 0.03);

  // After it: the right side only, at the distance's attenuation.
  const Stretch r = Loud(capture, t.first + t.frames, frames);
  ASSERT_GT(r.frames, 4800u);
  const double rightLevel = 10000.0 / 32768.0 * 324.0 / 2000.0 / std::sqrt(2.0);
  EXPECT_NEAR(rightLevel, Level(capture, r, 1), rightLevel * 0.03);
  EXPECT_LT(Level(capture, r, 0), rightLevel * 0.01);

  // The loop: at least its passes before EndLoop, then silence to the end.
  const Stretch l = Loud(capture, r.first + r.frames, frames);
  EXPECT_GT(l.frames, 4800u * 3);
  EXPECT_EQ(0u, Loud(capture, l.first + l.frames, frames).frames);
}

}  // namespace
