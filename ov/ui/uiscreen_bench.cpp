// A 1024 x 768 screenshot's costs. On Windows (under Wine): the read-back of
// a cleared Direct3D 9 frame, its JPEG file made through GDI+ (quality 95)
// and its BMP file (conversion to RGB 888 and the writer). On the host: the
// reference, libjpeg-turbo encoding the same picture at quality 95, beside
// the same conversion and BMP writer. Milliseconds per picture, best of the
// runs; uiscreen_bench.py prints both programs and Pillow side by side.
#include <chrono>
#include <cstdio>
#include <vector>

#include "base/rtl/array.h"
#include "base/rtl/handle.h"
#include "base/rtl/propctx.h"
#include "engine/gr/gr.h"

#if defined(OV_HAVE_LIBJPEG)
#include <cstddef>
#include <jpeglib.h>
#endif

namespace {

// Each cost is a lambda handed to BestMs, and the lambdas pass their byte counts out through
// captured variables. Both builds encode the same generated picture and share BmpMs, so their BMP
// rows can be compared directly. The Windows branch also uses the picture's memory as the
// read-back target, which is why it fills the picture twice.
constexpr uint32_t W = 1024, H = 768, RUNS = 20;

// Keeps the smallest of RUNS timings, since interruptions by other work can only make a run
// longer.
template <typename F>
double BestMs(F&& f) {
  double best = 1e30;
  for (uint32_t i = 0; i < RUNS; ++i) {
    auto start = std::chrono::steady_clock::now();
    f();
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    best = ms < best ? ms : best;
  }
  return best;
}

// A frame with some structure, so that the encoders do real work.
void FillFrame(uint32_t* argb) {
  // Alpha is opaque, red grows with x, green with y, and blue is a fine XOR pattern. At x = 1023,
  // y = 0 red is 1023 * 255 / 1024 = 254 and blue 255, giving 0xFFFE00FF.
  for (uint32_t y = 0; y < H; ++y)
    for (uint32_t x = 0; x < W; ++x)
      argb[y * W + x] = 0xFF000000u | (x * 255 / W) << 16 | (y * 255 / H) << 8 | ((x ^ y) & 0xFF);
}

// The time covers allocation, conversion, encoding and release; the output goes to memory, so no
// disk time is included.
double BmpMs(void** argb, size_t* bytes) {
  GrDims dims = {W, H};
  return BestMs([&] {
    void* rgb = GrImageAlloc(GR_FORMAT_RGB_888, dims, 1, nullptr);
    GrImageBlt(rgb, nullptr, GR_FORMAT_RGB_888, argb, nullptr, GR_FORMAT_ARGB_8888, dims, 1, 0);
    CArray<uint8_t> out(65536);
    GrImageEncode(&out, L"bmp", rgb, nullptr, GR_FORMAT_RGB_888, dims, 1);
    *bytes = out.Count();
    GrImageFree(rgb);
  });
}

}  // namespace

int main() {
  PropContext* prop = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
  PropContextSet(prop);
  GrDims dims = {W, H};
  void** argb = static_cast<void**>(GrImageAlloc(GR_FORMAT_ARGB_8888, dims, 1, nullptr));
  FillFrame(static_cast<uint32_t*>(argb[0]));
  size_t bmpBytes = 0;
#ifdef _WIN32
  HGrDevice device = GrDeviceCreate(0, 0, nullptr);
  if (!device) {
    std::printf("no Direct3D 9 device\n");
    return 1;
  }
  // The size matches dims, which the read-back below uses.
  GrDeviceSetMetric(device, GR_MODE_WINDOWED, GR_METRIC_WIDTH, W);
  GrDeviceSetMetric(device, GR_MODE_WINDOWED, GR_METRIC_HEIGHT, H);
  GrDeviceSetMode(device, GR_MODE_WINDOWED);
  if (!GrDeviceValidate(device)) {
    std::printf("the device cannot be used\n");
    return 1;
  }
  double readMs = BestMs([&] {
    GrDeviceClear(device, 1, 0xFF3366CC);
    GrDeviceReadFrame(device, GR_FORMAT_ARGB_8888, dims, argb[0]);
    GrDeviceEndFrame(device);
  });
  // The read-back left a single flat colour in argb, which would make the encoders' work
  // unrealistically light.
  FillFrame(static_cast<uint32_t*>(argb[0]));
  size_t jpgBytes = 0;
  double jpgMs = BestMs([&] {
    CArray<uint8_t> out(65536);
    // Passed as XRGB, the same format UiScreenshotWrite gives the JPEG writer.
    GrImageEncode(&out, L"jpg", argb, nullptr, GR_FORMAT_XRGB_8888, dims, 1);
    jpgBytes = out.Count();
  });
  double bmpMs = BmpMs(argb, &bmpBytes);
  std::printf("screenshot %ux%u (ours, Direct3D 9 and GDI+ under Wine)\n", W, H);
  std::printf("  read-back (clear, read, present)   %8.2f ms\n", readMs);
  std::printf("  JPEG quality 95 (GDI+)             %8.2f ms  %zu bytes\n", jpgMs, jpgBytes);
  std::printf("  BMP (RGB 888 and writer)           %8.2f ms  %zu bytes\n", bmpMs, bmpBytes);
  HandleClose(device);
#else
  double bmpMs = BmpMs(argb, &bmpBytes);
  std::printf("screenshot %ux%u (host)\n", W, H);
#if defined(OV_HAVE_LIBJPEG)
  // Unpacked outside the timed lambda, so the reference figure covers libjpeg-turbo's work alone.
  std::vector<uint8_t> rgb(W * H * 3);
  const uint32_t*      px = static_cast<const uint32_t*>(argb[0]);
  for (uint32_t i = 0; i < W * H; ++i) {
    // JCS_RGB wants the bytes in the order red, green, blue: 0xFFFE00FF becomes FE, 00, FF.
    rgb[i * 3] = (uint8_t)(px[i] >> 16);
    rgb[i * 3 + 1] = (uint8_t)(px[i] >> 8);
    rgb[i * 3 + 2] = (uint8_t)px[i];
  }
  unsigned long jpgBytes = 0;
  double        jpgMs = BestMs([&] {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr       jerr;
    // The error manager must be in place before jpeg_create_compress, which reports through it.
    // The standard one ends the program on a fatal error.
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* mem = nullptr;
    unsigned long  size = 0;
    // With a null buffer and size 0 the library allocates the output itself, and the caller has to
    // free it.
    jpeg_mem_dest(&cinfo, &mem, &size);
    cinfo.image_width = W;
    cinfo.image_height = H;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so that is set first; the quality follows because the
    // defaults would reset it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 95, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    // The library advances next_scanline as rows are accepted; each row is W * 3 = 3072 bytes.
    while (cinfo.next_scanline < H) {
      JSAMPROW row = &rgb[cinfo.next_scanline * W * 3];
      jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // Valid only after jpeg_finish_compress has flushed the output. Destroying the compressor does
    // not release mem, hence the free below.
    jpgBytes = size;
    free(mem);
  });
  std::printf("  JPEG quality 95 (libjpeg-turbo)    %8.2f ms  %lu bytes   reference\n", jpgMs, jpgBytes);
#else
  std::printf("  JPEG reference: libjpeg-turbo headers not found\n");
#endif
  std::printf("  BMP (RGB 888 and writer)           %8.2f ms  %zu bytes\n", bmpMs, bmpBytes);
#endif
  GrImageFree(argb);
  PropContextSet(nullptr);
  PropContextDestroy(prop);
  return 0;
}
