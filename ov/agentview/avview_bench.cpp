// 1,000 test views updated, collected for drawing and picked each frame,
// beside a plain loop over the same positions doing the distance fade and
// a cylinder test. Prints both and their ratio (aim: within 3x).
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "base/rtl/handle.h"
#include "ov/agentview/avapi.h"
#include "ov/agentview/avint.h"
#include "ov/agentview/testing/avdoubles.h"

namespace {

// Times the view system against a bare loop over the same 1,000 positions. The view class renders
// by fading first and animating its model only while visible. The main function creates the views,
// then in each frame moves a quarter of them, updates, collects models and casts one pick ray. The
// bare loop repeats the motion, fade and cylinder arithmetic on plain arrays, and the best run of
// each side gives the ratio.
class BenchView : public AvAgentView {
 public:
  explicit BenchView(uint32_t agent) : AvAgentView(agent, 0x800) {
    HModel m = ModelCreate(L"bv", {0, 0, 0}, 2, nullptr);
    AttachModel(m);
    // AttachModel made its own duplicate, so this handle would leak if left open.
    HandleClose(m);
  }
  bool Render(bool, float seconds, CArray<HGrModel>* list) override {
    Fade(AvCameraDistance(Position()));
    if (Alpha())
      ModelAnimate(m_model, seconds, list, 0);
    return true;
  }
};

constexpr uint32_t VIEWS = 1000, FRAMES = 300;

double Seconds(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main() {
  HGrDevice device = avdouble::BenchStart();
  AvInit();
  std::vector<float> xs(VIEWS), ys(VIEWS);
  for (uint32_t i = 1; i <= VIEWS; ++i) {
    // Multiplying and wrapping scatters the views the same way on every run, between -6000 and
    // 5999: view 1 gets x = 1919.
    xs[i - 1] = (float)((i * 7919) % 12000) - 6000;
    ys[i - 1] = (float)((i * 104729) % 12000) - 6000;
    // The position must be set first, because the view's constructor reads it.
    avdouble::g_agents[i].position = {xs[i - 1], ys[i - 1], 0, 0};
    AvAddView(new BenchView(i));
  }
  GrPoint3 eye{0, 0, -500};
  AvSetCamera(eye, {100, 0, 0});
  avdouble::LookAt(eye, {100, 0, 0});
  double best = 1e9;
  uint32_t picks = 0;
  for (int run = 0; run < 10; ++run) {
    auto t0 = std::chrono::steady_clock::now();
    for (uint32_t f = 0; f < FRAMES; ++f) {
      // Moved views take the costlier path with a ground query and model placement; the rest stay
      // at rest.
      for (uint32_t i = 1; i <= VIEWS; i += 4)
        avdouble::g_agents[i].position.x = xs[i - 1] + (float)(f % 50);
      AvUpdate(0.016f);
      CArray<HGrModel> models;
      AvRenderCollect(0.016f, eye, &models);
      // The collected handles belong to this loop and are closed every frame.
      for (HGrModel m : models)
        HandleClose(m);
      avdouble::g_broadcasts.clear();  // the name tags of the picked views
      // A ray toward one of the views.
      float tx = xs[(f * 37) % VIEWS], ty = ys[(f * 37) % VIEWS], tl = std::sqrt(tx * tx + ty * ty);
      picks += AvPickRay({0, 0, -30}, {tx / tl, ty / tl, 0}, 5000, 0x800) != 0;
    }
    // The fastest run is the one least disturbed by other load.
    best = std::min(best, Seconds(t0));
  }
  double plainBest = 1e9;
  uint32_t hits = 0, visible = 0;
  for (int run = 0; run < 10; ++run) {
    auto t0 = std::chrono::steady_clock::now();
    for (uint32_t f = 0; f < FRAMES; ++f) {
      float tx = xs[(f * 37) % VIEWS], ty = ys[(f * 37) % VIEWS], tl = std::sqrt(tx * tx + ty * ty);
      float rx = tx / tl, ry = ty / tl;
      for (uint32_t i = 0; i < VIEWS; ++i) {
        // Index 0 here is view 1 above, so the same quarter moves by the same offset.
        float x = xs[i] + (i % 4 == 0 ? (float)(f % 50) : 0), y = ys[i];
        // The -1 is the height a view takes on ground of altitude 0.
        float dx = x - eye.x, dy = y - eye.y, dz = -1 - eye.z;
        float d  = std::sqrt(dx * dx + dy * dy + dz * dz);
        float alpha = d > 5000 ? 0 : d > 4750 ? 255 - std::nearbyint((d - 4750) * 255 / 250) : 255;
        visible += alpha > 0;
        // Cylinder test along the pick ray.
        float ox = -x, oy = -y;
        // With a unit direction the quadratic's leading factor is 1, and 100 is a radius of 10
        // squared. This tests the whole line, without height or direction limits.
        float b = 2 * (ox * rx + oy * ry), c = ox * ox + oy * oy - 100;
        hits += b * b - 4 * c >= 0;
      }
    }
    plainBest = std::min(plainBest, Seconds(t0));
  }
  double ms = best * 1000 / FRAMES, plainMs = plainBest * 1000 / FRAMES;
  // The pick count is the total over all ten runs, as are the counts of the plain loop.
  std::printf("agent views: %.3f ms/frame (1,000 views; %u picks)\n", ms, picks);
  std::printf("plain loop:  %.3f ms/frame (%u visible, %u hits)\n", plainMs, visible, hits);
  std::printf("ratio: %.1fx (aim: within 3x)\n", ms / plainMs);
  AvShutdown();
  HandleClose(device);
  return 0;
}
