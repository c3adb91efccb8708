// 200 characters a frame: their views updated (locomotion and idle choice,
// sequence timing, the health bar, the shadow) and collected for drawing,
// each character's 64 bones posed and its 4,000 vertices skinned the way
// the graphics layer skins on the processor (the combiner averages the one
// to four bones of each vertex group, the converter transforms positions
// and normals by the group's matrix). Beside it an Eigen loop skinning the
// same vertices with the same bone palettes and group weights. Prints both,
// the parts of ours and the ratio (aim: within 2x), and the largest
// difference between the two skinned vertex sets.
//
// The model layer's posing is not linked here (the views run over the
// model doubles); mdlpose_bench measures it beside Eigen. Both sides here
// pose the bones with the same small function.
#include <Eigen/Dense>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "base/rtl/handle.h"
#include "engine/gr/grcombiner.h"
#include "engine/gr/grgeoset.h"
#include "ov/agentview/avanimdata.h"
#include "ov/agentview/avapi.h"
#include "ov/agentview/avchar.h"
#include "ov/agentview/avcharanim.h"
#include "ov/agentview/avint.h"
#include "ov/agentview/testing/avdoubles.h"

namespace {

constexpr uint32_t CHARS = 200, BONES = 64, GROUPS = 96, VERTS = 4000, FRAMES = 60, RUNS = 5;
constexpr float    DT = 1.0f / 60;

struct VertexIn {  // P G N 1UV
  float    p[3];
  uint32_t g;
  float    n[3], uv[2];
};
struct VertexOut {  // P N 1UV
  float p[3], n[3], uv[2];
};
constexpr uint32_t FVF_IN  = GR_FVF_POSITION | GR_FVF_GROUP | GR_FVF_NORMAL | GR_FVF_TEXCOORDS(1);
constexpr uint32_t FVF_OUT = GR_FVF_POSITION | GR_FVF_NORMAL | GR_FVF_TEXCOORDS(1);

// The generated character: vertices sorted by group, each group placed by
// one to four bones.
struct Character {
  std::vector<VertexIn> vertices;
  std::vector<uint16_t> indices;
  std::vector<uint32_t> groupCounts, groupBones;
};

Character MakeCharacter(std::mt19937* rng) {
  std::uniform_real_distribution<float> u(-1, 1);
  Character                             c;
  for (uint32_t g = 0; g < GROUPS; ++g) {
    uint32_t n = 1 + (*rng)() % 4;
    c.groupCounts.push_back(n);
    uint32_t first = (*rng)() % BONES;
    for (uint32_t k = 0; k < n; ++k)
      c.groupBones.push_back((first + k * 7) % BONES);
  }
  c.vertices.resize(VERTS);
  for (uint32_t i = 0; i < VERTS; ++i) {
    VertexIn& v = c.vertices[i];
    v.g         = i * GROUPS / VERTS;
    float l     = 0;
    for (int k = 0; k < 3; ++k) {
      v.p[k] = u(*rng) * 40;
      v.n[k] = u(*rng);
      l += v.n[k] * v.n[k];
    }
    for (float& x : v.n)
      x /= std::sqrt(l);
    v.uv[0] = u(*rng), v.uv[1] = u(*rng);
  }
  for (uint32_t i = 0; i + 2 < VERTS; i += 3)
    for (uint32_t k = 0; k < 3; ++k)
      c.indices.push_back((uint16_t)(i + k));
  return c;
}

// A bone's transform at a phase: a turn about an axis of its own and a
// translation (rigid, so the combiner takes it as it is).
void PoseBone(uint32_t bone, float phase, float out[3][4]) {
  float a = std::sin(phase + bone * 0.37f) * 0.6f;
  float x = std::cos(bone * 1.3f), y = std::sin(bone * 1.3f), z = 0.5f, l = std::sqrt(x * x + y * y + z * z);
  x /= l, y /= l, z /= l;
  float c = std::cos(a), s = std::sin(a), t = 1 - c;
  float r[3][3] = {{t * x * x + c, t * x * y - s * z, t * x * z + s * y},
                   {t * x * y + s * z, t * y * y + c, t * y * z - s * x},
                   {t * x * z - s * y, t * y * z + s * x, t * z * z + c}};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j)
      out[i][j] = r[i][j];
    out[i][3] = (float)(bone % 8) * 10 + std::sin(phase) * 5 * (float)i;
  }
}

double Seconds(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The agents walk around circles of their own, a quarter of them standing
// still for part of each lap (so views switch between idle and walking).
void MoveAgents(uint32_t frame) {
  for (uint32_t i = 1; i <= CHARS; ++i) {
    avdouble::Agent& a     = avdouble::g_agents[i];
    float            angle = (float)(frame + i * 13) * 0.02f;
    bool             still = i % 4 == 0 && (frame / 30 + i) % 2 == 0;
    float            speed = still ? 0 : 150 + (float)(i % 3) * 100;
    a.vx                   = -std::sin(angle) * speed;
    a.vy                   = std::cos(angle) * speed;
    a.fx                   = std::cos(angle + 1.5708f);
    a.fy                   = std::sin(angle + 1.5708f);
    a.position.x += a.vx * DT;
    a.position.y += a.vy * DT;
  }
}

}  // namespace

int main() {
  HGrDevice device = avdouble::BenchStart();
  AvCharRowsReset();
  AvInit();
  // The models carry a sequence for every animation's name keys in the
  // unarmed style, as the world pack's composite skeletons do.
  std::vector<uint32_t> ids;
  for (uint32_t a = 0; a < CHAR_ANIMATIONS; ++a)
    for (int32_t key : AvCharAnimRow(a).key)
      if (key >= 0)
        ids.push_back(AvAnimSearchKey(AvLetterIndex('u'), (uint32_t)key));
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  avdouble::NextModel().sequenceIds = ids;
  for (uint32_t i = 1; i <= CHARS; ++i) {
    avdouble::g_agents[i].position = {(float)(i % 20) * 150 - 1500, (float)(i / 20) * 150 - 750, 0, 0};
    if (i % 2)
      AvCreateMonsterView(i, 0x20000001);
    else
      AvCreatePlayerView(i, 0x30000004, i);
  }
  GrPoint3 eye{0, 0, -800};
  AvSetCamera(eye, {100, 0, -700});
  avdouble::LookAt(eye, {100, 0, -700});

  // One generated character shape for all (as a class shares its parts),
  // each character with its own pose and output.
  std::mt19937 rng(88);
  Character    shape   = MakeCharacter(&rng);
  HGrGeoset    geoset  = GrGeosetCreateGrouped(VERTS, FVF_IN, shape.vertices.data(), (unsigned)shape.indices.size(),
                                               shape.indices.data(), GROUPS, shape.groupCounts.data(),
                                               (unsigned)shape.groupBones.size(), shape.groupBones.data(), 0);
  if (!geoset) {
    std::printf("the generated geoset was refused\n");
    return 1;
  }
  GrCombinerPart            part{IGrGeosetGet(geoset)->m_data, nullptr};
  std::vector<CIGrCombiner> combiners(CHARS);
  for (CIGrCombiner& c : combiners)
    if (!c.Build(1, &part)) {
      std::printf("the combiner refused the generated groups\n");
      return 1;
    }
  std::vector<std::vector<VertexOut>> ours(CHARS, std::vector<VertexOut>(VERTS));
  std::vector<std::vector<VertexOut>> theirs(CHARS, std::vector<VertexOut>(VERTS));
  std::vector<float>                  phases(CHARS);

  uint32_t frame = 0, walking = 0;
  double   viewsBest = 1e9, skinBest = 1e9;
  for (uint32_t run = 0; run < RUNS; ++run) {
    double views = 0, skin = 0;
    for (uint32_t f = 0; f < FRAMES; ++f, ++frame) {
      auto t0 = std::chrono::steady_clock::now();
      MoveAgents(frame);
      AvUpdate(DT);
      CArray<HGrModel> models;
      AvRenderCollect(DT, eye, &models);
      for (HGrModel m : models)
        HandleClose(m);
      avdouble::g_broadcasts.clear();
      avdouble::ModelLog().clear();
      views += Seconds(t0);
      for (uint32_t i = 0; i < CHARS; ++i) {
        AvCharView* v = AvCharViewFind(i + 1);
        walking += v && v->Animation() >= 17 && v->Animation() <= 30;
        phases[i] = (float)frame * DT * 6.28f + (float)i;
      }
      t0 = std::chrono::steady_clock::now();
      for (uint32_t i = 0; i < CHARS; ++i) {
        CIGrCombiner& c = combiners[i];
        for (uint32_t b = 0; b < BONES; ++b) {
          GrMatrix m;
          PoseBone(b, phases[i], m.m);
          m.flags = GR_MATRIX_ROTATION;
          c.SetTransform(b, m, 0);
        }
        c.Run(0);
        unsigned        count;
        const GrMatrix* groups;
        c.GetRange(0, &count, &groups);
        ConvertFvf(ours[i].data(), 0, FVF_OUT, shape.vertices.data(), FVF_IN, VERTS, groups, true);
      }
      skin += Seconds(t0);
    }
    viewsBest = std::min(viewsBest, views / FRAMES);
    skinBest  = std::min(skinBest, skin / FRAMES);
  }

  // Eigen: the same poses, each group's matrix the mean of its bones, then
  // positions and normals through it.
  using Mat34 = Eigen::Matrix<float, 3, 4>;
  std::vector<Mat34> bones(BONES), groups(GROUPS);
  double             eigenBest = 1e9;
  for (uint32_t run = 0; run < RUNS; ++run) {
    auto t0 = std::chrono::steady_clock::now();
    for (uint32_t f = 0; f < FRAMES; ++f)
      for (uint32_t i = 0; i < CHARS; ++i) {
        for (uint32_t b = 0; b < BONES; ++b) {
          float m[3][4];
          PoseBone(b, phases[i], m);
          bones[b] = Eigen::Map<Eigen::Matrix<float, 3, 4, Eigen::RowMajor>>(&m[0][0]);
        }
        for (uint32_t g = 0, next = 0; g < GROUPS; ++g) {
          uint32_t n = shape.groupCounts[g];
          Mat34    s = bones[shape.groupBones[next]];
          for (uint32_t k = 1; k < n; ++k)
            s += bones[shape.groupBones[next + k]];
          groups[g] = n == 1 ? s : s * (1.0f / (float)n);
          next += n;
        }
        for (uint32_t k = 0; k < VERTS; ++k) {
          const VertexIn& v                          = shape.vertices[k];
          const Mat34&    m                          = groups[v.g & 0xFF];
          VertexOut&      o                          = theirs[i][k];
          Eigen::Map<Eigen::Vector3f>(o.p)           = m.leftCols<3>() * Eigen::Map<const Eigen::Vector3f>(v.p) + m.col(3);
          Eigen::Map<Eigen::Vector3f>(o.n)           = m.leftCols<3>() * Eigen::Map<const Eigen::Vector3f>(v.n);
          o.uv[0] = v.uv[0], o.uv[1] = v.uv[1];
        }
      }
    eigenBest = std::min(eigenBest, Seconds(t0) / FRAMES);
  }

  // The last frame's vertices of both, outside the timing.
  double most = 0, largest = 0;
  for (uint32_t i = 0; i < CHARS; ++i)
    for (uint32_t k = 0; k < VERTS; ++k)
      for (int j = 0; j < 3; ++j) {
        most    = std::max(most, (double)std::fabs(ours[i][k].p[j] - theirs[i][k].p[j]));
        largest = std::max(largest, (double)std::fabs(theirs[i][k].p[j]));
      }
  double total = viewsBest + skinBest;
  std::printf("%u characters of %u bones and %u vertices, ms per frame (best of %u runs of %u frames):\n", CHARS,
              BONES, VERTS, RUNS, FRAMES);
  std::printf("  views (update, choice, collection) %7.3f\n", viewsBest * 1000);
  std::printf("  posing and skinning               %7.3f\n", skinBest * 1000);
  std::printf("  ours in all                       %7.3f\n", total * 1000);
  std::printf("  Eigen posing and skinning         %7.3f\n", eigenBest * 1000);
  std::printf("ratio %.2fx (aim: within 2x); skinning alone %.2fx; largest difference %.2g of %.0f\n",
              total / eigenBest, skinBest / eigenBest, most, largest);
  std::printf("(%u of %u view frames walking or running)\n", walking, CHARS * FRAMES * RUNS);
  AvShutdown();
  HandleClose(geoset);
  HandleClose(device);
  return 0;
}
