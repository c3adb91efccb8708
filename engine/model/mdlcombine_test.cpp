// Model combining against tools/worldgen/models/combine.py: a character of
// seven parts (one for another skeleton) on one skeleton, the edge cases
// of combining and one damaged part per refused rule beside sound ones.
// Every case is compared whole (class flags, geosets with their vertices,
// index lists and groups, transforms, action points, paths, emitters,
// clouds, cloth and bone lists); the named tests below pin what each case
// is there for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "engine/model/mdlcombinegen.h"
#include "engine/model/mdlpose.h"

namespace {

struct LogLines {
  static inline std::vector<std::wstring> lines;
  static void Sink(int, const wchar_t* text) { lines.push_back(text); }
  LogLines() {
    lines.clear();
    LogSinkRegister(Sink);
  }
  ~LogLines() { LogSinkUnregister(Sink); }
  int Count(const std::wstring& part) const {
    int n = 0;
    for (const std::wstring& l : lines)
      n += l.find(part) != std::wstring::npos;
    return n;
  }
};

// One combination of a generated case.
struct Combined {
  std::vector<std::unique_ptr<MdlGeometry>> parts;
  std::unique_ptr<MdlSkeleton>              skeleton;
  MdlGeometry                               target;
  std::vector<uint32_t>                     flags;
  LogLines                                  log;
};

const GenCase& Case(const char* name) {
  for (const GenCase& c : kCases)
    if (!strcmp(c.name, name))
      return c;
  ADD_FAILURE() << name;
  return kCases[0];
}

// Made, then changed by the caller before the combination.
void Make(const GenCase& c, Combined* out) {
  for (const GenPart& p : c.parts)
    out->parts.push_back(GenMakePart(p));
  out->skeleton = GenMakeSkeleton(c.skeleton);
}

void CombineMade(const GenCase& c, Combined* out) {
  std::vector<MdlGeometry*> parts;
  for (auto& p : out->parts)
    parts.push_back(p.get());
  HGrTexture blits[MDL_BLIT_IDS] = {};
  for (unsigned i = 0; i < MDL_BLIT_IDS; ++i)
    if (c.blits & (1u << i))
      blits[i] = reinterpret_cast<HGrTexture>((uintptr_t)0x1000 + i);  // only tested for presence
  out->flags.assign(parts.size(), 0xDEAD);
  MdlCombine(&out->target, (uint32_t)parts.size(), parts.data(), out->skeleton.get(), blits, out->flags.data());
}

void Combine(const GenCase& c, Combined* out) {
  Make(c, out);
  CombineMade(c, out);
}

std::vector<uint32_t> Words(const std::vector<uint8_t>& bytes) {
  std::vector<uint32_t> w(bytes.size() / 4);
  memcpy(w.data(), bytes.data(), w.size() * 4);
  return w;
}

TEST(MdlCombine, EveryCaseMatchesTheGenerator) {
  for (const GenCase& c : kCases) {
    SCOPED_TRACE(c.name);
    Combined r;
    Combine(c, &r);
    const GenExpect& e = c.expect;
    if (c.refused) {
      EXPECT_EQ(std::vector<uint32_t>(c.parts.size(), 0), r.flags);
      EXPECT_TRUE(r.target.geosets.empty());
      EXPECT_EQ(c.skeleton.words.size(), r.skeleton->transforms.size());  // left unchanged
      EXPECT_EQ(1, r.log.Count(L"Model: parts not combined on 'char.mdl'"));
      continue;
    }
    EXPECT_EQ(e.flags, r.flags);
    ASSERT_EQ(e.geosets.size(), r.target.geosets.size());
    for (size_t i = 0; i < e.geosets.size(); ++i) {
      SCOPED_TRACE(i);
      const GenExpectGeoset& x = e.geosets[i];
      const MdlGeoset&       g = r.target.geosets[i];
      EXPECT_EQ(x.material, g.material);
      EXPECT_EQ(x.vcount, g.vertexCount);
      if (!x.verts.empty()) {
        EXPECT_EQ(x.verts, Words(g.vertices));
      }
      for (int d = 0; d < 3; ++d) {
        EXPECT_EQ(x.counts[d], g.indexCount[d]) << d;
        bool own = d == 0 || x.counts[d] != x.counts[d - 1];
        EXPECT_EQ(own ? x.lists[d] : std::vector<uint16_t>{}, g.indices[d]) << d;
        for (uint16_t index : g.indices[d])
          ASSERT_LT(index, g.vertexCount);
      }
      EXPECT_EQ(x.groups, g.groups);
      EXPECT_EQ(x.bones, g.boneIndices);
    }
    std::vector<uint32_t> words;
    for (const MdlTransform& t : r.skeleton->transforms)
      words.push_back(t.word);
    EXPECT_EQ(e.words, words);
    EXPECT_EQ(e.matrixCount, r.target.matrixCount);
    EXPECT_EQ(e.lastPop, r.skeleton->lastPopCount);
    std::vector<int32_t> points;
    for (const MdlActionPoint& p : r.skeleton->actionPoints) {
      int32_t w;
      memcpy(&w, reinterpret_cast<const uint8_t*>(&p) + 16, 4);
      points.push_back(w);
    }
    EXPECT_EQ(e.points, points);
    EXPECT_EQ(e.paths, r.target.textureNames);
    ASSERT_EQ(e.emitters.size(), r.target.cloudEmitters.size());
    for (size_t i = 0; i < e.emitters.size(); ++i) {
      uint32_t point;
      memcpy(&point, r.target.cloudEmitters[i].raw + 16, 4);
      EXPECT_EQ(e.emitters[i].cloud, r.target.cloudEmitters[i].cloud) << i;
      EXPECT_EQ(e.emitters[i].point, point) << i;
    }
    std::vector<int32_t>  cloudBones;
    std::vector<uint32_t> cloudEmitters;
    for (const MdlCloud& cl : r.target.clouds) {
      cloudBones.push_back(cl.bone);
      cloudEmitters.push_back(cl.emitterCount);
    }
    EXPECT_EQ(e.cloudBones, cloudBones);
    EXPECT_EQ(e.cloudEmitters, cloudEmitters);
    std::vector<std::vector<uint32_t>> lists;
    for (const MdlBoneList& l : r.skeleton->boneLists)
      lists.push_back(l.transforms);
    EXPECT_EQ(e.boneLists, lists);
    std::vector<int32_t> clothBones;
    for (const MdlCloth& cl : r.target.cloths) {
      clothBones.insert(clothBones.end(), cl.boneTableB.begin(), cl.boneTableB.end());
      for (const MdlClothCollider& k : cl.colliders)
        clothBones.push_back((int32_t)k.bone);
    }
    EXPECT_EQ(e.clothBones, clothBones);
    for (const std::wstring& line : e.logs)
      EXPECT_GE(r.log.Count(line), 1) << std::string(line.begin(), line.end());
    EXPECT_EQ((int)e.seamLogs, r.log.Count(L"too many seam groups for combine"));
    // Nothing else was left out.
    EXPECT_EQ((int)e.logs.size(), r.log.Count(L"left out of 'char.mdl'") + r.log.Count(L"Too many groups"));
  }
}

TEST(MdlCombine, TheCharacterCombinesOnItsSkeleton) {
  Combined r;
  Combine(Case("character"), &r);
  // The part for another skeleton reads 0, silently.
  EXPECT_EQ(0u, r.flags[6]);
  EXPECT_EQ(0, r.log.Count(L"other.mdl"));
  // Skin of body, head and legs in one geoset, the shirt and the torch
  // (one material) in another, the hair (a track of its own) apart.
  EXPECT_EQ(3u, r.target.geosets.size());
  // Track 1: the skeleton's point 0x1000 (sorted third), then the hair.
  ASSERT_EQ(2u, r.target.visTracks.size());
  ASSERT_EQ(2u, r.target.visTracks[0].size());
  EXPECT_EQ(3u, r.target.visTracks[0][0].type);
  EXPECT_EQ(0u, r.target.visTracks[0][1].type);
  EXPECT_EQ(2u, r.target.visTracks[0][1].index);
  // Track 2: the skeleton's point 0x3000 and the cape's cloth.
  ASSERT_EQ(2u, r.target.visTracks[1].size());
  EXPECT_EQ(4u, r.target.visTracks[1][1].type);
  EXPECT_EQ(3u, r.target.clouds.size() + r.target.cloths.size());
  // Pelvis (transform 1) is only a parent: kept without a matrix.
  EXPECT_TRUE(r.skeleton->transforms[1].word & 0x10000000);
  EXPECT_EQ(std::vector<std::wstring>({L"parts\\skin.dds", L"parts\\cloth.dds", L"parts\\hair.dds"}),
            r.target.textureNames);
}

TEST(MdlCombine, PartsOfOneMaterialAndVisibilityShareAGeoset) {
  Combined r;
  Combine(Case("shared_material"), &r);
  ASSERT_EQ(1u, r.target.geosets.size());
  EXPECT_EQ(11u, r.target.geosets[0].vertexCount);
  EXPECT_EQ(2u, r.target.geosets[0].groups.size());
}

TEST(MdlCombine, AParentOnlyTransformHasNoMatrix) {
  Combined r;
  Combine(Case("ancestor_only"), &r);
  ASSERT_EQ(3u, r.skeleton->transforms.size());  // the leaf 3 goes
  EXPECT_EQ(0x10000000u, r.skeleton->transforms[1].word & 0x10000000);
  EXPECT_EQ(2u, r.target.matrixCount);
}

TEST(MdlCombine, AnItemWithoutTheSkinTextureLosesWhatSamplesIt) {
  Combined r;
  Combine(Case("missing_skin"), &r);
  ASSERT_EQ(1u, r.target.geosets.size());
  EXPECT_EQ(1u, r.target.geosets[0].boneIndices.size());
}

TEST(MdlCombine, SeamsCloseOnOnePositionAndNormal) {
  Combined r;
  Combine(Case("seams"), &r);
  ASSERT_EQ(1u, r.target.geosets.size());
  // Key 7 has equal texture coordinates: one vertex; key 8 differs: two.
  EXPECT_EQ(7u, r.target.geosets[0].vertexCount);
  Combined m;
  Combine(Case("seam_merge"), &m);
  ASSERT_EQ(1u, m.target.geosets.size());
  EXPECT_EQ(5u, m.target.geosets[0].vertexCount);
}

TEST(MdlCombine, FiveTransformsAtASeamLogOnce) {
  Combined r;
  Combine(Case("seam_five"), &r);
  EXPECT_EQ(1, r.log.Count(L"too many seam groups for combine"));
}

TEST(MdlCombine, EqualLevelCountsShareTheirList) {
  Combined r;
  Combine(Case("lod_shared"), &r);
  ASSERT_EQ(1u, r.target.geosets.size());
  const MdlGeoset& g = r.target.geosets[0];
  EXPECT_EQ(g.indexCount[0], g.indexCount[1]);
  EXPECT_TRUE(g.indices[1].empty());  // the builder hands out a second handle
  EXPECT_EQ(30u, g.indexCount[2]);
}

// Gives a part a binary material (two texture items, the second without a
// path, one UV animation) named by its AMAT path, and makes every geoset use it.
void MakeBinary(MdlGeometry* p, const wchar_t* name, const std::wstring& amat) {
  p->name = name;
  MdlBinaryMaterial m{};
  m.stateFlags = 2;
  m.mode       = 1;
  m.kind       = 1;
  m.byte1      = 2;  // texture items
  m.byte2      = 1;  // UV animations
  p->binary.push_back(m);
  p->binaryTextures.push_back({0x103, 0, 6});
  p->binaryTextures.push_back({0, -1, 0x21});
  p->texTransforms.push_back({0x800, 9, 0x55});
  p->names2.push_back(amat);
  for (MdlGeoset& g : p->geosets)
    g.material = (uint32_t)p->plain.size();
}

TEST(MdlCombine, BinaryMaterialsCarryTheirTexturesPathsAndUvAnimations) {
  {
    Combined r;
    Make(Case("shared_material"), &r);
    ASSERT_EQ(2u, r.parts.size());
    MakeBinary(r.parts[0].get(), L"parts\\a.mdl", L"skin.amat");
    MakeBinary(r.parts[1].get(), L"parts\\b.mdl", L"SKIN.amat");  // the same file
    r.skeleton->texAnimKeys  = {0x66, 0x55};
    r.skeleton->texAnimCount = 2;
    CombineMade(Case("shared_material"), &r);
    EXPECT_EQ(0, r.log.Count(L"left out"));
    // One combo: one geoset on output material 0, the first binary one.
    ASSERT_EQ(1u, r.target.geosets.size());
    EXPECT_EQ(0u, r.target.geosets[0].material);
    ASSERT_EQ(1u, r.target.binary.size());
    EXPECT_EQ(2u, r.target.binary[0].byte1);
    EXPECT_EQ(1u, r.target.binary[0].byte2);
    EXPECT_EQ(std::vector<std::wstring>{L"parts\\skin.amat"}, r.target.names2);
    EXPECT_EQ(std::vector<std::wstring>{L"parts\\skin.dds"}, r.target.textureNames);
    ASSERT_EQ(2u, r.target.binaryTextures.size());
    EXPECT_EQ(0, r.target.binaryTextures[0].texture);
    EXPECT_EQ(0x103u, r.target.binaryTextures[0].stageFlags);
    EXPECT_EQ(6u, r.target.binaryTextures[0].addressMode);
    EXPECT_EQ(-1, r.target.binaryTextures[1].texture);  // no path: unchanged
    EXPECT_EQ(1u, r.target.binaryTextures[1].addressMode);  // the selector's low 5 bits
    ASSERT_EQ(1u, r.target.texTransforms.size());
    EXPECT_EQ(0x800u, r.target.texTransforms[0].flags);
    EXPECT_EQ(0u, r.target.texTransforms[0].matrixIndex);
    EXPECT_EQ(0x55u, r.target.texTransforms[0].animHash);
    // Texture animations: only those a combined shader names.
    EXPECT_EQ(std::vector<uint32_t>{0x55}, r.skeleton->texAnimKeys);
  }
  // Another material file makes another combo; a part whose material names
  // no path is left out.
  {
    Combined d;
    Make(Case("shared_material"), &d);
    MakeBinary(d.parts[0].get(), L"parts\\a.mdl", L"skin.amat");
    MakeBinary(d.parts[1].get(), L"parts\\b.mdl", L"cloth.amat");
    CombineMade(Case("shared_material"), &d);
    EXPECT_EQ(2u, d.target.geosets.size());
    EXPECT_EQ((std::vector<std::wstring>{L"parts\\skin.amat", L"parts\\cloth.amat"}), d.target.names2);
    EXPECT_EQ(4u, d.target.binaryTextures.size());
  }
  Combined f;
  Make(Case("shared_material"), &f);
  MakeBinary(f.parts[0].get(), L"parts\\a.mdl", L"skin.amat");
  MakeBinary(f.parts[1].get(), L"parts\\b.mdl", L"skin.amat");
  f.parts[1]->names2.clear();
  CombineMade(Case("shared_material"), &f);
  EXPECT_EQ(1, f.log.Count(L"Model: part 'parts\\b.mdl' left out of 'char.mdl': material (AMAT) path index past"));
  EXPECT_EQ(0u, f.flags[1]);
  EXPECT_EQ(1u, f.target.geosets.size());
}

TEST(MdlCombine, TheReducedSkeletonPosesIntoTheGeometrysPalette) {
  // Four transforms; the leaf goes, transform 1 stays only as a parent.
  Combined r;
  Make(Case("ancestor_only"), &r);
  // Bones beside the transforms, each with a key block of its own.
  const size_t count = r.skeleton->transforms.size();
  for (size_t i = 0; i < count; ++i) {
    MdlBone b{};
    b.flags    = r.skeleton->transforms[i].word;
    b.times[0] = (uint32_t)i;
    r.skeleton->bones.push_back(b);
  }
  r.skeleton->boneCount = (uint32_t)count;
  CombineMade(Case("ancestor_only"), &r);
  const MdlSkeleton& s = *r.skeleton;
  ASSERT_LT(s.transforms.size(), count);
  ASSERT_EQ(s.transforms.size(), s.bones.size());
  EXPECT_EQ(s.transforms.size(), s.boneCount);
  for (size_t k = 0; k < s.bones.size(); ++k) {
    EXPECT_EQ(s.transforms[k].word, s.bones[k].flags) << k;
    EXPECT_EQ(s.transforms[k].fifth, s.bones[k].times[0]) << k;  // its own key block
  }
  // Posing fills exactly the matrices the geometry's groups name.
  const float world[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
  std::vector<float> palette(12 * s.bones.size());
  auto out = reinterpret_cast<float(*)[3][4]>(palette.data());
  EXPECT_EQ(r.target.matrixCount, MdlPoseBones(&s, &s, 0, &s, 0, 0, world, out, (uint32_t)s.bones.size()));
}

TEST(MdlCombine, ClothLockTransformsTakeTheirMatrixIndexes) {
  // The cape's cloth: groups {3, 4} and {2}, attachment 15; its locked
  // vertices hang on 4 and 15.
  Combined r;
  Make(Case("character"), &r);
  MdlCloth* cape = nullptr;
  for (auto& p : r.parts)
    if (!p->cloths.empty())
      cape = &p->cloths[0];
  ASSERT_TRUE(cape);
  ASSERT_EQ((std::vector<uint32_t>{3, 4, 2}), cape->boneTableB);
  cape->lockBones = {4, 15};
  CombineMade(Case("character"), &r);
  ASSERT_EQ(1u, r.target.cloths.size());
  const MdlCloth& c = r.target.cloths[0];
  EXPECT_EQ((std::vector<uint32_t>{c.boneTableB[1], c.colliders[0].bone}), c.lockBones);
}

TEST(MdlCombine, ClothLockTransformPastTheSkeletonLeavesThePartOut) {
  Combined f;
  Make(Case("character"), &f);
  for (auto& p : f.parts)
    if (!p->cloths.empty())
      p->cloths[0].lockBones = {(uint32_t)f.skeleton->transforms.size()};
  CombineMade(Case("character"), &f);
  EXPECT_EQ(1, f.log.Count(L"cloth lock transform past the skeleton"));
  EXPECT_TRUE(f.target.cloths.empty());
}

TEST(MdlCombine, DamagedPartsAreLeftOutByName) {
  for (const GenCase& c : kCases) {
    if (strncmp(c.name, "fault_", 6) || c.refused || !strcmp(c.name, "fault_points") ||
        !strcmp(c.name, "fault_past_numbers"))
      continue;
    SCOPED_TRACE(c.name);
    Combined r;
    Combine(c, &r);
    int leftOut = 0;
    for (size_t i = 0; i < c.parts.size(); ++i)
      if (!r.flags[i]) {
        ++leftOut;
        EXPECT_EQ(1, r.log.Count(L"Model: part '" + c.parts[i].name + L"' left out of 'char.mdl'"));
      }
    EXPECT_EQ(1, leftOut);
    EXPECT_FALSE(r.target.geosets.empty());
  }
}

TEST(MdlCombine, ExcessEmittersAndPastNumbersAreHandled) {
  Combined p;
  Combine(Case("fault_points"), &p);
  EXPECT_EQ(30u, p.skeleton->actionPoints.size());
  EXPECT_EQ(1, p.log.Count(L"more than 30 action points"));
  Combined n;
  Combine(Case("fault_past_numbers"), &n);
  EXPECT_EQ(0u, n.skeleton->boneLists[0].transforms[1]);
  EXPECT_EQ(0, n.target.clouds[0].bone);
}

}  // namespace
