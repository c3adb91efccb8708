// Decoding speed next to libmpg123 (16-bit output) on the same files: each
// kernel set this processor runs (plain is the portable path) and the time
// ratio to libmpg123. Prints numbers only; checks that every run gives the
// same frame count. Usage: mp3_bench [file.mp3 ...] (default: the generated
// 60-second streams, 44.1 kHz stereo at 128 kbit/s and 22.05 kHz mono).
#include "engine/sound/mp3/mp3.h"
#include "engine/sound/mp3/mp3tables.h"

#include "base/rtl/bench.h"

#include <mpg123.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> ReadFile(const char* path) {
  std::vector<uint8_t> b;
  if (FILE* f = fopen(path, "rb")) {
    uint8_t buf[65536];
    size_t got;
    while ((got = fread(buf, 1, sizeof(buf), f)) > 0)
      b.insert(b.end(), buf, buf + got);
    fclose(f);
  }
  return b;
}

Mp3Stream s_mp;
uint8_t s_pcm[4608];

// Frames decoded, and the PCM seconds.
int DecodeOurs(const std::vector<uint8_t>& data, double* seconds) {
  Mp3WaveFormat fmt{};
  if (!Mp3Open(&s_mp, data.data(), (uint32_t)data.size(), &fmt))
    return 0;
  int frames = 0;
  uint64_t bytes = 0;
  for (;;) {
    uint8_t* p = s_pcm;
    uint32_t left = sizeof(s_pcm);
    if (Mp3Decode(&s_mp, &p, &left) <= 0)
      break;
    ++frames;
    bytes += sizeof(s_pcm) - left;
  }
  *seconds = (double)bytes / fmt.avgBytesPerSec;
  return frames;
}

int DecodeMpg123(const std::vector<uint8_t>& data) {
  int err = 0;
  mpg123_handle* h = mpg123_new(nullptr, &err);
  if (!h)
    return 0;
  mpg123_param(h, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0);
  mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
  mpg123_format_none(h);
  mpg123_format(h, 44100, MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
  mpg123_format(h, 22050, MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
  mpg123_open_feed(h);
  mpg123_feed(h, data.data(), data.size());
  int frames = 0;
  for (;;) {
    off_t num;
    unsigned char* audio;
    size_t bytes;
    int r = mpg123_decode_frame(h, &num, &audio, &bytes);
    if (r == MPG123_NEW_FORMAT)
      continue;
    if (r != MPG123_OK)
      break;
    frames += bytes > 0;
  }
  mpg123_delete(h);
  return frames;
}

// The shortest of five timings: the machine is shared, and a slow round says
// more about the neighbours than about the code.
template <class F>
double BestTime(F fn) {
  double best = BenchTime(fn);
  for (int i = 1; i < 5; ++i) {
    double t = BenchTime(fn);
    best = t < best ? t : best;
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i)
    files.push_back(argv[i]);
  if (files.empty()) {
    files.push_back(std::string(MP3_BENCH_DIR) + "/bench_44100_stereo_128.mp3");
    files.push_back(std::string(MP3_BENCH_DIR) + "/bench_22050_mono_64.mp3");
  }
  Mp3Init();
  mpg123_init();
  Mp3Kernels sets[MP3_KERNEL_SETS];
  uint32_t setCount = Mp3KernelSets(sets);
  Mp3Kernels chosen = g_mp3Kernels;
  printf("libmpg123 decoder: %s\n", mpg123_current_decoder(nullptr) ? mpg123_current_decoder(nullptr) : "default");
  int status = 0;
  for (const std::string& file : files) {
    std::vector<uint8_t> data = ReadFile(file.c_str());
    double seconds = 0;
    int frames = DecodeOurs(data, &seconds);
    int refFrames = DecodeMpg123(data);
    printf("%s: %zu bytes, %d frames, %.1f s of PCM\n", file.c_str(), data.size(), frames, seconds);
    if (!frames || frames != refFrames) {
      printf("  FRAME COUNTS DIFFER: ours %d, libmpg123 %d\n", frames, refFrames);
      status = 1;
      continue;
    }
    double ref = BestTime([&] { DecodeMpg123(data); });
    printf("  %-10s %8.2f ms  %7.1fx real time\n", "libmpg123", ref * 1e3, seconds / ref);
    for (uint32_t k = 0; k < setCount; ++k) {
      g_mp3Kernels = sets[k];
      double got = 0;
      double t = BestTime([&] { DecodeOurs(data, &got); });
      printf("  %-10s %8.2f ms  %7.1fx real time  time / libmpg123 %5.2f%s\n", sets[k].name, t * 1e3, seconds / t,
             t / ref, k == 0 ? "  (portable path)" : "");
    }
    g_mp3Kernels = chosen;
  }
  printf("chosen at Mp3Init: %s\n", chosen.name);
  return status;
}
