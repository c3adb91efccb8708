// Image file benchmark: the readers' decoding MB/s (bytes of decoded
// texels a second) beside stb_image on the same files where it reads the
// format (BMP, TGA, PSD), beside a plain copy of the texels otherwise (PCX,
// DCX, DDS); then every writer's MB/s.
//
//   build/host/engine/gr/img/imgfile_bench
//   tools/wine-run build/win64/engine/gr/img/imgfile_bench.exe
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/rtl/array.h"
#include "base/rtl/mem.h"
#include "engine/gr/img/img.h"
#include "engine/gr/img/imgbench.h"

#if OV_IMG_BENCH_REFERENCES
extern "C" {
// Declared by hand with C linkage, so these signatures must match the stb_image that is linked in.
unsigned char* stbi_load_from_memory(const unsigned char* buffer, int len, int* x, int* y, int* comp, int req_comp);
void           stbi_image_free(void* retval_from_stbi_load);
}
#endif

namespace {

// 1024 is 2 to the 10th, so a full chain down to 1 x 1 has 11 levels. The level counts in the case
// table depend on this value.
constexpr unsigned kSide = 1024;

// These three signatures let one loop in main drive each file format. Functions that differ need
// an adapter, as the DDS ones below do.
typedef bool (*ProbeFn)(const void*, size_t, GrFormat*, Coord2u*, unsigned*);
typedef unsigned (*DecodeFn)(const void*, size_t, GrFormat, const Coord2u&, unsigned, void* const*, uint32_t*);
typedef bool (*WriteFn)(const void* const*, const uint32_t*, GrFormat, const Coord2u&, unsigned, CArray<uint8_t>*);

// Passes null for the extra last parameter of the DDS reader, so that it fits ProbeFn.
bool DdsProbe(const void* b, size_t n, GrFormat* f, Coord2u* d, unsigned* l) {
  return ImgDdsProbe(b, n, f, d, l, nullptr);
}
// The palette argument is dropped here; the DDS cases in the table use formats without a palette.
unsigned DdsDecode(const void* b, size_t n, GrFormat f, const Coord2u& d, unsigned l, void* const* bits, uint32_t*) {
  return ImgDdsDecode(b, n, f, d, l, bits, nullptr);
}

// One benchmark row. The file is made in memory by write and then read by probe and decode, so the
// three must belong to the same file format.
struct Case {
  const char* name;
  WriteFn     write;
  ProbeFn     probe;
  DecodeFn    decode;
  GrFormat    format;
  unsigned    levels;
  bool        stb;  // stb_image reads it
};

// A megabyte here is 1,000,000 bytes, not 1,048,576.
double MBps(double bytes, double seconds) { return bytes / seconds / 1e6; }

// A reference of 0 means that nothing was measured and prints as a dash; the writing rows rely on
// this.
void Row(const char* what, double ours, double reference, const char* referenceName) {
  if (reference > 0)
    printf("%-30s %10.1f %10.1f  %s\n", what, ours, reference, referenceName);
  else
    printf("%-30s %10.1f %10s  %s\n", what, ours, "-", referenceName);
}

}  // namespace

int main() {
  const std::vector<uint32_t> corpus = ImgBenchCorpus(kSide);
  const Coord2u dims = {kSide, kSide};
  const unsigned runs = 5;
  uint32_t palette[256];
  // Multiplying by 0x010101 repeats the index in red, green and blue, which makes an opaque grey
  // ramp: 0x80 gives 0xFF808080.
  for (unsigned i = 0; i < 256; ++i)
    palette[i] = 0xFF000000u | i * 0x010101u;

  const Case cases[] = {
      // stb_image wants no gap between the header and the rows ("bad
      // offset"): the 24-bit file, whose rows begin at 56, goes beside a copy.
      {"BMP RGB 888", ImgBmpWrite, ImgBmpProbe, ImgBmpDecode, GR_FORMAT_RGB_888, 1, false},
      {"BMP P 8", ImgBmpWrite, ImgBmpProbe, ImgBmpDecode, GR_FORMAT_P_8, 1, true},
      {"TGA ARGB 8888", ImgTgaWrite, ImgTgaProbe, ImgTgaDecode, GR_FORMAT_ARGB_8888, 1, true},
      {"TGA P 8 run-length", ImgTgaWrite, ImgTgaProbe, ImgTgaDecode, GR_FORMAT_P_8, 1, true},
      {"PSD ARGB 8888", ImgPsdWrite, ImgPsdProbe, ImgPsdDecode, GR_FORMAT_ARGB_8888, 1, true},
      {"PCX RGB 888", ImgPcxWrite, ImgPcxProbe, ImgPcxDecode, GR_FORMAT_RGB_888, 1, false},
      {"DCX P 8, full chain", ImgDcxWrite, ImgDcxProbe, ImgDcxDecode, GR_FORMAT_P_8, 11, false},
      {"DDS DXT5, full chain", ImgDdsWrite, DdsProbe, DdsDecode, GR_FORMAT_DXT5, 11, false},
      {"DDS ARGB 8888", ImgDdsWrite, DdsProbe, DdsDecode, GR_FORMAT_ARGB_8888, 1, false},
  };

  printf("Decoding, MB/s of texels (%ux%u)   ours  reference\n", kSide, kSide);
  // Filled in case order by the loop below and read by the same index when the writing table is
  // printed, so each case must add exactly one entry.
  std::vector<double> writeRates;
  for (const Case& c : cases) {
    // The source image in the case's format, every level from the corpus.
    uint32_t* pal = nullptr;
    // pal stays null when no palette is handed out, hence the test before the copy.
    void** bits = ImgMemAlloc(c.format, dims, c.levels, &pal);
    if (pal)
      memcpy(pal, palette, sizeof(palette));
    if (c.format == GR_FORMAT_P_8) {
      // Bands of indices: runs for the run-length coders.
      for (unsigned i = 0; i < c.levels; ++i) {
        const uint32_t w = kSide >> i ? kSide >> i : 1;
        const size_t n = (size_t)ImgCalcFormatLevelSize(c.format, dims, i);
        // t / w is the row and t % w the column. The index grows by 1 every 8 rows and every 16
        // columns, so row 8, column 16 holds 1 + 1 = 2, and a row consists of runs of 16 equal
        // bytes.
        for (size_t t = 0; t < n; ++t)
          static_cast<uint8_t*>(bits[i])[t] = (uint8_t)((t / w / 8 + t % w / 16) & 0xFF);
      }
    } else {
      void* d[1] = {bits[0]};
      const void* s[1] = {corpus.data()};
      // Converts level 0 alone; the mip generator then fills the remaining levels from it.
      ImgBltLevels(d, pal, c.format, nullptr, s, nullptr, GR_FORMAT_ARGB_8888, nullptr, dims, 1, 0, nullptr);
      ImgMipGenerate(bits, c.format, &dims, nullptr, 1, c.levels);
    }
    // Counts bytes in the case's own format, so DXT5 is rated by its compressed size. Our rate,
    // the reference and the writer's rate all use this sum, which keeps them comparable.
    double texelBytes = 0;
    for (unsigned i = 0; i < c.levels; ++i)
      texelBytes += (double)ImgCalcFormatLevelSize(c.format, dims, i);

    CArray<uint8_t> file;
    // The file left by the last run is the one that the decoder reads below.
    double write = ImgBenchSeconds(runs, [&] { c.write(bits, pal, c.format, dims, c.levels, &file); });
    writeRates.push_back(MBps(texelBytes, write));

    GrFormat f;
    Coord2u d;
    unsigned levels;
    // A different level count is a failure too, since the rates assume that the whole chain is
    // read.
    if (!c.probe(file.Ptr(), file.Count(), &f, &d, &levels) || levels != c.levels) {
      printf("%s: the written file does not read back\n", c.name);
      return 1;
    }
    uint32_t* outPal = nullptr;
    // Allocated from the probed values, not from the case, because the decoder is given those same
    // values.
    void** out = ImgMemAlloc(f, d, levels, &outPal);
    auto decode = [&] {
      // The probe is timed with the decoding, as stb_image also has to parse the header on each
      // load.
      c.probe(file.Ptr(), file.Count(), &f, &d, &levels);
      c.decode(file.Ptr(), file.Count(), f, d, levels, out, outPal);
    };
    decode();  // the destination's pages touched before timing
    double ours = ImgBenchSeconds(runs, decode);
    double reference = 0;
    const char* referenceName = "memcpy of the texels";
#if OV_IMG_BENCH_REFERENCES
    if (c.stb) {
      referenceName = "stb_image (to its own channels)";
      // The last argument 0 keeps the file's own channel count. Each run includes stb_image's
      // allocation and release of the result, while our decoder writes to memory allocated
      // beforehand.
      reference = MBps(texelBytes, ImgBenchSeconds(runs, [&] {
                         int x, y, comp;
                         unsigned char* px = stbi_load_from_memory(file.Ptr(), (int)file.Count(), &x, &y, &comp, 0);
                         if (!px || x != (int)kSide || y != (int)kSide)
                           printf("stb_image: %s not read\n", c.name);
                         stbi_image_free(px);
                       }));
    }
#endif
    if (!c.stb) {
      // Constructing the vector writes each byte, so these pages are also touched before timing.
      std::vector<uint8_t> copy((size_t)texelBytes, 1);
      size_t at = 0;
      reference = MBps(texelBytes, ImgBenchSeconds(runs, [&] {
                         // The lambda runs several times, so the offset must return to 0 or the
                         // second run would write past the end of copy.
                         at = 0;
                         for (unsigned i = 0; i < c.levels; ++i) {
                           size_t n = (size_t)ImgCalcFormatLevelSize(c.format, dims, i);
                           memcpy(copy.data() + at, static_cast<const uint8_t*>(bits[i]), n);
                           at += n;
                         }
                       }));
    }
    Row(c.name, MBps(texelBytes, ours), reference, referenceName);
    FREE(out);
    FREE(bits);
  }

  printf("\nWriting, MB/s of texels\n");
  for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
    Row(cases[i].name, writeRates[i], 0, "");
  return 0;
}
