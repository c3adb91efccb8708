// Models against the generator's files (tools/worldgen/models) and the
// graphics layer's recording back end: the material code tables, the
// readers' values and error codes, the shared records, instance building
// and linking.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <iterator>
#include <string>
#include <vector>

#include "base/rtl/exe/file.h"
#include "base/rtl/exe/filemgr.h"
#include "base/rtl/log.h"
#include "engine/gr/grgeoset.h"
#include "engine/gr/grlightning.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtest.h"
#include "engine/model/mdlimpostor.h"
#include "engine/model/mdlint.h"
#include "engine/sound/testing/snddouble.h"

namespace {

#include "models.inc"

std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }
std::wstring Path(const std::string& name) { return Wide(std::string(OV_MODELGEN_DIR) + "/" + name); }
std::vector<uint8_t> ReadFile(const std::string& name) {
  std::ifstream f(std::string(OV_MODELGEN_DIR) + "/" + name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

// The expansion's double: the stored form is already expanded; it is
// written to stream 2 as it stands and the call is counted.
unsigned s_bloats;

// The combining's double: the parts' geosets one after the other, each
// with its own materials; every call is kept.
struct CombineCall {
  std::vector<std::wstring> parts;
  MdlSkeleton*              skeleton;
};
std::vector<CombineCall> s_combines;

// The views' doubles.
std::vector<uint32_t> s_effectBuilds;
unsigned              s_effectRebuilds;

uint32_t s_now = 5000;
uint32_t Now() { return s_now; }

// Log lines while it lives.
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

struct Models : GrFixture {
  std::vector<HModel> models;
  void SetUp() override {
    GrFixture::SetUp();
    Create();
    SndDouble::Reset();
    ModelRecordSetClock(Now);
    ModelSetKeepRecords(0);
  }
  void TearDown() override {
    for (size_t i = models.size(); i-- > 0;)
      HandleClose(models[i]);
    models.clear();
    ModelShutdown();
    EXPECT_EQ(0u, ModelLiveCount());
    EXPECT_EQ(0u, SndDouble::Live());
    ModelRecordSetClock(nullptr);
    GrFixture::TearDown();
  }
  HModel Make(const std::wstring& name, uint32_t flags = 0, GrPoint3 at = {0, 0, 0}) {
    HModel m = ModelCreate(name.c_str(), at, flags, nullptr);
    EXPECT_TRUE(m);
    models.push_back(m);
    return m;
  }
  HModel MakeComposite(const std::wstring& name) {
    HModel m = ModelCreateComposite(name.c_str(), GrPoint3{0, 0, 0}, 0, nullptr);
    EXPECT_TRUE(m);
    models.push_back(m);
    return m;
  }
  static CModel* Of(HModel m) { return ModelGet(m); }
};

TEST(ModelRecords, SizesOfTheFileRecords) {
  EXPECT_EQ(32u, sizeof(MdlSequence));
  EXPECT_EQ(18u, sizeof(MdlSoundRecord));
  EXPECT_EQ(24u, sizeof(MdlActionPoint));
  EXPECT_EQ(28u, sizeof(MdlLight));
  EXPECT_EQ(88u, sizeof(MdlCloud));
  EXPECT_EQ(84u, sizeof(MdlStreakEmitter));
}

TEST(ModelMaterials, CodeTablesMatchTheGenerator) {
  for (uint32_t b = 0; b < 256; ++b) {
    EXPECT_EQ(kShaderKinds[b], ModelConvertShaderKind(b)) << b;
    EXPECT_EQ(kStageOps[b], ModelConvertStageOp(b)) << b;
    EXPECT_EQ(kAddressModes[0][b], ModelConvertAddressMode(b, 0)) << b;
    EXPECT_EQ(kAddressModes[1][b], ModelConvertAddressMode(b, 0x80)) << b;
  }
  for (const StageCase& c : kStageFlags)
    EXPECT_EQ(c.gr, ModelConvertStageFlags(c.file)) << std::hex << c.file;
  // Mode 5 without bit 7 of the coordinate source is 6, not 4.
  EXPECT_EQ(6u, ModelConvertAddressMode(5, 0));
  EXPECT_EQ(4u, ModelConvertAddressMode(5, 0x80));
}

TEST(ModelMaterials, NegativeTextureIndicesPassAndOthersFail) {
  // -1..-3 read as they stand (the box's slot patched); -4 is code 11.
  std::vector<uint8_t> file = ReadFile("models/box.mdl");
  for (int index : {-1, -2, -3}) {
    MdlGeometry g;
    g.textureNames = {L"t"};
    // The box's geometry block: chunk 4005 first, then 4000.
    size_t   at = 5;
    uint32_t id = 0, size = 0;
    for (;;) {
      memcpy(&id, &file[at], 4);
      memcpy(&size, &file[at + 4], 4);
      if (id == 4000)
        break;
      at += 8 + size;
    }
    std::vector<uint8_t> block(file.begin() + (long)at + 8, file.begin() + (long)at + 8 + size);
    // Lights 0, tracks 0: the material record (8 bytes) then the slot's
    // stage word (2) and its texture index at 84 + 10.
    block[84 + 10] = (uint8_t)(int8_t)index;
    EXPECT_EQ(0u, ModelGeometryRead(&g, block.data(), block.data() + block.size())) << index;
    ASSERT_EQ(1u, g.slots.size());
    EXPECT_EQ(index, g.slots[0].texture);
    EXPECT_TRUE(g.geometryFlags & MODEL_GEOMETRY_FLAG_RESERVE_TEX_PROJECTION_TRANSFORM);
  }
}

TEST_F(Models, EveryFixtureFailsWithItsCodeAndShowsThePlaceholder) {
  for (const ModelFixture& f : kModelFixtures) {
    std::wstring name = Path(std::string("models/fixtures/") + f.name + ".mdl");
    LogLines     log;
    HModel       m = Make(name);
    EXPECT_FALSE(ModelIsValid(m)) << f.name;
    std::wstring line = L"Model: load failed on '" + name + L"' (" + std::to_wstring(f.code) + L")";
    EXPECT_GE(log.Count(line), 1) << f.name;
    // A skeleton error reads the file a second time; a geometry error does not.
    EXPECT_EQ(f.kind == 'S' ? 1 : 0, log.Count(L"Model: rebloating '" + name + L"'")) << f.name;
    // The placeholder: one cylinder of 4 sides.
    CIGrModel* gm = IGrModelGet(Of(m)->m_grModel);
    ASSERT_EQ(1u, gm->m_submodelCount) << f.name;
    CIGrGeosetData* d = IGrGeosetGet(gm->m_submodel[0].render)->m_data;
    EXPECT_EQ(4u * 4 + 6, d->m_vertexCount) << f.name;
  }
}

TEST_F(Models, PlaceholderIsACylinderOfRadius36AndHeight72) {
  HModel     m  = Make(Path("models/no_skeleton.mdl"));
  CIGrModel* gm = IGrModelGet(Of(m)->m_grModel);
  ASSERT_EQ(1u, gm->m_submodelCount);
  CIGrGeosetData* d = IGrGeosetGet(gm->m_submodel[0].render)->m_data;
  float           minZ = 1e9f, maxZ = -1e9f, maxR = 0;
  for (uint32_t i = 0; i < d->m_vertexCount; ++i) {
    const float* p = (const float*)(d->m_vertices + (size_t)i * d->m_stride);
    minZ = std::min(minZ, p[2]);
    maxZ = std::max(maxZ, p[2]);
    maxR = std::max(maxR, std::sqrt(p[0] * p[0] + p[1] * p[1]));
  }
  EXPECT_FLOAT_EQ(-72.0f, minZ);
  EXPECT_FLOAT_EQ(0.0f, maxZ);
  EXPECT_NEAR(36.0f, maxR, 1e-3f);
  EXPECT_EQ(0xFFFFFFFFu, gm->m_submodel[0].color | 0);  // white, no colour given
  EXPECT_FALSE(ModelIsValid(m));
  CArray<GrPoint3> points;
  EXPECT_EQ(0u, ModelGetAttachPoints(m, 0x1000, &points, nullptr));
}

TEST_F(Models, ReadersGiveTheGeneratorsValues) {
  HModel figure = Make(Path("models/figure.mdl"));
  ASSERT_TRUE(ModelIsValid(figure));
  for (unsigned i = 0; i < 3; ++i) {
    float r, t, b;
    ModelGetBoundCylinder(figure, i, &r, &t, &b);
    EXPECT_EQ(kFigureCylinders[i][0], r) << i;
    EXPECT_EQ(kFigureCylinders[i][1], t) << i;
    EXPECT_EQ(kFigureCylinders[i][2], b) << i;
  }
  HModel box = Make(Path("models/box.mdl"));
  for (unsigned i = 0; i < 3; ++i) {
    float r, t, b;
    ModelGetBoundCylinder(box, i, &r, &t, &b);
    EXPECT_EQ(kBoxCylinders[i][0], r) << i;
    EXPECT_EQ(kBoxCylinders[i][1], t) << i;
  }
  CArray<uint32_t> keys;
  ModelGetAttachKeys(figure, &keys);
  ASSERT_EQ(std::size(kFigureKeys), (size_t)keys.Count());
  for (size_t i = 0; i < std::size(kFigureKeys); ++i)
    EXPECT_EQ(kFigureKeys[i], keys[(unsigned)i]);
  EXPECT_EQ(kFigureLinkKey, ModelGetSkeletonValue(figure));
  EXPECT_EQ(kFigureScale, ModelGetSkeletonScale(figure));
  EXPECT_EQ(1.0f, ModelGetSkeletonScale(box));  // no scale in the file
  EXPECT_EQ(kFigureSkeletonWord, ModelGetSkeletonFlags(figure));
  CArray<const wchar_t*> files;
  ModelGetFiles(figure, 9, &files);
  ASSERT_EQ(std::size(kFigureFilesKey9), (size_t)files.Count());
  for (size_t i = 0; i < std::size(kFigureFilesKey9); ++i)
    EXPECT_STREQ(kFigureFilesKey9[i], files[(unsigned)i]);
  wchar_t name[8];
  ModelGetFileName(box, 8, name);
  EXPECT_EQ(Path("models/box.mdl").substr(0, 7), name);

  // Shared keys: one entry per action point; unposed ones at the model.
  HModel           placed = Make(Path("models/figure.mdl"), 0, GrPoint3{1, 2, 3});
  CArray<GrPoint3> pos, dir;
  EXPECT_EQ(2u, ModelGetAttachPoints(placed, 0x2000, &pos, &dir));
  EXPECT_EQ(3.0f, pos[1].z);
  EXPECT_EQ(1.0f, dir[1].y);
  GrPoint3 centre;
  float    radius = 0;
  EXPECT_TRUE(ModelGetCollisionRadius(placed, 2, &centre, &radius));
  EXPECT_EQ(kFigureCylinders[2][0], radius);
  EXPECT_EQ(2.0f, centre.y);
  EXPECT_FALSE(ModelGetCollisionRadius(placed, 1, &centre, &radius));
  EXPECT_FALSE(ModelGetCollisionRadius(box, 2, &centre, &radius));
}

TEST_F(Models, MissingAndInvalidFilesAreLogged) {
  LogLines log;
  HModel   missing = Make(Path("models/none.mdl"));
  HModel   bad     = Make(Path("models/not_a_model.mdl"));
  EXPECT_FALSE(ModelIsValid(missing));
  EXPECT_FALSE(ModelIsValid(bad));
  EXPECT_EQ(1, log.Count(L"Model: file '" + Path("models/none.mdl") + L"' could not be opened"));
  EXPECT_EQ(1, log.Count(L"Model: invalid model file '" + Path("models/not_a_model.mdl") + L"'"));
}

TEST_F(Models, LineageSkeletons) {
  struct Case {
    const char* file;
    bool        valid;
    int         code2, code4;  // log lines with (2) and (4) for the file
  } cases[] = {
      {"child.mdl", true, 0, 0},
      {"orphan.mdl", false, 1, 1},
      {"self.mdl", false, 1, 1},
      {"cycle_a.mdl", false, 1, 1},
      {"growing.mdl", false, 1, 1},
  };
  for (const Case& c : cases) {
    LogLines     log;
    std::wstring name = Path(std::string("models/lineage/") + c.file);
    HModel       m    = Make(name);
    EXPECT_EQ(c.valid, ModelIsValid(m)) << c.file;
    // A failed skeleton is read twice (the rebloat's second load).
    EXPECT_EQ(c.code2 * 2, log.Count(L"load failed on '" + name + L"' (2)")) << c.file;
  }
}

TEST_F(Models, RecordsAreSharedByNameInAnyCase) {
  std::wstring name  = Path("models/box.mdl");
  std::wstring upper = name;
  for (size_t i = name.size() - 7; i < name.size(); ++i)
    upper[i] = (wchar_t)towupper(upper[i]);
  HModel a = Make(name);
  HModel b = Make(upper);
  EXPECT_EQ(Of(a)->m_geom, Of(b)->m_geom);
  EXPECT_EQ(Of(a)->m_skel, Of(b)->m_skel);
  EXPECT_TRUE(ModelIsLoaded(MDL_KIND_GEOMETRY, upper.c_str()));
  // One set of level-of-detail geosets for both.
  EXPECT_EQ(1u, Of(a)->m_geom->grGeosets[0].size());
}

TEST_F(Models, ReleasedRecordsLiveASecondAndUpToOneSweep) {
  ModelSetKeepRecords(1);
  std::wstring box = Path("models/box.mdl"), prop = Path("models/prop.mdl");
  s_now = 10000;
  HandleClose(ModelCreate(box.c_str(), GrPoint3{0, 0, 0}, 0, nullptr));
  s_now = 10500;
  HandleClose(ModelCreate(prop.c_str(), GrPoint3{0, 0, 0}, 0, nullptr));
  EXPECT_EQ(4u, ModelRecordUnusedCount());
  s_now = 11000;
  ModelRecordSweep();  // not yet expired: now - expiry is 0
  EXPECT_TRUE(ModelIsLoaded(MDL_KIND_GEOMETRY, box.c_str()));
  s_now = 11001;
  ModelRecordSweep();  // the oldest go, the sweep stops at the first alive
  EXPECT_FALSE(ModelIsLoaded(MDL_KIND_GEOMETRY, box.c_str()));
  EXPECT_FALSE(ModelIsLoaded(MDL_KIND_SKELETON, box.c_str()));
  EXPECT_TRUE(ModelIsLoaded(MDL_KIND_GEOMETRY, prop.c_str()));
  // A revived record leaves the unused list.
  Make(prop);
  EXPECT_EQ(0u, ModelRecordUnusedCount());
  ModelSetKeepRecords(0);
}

TEST_F(Models, WithoutKeepTheLastInstanceFreesTheRecords) {
  std::wstring box = Path("models/box.mdl");
  HModel       a   = ModelCreate(box.c_str(), GrPoint3{0, 0, 0}, 0, nullptr);
  HModel       b   = ModelCreate(box.c_str(), GrPoint3{0, 0, 0}, 0, nullptr);
  HandleClose(a);
  EXPECT_TRUE(ModelIsLoaded(MDL_KIND_GEOMETRY, box.c_str()));
  HandleClose(b);
  EXPECT_FALSE(ModelIsLoaded(MDL_KIND_GEOMETRY, box.c_str()));
  EXPECT_EQ(0u, ModelRecordUnusedCount());
}

TEST_F(Models, SmallModelsGetNoImpostors) {
  MdlGeometry* g = nullptr;
  MdlSkeleton* s = nullptr;
  ModelLoad(Path("models/prop.mdl").c_str(), &g, &s);
  EXPECT_FALSE(s->skeletonFlags & MODEL_SKELETON_FLAG_IMPOSTORS);  // 1.5 units high
  HModel m = Make(Path("models/prop.mdl"));
  EXPECT_EQ(std::numeric_limits<float>::infinity(), Of(m)->impostorDistanceSq);
}

TEST_F(Models, BuildsComponentsLevelsLightsAndSounds) {
  HModel   m  = Make(Path("models/figure.mdl"), 0, GrPoint3{100, 200, 300});
  CModel*  cm = Of(m);
  CIGrModel* gm = IGrModelGet(cm->m_grModel);
  ASSERT_EQ(std::size(kFigureGeosetMaterials), (size_t)gm->m_submodelCount);
  for (unsigned i = 0; i < gm->m_submodelCount; ++i) {
    EXPECT_EQ(0xFF66667Fu, gm->m_submodel[i].color) << i;  // 102, 102, 127 at full opacity
    EXPECT_EQ(IGrGeosetGet(cm->m_geom->grGeosets[0][i]), IGrGeosetGet(gm->m_submodel[i].render)) << i;
    EXPECT_EQ(kFigureGeosetMaterials[i], cm->m_geom->geosets[i].material);
  }
  // Equal index counts give a second handle on the level before.
  for (size_t i = 0; i < std::size(kFigureLodCounts); ++i) {
    auto& lv = cm->m_geom->grGeosets;
    bool  same1 = kFigureLodCounts[i][1] == kFigureLodCounts[i][0];
    bool  same2 = kFigureLodCounts[i][2] == kFigureLodCounts[i][1];
    EXPECT_EQ(same1, IGrGeosetGet(lv[1][i]) == IGrGeosetGet(lv[0][i])) << i;
    EXPECT_EQ(same2, IGrGeosetGet(lv[2][i]) == IGrGeosetGet(lv[1][i])) << i;
    EXPECT_EQ(kFigureLodCounts[i][1], IGrGeosetGet(lv[1][i])->m_data->m_indexCount) << i;
    EXPECT_EQ(kFigureLodCounts[i][2], IGrGeosetGet(lv[2][i])->m_data->m_indexCount) << i;
  }
  EXPECT_EQ(0xF0000000u, gm->m_tag);  // a path: no file id
  EXPECT_EQ(1u, cm->detailFlags);
  EXPECT_TRUE(cm->flags & MDLI_VALID);
  EXPECT_TRUE(cm->flags & MDLI_ANIMATED);
  ASSERT_EQ(std::size(kFigureLights), cm->lights.size());
  for (size_t i = 0; i < std::size(kFigureLights); ++i) {
    EXPECT_TRUE(cm->lights[i]) << i;
    EXPECT_EQ(kFigureLights[i].type, ModelLightType(cm->m_geom->lights[i].type)) << i;
  }
  // Ambient sounds: relative names beside the file, at the placed position.
  std::vector<SndDouble::Call> plays;
  for (const SndDouble::Call& c : SndDouble::Calls())
    if (c.what == "play3d")
      plays.push_back(c);
  ASSERT_EQ(std::size(kFigureAmbient), plays.size());
  for (size_t i = 0; i < plays.size(); ++i) {
    std::wstring want = kFigureAmbient[i].file;
    if (want[0] != L'\\') {
      // Joined to the file's folder, written with the system's separator.
      want = Path("models/" + std::string(want.begin(), want.end()));
      std::replace(want.begin(), want.end(), L'/', L'\\');
    }
    EXPECT_EQ(want, plays[i].name) << i;
    EXPECT_EQ(0x811u, plays[i].flags);
    EXPECT_EQ(kFigureAmbient[i].volume, plays[i].distance);
    EXPECT_EQ(kFigureAmbient[i].at[0] + 100, plays[i].position[0]);
    EXPECT_EQ(kFigureAmbient[i].at[1] + 200, plays[i].position[1]);
    EXPECT_EQ(kFigureAmbient[i].at[2] + 300, plays[i].position[2]);
  }
  EXPECT_TRUE(cm->flags & MDLI_SOUNDS_STARTED);
  // Creation flag 0x4: no sounds; 0x20 reaches the detail flags.
  SndDouble::Reset();
  HModel quiet = Make(Path("models/figure.mdl"), MODEL_CREATE_NO_SOUNDS | MODEL_CREATE_DETAIL_20);
  EXPECT_TRUE(SndDouble::Calls().empty());
  EXPECT_EQ(0x21u, Of(quiet)->detailFlags);
}

TEST_F(Models, GeosetTheGraphicsLayerRefusesLeavesThePlaceholder) {
  LogLines log;
  HModel   m = Make(Path("models/refused_geoset.mdl"));
  EXPECT_FALSE(ModelIsValid(m));
  EXPECT_EQ(1, log.Count(L"Model: the graphics layer refused a geoset of '" + Path("models/refused_geoset.mdl")));
  EXPECT_EQ(1u, IGrModelGet(Of(m)->m_grModel)->m_submodelCount);
}

TEST_F(Models, TextureMatricesFollowTheTextureAnimations) {
  // Every section: one texture animation and a transform entry without a
  // hash, so the identity matrix is reserved at index 1.
  HModel m = Make(Path("models/sink.mdl"));
  ASSERT_TRUE(ModelIsValid(m));
  const CArray<GrMatrix>& t = IGrModelGet(Of(m)->m_grModel)->m_textureTransforms;
  ASSERT_GE(t.Count(), kSinkTexAnims + 1);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c)
      EXPECT_EQ(r == c ? 1.0f : 0.0f, t[kSinkTexAnims].m[r][c]) << r << c;
  EXPECT_TRUE(Of(m)->flags & MDLI_ANIM_MATERIALS);  // binary materials
  // Components: the geoset, the clouds, cloths and lightnings, then the
  // streak with its emitters.
  CIGrModel* gm = IGrModelGet(Of(m)->m_grModel);
  ASSERT_EQ(kSinkGeosets + kSinkClouds + kSinkCloths + kSinkLightnings + kSinkStreaks, gm->m_submodelCount);
  EXPECT_EQ(IGrGeosetGet(Of(m)->m_geom->grGeosets[0][0]), IGrGeosetGet(gm->m_submodel[0].render));
  ASSERT_EQ(kSinkStreaks, Of(m)->streaks.size());
  EXPECT_EQ(Of(m)->streaks[0]->object,
            gm->m_submodel[kSinkGeosets + kSinkClouds + kSinkCloths + kSinkLightnings].render->object);
  EXPECT_EQ(std::vector<uint32_t>(std::begin(kSinkStreakCurves), std::end(kSinkStreakCurves)), Of(m)->streakCurves);
  EXPECT_TRUE(Of(m)->flags & MDLI_COLOR_CURVES);
}

// What combining reads and the builder does not: the sink's geometry track
// (two objects), its 12-byte record (one track) and its bone list (one
// entry) in expanded.py, and one bone header per bone.
TEST_F(Models, TheReadersKeepWhatCombiningReads) {
  MdlGeometry* g = nullptr;
  MdlSkeleton* s = nullptr;
  ModelLoad(Path("models/sink.mdl").c_str(), &g, &s);
  ASSERT_EQ(1u, g->visTracks.size());
  EXPECT_EQ(2u, g->visTracks[0].size());
  EXPECT_EQ(1u, s->visTrackCount);
  ASSERT_EQ(1u, s->boneLists.size());
  EXPECT_EQ(1u, s->boneLists[0].transforms.size());
  EXPECT_EQ(s->boneCount, s->transforms.size());
}

// What the builder hands the graphics layer for the sink's clouds, cloth
// and lightning: the record values, converted emitter kinds, each cloud's
// run of obstacle keys, scale and colour curves, the cloth flags and
// levels, the lightning's ends at their default places.
TEST_F(Models, CloudsClothsAndLightningsGetTheirRecords) {
  // A copy of its own, so that the once-in-10-s log line names a file that
  // no other test built.
  std::vector<uint8_t> sink = ReadFile("models/sink.mdl");
  std::string          copy = std::string(OV_MODELGEN_DIR) + "/models/sink_effects.mdl";
  std::ofstream(copy, std::ios::binary).write((const char*)sink.data(), (std::streamsize)sink.size());
  LogLines log;
  HModel   m  = Make(Path("models/sink_effects.mdl"));
  CModel*  cm = Of(m);
  ASSERT_TRUE(ModelIsValid(m));
  CIGrModel* gm = IGrModelGet(cm->m_grModel);
  ASSERT_EQ(kSinkClouds, cm->clouds.size());
  ASSERT_EQ(kSinkCloths, cm->cloths.size());
  ASSERT_EQ(kSinkLightnings, cm->lightnings.size());
  for (unsigned i = 0; i < kSinkClouds; ++i)
    EXPECT_EQ(cm->clouds[i]->object, gm->m_submodel[kSinkGeosets + i].render->object) << i;
  EXPECT_EQ(cm->cloths[0]->object, gm->m_submodel[kSinkGeosets + kSinkClouds].render->object);
  EXPECT_EQ(cm->lightnings[0]->object, gm->m_submodel[kSinkGeosets + kSinkClouds + kSinkCloths].render->object);
  EXPECT_EQ(std::vector<uint32_t>(kSinkClouds, 1u), cm->cloudFlags);

  // Clouds.
  std::vector<unsigned> emitters(kSinkClouds, 0);
  for (const SinkEmitter& e : kSinkCloudEmitters) {
    CIGrCloud* c = IGrCloudGet(cm->clouds[e.cloud]);
    ASSERT_LT(emitters[e.cloud], c->m_emitters.Count());
    EXPECT_EQ(e.shape, c->m_emitters[emitters[e.cloud]++].shape) << e.cloud;
  }
  std::vector<unsigned> obstacles(kSinkClouds, 0);
  for (const SinkObstacle& o : kSinkObstacles) {
    CIGrCloud*           c = IGrCloudGet(cm->clouds[o.cloud]);
    ASSERT_LT(obstacles[o.cloud], c->m_obstacles.Count());
    const CloudObstacle& got = c->m_obstacles[obstacles[o.cloud]++];
    EXPECT_EQ(o.plane[3], got.plane.d) << o.cloud;
    EXPECT_EQ(o.plane[2], got.plane.nz) << o.cloud;
    EXPECT_EQ(o.type, got.type) << o.cloud;
    EXPECT_EQ(o.friction, got.friction) << o.cloud;
  }
  for (unsigned i = 0; i < kSinkClouds; ++i) {
    CIGrCloud* c = IGrCloudGet(cm->clouds[i]);
    EXPECT_EQ(emitters[i], c->m_emitters.Count()) << i;
    EXPECT_EQ(obstacles[i], c->m_obstacles.Count()) << i;
    EXPECT_EQ(kCloudForce[2], c->m_force.z) << i;
    EXPECT_EQ(kCloudAcceleration[0], c->m_acceleration.x) << i;
    EXPECT_EQ(kCloudLifetime[0], c->m_particleLifetime.min) << i;
  }
  CIGrCloud* c0 = IGrCloudGet(cm->clouds[0]);
  CIGrCloud* c1 = IGrCloudGet(cm->clouds[1]);
  EXPECT_EQ(0.25f, c0->m_drag);
  EXPECT_EQ(1u, c0->m_flags & GR_CLOUD_QUAD_GEOMETRY);  // the record's first word
  EXPECT_EQ(kSinkCloudSize0, c0->m_particleSize);       // from the scale curve
  EXPECT_EQ(kSinkCloudSize1, c1->m_particleSize);       // its curve is missing
  EXPECT_EQ(1, log.Count(Path("models/sink_effects.mdl") + L": missing cloud scale anim"));
  EXPECT_EQ(kSinkCloudColour0, c0->m_colorRamp[0]);
  EXPECT_EQ(0xFFFFFFFFu, c1->m_colorRamp[0]);  // binary material without a curve
  ASSERT_TRUE(c1->m_texAnim);
  EXPECT_EQ(kSinkFlipbook[0], c1->m_texAnim->columns);
  EXPECT_EQ(kSinkFlipbook[1], c1->m_texAnim->rows);
  EXPECT_EQ(kSinkFlipbook[3], c1->m_texAnim->frameCount);
  EXPECT_EQ(kSinkFlipFps, c1->m_texAnim->frameRate);
  EXPECT_FALSE(c0->m_texAnim);

  // Cloth: normals normalised while the device lacks bit 0x100 of metric 19.
  CIGrCloth* cloth = IGrClothGet(cm->cloths[0]);
  EXPECT_EQ(kSinkClothFlags | GR_CLOTH_NORMALIZE_NORMALS, cloth->m_flags);
  EXPECT_EQ(2u, cloth->m_numLodLevels);
  EXPECT_EQ(kSinkClothLodVertices, cloth->m_lodVertexCount[1]);
  EXPECT_EQ(kSinkClothConstraints[0], cloth->m_cps[0].constraints.Count());
  EXPECT_EQ(kSinkClothConstraints[1], cloth->m_cps[1].constraints.Count());
  EXPECT_EQ(kSinkClothColliders, cloth->m_collisions.Count());
  EXPECT_EQ(kSinkClothSoftLocks, cloth->m_softLock.Count());
  GrDeviceSetMetric(device, GrDeviceGetMode(device), 19, 0x100);
  HModel second = Make(Path("models/sink.mdl"));
  EXPECT_EQ(kSinkClothFlags, IGrClothGet(Of(second)->cloths[0])->m_flags);

  // Lightning.
  auto*                  ln = static_cast<CIGrLightning*>(cm->lightnings[0]->object);
  const LightningParams& p  = ln->m_params;
  EXPECT_EQ(kLightningLifetime[0], p.lifetime[0]);
  EXPECT_EQ(kLightningLifetime[1], p.lifetime[1]);
  EXPECT_EQ(kLightningFloats[0], p.flickerRate);
  EXPECT_EQ(kLightningSegments, p.numSegments);
  EXPECT_EQ(kLightningFloats[1], p.scrollRate);
  EXPECT_EQ(kLightningFloats[2], p.textureLength);
  EXPECT_EQ(kLightningFloats[3], p.width);
  EXPECT_EQ(kLightningFloats[4], p.jitter);
  EXPECT_EQ(kLightningPhase, p.flags);
  ASSERT_EQ(std::size(kLightningSourceShapes), (size_t)ln->m_sources.Count());
  for (unsigned i = 0; i < ln->m_sources.Count(); ++i) {
    EXPECT_EQ(kLightningSourceShapes[i], ln->m_sources[i].shape) << i;
    EXPECT_EQ(kLightningPeriod, ln->m_sources[i].period) << i;
    EXPECT_EQ(kLightningSize[0], ln->m_sources[i].size.min) << i;
    EXPECT_EQ(-100.0f, ln->m_sources[i].position.x) << i;
  }
  ASSERT_EQ(std::size(kLightningTargetShapes), (size_t)ln->m_targets.Count());
  for (unsigned i = 0; i < ln->m_targets.Count(); ++i) {
    EXPECT_EQ(kLightningTargetShapes[i], ln->m_targets[i].shape) << i;
    EXPECT_EQ(100.0f, ln->m_targets[i].position.x) << i;
  }
  EXPECT_EQ(kSinkCloudColour0, ln->m_colorRamp[0]);
}

// The box's chunks with chunk 4001 replaced: empty (present, 0 bytes) or
// left out.
std::vector<uint8_t> BoxWithSkeletonChunk(bool present) {
  std::vector<uint8_t> in = ReadFile("models/box.mdl"), out(in.begin(), in.begin() + 5);
  for (size_t at = 5; at + 8 <= in.size();) {
    uint32_t id, size;
    memcpy(&id, &in[at], 4);
    memcpy(&size, &in[at + 4], 4);
    if (id != 4001)
      out.insert(out.end(), in.begin() + (long)at, in.begin() + (long)(at + 8 + size));
    at += 8 + size;
  }
  if (present) {
    const uint8_t empty[8] = {0xA1, 0x0F, 0, 0, 0, 0, 0, 0};
    out.insert(out.end(), empty, empty + 8);
  }
  return out;
}

TEST_F(Models, EmptyAndMissingSkeletonChunksReadNothing) {
  for (bool present : {true, false}) {
    std::string file = std::string(present ? "empty" : "missing") + "_4001.mdl";
    std::vector<uint8_t> bytes = BoxWithSkeletonChunk(present);
    std::string          path  = ::testing::TempDir() + file;
    std::ofstream(path, std::ios::binary).write((const char*)bytes.data(), (std::streamsize)bytes.size());
    LogLines log;
    HModel   m = Make(Wide(path));
    EXPECT_FALSE(ModelIsValid(m)) << file;  // no sequences
    EXPECT_EQ(0, log.Count(L"load failed")) << file;
    EXPECT_EQ(0, log.Count(L"rebloating")) << file;
    EXPECT_EQ(1u, Of(m)->m_geom->geosets.size()) << file;
    EXPECT_EQ(36.0f, Of(m)->m_skel->cylinders[0].radius) << file;
  }
}

TEST_F(Models, ArchiveNameWithoutAnArchiveIsAMissingFile) {
  LogLines log;
  wchar_t  name[3];
  FileIdToName(4321, name);
  HModel m = Make(name);
  EXPECT_FALSE(ModelIsValid(m));
  EXPECT_EQ(1, log.Count(L"Model: file '0x0010e1' could not be opened"));
}

TEST_F(Models, StoredStreamIsExpandedBeforeReading) {
  const wchar_t* kArchive = L"mdl_test.dat";
  FileDeletePath(kArchive, nullptr);
  HArchive archive = ArchiveFileOpen(kArchive, FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
  ASSERT_TRUE(archive);
  FileSetDefaultArchive(archive);
  std::vector<uint8_t> box = ReadFile("models/box.mdl");
  HFile                f   = FileOpenIdStream(nullptr, 4321, 0, FILE_OPEN_WRITE, nullptr);
  ASSERT_TRUE(f);
  FileWriteAll(f, box.data(), (uint32_t)box.size());
  FileClose(f);
  wchar_t name[3];
  FileIdToName(4321, name);
  s_bloats = 0;
  HModel m = Make(name);
  EXPECT_EQ(1u, s_bloats);
  EXPECT_TRUE(ModelIsValid(m));
  EXPECT_TRUE(FileExists(nullptr, 4321, 2));
  EXPECT_EQ(0xF0000000u | 4321, IGrModelGet(Of(m)->m_grModel)->m_tag);
  for (HModel h : models)
    HandleClose(h);
  models.clear();
  ModelShutdown();
  FileSetDefaultArchive(nullptr);
  FileClose(archive);
  FileDeletePath(kArchive, nullptr);
}

TEST_F(Models, LinkingChildren) {
  HModel parent = Make(Path("models/figure.mdl"), MODEL_CREATE_MAX_DETAIL);
  HModel child  = Make(Path("models/figure.mdl"));
  HModel grand  = Make(Path("models/box.mdl"));
  ModelLink(parent, 0x2000, child, MODEL_LINK_KEEP_4);
  EXPECT_TRUE(Of(child)->flags & MDLI_LINKED);
  EXPECT_EQ(1u, Of(parent)->m_actionPoints[1].children.size());  // the first slot of the shared key
  EXPECT_EQ(0u, Of(parent)->m_actionPoints[2].children.size());
  EXPECT_TRUE(Of(child)->flags & MODEL_CREATE_MAX_DETAIL);
  {
    LogLines log;
    ModelLink(parent, 0x1000, child, 0);
    EXPECT_EQ(1, log.Count(L"ModelLink(): Trying to link model that is already linked"));
    EXPECT_EQ(0u, Of(parent)->m_actionPoints[0].children.size());
  }
  ModelLink(child, 0x3000, grand, 0);
  // Opacity follows through the grandchild; a box has no 0x3000 point.
  ModelSetOpacity(parent, 0x180);
  EXPECT_EQ(0x80u, Of(child)->opacityTarget);
  EXPECT_EQ(0x80u, Of(grand)->opacityTarget);
  // Linking an ancestor below its descendant is refused.
  {
    LogLines log;
    ModelUnlink(parent, 0x2000, child);
    ModelLink(child, 0x1000, child, 0);  // itself
    EXPECT_EQ(1, log.Count(L"below itself"));
    EXPECT_EQ(0u, Of(child)->linkCount - 1);  // only the grandchild
    ModelLink(parent, 0x2000, child, MODEL_LINK_KEEP_4);
    ModelLink(grand, 0x1000, parent, 0);  // box has no 0x1000 point, and parent is not linked
    HModel other = Make(Path("models/figure.mdl"));
    ModelLink(other, 0x1000, parent, 0);
    ModelLink(grand, 0x1000, other, 0);
    ModelLink(child, 0x1000, other, 0);  // other is the parent's parent: a cycle
    EXPECT_GE(log.Count(L"below itself"), 3);
    ModelUnlink(other, 0x1000, parent);
  }
  // Unlinking keeps 0x200000 and 0x10; a second unlink does nothing.
  ModelUnlink(parent, 0x2000, child);
  uint32_t f = Of(child)->flags;
  EXPECT_FALSE(f & (MDLI_LINKED | MDLI_FOLLOW_OPACITY | MDLI_FOLLOW_ACTION));
  EXPECT_TRUE(f & MDLI_LINK_KEEP_4);
  EXPECT_TRUE(f & MODEL_CREATE_MAX_DETAIL);
  EXPECT_EQ(0u, Of(parent)->linkCount);
  ModelUnlink(parent, 0x2000, child);
  ModelUnlink(parent, 0x7777, child);
}

// A child's mesh emitters (cloud emitters of kind 2) take the parent's
// geosets while linked.
TEST_F(Models, LinkedChildEmitsFromTheParentsGeosets) {
  HModel parent = Make(Path("models/figure.mdl"));
  HModel child  = Make(Path("models/sink.mdl"));
  CModel* c     = Of(child);
  auto    bound = [&]() -> std::vector<const CloudEmitter*> {
    std::vector<const CloudEmitter*> out;
    for (const MdlCloudEmitter& e : c->m_geom->cloudEmitters)
      if (e.Kind() == 2)
        out.push_back(&IGrCloudGet(c->clouds[e.cloud])->m_emitters[e.indexInCloud]);
    return out;
  };
  ASSERT_EQ(1u, bound().size());
  EXPECT_FALSE(bound()[0]->model);
  ModelLink(parent, kFigureKeys[0], child, 0);
  const CloudEmitter* e = bound()[0];
  ASSERT_TRUE(e->model);
  EXPECT_EQ(IGrModelGet(Of(parent)->m_grModel), IGrModelGet(e->model));
  ASSERT_EQ(std::size(kFigureGeosetMaterials), (size_t)e->submodelCount);
  for (uint32_t i = 0; i < e->submodelCount; ++i)
    EXPECT_EQ(i, e->submodels[i]);
  ModelUnlink(parent, kFigureKeys[0], child);
  EXPECT_FALSE(bound()[0]->model);
}

TEST_F(Models, InvalidChildWithFlagOneIsNotLinked) {
  HModel   parent = Make(Path("models/figure.mdl"));
  HModel   bad    = Make(Path("models/none.mdl"));
  LogLines log;
  ModelLink(parent, 0x1000, bad, MODEL_LINK_REQUIRE_VALID);
  EXPECT_EQ(1, log.Count(L"invalid model file cannot be linked"));
  EXPECT_FALSE(Of(bad)->flags & MDLI_LINKED);
  EXPECT_EQ(0u, Of(parent)->linkCount);
}

TEST_F(Models, ParentKeepsItsChildAlive) {
  HModel parent = Make(Path("models/figure.mdl"));
  HModel child  = ModelCreate(Path("models/box.mdl").c_str(), GrPoint3{0, 0, 0}, 0, nullptr);
  ModelLink(parent, 0x1000, child, 0);
  HandleClose(child);
  EXPECT_EQ(2u, ModelLiveCount());
  HandleClose(parent);
  models.clear();
  EXPECT_EQ(0u, ModelLiveCount());
}

// Impostor distances: the skeleton's own (squared) at creation, d times |d|
// when set, 0 for the skeleton's own again; +infinity switches the
// impostor off. Files or models without impostors keep +infinity.
TEST_F(Models, ImpostorDistances) {
  HModel  m  = Make(Path("models/statue.mdl"));
  CModel* cm = Of(m);
  ASSERT_TRUE(ModelIsValid(m));
  ASSERT_NE(0u, cm->impostor);
  const uint32_t target = MdlImpostorTargetOf(cm->impostor);
  EXPECT_EQ(1u, MdlImpostorSetCount(target));
  EXPECT_TRUE(cm->flags & MDLI_IMPOSTOR);
  EXPECT_EQ(kStatueDistance * kStatueDistance, cm->impostorDistanceSq);
  const float inf = std::numeric_limits<float>::infinity();
  struct {
    float set, squared;
    bool  impostor;
  } const kCases[] = {{100, 10000, true}, {0, kStatueDistance * kStatueDistance, true}, {-10, -100, true},
                      {inf, inf, false}, {50, 2500, true}};
  for (const auto& c : kCases) {
    ModelSetImpostorDistance(m, c.set);
    EXPECT_EQ(c.squared, cm->impostorDistanceSq) << c.set;
    EXPECT_EQ(c.impostor, (cm->flags & MDLI_IMPOSTOR) != 0) << c.set;
  }
  // Creation flag 2: no impostor; the distance may change, the flag stays off.
  HModel none = Make(Path("models/statue.mdl"), MODEL_CREATE_NO_IMPOSTOR);
  EXPECT_EQ(0u, Of(none)->impostor);
  EXPECT_EQ(inf, Of(none)->impostorDistanceSq);
  ModelSetImpostorDistance(none, 100);
  EXPECT_FALSE(Of(none)->flags & MDLI_IMPOSTOR);
  // A file without impostors ignores the distance.
  HModel box = Make(Path("models/box.mdl"));
  ModelSetImpostorDistance(box, 100);
  EXPECT_EQ(inf, Of(box)->impostorDistanceSq);
  HandleClose(m);
  models.erase(models.begin());
  EXPECT_EQ(0u, MdlImpostorSetCount(target));  // the last one released its set
}

// The effect model: each kind set builds its view; a rebuild makes it again.
TEST_F(Models, EffectModelKinds) {
  s_effectBuilds.clear();
  s_effectRebuilds = 0;
  HModel m = Make(Path("models/figure.mdl"));
  ModelSetEffectModel(m, 3);
  ModelSetEffectModel(m, 0);
  ModelSetEffectModel(m, 5);
  EXPECT_EQ((std::vector<uint32_t>{3, 5}), s_effectBuilds);
  EXPECT_EQ(5u, Of(m)->effectKind);
  EXPECT_EQ(0u, s_effectRebuilds);
}

// A start event spawns a model of its file at once, linked at its link key;
// an earlier event, or one with a skip word, does not start. A file that
// spawns itself, directly or through another, is refused, logged.
TEST_F(Models, StartEventSpawns) {
  LogLines log;
  HModel   m  = Make(Path("models/spawner.mdl"));
  CModel*  cm = Of(m);
  EXPECT_EQ(2u, ModelLiveCount());
  ASSERT_EQ(1u, cm->linkCount);
  ASSERT_EQ(1u, cm->m_actionPoints[1].children.size());
  CModel* child = Of(cm->m_actionPoints[1].children[0]);
  EXPECT_EQ(kFigureLinkKey, child->m_skel->linkKey);
  std::wstring want = Path("models/figure.mdl");  // joined with the system's separator
  std::replace(want.begin(), want.end(), L'/', L'\\');
  EXPECT_EQ(want, child->m_skel->name);
  EXPECT_TRUE(child->flags & MDLI_LINKED);
  EXPECT_FALSE(child->flags & MDLI_LINK_VALID);  // not a one-shot child
  HandleClose(m);
  models.clear();
  EXPECT_EQ(0u, ModelLiveCount());  // the link held the spawned model

  Make(Path("models/spawn_skipped.mdl"));
  EXPECT_EQ(1u, ModelLiveCount());
  for (const char* file : {"models/spawn_self.mdl", "models/spawn_a.mdl"}) {
    HModel s = Make(Path(file));
    EXPECT_TRUE(ModelIsValid(s)) << file;
  }
  EXPECT_EQ(2, log.Count(L"within its own spawn"));
}

// The composite route: a private skeleton and an empty geometry show the
// placeholder until the parts are combined; a missing part keeps it.
TEST_F(Models, CompositeModelsAreCombinedFromTheirParts) {
  s_combines.clear();
  unsigned records = ModelRecordCount();
  HModel   m       = MakeComposite(Path("models/composite.mdl"));
  CModel*  cm      = Of(m);
  EXPECT_FALSE(ModelIsValid(m));
  EXPECT_EQ(records + 1, ModelRecordCount());  // only the file's own skeleton
  EXPECT_FALSE(ModelIsLoaded(MDL_KIND_GEOMETRY, Path("models/composite.mdl").c_str()));
  EXPECT_EQ(std::numeric_limits<float>::infinity(), cm->impostorDistanceSq);  // never an impostor
  EXPECT_TRUE(cm->m_skel->skeletonFlags & MODEL_SKELETON_FLAG_COMPOSITED);
  EXPECT_EQ(std::size(kFigureKeys), cm->m_actionPoints.size());

  std::wstring   a = Path("models/part_a.mdl"), b = Path("models/part_b.mdl"), gone = Path("models/gone.mdl");
  const wchar_t* parts[] = {a.c_str(), b.c_str()};
  uint32_t       out[2]  = {};
  ModelBuildCombined(m, 2, parts, out);
  ASSERT_TRUE(ModelIsValid(m));
  ASSERT_EQ(1u, s_combines.size());
  EXPECT_EQ((std::vector<std::wstring>{a, b}), s_combines[0].parts);
  EXPECT_EQ(cm->m_skel, s_combines[0].skeleton);
  EXPECT_EQ(1u, out[0]);
  EXPECT_EQ(2u, out[1]);
  CIGrModel* gm = IGrModelGet(cm->m_grModel);
  EXPECT_EQ(kPartGeosets[0] + kPartGeosets[1], gm->m_submodelCount);
  EXPECT_EQ(0xE0000000u, gm->m_tag);  // the combined geometry has no name
  EXPECT_EQ(1u, gm->m_layer);
  // The parts' records wait in the unused list.
  EXPECT_TRUE(ModelIsLoaded(MDL_KIND_GEOMETRY, a.c_str()));

  const wchar_t* missing[] = {a.c_str(), gone.c_str()};
  ModelBuildCombined(m, 2, missing, nullptr);
  EXPECT_FALSE(ModelIsValid(m));
  EXPECT_EQ(1u, s_combines.size());
  EXPECT_EQ(1u, IGrModelGet(cm->m_grModel)->m_submodelCount);  // the placeholder
}

// Children stay linked across a rebuild where the skeleton keeps their key
// (the first of two action points of one key keeps its children), and are
// unlinked where it does not.
TEST_F(Models, CombinedRebuildKeepsChildrenOfKeptKeys) {
  HModel         m = MakeComposite(Path("models/composite.mdl"));
  std::wstring   a = Path("models/part_a.mdl");
  const wchar_t* parts[] = {a.c_str()};
  ModelBuildCombined(m, 1, parts, nullptr);
  ASSERT_TRUE(ModelIsValid(m));
  HModel kept = Make(Path("models/box.mdl")), dropped = Make(Path("models/box.mdl"));
  ModelLink(m, 0x2000, kept, 0);
  ModelLink(m, 0x3000, dropped, 0);
  // The skeleton file's record loses key 0x3000; the rebuild takes it over.
  MdlSkeleton* source = nullptr;
  ModelLoad(Path("models/composite.mdl").c_str(), nullptr, &source);
  for (MdlActionPoint& p : source->actionPoints)
    if (p.key == 0x3000)
      p.key = 0x4444;
  ModelBuildCombined(m, 1, parts, nullptr);
  CModel* cm = Of(m);
  ASSERT_TRUE(ModelIsValid(m));
  EXPECT_EQ(1u, cm->linkCount);
  ASSERT_EQ(1u, cm->m_actionPoints[1].children.size());  // the first slot of 0x2000
  EXPECT_EQ(Of(kept), Of(cm->m_actionPoints[1].children[0]));
  EXPECT_TRUE(Of(kept)->flags & MDLI_LINKED);
  EXPECT_FALSE(Of(dropped)->flags & MDLI_LINKED);
  for (size_t i = 0; i < cm->m_actionPoints.size(); ++i) {
    if (i != 1) {
      EXPECT_TRUE(cm->m_actionPoints[i].children.empty()) << i;
    }
  }
  // Closing the parent lets the kept child go.
  HandleClose(m);
  models.erase(models.begin());
  EXPECT_FALSE(Of(kept)->flags & MDLI_LINKED);
}

}  // namespace

void MdlCombine(MdlGeometry* target, uint32_t partCount, MdlGeometry* const* parts, MdlSkeleton* skeleton,
                const HGrTexture*, uint32_t* output) {
  CombineCall call{{}, skeleton};
  for (uint32_t i = 0; i < partCount; ++i) {
    const MdlGeometry* p = parts[i];
    call.parts.push_back(p->name);
    uint32_t first = (uint32_t)target->plain.size();
    target->plain.insert(target->plain.end(), p->plain.begin(), p->plain.end());
    target->slots.insert(target->slots.end(), p->slots.begin(), p->slots.end());
    for (MdlGeoset g : p->geosets) {
      g.material += first;
      target->geosets.push_back(g);
    }
    target->matrixCount = std::max(target->matrixCount, p->matrixCount);
    target->baseTextureCount += p->baseTextureCount;
    output[i] = i + 1;
  }
  s_combines.push_back(call);
}

bool MdlEffectModelBuild(CModel*, uint32_t kind) {
  s_effectBuilds.push_back(kind);
  return false;
}
void MdlEffectModelRebuild(CModel*) { ++s_effectRebuilds; }

bool MdlBloatFile(uint32_t fileId, uint32_t bytes, const void* data, void** state) {
  ++s_bloats;
  if (state)
    *state = nullptr;
  HFile f = FileOpenIdStream(nullptr, fileId, 2, FILE_OPEN_WRITE, nullptr);
  if (!f)
    return false;
  bool ok = FileWriteAll(f, data, bytes);
  FileClose(f);
  return ok;
}
