// The DirectSound device on Wine's real DirectSound, which ALSA sends to a
// file (ALSA_CONFIG_PATH, set by the test's CMake: float32 stereo at 48 kHz).
// The capture shows the tone's pitch and level; the log and the crash
// report carry the device's probe counts.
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
  dev->Shutdown();
  EXPECT_EQ(0, dev->HasSeriousError());
  LogQueueDestroy(log);

  std::ifstream      in(CAPTURE_FILE, std::ios::binary);
  std::vector<char>  bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<float> c(bytes.size() / 4);
  memcpy(c.data(), bytes.data(), c.size() * 4);
  const size_t frames = c.size() / 2;
  size_t       first = frames, last = 0;
  for (size_t i = 0; i < frames; ++i)
    if (std::fabs(c[2 * i]) > 0.01f) {
      first = std::min(first, i);
      last = i;
    }
  ASSERT_LT(first, last) << frames << " frames captured";
  const size_t loud = last + 1 - first;
  EXPECT_GT(loud, 48000u * 97 / 100);
  EXPECT_LT(loud, 48000u * 13 / 10);
  const double level = 10000.0 / 32768.0 * SndMbToVolume(SndVolumeToMb(0.8f)) / std::sqrt(2.0);
  EXPECT_NEAR(level, MedianLevel(c, first, loud, 0), level * 0.03);
  EXPECT_NEAR(level, MedianLevel(c, first, loud, 1), level * 0.03);
  size_t crossings = 0;
  for (size_t i = first + 1; i <= last; ++i)
    crossings += c[2 * (i - 1)] < 0 && c[2 * i] >= 0;
  EXPECT_NEAR(440.0, crossings * 48000.0 / loud, 440.0 * 0.03);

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
