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

void Combine(const GenCase& c, Combined* out) {
  std::vector<MdlGeometry*> parts;
  for (const GenPart& p : c.parts) {
    out->parts.push_back(GenMakePart(p));
    parts.push_back(out->parts.back().get());
  }
  out->skeleton = GenMakeSkeleton(c.skeleton);
  HGrTexture blits[MDL_BLIT_IDS] = {};
  for (unsigned i = 0; i < MDL_BLIT_IDS; ++i)
    if (c.blits & (1u << i))
      blits[i] = reinterpret_cast<HGrTexture>((uintptr_t)0x1000 + i);  // only tested for presence
  out->flags.assign(parts.size(), 0xDEAD);
  MdlCombine(&out->target, (uint32_t)parts.size(), parts.data(), out->skeleton.get(), blits, out->flags.data());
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
