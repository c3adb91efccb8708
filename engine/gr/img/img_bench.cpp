// Image library benchmark: block encoding and decoding, row conversions and
// mip generation on one corpus, side by side with reference libraries where
// the host build has them (libsquish, stb_dxt, pixman).
//
//   build/host/engine/gr/img/img_bench
//   tools/wine-run build/win64/engine/gr/img/img_bench.exe
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/gr/img/img.h"
#include "engine/gr/img/imgbench.h"

#if OV_IMG_BENCH_REFERENCES
#include <pixman.h>
#include <squish.h>
extern "C" void stb_compress_dxt_block(unsigned char* dest, const unsigned char* src, int alpha, int mode);
#endif

namespace {

// A multiple of 4, so StbEncode walks whole blocks only, and even, so BoxFilter can halve it.
constexpr unsigned kSide = 512;
constexpr double kPixels = (double)kSide * kSide;

// Takes the seconds for one whole image of 262144 pixels: 0.001 s gives 262.1 MPix/s.
double MPixPerSec(double seconds) { return kPixels / seconds / 1e6; }

// RMSE over the four channels (alpha too) of two ARGB images.
double Rmse(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  // An error of 4 in one channel of every texel, with the other three exact, gives sqrt(16 / 4) =
  // 2. b must hold at least as many texels as a, and a must not be empty, or the mean divides by
  // zero.
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i)
    for (unsigned s = 0; s < 32; s += 8) {
      double d = (double)((a[i] >> s) & 0xFF) - (double)((b[i] >> s) & 0xFF);
      sum += d * d;
    }
  return std::sqrt(sum / (4.0 * a.size()));
}

double Psnr(double rmse) { return rmse > 0 ? 20 * std::log10(255.0 / rmse) : 99; }

// Wraps one kSide square level in the pointer arrays that ImgBltLevels takes. Both buffers must
// hold a full level in their own format; the palettes stay null unless a paletted format is
// involved.
void Convert(GrFormat dest, void* destBits, GrFormat source, const void* sourceBits, const uint32_t* destPalette = nullptr,
             const uint32_t* sourcePalette = nullptr) {
  void* d[1] = {destBits};
  const void* s[1] = {sourceBits};
  ImgBltLevels(d, destPalette, dest, nullptr, s, sourcePalette, source, nullptr, {kSide, kSide}, 1, 0, nullptr);
}

// A reference of 0 means there is none to compare with, and a dash is printed in its column.
void Row(const char* what, double ours, double reference, const char* referenceName) {
  if (reference > 0)
    printf("%-34s %10.1f %10.1f  %s\n", what, ours, reference, referenceName);
  else
    printf("%-34s %10.1f %10s  %s\n", what, ours, "-", referenceName);
}

#if OV_IMG_BENCH_REFERENCES
// Shifts rather than a memory copy put the bytes in R, G, B, A order on a host of either byte
// order: 0x80112233 becomes 11 22 33 80.
std::vector<uint8_t> ToRgba(const std::vector<uint32_t>& argb) {
  std::vector<uint8_t> out(argb.size() * 4);
  for (size_t i = 0; i < argb.size(); ++i) {
    out[4 * i] = (uint8_t)(argb[i] >> 16);
    out[4 * i + 1] = (uint8_t)(argb[i] >> 8);
    out[4 * i + 2] = (uint8_t)argb[i];
    out[4 * i + 3] = (uint8_t)(argb[i] >> 24);
  }
  return out;
}

// The inverse of ToRgba. Alpha is widened to unsigned before its shift, because an alpha of 128 or
// more shifted left by 24 would not fit a signed int.
std::vector<uint32_t> FromRgba(const std::vector<uint8_t>& rgba) {
  std::vector<uint32_t> out(rgba.size() / 4);
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = (uint32_t)rgba[4 * i + 3] << 24 | rgba[4 * i] << 16 | rgba[4 * i + 1] << 8 | rgba[4 * i + 2];
  return out;
}

// Every encoder's blocks decoded by libsquish, so that the decoder is the same.
std::vector<uint32_t> SquishDecode(const std::vector<uint8_t>& blocks, int flags) {
  std::vector<uint8_t> rgba(kSide * kSide * 4);
  squish::DecompressImage(rgba.data(), kSide, kSide, blocks.data(), flags);
  return FromRgba(rgba);
}

// Produces 128 x 128 blocks in row order, 8 bytes each without alpha and 16 with it, so 131072 or
// 262144 bytes.
std::vector<uint8_t> StbEncode(const std::vector<uint8_t>& rgba, bool alpha) {
  std::vector<uint8_t> out(kSide * kSide / 16 * (alpha ? 16 : 8));
  uint8_t* p = out.data();
  for (unsigned by = 0; by < kSide / 4; ++by)
    for (unsigned bx = 0; bx < kSide / 4; ++bx) {
      uint8_t block[64];
      // Gathers four rows of four RGBA texels, since the encoder wants them contiguous. Block bx =
      // 2, by = 1 starts at texel 4 * 512 + 8 = 2056, byte 8224.
      for (unsigned y = 0; y < 4; ++y)
        memcpy(block + 16 * y, &rgba[((4 * by + y) * kSide + 4 * bx) * 4], 16);
      // The alpha flag decides how many bytes are written, so the step of p below has to follow
      // the same flag.
      stb_compress_dxt_block(p, block, alpha, 2);
      p += alpha ? 16 : 8;
    }
  return out;
}

// Strides are in bytes and must be multiples of 4, as pixman requires. The images wrap the
// caller's buffers without copying them, so the buffers and the indexed table must outlive the
// call.
double PixmanSrc(pixman_format_code_t destFormat, void* dest, int destStride, pixman_format_code_t sourceFormat,
                 void* source, int sourceStride, pixman_indexed_t* indexed, unsigned runs) {
  pixman_image_t* s = pixman_image_create_bits(sourceFormat, kSide, kSide, (uint32_t*)source, sourceStride);
  pixman_image_t* d = pixman_image_create_bits(destFormat, kSide, kSide, (uint32_t*)dest, destStride);
  if (indexed)
    pixman_image_set_indexed(s, indexed);
  // Only the composite is timed; the images are created before and released after. With
  // PIXMAN_OP_SRC the destination is overwritten rather than blended, which makes this a plain
  // format conversion.
  double t = ImgBenchSeconds(runs, [&] {
    pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, d, 0, 0, 0, 0, 0, 0, kSide, kSide);
  });
  // Drops the image objects only; the pixel memory still belongs to the caller.
  pixman_image_unref(s);
  pixman_image_unref(d);
  return t;
}
#endif

// A plain 2x2 box filter over ARGB 8888, the reference for mip generation.
void BoxFilter(uint32_t* dest, const uint32_t* source, unsigned side) {
  // side must be even. The destination is packed at half the width, with no padding between rows.
  unsigned half = side / 2;
  for (unsigned y = 0; y < half; ++y)
    for (unsigned x = 0; x < half; ++x) {
      // The top left texel of the 2x2 group; s[side] is the one directly below it.
      const uint32_t* s = source + 2 * y * side + 2 * x;
      uint32_t out = 0;
      for (unsigned c = 0; c < 32; c += 8) {
        // Adding 2 before the division rounds to nearest with halves going up: 0, 0, 1, 1 sums to
        // 2 and gives 1. The largest case, (1020 + 2) / 4 = 255, still fits its byte, so no
        // channel spills into the next.
        uint32_t sum = ((s[0] >> c) & 0xFF) + ((s[1] >> c) & 0xFF) + ((s[side] >> c) & 0xFF) + ((s[side + 1] >> c) & 0xFF);
        out |= ((sum + 2) / 4) << c;
      }
      dest[y * half + x] = out;
    }
}

}  // namespace

int main() {
  const std::vector<uint32_t> corpus = ImgBenchCorpus(kSide);
  // DXT1 packs 16 texels in 8 bytes, half a byte per texel; DXT5 takes 16 bytes, one per texel.
  std::vector<uint8_t> dxt1(kSide * kSide / 2), dxt5(kSide * kSide);
  std::vector<uint32_t> argb(kSide * kSide);
  std::vector<uint16_t> w16(kSide * kSide);
  std::vector<uint8_t> p8(kSide * kSide);
  const unsigned runs = 3;

  printf("corpus %ux%u ARGB 8888; MPix/s unless noted\n", kSide, kSide);
  printf("%-34s %10s %10s  %s\n", "", "ours", "reference", "");

  // The encodes have to come first: they fill dxt1 and dxt5, which the decode timings below read.
  // dxt5 is used again for the quality figures and for mip generation.
  double ourDxt1 = MPixPerSec(ImgBenchSeconds(runs, [&] { Convert(GR_FORMAT_DXT1, dxt1.data(), GR_FORMAT_ARGB_8888, corpus.data()); }));
  double ourDxt5 = MPixPerSec(ImgBenchSeconds(runs, [&] { Convert(GR_FORMAT_DXT5, dxt5.data(), GR_FORMAT_ARGB_8888, corpus.data()); }));
  double ourDecode1 = MPixPerSec(ImgBenchSeconds(runs, [&] { Convert(GR_FORMAT_ARGB_8888, argb.data(), GR_FORMAT_DXT1, dxt1.data()); }));
  double ourDecode5 = MPixPerSec(ImgBenchSeconds(runs, [&] { Convert(GR_FORMAT_ARGB_8888, argb.data(), GR_FORMAT_DXT5, dxt5.data()); }));
  // argb still holds the DXT5 decode from the last timing, so it is copied before the DXT1 decode
  // overwrites it.
  std::vector<uint32_t> decoded5 = argb;
  Convert(GR_FORMAT_ARGB_8888, argb.data(), GR_FORMAT_DXT1, dxt1.data());
  std::vector<uint32_t> decoded1 = argb;

#if OV_IMG_BENCH_REFERENCES
  std::vector<uint8_t> rgba = ToRgba(corpus);
  std::vector<uint8_t> squish1(dxt1.size()), squish5(dxt5.size()), stb1, stb5;
  double squishEnc1 = MPixPerSec(ImgBenchSeconds(1, [&] {
    squish::CompressImage(rgba.data(), kSide, kSide, squish1.data(), squish::kDxt1 | squish::kColourRangeFit);
  }));
  double squishEnc5 = MPixPerSec(ImgBenchSeconds(1, [&] {
    squish::CompressImage(rgba.data(), kSide, kSide, squish5.data(), squish::kDxt5 | squish::kColourRangeFit);
  }));
  double stbEnc1 = MPixPerSec(ImgBenchSeconds(runs, [&] { stb1 = StbEncode(rgba, false); }));
  double stbEnc5 = MPixPerSec(ImgBenchSeconds(runs, [&] { stb5 = StbEncode(rgba, true); }));
  std::vector<uint8_t> out(kSide * kSide * 4);
  // libsquish decodes the blocks it encoded itself, while our decode timings ran on our own
  // blocks.
  double squishDec1 = MPixPerSec(ImgBenchSeconds(runs, [&] { squish::DecompressImage(out.data(), kSide, kSide, squish1.data(), squish::kDxt1); }));
  double squishDec5 = MPixPerSec(ImgBenchSeconds(runs, [&] { squish::DecompressImage(out.data(), kSide, kSide, squish5.data(), squish::kDxt5); }));
  Row("DXT1 encode", ourDxt1, squishEnc1, "libsquish (range fit)");
  Row("DXT1 encode", ourDxt1, stbEnc1, "stb_dxt (high quality)");
  Row("DXT5 encode", ourDxt5, squishEnc5, "libsquish (range fit)");
  Row("DXT5 encode", ourDxt5, stbEnc5, "stb_dxt (high quality)");
  Row("DXT1 decode", ourDecode1, squishDec1, "libsquish");
  Row("DXT5 decode", ourDecode5, squishDec5, "libsquish");
  // Quality: every encoder's blocks decoded by libsquish. DXT1 is measured
  // on the corpus made opaque (stb_dxt writes no transparent texels).
  std::vector<uint32_t> corpusOpaque = corpus;
  for (uint32_t& c : corpusOpaque)
    c |= 0xFF000000u;
  std::vector<uint8_t> rgbaOpaque = ToRgba(corpusOpaque), opaque1(dxt1.size()), squishOpaque1(dxt1.size());
  // The blocks in dxt1 came from the corpus with its own alpha, so the opaque comparison needs a
  // fresh encode from all three encoders.
  Convert(GR_FORMAT_DXT1, opaque1.data(), GR_FORMAT_ARGB_8888, corpusOpaque.data());
  squish::CompressImage(rgbaOpaque.data(), kSide, kSide, squishOpaque1.data(), squish::kDxt1 | squish::kColourRangeFit);
  std::vector<uint8_t> stbOpaque1 = StbEncode(rgbaOpaque, false);
  printf("%-34s %10s %10s  %s\n", "quality (RMSE / PSNR dB)", "ours", "reference", "");
  double r;
  r = Rmse(corpusOpaque, SquishDecode(opaque1, squish::kDxt1));
  printf("%-34s %5.2f/%4.1f", "DXT1 (opaque corpus)", r, Psnr(r));
  r = Rmse(corpusOpaque, SquishDecode(squishOpaque1, squish::kDxt1));
  printf(" %5.2f/%4.1f libsquish", r, Psnr(r));
  r = Rmse(corpusOpaque, SquishDecode(stbOpaque1, squish::kDxt1));
  printf(" %5.2f/%4.1f stb_dxt\n", r, Psnr(r));
  // DXT5 stores alpha, so it is measured against the unmodified corpus and can reuse the blocks
  // left by the timing runs.
  r = Rmse(corpus, SquishDecode(dxt5, squish::kDxt5));
  printf("%-34s %5.2f/%4.1f", "DXT5", r, Psnr(r));
  r = Rmse(corpus, SquishDecode(squish5, squish::kDxt5));
  printf(" %5.2f/%4.1f libsquish", r, Psnr(r));
  r = Rmse(corpus, SquishDecode(stb5, squish::kDxt5));
  printf(" %5.2f/%4.1f stb_dxt\n", r, Psnr(r));
#else
  Row("DXT1 encode", ourDxt1, 0, "");
  Row("DXT5 encode", ourDxt5, 0, "");
  Row("DXT1 decode", ourDecode1, 0, "");
  Row("DXT5 decode", ourDecode5, 0, "");
  // Without libsquish the blocks pass through our own decoder, so this error includes whatever
  // that decoder contributes.
  double r = Rmse(corpus, decoded5);
  printf("%-34s %5.2f/%4.1f (RMSE / PSNR dB, our decoder)\n", "DXT5", r, Psnr(r));
#endif
  (void)decoded1;

  // Row conversions.
  uint32_t palette[256];
  // The product wraps at 32 bits and the shift leaves 24 bits of colour, so alpha stays 255. Entry
  // 0 is opaque black and entry 1 is 0xFF9E3779.
  for (unsigned i = 0; i < 256; ++i)
    palette[i] = 0xFF000000u | (i * 0x9E3779B1u >> 8);
  // The corpus's green channel serves as the palette indices.
  for (size_t i = 0; i < p8.size(); ++i)
    p8[i] = (uint8_t)(corpus[i] >> 8);
  // w16 is shared by both 16-bit targets and simply overwritten, since only the times are kept.
  double to565 = MPixPerSec(ImgBenchSeconds(runs, [&] { Convert(GR_FORMAT_RGB_565, w16.data(), GR_FORMAT_ARGB_8888, corpus.data()); }));
  double to4444 = MPixPerSec(ImgBenchSeconds(runs, [&] { Convert(GR_FORMAT_ARGB_4444, w16.data(), GR_FORMAT_ARGB_8888, corpus.data()); }));
  double fromP8 = MPixPerSec(ImgBenchSeconds(runs, [&] { Convert(GR_FORMAT_ARGB_8888, argb.data(), GR_FORMAT_P_8, p8.data(), nullptr, palette); }));
#if OV_IMG_BENCH_REFERENCES
  // PixmanSrc takes a non-const source pointer, hence a copy of the const corpus.
  std::vector<uint32_t> source = corpus;
  pixman_indexed_t indexed = {};
  indexed.color = 0;
  // Only the index to colour table is needed: c8 is the source here, and pixman's inverse table
  // serves writes to indexed images.
  for (unsigned i = 0; i < 256; ++i)
    indexed.rgba[i] = palette[i];
  Row("ARGB 8888 to RGB 565", to565,
      MPixPerSec(PixmanSrc(PIXMAN_r5g6b5, w16.data(), kSide * 2, PIXMAN_a8r8g8b8, source.data(), kSide * 4, nullptr, runs)),
      "pixman SRC");
  Row("ARGB 8888 to ARGB 4444", to4444,
      MPixPerSec(PixmanSrc(PIXMAN_a4r4g4b4, w16.data(), kSide * 2, PIXMAN_a8r8g8b8, source.data(), kSide * 4, nullptr, runs)),
      "pixman SRC");
  Row("P 8 to ARGB 8888", fromP8,
      MPixPerSec(PixmanSrc(PIXMAN_a8r8g8b8, argb.data(), kSide * 4, PIXMAN_c8, p8.data(), kSide, &indexed, runs)),
      "pixman SRC (c8)");
  Row("DXT5 to ARGB 8888", ourDecode5, squishDec5, "libsquish (pixman has no DXT)");
#else
  Row("ARGB 8888 to RGB 565", to565, 0, "");
  Row("ARGB 8888 to ARGB 4444", to4444, 0, "");
  Row("P 8 to ARGB 8888", fromP8, 0, "");
  Row("DXT5 to ARGB 8888", ourDecode5, 0, "");
#endif

  // Mip generation, milliseconds per megapixel of level 0.
  std::vector<uint32_t> level1(kSide * kSide / 4);
  std::vector<uint8_t> dxtLevel1(kSide * kSide / 4);
  double box = ImgBenchSeconds(runs, [&] { BoxFilter(level1.data(), corpus.data(), kSide); });
  // Level 0 is the input and level 1 the output. The corpus is const, so the cast holds only as
  // long as level 0 is never written.
  double mipArgb = ImgBenchSeconds(runs, [&] {
    void* levels[2] = {const_cast<uint32_t*>(corpus.data()), level1.data()};
    Coord2u dims = {kSide, kSide};
    ImgMipGenerate(levels, GR_FORMAT_ARGB_8888, &dims, nullptr, 1, 2);
  });
  double mipDxt5 = ImgBenchSeconds(runs, [&] {
    void* levels[2] = {dxt5.data(), dxtLevel1.data()};
    Coord2u dims = {kSide, kSide};
    ImgMipGenerate(levels, GR_FORMAT_DXT5, &dims, nullptr, 1, 2);
  });
  printf("%-34s %10s %10s  %s\n", "mip level (ms per megapixel)", "ours", "reference", "");
  // Seconds times 1e3 over pixels divided by 1e6 comes to 1e9 / kPixels: 1 ms for this image is
  // 3.81 ms per megapixel. Lower is better here, unlike the rates above.
  printf("%-34s %10.2f %10.2f  %s\n", "ImgMipGenerate ARGB 8888", mipArgb * 1e9 / kPixels, box * 1e9 / kPixels,
         "plain box filter");
  printf("%-34s %10.2f %10.2f  %s\n", "ImgMipGenerate DXT5", mipDxt5 * 1e9 / kPixels, box * 1e9 / kPixels,
         "plain box filter (ARGB)");
  return 0;
}
