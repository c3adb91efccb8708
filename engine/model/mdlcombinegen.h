/*
 * Turns generated tables into the model records that combining reads. The Gen structs are plain
 * aggregates, declared ahead of combine.inc because its data is written in terms of them. A
 * GenCase joins the input, a skeleton and its parts, with the expected outcome; GenMakePart and
 * GenMakeSkeleton read the input side alone. Both return new records owned by the caller, who may
 * change them before combining without touching the tables.
 */
#pragma once
// The generated character set of combining (combine.inc, written by
// tools/worldgen/models/combine.py) and the records made from it; shared by
// the combining's test, fuzz target and benchmark.
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/model/mdlint.h"

// Seven words per slot, copied in order into the slot record; the third is reinterpreted as signed
// there.
struct GenMaterial {
  uint32_t                             state;
  std::vector<std::array<uint32_t, 7>> slots;
};
// The three counts belong to the three levels of detail. A level whose count equals that of the
// level before has no list of its own, and GenMakePart ignores whatever its entry in lists holds.
struct GenGeoset {
  uint32_t              material, fvf, verts, counts[3];
  std::vector<uint32_t> words;  // empty: all-zero vertices
  std::vector<uint16_t> lists[3];
  std::vector<uint32_t> groups, bones, seams;
};
struct GenCloud {
  int32_t               bone;
  uint32_t              material;
  float                 scale;
  uint32_t              keys;
  std::vector<uint32_t> emitters;  // sort bytes, in stored order
};
// a holds the number of transforms per group and b the transforms of all groups end to end: a =
// {2, 1} with b = {3, 4, 2} means the groups {3, 4} and {2}. Each collider hangs on one transform.
struct GenCloth {
  uint32_t              material;
  std::vector<uint32_t> a, b, colliders;
};
// skel and vis become the two header words, cls the header flags and flags the geometry flags;
// lights is a count, and the lights themselves are default records.
struct GenPart {
  std::wstring                       name;
  uint32_t                           skel, vis, cls, flags, lights;
  std::vector<std::wstring>          textures;
  std::vector<GenMaterial>           materials;
  std::vector<GenGeoset>             geosets;
  std::vector<GenCloud>              clouds;
  std::vector<GenCloth>              cloths;
  std::vector<std::vector<uint32_t>> tracks;  // type, index pairs
};
struct GenSkeleton {
  uint32_t                             skel, vis;
  std::vector<uint32_t>                words;
  std::vector<std::array<uint32_t, 6>> points;
  uint32_t                             visTracks;
  std::vector<std::vector<uint32_t>>   boneLists;
};
struct GenExpectGeoset {
  uint32_t              material, vcount;
  std::vector<uint32_t> verts;  // empty when too large to list
  uint32_t              counts[3];
  std::vector<uint16_t> lists[3];
  std::vector<uint32_t> groups, bones;
};
struct GenEmitter {
  uint32_t cloud, point;
};
// flags has one entry per part, where 0 stands for a part that was not combined. For a refused
// case the test checks fixed outcomes instead of these values.
struct GenExpect {
  std::vector<uint32_t>              flags;
  std::vector<GenExpectGeoset>       geosets;
  std::vector<uint32_t>              words;
  uint32_t                           matrixCount, lastPop;
  std::vector<int32_t>               points;
  std::vector<std::wstring>          paths;
  std::vector<GenEmitter>            emitters;
  std::vector<int32_t>               cloudBones;
  std::vector<uint32_t>              cloudEmitters;
  std::vector<std::vector<uint32_t>> boneLists;
  std::vector<int32_t>               clothBones;
  std::vector<std::wstring>          logs;
  uint32_t                           seamLogs;
};
// blits is a bit mask over the blit ids: 5 supplies textures for ids 0 and 2.
struct GenCase {
  const char*          name;
  GenSkeleton          skeleton;
  std::vector<GenPart> parts;
  uint32_t             blits;
  bool                 refused;
  GenExpect            expect;
};

#include "combine.inc"

inline std::unique_ptr<MdlGeometry> GenMakePart(const GenPart& p) {
  auto g = std::make_unique<MdlGeometry>();
  g->name           = p.name;
  g->headerWords[0] = p.skel;
  g->headerWords[1] = p.vis;
  g->headerFlags    = p.cls;
  g->geometryFlags  = p.flags;
  g->lights.resize(p.lights);
  g->textureNames     = p.textures;
  g->baseTextureCount = (uint32_t)p.textures.size();
  for (const GenMaterial& m : p.materials) {
    MdlPlainMaterial pm{};
    pm.stateFlags = m.state;
    pm.slotCount  = (uint32_t)m.slots.size();
    g->plain.push_back(pm);
    // The slots of all materials lie in one flat list, in material order, and are told apart by
    // slotCount alone. With two slots on the first material, those of the second begin at slot 2.
    for (const auto& s : m.slots)
      g->slots.push_back({s[0], s[1], (int32_t)s[2], s[3], s[4], s[5], s[6]});
  }
  for (const GenGeoset& s : p.geosets) {
    MdlGeoset r;
    r.material    = s.material;
    r.vertexCount = s.verts;
    r.grFormat    = s.fvf;
    r.fileFormat  = 0;
    for (int d = 0; d < 3; ++d)
      r.indexCount[d] = s.counts[d];
    r.indices[0] = s.lists[0];
    // Equal counts leave the list empty, which is how a geoset says that the level shares the one
    // before. Counts 30, 30, 12 fill lists 0 and 2.
    if (s.counts[1] != s.counts[0])
      r.indices[1] = s.lists[1];
    if (s.counts[2] != s.counts[1])
      r.indices[2] = s.lists[2];
    // The buffer's size follows from the vertex count and format, not from the words given:
    // missing words stay zero and surplus ones are cut off by the minimum.
    size_t bytes = (size_t)s.verts * GrFvfGetVertexSize(s.fvf);
    r.vertices.assign(bytes, 0);
    if (!s.words.empty())
      memcpy(r.vertices.data(), s.words.data(), std::min(bytes, s.words.size() * 4));
    r.groups      = s.groups;
    r.boneIndices = s.bones;
    r.seams       = s.seams;
    g->geosets.push_back(std::move(r));
  }
  uint32_t cloudIndex = 0;
  for (const GenCloud& c : p.clouds) {
    MdlCloud r{};
    r.bone         = c.bone;
    r.material     = c.material;
    r.scale        = c.scale;
    r.keyCount     = c.keys;
    r.emitterCount = (uint32_t)c.emitters.size();
    g->clouds.push_back(r);
    uint32_t inCloud = 0;
    for (uint32_t sort : c.emitters) {
      MdlCloudEmitter e{};
      e.raw[16]      = (uint8_t)sort;
      // A tag that tells emitters apart after sorting: cloud 1, emitter 2 gives 18. It stays
      // unique for up to 16 clouds of up to 16 emitters.
      e.raw[0]       = (uint8_t)(cloudIndex * 16 + inCloud);
      e.cloud        = cloudIndex;
      e.indexInCloud = inCloud++;
      g->cloudEmitters.push_back(e);
    }
    // Each key adds four floats to one list and a word to each of two others, so the three stay in
    // step. Key 5 gives the plane (0, 0, 1, -5) and the words 5 and 1.
    for (uint32_t k = 0; k < c.keys; ++k) {
      float plane[4] = {0, 0, 1, -(float)k};
      g->cloudKeys.insert(g->cloudKeys.end(), plane, plane + 4);
      g->cloudKeyWords[0].push_back(k);
      g->cloudKeyWords[1].push_back(k & 3);
    }
    ++cloudIndex;
  }
  for (const GenCloth& c : p.cloths) {
    MdlCloth r;
    r.material   = c.material;
    r.boneTableA = c.a;
    r.boneTableB = c.b;
    for (uint32_t bone : c.colliders) {
      MdlClothCollider k{};
      k.bone = bone;
      r.colliders.push_back(k);
    }
    g->cloths.push_back(std::move(r));
  }
  for (const auto& t : p.tracks) {
    std::vector<MdlVisObject> track;
    // Reads pairs; an odd word at the end is dropped.
    for (size_t i = 0; i + 1 < t.size(); i += 2)
      track.push_back({t[i], t[i + 1]});
    g->visTracks.push_back(std::move(track));
  }
  return g;
}

inline std::unique_ptr<MdlSkeleton> GenMakeSkeleton(const GenSkeleton& s) {
  auto k            = std::make_unique<MdlSkeleton>();
  k->name           = L"char.mdl";
  k->headerWords[0] = s.skel;
  k->headerWords[1] = s.vis;
  // The last field keeps the transform's original number, so that after combining has removed
  // some, a test can still tell which ones remain.
  for (size_t i = 0; i < s.words.size(); ++i)
    k->transforms.push_back({{(float)i, 0, 0}, s.words[i], (uint32_t)i});
  // Set from the transforms although the bones list stays empty; a caller that needs bones adds
  // them itself.
  k->boneCount = (uint32_t)s.words.size();
  for (const auto& p : s.points) {
    MdlActionPoint a{};
    memcpy(&a, p.data(), 24);
    k->actionPoints.push_back(a);
  }
  k->visTrackCount = s.visTracks;
  for (const auto& l : s.boneLists)
    k->boneLists.push_back({{0, 0, 0}, l});
  return k;
}
