// Height decoding of the generated 256 x 256 and 2,048 x 2,048 terrains in
// samples per second, beside zlib's inflate of the same floats and beside a
// canonical decoder that walks every code bit by bit; and shadow decoding
// per chunk. Aim: at least half of inflate's rate in output bytes.
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/rtl/bench.h"
#include "engine/map/terrain/trncodecheight.h"
#include "engine/map/terrain.h"
#include "engine/map/terrain/trnimport.h"

namespace {

// A name that can't be opened gives an empty vector rather than an error, so callers test the
// size.
std::vector<uint8_t> Read(const std::string& name) {
  std::ifstream f(std::string(OV_WORLDGEN_DIR) + "/terrain/" + name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

// The reference: canonical codes matched one bit at a time against every
// length's first and last code.
struct SlowTable {
  // Indexed by code length 1 to 18, as in TrnHuffmanTable; entry 0 stays unset and is not read.
  uint32_t count[19], first[19], firstIndex[19];
  uint16_t symbols[1024];
};
bool SlowReadTable(TrnBitReader* r, SlowTable* t) {
  // The stored byte is the count width less one, so 0 means 1-bit counts.
  const uint32_t width = r->Read(8) + 1;
  if (width > 31)
    return false;
  uint32_t total = 0;
  for (uint32_t l = 1; l <= 18; ++l)
    total += t->count[l] = r->Read(width);
  if (!total || total > 1024)
    return false;
  for (uint32_t i = 0; i < total; ++i)
    t->symbols[i] = (uint16_t)r->Read(10);
  uint32_t code = 0, index = 0;
  // Canonical codes follow from the counts alone. With one code of length 1 and two of length 2,
  // first[1] = 0 and first[2] = (0 + 1) << 1 = 2, giving the codes 0, 10 and 11; firstIndex
  // becomes 0 and 1.
  for (uint32_t l = 1; l <= 18; ++l) {
    t->first[l] = code, t->firstIndex[l] = index;
    code = (code + t->count[l]) << 1;
    index += t->count[l];
  }
  return true;
}
uint32_t SlowSymbol(const SlowTable* t, TrnBitReader* r) {
  uint32_t code = 0;
  for (uint32_t l = 1; l <= 18; ++l) {
    code = code * 2 + r->Read(1);
    // The subtraction is unsigned, so a code below first[l] wraps to a huge number and fails the
    // same comparison. A length with no codes has count 0 and cannot match.
    if (code - t->first[l] < t->count[l])
      return t->symbols[t->firstIndex[l] + code - t->first[l]];
  }
  return 0;
}
bool SlowDecode(uint32_t dx, uint32_t dy, const uint8_t* pos, const uint8_t* end, std::vector<float>* out) {
  TrnBitReader r;
  r.Open(pos, (uint32_t)(end - pos));
  out->resize((size_t)dx * dy);
  float* tile = out->data();
  for (uint32_t c = 0; c < dx / 32 * (dy / 32); ++c, tile += 1024) {
    const int32_t dcBase = (int16_t)r.Read(16);
    // Widths are stored less one: 4 bits give 1 to 16.
    const uint32_t dcWidth = r.Read(4) + 1;
    const int32_t escBase = (int16_t)r.Read(16);
    const uint32_t escWidth = r.Read(4) + 1;
    r.Align();
    SlowTable t;
    if (!SlowReadTable(&r, &t))
      return false;
    for (uint32_t b = 0; b < 64; ++b) {
      int32_t k[16], h[16];
      k[0] = dcBase + (int32_t)r.Read(dcWidth);
      for (uint32_t i = 1; i < 16; ++i) {
        const uint32_t s = SlowSymbol(&t, &r);
        // Symbol 1023 announces a raw value of escWidth bits above escBase. The others carry the
        // coefficient with a bias of 512, so symbol 500 is -12.
        k[i] = s == 1023 ? escBase + (int32_t)r.Read(escWidth) : (int32_t)s - 512;
      }
      TrnHaarInverse(k, h);
      // Blocks run by rows of eight within the 32 x 32 tile. Block 10, sample 6 lands in row 1 * 4
      // + 1 = 5 and column 2 * 4 + 2 = 10, index 170.
      for (uint32_t i = 0; i < 16; ++i)
        tile[(b / 8 * 4 + i / 4) * 32 + b % 8 * 4 + i % 4] = (float)h[i];
    }
    // Each chunk's code starts on a byte boundary.
    r.Align();
  }
  return true;
}

void Heights(const char* name, uint32_t dx, uint32_t dy) {
  std::vector<uint8_t> strip = Read(std::string(name) + ".strip");
  std::vector<uint8_t> floats = Read(std::string(name) + ".heights");
  // 19 bytes come before the height code, so 20 is the least that leaves a byte of it. The floats
  // must match the dimensions exactly.
  if (strip.size() < 20 || floats.size() != (size_t)dx * dy * 4) {
    std::printf("%s: no test data\n", name);
    return;
  }
  const uint8_t* start = strip.data() + 19;
  const uint8_t* end   = strip.data() + strip.size();
  const double   samples = (double)dx * dy;
  // Into an array that keeps its storage, as the slow decoder's does.
  CArray<float> out;
  const double fast = BenchTime([&] {
    // Decoding appends, so the count is reset before each timed pass; otherwise the array would
    // grow from pass to pass.
    out.SetCount(0);
    // A successful decode moves pos, so every pass needs a fresh copy of start.
    const uint8_t* pos = start;
    TrnHeightDecode(dx, dy, &pos, end, &out);
  });
  std::vector<float> slowOut;
  const double slow = BenchTime([&] { SlowDecode(dx, dy, start, end, &slowOut); });
  // In: the room in z. Out: the bytes compress2 really wrote, which is the length uncompress must
  // be given, not z.size().
  uLongf               zBytes = compressBound(floats.size());
  std::vector<uint8_t> z(zBytes), back(floats.size());
  compress2(z.data(), &zBytes, floats.data(), floats.size(), 6);
  const double inflate = BenchTime([&] {
    // uncompress overwrites n with the size it produced, so the room is set again for each pass.
    uLongf n = back.size();
    uncompress(back.data(), &n, z.data(), zBytes);
  });
  CArray<float>  check;
  const uint8_t* pos = start;
  // One more decode outside the timing, for the status and the code size: pos moves only on
  // success, so a failure prints 0 code bytes.
  const bool     ok = TrnHeightDecode(dx, dy, &pos, end, &check);
  std::printf("%-6s %5u x %-5u  code %8zu bytes, zlib %8lu bytes%s\n", name, dx, dy, (size_t)(pos - start),
              (unsigned long)zBytes, ok ? "" : "  DECODE FAILED");
  // The ratios below divide the other decoder's time by the table decoder's, so a figure above 1
  // means the table decoder is faster.
  std::printf("  table decoder     %8.2f Msamples/s  %8.1f MB/s out\n", samples / fast / 1e6,
              samples * 4 / fast / 1e6);
  std::printf("  bit-at-a-time     %8.2f Msamples/s  (table decoder %.2fx)\n", samples / slow / 1e6, slow / fast);
  std::printf("  zlib inflate      %8.2f Msamples/s  %8.1f MB/s out  (table decoder %.2fx of inflate)\n",
              samples / inflate / 1e6, samples * 4 / inflate / 1e6, inflate / fast);
}

void Shadows(const char* name) {
  std::vector<uint8_t> bloat = Read(std::string(name) + ".bloat");
  CMsProgress          progress;
  MsProgressInit(&progress, nullptr, nullptr);
  TrnTerrain* t = TerrainImport(MathRect{0, 0, 1, 1}, 0, (uint32_t)bloat.size(), bloat.data(), L"", &progress);
  // A missing file reaches the import as zero bytes; a null terrain is reported and skipped.
  if (!t) {
    std::printf("%s: no test data\n", name);
    return;
  }
  static uint8_t image[TRN_SHADOW_BYTES];
  const uint32_t chunks = t->chunks.x * t->chunks.y;
  size_t         bytes  = 0;
  for (const TrnShadowRecord& r : t->mapMgr.shadows.records)
    bytes += r.bytes;
  // One timed pass decodes every chunk into the same image, so the time is divided by the chunk
  // count when printed.
  const double all = BenchTime([&] {
    for (uint32_t y = 0; y < t->chunks.y; ++y)
      for (uint32_t x = 0; x < t->chunks.x; ++x)
        TrnShadowStoreDecode(&t->mapMgr.shadows, x, y, image);
  });
  // Reference: clearing the same image byte by byte.
  const double clear = BenchTime([&] {
    // The volatile access keeps the compiler from merging or dropping the stores, so that they
    // really are made one byte at a time.
    for (uint32_t i = 0; i < chunks; ++i)
      for (uint32_t b = 0; b < TRN_SHADOW_BYTES; ++b)
        ((volatile uint8_t*)image)[b] = (uint8_t)b;
  });
  std::printf("shadows of %-6s %5u chunks, %6.0f code bytes a chunk: %7.2f us a chunk (writing the image bytewise "
              "%.2f us)\n",
              name, chunks, (double)bytes / chunks, all / chunks * 1e6, clear / chunks * 1e6);
  TerrainDestroy(t);
}

}  // namespace

// Missing test data is only printed; the exit code stays 0.
int main() {
  Heights("hills", 256, 256);
  Heights("big", 2048, 2048);
  Shadows("hills");
  Shadows("big");
  return 0;
}
