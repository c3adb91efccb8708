// Model combining: the geometry records of several part files made for one
// skeleton become one geometry record. Geosets of the same material and
// visibility merge into one geoset, the skeleton keeps only the transforms
// the parts use (stored as pop counts of a depth-first matrix stack), and
// the parts' clouds, emitters, obstacles and cloth are carried over.
//
// Part records come from downloaded files: each part is checked before it
// is gathered, and a part that fails (or would push a combo past 65,536
// vertices or 256 groups) is left out with class flags 0 and a log line
// naming it; the others combine. A skeleton the matrix stack cannot hold
// leaves the target unchanged.
#include <algorithm>
#include <cstring>
#include <cwchar>

#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "base/rtl/path.h"
#include "engine/model/mdlcombine.h"

namespace mdlcombine {

namespace {
// Folds only the letters A to Z and leaves slashes alone, so two spellings that differ in other
// letters' case or in their separators stay different paths.
std::wstring Folded(const std::wstring& s) {
  std::wstring out(s);
  for (wchar_t& c : out)
    if (c >= L'A' && c <= L'Z')
      c = (wchar_t)(c - L'A' + L'a');
  return out;
}
}  // namespace

// Returns the path's place in paths, adding it when its folded form is new. The first spelling is
// the one kept: after Skin.tex, entering skin.TEX returns the same number and stores nothing.
// Entering the same path repeatedly is therefore harmless.
uint32_t PathTable::Enter(const std::wstring& path) {
  std::wstring key = Folded(path);
  auto         it  = index.find(key);
  if (it != index.end())
    return it->second;
  paths.push_back(path);
  index.emplace(std::move(key), (uint32_t)paths.size() - 1);
  return (uint32_t)paths.size() - 1;
}

// Undoes the newest entries. The index keys are rebuilt from the paths, so they must be erased
// before the resize. Folded keys are unique among the paths, so erasing a dropped one cannot
// remove a kept one.
void PathTable::Truncate(size_t count) {
  for (size_t i = count; i < paths.size(); ++i)
    index.erase(Folded(paths[i]));
  paths.resize(count);
}

}  // namespace mdlcombine

namespace {

using namespace mdlcombine;

constexpr uint32_t LAYERED = 0, BINARY = 1;
constexpr uint32_t GEOMETRY_FLAG_SKIN_ONLY = 0x10;  // leave out what samples a missing blit texture
constexpr uint32_t FLAG_ANCESTOR = 0x10000000;      // a transform kept only for its children or points

// A rotation keeps all bits where a shift would lose the top three, and makes the hash depend on
// the order of the shaders.
uint32_t RotateLeft3(uint32_t v) { return (v << 3) | (v >> 29); }

// The low byte holds the parent's number counted from 1, with 0 for a root, so the parent's table
// place is this value minus 1.
uint32_t ParentOf(const MdlTransform& tr) { return tr.word & 0xFF; }

// A part's checks against the skeleton: nothing that gathering, the
// groups, seams or copies index may lie outside its table. The reason, or
// null for a sound part.
const char* CheckPart(const MdlGeometry* p, uint32_t transformCount) {
  // The combining has no step that carries these three over, so a part holding any is refused
  // whole.
  if (!p->lights.empty() || !p->lightnings.empty() || !p->streaks.empty())
    return "lights, lightning or streaks in a part";
  // One material number covers both tables: the plain ones first, then the binary ones.
  const uint64_t materials = p->plain.size() + p->binary.size();
  // The sums here are 64-bit so that counts from the file cannot wrap round to a matching total.
  uint64_t       slots     = 0;
  for (const MdlPlainMaterial& m : p->plain) {
    if (m.slotCount >= MAX_SHADERS)
      return "too many shaders in a material";
    slots += m.slotCount;
  }
  // Slots carry no owner; a material's first slot is found by adding up the counts before it. The
  // total must match exactly, or a material would read its neighbour's slots.
  if (slots != p->slots.size())
    return "shader records do not match their materials";
  for (const MdlSlot& s : p->slots) {
    // The low 7 bits are the path index and the rest are kept apart from it: 0x83 names path 3.
    if ((s.coordSource & 0x7F) >= p->textureNames.size())
      return "texture path index past its table";
    if (s.animHash && !(s.stageFlags & 0x800))
      return "texture transform without its flag";
  }
  uint64_t items = 0, uvs = 0;
  for (const MdlBinaryMaterial& m : p->binary) {
    // The order of the two ends is checked first, since the count is later taken as endConst minus
    // firstConst and would wrap.
    if (m.firstConst > m.endConst || m.endConst > p->constants.size())
      return "material constants past their table";
    if (m.byte1 >= MAX_SHADERS)
      return "too many shaders in a material";
    // The texture items and UV animations of a binary material are also found by adding up the
    // counts of the materials before it, so both totals must fit their tables.
    items += m.byte1;
    uvs += m.byte2;
  }
  if (items > p->binaryTextures.size())
    return "material texture items past their table";
  if (uvs > p->texTransforms.size())
    return "material UV animations past their table";
  // A binary material's file is the entry of names2 with the same number.
  if (p->binary.size() > p->names2.size())
    return "material (AMAT) path index past its table";
  // A negative index names no path and passes; ComboSet keeps such a value unchanged.
  for (const MdlBinaryTexture& s : p->binaryTextures)
    if (s.texture >= 0 && (uint32_t)(s.texture & 0x7F) >= p->textureNames.size())
      return "texture path index past its table";
  for (const auto& track : p->visTracks)
    for (const MdlVisObject& o : track) {
      switch (o.type) {
        case 0:
          if (o.index >= p->geosets.size())
            return "visibility object past the geosets";
          break;
        case 2:
          if (o.index >= p->clouds.size())
            return "visibility object past the clouds";
          break;
        // Its index is not checked because Gather passes over this type without reading it.
        case 3:
          break;
        case 4:
          if (o.index >= p->cloths.size())
            return "visibility object past the cloths";
          break;
        case 1:
          LogMsg(2, "unsupported visobject");
          return "unsupported visibility object";
        default:
          return "unknown visibility object";
      }
    }
  uint64_t keys = 0;
  for (const MdlCloud& c : p->clouds) {
    if (c.material >= materials)
      return "cloud material past its table";
    // Written as a negated comparison so that a NaN is refused too.
    if (!(c.scale >= 0))
      return "negative cloud scale";
    keys += c.keyCount;
  }
  // Each key has four values in cloudKeys and one in each of the two word lists: 3 keys need 12, 3
  // and 3. The copy at the end computes its offsets from these counts without further checks.
  if (keys * 4 != p->cloudKeys.size() || keys != p->cloudKeyWords[0].size() || keys != p->cloudKeyWords[1].size())
    return "cloud obstacles do not match their clouds";
  for (const MdlCloudEmitter& e : p->cloudEmitters)
    if (e.cloud >= p->clouds.size())
      return "emitter past the clouds";
  for (const MdlCloth& c : p->cloths) {
    if (c.material >= materials)
      return "cloth material past its table";
    // boneTableA holds the size of each group and boneTableB the groups' transforms in a row:
    // sizes 2, 1 and 4 need exactly 7 entries. Groups are read by walking both together.
    uint64_t sum = 0;
    for (uint32_t n : c.boneTableA) {
      // An empty group is refused under the same message.
      if (!n || n > MAX_TRANSFORM_IDS)
        return "cloth group of more than 4 transforms";
      sum += n;
    }
    if (sum != c.boneTableB.size())
      return "cloth group counts do not add up";
    for (uint32_t tr : c.boneTableB)
      if (tr >= transformCount)
        return "cloth transform past the skeleton";
    for (const MdlClothCollider& k : c.colliders)
      if (k.bone >= transformCount)
        return "cloth attachment past the skeleton";
    for (uint32_t tr : c.lockBones)
      if (tr >= transformCount)
        return "cloth lock transform past the skeleton";
  }
  for (const MdlGeoset& g : p->geosets) {
    if (g.material >= materials)
      return "geoset material past its table";
    // The low byte must be exactly these three, and no bit above the low 16 may be set. That fixes
    // the start of a vertex, with the group number at byte 12, which the group check below reads
    // directly.
    if ((g.grFormat & 0xFF) != (GR_FVF_POSITION | GR_FVF_GROUP | GR_FVF_NORMAL) || (g.grFormat & ~0xFFFFu))
      return "geoset format without position, group and normal";
    uint64_t stride = GrFvfGetVertexSize(g.grFormat);
    // A 64-bit stride keeps the product from wrapping. The limit of 65,536 vertices is what a
    // 16-bit index can reach.
    if (!g.vertexCount || g.vertexCount > MAX_VERTICES || g.vertices.size() != g.vertexCount * stride)
      return "geoset vertices do not match their count";
    // The second and third lists are compared with their counts only when the count differs from
    // the list before. With counts 300, 300 and 120 the first must hold 300 and the third 120,
    // while the second's size is left open.
    if (!g.indexCount[0] || g.indices[0].size() != g.indexCount[0] ||
        (g.indexCount[1] != g.indexCount[0] && g.indices[1].size() != g.indexCount[1]) ||
        (g.indexCount[2] != g.indexCount[1] && g.indices[2].size() != g.indexCount[2]))
      return "geoset index lists do not match their counts";
    // Whatever the lists hold is bounded here, including one whose size was left open above.
    for (const auto& list : g.indices)
      for (uint16_t i : list)
        if (i >= g.vertexCount)
          return "geoset index past its vertices";
    uint64_t sum = 0;
    for (uint32_t n : g.groups) {
      if (!n || n > MAX_TRANSFORM_IDS)
        return "group of more than 4 transforms";
      sum += n;
    }
    if (sum != g.boneIndices.size())
      return "transform list not consumed exactly";
    for (uint32_t tr : g.boneIndices)
      if (tr >= transformCount)
        return "geoset transform past the skeleton";
    for (uint32_t v = 0; v < g.vertexCount; ++v) {
      uint32_t group;
      // Copied out because the vertices are a byte array with no promise of alignment.
      memcpy(&group, g.vertices.data() + (size_t)v * stride + 12, 4);
      if (group >= g.groups.size())
        return "vertex group past its table";
    }
    if (g.seams.size() % 3)
      return "seam records cut";
    // A seam record is three numbers, the first being its vertex. Those must rise strictly, so a
    // vertex with two records is refused as well.
    for (size_t s = 0; s < g.seams.size(); s += 3)
      if (g.seams[s] >= g.vertexCount || (s && g.seams[s] <= g.seams[s - 3]))
        return "seam records out of order or past the vertices";
    if (!g.seams.empty() && !GR_FVF_TEXCOORD_COUNT(g.grFormat))
      return "seam vertices without texture coordinates";
  }
  return nullptr;
}

// The state a part's gathering may change, to leave the part out again.
struct Snapshot {
  // Sizes are enough to undo a combo's growth, because gathering only appends to its lists and
  // adds to its totals.
  struct Sizes {
    size_t   geosets, clouds, cloths;
    uint32_t vertexCount, indexCounts[3], fvf, stride, texPairs;
  };
  size_t                                 combos, texPaths, matPaths;
  std::vector<Sizes>                     sizes;
  int32_t                                blitPath[MDL_BLIT_IDS];
  uint32_t                               blitMarks;
  std::vector<std::pair<uint32_t, GroupKey>> keys;  // added to a combo's gather keys
};

// One snapshot is reused for all parts, so its lists are emptied here and filled again from the
// table as it stands.
void Take(const Table& t, Snapshot* s) {
  s->combos   = t.combos.size();
  s->texPaths = t.texPaths.paths.size();
  s->matPaths = t.matPaths.paths.size();
  s->sizes.clear();
  for (const Combo& c : t.combos)
    s->sizes.push_back({c.geosets.size(), c.clouds.size(), c.cloths.size(), c.vertexCount,
                        {c.indexCounts[0], c.indexCounts[1], c.indexCounts[2]}, c.fvf, c.stride, c.texPairs});
  memcpy(s->blitPath, t.blitPath, sizeof(s->blitPath));
  s->blitMarks = t.blitMarks;
  s->keys.clear();
}

// Puts the table back as Take saw it. Combos the part created are dropped whole; older ones are
// cut back to their former sizes.
void Restore(Table& t, const Snapshot& s) {
  // Keys in combos that are about to be dropped need no erasing, as they go with the combo.
  for (const auto& k : s.keys)
    if (k.first < s.combos)
      t.combos[k.first].gatherKeys.erase(k.second);
  // The table entries must go before the combos do, since each is looked up by the hash its combo
  // stores.
  for (size_t i = s.combos; i < t.combos.size(); ++i) {
    auto range = t.comboTable.equal_range(t.combos[i].hash);
    for (auto it = range.first; it != range.second; ++it)
      if (it->second == i) {
        // Several combos can share a hash, so only the entry with this combo's number is erased.
        // The loop must end here because the erase invalidates the iterator.
        t.comboTable.erase(it);
        break;
      }
  }
  t.combos.resize(s.combos);
  for (size_t i = 0; i < s.combos; ++i) {
    Combo&                 c = t.combos[i];
    const Snapshot::Sizes& z = s.sizes[i];
    c.geosets.resize(z.geosets);
    c.clouds.resize(z.clouds);
    c.cloths.resize(z.cloths);
    c.vertexCount = z.vertexCount;
    memcpy(c.indexCounts, z.indexCounts, sizeof(c.indexCounts));
    c.fvf      = z.fvf;
    c.stride   = z.stride;
    c.texPairs = z.texPairs;
  }
  // Combos that stay hold only path numbers entered before the snapshot, so cutting the path
  // tables does not disturb them.
  t.texPaths.Truncate(s.texPaths);
  t.matPaths.Truncate(s.matPaths);
  memcpy(t.blitPath, s.blitPath, sizeof(t.blitPath));
  t.blitMarks = s.blitMarks;
}

bool SameLayered(const MdlPlainMaterial& a, const MdlPlainMaterial& b) {
  return a.stateFlags == b.stateFlags && a.mode == b.mode && a.slotCount == b.slotCount &&
         a.shaderKind == b.shaderKind && a.curveHash == b.curveHash && a.pixelShader == b.pixelShader;
}

// Decides whether two uses may become one geoset. The hash only narrows the search; this has the
// last word. Both combos need their paths entered first, since textures are compared by number in
// the combined tables and not by each part's own index.
bool SameCombo(const Combo& a, const Combo& b) {
  if (a.type != b.type || a.vis != b.vis || a.shaderCount != b.shaderCount)
    return false;
  if (a.type == LAYERED) {
    const MdlPlainMaterial& ma = a.part->plain[a.material];
    const MdlPlainMaterial& mb = b.part->plain[b.material];
    if (!SameLayered(ma, mb))
      return false;
    // A material's first slot is the sum of the slot counts before it: with counts 2, 3 and 1,
    // material 2 begins at slot 5.
    uint32_t fa = 0, fb = 0;
    for (uint32_t i = 0; i < a.material; ++i)
      fa += a.part->plain[i].slotCount;
    for (uint32_t i = 0; i < b.material; ++i)
      fb += b.part->plain[i].slotCount;
    for (uint32_t i = 0; i < a.shaderCount; ++i) {
      const MdlSlot& sa = a.part->slots[fa + i];
      const MdlSlot& sb = b.part->slots[fb + i];
      if (a.texPath[i] != b.texPath[i] || sa.coordSource != sb.coordSource ||
          (sa.addressMode & 0x1F) != (sb.addressMode & 0x1F) || sa.stageFlags != sb.stageFlags ||
          sa.texture != sb.texture || sa.animHash != sb.animHash || sa.stageOp != sb.stageOp)
        return false;
    }
    return true;
  }
  const MdlBinaryMaterial& ma = a.part->binary[a.material];
  const MdlBinaryMaterial& mb = b.part->binary[b.material];
  // The counts are compared before the lists, so the loops below can run on one side's count and
  // stay inside the other side's range. Constants are compared by the length of their range, since
  // the two ranges may start at different places.
  if (ma.stateFlags != mb.stateFlags || ma.mode != mb.mode || ma.kind != mb.kind || ma.byte1 != mb.byte1 ||
      ma.curveHash != mb.curveHash || ma.byte2 != mb.byte2 || a.matPath != b.matPath ||
      ma.endConst - ma.firstConst != mb.endConst - mb.firstConst)
    return false;
  for (uint32_t i = 0; i < a.shaderCount; ++i) {
    const MdlBinaryTexture& sa = a.part->binaryTextures[a.firstItem + i];
    const MdlBinaryTexture& sb = b.part->binaryTextures[b.firstItem + i];
    if (a.texPath[i] != b.texPath[i] || sa.texture != sb.texture || (sa.addressMode & 0x1F) != (sb.addressMode & 0x1F) ||
        sa.stageFlags != sb.stageFlags)
      return false;
  }
  for (uint32_t i = 0; i < ma.byte2; ++i) {
    const MdlTexTransform& ua = a.part->texTransforms[a.firstUv + i];
    const MdlTexTransform& ub = b.part->texTransforms[b.firstUv + i];
    if (ua.flags != ub.flags || ua.animHash != ub.animHash)
      return false;
  }
  for (uint32_t i = 0; i < ma.endConst - ma.firstConst; ++i) {
    const MdlConstant& ca = a.part->constants[ma.firstConst + i];
    const MdlConstant& cb = b.part->constants[mb.firstConst + i];
    if (ca.kindFlags != cb.kindFlags || ca.curveHash != cb.curveHash || ca.name != cb.name)
      return false;
  }
  return true;
}

// A part's path as the combined tables keep it: relative paths joined to
// the part's folder.
std::wstring PartPath(const wchar_t* folder, const std::wstring& name) {
  std::wstring path = name;
  // A name is joined only when there is a folder, the name is no archive id, the path is relative
  // and the result fits. Lengths adding up to 258 just leave room for a separator and the
  // terminator in 260 characters. Otherwise the name is kept as the part gives it.
  if (folder && !ExtractArchiveFileId(path.c_str()) && PathIsRelative(path.c_str()) &&
      wcslen(folder) + path.size() < 259) {  // a longer join would be cut
    wchar_t full[260];
    PathCombine(full, folder, path.c_str(), 260);
    path = full;
  }
  return path;
}

// The combo of a material and visibility, NONE when the geoset, cloud or
// cloth is left out for a blit texture the target lacks.
uint32_t ComboSet(Table& t, const MdlGeometry* part, const wchar_t* folder, uint32_t mtlIndex, uint32_t geometryFlags,
                  uint32_t vis) {
  Combo c;
  c.part = part;
  c.vis  = vis;
  uint32_t first = 0;
  // Material numbers run through the plain table first: with 3 plain and 2 binary materials,
  // number 4 is binary material 1.
  if (mtlIndex < part->plain.size()) {
    c.type        = LAYERED;
    c.material    = mtlIndex;
    c.shaderCount = part->plain[mtlIndex].slotCount;
    for (uint32_t i = 0; i < c.material; ++i)
      first += part->plain[i].slotCount;
  } else {
    c.type        = BINARY;
    c.material    = mtlIndex - (uint32_t)part->plain.size();
    c.shaderCount = part->binary[c.material].byte1;
    for (uint32_t i = 0; i < c.material; ++i) {
      // These two starts are kept in the combo because the comparison and the final copy need them
      // again.
      c.firstItem += part->binary[i].byte1;
      c.firstUv += part->binary[i].byte2;
    }
  }
  // A shader's blit selector (low 5 bits: a blit slot when below 6) and its
  // texture path value (low 7 bits: the part's texture path; the negative
  // indexes of binary texture items name no path and pass unchanged).
  auto selector = [&](uint32_t i) {
    return (c.type == LAYERED ? part->slots[first + i].addressMode : part->binaryTextures[c.firstItem + i].addressMode) &
           0x1F;
  };
  auto pathValue = [&](uint32_t i) {
    return c.type == LAYERED ? (int32_t)part->slots[first + i].coordSource : part->binaryTextures[c.firstItem + i].texture;
  };
  // This runs before any path is entered or combo added, so returning NONE leaves the table as it
  // was.
  if (geometryFlags & GEOMETRY_FLAG_SKIN_ONLY)
    for (uint32_t i = 0; i < c.shaderCount; ++i) {
      uint32_t slot = selector(i);
      if (slot < MDL_BLIT_IDS && (!t.blits || !t.blits[slot]))
        return NONE;
    }
  if (c.type == BINARY)
    c.matPath = t.matPaths.Enter(PartPath(folder, part->names2[c.material]));
  for (uint32_t i = 0; i < c.shaderCount; ++i) {
    uint32_t slot  = selector(i);
    int32_t  value = pathValue(i);
    // The first shader to use a blit slot settles its path for the whole combining. Later shaders
    // with that slot take the same path, whatever texture their own part names.
    if (slot < MDL_BLIT_IDS && t.blitPath[slot] >= 0) {
      c.texPath[i] = (uint32_t)t.blitPath[slot];
    } else if (value < 0 && c.type == BINARY) {
      // The negative value is carried through as it is. The continue also skips the mark below, so
      // such an item does not mark its blit slot as used.
      c.texPath[i] = (uint32_t)value;
      continue;
    } else {
      c.texPath[i] = t.texPaths.Enter(PartPath(folder, part->textureNames[(uint32_t)value & 0x7F]));
      if (slot < MDL_BLIT_IDS)
        t.blitPath[slot] = (int32_t)c.texPath[i];
    }
    if (slot < MDL_BLIT_IDS)
      t.blitMarks |= 1u << slot;
  }
  // Only fields that SameCombo compares go into the hash; another field would let equal materials
  // land under different hashes and stay apart. Visibility is not included, so the same material
  // in two tracks shares a hash and is told apart by SameCombo.
  uint32_t hash = 0;
  if (c.type == LAYERED) {
    hash = part->plain[c.material].stateFlags;
    for (uint32_t i = 0; i < c.shaderCount; ++i) {
      const MdlSlot& s = part->slots[first + i];
      hash             = RotateLeft3(hash ^ s.stageOp ^ s.stageFlags);
    }
  } else {
    // Built from the numbers in the combined tables, so it has to come after the paths were
    // entered.
    hash = c.matPath;
    for (uint32_t i = 0; i < c.shaderCount; ++i)
      hash = RotateLeft3(hash ^ c.texPath[i]);
  }
  c.hash     = hash;
  // When an equal combo exists the new one is thrown away. The paths it entered are the ones the
  // existing combo holds already, so nothing is left over.
  auto range = t.comboTable.equal_range(hash);
  for (auto it = range.first; it != range.second; ++it)
    if (SameCombo(t.combos[it->second], c))
      return it->second;
  t.combos.push_back(std::move(c));
  uint32_t index = (uint32_t)t.combos.size() - 1;
  t.comboTable.emplace(hash, index);
  return index;
}

// Adds a transform set to a combo's gather keys; false past 256 groups.
bool AddKey(Table& t, Snapshot* snap, uint32_t combo, uint32_t count, const uint32_t* transforms) {
  // Groups with the same transform set share one key, so a set used by many geosets counts once
  // toward the limit.
  GroupKey key = MakeGroupKey(count, transforms);
  // Only a key that is really new is noted. Noting one that an earlier part had brought would make
  // Restore take it away from that part.
  if (t.combos[combo].gatherKeys.insert(key).second)
    snap->keys.emplace_back(combo, key);
  // The key is already in the set when this returns false, so the caller must give the part up and
  // restore. The 256th key passes and the 257th does not.
  return t.combos[combo].gatherKeys.size() <= MAX_GROUPS;
}

// Gathers a checked part into the combos; the reason it must be left out,
// or null.
const char* Gather(Table& t, Snapshot* snap, const MdlGeometry* p) {
  // Zero means no track, and track n is stored as n + 1. An item named by two tracks takes the
  // later one.
  std::vector<uint32_t> geoVis(p->geosets.size(), 0), cloudVis(p->clouds.size(), 0), clothVis(p->cloths.size(), 0);
  for (size_t n = 0; n < p->visTracks.size(); ++n)
    for (const MdlVisObject& o : p->visTracks[n]) {
      if (o.type == 0)
        geoVis[o.index] = (uint32_t)n + 1;
      else if (o.type == 2)
        cloudVis[o.index] = (uint32_t)n + 1;
      else if (o.type == 4)
        clothVis[o.index] = (uint32_t)n + 1;
    }
  wchar_t        dir[260];
  const wchar_t* folder = nullptr;
  // Only a part named by a path has a folder for its relative names to join; one named by an
  // archive id or without a name leaves folder null.
  if (!ExtractArchiveFileId(p->name.c_str()) && !p->name.empty()) {
    PathGetDir(dir, p->name.c_str(), 260);
    folder = dir;
  }
  const uint32_t flags = p->geometryFlags;
  // Clouds come first, then cloths, then geosets. Combos are numbered as they are first met, so
  // this order, with the order of the parts, settles the order of the output.
  for (uint32_t i = 0; i < p->clouds.size(); ++i) {
    uint32_t combo = ComboSet(t, p, folder, p->clouds[i].material, flags, cloudVis[i]);
    if (combo != NONE)
      t.combos[combo].clouds.push_back({p, i});
  }
  for (uint32_t i = 0; i < p->cloths.size(); ++i) {
    uint32_t combo = ComboSet(t, p, folder, p->cloths[i].material, flags, clothVis[i]);
    if (combo == NONE)
      continue;
    t.combos[combo].cloths.push_back({p, i});
    const MdlCloth& cloth = p->cloths[i];
    // The place in the flat transform list, moved on by each group's size: sizes 2 and 1 put the
    // groups at 0 and 2.
    size_t          next  = 0;
    for (uint32_t count : cloth.boneTableA) {
      if (!AddKey(t, snap, combo, count, cloth.boneTableB.data() + next))
        return "more than 256 groups in a geoset";
      next += count;
    }
    // Each collider counts as a group of one transform and so uses up the same limit as the
    // geometry.
    for (const MdlClothCollider& k : cloth.colliders)
      if (!AddKey(t, snap, combo, 1, &k.bone))
        return "more than 256 groups in a geoset";
  }
  std::vector<bool> usedGroups;
  for (uint32_t i = 0; i < p->geosets.size(); ++i) {
    const MdlGeoset& g     = p->geosets[i];
    uint32_t         combo = ComboSet(t, p, folder, g.material, flags, geoVis[i]);
    if (combo == NONE)
      continue;
    Combo& c = t.combos[combo];
    // A combo may already exist because of a cloud or cloth, so it is the zero stride that tells
    // that no geoset has set the format yet.
    if (c.geosets.empty() && !c.stride) {
      c.fvf      = g.grFormat;
      c.stride   = GrFvfGetVertexSize(g.grFormat);
      // 28 bytes are the position (12), the group number (4) and the normal (12); each texture
      // pair adds 8. A stride of 44 gives 2 pairs.
      c.texPairs = (c.stride - 28) / 8;
    } else if (c.fvf != g.grFormat) {
      return "geosets of one material in different vertex formats";
    }
    if ((uint64_t)c.vertexCount + g.vertexCount > MAX_VERTICES)
      return "more than 65536 vertices in a geoset";
    for (int d = 0; d < 3; ++d)
      if ((uint64_t)c.indexCounts[d] + g.indexCount[d] > 0xFFFFFFFFu)
        return "too many indices in a geoset";
    // The totals change before the group limit is checked, so a later failure in this function
    // depends on the caller's Restore to take them back.
    c.vertexCount += g.vertexCount;
    for (int d = 0; d < 3; ++d)
      c.indexCounts[d] += g.indexCount[d];
    c.geosets.push_back({p, &g, {}, {}});
    // Only the groups its vertices use can be numbered.
    usedGroups.assign(g.groups.size(), false);
    for (uint32_t v = 0; v < g.vertexCount; ++v)
      usedGroups[VertexGroup(c, g, v)] = true;
    size_t next = 0;
    // The place moves on for unused groups too. Skipping it would give the following groups the
    // wrong transforms.
    for (size_t k = 0; k < g.groups.size(); ++k) {
      if (usedGroups[k] && !AddKey(t, snap, combo, g.groups[k], g.boneIndices.data() + next))
        return "more than 256 groups in a geoset";
      next += g.groups[k];
    }
  }
  return nullptr;
}

// The skeleton's checks: parents before their children in depth-first
// order, a matrix stack of at most 255, lineage of the same size.
const char* CheckSkeleton(const MdlSkeleton* s) {
  const auto& trs = s->transforms;
  if (trs.empty())
    return "a skeleton without transforms";
  // Holds the chain from a root down to the transform just read.
  std::vector<uint32_t> stack;  // 1-based numbers
  for (uint32_t i = 0; i < trs.size(); ++i) {
    uint32_t parent = ParentOf(trs[i]);
    // Pops until the parent is on top; a root, with parent 0, empties the stack, as no number is
    // 0. For parents 0, 1, 2, 1 the fourth transform pops 3 and 2 and lands on 1. If a parent is
    // wanted and the stack runs out, it comes later or lies in a branch already left.
    while (!stack.empty() && stack.back() != parent)
      stack.pop_back();
    if (parent && stack.empty())
      return "a transform whose parent does not come before it";
    stack.push_back(i + 1);
    if (stack.size() > MAX_STACK)
      return "a skeleton deeper than 255 transforms";
  }
  // The same list of used transforms is later applied to each lineage skeleton, which works only
  // if the tables have equal length.
  for (const MdlSkeleton* kin : s->lineage)
    if (kin && kin->transforms.size() != trs.size())
      return "a lineage skeleton with another transform count";
  return nullptr;
}

// A point on its way to the output. Its transform stays the old index until the records are
// written, when it is mapped to the new one.
struct Point {
  MdlActionPoint rec;
  uint32_t       transform;
  uint32_t       vis;       // the skeleton's own points: their track
  uint32_t       emitter;   // emitter points: the emitter's place in the emitter list, else NONE
};

// Reads the record as 32-bit words. The combining uses word 0 as the test for whether a point goes
// on a track, word 4 as the transform and word 5 as the track number.
uint32_t Word(const MdlActionPoint& p, int i) {
  uint32_t w;
  memcpy(&w, reinterpret_cast<const uint8_t*>(&p) + 4 * i, 4);
  return w;
}
void SetWord(MdlActionPoint* p, int i, uint32_t w) { memcpy(reinterpret_cast<uint8_t*>(p) + 4 * i, &w, 4); }

// An emitter being carried over.
struct Emitter {
  // Points into the part, so the parts must stay alive until the emitters have been copied to the
  // target.
  const MdlCloudEmitter* src;
  uint32_t               cloud;  // output cloud
  uint32_t               point;  // its action point's place in the sorted list
};

}  // namespace

// Gathers the parts into combos, works out which transforms they need, then rewrites the skeleton
// and fills the target. The skeleton and its lineage are changed in place while the parts are only
// read. The steps depend on their order: new transform indexes exist only after the points and
// ancestors are marked, and the copies at the end use them.
void MdlCombine(MdlGeometry* target, uint32_t partCount, MdlGeometry* const* parts, MdlSkeleton* skeleton,
                const HGrTexture* blitTextures, uint32_t* output) {
  ASSERTMSG(target->geosets.empty(), "!m_geoCount");
  ASSERTMSG(target->cloths.empty(), "!m_clothCount");
  ASSERTMSG(target->lightnings.empty(), "!m_lightningSystemCount");
  // Cleared before the first return, so a refused skeleton reports all parts as left out.
  for (uint32_t i = 0; i < partCount; ++i)
    output[i] = 0;

  std::wstring skelName = ModelDisplayName(skeleton->name.c_str());
  // Checked before anything in the target is written. The later steps rely on it for the parent
  // order, the stack depth and the lineage sizes.
  if (const char* why = CheckSkeleton(skeleton)) {
    LogMsg(2, "Model: parts not combined on '%S': %s", skelName.c_str(), why);
    return;
  }

  Table t;
  t.skeleton     = skeleton;
  t.skeletonName = skelName;
  t.blits        = blitTextures;
  // A value of -1 means that no path has been settled for that slot yet.
  std::fill(t.blitPath, t.blitPath + MDL_BLIT_IDS, -1);
  const uint32_t transformCount = (uint32_t)skeleton->transforms.size();
  t.remap.resize(transformCount);

  // 1-2. The skeleton's ids; the parts gathered.
  target->headerWords[0] = skeleton->headerWords[0];
  target->headerWords[1] = skeleton->headerWords[1];
  Snapshot snap;
  for (uint32_t i = 0; i < partCount; ++i) {
    const MdlGeometry* p = parts[i];
    // A null part or one with other ids is passed over without a log line, and its output stays 0.
    if (!p || p->headerWords[0] != skeleton->headerWords[0] || p->headerWords[1] != skeleton->headerWords[1])
      continue;  // made for another skeleton
    const char* why = CheckPart(p, transformCount);
    // Gather indexes the part's tables without checks of its own, so it may run only on a part
    // that passed.
    if (!why) {
      // Taken anew for each part, so that undoing a part keeps the parts gathered before it.
      Take(t, &snap);
      why = Gather(t, &snap, p);
      if (why)
        Restore(t, snap);
    }
    if (why) {
      LogMsg(2, "Model: part '%S' left out of '%S': %s", ModelDisplayName(p->name.c_str()).c_str(), skelName.c_str(),
             why);
      continue;
    }
    output[i] = p->headerFlags;
    target->headerFlags |= p->headerFlags;
    // Flags are joined over the accepted parts only, and the loose flag is not passed on.
    target->geometryFlags |= p->geometryFlags & ~MODEL_GEOMETRY_FLAG_LOOSE;
  }

  // 3. Groups, seams and copy runs, seam groups.
  BuildGroups(t);
  BuildSeams(t);
  BuildSeamGroups(t);

  // 4. Groups in use numbered per combo; a combo past what the graphics
  // layer takes loses its geometry (the gathering keeps this to seams that
  // join new transform sets).
  for (Combo& c : t.combos) {
    // Groups without flags are not in use and get no number, so the numbers run without gaps.
    for (GroupData& g : c.groups)
      if (g.flags)
        g.number = (int32_t)c.numbered++;
    if (c.numbered > MAX_GROUPS) {
      LogMsg(2, "Too many groups for '%S'", skelName.c_str());
      c.dropped = true;
    }
  }

  // 6. Action points: the skeleton's own, then one per emitter, at most 30
  // on one transform.
  const bool          ownPoints = !(target->geometryFlags & GEOMETRY_FLAG_SKIN_ONLY);
  std::vector<Point>  points;
  // Counted by old transform index, and shared by the skeleton's points and the emitters' points.
  // The skeleton's are admitted first, so on a crowded transform the emitters are the ones turned
  // away.
  std::vector<uint32_t> perTransform(transformCount, 0);
  bool                pastLogged = false, excessLogged = false;
  // Reads a number outside the table as transform 0 and logs it once for the whole combining,
  // however many there are.
  auto pointTransform = [&](uint32_t tr) {
    if (tr < transformCount)
      return tr;
    if (!pastLogged) {
      pastLogged = true;
      LogMsg(2, "Model: transform number past the skeleton of '%S' read as none", skelName.c_str());
    }
    return 0u;
  };
  // Counts a point only when it is accepted: the 30th on a transform passes, and the 31st and
  // later are refused with a single log line.
  auto admit = [&](uint32_t tr) {
    if (perTransform[tr] >= MAX_ACTION_POINTS) {
      if (!excessLogged) {
        excessLogged = true;
        LogMsg(2, "Model: more than 30 action points on one transform of '%S'; the rest dropped", skelName.c_str());
      }
      return false;
    }
    ++perTransform[tr];
    return true;
  };
  // The target's flags are the joined flags of the parts, so one accepted part with the skin-only
  // flag is enough to leave the skeleton's own points out.
  if (ownPoints)
    for (const MdlActionPoint& ap : skeleton->actionPoints) {
      uint32_t tr = pointTransform(Word(ap, 4));
      if (admit(tr))
        points.push_back({ap, tr, Word(ap, 5), NONE});
    }

  // Output clouds, cloths and geosets in combo order.
  std::vector<uint32_t> comboGeoset(t.combos.size(), NONE), comboCloud(t.combos.size()), comboCloth(t.combos.size());
  uint32_t              geosetCount = 0, cloudCount = 0, clothCount = 0;
  for (size_t ci = 0; ci < t.combos.size(); ++ci) {
    // A geoset number goes only to a combo with vertices that was not dropped, while its clouds
    // and cloths are carried over either way.
    const Combo& c = t.combos[ci];
    if (c.vertexCount && !c.dropped)
      comboGeoset[ci] = geosetCount++;
    // The place of the combo's first cloud in the output: combos with 2, 0 and 3 clouds start at
    // 0, 2 and 2. The copying below must go through the combos in the same order.
    comboCloud[ci] = cloudCount;
    comboCloth[ci] = clothCount;
    cloudCount += (uint32_t)c.clouds.size();
    clothCount += (uint32_t)c.cloths.size();
  }

  // Emitters, cloud by cloud, each with its action point.
  std::vector<Emitter>  emitters;
  std::vector<uint32_t> cloudEmitters(cloudCount, 0);
  std::vector<int32_t>  cloudBones(cloudCount, 0);
  for (size_t ci = 0; ci < t.combos.size(); ++ci) {
    const Combo& c = t.combos[ci];
    for (size_t k = 0; k < c.clouds.size(); ++k) {
      const ComboRef& ref   = c.clouds[k];
      uint32_t        cloud = comboCloud[ci] + (uint32_t)k;
      int32_t         bone  = ref.part->clouds[ref.index].bone;
      if (bone > 0 && (uint32_t)bone >= transformCount)
        bone = (int32_t)pointTransform((uint32_t)bone);
      cloudBones[cloud] = bone;
      // A bone of zero or below keeps its value in cloudBones, but the emitters' points need a
      // real transform and go on transform 0.
      uint32_t tr       = bone > 0 ? (uint32_t)bone : 0u;
      for (const MdlCloudEmitter& e : ref.part->cloudEmitters) {
        // The cloud is tested first, so emitters of other clouds do not use up the transform's
        // points. An emitter whose point is refused is dropped with it, since no emitter may be
        // left without a point.
        if (e.cloud != ref.index || !admit(tr))
          continue;
        MdlActionPoint rec{};
        // The emitter's first 12 bytes become words 1 to 3 of the point; word 0 stays zero.
        memcpy(reinterpret_cast<uint8_t*>(&rec) + 4, e.raw, 12);
        SetWord(&rec, 4, tr);
        // The point records the emitter's number before the emitter is added, so this push has to
        // come first. The 0 given to the emitter is filled in once the points are sorted.
        points.push_back({rec, tr, 0, (uint32_t)emitters.size()});
        emitters.push_back({&e, cloud, 0});
        ++cloudEmitters[cloud];
      }
    }
  }
  // Transforms that already have a flag keep it: only those with 1 are given a matrix below, and a
  // point alone does not call for one.
  for (const Point& p : points)
    if (!t.remap[p.transform].boneFlags)
      t.remap[p.transform].boneFlags = 2;
  for (const Point& p : points)
    ++t.remap[p.transform].actionPoints;
  // A transform's word stores only how many points it has, so the points must lie grouped in
  // transform order. The stable sort keeps the skeleton's points ahead of the emitters' on the
  // same transform.
  std::stable_sort(points.begin(), points.end(),
                   [](const Point& a, const Point& b) { return a.transform < b.transform; });
  // The sort has moved the points, so the emitters learn their point's place only now.
  for (uint32_t i = 0; i < points.size(); ++i)
    if (points[i].emitter != NONE)
      emitters[points[i].emitter].point = i;

  // 7. Transforms: ancestors of used transforms are needed; the used ones
  // get new indexes, the geometry's also matrix indexes; the hierarchy
  // becomes pop counts of a depth-first matrix stack.
  for (uint32_t i = transformCount; i-- > 0;) {
    // Going backwards, a child is seen before its parent, so one pass marks the whole chain: with
    // only the third of a chain of three in use, it marks the second, which then marks the first.
    uint32_t parent = ParentOf(skeleton->transforms[i]);
    if (t.remap[i].boneFlags && parent && !t.remap[parent - 1].boneFlags)
      t.remap[parent - 1].boneFlags = 2;
  }
  std::vector<uint32_t> stack;  // 1-based numbers
  int32_t               newCount = 0, matrixCount = 0;
  std::vector<uint32_t> used;
  for (uint32_t i = 0; i < transformCount; ++i) {
    Remap& r = t.remap[i];
    if (!r.boneFlags)
      continue;
    const MdlTransform& src = skeleton->transforms[i];
    r.newIndex              = newCount++;
    // Only the top two bits of the old word survive. The low byte changes its meaning from parent
    // number to pop count, so the old word must not be read as the new form or the reverse.
    uint32_t word           = src.word & 0xC0000000u;
    if (r.boneFlags == 1)
      r.matrix = matrixCount++;
    else
      word |= FLAG_ANCESTOR;
    uint32_t parent = ParentOf(src), pops = 0;
    // Only used transforms are on the stack, and a used one's parent is used too, so it is found
    // there. For parents 0, 1, 2, 1 the fourth pops 2; if the third is unused it pops only 1.
    while (!stack.empty() && stack.back() != parent) {
      stack.pop_back();
      ++pops;
    }
    // The stack holds at most 255, so the pops fit the low byte and do not run into the point
    // count above it.
    word |= pops | (r.actionPoints << 8);
    r.word = word;
    stack.push_back(i + 1);
    used.push_back(i);
  }
  // Applies the same selection and words to any skeleton with the original transform count, so it
  // can run only once on each.
  auto rebuild = [&](MdlSkeleton* s) {
    std::vector<MdlTransform> out;
    out.reserve(used.size());
    for (uint32_t i : used) {
      MdlTransform tr = s->transforms[i];
      tr.word         = t.remap[i].word;
      out.push_back(tr);
    }
    s->transforms   = std::move(out);
    // What is left on the stack after the last transform is the number of pops that would empty
    // it.
    s->lastPopCount = (uint32_t)stack.size();
    // Posing walks the bones (pop counts, the ancestor flag, the key
    // blocks): they follow the used transforms, so that the palette holds
    // the matrices the geometry's groups name.
    if (s->bones.size() == transformCount) {
      // The bones are rewritten only when there is one per original transform; a table of another
      // size is left as it is.
      std::vector<MdlBone> bones;
      bones.reserve(used.size());
      for (uint32_t i : used) {
        MdlBone b = s->bones[i];
        b.flags   = t.remap[i].word;
        bones.push_back(b);
      }
      s->bones     = std::move(bones);
      s->boneCount = (uint32_t)used.size();
    }
  };

  // 8. Bone lists: new index + 1; a number past the skeleton reads as none.
  auto relist = [&](MdlSkeleton* s) {
    for (MdlBoneList& list : s->boneLists)
      for (uint32_t& n : list.transforms) {
        if (!n)
          continue;
        // Called only for its single log line; the number itself becomes 0, for none, and not
        // transform 0.
        if (n > transformCount) {
          pointTransform(n);
          n = 0;
          continue;
        }
        // Both numbers count from 1. An entry of 5 whose transform now has index 2 becomes 3; one
        // whose transform was dropped becomes 0.
        int32_t to = t.remap[n - 1].newIndex;
        n          = to < 0 ? 0 : (uint32_t)to + 1;
      }
  };
  // From here on the skeleton's tables hold the new order, so the steps below go from old to new
  // indexes through remap and not through the skeleton.
  rebuild(skeleton);
  relist(skeleton);
  for (MdlSkeleton* kin : skeleton->lineage)
    if (kin) {
      rebuild(kin);
      relist(kin);
    }

  // The action points, sorted, on their transforms' new indexes.
  skeleton->actionPoints.clear();
  for (const Point& p : points) {
    MdlActionPoint rec = p.rec;
    // Each transform with a point was marked as used above, so its new index is valid.
    SetWord(&rec, 4, (uint32_t)t.remap[p.transform].newIndex);
    skeleton->actionPoints.push_back(rec);
  }

  // 5. Visibility tracks: the skeleton's points, then per combo its geoset,
  // cloths and clouds.
  // Tracks up to the last one named (the skeleton's count comes from the
  // file and sizes nothing).
  uint32_t trackCount = 0;
  for (const Point& p : points)
    if (p.emitter == NONE && Word(p.rec, 0) && p.vis <= skeleton->visTrackCount)
      trackCount = std::max(trackCount, p.vis);
  for (const Combo& c : t.combos)
    trackCount = std::max(trackCount, c.vis);
  target->visTracks.assign(trackCount, {});
  bool visLogged = false;
  for (uint32_t i = 0; i < points.size(); ++i) {
    const Point& p = points[i];
    if (p.emitter != NONE || !Word(p.rec, 0) || !p.vis)
      continue;
    // The track number comes from the file. The size above was worked out with this same bound, so
    // a number that passes here also lies inside visTracks.
    if (p.vis > skeleton->visTrackCount) {
      if (!visLogged) {
        visLogged = true;
        LogMsg(2, "Model: action point track past the tracks of '%S'", skelName.c_str());
      }
      continue;
    }
    // The entry names the point by its place in the sorted list, which is the order just written
    // to the skeleton.
    target->visTracks[p.vis - 1].push_back({3, i});
  }
  for (size_t ci = 0; ci < t.combos.size(); ++ci) {
    const Combo& c = t.combos[ci];
    if (!c.vis)
      continue;
    // Tracks count from 1, with 0 for none. The types 0, 4 and 2 pushed below are the ones Gather
    // reads for geosets, cloths and clouds.
    auto& track = target->visTracks[c.vis - 1];
    if (comboGeoset[ci] != NONE)
      track.push_back({0, comboGeoset[ci]});
    for (uint32_t k = 0; k < c.cloths.size(); ++k)
      track.push_back({4, comboCloth[ci] + k});
    for (uint32_t k = 0; k < c.clouds.size(); ++k)
      track.push_back({2, comboCloud[ci] + k});
  }

  // 9-10. Paths; output materials, layered first.
  target->textureNames     = t.texPaths.paths;
  target->baseTextureCount = (uint32_t)target->textureNames.size();
  uint32_t layered         = 0;
  // Two passes keep the rule that layered materials come before binary ones in the shared
  // numbering. Combos of the kinds binary, layered, binary, layered get 2, 0, 3 and 1.
  for (Combo& c : t.combos)
    if (c.type == LAYERED)
      c.outMaterial = layered++;
  uint32_t binary = layered;
  for (Combo& c : t.combos)
    if (c.type == BINARY)
      c.outMaterial = binary++;

  // 11. Material tables.
  std::vector<uint32_t> animIds;
  // The materials are pushed in the same combo order that numbered them, so the place in the table
  // agrees with outMaterial.
  for (const Combo& c : t.combos) {
    if (c.type != LAYERED)
      continue;
    MdlPlainMaterial m = c.part->plain[c.material];
    m.curveIndex       = 0;
    target->plain.push_back(m);
    uint32_t first = 0;
    for (uint32_t i = 0; i < c.material; ++i)
      first += c.part->plain[i].slotCount;
    for (uint32_t i = 0; i < c.shaderCount; ++i) {
      MdlSlot s     = c.part->slots[first + i];
      s.addressMode = s.addressMode & 0x1F;
      s.matrixIndex = 0;
      s.coordSource = c.texPath[i] | (s.coordSource & ~0x7Fu);
      if (s.animHash)
        animIds.push_back(s.animHash);
      target->slots.push_back(s);
    }
  }
  for (const Combo& c : t.combos) {
    if (c.type != BINARY)
      continue;
    MdlBinaryMaterial m = c.part->binary[c.material];
    uint32_t          n = m.endConst - m.firstConst;
    for (uint32_t i = 0; i < n; ++i) {
      MdlConstant k = c.part->constants[m.firstConst + i];
      k.curveIndex  = 0;
      k.grConstId   = 0;
      target->constants.push_back(k);
    }
    m.curveIndex = 0;
    // The constants were pushed first, so the new range is counted back from the table's end: 10
    // entries plus 3 give 10 to 13. The old firstConst was needed by the loop above and may change
    // only now.
    m.firstConst = (uint32_t)target->constants.size() - n;
    m.endConst   = (uint32_t)target->constants.size();
    target->binary.push_back(m);
    // Its material file, texture items (on the combined paths, blit
    // selectors' low 5 bits) and UV animations, in material order as the
    // loader keeps them.
    target->names2.push_back(t.matPaths.paths[c.matPath]);
    for (uint32_t i = 0; i < c.shaderCount; ++i) {
      MdlBinaryTexture s = c.part->binaryTextures[c.firstItem + i];
      if (s.texture >= 0)
        s.texture = (int32_t)(c.texPath[i] | ((uint32_t)s.texture & ~0x7Fu));
      s.addressMode &= 0x1F;
      target->binaryTextures.push_back(s);
    }
    for (uint32_t i = 0; i < m.byte2; ++i) {
      MdlTexTransform u = c.part->texTransforms[c.firstUv + i];
      u.matrixIndex     = 0;
      if (u.animHash)
        animIds.push_back(u.animHash);
      target->texTransforms.push_back(u);
    }
  }
  // Texture animations: only those a combined shader names.
  std::vector<uint32_t> keptAnims;
  // Keys stay in the skeleton's own order, and zeros are dropped.
  for (uint32_t key : skeleton->texAnimKeys)
    if (key && std::find(animIds.begin(), animIds.end(), key) != animIds.end())
      keptAnims.push_back(key);
  skeleton->texAnimKeys  = std::move(keptAnims);
  skeleton->texAnimCount = (uint32_t)skeleton->texAnimKeys.size();

  // Vertices, triangles and geosets.
  for (size_t ci = 0; ci < t.combos.size(); ++ci) {
    // Skips the same combos that got no geoset number, so each geoset lands at the place the
    // tracks already name.
    if (comboGeoset[ci] == NONE)
      continue;
    MdlGeoset out;
    BuildGeoset(t, t.combos[ci], &out);
    target->geosets.push_back(std::move(out));
  }

  // Clouds with their obstacles, then the emitters.
  for (size_t ci = 0; ci < t.combos.size(); ++ci) {
    const Combo& c = t.combos[ci];
    for (size_t k = 0; k < c.clouds.size(); ++k) {
      const ComboRef& ref   = c.clouds[k];
      uint32_t        cloud = comboCloud[ci] + (uint32_t)k;
      MdlCloud        rec   = ref.part->clouds[ref.index];
      rec.bone = cloudBones[cloud] > 0 ? t.remap[(uint32_t)cloudBones[cloud]].matrix : cloudBones[cloud];
      rec.material     = c.outMaterial;
      rec.emitterCount = cloudEmitters[cloud];
      // A cloud's keys start after those of the clouds before it in its part: with key counts 2
      // and 3, cloud 1 starts at key 2, which is value 8 of cloudKeys.
      size_t firstKey  = 0;
      for (uint32_t i = 0; i < ref.index; ++i)
        firstKey += ref.part->clouds[i].keyCount;
      for (size_t key = firstKey; key < firstKey + rec.keyCount; ++key) {
        target->cloudKeys.insert(target->cloudKeys.end(), ref.part->cloudKeys.begin() + (ptrdiff_t)key * 4,
                                 ref.part->cloudKeys.begin() + (ptrdiff_t)key * 4 + 4);
        target->cloudKeyWords[0].push_back(ref.part->cloudKeyWords[0][key]);
        target->cloudKeyWords[1].push_back(ref.part->cloudKeyWords[1][key]);
      }
      target->clouds.push_back(rec);
    }
  }
  for (const Emitter& e : emitters) {
    MdlCloudEmitter out = *e.src;
    // Bytes 16 to 19 of the emitter take its point's place in the sorted list. Only the copy is
    // changed, not the part's emitter.
    memcpy(out.raw + 16, &e.point, 4);
    out.cloud = e.cloud;
    target->cloudEmitters.push_back(out);
  }
  // Stable, so emitters with equal sort bytes stay in cloud order.
  std::stable_sort(target->cloudEmitters.begin(), target->cloudEmitters.end(),
                   [](const MdlCloudEmitter& a, const MdlCloudEmitter& b) { return a.SortByte() < b.SortByte(); });
  // Numbered after the sort, so the numbers follow the final order: emitters of clouds 0, 1, 0 get
  // 0, 0 and 1.
  std::vector<uint32_t> running(cloudCount, 0);
  for (MdlCloudEmitter& e : target->cloudEmitters)
    e.indexInCloud = running[e.cloud]++;

  // Cloth on matrix indexes.
  for (const Combo& c : t.combos)
    for (const ComboRef& ref : c.cloths) {
      // A copy, so the part keeps its skeleton transform numbers and can be combined again. The
      // copies follow combo order, matching the numbers given to the tracks.
      MdlCloth cloth = ref.part->cloths[ref.index];
      for (uint32_t& tr : cloth.boneTableB)
        tr = (uint32_t)t.remap[tr].matrix;
      for (MdlClothCollider& k : cloth.colliders)
        k.bone = (uint32_t)t.remap[k.bone].matrix;
      // The locked vertices' palette entries too.
      for (uint32_t& tr : cloth.lockBones)
        tr = (uint32_t)t.remap[tr].matrix;
      cloth.material = c.outMaterial;
      target->cloths.push_back(std::move(cloth));
    }

  if (!target->clouds.empty() || !target->cloths.empty())
    target->geometryFlags |= MODEL_GEOMETRY_FLAG_ANIMATED;
  // Counts only the transforms that were given a matrix, which can be fewer than the skeleton
  // keeps.
  target->matrixCount = (uint32_t)matrixCount;
}
