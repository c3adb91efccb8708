// The DirectSound device on Wine's real DirectSound, which ALSA sends to a
// file (ALSA_CONFIG_PATH, set by the test's CMake: float32 stereo at 48 kHz).
// The capture shows the tone's pitch and level, the side of a 3-D sound and
// the end of a loop after EndLoop; the log and the crash report carry the
// device's probe counts.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/os/err.h"
#include "base/os/exe.h"
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/sound/ds/dsdev.h"
#include "engine/sound/sndint.h"

namespace {

constexpr double PI = 3.14159265358979;

SndWaveFormat Format(uint32_t rate) { return {1, 1, rate, rate * 2u, 2, 16, 0}; }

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

// Levels are medians over 10-ms windows of the audible stretch: Wine's null
// ALSA device drains faster than real time, so a loaded machine leaves
// short dropouts in the capture.
double MedianLevel(const std::vector<float>& c, size_t first, size_t frames, int side) {
  std::vector<double> levels;
  for (size_t w = first; w + 480 <= first + frames; w += 480) {
    double sum = 0;
    for (size_t i = w; i < w + 480; ++i)
      sum += (double)c[2 * i + side] * c[2 * i + side];
    levels.push_back(std::sqrt(sum / 480));
  }
  if (levels.empty())
    return 0;
  std::nth_element(levels.begin(), levels.begin() + levels.size() / 2, levels.end());
  return levels[levels.size() / 2];
}

struct Stretch {
  size_t first = 0, frames = 0;  // frames of the capture
};

// The first run of audible frames from `from`; silences shorter than 0.1 s
// (dropouts) belong to it.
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

std::string ReadAndDelete(const std::wstring& path) {
  std::string text;
  if (FILE* f = _wfopen(path.c_str(), L"rb")) {
    char   buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
      text.append(buffer, n);
    fclose(f);
  }
  DeleteFileW(path.c_str());
  return text;
}

TEST(DsDeviceWine, ToneReachesTheCaptureAndTheReportNamesTheDevice) {
  SndDevice* dev = SndDsDevice();
  int        window = 0;
  SndSetWindow(GetDesktopWindow() ? (void*)GetDesktopWindow() : (void*)&window);
  LogQueue* log = LogQueueCreate(0);
  ASSERT_EQ(1, dev->Init()) << "Wine's DirectSound through ALSA_CONFIG_PATH=" << getenv("ALSA_CONFIG_PATH");
  const std::string text = LogSince(log);
  char probes[128];
  snprintf(probes, sizeof probes, "3D channels  = %i\r\n2D channels  = %i\r\nEAX support  = None\r\n",
           dev->GetHardware3dChannels(), dev->GetHardware2dChannels());
  EXPECT_NE(std::string::npos, text.find(probes)) << text;
  EXPECT_NE(std::string::npos, text.find("Device count = ")) << text;
  EXPECT_STRNE("", dev->GetDeviceName());

  // 1 s of 440 Hz at 10,000 at the default type volume (0.8).
  std::vector<int16_t> tone(44100);
  for (size_t i = 0; i < tone.size(); ++i)
    tone[i] = (int16_t)std::lround(10000 * std::sin(2 * PI * 440 * i / 44100));
  SndDevSound* s = dev->CreateSound(0, Format(44100), 88200, tone.data());
  ASSERT_TRUE(s);
  SndPlayInfo info;
  info.attenuation = SndVolumeToMb(0.8f);
  dev->Play(info, Format(44100), s);
  EXPECT_EQ(1, dev->IsPlaying(s));
  Sleep(1400);
  EXPECT_EQ(0, dev->IsPlaying(s));
  dev->Release(s);
  Sleep(300);

  // A 3-D sound on the listener's right.
  dev->Set3dSettings(1.0f, 0.3f, 100.0f, 1080.0f);
  const float origin[3] = {0, 0, 0}, ahead[3] = {0, 1, 0};
  dev->UpdateListener(origin, ahead);
  SndDevSound* side = dev->CreateSound(SND_FLAG_3D, Format(44100), 44100, tone.data());
  ASSERT_TRUE(side);
  SndPlayInfo info3d;
  info3d.flags = SND_FLAG_3D;
  info3d.position[0] = 2000;
  dev->Play(info3d, Format(44100), side);
  dev->UpdateListener(origin, ahead);
  Sleep(800);
  dev->Release(side);
  Sleep(300);

  // A loop that EndLoop lets run out at its buffer's end (0.1 s).
  SndDevSound* loop = dev->CreateSound(SND_FLAG_LOOPING, Format(44100), 8820, tone.data());
  ASSERT_TRUE(loop);
  SndPlayInfo looping;
  looping.flags = SND_FLAG_LOOPING;
  dev->Play(looping, Format(44100), loop);
  Sleep(400);
  EXPECT_EQ(1, dev->IsPlaying(loop));
  dev->EndLoop(loop);
  Sleep(300);
  EXPECT_EQ(0, dev->IsPlaying(loop));
  dev->Release(loop);
  dev->Shutdown();
  EXPECT_EQ(0, dev->HasSeriousError());
  LogQueueDestroy(log);

  std::ifstream      in(CAPTURE_FILE, std::ios::binary);
  std::vector<char>  bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<float> c(bytes.size() / 4);
  memcpy(c.data(), bytes.data(), c.size() * 4);
  const size_t frames = c.size() / 2;
  const Stretch t = Loud(c, 0, frames);
  ASSERT_TRUE(t.frames) << frames << " frames captured";
  const size_t first = t.first, loud = t.frames, last = first + loud - 1;
  EXPECT_GT(loud, 48000u * 97 / 100);
  EXPECT_LT(loud, 48000u * 13 / 10);
  const double level = 10000.0 / 32768.0 * SndMbToVolume(SndVolumeToMb(0.8f)) / std::sqrt(2.0);
  EXPECT_NEAR(level, MedianLevel(c, first, loud, 0), level * 0.03);
  EXPECT_NEAR(level, MedianLevel(c, first, loud, 1), level * 0.03);
  size_t crossings = 0;
  for (size_t i = first + 1; i <= last; ++i)
    crossings += c[2 * (i - 1)] < 0 && c[2 * i] >= 0;
  EXPECT_NEAR(440.0, crossings * 48000.0 / loud, 440.0 * 0.03);

  // The 3-D sound: louder on the right.
  const Stretch r = Loud(c, t.first + t.frames, frames);
  ASSERT_GT(r.frames, 4800u);
  EXPECT_GT(MedianLevel(c, r.first, r.frames, 1), 2 * MedianLevel(c, r.first, r.frames, 0));

  // The loop: at least its passes before EndLoop, then silence to the end.
  const Stretch l = Loud(c, r.first + r.frames, frames);
  EXPECT_GT(l.frames, 4800u * 3);
  EXPECT_EQ(0u, Loud(c, l.first + l.frames, frames).frames);

  // Every later crash report ends with the device's section.
  wchar_t folder[MAX_PATH];
  InGetDataFolder(MAX_PATH, folder);
  std::wstring path = folder;
  if (!path.empty() && path.back() != L'\\')
    path += L'\\';
  path += L"Tarnwick.log";
  DeleteFileW(path.c_str());
  EXPECT_EXIT(ErrAssert("report wanted", __FILE__, __LINE__), testing::ExitedWithCode(1), "report wanted");
  const std::string report = ReadAndDelete(path);
  RemoveDirectoryW(folder);
  const size_t at = report.find("*--> DirectSound Device Info <--*\r\n");
  ASSERT_NE(std::string::npos, at) << report;
  EXPECT_NE(std::string::npos, report.find(probes, at)) << report;
  SndSetWindow(nullptr);
}

}  // namespace
