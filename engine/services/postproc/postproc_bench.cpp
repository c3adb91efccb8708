// The post-processing chain's cost on a real Direct3D 9 device (under Wine)
// at 1280 x 1024: a frame of 400 textured quads drawn straight into the
// back buffer beside the same frame through the chain with bloom and tint,
// with distortion, and with motion blur; milliseconds per frame (the best
// of the runs, each frame presented) and each chain's ratio to the direct
// frame.
#include <chrono>
#include <cstdio>
#include <vector>

#include "base/rtl/array.h"
#include "base/rtl/handle.h"
#include "base/rtl/propctx.h"
#include "engine/gr/gr.h"
#include "engine/services/postproc/postproc.h"

namespace {

// Times one fixed scene through PostProcRender under a list of effect settings. main makes a
// windowed device, starts post-processing on it and builds a field of quads that the cases share.
// For each case it resets the effect state, sets the case's effect, runs a few untimed frames and
// hands the same frame function to BestMs. The first case sets no effect, and its time is the
// divisor for the printed ratios.
constexpr uint32_t W = 1280, H = 1024, RUNS = 60;

// Keeps the smallest of RUNS wall-clock times, so a run slowed by other work on the machine does
// not count. The start value of 1e30 is replaced by the first run.
template <typename F>
double BestMs(F&& f) {
  double best = 1e30;
  for (uint32_t i = 0; i < RUNS; ++i) {
    auto start = std::chrono::steady_clock::now();
    f();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    best            = ms < best ? ms : best;
  }
  return best;
}

}  // namespace

int main() {
  PropContext* prop = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
  PropContextSet(prop);
  HGrDevice device = GrDeviceCreate(0, 0, nullptr);
  if (!device) {
    printf("postproc_bench: no Direct3D 9 device\n");
    return 1;
  }
  GrDeviceSetMetric(device, GR_MODE_WINDOWED, GR_METRIC_WIDTH, W);
  GrDeviceSetMetric(device, GR_MODE_WINDOWED, GR_METRIC_HEIGHT, H);
  GrDeviceSetMode(device, GR_MODE_WINDOWED);
  // PostProcInit reads the device's capability and memory metrics, so it runs only once the device
  // has validated with the size set above.
  if (!GrDeviceValidate(device) || !PostProcInit()) {
    printf("postproc_bench: the device takes no post-processing\n");
    return 1;
  }
  // 20 x 20 quads of a checker texture filling the screen in perspective.
  std::vector<uint32_t> checker(64 * 64);
  // Squares of 8 texels: at x 8, y 0 the sum is 1 and the texel is light; at x 8, y 8 it is 2 and
  // the texel is dark.
  for (uint32_t y = 0; y < 64; ++y)
    for (uint32_t x = 0; x < 64; ++x)
      checker[y * 64 + x] = ((x / 8 + y / 8) & 1) ? 0xFFF0E0C0 : 0xFF302010;
  const void*      bits     = checker.data();
  HGrTexture       texture  = GrTextureCreate(&bits, GR_FORMAT_ARGB_8888, GrDims{64, 64}, 1, GR_TEXTURE_NO_MIPS);
  const unsigned   op       = 0;
  const uint32_t   flags    = 0;
  HGrMaterial      material = GrMaterialCreate(1, &texture, &op, &flags, nullptr, nullptr, 0, 0);
  HGrGeoset        quad     = GrBuildQuadGeoset(MathRect{0, 0, 1, 1}, 0, 1);
  CArray<HGrModel> models;
  GrTransformIdentity(GR_TRANSFORM_PROJECTION);
  GrTransformIdentity(GR_TRANSFORM_VIEW);
  GrTransformPerspective(GR_TRANSFORM_PROJECTION, 1.0f, 1000, (float)W / H, GR_PERSPECTIVE_VERTICAL);
  GrTransformLookAt(GR_TRANSFORM_VIEW, GrPoint3{10, -8, -12}, GrPoint3{10, 10, 0}, GrPoint3{0, 0, -1});
  for (uint32_t i = 0; i < 400; ++i) {
    HGrModel m = GrModelCreateSimple(1, &quad, &material, nullptr, nullptr);
    // A model that could not be made is skipped, so the count printed later can be below 400.
    if (!m)
      continue;
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrTransformTranslate(GR_TRANSFORM_WORLD, GrPoint3{(float)(i % 20), (float)(i / 20), 0});
    GrModelSetTransform(m, 0);
    GrModelCaptureTransforms(m);
    models.Add(m);
  }
  // The step is a fixed 1/60 s, not measured time, so the springs move the same amount per frame
  // however slow a case is.
  auto frame = [&] {
    PostProcUpdate(1.0f / 60);
    PostProcRender(models.Ptr(), models.Count(), nullptr, 0, 1, 0xFF203040);
    GrDeviceEndFrame(device);
  };
  const uint8_t colour[3] = {200, 120, 60};
  struct Case {
    const char* name;
    void (*set)(const uint8_t* colour);
  };
  const Case cases[] = {
      {"direct (no effect)", [](const uint8_t*) {}},
      {"bloom and tint", [](const uint8_t* c) {
         PostProcSetEffectBloom(1.0f);
         PostProcSetEffectTint(0.5f, c, 0.5f);
       }},
      {"bloom and distortion", [](const uint8_t*) {
         PostProcSetEffectBloom(1.0f);
         PostProcSetEffectDistortion(0.02f, 4, 1);
       }},
      {"motion blur", [](const uint8_t*) { PostProcSetEffectMotionBlur(0.8f, 1.02f); }},
  };
  double direct = 0;
  printf("%u x %u, %u quads; milliseconds per frame, best of %u\n", W, H, models.Count(), RUNS);
  for (const Case& c : cases) {
    // The reset comes first because it clears the effect flags and sets the weight's target to 0,
    // which would undo the two calls below.
    PostProcReset();
    PostProcEffectFadeIn(0);
    c.set(colour);
    // Untimed frames also let the springs move: in the first bloom case bloom climbs from 0 to
    // about 0.012 in five updates, past the 1/512 under which its pass stays off.
    for (int i = 0; i < 5; ++i)
      frame();
    const double ms = BestMs(frame);
    // Still 0 only in the first case, whose own ratio is therefore 1.00.
    if (!direct)
      direct = ms;
    printf("%-24s %8.2f ms   passes %x   ratio to direct %5.2f\n", c.name, ms, PostProcGetState().activePasses,
           ms / direct);
  }
  for (uint32_t i = 0; i < models.Count(); ++i)
    HandleRelease(models[i]);
  HandleRelease(quad);
  HandleRelease(material);
  HandleRelease(texture);
  PostProcShutdown();
  HandleClose(device);
  PropContextSet(nullptr);
  PropContextDestroy(prop);
  return 0;
}
