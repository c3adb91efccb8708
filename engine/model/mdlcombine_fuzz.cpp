// Combining of generated parts (tools/worldgen/models/combine.py) mutated
// field by field: each 8-byte step of the input picks a part (or the
// skeleton), a field and an index and writes a value there. Whatever the
// records say, combining ends without an assertion, and every output index
// lies below its geoset's vertex count with groups the graphics layer takes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/model/mdlcombinegen.h"

namespace {

// The index wraps by the vector's size, so whatever the input holds, an existing element is hit;
// an empty vector is skipped because a modulo by zero is undefined. The value is cut to the
// element type: 0x12345 poked into a 16-bit index list stores 0x2345.
template <class T>
void Poke(std::vector<T>& v, uint32_t index, uint32_t value) {
  if (!v.empty())
    v[index % v.size()] = (T)value;
}

// Writes at any byte offset, aligned or not, so a value can straddle two vertex fields. A buffer
// of 36 bytes has 33 possible starts, 0 to 32, and the last write ends on byte 35; below four
// bytes the subtraction would reach zero or wrap.
void PokeBytes(std::vector<uint8_t>& v, uint32_t index, uint32_t value) {
  if (v.size() >= 4)
    memcpy(v.data() + (index % (v.size() - 3)), &value, 4);
}

// Applies one step; steps add up on the same records. A step whose target list is empty does
// nothing, except in the cases that create entries of their own.
void Mutate(MdlGeometry* g, MdlSkeleton* s, uint8_t kind, uint32_t index, uint32_t value) {
  MdlGeoset* geo = g->geosets.empty() ? nullptr : &g->geosets[index % g->geosets.size()];
  switch (kind % 30) {
    case 0: if (geo) geo->material = value; break;
    // The roles turn round here: value picks the level and index is the count written.
    case 1: if (geo) geo->indexCount[value % 3] = index; break;
    case 2: if (geo) Poke(geo->indices[value % 3], index >> 4, index); break;
    case 3: if (geo) Poke(geo->groups, index, value); break;
    case 4: if (geo) Poke(geo->boneIndices, index, value); break;
    case 5: if (geo) Poke(geo->seams, index, value); break;
    case 6: if (geo) PokeBytes(geo->vertices, index, value); break;
    case 7: if (geo) geo->grFormat = value; break;
    case 8: if (geo) geo->vertexCount = value; break;
    case 9:
      if (g->visTracks.empty()) {
        g->visTracks.push_back({{value & 7, index}});
      } else {
        // The low bits of index pick the track, the bits from 4 up the entry; the lowest bit of
        // value chooses between type and index, and the rest of it is stored. Value 9 writes type
        // 4.
        auto& track = g->visTracks[index % g->visTracks.size()];
        if (track.empty())
          track.push_back({value & 7, index});
        else
          (value & 1 ? track[(index >> 4) % track.size()].type : track[(index >> 4) % track.size()].index) = value >> 1;
      }
      break;
    case 10: if (!g->slots.empty()) g->slots[index % g->slots.size()].coordSource = value; break;
    case 11: if (!g->slots.empty()) g->slots[index % g->slots.size()].addressMode = value; break;
    case 12: if (!g->slots.empty()) g->slots[index % g->slots.size()].animHash = value; break;
    case 13: if (!g->plain.empty()) g->plain[index % g->plain.size()].slotCount = value; break;
    // The raw bits are copied rather than converted, so NaN, infinities and negative scales can
    // turn up as well.
    case 14: if (!g->clouds.empty()) memcpy(&g->clouds[index % g->clouds.size()].scale, &value, 4); break;
    case 15: if (!g->clouds.empty()) g->clouds[index % g->clouds.size()].bone = (int32_t)value; break;
    case 16: if (!g->cloths.empty()) Poke(g->cloths[index % g->cloths.size()].boneTableA, index >> 4, value); break;
    case 17: if (!g->cloths.empty()) Poke(g->cloths[index % g->cloths.size()].boneTableB, index >> 4, value); break;
    case 18: if (!s->transforms.empty()) s->transforms[index % s->transforms.size()].word = value; break;
    // Overwrites one of the six 32-bit words of the point, floats and integers alike, with index
    // as the data.
    case 19: if (!s->actionPoints.empty()) memcpy(reinterpret_cast<uint8_t*>(&s->actionPoints[index % s->actionPoints.size()]) + 4 * (value % 6), &index, 4); break;
    case 20: if (!s->boneLists.empty()) Poke(s->boneLists[index % s->boneLists.size()].transforms, index >> 4, value); break;
    case 21: g->headerWords[value & 1] = index; break;
    case 22: g->geometryFlags = value; break;
    case 23: s->visTrackCount = value; break;
    case 24: {  // a binary material with its items, UV animations and perhaps its path
      // The declared counts and the entries really added come from different words and may
      // disagree. Value 0x45 with index 2 declares five texture items, adds two, and names y.amat.
      MdlBinaryMaterial m{};
      m.byte1 = (uint8_t)(value & 7);
      m.byte2 = (uint8_t)((value >> 3) & 3);
      g->binary.push_back(m);
      for (uint32_t i = 0; i < (index & 7); ++i)
        g->binaryTextures.push_back({value, (int8_t)(value >> 8), value >> 16});
      for (uint32_t i = 0; i < ((index >> 3) & 3); ++i)
        g->texTransforms.push_back({value, 0, index});
      if (value & 0x40)
        g->names2.push_back(value & 0x80 ? L"x.amat" : L"y.amat");
      break;
    }
    case 25: if (!g->binaryTextures.empty()) g->binaryTextures[index % g->binaryTextures.size()].texture = (int32_t)value; break;
    case 26: if (!g->binaryTextures.empty()) g->binaryTextures[index % g->binaryTextures.size()].addressMode = value; break;
    case 27:
      if (!g->binary.empty())
        (value & 1 ? g->binary[index % g->binary.size()].byte1 : g->binary[index % g->binary.size()].byte2) =
            (uint8_t)(value >> 1);
      break;
    case 28:
      // Generated cloths start without lock transforms, so an odd value appends one; otherwise the
      // even branch would never find anything to change.
      if (!g->cloths.empty()) {
        auto& locks = g->cloths[index % g->cloths.size()].lockBones;
        if (value & 1)
          locks.push_back(value >> 1);
        else
          Poke(locks, index >> 4, value >> 1);
      }
      break;
    case 29:  // bones beside the transforms, or a bone's flags
      // The generated skeleton has no bones, so the first such step makes one per transform, and
      // later steps change the flags of a single bone.
      if (s->bones.empty())
        for (const MdlTransform& t : s->transforms)
          s->bones.push_back({{0, 0, 0}, t.word, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
      else
        s->bones[index % s->bones.size()].flags = value;
      break;
  }
}

}  // namespace

// Byte 0 picks the case; after it come steps of part, kind, a 16-bit index and a 32-bit value. A
// tail shorter than eight bytes is ignored: 22 bytes give two steps.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char* const kFuzzCases[] = {"character", "seams", "seam_five", "lod_shared", "fault_points",
                                           "fault_groups", "fault_past_numbers"};
  if (!size)
    return 0;
  const GenCase* c = nullptr;
  for (const GenCase& k : kCases)
    if (!strcmp(k.name, kFuzzCases[data[0] % (sizeof(kFuzzCases) / sizeof(kFuzzCases[0]))]))
      c = &k;
  // A name in the list above without a generated case is a mistake in the target itself, so it
  // stops at once instead of fuzzing nothing.
  if (!c)
    abort();
  // Owns the parts while the raw pointers beside it go to MdlCombine; growing this vector moves
  // the owners, not the geometries.
  std::vector<std::unique_ptr<MdlGeometry>> owned;
  std::vector<MdlGeometry*>                 parts;
  for (const GenPart& p : c->parts) {
    owned.push_back(GenMakePart(p));
    parts.push_back(owned.back().get());
  }
  std::unique_ptr<MdlSkeleton> skel = GenMakeSkeleton(c->skeleton);
  for (size_t at = 1; at + 8 <= size; at += 8) {
    uint32_t index, value;
    memcpy(&index, data + at + 2, 2);
    // The copy filled two bytes of index; the mask clears the other two, which were never set.
    index &= 0xFFFF;
    memcpy(&value, data + at + 4, 4);
    Mutate(parts[data[at] % parts.size()], skel.get(), data[at + 1], index, value);
  }
  // A made-up handle for the first id and null for the others. There is no texture behind it, so
  // it serves for presence tests and must not be dereferenced.
  HGrTexture  blits[MDL_BLIT_IDS] = {reinterpret_cast<HGrTexture>((uintptr_t)0x1000)};
  MdlGeometry target;
  std::vector<uint32_t> flags(parts.size());
  MdlCombine(&target, (uint32_t)parts.size(), parts.data(), skel.get(), blits, flags.data());
  for (const MdlGeoset& g : target.geosets) {
    // A count of 0x10000 still passes, since the highest 16-bit index, 0xFFFF, lies just below it.
    if (!g.vertexCount || g.vertexCount > 0x10000 || g.groups.size() > 256)
      abort();
    // Summed in 64 bits so that huge group counts cannot wrap round to a matching total.
    uint64_t sum = 0;
    for (uint32_t n : g.groups)
      sum += n;
    if (sum != g.boneIndices.size())
      abort();
    for (const auto& list : g.indices)
      for (uint16_t i : list)
        if (i >= g.vertexCount)
          abort();
  }
  return 0;
}
