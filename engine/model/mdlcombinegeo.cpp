// Model combining, the geometry half: the parts' vertex groups mapped onto
// shared groups of at most four transforms, seams closed (vertices marked
// with the same seam keys end at one position, normal and group), vertices
// copied in runs into one array per combo, and the three levels' index
// lists rebuilt through the vertex remap. The parts were checked when they
// were gathered (mdlcombine.cpp), so nothing here reads past a record.
#include <algorithm>
#include <cstring>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/model/mdlcombine.h"

namespace mdlcombine {

namespace {

uint32_t RotateLeft3(uint32_t v) { return (v << 3) | (v >> 29); }

// The result depends on the order of the transforms, so the key must be sorted first. For {1, 2}:
// 1 rotates to 8, 8 xor 2 is 10, which rotates to 80.
uint32_t GroupHash(const GroupKey& key) {
  uint32_t hash = 0;
  for (uint32_t i = 0; i < key[0]; ++i)
    hash = RotateLeft3(hash ^ key[1 + i]);
  return hash;
}

// Flags already present are kept; 1 merely makes an unused entry nonzero, which is what
// BuildSeamGroups tests.
void MarkUsed(Table& t, uint32_t transform) {
  if (!t.remap[transform].boneFlags)
    t.remap[transform].boneFlags = 1;
}

// Steps by the combo's stride, so a geoset may join a combo only if its vertices have that same
// size.
const uint8_t* VertexAt(const Combo& combo, const MdlGeoset& g, uint32_t i) {
  return g.vertices.data() + (size_t)i * combo.stride;
}

}  // namespace

// Slot 0 holds the count and the transforms follow in ascending order, so {7, 3} and {3, 7} give
// one key. Unused slots stay zero.
GroupKey MakeGroupKey(uint32_t count, const uint32_t* transforms) {
  ASSERTMSG(count && count <= MAX_TRANSFORM_IDS, "transformCount <= MAX_TRANSFORM_IDS");
  GroupKey key{};
  key[0] = count;
  std::copy(transforms, transforms + count, key.begin() + 1);
  std::sort(key.begin() + 1, key.begin() + 1 + count);
  return key;
}

// Returns the group of these transforms, adding it if it is new. Adding may reallocate
// combo.groups, so a GroupData reference taken before a call must not be used after it; hold the
// index instead.
uint32_t FindGroup(Combo& combo, uint32_t count, const uint32_t* transforms) {
  GroupKey key  = MakeGroupKey(count, transforms);
  uint32_t hash = GroupHash(key);
  auto     range = combo.groupTable.equal_range(hash);
  for (auto it = range.first; it != range.second; ++it) {
    const GroupData& g = combo.groups[it->second];
    // Equal hashes do not prove equal groups: the table may hold several entries per hash, and the
    // transforms themselves decide.
    if (g.count == count && std::equal(g.transforms, g.transforms + count, key.begin() + 1))
      return it->second;
  }
  GroupData g;
  g.count = count;
  std::copy(key.begin() + 1, key.begin() + 1 + count, g.transforms);
  combo.groups.push_back(std::move(g));
  uint32_t index = (uint32_t)combo.groups.size() - 1;
  combo.groupTable.emplace(hash, index);
  return index;
}

// The number read is local to the source geoset; it becomes a combo group through groupRemap.
uint32_t VertexGroup(const Combo& combo, const MdlGeoset& g, uint32_t i) {
  uint32_t group;
  memcpy(&group, VertexAt(combo, g, i) + 12, 4);  // after the position
  return group;
}

// Must run before BuildSeams, which reads the groupRemap filled here. Transforms of cloths and
// clouds are marked as used at once; those of geosets are not, since that depends on which
// vertices are copied outside seams.
void BuildGroups(Table& t) {
  for (Combo& combo : t.combos) {
    for (const ComboRef& ref : combo.cloths) {
      const MdlCloth& cloth = ref.part->cloths[ref.index];
      size_t          next  = 0;
      for (uint32_t count : cloth.boneTableA) {
        const uint32_t* transforms = cloth.boneTableB.data() + next;
        // Walks the concatenated table: counts {2, 1} over {3, 4, 2} yield {3, 4}, then {2}.
        next += count;
        for (uint32_t i = 0; i < count; ++i)
          MarkUsed(t, transforms[i]);
        combo.groups[FindGroup(combo, count, transforms)].flags |= GROUP_CLOTH;
      }
      for (const MdlClothCollider& c : cloth.colliders) {
        MarkUsed(t, c.bone);
        // A collider follows one transform, so it takes a group of that transform alone.
        combo.groups[FindGroup(combo, 1, &c.bone)].flags |= GROUP_CLOTH;
      }
      // Locked vertices hang on palette entries of their own.
      for (uint32_t tr : cloth.lockBones)
        MarkUsed(t, tr);
    }
    for (ComboGeoset& cg : combo.geosets) {
      const MdlGeoset& g    = *cg.geoset;
      size_t           next = 0;
      // Source group number to combo group. Two source groups with the same transforms end at the
      // same entry.
      cg.groupRemap.resize(g.groups.size());
      for (size_t i = 0; i < g.groups.size(); ++i) {
        cg.groupRemap[i] = FindGroup(combo, g.groups[i], g.boneIndices.data() + next);
        next += g.groups[i];
      }
    }
    for (const ComboRef& ref : combo.clouds) {
      int32_t bone = ref.part->clouds[ref.index].bone;
      // Clouds need no vertex group, just their transform kept. Zero, negative numbers and numbers
      // past the skeleton mark nothing.
      if (bone > 0 && (uint32_t)bone < t.remap.size())
        MarkUsed(t, (uint32_t)bone);
    }
  }
}

// Cuts each geoset into copies: a seam vertex stands alone, the rest go in runs of one group. Ten
// vertices of one group with a seam at 4 become 0 to 3, 4, and 5 to 9. Seam records are triples of
// vertex and two keys and must ascend by vertex.
void BuildSeams(Table& t) {
  for (uint32_t ci = 0; ci < t.combos.size(); ++ci) {
    Combo& combo = t.combos[ci];
    for (uint32_t gi = 0; gi < combo.geosets.size(); ++gi) {
      ComboGeoset&     cg     = combo.geosets[gi];
      const MdlGeoset& g      = *cg.geoset;
      const uint32_t*  seams  = g.seams.data();
      uint32_t         nSeams = (uint32_t)(g.seams.size() / 3), s = 0;
      uint32_t         normal = MdlFvfOffset(combo.fvf, GR_FVF_NORMAL);
      for (uint32_t v = 0; v < g.vertexCount;) {
        if (s < nSeams && seams[s * 3] == v) {
          uint32_t a = seams[s * 3 + 1], b = seams[s * 3 + 2];
          uint32_t group = cg.groupRemap[VertexGroup(combo, g, v)];
          // Both keys form one 64-bit number, and the table spans all combos, so a seam also
          // closes between geosets of different materials.
          uint64_t key   = ((uint64_t)a << 32) | b;
          auto     found = t.seamTable.find(key);
          uint32_t svIndex, match = NONE;
          if (found != t.seamTable.end()) {
            svIndex = found->second;
            for (uint32_t cmd : t.seams[svIndex].cmds) {
              const SeamCopyCmd& c = t.cmds[cmd];
              // Vertices can be merged only inside one output array, so commands of other combos
              // are passed over.
              if (c.combo != ci)
                continue;
              const CopyVertex& first = t.copies[c.first];
              if (MdlVertexEqualUV(combo.fvf, combo.stride, VertexAt(combo, *combo.geosets[first.geoset].geoset, first.first),
                                   VertexAt(combo, g, v))) {
                match = cmd;
                break;
              }
            }
          } else {
            // The first vertex met with these keys sets the position and normal that the later
            // ones take over.
            SeamVertex sv;
            sv.a = a;
            sv.b = b;
            memcpy(sv.position, VertexAt(combo, g, v), 12);
            memcpy(sv.normal, VertexAt(combo, g, v) + normal, 12);
            sv.weight = 1.0f;
            t.seams.push_back(std::move(sv));
            svIndex = (uint32_t)t.seams.size() - 1;
            t.seamTable.emplace(key, svIndex);
          }
          // Looked up after the branch above, because adding a seam may have moved the vector's
          // elements.
          SeamVertex& sv = t.seams[svIndex];
          if (std::find(sv.groups.begin(), sv.groups.end(), std::make_pair(ci, group)) == sv.groups.end())
            sv.groups.emplace_back(ci, group);
          uint32_t cv = (uint32_t)t.copies.size();
          t.copies.push_back({gi, v, 1, NONE, group});
          if (match != NONE) {
            // Equal to a vertex already due for copying: it gets no place of its own, and
            // BuildGeoset points its remap at that vertex.
            t.cmds[match].further.push_back(cv);
          } else {
            t.cmds.push_back({cv, group, ci, {}});
            sv.cmds.push_back((uint32_t)t.cmds.size() - 1);
            t.copies[cv].seam = svIndex;
            combo.groups[group].copies.push_back(cv);
            // live counts the copies that still belong to the group; BuildSeamGroups lowers it
            // when it moves one away.
            ++combo.groups[group].live;
            combo.groups[group].flags |= GROUP_COPIED;
          }
          ++v;
          ++s;
          continue;
        }
        // A run: the following vertices of the same group up to the next
        // seam vertex.
        uint32_t index = VertexGroup(combo, g, v), end = v + 1;
        uint32_t stop  = s < nSeams ? seams[s * 3] : g.vertexCount;
        while (end < stop && VertexGroup(combo, g, end) == index)
          ++end;
        uint32_t   group = cg.groupRemap[index];
        GroupData& gd    = combo.groups[group];
        // Transforms are marked for runs but not for seam vertices, so BuildSeamGroups can tell
        // which ones are needed apart from the seam.
        for (uint32_t i = 0; i < gd.count; ++i)
          MarkUsed(t, gd.transforms[i]);
        t.copies.push_back({gi, v, end - v, NONE, group});
        gd.copies.push_back((uint32_t)t.copies.size() - 1);
        ++gd.live;
        gd.flags |= GROUP_COPIED;
        v = end;
      }
      // A seam record out of order or past the last vertex is never reached by the walk and ends
      // here.
      ASSERTMSG(s == nSeams, "seamTerm==currSeamVert");
    }
  }
}

// Gives all copies of a seam vertex one group, so that both sides move together. It needs the
// marks of every combo, hence runs after BuildSeams. The group is the union of the transforms
// already in use: {1, 2} and {2, 5} with 5 unused become {1, 2}.
void BuildSeamGroups(Table& t) {
  for (SeamVertex& sv : t.seams) {
    uint32_t              collected[MAX_TRANSFORM_IDS], n = 0;
    std::vector<uint32_t> dropped;
    for (const auto& link : sv.groups) {
      const GroupData& g = t.combos[link.first].groups[link.second];
      for (uint32_t i = 0; i < g.count; ++i) {
        uint32_t tr = g.transforms[i];
        if (!t.remap[tr].boneFlags || std::find(collected, collected + n, tr) != collected + n)
          continue;
        // A group has room for four transforms; a further one is dropped and logged once per seam
        // vertex, however many groups name it. The first four found win, so the order of sv.groups
        // matters.
        if (n < MAX_TRANSFORM_IDS) {
          collected[n++] = tr;
        } else if (std::find(dropped.begin(), dropped.end(), tr) == dropped.end()) {
          dropped.push_back(tr);
          LogMsg(2, "too many seam groups for combine");
        }
      }
    }
    // None of the transforms is used elsewhere: the copies keep their groups and all the
    // transforms are marked, which later seam vertices in this loop then see.
    if (!n) {
      for (const auto& link : sv.groups) {
        const GroupData& g = t.combos[link.first].groups[link.second];
        for (uint32_t i = 0; i < g.count; ++i)
          MarkUsed(t, g.transforms[i]);
      }
      continue;
    }
    for (uint32_t cmdIndex : sv.cmds) {
      SeamCopyCmd& cmd   = t.cmds[cmdIndex];
      Combo&       combo = t.combos[cmd.combo];
      uint32_t     to    = FindGroup(combo, n, collected);
      if (to == cmd.group)
        continue;
      // Both references are taken after FindGroup, which may have moved the groups.
      GroupData& old = combo.groups[cmd.group];
      // With its last copy gone the group loses the flag, and BuildGeoset passes over it.
      if (!--old.live)
        old.flags &= ~GROUP_COPIED;
      GroupData& now = combo.groups[to];
      // The index also stays in the old group's list; the copy's own group field, updated below,
      // says which entry counts.
      now.copies.push_back(cmd.first);
      ++now.live;
      now.flags |= GROUP_COPIED;
      t.copies[cmd.first].group = to;
      cmd.group = to;
    }
  }
}

// Expects the combo's totals, output material and group numbers and the transforms' matrix indexes
// to be settled. Vertices are written group by group, and the remaps filled on the way then
// translate the triangles.
void BuildGeoset(Table& t, Combo& combo, MdlGeoset* out) {
  const uint32_t stride = combo.stride;
  uint32_t       normal = MdlFvfOffset(combo.fvf, GR_FVF_NORMAL);
  for (ComboGeoset& cg : combo.geosets)
    cg.vertexRemap.assign(cg.geoset->vertexCount, NONE);

  // Sized for the combo's full vertex count; merged seam vertices take no room, so the array is
  // trimmed after the loop.
  out->vertices.resize((size_t)combo.vertexCount * stride);
  uint8_t* dst   = out->vertices.data();
  uint32_t count = 0;
  for (uint32_t gi = 0; gi < combo.groups.size(); ++gi) {
    const GroupData& g = combo.groups[gi];
    if (!(g.flags & GROUP_COPIED))
      continue;
    uint32_t number = (uint32_t)g.number;
    for (uint32_t cvIndex : g.copies) {
      const CopyVertex& cv = t.copies[cvIndex];
      if (cv.group != gi)
        continue;  // moved to the group of its seam point
      ComboGeoset& cg = combo.geosets[cv.geoset];
      ASSERTMSG(count + cv.count <= combo.vertexCount, "dstVert <= combo.verts.Term()");
      memcpy(dst, cg.geoset->vertices.data() + (size_t)cv.first * stride, (size_t)cv.count * stride);
      for (uint32_t k = 0; k < cv.count; ++k) {
        // Replaces the source geoset's local group number with the number in the output.
        memcpy(dst + (size_t)k * stride + 12, &number, 4);
        cg.vertexRemap[cv.first + k] = count + k;
      }
      if (cv.seam != NONE) {
        ASSERTMSG(cv.count == 1, "1==cv->vertexCount");
        const SeamVertex& sv = t.seams[cv.seam];
        // Position and normal come from the seam, which closes the gap; the remaining fields, such
        // as texture coordinates, stay the vertex's own.
        memcpy(dst, sv.position, 12);
        memcpy(dst + normal, sv.normal, 12);
        // Finds the command that owns this copy. Its further vertices all take the same output
        // number: if this vertex lands at 20, each of them remaps to 20.
        for (uint32_t cmdIndex : sv.cmds) {
          const SeamCopyCmd& cmd = t.cmds[cmdIndex];
          if (cmd.first != cvIndex)
            continue;
          for (uint32_t f : cmd.further) {
            const CopyVertex& scv = t.copies[f];
            ASSERTMSG(scv.count == 1 && scv.seam == NONE, "1==scv->vertexCount");
            combo.geosets[scv.geoset].vertexRemap[scv.first] = count;
          }
        }
      }
      dst += (size_t)cv.count * stride;
      count += cv.count;
    }
  }
  out->vertices.resize((size_t)count * stride);
  out->vertexCount = count;
  out->grFormat    = combo.fvf;
  // Packs the low four bits and bits 8 to 15 of the format together: 0x112 becomes 0x12.
  out->fileFormat  = (combo.fvf & 0xF) | (((combo.fvf >> 8) & 0xFF) << 4);
  out->material    = combo.outMaterial;

  // Triangles: per level the geosets' chosen lists through their remaps.
  std::vector<uint16_t> lists[3];
  for (int d = 0; d < 3; ++d) {
    out->indexCount[d] = combo.indexCounts[d];
    if (!combo.indexCounts[d])
      continue;
    lists[d].reserve(combo.indexCounts[d]);
    for (const ComboGeoset& cg : combo.geosets) {
      const MdlGeoset&             g      = *cg.geoset;
      // The choice falls back geoset by geoset: counts 30, 12, 12 use list 1 for level 2, and 30,
      // 30, 12 use list 0 for level 1. A geoset that shares a level can thus join one that does
      // not.
      const std::vector<uint16_t>* chosen = &g.indices[0];
      if (d >= 1 && g.indexCount[1] != g.indexCount[0])
        chosen = &g.indices[1];
      if (d == 2 && g.indexCount[2] != g.indexCount[1])
        chosen = &g.indices[2];
      for (uint16_t index : *chosen) {
        uint32_t to = cg.vertexRemap[index];
        ASSERTMSG(to < count, "vertexRemap");
        lists[d].push_back((uint16_t)to);
      }
    }
    ASSERTMSG(lists[d].size() == combo.indexCounts[d], "dstTriPtr==combo.tris[detailIndex].Term()");
  }
  out->indices[0] = std::move(lists[0]);
  // Equal totals leave the level's list empty, the same convention the source geosets follow.
  if (out->indexCount[1] != out->indexCount[0])
    out->indices[1] = std::move(lists[1]);
  if (out->indexCount[2] != out->indexCount[1])
    out->indices[2] = std::move(lists[2]);

  // Groups: per numbered group its transform count and matrix indexes.
  for (const GroupData& g : combo.groups) {
    // Groups without a number are not output. The others are appended in combo order, so their
    // numbers must rise in that order for a vertex's number to find its group.
    if (g.number < 0)
      continue;
    out->groups.push_back(g.count);
    for (uint32_t i = 0; i < g.count; ++i) {
      // Transform numbers become matrix indexes here; a transform kept merely as a parent has no
      // matrix and must not appear in an output group.
      int32_t matrix = t.remap[g.transforms[i]].matrix;
      ASSERTMSG(matrix >= 0, "(unsigned)-1!=transformRemap[group->transforms[i]].transform");
      out->boneIndices.push_back((uint32_t)matrix);
    }
  }
}

}  // namespace mdlcombine
