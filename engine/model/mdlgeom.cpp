// The geometry chunk's expansion: sections copied in order with their
// counts checked and moved into the expanded header, geosets unpacked.
#include "engine/model/mdlgeom.h"

#include <cstring>

#include "base/rtl/log.h"
#include "engine/gr/gr.h"
#include "engine/model/mdlcloth.h"
#include "engine/model/mdlcodec.h"
#include "engine/model/mdlfvf.h"
#include "engine/services/meshreduce.h"

namespace {

// A read cursor that never passes its end.
struct Reader {
  // The next unread byte. U32, U16 and Take move it without a check, so Has must have covered
  // their bytes first.
  const uint8_t* p;
  const uint8_t* end;
  // The difference is taken as unsigned, which is right only while p is not past end.
  bool Has(uint64_t bytes) const { return (uint64_t)(end - p) >= bytes; }
  // Copied bytewise because sections have odd lengths and p may be unaligned.
  uint32_t U32() {
    uint32_t v;
    memcpy(&v, p, 4);
    p += 4;
    return v;
  }
  uint16_t U16() {
    uint16_t v;
    memcpy(&v, p, 2);
    p += 2;
    return v;
  }
  // Gives a pointer into the chunk itself, not a copy, so it lives only as long as the chunk.
  const uint8_t* Take(uint64_t bytes) {
    const uint8_t* at = p;
    p += bytes;
    return at;
  }
};

// The result is false in every case, so a caller can log and refuse in one return statement.
bool Fail(const char* what) {
  LogMsg(2, "Model expansion: geometry chunk refused: %s", what);
  return false;
}

// Growing may move the buffer, so positions in out are kept as offsets rather than pointers, and
// data must not point into out.
void Append(std::vector<uint8_t>* out, const void* data, size_t bytes) {
  if (bytes)
    out->insert(out->end(), (const uint8_t*)data, (const uint8_t*)data + bytes);
}
template <class T>
void AppendValue(std::vector<uint8_t>* out, T v) {
  Append(out, &v, sizeof v);
}
// Overwrites bytes that out already holds; at + sizeof v must lie within its size.
template <class T>
void Store(std::vector<uint8_t>* out, size_t at, T v) {
  memcpy(out->data() + at, &v, sizeof v);
}

// Sums run lengths (16-bit, unaligned) in 64 bits.
uint64_t RunTotal(const uint8_t* lengths, uint32_t runs) {
  // A 32-bit sum could wrap around to the expected count when there are enough runs.
  uint64_t total = 0;
  for (uint32_t r = 0; r < runs; ++r) {
    uint16_t n;
    memcpy(&n, lengths + (size_t)r * 2, 2);
    total += n;
  }
  return total;
}

// Groups of a count, each a head of headWords 32-bit values whose words a
// and b give a x 2 + b x 12 bytes (neither 0); copied with their heads.
bool CopyIndexGroups(Reader* r, std::vector<uint8_t>* out, uint32_t headWords, const char* name, uint32_t* count) {
  if (!r->Has(4))
    return Fail(name);
  uint32_t n = r->U32();
  if (n > 0xFFFF)
    return Fail(name);  // the expanded header keeps 16 bits
  for (uint32_t i = 0; i < n; ++i) {
    if (!r->Has(headWords * 4))
      return Fail(name);
    uint32_t a, b;
    // a and b are the last two words of the head. They are read without moving the cursor, so that
    // the head is copied together with its data.
    memcpy(&a, r->p + (headWords - 2) * 4, 4);
    memcpy(&b, r->p + (headWords - 1) * 4, 4);
    // With a two-word head, a = 6 and b = 4 this is 8 + 12 + 48 = 68 bytes.
    uint64_t bytes = headWords * 4 + (uint64_t)a * 2 + (uint64_t)b * 12;
    if (!a || !b || !r->Has(bytes))
      return Fail(name);
    Append(out, r->Take(bytes), (size_t)bytes);
  }
  *count = n;
  return true;
}

}  // namespace

// Reduces the full index list to up to two shorter ones. Both counts start at indexCount and an
// unused list stays empty, so a failed or skipped reduction is no error: the geoset just keeps the
// longer list. A limit of 0 skips its level. The reduction reads finished vertices, so they must
// be written before this is called.
void MdlBuildGeosetLods(float firstLimit, float secondLimit, uint32_t vertexCount, uint32_t code, uint32_t stride,
                        const uint8_t* vertices, uint32_t indexCount, const uint16_t* indices, uint32_t lockedCount,
                        const uint8_t* lockedRecords, std::vector<uint16_t>* first, std::vector<uint16_t>* second,
                        uint32_t* firstCount, uint32_t* secondCount) {
  first->clear();
  second->clear();
  *firstCount = *secondCount = indexCount;
  if (firstLimit == 0 && secondLimit == 0)
    return;
  std::vector<uint16_t> locked(lockedCount);
  // The vertex index is the first two bytes of each 12-byte record.
  for (uint32_t i = 0; i < lockedCount; ++i)
    memcpy(&locked[i], lockedRecords + (size_t)i * 12, 2);
  uint32_t            fvf = MdlFvfToGrFvf(code);
  MeshReduceAdjacency adjacency;
  if (!MeshReduceBuildAdjacency(stride, vertexCount, vertices, indexCount, indices, 0.1f, &adjacency))
    return;
  // Leaves list and count alone unless the result is worth keeping, which means under nine tenths
  // of the full list: of 300 indices, 270 is refused and 267 kept.
  auto reduce = [&](float limit, std::vector<uint16_t>* list, uint32_t* count) {
    std::vector<uint16_t> r;
    if (!MeshReduce(fvf, vertexCount, vertices, indexCount, indices, lockedCount, locked.data(), adjacency, limit,
                    100.0f, 100.0f, &r))
      return;
    // A list without triangles would draw nothing at a distance (and the
    // loader keeps no list of 0 indices): the previous list stays.
    if (r.empty() || r.size() >= MDLEXP_GEOSET_MAX_TRIS || (uint64_t)r.size() * 10 >= (uint64_t)indexCount * 9)
      return;
    *count = (uint32_t)r.size();
    list->swap(r);
  };
  if (firstLimit != 0)
    reduce(firstLimit, first, firstCount);
  *secondCount = *firstCount;
  // The second level is reduced from the full list, not from the first one. If it fails, its count
  // stays equal to the first count, which means that it shares that list.
  if (secondLimit != 0)
    reduce(secondLimit, second, secondCount);
}

// Reads one stored geoset and appends its expanded form. All checks come before the first append,
// and *cursor moves only at the end, so a refused geoset leaves both out and the cursor as they
// were.
bool MdlDecompGeoset(const uint8_t** cursor, const uint8_t* end, std::vector<uint8_t>* out, bool vertexGroups,
                     float firstLimit, float secondLimit) {
  Reader r{*cursor, end};
  if (!r.Has(32))
    return Fail("geoset head cut");
  uint32_t g[8];
  for (uint32_t& v : g)
    v = r.U32();
  uint32_t flags = g[0], indexCount = g[2], vertexCount = g[3], sets = g[4], groupCount = g[5], bCount = g[6],
           lockedCount = g[7];
  if (!indexCount || !vertexCount)
    return Fail("geoset without indices or vertices");
  if (sets > MDL_FVF_MAX_TEX_SETS)
    return Fail("geoset with more than 8 texture sets");
  bool     has2 = (flags & 0x08) != 0, has3 = (flags & 0x10) != 0;
  uint64_t v    = vertexCount;
  // Everything sized by the head alone, plus the two 16-bit run counts. With 6 indices, 4 vertices
  // and one extra vector set: 12 + 48 + 32 + 4 = 96 bytes.
  uint64_t fixed = (uint64_t)indexCount * 2 + v * 12 + v * 4 * (1 + has2 + has3) + 4;
  if (!r.Has(fixed))
    return Fail("geoset data cut");
  const uint8_t*  indexBytes = r.Take((uint64_t)indexCount * 2);
  const uint8_t*  positions  = r.Take(v * 12);
  // Braced initializers run from left to right, so the vector sets are taken in file order. The
  // normals are always present.
  const uint8_t*  packed[3]  = {r.Take(v * 4), has2 ? r.Take(v * 4) : nullptr, has3 ? r.Take(v * 4) : nullptr};
  uint32_t        uRuns = r.U16(), vRuns = r.U16();
  uint64_t        coords = (uint64_t)sets * v;
  // A run costs 4 bytes (length and value), a coordinate pair 4 (two fractions), and a vertex
  // group 3 (run length and number).
  uint64_t        rest   = (uint64_t)(uRuns + vRuns) * 4 + coords * 4 + (uint64_t)groupCount * 3 + bCount +
                  (uint64_t)lockedCount * 12;
  if (!r.Has(rest))
    return Fail("geoset data cut");
  const uint8_t* uLengths  = r.Take((uint64_t)uRuns * 2);
  const uint8_t* vLengths  = r.Take((uint64_t)vRuns * 2);
  const uint8_t* uValues   = r.Take((uint64_t)uRuns * 2);
  const uint8_t* vValues   = r.Take((uint64_t)vRuns * 2);
  const uint8_t* fractions = r.Take(coords * 4);
  const uint8_t* groupRuns = r.Take((uint64_t)groupCount * 2);
  const uint8_t* groups    = r.Take(groupCount);
  const uint8_t* bValues   = r.Take(bCount);
  const uint8_t* locked    = r.Take((uint64_t)lockedCount * 12);

  // Every index and locked vertex within the vertices; runs that cover the
  // coordinates and vertices exactly.
  std::vector<uint16_t> indices(indexCount);
  // Copied because the stored indices may be unaligned.
  memcpy(indices.data(), indexBytes, (size_t)indexCount * 2);
  for (uint16_t i : indices)
    if (i >= vertexCount)
      return Fail("geoset index past its vertices");
  for (uint32_t i = 0; i < lockedCount; ++i) {
    uint16_t lv;
    memcpy(&lv, locked + (size_t)i * 12, 2);
    if (lv >= vertexCount)
      return Fail("locked vertex past the geoset's vertices");
  }
  // The runs are expanded into buffers of exactly coords values, so the totals must match
  // beforehand.
  if (RunTotal(uLengths, uRuns) != coords || RunTotal(vLengths, vRuns) != coords)
    return Fail("texture coordinate runs do not cover the coordinates");
  // MdlFvfWriteVertices treats a run past the last vertex as fatal, so bad data has to be refused
  // here.
  if (RunTotal(groupRuns, groupCount) != v)
    return Fail("vertex group runs do not cover the vertices");

  uint32_t stride = 0;
  // More than one group adds the group index even when vertexGroups is false.
  uint32_t code   = MdlFvfMake(true, has2, has3, vertexGroups, sets, groupCount, &stride);
  uint32_t fvf    = MdlFvfToGrFvf(code);

  std::vector<float> pos(v * 3), vec[3];
  memcpy(pos.data(), positions, (size_t)v * 12);
  for (int k = 0; k < 3; ++k) {
    if (!packed[k])
      continue;
    vec[k].resize(v * 3);
    if (!MdlUnpackUnitVectors(vertexCount, packed[k], vec[k].data()))
      return Fail("unit vector out of length");
  }
  // Holds u in the even slots and v in the odd ones, one texture set after the other.
  std::vector<float> tex(coords * 2);
  {
    // Used twice, first for the whole parts of u and then for those of v.
    std::vector<int16_t> whole(coords);
    if (coords && (!MdlExpandRuns((uint32_t)coords, uRuns, uLengths, uValues, whole.data())))
      return Fail("texture coordinate runs");
    for (uint64_t i = 0; i < coords; ++i) {
      uint16_t f;
      // Each 4-byte entry has the fraction of u first and that of v two bytes on.
      memcpy(&f, fractions + i * 4, 2);
      tex[i * 2] = (float)whole[i] + MdlTexFraction(f);
    }
    if (coords && (!MdlExpandRuns((uint32_t)coords, vRuns, vLengths, vValues, whole.data())))
      return Fail("texture coordinate runs");
    for (uint64_t i = 0; i < coords; ++i) {
      uint16_t f;
      memcpy(&f, fractions + i * 4 + 2, 2);
      tex[i * 2 + 1] = (float)whole[i] + MdlTexFraction(f);
    }
  }
  const float* texSets[MDL_FVF_MAX_TEX_SETS] = {};
  // With 100 vertices, set 1 starts at float 200.
  for (uint32_t s = 0; s < sets; ++s)
    texSets[s] = tex.data() + (size_t)s * v * 2;
  std::vector<uint16_t> runLengths(groupCount);
  if (groupCount)
    memcpy(runLengths.data(), groupRuns, (size_t)groupCount * 2);
  std::vector<uint8_t> vertices(v * stride);
  MdlFvfWriteVertices(vertices.data(), fvf, stride, vertexCount, pos.data(), vec[0].data(),
                      has2 ? vec[1].data() : nullptr, has3 ? vec[2].data() : nullptr, texSets, groupCount,
                      runLengths.data());

  // A list that is not whole triangles keeps its full list only.
  std::vector<uint16_t> lod1, lod2;
  uint32_t              count1 = indexCount, count2 = indexCount;
  // Flags 0x02 and 0x04 switch off the first and second shorter list by passing a limit of 0.
  if (indexCount % 3 == 0)
    MdlBuildGeosetLods((flags & 0x02) ? 0.0f : firstLimit, (flags & 0x04) ? 0.0f : secondLimit, vertexCount, code,
                       stride, vertices.data(), indexCount, indices.data(), lockedCount, locked, &lod1, &lod2,
                       &count1, &count2);

  AppendValue<uint16_t>(out, (uint16_t)g[1]);
  AppendValue<uint16_t>(out, (flags & 0x20) ? 1 : 0);
  // The counts come ahead of the data they size. The model code is written here, not the graphics
  // flags.
  for (uint32_t w : {indexCount, count1, count2, vertexCount, code, groupCount, bCount, lockedCount})
    AppendValue<uint32_t>(out, w);
  Append(out, indices.data(), (size_t)indexCount * 2);
  // A shorter list is written only if its count differs from the one before it: 300, 240, 240
  // gives two lists, and 300, 300, 300 gives one.
  if (count1 != indexCount)
    Append(out, lod1.data(), (size_t)count1 * 2);
  if (count2 != count1)
    Append(out, lod2.data(), (size_t)count2 * 2);
  Append(out, vertices.data(), vertices.size());
  // Group numbers are stored as bytes and widened to 32 bits here, as are the values after them.
  for (uint32_t i = 0; i < groupCount; ++i)
    AppendValue<uint32_t>(out, groups[i]);
  for (uint32_t i = 0; i < bCount; ++i)
    AppendValue<uint32_t>(out, bValues[i]);
  Append(out, locked, (size_t)lockedCount * 12);
  *cursor = r.p;
  return true;
}

namespace {

// Walks the sections in their one fixed order, each present only if its flag is set. Each is
// checked, appended to out, and its count put into the expanded header at base. The sections carry
// no markers, so a wrong size in one would misplace all that follow. On failure out may hold part
// of the output, which the caller cuts off.
bool DecompBody(Reader& r, const uint8_t* hdr, std::vector<uint8_t>* out, size_t base) {
  uint32_t flags;
  memcpy(&flags, hdr + 8, 4);
  uint32_t h = hdr[24], m = hdr[25], l = hdr[28], k = hdr[29];
  uint16_t s, w;
  uint32_t e;
  float    firstLimit, secondLimit;
  memcpy(&s, hdr + 26, 2);
  memcpy(&w, hdr + 30, 2);
  memcpy(&e, hdr + 32, 4);
  memcpy(&firstLimit, hdr + 40, 4);
  memcpy(&secondLimit, hdr + 44, 4);
  if (h > 254 || m > 254 || s > 255 || l > 127 || w > 255 || e > 7)
    return Fail("header count past its limit");
  // The loader reads the slots, textures, constants and transforms with
  // their materials: counts without the materials would shift everything
  // after them.
  if ((!h && l) || (!m && (k || s || w)))
    return Fail("material parts without materials");

  if (flags & 0x02) {
    if (!r.Has(4))
      return Fail("lights cut");
    uint32_t n = r.U32();
    if (n > 4 || !r.Has((uint64_t)n * 28))
      return Fail("lights");
    // With n at most 4 the product cannot overflow.
    Append(out, r.Take(n * 28), n * 28);
    (*out)[base + 48] = (uint8_t)n;
  }
  if (flags & 0x40) {
    if (!r.Has(4))
      return Fail("light tracks cut");
    uint32_t n = r.U32();
    if (n > 0xFFFF)
      return Fail("light track count past 16 bits");
    for (uint32_t i = 0; i < n; ++i) {
      if (!r.Has(24))
        return Fail("light track cut");
      uint32_t c[6];
      memcpy(c, r.p, 24);
      // The head's last four words size the track: 2, 1, 1 and 0 give 24 + 14 + 16 = 54 bytes.
      uint64_t bytes = 24 + (uint64_t)c[2] * 7 + ((uint64_t)c[3] + c[4] + c[5]) * 8;
      if (!r.Has(bytes))
        return Fail("light track cut");
      Append(out, r.Take(bytes), (size_t)bytes);
    }
    Store<uint16_t>(out, base + 80, (uint16_t)n);
  }
  if (h) {
    // A nonzero e adds one byte for each l: h = 2, l = 3 and e = 1 give 16 + 27 + 3 = 46.
    uint64_t bytes = (uint64_t)h * 8 + (uint64_t)l * 9 + (e ? l : 0);
    if (!r.Has(bytes))
      return Fail("plain materials cut");
    Append(out, r.Take(bytes), (size_t)bytes);
  }
  if (m) {
    uint64_t bytes = (uint64_t)m * 9 + (uint64_t)k * (e ? 4 : 3) + (uint64_t)s * 8;
    if (!r.Has(bytes))
      return Fail("binary materials cut");
    // The start is kept so that the fixed part, the names and the transforms can be appended in
    // one piece.
    const uint8_t* start = r.Take(bytes);
    for (uint32_t i = 0; i < s; ++i) {
      // The names have no stored length. The search is bounded by the end of the chunk, and each
      // name keeps its terminating zero, so an empty one takes a single byte.
      const uint8_t* z = r.p < r.end ? (const uint8_t*)memchr(r.p, 0, (size_t)(r.end - r.p)) : nullptr;
      if (!z)
        return Fail("constant name cut");
      r.p = z + 1;
    }
    if (!r.Has((uint64_t)w * 8))
      return Fail("texture transforms cut");
    r.Take((uint64_t)w * 8);
    Append(out, start, (size_t)(r.p - start));
  }
  if (flags & 0x20) {
    // MdlDecompCloth gets out directly and reports how far it read; that figure is checked before
    // the cursor moves by it.
    size_t consumed = 0;
    if (!MdlDecompCloth(r.p, (size_t)(r.end - r.p), out, &consumed) || consumed > (size_t)(r.end - r.p))
      return Fail("cloth");
    r.Take(consumed);
  }
  if (flags & 0x80) {
    if (!r.Has(12))
      return Fail("lightnings cut");
    uint32_t u = r.U32(), v = r.U32(), n = r.U32();
    if (!u || !v || !n || u > 0xFFFF)
      return Fail("lightning counts");
    uint64_t bytes = (uint64_t)u * 48 + (uint64_t)v * 24 + (uint64_t)n * 16;
    if (!r.Has(bytes))
      return Fail("lightnings cut");
    // The loader takes the point counts from the records: they must agree.
    uint64_t sv = 0, sn = 0;
    // Each 48-byte record has its two point counts at 40 and 44; summing in 64 bits keeps them
    // from wrapping into a match.
    for (uint32_t i = 0; i < u; ++i) {
      uint32_t a, b;
      memcpy(&a, r.p + (size_t)i * 48 + 40, 4);
      memcpy(&b, r.p + (size_t)i * 48 + 44, 4);
      sv += a;
      sn += b;
    }
    if (sv != v || sn != n)
      return Fail("lightning point counts differ from the records");
    Append(out, r.Take(bytes), (size_t)bytes);
    Store<uint16_t>(out, base + 82, (uint16_t)u);
  }
  if (flags & 0x08) {
    if (!r.Has(4))
      return Fail("geosets cut");
    uint32_t n = r.U32();
    if (n > 254)
      return Fail("more than 254 geosets");
    // MdlDecompGeoset advances r.p itself and logs its own reason, so a failure is only passed on.
    for (uint32_t i = 0; i < n; ++i)
      if (!MdlDecompGeoset(&r.p, r.end, out, (flags & 1) != 0, firstLimit, secondLimit))
        return false;
    Store<uint32_t>(out, base + 68, n);
  }
  uint32_t n;
  if (flags & 0x10) {
    if (!CopyIndexGroups(&r, out, 2, "collision groups", &n))
      return false;
    Store<uint16_t>(out, base + 76, (uint16_t)n);
  }
  if (flags & 0x400) {
    if (!CopyIndexGroups(&r, out, 3, "index groups", &n))
      return false;
    Store<uint16_t>(out, base + 78, (uint16_t)n);
  }
  if (flags & 0x200) {
    if (!r.Has(8))
      return Fail("streaks cut");
    uint32_t p = r.U32(), q = r.U32();
    // Both upper limits keep the counts within the single header bytes that receive them.
    if (p < 1 || p > 32 || q < 1 || q > 255)
      return Fail("streak counts");
    uint64_t bytes = (uint64_t)q * 84 + (uint64_t)p * 16;
    if (!r.Has(bytes))
      return Fail("streaks cut");
    Append(out, r.Take(bytes), (size_t)bytes);
    (*out)[base + 49] = (uint8_t)p;
    (*out)[base + 50] = (uint8_t)q;
  }
  if (flags & 0x100) {
    if (!r.Has(4))
      return Fail("geometry tracks cut");
    n = r.U32();
    // n needs no limit up front: each track takes at least 4 bytes, so too large a count fails
    // once the data runs out.
    for (uint32_t i = 0; i < n; ++i) {
      if (!r.Has(4))
        return Fail("geometry tracks cut");
      uint32_t j;
      // Only peeked at, so the count is copied along with its entries.
      memcpy(&j, r.p, 4);
      uint64_t bytes = 4 + (uint64_t)j * 8;
      if (!r.Has(bytes))
        return Fail("geometry tracks cut");
      Append(out, r.Take(bytes), (size_t)bytes);
    }
    Store<uint32_t>(out, base + 72, n);
  }
  if (flags & 0x04) {
    if (!r.Has(16))
      return Fail("clouds cut");
    // The first word is the byte size of the data that follows. The head is not appended with the
    // data but goes into the expanded header at 52-67.
    uint32_t head[4];
    memcpy(head, r.Take(16), 16);
    if (!head[1] || !head[2] || !r.Has(head[0]))
      return Fail("clouds");
    Append(out, r.Take(head[0]), head[0]);
    memcpy(out->data() + base + 52, head, 16);
  }
  // Leftover bytes mean that the flags or counts do not describe this chunk, so it is refused as a
  // whole.
  if (r.p != r.end)
    return Fail("bytes after the last section");
  return true;
}

}  // namespace

// Appends the expanded chunk after whatever out already holds. A null chunk or one of at most 4
// bytes counts as no geometry: it succeeds, appends nothing and leaves *classFlags 0. Otherwise
// *classFlags is set before the body is read, so it keeps its value even if the body is refused.
bool MdlDecompGeometry(const uint8_t* chunk, const uint8_t* end, std::vector<uint8_t>* out, uint32_t* classFlags) {
  *classFlags = 0;
  if (!chunk || end <= chunk || end - chunk <= 4)
    return true;
  if (end - chunk < MDL_GEOM_STORED_HEADER)
    return Fail("header cut");
  memcpy(classFlags, chunk + 36, 4);
  size_t base = out->size();
  Append(out, chunk, MDL_GEOM_STORED_HEADER);
  // The added bytes are zero, so a section that is absent leaves its count at 0.
  out->resize(base + MDL_GEOM_EXPANDED_HEADER, 0);
  Reader r{chunk + MDL_GEOM_STORED_HEADER, end};
  if (!DecompBody(r, chunk, out, base)) {
    // Drops the header and any sections already appended, which restores out to its former
    // content.
    out->resize(base);
    return false;
  }
  return true;
}
