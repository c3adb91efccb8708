// Image operations benchmark: cubic scaling, colour adjusters, flips,
// blending blitters, the texture container and its conversion job, side by
// side with pixman, zlib and plain loops where the host build has them.
//
//   build/host/engine/gr/img/imgops_bench
//   tools/wine-run build/win64/engine/gr/img/imgops_bench.exe
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/rtl/array.h"
#include "base/rtl/mem.h"
#include "engine/gr/gr.h"

#if OV_IMG_BENCH_REFERENCES
#include <pixman.h>
#include <zlib.h>
#endif

// The conversion job's graphics-layer functions, forwarded to this library.
void* GrImageAlloc(unsigned format, const GrDims& dims, unsigned levels, uint32_t*) {
  // The table of level pointers goes out as a plain void*. GrImageBlt and GrImageSave cast such a
  // pointer back to reach the single levels.
  return ImgMemAlloc(format, {dims.width, dims.height}, levels, nullptr);
}
void GrImageFree(void* bits) { FREE(bits); }
void GrImageBlt(void* destBits, const void* destPalette, unsigned destFormat, const void* sourceBits,
                const void* sourcePalette, unsigned sourceFormat, const GrDims& dims, unsigned levels, uint32_t flags) {
  ImgBltLevels(static_cast<void* const*>(destBits), static_cast<const uint32_t*>(destPalette), destFormat, nullptr,
               static_cast<const void* const*>(sourceBits), static_cast<const uint32_t*>(sourcePalette), sourceFormat,
               nullptr, {dims.width, dims.height}, levels, flags, nullptr);
}
bool GrImageDecode(uint32_t byteCount, const void* bytes, void** outBits, uint32_t** outPalette, unsigned* outFormat,
                   GrDims* outDims, unsigned* outLevels) {
  GrFormat format;
  Coord2u dims;
  unsigned levels;
  // The probe supplies the format, size and level count that the allocation and the decode below
  // work from. On refusal the outputs stay as the caller left them.
  if (!ImgAtexProbe(bytes, byteCount, &format, &dims, &levels))
    return false;
  void** bits = ImgMemAlloc(format, dims, 0, nullptr);
  ImgAtexDecode(bytes, byteCount, format, dims, levels, bits, nullptr);
  *outBits = bits;
  *outPalette = nullptr;
  *outFormat = format;
  *outDims = {dims.x, dims.y};
  *outLevels = levels;
  return true;
}
void GrImageScale(void* destBits, const void*, unsigned, const GrDims& destDims, const void* sourceBits, const void*,
                  unsigned, const GrDims& sourceDims, float sharpness) {
  // These bits are the texels of one level, not a table of level pointers as in GrImageBlt, so
  // they pass through without a cast. Palettes and formats are ignored.
  ImgScaleCubic(destBits, {destDims.width, destDims.height}, sourceBits, {sourceDims.width, sourceDims.height},
                sharpness);
}
bool GrImageSave(CArray<uint8_t>* out, const wchar_t*, const void* bits, const void* palette, unsigned format,
                 const GrDims& dims, unsigned levels) {
  return ImgAtexWrite(static_cast<const void* const*>(bits), static_cast<const uint32_t*>(palette), format,
                      {dims.width, dims.height}, levels, out);
}

namespace {

// 512 is a multiple of the 4x4 texel blocks of the DXT formats (128 blocks a side), so the rows
// measured at this size contain no partial blocks.
constexpr unsigned kSide = 512;
constexpr double kPixels = (double)kSide * kSide;

// Builds smooth colour waves with a little noise. The fixed seed gives the same pixels on each
// run, so timings can be compared. Columns 64 texels wide alternate between two alpha patterns:
// bands of 32 rows that are fully clear or fully opaque, and a ramp from top to bottom.
std::vector<uint32_t> MakeCorpus(unsigned side) {
  std::vector<uint32_t> out((size_t)side * side);
  uint32_t seed = 12345;
  for (unsigned y = 0; y < side; ++y)
    for (unsigned x = 0; x < side; ++x) {
      seed = seed * 1664525u + 1013904223u;
      // The top four bits give 0 to 15, shifted to -8 to 7. The low bits of such a generator
      // repeat after short periods, so they are not used. One value serves all three colour
      // channels.
      int noise = (int)(seed >> 28) - 8;
      // Converting a negative double to an unsigned integer is undefined, so the range is cut
      // before the cast. The cast drops the fraction: the alpha ramp at y = 256 of 512 is 127.5
      // and becomes 127.
      auto clamp = [](double v) { return (uint32_t)(v < 0 ? 0 : v > 255 ? 255 : v); };
      uint32_t r = clamp(128 + 90 * std::sin(x / 17.0 + y / 29.0) + noise);
      uint32_t g = clamp(120 + 80 * std::cos(x / 11.0 - y / 23.0) + noise);
      uint32_t b = clamp(100 + 60 * std::sin((x + y) / 37.0) + noise);
      uint32_t a = (x / 64) % 2 ? clamp(255.0 * y / side) : ((y / 32) % 2 ? 255 : 0);
      out[(size_t)y * side + x] = a << 24 | r << 16 | g << 8 | b;
    }
  return out;
}

// Returns the mean time of one call, the first and possibly slower one included. The steady clock
// cannot jump when the system time is set. runs must be at least 1, since the total is divided by
// it.
template <class F>
double Seconds(unsigned runs, F f) {
  auto start = std::chrono::steady_clock::now();
  for (unsigned i = 0; i < runs; ++i)
    f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / runs;
}

// For example, 262,144 pixels in 0.001 s give 262.1.
double MPix(double pixels, double seconds) { return pixels / seconds / 1e6; }

// A reference of 0 means there is nothing to compare with and prints as a dash.
void Row(const char* what, double ours, double reference, const char* referenceName) {
  if (reference > 0)
    printf("%-40s %10.1f %10.1f  %s\n", what, ours, reference, referenceName);
  else
    printf("%-40s %10.1f %10s  %s\n", what, ours, "-", referenceName);
}

// Converts a kSide x kSide ARGB image to one level of f. The image must have exactly that size,
// because the dimensions are not taken from the vector.
std::vector<uint8_t> Encode(GrFormat f, const std::vector<uint32_t>& argb) {
  std::vector<uint8_t> out((size_t)ImgCalcFormatLevelSize(f, {kSide, kSide}, 0));
  void* d[1] = {out.data()};
  const void* s[1] = {argb.data()};
  ImgBltLevels(d, nullptr, f, nullptr, s, nullptr, GR_FORMAT_ARGB_8888, nullptr, {kSide, kSide}, 1, 0, nullptr);
  return out;
}

#if OV_IMG_BENCH_REFERENCES
double PixmanScale(const std::vector<uint32_t>& corpus, unsigned destSide, unsigned runs) {
  pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSide, kSide,
                                                 const_cast<uint32_t*>(corpus.data()), kSide * 4);
  std::vector<uint32_t> out((size_t)destSide * destSide);
  pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, destSide, destSide, out.data(), destSide * 4);
  // A pixman transform maps destination positions to source positions, so the factor is source
  // over destination: 512 to 256 gives 2.0, not 0.5.
  pixman_fixed_t scale = pixman_double_to_fixed((double)kSide / destSide);
  pixman_transform_t t;
  pixman_transform_init_scale(&t, scale, scale);
  pixman_image_set_transform(src, &t);
  // Kernel taps beyond an edge read the image as if it were tiled; without a repeat mode they
  // would read transparent black.
  pixman_image_set_repeat(src, PIXMAN_REPEAT_NORMAL);
  int n = 0;
  // The impulse reconstruction kernels leave the shape of the weights to the cubic sampling
  // kernels. One subsample bit per axis gives two filter phases. The array is allocated for the
  // caller, hence the free after the timing.
  pixman_fixed_t* params = pixman_filter_create_separable_convolution(
      &n, scale, scale, PIXMAN_KERNEL_IMPULSE, PIXMAN_KERNEL_IMPULSE, PIXMAN_KERNEL_CUBIC, PIXMAN_KERNEL_CUBIC, 1, 1);
  pixman_image_set_filter(src, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, params, n);
  double s = Seconds(runs, [&] {
    pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, destSide, destSide);
  });
  free(params);
  pixman_image_unref(src);
  pixman_image_unref(dst);
  return MPix((double)destSide * destSide, s);
}

// bytes must be the texel size of format, as it sets both the buffer size and the row stride. The
// destination is not refilled between runs, so later runs blend over earlier results.
double PixmanOver(const std::vector<uint32_t>& corpus, pixman_format_code_t format, unsigned bytes, unsigned runs) {
  std::vector<uint8_t> dest((size_t)kSide * kSide * bytes, 0x5A);
  pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSide, kSide,
                                                 const_cast<uint32_t*>(corpus.data()), kSide * 4);
  pixman_image_t* dst = pixman_image_create_bits(format, kSide, kSide, reinterpret_cast<uint32_t*>(dest.data()),
                                                 kSide * bytes);
  double s = Seconds(runs, [&] {
    pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kSide, kSide);
  });
  pixman_image_unref(src);
  pixman_image_unref(dst);
  return MPix(kPixels, s);
}
#endif

}  // namespace

int main() {
  const unsigned runs = 5;
  std::vector<uint32_t> corpus = MakeCorpus(kSide);
  printf("%-40s %10s %10s  %s\n", "MPix/s (destination pixels)", "ours", "reference", "");

  std::vector<uint32_t> half((size_t)kSide * kSide / 4), other((size_t)384 * 384);
  // Halving both sides is the case with a 2:1 path; 384 from 512 is a 4:3 ratio and needs the
  // general one.
  double halve = Seconds(runs, [&] { ImgScaleCubic(half.data(), {kSide / 2, kSide / 2}, corpus.data(), {kSide, kSide}, 1.0f); });
  double general = Seconds(runs, [&] { ImgScaleCubic(other.data(), {384, 384}, corpus.data(), {kSide, kSide}, 0.5f); });
#if OV_IMG_BENCH_REFERENCES
  // Rates count destination pixels, so the halved image counts a quarter of kPixels, 65,536.
  Row("ImgScaleCubic 512 to 256 (2:1)", MPix(kPixels / 4, halve), PixmanScale(corpus, kSide / 2, runs),
      "pixman separable cubic convolution");
  Row("ImgScaleCubic 512 to 384", MPix(384.0 * 384, general), PixmanScale(corpus, 384, runs),
      "pixman separable cubic convolution");
#else
  Row("ImgScaleCubic 512 to 256 (2:1)", MPix(kPixels / 4, halve), 0, "");
  Row("ImgScaleCubic 512 to 384", MPix(384.0 * 384, general), 0, "");
#endif

  // Adjusters and flips against plain loops.
  std::vector<uint32_t> work = corpus;
  ImgAdjMatrix m;
  ImgAdjIdentity(&m);
  ImgAdjBrightnessContrast(0.1f, 1.2f, &m);
  ImgAdjHueSaturation(0.5f, 0.8f, 1.0f, &m);
  void* levels[1] = {work.data()};
  // The levels are changed in place, so each run adjusts the output of the one before, and the
  // plain loop below carries on from there.
  double adj = Seconds(runs, [&] { ImgAdjApply(levels, GR_FORMAT_ARGB_8888, {kSide, kSide}, 1, &m); });
  double plainAdj = Seconds(runs, [&] {
    for (uint32_t& t : work) {
      float c[3] = {(float)(t & 0xFF), (float)((t >> 8) & 0xFF), (float)((t >> 16) & 0xFF)};
      uint32_t out = t & 0xFF000000u;
      for (unsigned r = 0; r < 3; ++r) {
        // Row and column 0 are blue, the lowest byte of the texel, then green and red. The fourth
        // column is a constant added in 0 to 255 units. Alpha is carried over unchanged.
        float v = m.m[r][0] * c[0] + m.m[r][1] * c[1] + m.m[r][2] * c[2] + m.m[r][3];
        out |= (uint32_t)(v < 0 ? 0 : v > 255 ? 255 : v) << (8 * r);
      }
      t = out;
    }
  });
  Row("ImgAdjApply ARGB 8888", MPix(kPixels, adj), MPix(kPixels, plainAdj), "plain float matrix loop");
  // Each flip undoes the previous one, so an odd number of runs leaves the image flipped. That
  // does not matter for the timing.
  double flipY = Seconds(runs, [&] { ImgFlip({levels, GR_FORMAT_ARGB_8888, {kSide, kSide}, 1, false, true}); });
  double flipX = Seconds(runs, [&] { ImgFlip({levels, GR_FORMAT_ARGB_8888, {kSide, kSide}, 1, true, false}); });
  // Stops at half the width because each swap places two texels, 0 with 511, 1 with 510; going on
  // would restore the row. The result is the reference for both flip directions.
  double plainFlip = Seconds(runs, [&] {
    for (unsigned y = 0; y < kSide; ++y)
      for (unsigned x = 0; x < kSide / 2; ++x)
        std::swap(work[(size_t)y * kSide + x], work[(size_t)y * kSide + kSide - 1 - x]);
  });
  Row("ImgFlip ARGB 8888 top to bottom", MPix(kPixels, flipY), MPix(kPixels, plainFlip), "plain swap loop (x)");
  Row("ImgFlip ARGB 8888 left to right", MPix(kPixels, flipX), MPix(kPixels, plainFlip), "plain swap loop (x)");
  std::vector<uint8_t> dxt5 = Encode(GR_FORMAT_DXT5, corpus);
  // These blocks are used twice: flipped here, then as the destination of the DXT5 blend further
  // down.
  void* dxtLevels[1] = {dxt5.data()};
  double flipDxt = Seconds(runs, [&] { ImgFlip({dxtLevels, GR_FORMAT_DXT5, {kSide, kSide}, 1, true, true}); });
  Row("ImgFlip DXT5 both ways", MPix(kPixels, flipDxt), 0, "");

  // Blending ARGB 8888 over RGB 565 and DXT5.
  std::vector<uint16_t> rgb565((size_t)kSide * kSide, 0x5A5A);
  void* d565[1] = {rgb565.data()};
  const void* src[1] = {corpus.data()};
  double over565 = Seconds(runs, [&] {
    ImgBltLevels(d565, nullptr, GR_FORMAT_RGB_565, nullptr, src, nullptr, GR_FORMAT_ARGB_8888, nullptr, {kSide, kSide},
                 1, GR_BLT_BLEND, nullptr);
  });
  // Timed over a single pass, while the RGB 565 row is a mean of five.
  double overDxt5 = Seconds(1, [&] {
    ImgBltLevels(dxtLevels, nullptr, GR_FORMAT_DXT5, nullptr, src, nullptr, GR_FORMAT_ARGB_8888, nullptr,
                 {kSide, kSide}, 1, GR_BLT_BLEND, nullptr);
  });
#if OV_IMG_BENCH_REFERENCES
  Row("blend ARGB 8888 over RGB 565", MPix(kPixels, over565), PixmanOver(corpus, PIXMAN_r5g6b5, 2, runs),
      "pixman OVER");
  Row("blend ARGB 8888 over DXT5", MPix(kPixels, overDxt5), PixmanOver(corpus, PIXMAN_a8r8g8b8, 4, runs),
      "pixman OVER onto ARGB 8888 (no DXT)");
#else
  Row("blend ARGB 8888 over RGB 565", MPix(kPixels, over565), 0, "");
  Row("blend ARGB 8888 over DXT5", MPix(kPixels, overDxt5), 0, "");
#endif

  // The texture container against zlib on the same levels.
  printf("%-40s %10s %10s %10s %10s  %s\n", "container (MB/s of blocks, size %)", "encode", "decode", "z1 enc",
         "z9 enc", "sizes %: ours, zlib 1, zlib 9");
  for (GrFormat f : {GR_FORMAT_DXT1, GR_FORMAT_DXT5}) {
    std::vector<uint8_t> blocks = Encode(f, corpus), back(blocks.size());
    const void* bits[1] = {blocks.data()};
    void* backBits[1] = {back.data()};
    CArray<uint8_t> file;
    // file keeps the result of the last run. The decoder and the size column below read it, so
    // encoding has to come first.
    double enc = Seconds(runs, [&] { ImgAtexEncode(bits, f, {kSide, kSide}, 1, IMG_ATEX_MAGIC, &file); });
    double dec = Seconds(runs, [&] {
      ImgAtexDecode(file.Ptr(), file.Count(), f, {kSide, kSide}, 1, backBits, nullptr);
    });
    // Encoding and decoding rates both count the uncompressed block bytes, not the container's
    // size, so they compare directly with each other and with zlib.
    double mb = blocks.size() / 1e6;
    double z1 = 0, z9 = 0, s1 = 0, s9 = 0;
#if OV_IMG_BENCH_REFERENCES
    std::vector<uint8_t> z(compressBound(blocks.size()));
    uLongf zBytes = 0;
    z1 = mb / Seconds(runs, [&] {
      // compress2 reads zBytes as the room available and overwrites it with the compressed size.
      // Without the reset, a second run would have just the first result's size as its buffer.
      zBytes = z.size();
      compress2(z.data(), &zBytes, blocks.data(), blocks.size(), 1);
    });
    s1 = 100.0 * zBytes / blocks.size();
    z9 = mb / Seconds(1, [&] {
      zBytes = z.size();
      compress2(z.data(), &zBytes, blocks.data(), blocks.size(), 9);
    });
    s9 = 100.0 * zBytes / blocks.size();
#endif
    // Without the reference libraries the zlib columns print as 0.0.
    printf("%-40s %10.1f %10.1f %10.1f %10.1f  %.1f, %.1f, %.1f\n", f == GR_FORMAT_DXT1 ? "DXT1 512x512" : "DXT5 512x512",
           mb / enc, mb / dec, z1, z9, 100.0 * file.Count() / blocks.size(), s1, s9);
  }

  // The conversion job: a single-level DXT5 container to its full chain.
  for (unsigned side : {256u, 1024u}) {
    std::vector<uint32_t> argb = MakeCorpus(side);
    // Encode works at kSide only, so the blocks for these two sizes are made here.
    std::vector<uint8_t> blocks((size_t)ImgCalcFormatLevelSize(GR_FORMAT_DXT5, {side, side}, 0));
    void* d[1] = {blocks.data()};
    const void* s[1] = {argb.data()};
    ImgBltLevels(d, nullptr, GR_FORMAT_DXT5, nullptr, s, nullptr, GR_FORMAT_ARGB_8888, nullptr, {side, side}, 1, 0,
                 nullptr);
    const void* bits[1] = {blocks.data()};
    CArray<uint8_t> source, out;
    ImgAtexEncode(bits, GR_FORMAT_DXT5, {side, side}, 1, IMG_ATEX_MAGIC, &source);
    // The job reaches its image functions through the GrImage definitions at the top. Its time
    // therefore covers allocation, decoding, scaling and writing as far as it calls them, from a
    // single run.
    double job = Seconds(1, [&] { ImgAtexConvertStep(source.Count(), source.Ptr(), &out, nullptr); });
    printf("conversion job, DXT5 %ux%u: %.1f ms\n", side, side, job * 1e3);
  }
  return 0;
}
