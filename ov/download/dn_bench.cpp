// DXT1 decoding and picture drawing of the download windows in pixels per
// second, beside Pillow's BC1 decoder (python3-pil) on the same blocks where
// the host has it. Prints numbers only.
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "base/rtl/bench.h"
#include "ov/download/dndraw.h"

namespace {

constexpr uint32_t kWidth = 512, kHeight = 512;

// The fixed seed gives the same blocks on each run, so rates stay comparable. DXT1 packs 4 x 4
// pixels into 8 bytes, which makes 128 * 128 * 8 = 131072 bytes here.
std::vector<uint8_t> Blocks() {
  std::mt19937 rng(5);
  std::vector<uint8_t> b((kWidth / 4) * (kHeight / 4) * 8);
  for (uint8_t& x : b)
    x = (uint8_t)rng();
  return b;
}

#ifndef _WIN32
// Pillow's decoding of the blocks as a DDS file, in pixels per second.
double PillowRate(const std::vector<uint8_t>& blocks) {
  char path[] = "/tmp/dn_benchXXXXXX";
  int fd = mkstemp(path);
  if (fd < 0)
    return 0;
  // The stream takes over fd, so the fclose below closes both. It also flushes the data, and must
  // come before Python opens the file.
  FILE* f = fdopen(fd, "wb");
  // 32 words make 128 bytes: the magic word and the 124-byte DDS header. They are written in host
  // byte order, while DDS is little-endian.
  uint32_t header[32] = {};
  header[0] = 0x20534444;  // "DDS "
  header[1] = 124;
  header[2] = 0x1 | 0x2 | 0x4 | 0x1000 | 0x80000;
  header[3] = kHeight;
  header[4] = kWidth;
  header[5] = (uint32_t)blocks.size();
  header[19] = 32;
  header[20] = 0x4;
  header[21] = 0x31545844;  // "DXT1"
  header[27] = 0x1000;
  fwrite(header, 1, sizeof(header), f);
  fwrite(blocks.data(), 1, blocks.size(), f);
  fclose(f);
  // The file is read once before the clock starts, so disk time is not counted. Pillow opens
  // images lazily; load() forces the decoding.
  std::string command = std::string("/usr/bin/python3 -c \"") +
                        "import time,sys\n"
                        "from PIL import Image\n"
                        "data=open(sys.argv[1],'rb').read()\n"
                        "import io\n"
                        "n=0;t=time.perf_counter()\n"
                        "while time.perf_counter()-t<0.3:\n"
                        " Image.open(io.BytesIO(data)).load();n+=1\n"
                        "print(n*" + std::to_string(kWidth * kHeight) + "/(time.perf_counter()-t))\" " + path +
                        " 2>/dev/null";
  // The rate stays 0 if Python or Pillow is missing or prints no number, and main then shows n/a.
  double rate = 0;
  if (FILE* p = popen(command.c_str(), "r")) {
    if (fscanf(p, "%lf", &rate) != 1)
      rate = 0;
    pclose(p);
  }
  remove(path);
  return rate;
}
#endif

}  // namespace

int main() {
  std::vector<uint8_t> blocks = Blocks();
  uint32_t count = (uint32_t)blocks.size() / 8;
  uint8_t out[16][3];
  unsigned sink = 0;
  // One timed run decodes all blocks, that is 512 x 512 pixels, so px divided by the time is a
  // pixel rate. Adding up the results in sink gives the calls a visible use.
  double decode = BenchTime([&] {
    for (uint32_t i = 0; i < count; ++i)
      sink += DnDecodeDxt1Block(&blocks[i * 8], out);
  });
  std::vector<uint8_t> pixels(kWidth * kHeight * 3, 0x80);
  // The last field is the row length in bytes, 3 per pixel: 1536. Both drawing runs write to this
  // same buffer.
  AlertSurface surface = {pixels.data(), (int)kWidth, (int)kHeight, (int)kWidth * 3};
  DnPicture picture = {kWidth, kHeight, blocks.data()};
  double copy = BenchTime([&] { DnDrawPicture(surface, {0, 0, (int)kWidth, (int)kHeight}, picture, DN_PICTURE_COPY); });
  double shade = BenchTime([&] { DnDrawPicture(surface, {0, 0, (int)kWidth, (int)kHeight}, picture, DN_PICTURE_SHADE); });
  double px = (double)kWidth * kHeight;
  printf("%-28s %12s\n", "512 x 512 DXT1", "Mpixels/s");
  printf("%-28s %12.1f\n", "decode (blocks)", px / decode / 1e6);
  printf("%-28s %12.1f\n", "draw picture (copy)", px / copy / 1e6);
  printf("%-28s %12.1f\n", "draw picture (shade)", px / shade / 1e6);
#ifndef _WIN32
  double pillow = PillowRate(blocks);
  if (pillow > 0)
    printf("%-28s %12.1f\n", "Pillow BC1 decode (DDS)", pillow / 1e6);
  else
    printf("%-28s %12s\n", "Pillow BC1 decode (DDS)", "n/a");
#endif
  // The exit status is 0 whatever sink holds.
  return (int)(sink & 0);
}
