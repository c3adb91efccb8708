// Model render pass throughput for 1,000 and 10,000 boxes of 10 materials:
// binning and sorting per submodel beside a plain loop that culls the same
// bounds, bins them by group and sorts each group by the same keys; then the
// whole pass with its flush to the recording back end, and how it grows from
// 1,000 to 10,000 boxes beside linear growth (10x). Each time is the best of
// ten rounds of processor time.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include "engine/gr/grmodel.h"
#include "engine/gr/testing/ddirec.h"

namespace {

// Processor seconds per call of fn (std::clock: the process's processor
// time where the system keeps it), the best of ten rounds of at least 30 ms:
// on a machine busy with other work the least disturbed round counts.
// Reading the processor time is a system call: it is read after batches of
// calls, each twice as long as the one before.
template <class F>
double BestOfRounds(F fn) {
  double best = 1e9;
  for (int i = 0; i < 10; ++i) {
    unsigned     runs = 0, batch = 1;
    std::clock_t start = std::clock();
    double       elapsed;
    do {
      for (unsigned k = 0; k < batch; ++k)
        fn();
      runs += batch;
      batch *= 2;
      elapsed = (double)(std::clock() - start) / CLOCKS_PER_SEC;
    } while (elapsed < 0.03);
    best = std::min(best, elapsed / runs);
  }
  return best;
}

struct Plain {
  GrBound  bound;
  uint32_t shader, layers, state, group;
  float    depth;
};

HGrGeoset Box() {
  float v[8][3];
  for (int i = 0; i < 8; ++i) {
    v[i][0] = i & 1 ? 0.5f : -0.5f;
    v[i][1] = i & 2 ? 0.5f : -0.5f;
    v[i][2] = i & 4 ? 0.5f : -0.5f;
  }
  static const uint16_t idx[36] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                   2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
  return GrGeosetCreate(8, GR_FVF_POSITION, v, 36, idx, 0);
}

}  // namespace

int main() {
  HGrDevice device = GrDeviceCreate(0, 0, nullptr);
  GrDeviceSetMode(device, GR_MODE_WINDOWED);
  GrDeviceValidate(device);
  uint32_t id = GrDeviceGetDefaultId();
  GrTransformLookAt(GR_TRANSFORM_VIEW, GrPoint3{0, 0, -10}, GrPoint3{0, 0, 0}, GrPoint3{0, 1, 0});
  GrTransformPerspective(GR_TRANSFORM_PROJECTION, 1.2f, 2000, 1, GR_PERSPECTIVE_VERTICAL);

  // Ten materials: five opaque in group 2, five translucent in group 5.
  HGrGeoset                box = Box();
  std::vector<HGrMaterial> materials;
  std::vector<HGrTexture>  textures;
  for (unsigned k = 0; k < 10; ++k) {
    HGrTexture t  = GrTextureCreateSolidColor(0xFF000000 | k, 0);
    unsigned   op = k < 5 ? 0 : 7;
    textures.push_back(t);
    materials.push_back(GrMaterialCreate(1, &t, &op, nullptr, nullptr, nullptr, 0, k < 5 ? 2 : 5));
  }
  float  tris[GR_LAYERS] = {};
  double passTime[2]     = {};
  for (unsigned n : {1000u, 10000u}) {
    std::vector<HGrModel> models;
    std::vector<Plain>    plain;
    for (unsigned i = 0; i < n; ++i) {
      HGrMaterial m     = materials[i % 10];
      HGrModel    model = GrModelCreateSimple(1, &box, &m, nullptr, nullptr);
      GrPoint3    p{(float)(i % 40) * 2 - 40, (float)(i / 40 % 25) * 2 - 25, 40 + (float)(i / 1000) * 30 +
                                                                                (float)(i % 7)};
      GrTransformIdentity(GR_TRANSFORM_WORLD);
      GrTransformTranslate(GR_TRANSFORM_WORLD, p);
      GrModelSetTransform(model, 0);
      GrModelCaptureTransforms(model);
      models.push_back(model);
    }
    // The plain loop's input: the same bounds and keys.
    IGrRenderBinAndSort(id, tris, n, models.data(), 0);
    IGrModelEndRender(id);
    for (HGrModel h : models) {
      const CIGrSubmodel& s = IGrModelGet(h)->m_submodel[0];
      plain.push_back({s.bound, s.shaderId, s.layerSetId, s.transformState, s.sortOrder, 0});
    }
    const GrPlane* planes;
    const GrPlane* occluders;
    float          depth;
    unsigned       occluderCount;
    uint32_t       stateId;
    IGrTransformStateGetCullData(IGrTransformGetState(), &stateId, &planes, &depth, &occluderCount, &occluders);

    double ours = BestOfRounds([&] {
      IGrRenderBinAndSort(id, tris, n, models.data(), 0);
      IGrModelEndRender(id);
    });
    std::vector<std::vector<Plain*>> groups(GR_SORTS);
    double                           loop = BestOfRounds([&] {
      for (std::vector<Plain*>& g : groups)
        g.clear();
      for (Plain& p : plain)
        if (GrBoundCull(p.bound, planes, depth, occluderCount, occluders, &p.depth))
          groups[p.group].push_back(&p);
      for (std::vector<Plain*>& g : groups)
        std::sort(g.begin(), g.end(), [](const Plain* a, const Plain* b) {
          if (a->shader != b->shader)
            return a->shader < b->shader;
          if (a->layers != b->layers)
            return a->layers < b->layers;
          return a->state < b->state;
        });
    });
    double pass = BestOfRounds([&] {
      GrDeviceRenderModels(device, n, models.data(), 0);
      GrDeviceFlush(device);
      DdiRec::Clear();
    });
    passTime[n > 1000] = pass;
    printf("%6u boxes: bin and sort %7.1f ns/submodel (%6.2f M/s)   plain loop %7.1f ns/submodel (%6.2f M/s)"
           "   ratio %5.2f\n",
           n, ours / n * 1e9, n / ours / 1e6, loop / n * 1e9, n / loop / 1e6, ours / loop);
    printf("%6u boxes: whole pass and flush to the recorder %8.3f ms/frame, %6.2f M submodels/s\n", n, pass * 1e3,
           n / pass / 1e6);
    for (HGrModel h : models)
      HandleClose(h);
  }
  printf("whole pass, 10000 boxes against 1000: %5.2fx   (linear: 10x)\n", passTime[1] / passTime[0]);
  for (HGrMaterial m : materials)
    HandleClose(m);
  for (HGrTexture t : textures)
    HandleClose(t);
  HandleClose(box);
  HandleClose(device);
  return 0;
}
