// Model file reading: the geometry block (chunk 4000) with its material
// records, the skeleton block (chunk 4001) and the name lists. Every count is
// checked against the chunk's end in 64 bits, and every index the building
// uses is checked here, so that a bad file fails with its code and never
// reaches an assertion.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "engine/model/mdlint.h"

namespace {

// A read cursor over one chunk.
struct Cursor {
  // The range is half open: p moves forward as data is consumed, and p equal to end means the
  // chunk is used up.
  const uint8_t* p;
  const uint8_t* end;
  // The count arrives in 64 bits so that a product of file counts cannot wrap before the
  // comparison. A null cursor fails even for 0 bytes, while a cursor at its end still has 0 bytes.
  bool Has(uint64_t bytes) const { return p && (uint64_t)(end - p) >= bytes; }
  // Peeks at a value without moving the cursor. Neither this nor Get or Take tests the bounds, so
  // a Has that covers the bytes must come first.
  template <class T>
  T At(uint64_t offset) const {
    T v;
    memcpy(&v, p + offset, sizeof(T));
    return v;
  }
  template <class T>
  T Get() {
    T v;
    memcpy(&v, p, sizeof(T));
    p += sizeof(T);
    return v;
  }
  // Hands out the start of a run and steps over it. Callers test one sum with Has and then take
  // several runs in a row, so the runs taken must add up to the sum tested.
  const uint8_t* Take(uint64_t bytes) {
    const uint8_t* at = p;
    p += bytes;
    return at;
  }
};

// Copies through memcpy because the file records are packed. A 9-byte material record, for
// example, holds its hash at offset 2, which need not be aligned.
template <class T>
T Read(const uint8_t* p) {
  T v;
  memcpy(&v, p, sizeof(T));
  return v;
}

// The least size of a block and also the offset where its data starts. The last geometry header
// field is the 16-bit word at 0x52, which ends at byte 84.
constexpr uint32_t GEOMETRY_HEADER = 84;
constexpr uint32_t SKELETON_HEADER = 88;
constexpr uint32_t MODEL_VERSION   = 38;

// Material numbers run through the plain list first and then the binary list: with 3 plain and 2
// binary materials, number 3 is the first binary one. The count is right only once both lists are
// read.
uint32_t MaterialCount(const MdlGeometry* g) { return (uint32_t)(g->plain.size() + g->binary.size()); }

// Strictly increasing float key times (NaN fails).
bool ReadPlainMaterials(MdlGeometry* g, Cursor* c, uint32_t m, uint32_t s, uint32_t mode) {
  // One check covers all the runs taken below: 8 bytes a material, 9 a slot, and one more a slot
  // when the mode word is not 0. Two materials with 3 slots need 16 + 27 = 43 bytes, or 46 with
  // mode bytes.
  uint64_t need = (uint64_t)m * 8 + (uint64_t)s * (2 + 1 + 4 + 1 + 1) + (mode ? s : 0);
  if (!c->Has(need))
    return false;
  // The slot data is stored by field and not by slot: all the flag words, then all the texture
  // bytes, and so on. The order of these calls is the file's layout.
  const uint8_t* recs   = c->Take((uint64_t)m * 8);
  const uint8_t* stage  = c->Take((uint64_t)s * 2);
  const uint8_t* tex    = c->Take(s);
  const uint8_t* hashes = c->Take((uint64_t)s * 4);
  const uint8_t* ops    = c->Take(s);
  const uint8_t* coords = c->Take(s);
  const uint8_t* modes  = mode ? c->Take(s) : nullptr;
  g->plain.resize(m);
  uint32_t total = 0;
  for (uint32_t i = 0; i < m; ++i) {
    const uint8_t*    r = recs + i * 8;
    MdlPlainMaterial& e = g->plain[i];
    ModelConvertMaterialFlags(r[0], &e.stateFlags, &e.mode);
    e.shaderKind  = ModelConvertShaderKind(r[1]);
    e.curveHash   = Read<uint32_t>(r + 2);
    e.pixelShader = r[6];
    e.slotCount   = r[7];
    e.curveIndex  = 0;
    if (e.pixelShader == 8)  // a material kind the program has no shader for
      return false;
    total += e.slotCount;
  }
  // The slot counts must use up the slots exactly. The running slot number below relies on this to
  // stay inside both the slot list and the runs taken from the file.
  if (total != s)
    return false;
  g->slots.resize(s);
  uint32_t slot = 0;
  for (uint32_t i = 0; i < m; ++i) {
    for (uint32_t k = 0; k < g->plain[i].slotCount; ++k, ++slot) {
      MdlSlot& e    = g->slots[slot];
      e.stageFlags  = ModelConvertStageFlags(Read<uint16_t>(stage + slot * 2));
      // The byte is signed, so 0xFF reads as -1. Of the negative values -1 to -3 are accepted, and
      // 0xFC, which is -4, refuses the file.
      e.texture     = (int8_t)tex[slot];
      if (e.texture < -3)
        return false;
      e.animHash    = Read<uint32_t>(hashes + slot * 4);
      e.matrixIndex = 0;
      e.stageOp     = ModelConvertStageOp(ops[slot]);
      e.coordSource = coords[slot];
      // The low seven bits must stay below the number of texture names, unless the slot carries
      // stage flag 0x200000 (file bit 0x10). This is why the names have to be in the record before
      // the materials are read.
      if ((e.coordSource & 0x7F) >= g->baseTextureCount && !(e.stageFlags & 0x200000))
        return false;
      // Without mode bytes each slot gets 6, the same value the conversion gives for a byte of 0.
      e.addressMode = modes ? ModelConvertAddressMode(modes[slot], e.coordSource) : 6;
      if (e.stageFlags & (0x20 | 0x40))
        g->plain[i].mode |= 1;
      // A slot with a negative texture and without stage flag 0x800 may not name an animation. It
      // makes the whole geometry reserve the projection transform, whatever the header flags say
      // later.
      if (e.texture < 0 && !(e.stageFlags & 0x800)) {
        if (e.animHash)
          return false;
        g->geometryFlags |= MODEL_GEOMETRY_FLAG_RESERVE_TEX_PROJECTION_TRANSFORM;
      }
    }
  }
  return true;
}

// Reads b materials, t textures, k constants and x texture transforms. The constant names between
// the fixed runs and the transforms vary in length, so the transforms get a bounds check of their
// own once the names are passed.
bool ReadBinaryMaterials(MdlGeometry* g, Cursor* c, uint32_t b, uint32_t t, uint32_t k, uint32_t x, uint32_t mode) {
  uint64_t need = (uint64_t)b * 9 + (uint64_t)t * (mode ? 4 : 3) + (uint64_t)k * 8;
  if (!c->Has(need))
    return false;
  const uint8_t* recs  = c->Take((uint64_t)b * 9);
  const uint8_t* texs  = c->Take((uint64_t)t * (mode ? 4 : 3));
  const uint8_t* kinds = c->Take((uint64_t)k * 4);
  const uint8_t* hashs = c->Take((uint64_t)k * 4);
  g->binary.resize(b);
  uint32_t running = 0;
  for (uint32_t i = 0; i < b; ++i) {
    const uint8_t*     r = recs + i * 9;
    MdlBinaryMaterial& e = g->binary[i];
    ModelConvertMaterialFlags(r[0], &e.stateFlags, &e.mode);
    // Binary materials carry mode bit 1 in all cases, while a plain material gets it only through
    // its slots' stage flags.
    e.mode |= 1;
    e.kind       = r[1];
    e.curveHash  = Read<uint32_t>(r + 2);
    e.byte1      = r[6];
    // Each material owns the half-open constant range from firstConst to endConst. Counts of 2, 0
    // and 3 give 0-2, 2-2 and 2-5, and k must then be 5.
    e.firstConst = running;
    running += r[7];
    e.endConst   = running;
    e.byte2      = r[8];
    e.curveIndex = 0;
  }
  if (running != k)
    return false;
  g->binaryTextures.resize(t);
  for (uint32_t i = 0; i < t; ++i) {
    const uint8_t*    r = texs + (uint64_t)i * (mode ? 4 : 3);
    MdlBinaryTexture& e = g->binaryTextures[i];
    // Only the low eight file flags count for a binary texture; the upper byte of the word is
    // dropped before the conversion.
    e.stageFlags  = ModelConvertStageFlags(Read<uint16_t>(r) & 0xFF);
    e.texture     = (int8_t)r[2];
    if (e.texture < -3)
      return false;
    // The constant 0x80 stands in for a slot's coordinate source, so file mode 5 is accepted here
    // and becomes 4 instead of falling back to 6.
    e.addressMode = mode ? ModelConvertAddressMode(r[3], 0x80) : 6;
  }
  g->constants.resize(k);
  for (uint32_t i = 0; i < k; ++i) {
    MdlConstant& e = g->constants[i];
    e.kindFlags  = Read<uint32_t>(kinds + (uint64_t)i * 4);
    e.curveHash  = Read<uint32_t>(hashs + (uint64_t)i * 4);
    e.curveIndex = 0;
    e.grConstId  = 0;
    // The search for the terminator is bounded by the chunk, so a name that runs to the end
    // without a zero byte refuses the file. So does a name that would start at the end.
    const uint8_t* z = (const uint8_t*)memchr(c->p, 0, (size_t)(c->end - c->p));
    if (!z)
      return false;
    e.name.assign((const char*)c->p, (size_t)(z - c->p));
    c->p = z + 1;
  }
  if (!c->Has((uint64_t)x * 8))
    return false;
  const uint8_t* flags  = c->Take((uint64_t)x * 4);
  const uint8_t* hashes = c->Take((uint64_t)x * 4);
  g->texTransforms.resize(x);
  for (uint32_t i = 0; i < x; ++i) {
    MdlTexTransform& e = g->texTransforms[i];
    e.flags       = Read<uint32_t>(flags + (uint64_t)i * 4);
    e.animHash    = Read<uint32_t>(hashes + (uint64_t)i * 4);
    e.matrixIndex = 0;
    // A transform without an animation makes the geometry reserve the identity transform.
    if (!e.animHash)
      g->geometryFlags |= MODEL_GEOMETRY_FLAG_RESERVE_TEX_IDENTITY_TRANSFORM;
  }
  return true;
}

// Raises the matrix count to take in a 0-based bone and never lowers it: bone 5 asks for at least
// 6 matrices. Bone -1 means unattached and still needs one matrix. Callers refuse other negative
// numbers first, since the cast would turn them into huge counts.
void RaiseMatrixCount(MdlGeometry* g, int32_t bone) {
  if (bone == -1) {
    g->geometryFlags |= MODEL_GEOMETRY_FLAG_UNATTACHED;
    g->matrixCount = std::max(g->matrixCount, 1u);
  } else {
    g->matrixCount = std::max(g->matrixCount, (uint32_t)bone + 1);
  }
}

// The cloud block of the header's size (0: no clouds).
bool ReadClouds(MdlGeometry* g, Cursor* c, uint32_t size, uint32_t clouds, uint32_t emitters, uint32_t keys) {
  // With a size of 0 the three counts are not looked at, even when they are not 0.
  if (!size)
    return true;
  if (!clouds || !emitters || !c->Has(size))
    return false;
  // The size must match the counts exactly: 88 bytes a cloud, 80 an emitter and 24 a key. One
  // cloud with 2 emitters and 3 keys takes 88 + 160 + 72 = 320 bytes. With that settled, the reads
  // below need no further bounds checks.
  uint64_t need = (uint64_t)clouds * 88 + (uint64_t)emitters * 80 + (uint64_t)keys * 16 + (uint64_t)keys * 8;
  if (need != size)
    return false;
  const uint8_t* p = c->Take(size);
  g->clouds.resize(clouds);
  memcpy(g->clouds.data(), p, (size_t)clouds * 88);
  p += (size_t)clouds * 88;
  uint64_t emitterSum = 0, keySum = 0;
  for (const MdlCloud& cl : g->clouds) {
    // Written as a negation so that a NaN scale is refused together with the negative ones.
    if (!(cl.scale >= 0) || cl.material >= MaterialCount(g) || (cl.bone < 0 && cl.bone != -1))
      return false;
    // A cloud without flip columns has to leave the other flip fields at 0 too.
    if (!cl.flipColumns && (cl.flipRows || cl.flipFirst || cl.flipCount || cl.flipFps != 0))
      return false;
    emitterSum += cl.emitterCount;
    keySum += cl.keyCount;
  }
  // The clouds' own counts must add up to the header's. The walk that assigns emitters to clouds
  // depends on it.
  if (emitterSum != emitters || keySum != keys)
    return false;
  for (const MdlCloud& cl : g->clouds)
    RaiseMatrixCount(g, cl.bone);
  g->cloudEmitters.resize(emitters);
  uint32_t cloud = 0, inCloud = 0;
  for (uint32_t i = 0; i < emitters; ++i) {
    memcpy(g->cloudEmitters[i].raw, p + (uint64_t)i * 80, 80);
    // Steps over clouds whose emitters are used up, including those with none: counts of 2, 0 and
    // 1 give emitters 0 and 1 to cloud 0 and emitter 2 to cloud 2. The equal sums checked above
    // keep this loop inside the cloud list.
    while (inCloud >= g->clouds[cloud].emitterCount) {
      ++cloud;
      inCloud = 0;
    }
    g->cloudEmitters[i].cloud = cloud;
    ++inCloud;
  }
  p += (uint64_t)emitters * 80;
  // The owning cloud follows from file order alone, so it has to be stored before this sort. The
  // sort is stable: emitters with equal sort bytes keep their file order.
  std::stable_sort(g->cloudEmitters.begin(), g->cloudEmitters.end(),
                   [](const MdlCloudEmitter& a, const MdlCloudEmitter& b) { return a.SortByte() < b.SortByte(); });
  // Indices within a cloud are counted after the sort and follow the sorted order. If a cloud's
  // two emitters have sort bytes 5 and 2, the second one in the file gets index 0.
  std::vector<uint32_t> running(clouds, 0);
  for (MdlCloudEmitter& e : g->cloudEmitters)
    e.indexInCloud = running[e.cloud]++;
  g->cloudKeys.resize((size_t)keys * 4);
  if (keys)
    memcpy(g->cloudKeys.data(), p, (size_t)keys * 16);
  p += (size_t)keys * 16;
  for (int run = 0; run < 2; ++run) {
    g->cloudKeyWords[run].resize(keys);
    for (uint32_t i = 0; i < keys; ++i) {
      uint32_t w = Read<uint32_t>(p + (uint64_t)i * 4);
      // Words of the first run are kept as they are. In the second run, an obstacle type above 3
      // becomes 0 and does not refuse the file.
      g->cloudKeyWords[run][i] = run == 1 ? (w <= 3 ? w : 0) : w;
    }
    p += (size_t)keys * 4;
  }
  // Marks each material a cloud uses with mode bit 8 and moves shader kinds 0 and 11 to 15. The
  // change is made in the material record itself, so a geoset with the same material number sees
  // it too. Two clouds on one material do no harm, as 15 is not converted again.
  for (const MdlCloud& cl : g->clouds) {
    if (cl.material < g->plain.size()) {
      MdlPlainMaterial& m = g->plain[cl.material];
      m.mode |= 8;
      if (m.shaderKind == 0 || m.shaderKind == 11)
        m.shaderKind = 15;
    } else {
      g->binary[cl.material - g->plain.size()].mode |= 8;
    }
  }
  return true;
}

}  // namespace

uint32_t MdlCloudEmitter::Kind() const { return Read<uint32_t>(raw + 20); }

// Reads the sections in file order and stops at the first bad one with that section's code,
// leaving in the record what was read until then. The texture names must be loaded before the
// call. The record should start out empty, because cloths and visibility tracks are appended and
// flags and matrix count only grow. An empty block counts as success and changes nothing.
uint32_t ModelGeometryRead(MdlGeometry* g, const uint8_t* block, const uint8_t* end) {
  if (block == end)
    return 0;
  if (!block || end < block || (size_t)(end - block) < GEOMETRY_HEADER)
    return 3;
  const uint8_t* h = block;
  Cursor         c{block + GEOMETRY_HEADER, end};
  uint32_t content = Read<uint32_t>(h + 0x08);
  g->headerWords[0] = Read<uint32_t>(h + 0x0C);
  g->headerWords[1] = Read<uint32_t>(h + 0x10);
  g->headerFlags    = Read<uint32_t>(h + 0x24);
  g->headerWord28   = Read<uint32_t>(h + 0x28);
  g->baseTextureCount = (uint32_t)g->textureNames.size();

  // Lights.
  uint32_t lights = h[0x30];
  if (!c.Has((uint64_t)lights * 28))
    return 20;
  g->lights.resize(lights);
  if (lights)
    memcpy(g->lights.data(), c.Take((uint64_t)lights * 28), (size_t)lights * 28);

  // Geometry animation tracks (a light's track): the 1-based light at +0,
  // the key counts of its colour, intensity, near and far range at +8 to
  // +20; then per run its times (float seconds) and values (3 bytes of
  // colour, else a float). Times that do not rise refuse the file.
  uint32_t tracks = Read<uint16_t>(h + 0x50);
  g->lightTracks.resize(tracks);
  for (uint32_t i = 0; i < tracks; ++i) {
    if (!c.Has(24))
      return 20;
    MdlLightTrack& t = g->lightTracks[i];
    t.lightId        = c.At<uint32_t>(0);
    uint64_t k[4];
    // The word at +4 of the track header is passed over. The counts are widened to 64 bits here so
    // that the byte sums below cannot wrap.
    for (int j = 0; j < 4; ++j)
      k[j] = c.At<uint32_t>(8 + j * 4);
    c.Take(24);
    // A colour key takes 7 bytes (a 4-byte time and 3 bytes of colour), a key of the other runs 8.
    // Two colour keys and one intensity key make 14 + 8 = 22 bytes.
    uint64_t tail = k[0] * 7 + (k[1] + k[2] + k[3]) * 8;
    if (!c.Has(tail))
      return 20;
    for (int j = 0; j < 4; ++j) {
      const uint8_t* times  = c.Take(k[j] * 4);
      const uint8_t* values = c.Take(k[j] * (j ? 4 : 3));
      t.times[j].resize((size_t)k[j]);
      for (uint64_t n = 0; n < k[j]; ++n) {
        float seconds = Read<float>(times + n * 4);
        // At 100000 ticks a second this bound gives at most 2.1 billion ticks, which still fits a
        // signed 32-bit integer. The negated form also refuses NaN.
        if (!(std::fabs(seconds) < 21000.0f))
          return 20;
        t.times[j][n] = (int32_t)(seconds * 100000.0f);
        // The order is tested on the ticks and not on the seconds, so two times that fall on the
        // same tick are refused: 0.000001 and 0.000002 seconds both become tick 0.
        if (n && t.times[j][n] <= t.times[j][n - 1])
          return 20;
      }
      if (j)
        for (uint64_t n = 0; n < k[j]; ++n)
          t.values[j - 1].push_back(Read<float>(values + n * 4));
      else
        t.colours.assign(values, values + k[j] * 3);
    }
  }
  g->animTracks = tracks;

  // Materials.
  uint32_t m = h[0x18], b = h[0x19], k = Read<uint16_t>(h + 0x1A), s = h[0x1C], t = h[0x1D];
  uint32_t x = Read<uint16_t>(h + 0x1E), mode = Read<uint32_t>(h + 0x20);
  if (m > 254 || s > 127 || mode > 7)
    return 11;
  g->slotMode = mode;
  // Plain materials come first in the file, and the binary ones continue their numbering. Cloths,
  // lightnings, geosets, streaks and clouds check their material numbers against the total, so
  // both lists must be complete before any of them.
  if (!ReadPlainMaterials(g, &c, m, s, mode) || !ReadBinaryMaterials(g, &c, b, t, k, x, mode))
    return 11;
  uint32_t materials = MaterialCount(g);

  // Cloths: the tail is the two bone tables, the vertices, the indices,
  // the lock bones (one per locked vertex, per vertex with soft locks), the
  // colliders, the soft locks, the constraints of both levels (index pairs,
  // then rest lengths), the second level's indices and, per vertex that
  // the second level drops, three weights and three parents.
  if (content & 0x20) {
    if (!c.Has(8))
      return 16;
    uint32_t count = c.At<uint32_t>(4);
    c.Take(8);
    // The count has no limit of its own, but each round needs another 46 bytes, so a false count
    // ends at the chunk's end. Cloths are appended one by one and not sized from the count in
    // advance.
    for (uint32_t i = 0; i < count; ++i) {
      if (!c.Has(46))
        return 16;
      const uint8_t* r = c.Take(46);
      MdlCloth       e;
      uint64_t       boneA = Read<uint32_t>(r + 0), boneB = Read<uint32_t>(r + 4);
      e.material         = Read<uint32_t>(r + 8);
      e.flags            = r[12];
      e.rigidness        = r[13];
      e.weight           = Read<float>(r + 14);
      e.sets             = r[19];
      e.vertexCount      = Read<uint16_t>(r + 20);
      uint64_t indices   = Read<uint32_t>(r + 22);
      e.lockCount        = Read<uint32_t>(r + 26);
      uint64_t colliders = Read<uint32_t>(r + 30);
      uint64_t soft      = Read<uint16_t>(r + 34);
      uint64_t pairs[2]  = {Read<uint16_t>(r + 36), Read<uint16_t>(r + 38)};
      e.lodVertexCount   = Read<uint16_t>(r + 40);
      uint64_t lodIndices = Read<uint32_t>(r + 42);
      // A vertex is 3 floats of position and 2 for each texture coordinate set, so one set makes a
      // stride of 5 floats.
      uint64_t verts = e.vertexCount, stride = 3 + 2 * (uint64_t)e.sets;
      if (e.material >= materials || !verts || e.sets > 8 || e.lockCount > verts)
        return 16;
      // With flag 0x40 the soft locks, if there are some, must number one for each vertex that is
      // not locked: 100 vertices with 10 locked need 90.
      if (soft && (e.flags & 0x40) && soft != verts - e.lockCount)
        return 16;
      // Level 1 lies between the locked vertices and level 0, or is absent
      // with flag bit 1.
      bool lod = !(e.flags & 2);
      // A second level must keep at least one vertex and all the locked ones. Without it, its
      // vertex, index and pair counts have to be 0.
      if (lod ? (e.lodVertexCount > verts || e.lodVertexCount < e.lockCount || !e.lodVertexCount)
              : (e.lodVertexCount || lodIndices || pairs[1]))
        return 16;
      uint64_t locks   = (e.flags & 0x40) ? verts : e.lockCount;
      uint64_t dropped = lod ? verts - e.lodVertexCount : 0;
      // A dropped vertex costs 18 bytes: three float weights and three 16-bit parents. If level 1
      // keeps 40 of 100 vertices, 60 are dropped and take 1080 bytes. The terms of this sum must
      // match the calls of take below one for one.
      uint64_t tail = (boneA + boneB) * 4 + verts * stride * 4 + indices * 2 + locks * 4 + colliders * 36 +
                      soft * 4 + (pairs[0] + pairs[1]) * 8 + lodIndices * 2 + dropped * 18;
      if (!c.Has(tail))
        return 16;
      // Fills a vector with the next n elements, not bytes; the element type comes from the
      // vector. The order of the calls is the file's order, and the bounds were tested with the
      // sum above.
      auto take = [&](auto* out, uint64_t n) {
        using T = typename std::remove_reference_t<decltype(*out)>::value_type;
        out->resize((size_t)n);
        if (n)
          memcpy(out->data(), c.Take(n * sizeof(T)), (size_t)n * sizeof(T));
      };
      take(&e.boneTableA, boneA);
      take(&e.boneTableB, boneB);
      take(&e.vertices, verts * stride);
      take(&e.indices, indices);
      take(&e.lockBones, locks);
      take(&e.colliders, colliders);
      take(&e.softLocks, soft);
      for (int l = 0; l < 2; ++l) {
        take(&e.pairs[l], pairs[l] * 2);
        take(&e.restLengths[l], pairs[l]);
      }
      take(&e.lodIndices, lodIndices);
      take(&e.lodWeights, dropped * 3);
      take(&e.lodParents, dropped * 3);
      g->cloths.push_back(std::move(e));
    }
  }

  // Lightnings: the records, then the sources and the targets of all of
  // them in lightning order.
  if (content & 0x80) {
    uint32_t count = Read<uint16_t>(h + 0x52);
    if (!count || !c.Has((uint64_t)count * 48))
      return 27;
    g->lightnings.resize(count);
    memcpy(g->lightnings.data(), c.Take((uint64_t)count * 48), (size_t)count * 48);
    uint64_t sources = 0, targets = 0;
    for (const MdlLightning& l : g->lightnings) {
      if (l.material >= materials)
        return 27;
      // No record stores where its sources or targets start. The start is the sum of the counts
      // before it: with source counts of 2 and 1, the second lightning's source is number 2.
      sources += l.sourceCount;
      targets += l.targetCount;
    }
    if (!sources || !targets || !c.Has(sources * 24 + targets * 16))
      return 27;
    g->lightningSources.resize((size_t)sources);
    memcpy(g->lightningSources.data(), c.Take(sources * 24), (size_t)sources * 24);
    g->lightningTargets.resize((size_t)targets);
    memcpy(g->lightningTargets.data(), c.Take(targets * 16), (size_t)targets * 16);
    g->geometryFlags |= MODEL_GEOMETRY_FLAG_UNATTACHED;
  }

  // Geosets.
  uint32_t geosets = Read<uint32_t>(h + 0x44);
  if (geosets > 254)
    return 14;
  uint32_t maxBone = 0;
  bool     anyBone = false;
  g->geosets.resize(geosets);
  for (uint32_t i = 0; i < geosets; ++i) {
    if (!c.Has(36))
      return 14;
    const uint8_t* r = c.Take(36);
    MdlGeoset&     e = g->geosets[i];
    e.material  = Read<uint16_t>(r);
    e.lowestOff = (r[2] & 1) != 0;
    for (int l = 0; l < 3; ++l)
      e.indexCount[l] = Read<uint32_t>(r + 4 + 4 * l);
    e.vertexCount = Read<uint32_t>(r + 16);
    e.fileFormat  = Read<uint32_t>(r + 20);
    uint32_t groups = Read<uint32_t>(r + 24), bones = Read<uint32_t>(r + 28), third = Read<uint32_t>(r + 32);
    // A geoset needs indices at its first level, vertices, groups and bones. The limit of 0x10000
    // vertices is what 16-bit indices can reach.
    if (!e.indexCount[0] || !e.vertexCount || !groups || !bones || e.material >= materials ||
        e.vertexCount > 0x10000)
      return 14;
    // The converted format decides how many bytes a vertex takes in the file, so it has to be
    // valid before the size is asked for.
    e.grFormat = MdlFvfToGrFvf(e.fileFormat);
    if (!GrFvfIsValid(e.grFormat))
      return 14;
    // A level stores indices only when its count differs from that of the level before. Counts of
    // 300, 300 and 120 store 300, none and 120. A level with a count of 0 also ends up with an
    // empty list, so indexCount is needed to tell it from a shared one.
    uint64_t own[3] = {e.indexCount[0], e.indexCount[1] != e.indexCount[0] ? e.indexCount[1] : 0,
                       e.indexCount[2] != e.indexCount[1] ? e.indexCount[2] : 0};
    uint64_t vsize = GrFvfGetVertexSize(e.grFormat);
    uint64_t tail  = (own[0] + own[1] + own[2]) * 2 + (uint64_t)e.vertexCount * vsize + (uint64_t)groups * 4 +
                    (uint64_t)bones * 4 + (uint64_t)third * 12;
    if (!c.Has(tail))
      return 14;
    for (int l = 0; l < 3; ++l) {
      if (!own[l])
        continue;
      const uint8_t* p = c.Take(own[l] * 2);
      e.indices[l].resize((size_t)own[l]);
      memcpy(e.indices[l].data(), p, (size_t)own[l] * 2);
      for (uint16_t index : e.indices[l])
        if (index >= e.vertexCount)
          return 14;
    }
    const uint8_t* v = c.Take((uint64_t)e.vertexCount * vsize);
    e.vertices.assign(v, v + (size_t)((uint64_t)e.vertexCount * vsize));
    e.groups.resize(groups);
    memcpy(e.groups.data(), c.Take((uint64_t)groups * 4), (size_t)groups * 4);
    e.boneIndices.resize(bones);
    memcpy(e.boneIndices.data(), c.Take((uint64_t)bones * 4), (size_t)bones * 4);
    e.seams.resize((size_t)third * 3);
    if (third)
      memcpy(e.seams.data(), c.Take((uint64_t)third * 12), (size_t)third * 12);
    // The groups split the bone list into consecutive runs, so groups of 2 and 3 need exactly 5
    // bone entries. The sum is kept in 64 bits so that large words cannot wrap to a matching
    // value.
    uint64_t groupSum = 0;
    for (uint32_t w : e.groups)
      groupSum += w;
    if (groupSum != bones || bones > 0x10000)
      return 14;
    for (uint32_t bone : e.boneIndices) {
      if (bone >= 0x10000)
        return 14;
      maxBone = std::max(maxBone, bone);
      anyBone = true;
    }
  }
  // The highest bone is 0-based, hence the added one. The result joins any count already there and
  // does not replace it, and the streaks and clouds read later may raise it again.
  if (anyBone)
    g->matrixCount = std::max(g->matrixCount, maxBone + 1);

  // Collision layers: a geoset of positions each, and a copy of the block.
  uint32_t layers = Read<uint16_t>(h + 0x4C);
  // Geosets from an earlier read are given up before their handles are overwritten. The new list
  // starts as nulls, so after a failure part way the layers not yet made hold null and no stray
  // handle.
  g->ReleaseCollision();
  g->collisionGeosets.assign(layers, nullptr);
  g->collisionIndices.resize(layers);
  g->collisionPoints.resize(layers);
  for (uint32_t i = 0; i < layers; ++i) {
    if (!c.Has(8))
      return 14;
    uint64_t indices = c.At<uint32_t>(0), vertices = c.At<uint32_t>(4);
    c.Take(8);
    if (!indices || !vertices || !c.Has(indices * 2 + vertices * 12))
      return 14;
    std::vector<uint16_t>& ix = g->collisionIndices[i];
    std::vector<GrPoint3>& pt = g->collisionPoints[i];
    ix.resize((size_t)indices);
    memcpy(ix.data(), c.Take(indices * 2), (size_t)indices * 2);
    pt.resize((size_t)vertices);
    memcpy(pt.data(), c.Take(vertices * 12), (size_t)vertices * 12);
    g->collisionGeosets[i] = GrGeosetCreate((unsigned)vertices, GR_FVF_POSITION, pt.data(), (unsigned)indices,
                                            ix.data(), 0);
    if (!g->collisionGeosets[i])
      return 14;
  }
  g->collisionLayers = layers;

  // Streaks.
  uint32_t streaks = h[0x31], emitters = h[0x32];
  // Streaks need emitters. The reverse is refused as well, by the check further down, since no
  // emitter's streak number can be below a streak count of 0.
  if (streaks && !emitters)
    return 29;
  if (!c.Has((uint64_t)streaks * 16 + (uint64_t)emitters * 84))
    return 29;
  g->streaks.resize(streaks);
  if (streaks)
    memcpy(g->streaks.data(), c.Take((uint64_t)streaks * 16), (size_t)streaks * 16);
  g->streakEmitters.resize(emitters);
  if (emitters)
    memcpy(g->streakEmitters.data(), c.Take((uint64_t)emitters * 84), (size_t)emitters * 84);
  for (const MdlStreak& st : g->streaks) {
    if (st.material >= materials || (st.bone < 0 && st.bone != -1))
      return 29;
    RaiseMatrixCount(g, st.bone);
  }
  // The negated comparisons refuse a lifetime or period that is 0, negative or NaN.
  for (const MdlStreakEmitter& e : g->streakEmitters)
    if (e.streak >= streaks || !(e.lifetime > 0) || !(e.period > 0))
      return 29;

  // Geometry tracks.
  uint32_t geomTracks = Read<uint32_t>(h + 0x48);
  for (uint32_t i = 0; i < geomTracks; ++i) {
    if (!c.Has(4))
      return 28;
    uint64_t n = c.Get<uint32_t>();
    if (!c.Has(n * 8))
      return 28;
    // Each track is built only after its bytes are known to be there, and the list grows track by
    // track, so a false header count cannot ask for a large allocation.
    std::vector<MdlVisObject> track((size_t)n);
    if (n)
      memcpy(track.data(), c.Take(n * 8), (size_t)n * 8);
    g->visTracks.push_back(std::move(track));
  }
  g->geometryTracks = geomTracks;

  if (!ReadClouds(g, &c, Read<uint32_t>(h + 0x34), Read<uint32_t>(h + 0x38), Read<uint32_t>(h + 0x3C),
                  Read<uint32_t>(h + 0x40)))
    return 15;

  // The sections must use up the block to the last byte. A remainder means that some count and the
  // data disagree, even if each section passed by itself.
  if (c.p != end)
    return 4;

  // Streaks alone do not set this flag.
  if (!g->clouds.empty() || !g->cloths.empty() || !g->lightnings.empty())
    g->geometryFlags |= MODEL_GEOMETRY_FLAG_ANIMATED;
  if (g->headerFlags & 0x1000)
    g->geometryFlags |= MODEL_GEOMETRY_FLAG_HEADER_1000;
  if (g->headerFlags & 0x10000)
    g->geometryFlags |= MODEL_GEOMETRY_FLAG_RESERVE_TEX_PROJECTION_TRANSFORM;
  if (g->headerFlags & 0x8000)
    g->geometryFlags |= MODEL_GEOMETRY_FLAG_RESERVE_TEX_IDENTITY_TRANSFORM;
  return 0;
}

namespace {

// A curve list of count curves with keys of keyBytes each.
bool ReadCurves(Cursor* c, uint32_t count, uint32_t keyBytes, std::vector<MdlCurve>* out) {
  // The keys stay raw bytes, keyCount times keyBytes of them, so whoever reads a curve has to know
  // the key size of its list.
  out->resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    if (!c->Has(8))
      return false;
    MdlCurve& cv = (*out)[i];
    cv.hash     = c->Get<uint32_t>();
    cv.keyCount = c->Get<uint32_t>();
    if (!c->Has((uint64_t)cv.keyCount * keyBytes))
      return false;
    const uint8_t* p = c->Take((uint64_t)cv.keyCount * keyBytes);
    cv.keys.assign(p, p + (size_t)cv.keyCount * keyBytes);
  }
  return true;
}

// A record list of count headers of headerBytes, each followed by 4-byte
// items counted by the header's word at countAt.
bool SkipRecords(Cursor* c, uint32_t count, uint32_t headerBytes, uint32_t countAt) {
  // Checks and steps over the whole list, so that the caller can go back to the position it saved
  // and read the records without further checks. A visibility track with 3 times takes 12 + 12 =
  // 24 bytes.
  for (uint32_t i = 0; i < count; ++i) {
    if (!c->Has(headerBytes))
      return false;
    uint64_t items = c->At<uint32_t>(countAt);
    c->Take(headerBytes);
    if (!c->Has(items * 4))
      return false;
    c->Take(items * 4);
  }
  return true;
}

}  // namespace

// Works like the geometry reader, with a code for each section. The lineage names must be loaded
// first, because the sequences' banks are checked against them, and the key arrays must be empty,
// because the bones append to them.
uint32_t ModelSkeletonRead(MdlSkeleton* s, const uint8_t* block, const uint8_t* end) {
  if (block == end)
    return 0;
  if (!block || end < block || (size_t)(end - block) < SKELETON_HEADER)
    return 3;
  const uint8_t* h = block;
  Cursor         c{block + SKELETON_HEADER, end};
  s->headerFlags    = Read<uint32_t>(h + 0x08);
  s->headerWords[0] = Read<uint32_t>(h + 0x0C);
  s->headerWords[1] = Read<uint32_t>(h + 0x10);
  s->skeletonWord   = Read<uint32_t>(h + 0x1C);

  // Bound cylinders: cylinders without an entry of their own copy the first.
  uint32_t cylinders = Read<uint32_t>(h + 0x14);
  if (!c.Has((uint64_t)cylinders * 16))
    return 19;
  const uint8_t* cyl = c.Take((uint64_t)cylinders * 16);
  s->ResetCylinders();
  uint32_t next = 0;
  for (uint32_t i = 0; i < 3 && cylinders; ++i) {
    uint32_t use = 0;
    // An entry is used only when its number equals the cylinder's, and the search moves forward
    // only, so entries must be in rising order. With entries for 0 and 2, cylinder 1 copies entry
    // 0 and cylinder 2 takes the second entry. With no entries the defaults stay.
    if (next < cylinders && Read<uint32_t>(cyl + next * 16) == i)
      use = next++;
    s->cylinders[i] = {Read<float>(cyl + use * 16 + 4), Read<float>(cyl + use * 16 + 8),
                       Read<float>(cyl + use * 16 + 12)};
  }

  uint32_t points = Read<uint32_t>(h + 0x34);
  if (!c.Has((uint64_t)points * 24))
    return 9;
  s->actionPoints.resize(points);
  if (points)
    memcpy(s->actionPoints.data(), c.Take((uint64_t)points * 24), (size_t)points * 24);

  // Bones: the headers, then one key block per bone; key times rise.
  s->linkKey   = Read<uint32_t>(h + 0x24);
  s->scale     = Read<float>(h + 0x28);
  s->boneCount = Read<uint32_t>(h + 0x2C);
  s->boneWord  = Read<int32_t>(h + 0x30);
  if (!s->boneCount || !c.Has((uint64_t)s->boneCount * 16))
    return 12;
  // Each bone restores the level of a mark its pop count back: no deeper
  // than the marks laid, and no more marks than the transform stack takes.
  const uint8_t* headers = c.Take((uint64_t)s->boneCount * 16);
  s->bones.resize(s->boneCount);
  s->transforms.resize(s->boneCount);
  uint32_t marks = 0;
  for (uint32_t i = 0; i < s->boneCount; ++i) {
    MdlBone& b = s->bones[i];
    memcpy(b.pivot, headers + i * 16, 12);
    b.flags      = Read<uint32_t>(headers + i * 16 + 12);
    // The same header as a transform for combining, with its key block.
    MdlTransform& t = s->transforms[i];
    memcpy(t.pivot, b.pivot, 12);
    t.word  = b.flags;
    t.fifth = i;
    // Each bone lays one mark and takes back as many as its pop count. Pop counts of 0, 0 and 2
    // leave 1, 2 and then 1 marks. Testing the pop count against the marks first keeps the
    // unsigned subtraction from wrapping.
    uint32_t pop = b.flags & 0xFF;
    if (pop > marks || marks + 1 - pop > MDL_MAX_BONE_MARKS)
      return 12;
    marks = marks + 1 - pop;
  }
  // Key blocks: the counts, then per kind the times (ticks, rising) and the
  // values (3, 4 and 3 floats).
  uint64_t keysOfAll = 0;
  for (uint32_t i = 0; i < s->boneCount; ++i) {
    if (!c.Has(6))
      return 12;
    MdlBone& b = s->bones[i];
    uint32_t n[3] = {c.At<uint16_t>(0), c.At<uint16_t>(2), c.At<uint16_t>(4)};
    c.Take(6);
    const uint32_t floats[3] = {3, 4, 3};
    for (int k = 0; k < 3; ++k) {
      // Each key has a 4-byte time, so translation and scale keys take 16 bytes and rotation keys
      // 20.
      if (!c.Has((uint64_t)n[k] * (4 + floats[k] * 4)))
        return 12;
      const uint8_t* times = c.Take((uint64_t)n[k] * 4);
      b.count[k]  = n[k];
      // The arrays' sizes before appending are where this run starts. If the first bone has 2
      // translation keys, its rotation times start at 2 and its rotation values at 6.
      b.times[k]  = (uint32_t)s->keyTimes.size();
      b.values[k] = (uint32_t)s->keyValues.size();
      for (uint32_t j = 0; j < n[k]; ++j) {
        int32_t t = Read<int32_t>(times + j * 4);
        // The last time in the shared array belongs to this same run only from the second key on,
        // hence the test of j. Equal times are refused as well.
        if (j && t <= s->keyTimes.back())
          return 12;
        s->keyTimes.push_back(t);
      }
      const uint8_t* values = c.Take((uint64_t)n[k] * floats[k] * 4);
      for (uint32_t j = 0; j < n[k] * floats[k]; ++j)
        s->keyValues.push_back(Read<float>(values + j * 4));
      keysOfAll += n[k];
    }
  }

  // Visibility tracks: {gate bit, initial state, key count} and the key
  // times (ticks).
  uint32_t records12 = Read<uint32_t>(h + 0x38);
  // The position is kept before the list is checked, for the second pass that copies the tracks.
  const uint8_t* tracks12 = c.p;
  if (!SkipRecords(&c, records12, 12, 8))
    return 17;
  s->visTrackCount = records12;
  s->visTracks.resize(records12);
  for (MdlVisTrack& t : s->visTracks) {
    t.gate    = Read<uint32_t>(tracks12);
    t.initial = Read<uint32_t>(tracks12 + 4);
    t.times.resize(Read<uint32_t>(tracks12 + 8));
    if (!t.times.empty())
      memcpy(t.times.data(), tracks12 + 12, t.times.size() * 4);
    tracks12 += 12 + t.times.size() * 4;
  }

  uint32_t seqKeys = Read<uint16_t>(h + 0x3C);
  if (!c.Has((uint64_t)seqKeys * 5))
    return 23;
  const uint8_t* times = c.Take((uint64_t)seqKeys * 4);
  const uint8_t* vals  = c.Take(seqKeys);
  s->sequenceKeys.resize(seqKeys);
  for (uint32_t i = 0; i < seqKeys; ++i)
    s->sequenceKeys[i] = {(float)vals[i], Read<uint32_t>(times + i * 4)};

  // Sequences: key ranges inside the keys, banks with a lineage skeleton,
  // an end not before the start and a loop offset within the length.
  uint32_t sequences = Read<uint32_t>(h + 0x18);
  if (!sequences || !c.Has((uint64_t)sequences * 23))
    return 8;
  s->sequences.resize(sequences);
  for (uint32_t i = 0; i < sequences; ++i) {
    const uint8_t* r = c.Take(23);
    MdlSequence&   e = s->sequences[i];
    e.bank     = r[0];
    e.id       = Read<uint32_t>(r + 1);
    e.start    = Read<uint32_t>(r + 5);
    e.end      = Read<uint32_t>(r + 9);
    uint32_t first = r[13], last = r[14];
    e.loop     = Read<uint32_t>(r + 15);
    e.value    = Read<float>(r + 19);
    // The last key is exclusive, so first 2 and last 5 give 3 keys, and last may equal the number
    // of keys. Bank 0 passes even without lineage names; with two names the highest bank is 2.
    if (last < first || last > seqKeys || e.bank > s->lineageNames.size() || e.end < e.start)
      return 8;
    uint32_t length = e.end - e.start;
    // A loop offset of 0 passes at any length. Otherwise it must lie below the length: 1000 ticks
    // allow up to 999, and a sequence of no length allows none.
    if (e.loop && e.loop >= length)
      return 8;
    e.keyCount = last - first;
    e.firstKey = first;
  }

  // Deformer sets (the bone lists): {sequence id, sub-key, a kept word,
  // bone count} and the bones (1-based), kept sorted by (id, sub-key) for
  // the actions' lookup.
  uint32_t records16 = Read<uint16_t>(h + 0x52);
  const uint8_t* lists16 = c.p;
  if (!SkipRecords(&c, records16, 16, 12))
    return 33;
  s->boneLists.resize(records16);
  for (MdlBoneList& list : s->boneLists) {
    memcpy(list.head, lists16, 12);
    list.transforms.resize(Read<uint32_t>(lists16 + 12));
    if (!list.transforms.empty())
      memcpy(list.transforms.data(), lists16 + 16, list.transforms.size() * 4);
    lists16 += 16 + list.transforms.size() * 4;
  }
  // Lists with the same id and sub-key keep their file order.
  std::stable_sort(s->boneLists.begin(), s->boneLists.end(), [](const MdlBoneList& a, const MdlBoneList& b) {
    return a.head[0] != b.head[0] ? a.head[0] < b.head[0] : a.head[1] < b.head[1];
  });

  uint32_t sounds = Read<uint32_t>(h + 0x40), soundKeys = Read<uint32_t>(h + 0x44);
  if (!c.Has((uint64_t)sounds * 22 + (uint64_t)soundKeys * 12))
    return 25;
  s->soundSequence.resize(sounds);
  s->sounds.resize(sounds);
  s->soundKeys.resize(soundKeys);
  if (sounds) {
    memcpy(s->soundSequence.data(), c.Take((uint64_t)sounds * 4), (size_t)sounds * 4);
    memcpy(s->sounds.data(), c.Take((uint64_t)sounds * 18), (size_t)sounds * 18);
  }
  if (soundKeys)
    memcpy(s->soundKeys.data(), c.Take((uint64_t)soundKeys * 12), (size_t)soundKeys * 12);

  // Texture animations: every item's 20-byte head (base offset, flags,
  // key), then every item's key block: the translation and scale key counts
  // (16 bits each), each run's times (ticks, rising) and 3-float values.
  s->texAnimCount = Read<uint32_t>(h + 0x48);
  // Counts 24 bytes an item: the 20-byte head taken here and the 4 bytes of key counts that each
  // item has at the least. This bounds the item count before the lists are sized.
  if (!c.Has((uint64_t)s->texAnimCount * 24))
    return 13;
  const uint8_t* heads = c.Take((uint64_t)s->texAnimCount * 20);
  s->texAnimKeys.resize(s->texAnimCount);
  s->texAnims.resize(s->texAnimCount);
  for (uint32_t i = 0; i < s->texAnimCount; ++i) {
    const uint8_t* r = heads + (size_t)i * 20;
    MdlTexAnim&    a = s->texAnims[i];
    memcpy(a.base, r, 12);
    a.flags           = Read<uint32_t>(r + 12);
    a.key             = Read<uint32_t>(r + 16);
    s->texAnimKeys[i] = a.key;
  }
  for (MdlTexAnim& a : s->texAnims) {
    // The key data of earlier items may have used up the bytes counted above, so the room for
    // these counts is tested again.
    if (!c.Has(4))
      return 13;
    uint32_t n[2] = {c.At<uint16_t>(0), c.At<uint16_t>(2)};
    c.Take(4);
    for (int k = 0; k < 2; ++k) {
      if (!c.Has((uint64_t)n[k] * 16))
        return 13;
      const uint8_t* times = c.Take((uint64_t)n[k] * 4);
      a.times[k].resize(n[k]);
      for (uint32_t j = 0; j < n[k]; ++j) {
        a.times[k][j] = Read<int32_t>(times + j * 4);
        if (j && a.times[k][j] <= a.times[k][j - 1])
          return 13;
      }
      const uint8_t* values = c.Take((uint64_t)n[k] * 12);
      a.values[k].resize((size_t)n[k] * 3);
      for (uint32_t j = 0; j < n[k] * 3; ++j)
        a.values[k][j] = Read<float>(values + j * 4);
    }
  }

  // For each curve list: where its count sits in the header, whether the count has two bytes or
  // one, the size of a key and the code for a bad list. The order is that of the data in the file
  // and of the curves array, so rows cannot be swapped.
  static const struct {
    uint32_t at, bytes, keyBytes, code;
  } lists[5] = {{0x50, 2, 8, 18}, {0x54, 1, 8, 15}, {0x55, 1, 8, 30}, {0x56, 1, 5, 31}, {0x57, 1, 20, 32}};
  for (int i = 0; i < 5; ++i) {
    uint32_t count = lists[i].bytes == 2 ? Read<uint16_t>(h + lists[i].at) : h[lists[i].at];
    if (!ReadCurves(&c, count, lists[i].keyBytes, &s->curves[i]))
      return lists[i].code;
  }

  uint32_t events = Read<uint16_t>(h + 0x3E);
  if (!c.Has((uint64_t)events * 12))
    return 34;
  s->eventKeys.resize(events);
  if (events)
    memcpy(s->eventKeys.data(), c.Take((uint64_t)events * 4), (size_t)events * 4);
  s->eventValues.resize(events);
  if (events)
    memcpy(s->eventValues.data(), c.Take((uint64_t)events * 8), (size_t)events * 8);

  // Set from scratch, unlike the geometry flags, which are gathered while reading.
  s->skeletonFlags = 0;
  if (s->headerFlags & 1)
    s->skeletonFlags |= MODEL_SKELETON_FLAG_COMPOSITED;
  if (s->headerFlags & 6)
    s->skeletonFlags |= MODEL_SKELETON_FLAG_IMPOSTORS;
  float distance = Read<float>(h + 0x20);
  // A distance of 0, a negative one and NaN all fall back to the default, which is worked out from
  // the skeleton record. That is why this comes after the parts are read.
  s->impostorDistance = distance > 0 ? distance : MdlDefaultDistance(s);
  // Static means that nothing can move: one sequence, one bone without a single key, and no
  // visibility tracks, texture animations or colour curves. One key on the only bone is enough to
  // make the skeleton animated.
  bool isStatic = sequences == 1 && !records12 && s->boneCount == 1 && !keysOfAll && s->boneWord >= 0 &&
                  s->curves[0].empty() && !s->texAnimCount;
  if (!isStatic)
    s->skeletonFlags |= MODEL_SKELETON_FLAG_ANIMATED;
  return 0;
}

bool ModelReadNames(const uint8_t* data, size_t bytes, MdlNames* out) {
  out->clear();
  if (!data || bytes < 4)
    return false;
  uint32_t count = Read<uint32_t>(data);
  // Each name takes at least its terminator: a count beyond that is short.
  if ((uint64_t)count * 2 > bytes - 4)
    return false;
  const uint8_t* p   = data + 4;
  const uint8_t* end = data + bytes;
  out->reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    std::wstring name;
    for (;;) {
      // A name cut off by the chunk's end drops the names already read, so a caller gets the whole
      // list or an empty one. Bytes left over after the last name are accepted.
      if (end - p < 2) {
        out->clear();
        return false;
      }
      uint16_t unit = Read<uint16_t>(p);
      p += 2;
      if (!unit)
        break;
      name.push_back((wchar_t)unit);
    }
    out->push_back(std::move(name));
  }
  return true;
}

std::wstring ModelDisplayName(const wchar_t* fileName) {
  uint32_t id = fileName ? ExtractArchiveFileId(fileName) : 0;
  // A null name gives an empty string, so an error can be logged without a name.
  if (!id)
    return fileName ? fileName : L"";
  wchar_t text[16];
  // The width of 8 includes the prefix, so id 0x1234 prints as 0x001234. The longest result is 10
  // characters, which fits the buffer with its terminator.
  swprintf(text, 16, L"%#08x", id);
  return text;
}

void ModelLoadError(const wchar_t* fileName, uint32_t code) {
  // The temporary string lives until the call returns, so its pointer holds for the whole of the
  // logging.
  LogMsg(2, "Model: load failed on '%S' (%u)", ModelDisplayName(fileName).c_str(), code);
}

// Code conversions of the material records.
uint32_t ModelConvertShaderKind(uint32_t fileByte) {
  static const uint8_t table[11] = {0, 1, 2, 3, 4, 5, 5, 5, 11, 11, 15};
  // The top bit is ignored, so 0x88 reads as 8 and gives 11. Bytes 5 to 7 share one kind, as do 8
  // and 9, and bytes beyond the table become 0.
  fileByte &= 0x7F;
  return fileByte < 11 ? table[fileByte] : 0;
}

uint32_t ModelConvertStageOp(uint32_t fileByte) {
  static const uint8_t table[13] = {0, 3, 4, 5, 7, 8, 13, 14, 1, 2, 9, 10, 6};
  return fileByte < 13 ? table[fileByte] : 0;
}

uint32_t ModelConvertAddressMode(uint32_t fileByte, uint32_t coordSource) {
  static const uint8_t table[7] = {6, 0, 1, 2, 3, 4, 5};
  uint32_t mode = fileByte & 0x1F;
  // Both fallbacks return a plain 6 and drop bit 0x20, which an accepted mode keeps: byte 0x21
  // gives 0 with the bit, which is 0x20. Mode 5 is accepted only when the coordinate source has
  // its top bit set.
  if (mode >= 7)
    return 6;
  if (mode == 5 && !(coordSource & 0x80))
    return 6;
  return table[mode] | (fileByte & 0x20);
}

uint32_t ModelConvertStageFlags(uint32_t s) {
  static const struct {
    uint32_t from, to;
  } map[] = {{0x1, 0x1},       {0x2, 0x2},       {0x4, 0x8},       {0x8, 0x20},       {0x10, 0x200000},
             {0x20, 0x40000},  {0x40, 0x800},    {0x80, 0x80},     {0x100, 0x100},    {0x200, 0x200},
             {0x400, 0x400},   {0x800, 0x10},    {0x1000, 0x40},   {0x2000, 0x4000},  {0x4000, 0x8000},
             {0x8000, 0x20000}, {0x10000, 0x80000}};
  uint32_t g = 0;
  for (const auto& m : map)
    if (s & m.from)
      g |= m.to;
  // Flags that exclude each other cancel out when both are set: 0x1 with 0x2, 0x8 with 0x20, and
  // 0x10 with 0x40.
  if ((g & 0x3) == 0x3)
    g &= ~0x3u;
  if ((g & 0x28) == 0x28)
    g &= ~0x28u;
  if ((g & 0x50) == 0x50)
    g &= ~0x50u;
  // What is left of the low pair and of the 0x78 group survives only together, so these tests must
  // follow the cancelling. File flags 0x5 become 0x9 and stay. File flags 0x7 become 0xB, lose the
  // low pair, then lose 0x8 too and end as 0.
  if (!(g & 0x3))
    g &= ~0x78u;
  if (!(g & 0x78))
    g &= ~0x3u;
  return g;
}

// Both outputs are overwritten, so bits that the readers add to the mode must come after this
// call. Mode bit 1 is left clear here for them. File flags 0x32 give state 0x20000 and mode 0xE,
// as bits 0x10 and 0x20 move down to 4 and 8 and bit 2 stays.
void ModelConvertMaterialFlags(uint32_t f, uint32_t* stateFlags, uint32_t* mode) {
  uint32_t s = 0;
  if (f & 2)
    s |= 0x20000;
  if (f & 4)
    s |= 0x80000;
  // Bits 2 and 4 together add a third state bit to their own two, so file flags 6 give 0xE0000.
  if ((f & 6) == 6)
    s |= 0x40000;
  if (f & 1)
    s |= 0x80;
  if (f & 8)
    s |= 0x40;
  *stateFlags = s;
  *mode       = ((f >> 2) & 0xC) | (f & 2);
}
