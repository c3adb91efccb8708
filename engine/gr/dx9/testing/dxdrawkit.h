/*
 * Feeds the back end hand-made draw data in place of the real graphics layer. A test fills a Layer
 * with sources, states and models and installs it over g_dxCallbacks. Batch packs the ids of those
 * entries into command words, and the callbacks look the ids up again when the back end asks for
 * the data. Box and Quad build sources and can list the same triangles in world space, while
 * TestShader supplies the states of each pass. The Layer must stay alive and unchanged from
 * Install until Remove, as some callbacks hand out pointers into it.
 */
#pragma once
// Draw batches built by hand for the back end's drawing tests and
// benchmarks: stand-ins for the graphics layer's dynamic sources, transform
// states, model transforms and layer sets, test shaders with fixed-function
// passes, and geometry (boxes and quads) with their world-space triangles.

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/gr/dx9/dxint.h"
#include "engine/gr/gr.h"

namespace DxDrawKit {

// A dynamic source: vertices of a graphics-layer format and 16-bit indices.
struct Source {
  // The default format makes a 16-byte vertex: 12 bytes of position, then 4 of colour. The
  // callbacks pass the bytes on as they are, so they must already match the format.
  uint32_t              fvf = GR_FVF_POSITION | GR_FVF_DIFFUSE;
  std::vector<uint8_t>  vertices;
  std::vector<uint16_t> indices;
  // Counts vertices, not bytes, and has to be set by hand: nothing derives it from the byte
  // vector.
  uint32_t              count = 0;
};
struct View {
  float view[16], projection[16], eye[3];
};

// The stand-in graphics layer, one at a time.
struct Layer {
  // An id is an index into one of these vectors, and the callbacks check no range, so each id used
  // in a batch must name an entry that exists.
  std::vector<Source>                source;
  std::vector<Source>                geoset;
  std::vector<View>                  state;
  std::vector<std::vector<float>>    model;  // 4 x 4 row-vector transforms per model id
  std::vector<std::vector<uint32_t>> layerSet;
  std::vector<float>                 perturb;  // four floats per coordinate
  // The callback table as Install found it, put back by Remove.
  DdiCallbacks                       saved{};

  // The callbacks are plain function pointers, so their lambdas can capture nothing and reach the
  // installed layer through this pointer instead. It is null before Install and after Remove.
  static Layer*& Current() {
    static Layer* s_current = nullptr;
    return s_current;
  }
  void Install() {
    Current() = this;
    saved     = g_dxCallbacks;
    DdiCallbacks& t        = g_dxCallbacks;
    t.dynamicGetFvf        = [](uint32_t id) { return Current()->source[id].fvf; };
    t.dynamicGetIndexCount = [](uint32_t id) { return (uint32_t)Current()->source[id].indices.size(); };
    t.dynamicGetVertexCount = [](uint32_t id) { return Current()->source[id].count; };
    // Writes the whole source whatever the unnamed arguments say, so both buffers need room for
    // all its vertices and indices. The vertices go out as stored, with transformed set to 0.
    t.dynamicOutputVertices = [](uint32_t, void* vertices, uint32_t, uint32_t, uint16_t* indices, uint32_t id,
                                 uint32_t, const GrMatrix*, uint32_t* transformed, uint32_t) -> int {
      const Source& s = Current()->source[id];
      memcpy(vertices, s.vertices.data(), s.vertices.size());
      // The index buffer may be null, and a source such as Quad has no indices to copy.
      if (indices && !s.indices.empty())
        memcpy(indices, s.indices.data(), 2 * s.indices.size());
      *transformed = 0;
      return 1;
    };
    t.idMarkKnown      = [](uint32_t, uint32_t, uint32_t) {};
    // Hands out a pointer into the stored geoset, not a copy; active receives the vertex count.
    t.geosetGetIndices = [](uint32_t id, uint32_t* count, const uint16_t** indices, uint32_t* active) {
      const Source& g = Current()->geoset[id];
      *count          = (uint32_t)g.indices.size();
      *indices        = g.indices.data();
      *active         = g.count;
    };
    t.geosetGetVertices = [](uint32_t id, uint32_t* count, const void** vertices, uint32_t* fvf) {
      const Source& g = Current()->geoset[id];
      *count          = g.count;
      *vertices       = g.vertices.data();
      *fvf            = g.fvf;
    };
    // The unary plus turns the lambda into a function pointer, which the cast needs. The cast
    // hides the signature from the compiler, so a change to these parameters gets no type check
    // here.
    t.materialGetLayers = reinterpret_cast<DdiProc>(+[](uint32_t id, uint32_t* count, const uint32_t** ids) {
      const std::vector<uint32_t>& set = Current()->layerSet[id];
      *count                           = (uint32_t)set.size();
      *ids                             = set.data();
    });
    DdiSetSlot(t, DX_SLOT_STATE_MATRICES, +[](uint32_t id, float view[16], float projection[16], float eye[3]) {
      const View& v = Current()->state[id];
      memcpy(view, v.view, 64);
      memcpy(projection, v.projection, 64);
      memcpy(eye, v.eye, 12);
    });
    // Sixteen floats make one matrix, so a model of 32 floats reports a count of 2.
    DdiSetSlot<DdiModelGetTransforms4x4Proc>(t, DDI_SLOT_MODEL_TRANSFORMS_4X4,
               +[](uint32_t id, uint32_t, uint32_t* count, const float** matrices) {
                 const std::vector<float>& m = Current()->model[id];
                 *count                      = (uint32_t)(m.size() / 16);
                 *matrices                   = m.data();
               });
    // Reports no records in this form, which leaves the 4 x 4 slot above as the layer's one source
    // of model transforms.
    DdiSetSlot<DdiModelGetTransformsProc>(t, DDI_SLOT_MODEL_TRANSFORMS,
                                           +[](uint32_t, uint32_t, uint32_t* count, const GrMatrix** records) {
                                             *count   = 0;
                                             *records = nullptr;
                                           });
    // Gives the same array for every model id; the test must have filled perturb for as many
    // coordinates as are read.
    DdiSetSlot<DdiModelGetPerturbProc>(t, DDI_SLOT_MODEL_PERTURB, +[](uint32_t, uint32_t, const uint32_t*, const float** out) {
      *out = Current()->perturb.data();
    });
  }
  // Restores the whole table, so a callback changed by others since Install is lost too.
  void Remove() {
    g_dxCallbacks = saved;
    Current()     = nullptr;
  }
  // The id returned is the position in the vector, starting at 0. Sources, models and states are
  // numbered separately, so source 0 and model 0 can both exist.
  uint32_t AddSource(Source s) {
    source.push_back(std::move(s));
    return (uint32_t)source.size() - 1;
  }
  uint32_t AddModel(std::vector<float> transforms) {
    model.push_back(std::move(transforms));
    return (uint32_t)model.size() - 1;
  }
  uint32_t AddState(const View& v) {
    state.push_back(v);
    return (uint32_t)state.size() - 1;
  }
};

// With row vectors the offset belongs in the last row, elements 12 to 14.
inline std::vector<float> Translation(float x, float y, float z) {
  return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
}
// Left-handed perspective for row vectors: depth 0 at `zn`, 1 at `zf`.
inline View Perspective(float fovY, float aspect, float zn, float zf, bool mirrored = false) {
  View  v{};
  // A vertical field of 90 degrees gives ys = 1, and an aspect of 4/3 then gives xs = 0.75. With
  // zn = 1 and zf = 101 the depth terms are 1.01 and -1.01: z = 1 yields 0, and z = 101 yields
  // 102.01 - 1.01 = 101, which divided by w = 101 is 1.
  float ys = 1 / tanf(fovY / 2), xs = ys / aspect;
  // Mirroring negates x in the view, which also reverses the winding seen on screen. The eye stays
  // at the origin either way.
  const float view[16] = {mirrored ? -1.0f : 1.0f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const float proj[16] = {xs, 0, 0, 0, 0, ys, 0, 0, 0, 0, zf / (zf - zn), 1, 0, 0, -zn * zf / (zf - zn), 0};
  memcpy(v.view, view, 64);
  memcpy(v.projection, proj, 64);
  return v;
}

// A world-space triangle with one colour (ARGB) per triangle.
struct Triangle {
  float    p[3][3];
  uint32_t color;
};

// Vertices of a box: 24 (four per face), 36 indices, one colour per face
// (or one normal per face when `normals`). Faces wind clockwise from outside.
inline Source Box(const float c[3], float half, const uint32_t faceColors[6], bool normals,
                  std::vector<Triangle>* triangles = nullptr) {
  static const float kFaces[6][3][3] = {  // normal, u, v (u x v = -normal: clockwise seen from outside)
      {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
      {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},   {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}}};
  Source s;
  s.fvf = GR_FVF_POSITION | (normals ? GR_FVF_NORMAL : GR_FVF_DIFFUSE);
  for (int f = 0; f < 6; ++f) {
    const float(*a)[3] = kFaces[f];
    float       corner[4][3];
    // The signs walk around the face. For the first face of a box at the origin with half = 1 the
    // corners are (-1, -1, -1), (-1, 1, -1), (1, 1, -1) and (1, -1, -1).
    const int   su[4] = {-1, -1, 1, 1}, sv[4] = {-1, 1, 1, -1};
    for (int k = 0; k < 4; ++k) {
      for (int i = 0; i < 3; ++i)
        corner[k][i] = c[i] + half * (a[0][i] + su[k] * a[1][i] + sv[k] * a[2][i]);
      // Sized for the larger vertex: position and normal take 24 bytes, position and colour 16.
      uint8_t bytes[24];
      memcpy(bytes, corner[k], 12);
      if (normals)
        memcpy(bytes + 12, a[0], 12);
      else
        memcpy(bytes + 12, &faceColors[f], 4);
      s.vertices.insert(s.vertices.end(), bytes, bytes + (normals ? 24 : 16));
    }
    // Each face has its own four vertices, so face 2 starts at 8 and is indexed 8, 9, 10, 8, 10,
    // 11.
    uint16_t b = (uint16_t)(4 * f);
    for (uint16_t i : {0, 1, 2, 0, 2, 3})
      s.indices.push_back((uint16_t)(b + i));
    static const int kTriangles[2][3] = {{0, 1, 2}, {0, 2, 3}};
    if (triangles)
      for (const int* t : kTriangles) {
        Triangle tri;
        for (int k = 0; k < 3; ++k)
          memcpy(tri.p[k], corner[t[k]], 12);
        // The listed triangles take the face colour even when the vertices carry normals, so
        // faceColors may be left unread only if there are normals and no triangle list.
        tri.color = faceColors[f];
        triangles->push_back(tri);
      }
  }
  s.count = 24;
  return s;
}

// A quad in the plane z = `z` from (x0, y0) to (x1, y1), one colour, drawn
// without indices.
inline Source Quad(float x0, float y0, float x1, float y1, float z, uint32_t color,
                   std::vector<Triangle>* triangles = nullptr) {
  // Two triangles that share the diagonal from (x0, y0) to (x1, y1). With x0 < x1 and y0 < y1 they
  // wind clockwise seen from the negative z side.
  const float p[6][3] = {{x0, y0, z}, {x0, y1, z}, {x1, y1, z}, {x0, y0, z}, {x1, y1, z}, {x1, y0, z}};
  Source      s;
  for (const float* v : p) {
    uint8_t bytes[16];
    memcpy(bytes, v, 12);
    memcpy(bytes + 12, &color, 4);
    s.vertices.insert(s.vertices.end(), bytes, bytes + 16);
  }
  s.count = 6;
  if (triangles)
    for (int t = 0; t < 2; ++t) {
      Triangle tri;
      // Copies three consecutive rows of 12 bytes; the second triangle starts at row 3.
      memcpy(tri.p, p[3 * t], 36);
      tri.color = color;
      triangles->push_back(tri);
    }
  return s;
}

// A draw batch built record by record.
struct Batch {
  // The header alone is 16 bytes, and word 3 holds the size of the whole batch in bytes, so an
  // empty batch starts with 16 there.
  std::vector<uint32_t> words{16, DDI_CMD_DRAW_BATCH, 0, 16};

  template <class T>
  void Put(const T& record) {
    // The record's size must be a multiple of 4, or its tail would not fit the words added. Word 3
    // is brought up to date each time: a first 16-byte record takes it from 16 to 32.
    size_t at = words.size();
    words.resize(at + sizeof(T) / 4);
    memcpy(&words[at], &record, sizeof(T));
    words[3] = (uint32_t)(4 * words.size());
  }
  void Layers(uint32_t id, float priority = 1) { Put(DdiCmdBatchLayers{16, DDI_CMD_BATCH_LAYERS, id, priority}); }
  void Shader(uint32_t id, uint32_t flags = 0) { Put(DdiCmdBatchShader{16, DDI_CMD_BATCH_SHADER, id, flags}); }
  void Draw(uint32_t source, uint32_t model, uint32_t state, uint32_t color = 0xFFFFFFFF, uint32_t run = 0,
            uint32_t item = 0, uint32_t lights = 0, const DdiMatConst* constants = nullptr, uint32_t count = 0) {
    DdiCmdDraw d{};
    d.size           = sizeof(DdiCmdDraw);
    d.code           = DDI_CMD_DRAW_DYNAMIC;
    d.modelId        = model;
    d.sourceId       = source;
    d.transformState = state;
    d.itemFlags      = item;
    d.color          = color;
    d.run            = run;
    d.lightMask      = lights;
    // Only the address goes into the batch, so the constants must outlive its use.
    d.constants      = (uintptr_t)constants;
    d.constantCount  = count;
    Put(d);
  }
  void Geoset(uint32_t geoset, uint32_t model, uint32_t state, uint32_t color = 0xFFFFFFFF) {
    Draw(geoset, model, state, color);
    // Turns the record just added into a geoset draw by overwriting its second word, the code; the
    // geoset id already sits in the source field.
    words[words.size() - sizeof(DdiCmdDraw) / 4 + 1] = DDI_CMD_DRAW_GEOSET;
  }
  uint32_t       Bytes() const { return (uint32_t)(4 * words.size()); }
  const uint8_t* Data() const { return reinterpret_cast<const uint8_t*>(words.data()); }
};

// A light record of the device's light slots.
inline std::vector<uint32_t> LightRecord(uint32_t slot, uint32_t type, const float diffuseRgb[3],
                                         const float ambientRgb[3], const float direction[3]) {
  // The colours are stored blue, green, red, the reverse of the arguments.
  float f[11] = {diffuseRgb[2], diffuseRgb[1], diffuseRgb[0], ambientRgb[2], ambientRgb[1], ambientRgb[0],
                 direction[0],  direction[1],  direction[2],  0,             1e6f};
  // Four header words and eleven floats make 15 words, the 60 bytes given in the first.
  std::vector<uint32_t> r{60, DDI_CMD_LIGHTS, slot, type};
  for (float v : f) {
    uint32_t u;
    memcpy(&u, &v, 4);
    r.push_back(u);
  }
  return r;
}

// A shader of fixed-function passes: each pass applies its render block and
// takes the vertex colour (or the generated lighting) on stage 0.
class TestShader : public CDxShader {
 public:
  struct Pass {
    Pass() = default;
    Pass(std::vector<uint32_t> block) : render(std::move(block)) {}
    // Two mask words with no bit set: a block that names no state.
    std::vector<uint32_t> render{0, 0};  // a render-state block
    uint32_t              flags = 0;
    std::vector<uint32_t> layers;
    std::vector<uint32_t> generation;  // texture-coordinate generation words
    const CArray<uint32_t>* pixelConstants = nullptr;
  };
  // The list needs at least one pass. A reported count of 0 stands for the number of passes given.
  TestShader(CDxContext* context, uint32_t id, std::vector<Pass> passes, uint32_t reported = 0)
      : CDxShader(context, id), m_passes(std::move(passes)),
        m_reported(reported ? reported : (uint32_t)m_passes.size()) {}
  bool BeginPass(uint32_t pass, DxPassData* out) override {
    // A pass past the end of the list repeats the last one, which lets the reported count exceed
    // the passes supplied.
    const Pass& p = m_passes[pass < m_passes.size() ? pass : m_passes.size() - 1];
    IDxShaderApplyRenderStates(m_context, (uint32_t)p.render.size(), p.render.data());
    // One mask word and two values. The second argument is left at its default, the current
    // result, which at stage 0 is the diffuse colour. The pointers put in out lead into m_passes
    // and last as long as the shader.
    static const uint32_t kStage[] = {1u << D3DTSS_COLOROP | 1u << D3DTSS_ALPHAOP, D3DTOP_SELECTARG2,
                                      D3DTOP_SELECTARG2};
    IDxShaderApplyStageStates(m_context, 0, 3, kStage);
    *out = DxPassData{p.pixelConstants,
                      (uint32_t)p.layers.size(),
                      p.layers.data(),
                      (uint32_t)p.generation.size(),
                      nullptr,
                      p.generation.data(),
                      p.flags};
    return true;
  }
  uint32_t GetPassCount() override { return m_reported; }
  // Every pass gives the same answer: the diffuse key bit and no generation words, even if the
  // pass has generation words of its own.
  void     GetPassVertexInfo(uint32_t, uint32_t* vertexShaderId, uint32_t* keyBits, uint32_t* genCount,
                             const uint32_t** genWords) override {
    *vertexShaderId = 0xFFFFFFFF;
    *keyBits        = DX_VSKEY_DIFFUSE >> 8;
    *genCount       = 0;
    *genWords       = nullptr;
  }
  bool IsValid() override { return true; }

 private:
  std::vector<Pass> m_passes;
  uint32_t          m_reported;
};

// Render blocks.
inline std::vector<uint32_t> NoCull() { return {1u << D3DRS_CULLMODE, 0, D3DCULL_NONE}; }
// The values follow the order of the bits, not of the names in the mask: source blend (19),
// destination blend (20), cull mode (22), blend enable (27).
inline std::vector<uint32_t> AlphaBlend() {
  return {1u << D3DRS_CULLMODE | 1u << D3DRS_SRCBLEND | 1u << D3DRS_DESTBLEND | 1u << D3DRS_ALPHABLENDENABLE, 0,
          D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DCULL_NONE, TRUE};
}
// Same mask and value order as AlphaBlend, with source and destination both added in full.
inline std::vector<uint32_t> AddBlend() {
  return {1u << D3DRS_CULLMODE | 1u << D3DRS_SRCBLEND | 1u << D3DRS_DESTBLEND | 1u << D3DRS_ALPHABLENDENABLE, 0,
          D3DBLEND_ONE, D3DBLEND_ONE, D3DCULL_NONE, TRUE};
}

}  // namespace DxDrawKit
