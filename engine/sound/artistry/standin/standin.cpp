// The project's own stand-in for the music service's library, for tests only
// (never shipped): the eight entry points over a tone generator. Each music
// mode has its own pitch and volume; the data is 16-bit PCM, 44.1 kHz,
// stereo. Built a second time without ArtistryGetVolume (STANDIN_PARTIAL).
#include <windows.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>

#define STANDIN_API extern "C" __declspec(dllexport)

namespace {

constexpr uint32_t kRate = 44100;
constexpr double   kPi = 3.14159265358979323846;

std::atomic<bool>    s_initialised{false};
std::atomic<bool>    s_running{false};
std::atomic<int32_t> s_mode{0};
std::atomic<uint64_t> s_frame{0};  // the next sample frame of the tone

double ToneHz(int32_t mode) { return 220.0 * (1 + ((uint32_t)mode % 8)); }

}  // namespace

STANDIN_API int32_t ArtistryInitialize() {
  s_initialised = true;
  return 1;
}

STANDIN_API void ArtistryDestroy() {
  s_running = false;
  s_initialised = false;
}

STANDIN_API void ArtistrySetLogging(int32_t) {}

// The block: {1, music mode, music flag, p2, p3, p4}.
STANDIN_API int32_t ArtistryStart(const int32_t* block) {
  if (!s_initialised || !block || block[0] != 1)
    return 0;
  s_mode = block[1];
  s_frame = 0;
  s_running = true;
  return 1;
}

STANDIN_API void ArtistryStop() { s_running = false; }

STANDIN_API int32_t ArtistryGetFormat(void* format) {
  if (!format)
    return 0;
  // The 18-byte wave format record.
  uint8_t f[18] = {};
  const uint16_t tag = 1, channels = 2, block = 4, bits = 16;
  const uint32_t rate = kRate, bytesPerSec = kRate * 4;
  memcpy(f, &tag, 2);
  memcpy(f + 2, &channels, 2);
  memcpy(f + 4, &rate, 4);
  memcpy(f + 8, &bytesPerSec, 4);
  memcpy(f + 12, &block, 2);
  memcpy(f + 14, &bits, 2);
  memcpy(format, f, sizeof(f));
  return 1;
}

// Whole sample frames of the tone, at most `bytes` bytes.
STANDIN_API int32_t ArtistryGetData(void* dest, int32_t bytes) {
  if (!s_running || !dest || bytes < 4)
    return 0;
  int16_t* out = (int16_t*)dest;
  int32_t  frames = bytes / 4;
  double   hz = ToneHz(s_mode);
  uint64_t first = s_frame.fetch_add((uint64_t)frames);
  for (int32_t i = 0; i < frames; ++i) {
    double  t = (double)(first + (uint64_t)i) / kRate;
    int16_t v = (int16_t)(8000.0 * std::sin(2 * kPi * hz * t));
    out[2 * i] = v;
    out[2 * i + 1] = v;
  }
  return frames * 4;
}

#ifndef STANDIN_PARTIAL
// mB: quieter for the higher modes.
STANDIN_API int32_t ArtistryGetVolume() { return -100 * ((uint32_t)s_mode.load() % 4); }
#endif

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
