// Render cache: building the commands and replaying them for 1,000 and
// 10,000 frames, beside an unbatched baseline that draws each layer of each
// frame with a call of its own (what the cache's bins replace).

#include <chrono>
#include <cstdio>
#include <vector>

#include "engine/frame/frameint.h"
#include "engine/frame/testing/doubles.h"

namespace {

// Every frame draws a quad in layers 0, 1 and 5.
int DrawingProc(const FrameMsgHdr* hdr, void* data, void*) {
  static HGrMaterial s_material = [] {
    uint32_t argb = 0xFF808080;
    return GrBuildSpriteColored(&argb, 0x3E0, 0);
  }();
  if (hdr->msgId == FRAME_MSG_BUILD_CONTENT) {
    auto* rec = (FrameBuildRecord*)data;
    // The record's mask names the layers being rebuilt; adding to another one would trip the
    // assertion in ContentAddModels.
    for (uint32_t layer : {0u, 1u, 5u})
      if (rec->layers & 1u << layer)
        FrameAddMaterial(hdr->frameId, MathRect{0, 0, 8, 8}, s_material, FramePoint{1, 1}, FramePoint{0, 0}, layer,
                         nullptr);
  }
  return 0;
}

double Micros(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - since).count();
}

void Run(uint32_t count) {
  FrameInit(GrDouble::Device());
  FrameOnSizeEvent(1920, 1080);
  FrameId group = 0;
  for (uint32_t i = 0; i < count; ++i) {
    // Each hundredth frame starts a group at the top, and the 99 after it become its children.
    // Groups stand 16 to a row: frame 1700 opens group 17, at x 110, y 100.
    if (i % 100 == 0) {
      group = FrameCreate(0, 0, (int32_t)i, DrawingProc, 0, nullptr);
      FrameSetRectOrigin(group, FramePoint{(float)(i / 100 % 16) * 110, (float)(i / 1600) * 100}, FramePoint{100, 90});
      continue;
    }
    // Children are 8 wide on a grid of step 9, so siblings don't overlap. Frame 123 lands at x 27,
    // y 18.
    FrameId f = FrameCreate(group, 0, (int32_t)i, DrawingProc, 0, nullptr);
    FrameSetRectOrigin(f, FramePoint{(float)(i % 10) * 9, (float)(i % 100 / 10) * 9}, FramePoint{8, 8});
  }
  // Layout and content building are finished before the clock starts.
  FrameLayoutPass();
  IFrame::ContentStep(0.016f);

  const int rounds = 10;
  auto      start  = std::chrono::steady_clock::now();
  for (int r = 0; r < rounds; ++r) {
    // Drops the commands but not the draw order, so rounds after the first time command building
    // and replay without sorting.
    FrCacheInvalidateCommands();
    FrCacheRender(0.016f);
    GrDouble::EndFrame();
  }
  double build = Micros(start) / rounds;
  // Cleared so that the call count covers the replay rounds alone.
  GrDouble::ClearLog();
  start = std::chrono::steady_clock::now();
  for (int r = 0; r < rounds; ++r) {
    // Nothing was invalidated, so this replays the kept commands.
    FrCacheRender(0.016f);
    GrDouble::EndFrame();
  }
  double   replay = Micros(start) / rounds;
  size_t   calls  = GrDouble::RenderCalls().size() / rounds;

  // Baseline: one draw call per frame layer, in draw order.
  uint32_t     n    = 0;
  // Nothing in the loop below invalidates the order, so the pointer stays good throughout.
  Frame* const* list = FrCacheGetDrawList(&n);
  GrDouble::ClearLog();
  start = std::chrono::steady_clock::now();
  for (int r = 0; r < rounds; ++r)
    for (uint32_t i = 0; i < n; ++i) {
      const IFrame::Content& c = list[i]->content;
      for (uint32_t layer = 0; layer < c.layerCount; ++layer)
        if (c.layers[layer].Count()) {
          // Each layer pays for its own queueing and unqueueing, a cost the cache bears when it
          // builds its commands.
          GrModelQueueRender(c.layers[layer].Count(), c.layers[layer].Ptr());
          GrDeviceRenderModels(nullptr, c.layers[layer].Count(), c.layers[layer].Ptr(), 1);
          GrModelUnqueueRender(c.layers[layer].Count(), c.layers[layer].Ptr());
        }
    }
  double base      = Micros(start) / rounds;
  size_t baseCalls = GrDouble::RenderCalls().size() / rounds;
  printf("%6u frames: build+replay %9.1f us, replay %9.1f us, %6zu draw calls | unbatched %9.1f us, %6zu draw calls\n",
         count, build, replay, calls, base, baseCalls);
  FrameShutdown();
  IFrame::ReleaseFreedIds();
  GrDouble::Reset();
}

}  // namespace

int main() {
  for (uint32_t count : {1000u, 10000u})
    Run(count);
  return 0;
}
