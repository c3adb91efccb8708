// The water surface over the recording back end: the chunk and its names,
// the disc, the generated images and reflection sizes against numpy
// (testdata/gen_waterref.py), the technique chosen from the parameters and
// the device, its materials and textures, the animation, the reflection
// pass, and the faults (short name lists, no render area, long hitches).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "base/rtl/handle.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtest.h"
#include "engine/map/mapdata.h"
#include "engine/map/maptest.h"
#include "engine/map/shore/shore.h"
#include "engine/map/water.h"
#include "waterprog_expect.inc"
#include "waterref.inc"
#include "engine/gr/dx9/shbin/dxshbin.h"
#include "engine/gr/grmatfile.h"
#include "engine/map/waterprog.h"

namespace {

// An unreadable file gives an empty vector, not an error, so a caller has to reject an empty
// result before comparing. The file is read in pieces of up to 4096 bytes until fread returns 0.
std::vector<uint8_t> ReadBin(const char* name) {
  std::vector<uint8_t> out;
  FILE*                f = fopen((std::string(OV_WATERREF_DIR) + "/" + name).c_str(), "rb");
  if (!f)
    return out;
  uint8_t buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, f)) > 0;)
    out.insert(out.end(), buffer, buffer + n);
  fclose(f);
  return out;
}

TEST(MapWaterStatic, RecordsAndTheDisc) {
  // These offsets pin the record byte for byte. The values begin at 8 and the wind at 44, which
  // leaves 36 bytes, room for nine four-byte values. Inserting or reordering a field breaks one of
  // these lines.
  EXPECT_EQ(5u, WATER_CHUNK_BYTES);
  EXPECT_EQ(0u, offsetof(MapWaterParams, height));
  EXPECT_EQ(4u, offsetof(MapWaterParams, radius));
  EXPECT_EQ(8u, offsetof(MapWaterParams, values));
  EXPECT_EQ(44u, offsetof(MapWaterParams, windX));
  EXPECT_EQ(48u, offsetof(MapWaterParams, windY));
  EXPECT_EQ(52u, offsetof(MapWaterParams, color1));
  EXPECT_EQ(56u, offsetof(MapWaterParams, color2));
  EXPECT_EQ(60u, sizeof(MapWaterParams));
  std::vector<float>    positions;
  std::vector<uint16_t> indices;
  // The reference vertices belong to this radius, the same one Params() uses. Another radius here
  // would need a new reference table.
  MapWaterDiscGeometry(33941.0f, &positions, &indices);
  // Both sizes are asserted, not just expected, because the loops below index the vectors by the
  // constants and would read past a short one.
  ASSERT_EQ(3u * WATER_DISC_VERTICES, positions.size());
  ASSERT_EQ(3u * WATER_DISC_TRIANGLES, indices.size());
  for (unsigned v = 0; v < WATER_DISC_VERTICES; ++v)
    for (unsigned k = 0; k < 3; ++k)
      EXPECT_NEAR(kWaterDisc[v][k], positions[3 * v + k], 0.01f) << v;
  for (unsigned t = 0; t < WATER_DISC_TRIANGLES; ++t)
    for (unsigned k = 0; k < 3; ++k)
      EXPECT_EQ(kWaterDiscTriangles[t][k], indices[3 * t + k]) << t;
}

// Compares the three generated mip chains byte for byte with the reference files, so a change of
// rounding in the generators shows up here even when it could not be seen on screen.
TEST(MapWaterStatic, GeneratedImagesEqualNumpys) {
  const struct {
    const char*          file;
    std::vector<uint8_t> image;
  } images[] = {{"water_fresnel.bin", MapWaterFresnelImage()},
                {"water_perturbation.bin", MapWaterPerturbationImage()},
                {"water_specular.bin", MapWaterSpecularImage()}};
  for (const auto& i : images) {
    const std::vector<uint8_t> expect = ReadBin(i.file);
    ASSERT_FALSE(expect.empty()) << i.file;
    ASSERT_EQ(expect.size(), i.image.size()) << i.file;
    // Differing bytes are counted and reported once per image. An expectation inside the loop
    // could print a failure for each byte of a whole chain.
    size_t differ = 0;
    for (size_t b = 0; b < expect.size(); ++b)
      differ += expect[b] != i.image[b];
    EXPECT_EQ(0u, differ) << i.file;
  }
}

TEST(MapWaterStatic, ProgramsAndTheImageAreSoundForTheBackEnd) {
  const struct {
    const MapWaterBlob* blob;
    bool                pixel;
  } programs[] = {{&kMapWaterPixelA, true}, {&kMapWaterVertexA, false}, {&kMapWaterPixelB, true},
                  {&kMapWaterVertexB, false}};
  for (const auto& p : programs) {
    // The flag starts as the opposite of what is expected, so a walk that returns kOk without
    // writing it still fails the comparison below.
    bool     pixel   = !p.pixel;
    uint32_t version = 0;
    // The walker takes a count of four-byte tokens. A remainder would be lost in the division on
    // the next line, so it is ruled out first.
    ASSERT_EQ(0u, p.blob->bytes % 4);
    EXPECT_EQ(DxShbinResult::kOk, DxShbinWalkTokenBytes(p.blob->data, p.blob->bytes / 4, &pixel, &version));
    EXPECT_EQ(p.pixel, pixel);
    EXPECT_EQ(DxShaderVersion(1, 1), version);
  }
  EXPECT_EQ(25u, kMapWaterVertexA.constantCount);
  // Index 24 is the last of the 25 names. Checking the count and the last entry together catches a
  // name table that was cut short or shifted.
  EXPECT_STREQ("waterSpecularColor", kMapWaterVertexA.constantNames[24]);
  const uint8_t* d = kMapWaterImage.data;
  const uint32_t n = kMapWaterImage.bytes;
  // A null result means the image passed. The header, layer and chunk reads below rely on that.
  ASSERT_EQ(nullptr, IGrMaterialFileCheck(d, n));
  GrMaterialHeader h;
  ASSERT_TRUE(IGrMaterialReadHeader(d, n, &h));
  EXPECT_EQ(4u, h.textureCount);
  EXPECT_EQ(kMapWaterImageSort, h.sortOrder);
  GrMaterialLayers l;
  ASSERT_TRUE(IGrMaterialReadLayers(d, n, &l));
  ASSERT_EQ(4u, l.count);
  for (unsigned i = 0; i < 4; ++i)
    EXPECT_EQ(kMapWaterImageOps[i], l.ops[i]) << i;
  GrMaterialChunk c;
  ASSERT_TRUE(IGrMaterialFindChunk(d, n, AMAT_CHUNK_DX9S, &c));
  // c.size leaves out eight bytes of the range that begins at c.start, so they are added for the
  // validator.
  EXPECT_EQ(DxShbinResult::kOk, DxShbinValidate(c.start, c.size + 8));
}

TEST(MapWaterStatic, ReflectionSizes) {
  for (const WaterReflectionCase& c : kWaterReflectionCases) {
    uint32_t w, h;
    // Both outputs start uninitialised, because MapWaterReflectionSize has to write them for each
    // input, including areas too small for a target.
    MapWaterReflectionSize(c.width, c.height, c.quality, &w, &h);
    EXPECT_EQ(c.w, w) << c.width << " x " << c.height << " quality " << c.quality;
    EXPECT_EQ(c.h, h) << c.width << " x " << c.height << " quality " << c.quality;
  }
}

TEST(MapWaterChunk, QualityAndNames) {
  // The last byte carries the quality, and it counts only in a full five-byte chunk whose first
  // byte is 1. So a 2 in front or a length of 4 gives quality 0, while no data at all gives the
  // default of 1.
  const uint8_t high[5] = {1, 0, 0, 0, 1}, low[5] = {1, 0, 0, 0, 0}, other[5] = {2, 0, 0, 0, 1};
  const struct {
    uint32_t       bytes;
    const uint8_t* data;
    uint32_t       quality;
  } cases[] = {{5, high, 1}, {5, low, 0}, {5, other, 0}, {4, high, 0}, {0, nullptr, 1}};
  for (const auto& c : cases) {
    MapWater* water = MapWaterCreateFromData(c.bytes, c.data, nullptr);
    EXPECT_EQ(c.quality, water->m_reflectQuality) << c.bytes;
    MapWaterDestroy(water);
  }
  // Fewer than 32 names: the named layers load, the rest are grey (no
  // assertion); an empty list leaves every layer grey.
  MapWater* water = MapWaterCreateFromData(5, high, L"Water\\n0.tga\0Water\\n1.tga\0");
  // The literal ends in its own null plus the one the compiler adds, so the list holds two names
  // and then an empty one that closes it. Layers 2 and up must keep empty names, which
  // MapWaterMakeTextures turns into grey textures.
  EXPECT_EQ(std::wstring(L"Water\\n1.tga"), water->noiseNames[1]);
  for (unsigned layer = 2; layer < WATER_LAYERS; ++layer)
    EXPECT_TRUE(water->noiseNames[layer].empty());
  MapWaterDestroy(water);
  // Destroying a null water has to be harmless.
  MapWaterDestroy(nullptr);
}

// The coast world carries a water chunk with its 32 noise names and a
// shore chunk of three chains: both load with the map.
TEST(MapWaterChunk, TheCoastWorldLoadsItsWaterAndShore) {
  // The world is loaded through MapDataLoad, not MapWaterCreateFromData, so this also covers the
  // handing of the water and shore chunks to their loaders.
  std::vector<uint8_t> bloat = WorldgenRead("maps/bare/coast.bloat");
  MapData* map = MapDataLoad(MAP_TYPE_CLIENT, L"coast", (uint32_t)bloat.size(), bloat.data(), nullptr);
  ASSERT_TRUE(map);
  ASSERT_TRUE(map->water);
  EXPECT_EQ(1u, map->water->m_reflectQuality);
  // Index 31 is the last layer. If one name were skipped or doubled while the list is read, this
  // entry would be wrong.
  EXPECT_EQ(std::wstring(L"Water\\Noise31.tga"), map->water->noiseNames[31]);
  ASSERT_TRUE(map->shore);
  ASSERT_EQ(3u, map->shore->chains.size());
  EXPECT_EQ(std::wstring(L"Shore\\Foam.tga"), map->shore->chains[1]->texture);
  // The test destroys only the map. The water and shore pointers read above must not be used after
  // this.
  MapDataDestroy(map);
}

// The base parameters for the fixture tests. Everything not set stays zero, so perturbation
// strength, Fresnel and specular intensity are off and technique 1 is requested. The wind (0.6,
// 0.8) has length 1, which keeps expected offsets simple. Colour bytes run blue, green, red,
// alpha: {40, 80, 120, 100} read as a little-endian word is 0x64785028.
MapWaterParams Params() {
  MapWaterParams p{};
  p.height                        = 10;
  p.radius                        = 33941.0f;
  p.values[WATER_WAVE_AMPLITUDE]  = 2;
  p.values[WATER_NOISE_SCALE]     = 1;
  p.values[WATER_PATTERN_SCALE]   = 2;
  p.values[WATER_PATTERN_SPEED]   = 3;
  p.values[WATER_PERTURB_SPEED]   = 1;
  p.values[WATER_SPECULAR_SIZE]   = 0.1f;
  p.windX                         = 0.6f;
  p.windY                         = 0.8f;
  const uint8_t c1[4] = {40, 80, 120, 100}, c2[4] = {200, 150, 100, 128};
  memcpy(p.color1, c1, 4);
  memcpy(p.color2, c2, 4);
  return p;
}

// Runs a water over the recording device. The device metrics are set before the water is created,
// because tests choose capabilities first and then make the water that works under them. The
// animation is reached without a water and so outlives each one; SetUp resets it so that no test
// inherits the phases or noise layer of the test before.
struct MapWaterGr : GrFixture {
  MapWater* water = nullptr;
  void      SetUp() override {
    GrFixture::SetUp();
    Create();
    // 0x10000000 bytes is 256 MB, well above the 64 MB limit, so memory does not lower the
    // reflection quality unless a test asks for it.
    Memory(0x10000000);
    Caps(WATER_CAPS_REFLECTION | WATER_CAPS_SHADER_A | WATER_CAPS_SHADER_B | WATER_CAPS_PROGRAMS);
    Area(1280, 1024);
    *MapWaterGetAnimation() = MapWaterAnimation{};
    water                   = MapWaterCreate();
  }
  // The water goes first, while the device its textures and materials were created on still
  // exists. A test that replaces the water must destroy the old one itself, since only the current
  // pointer is released here.
  void TearDown() override {
    MapWaterDestroy(water);
    GrFixture::TearDown();
  }
  // Memory, Caps and Area write into the metrics of the current mode. The water reads them back
  // through GrDeviceGetMetric, so a test can change them between two frames.
  void Memory(uint32_t bytes) { GrDeviceSetMetric(device, GrDeviceGetMode(device), GR_METRIC_VIDEO_MEMORY, bytes); }
  void Caps(uint32_t caps) { GrDeviceSetMetric(device, GrDeviceGetMode(device), GR_METRIC_CAPS, caps); }
  void Area(uint32_t w, uint32_t h) {
    GrDeviceSetMetric(device, GrDeviceGetMode(device), GR_METRIC_WIDTH, w);
    GrDeviceSetMetric(device, GrDeviceGetMode(device), GR_METRIC_HEIGHT, h);
  }
  int32_t Frame(const MapWaterParams& p, float elapsed = 0.016f) {
    const uint8_t light[3] = {255, 255, 255};
    // Starting at -1 tells a flag that was never written from the real answers, 0 for no
    // reflection pass and 1 for one.
    int32_t       flag     = -1;
    MapWaterFrame(water, elapsed, GrPoint3{0, 0, 0}, GrPoint3{0, 0, 1}, light, p, &flag);
    return flag;
  }
  // Reads the id of a material's layer set, which the tests compare with the submodel's layerSetId
  // to learn which material the model is using. The other outputs are not asked for and are passed
  // as null.
  static uint32_t LayerSet(HGrMaterial m) {
    uint32_t id = 0;
    GrMaterialGetSortOrder(m, nullptr, nullptr, &id, nullptr, nullptr);
    return id;
  }
  // Counts records since the last DdiRec::Clear, so a test clears first and then runs the frames
  // it wants to measure.
  static uint32_t Count(uint32_t code) {
    uint32_t n = 0;
    for (const DdiRec::Record& r : DdiRec::Records())
      n += r.code == code;
    return n;
  }
};

TEST_F(MapWaterGr, TechniqueFromTheParametersAndTheDevice) {
  MapWaterParams p = Params();
  EXPECT_EQ(1u, MapWaterRequestedTechnique(p));
  // The requests build on each other from here: perturbation raises the technique to 2, Fresnel to
  // 3, and specular intensity on top of Fresnel to 4.
  p.values[WATER_PERTURB_STRENGTH] = 1;
  EXPECT_EQ(2u, MapWaterRequestedTechnique(p));
  p.values[WATER_FRESNEL] = 0.5f;
  EXPECT_EQ(3u, MapWaterRequestedTechnique(p));
  // A negative intensity asks for the specular pass too, so the choice must not be written as a
  // test for greater than zero.
  p.values[WATER_SPECULAR_INTENSITY] = -1;
  EXPECT_EQ(4u, MapWaterRequestedTechnique(p));
  EXPECT_EQ(1, Frame(p));
  EXPECT_EQ(4u, water->m_technique);
  EXPECT_TRUE(water->m_textureSpecular && water->m_textureFresnel && water->m_texturePerturbation);
  // MapWaterMakeTextures fills these slots whatever the technique, so finding them empty shows
  // that textures technique 4 does not use were released again after the build.
  EXPECT_FALSE(water->colorTexture || water->m_textureNoise[0]);
  for (HGrMaterialProgram program : water->programs)
    EXPECT_TRUE(program);
  // Technique 2 keeps perturbation, reflection, colour and pattern.
  p.values[WATER_FRESNEL] = 0;
  // Perturbation is still 1 and specular intensity still -1. Without Fresnel the specular request
  // has no effect, so the result is 2 and not 4.
  Frame(p);
  EXPECT_EQ(2u, water->m_technique);
  EXPECT_TRUE(water->m_texturePerturbation && water->reflection && water->colorTexture && water->m_texturePattern);
  EXPECT_FALSE(water->m_textureFresnel || water->m_textureSpecular || water->m_textureNoise[0]);
  // Back to the default request: technique 1 with its 32 layer materials.
  p = Params();
  Frame(p);
  EXPECT_EQ(1u, water->m_technique);
  // Technique 1 is the one that fills the whole material array, one slot for each noise layer; the
  // others use slot 0 alone.
  for (HGrMaterial m : water->m_material)
    EXPECT_TRUE(m);
  EXPECT_TRUE(water->m_textureNoise[31] && water->colorTexture);
  EXPECT_FALSE(water->m_texturePerturbation);
}

TEST_F(MapWaterGr, CapabilityBitsAndRejectedMaterials) {
  // Without the reflection bit only technique 0 remains.
  Caps(WATER_CAPS_SHADER_A | WATER_CAPS_SHADER_B);
  MapWaterParams p = Params();
  // Technique 0 draws only the pattern, so the frame asks for no reflection pass.
  EXPECT_EQ(0, Frame(p));
  EXPECT_EQ(0u, water->m_technique);
  EXPECT_TRUE(water->m_texturePattern);
  EXPECT_FALSE(water->reflection || water->colorTexture || water->m_textureNoise[0] || water->m_texturePerturbation);
  for (uint32_t t = 1; t <= 4; ++t)
    EXPECT_FALSE(water->supported[t]);
  MapWaterDestroy(water);
  // A device that rejects every material: technique 2 is tried once, then
  // 1, then 0 is built without asking.
  Caps(WATER_CAPS_REFLECTION | WATER_CAPS_SHADER_A | WATER_CAPS_SHADER_B);
  // A new water is needed because refused techniques are remembered per water, and the old one has
  // already marked 1 to 4 as unsupported.
  water = MapWaterCreate();
  DdiRec::SetResult(DDI_CMD_VALIDATE_MATERIAL, DDI_NOT_POSSIBLE);
  DdiRec::Clear();
  p.values[WATER_PERTURB_STRENGTH] = 1;
  EXPECT_EQ(0, Frame(p));
  EXPECT_EQ(0u, water->m_technique);
  // The two validations are for techniques 2 and 1. A third would mean that technique 0 was
  // validated as well, leaving no technique that is sure to be built.
  EXPECT_EQ(2u, Count(DDI_CMD_VALIDATE_MATERIAL));
  DdiRec::SetResult(DDI_CMD_VALIDATE_MATERIAL, DDI_OK);
  // Never tried again for this water, though the device would take it now.
  DdiRec::Clear();
  // Two frames are run, so a retry put off by one frame would also be caught.
  Frame(p);
  Frame(p);
  EXPECT_EQ(0u, Count(DDI_CMD_VALIDATE_MATERIAL));
  EXPECT_EQ(0u, water->m_technique);
}

TEST_F(MapWaterGr, ARejectedTechnique4EndsOn3AndIsNotTriedAgain) {
  MapWaterParams p                   = Params();
  p.values[WATER_FRESNEL]            = 0.5f;
  p.values[WATER_SPECULAR_INTENSITY] = 2;
  // The first validation (technique 4) fails, the next (3) passes.
  int validations = 0;
  // The hook counts validations and sets the result by number: the first is refused, the second
  // and later ones pass.
  DdiRec::SetHook([&](const DdiRec::Record& r) {
    if (r.code == DDI_CMD_VALIDATE_MATERIAL)
      DdiRec::SetResult(DDI_CMD_VALIDATE_MATERIAL, ++validations == 1 ? DDI_NOT_POSSIBLE : DDI_OK);
  });
  DdiRec::SetResult(DDI_CMD_VALIDATE_MATERIAL, DDI_NOT_POSSIBLE);
  EXPECT_EQ(1, Frame(p));
  // The hook holds a reference to the local counter, so it is removed before the test can end.
  DdiRec::SetHook(nullptr);
  DdiRec::SetResult(DDI_CMD_VALIDATE_MATERIAL, DDI_OK);
  EXPECT_EQ(3u, water->m_technique);
  EXPECT_FALSE(water->supported[4]);
  EXPECT_FALSE(water->m_textureSpecular);
  // A new radius rebuilds: 4 is not tried again.
  p.radius = 20000;
  DdiRec::Clear();
  Frame(p);
  EXPECT_EQ(3u, water->m_technique);
  // One validation means that the rebuild went straight to technique 3. Trying 4 first would have
  // made it two.
  EXPECT_EQ(1u, Count(DDI_CMD_VALIDATE_MATERIAL));
}

TEST_F(MapWaterGr, ConstantsOfTheShaderTechniques) {
  MapWaterParams p                   = Params();
  p.values[WATER_FRESNEL]            = 0.5f;
  p.values[WATER_SPECULAR_INTENSITY] = 2;
  p.color1[3]                        = 0;  // limited to 1
  Frame(p);
  ASSERT_EQ(4u, water->m_technique);
  const CIGrSubmodel& s = IGrModelGet(water->m_model)->m_submodel[0];
  // Finds a constant's four floats by name among those set on the submodel. A constant that was
  // not set gives an empty vector, so the comparison fails cleanly instead of reading stray
  // memory.
  auto constant = [&](const char* name) {
    const uint32_t id = GrMatConstGet(name);
    for (const DdiMatConst& c : s.constants)
      if (c.index == id)
        return std::vector<float>(c.value, c.value + 4);
    return std::vector<float>();
  };
  // Constants run red, green, blue, alpha while the parameter bytes run blue first, so {40, 80,
  // 120} arrives as 120, 80, 40. The alpha of 0 has been raised to 1.
  EXPECT_EQ((std::vector<float>{120 / 255.0f, 80 / 255.0f, 40 / 255.0f, 1 / 255.0f}), constant("waterAbsorption"));
  EXPECT_EQ((std::vector<float>{0.5f, 0.5f, 0.5f, 0.5f}), constant("waterFresnel"));
  EXPECT_EQ((std::vector<float>{100 / 255.0f, 150 / 255.0f, 200 / 255.0f, 128 / 255.0f}), constant("waterPattern"));
  // White light times the intensity of 2 gives 2 in each channel. The product must not be clamped
  // to 1.
  EXPECT_EQ((std::vector<float>{2 * 255 / 255.0f, 2 * 255 / 255.0f, 2 * 255 / 255.0f, 1.0f}),
            constant("waterSpecularColor"));
}

TEST_F(MapWaterGr, WithoutProgramMaterialsTheBuiltInImageDraws) {
  // The fixture's capabilities without the program bit. The technique number stays 3; only the way
  // its material is made changes.
  Caps(WATER_CAPS_REFLECTION | WATER_CAPS_SHADER_A | WATER_CAPS_SHADER_B);
  MapWaterParams p        = Params();
  p.values[WATER_FRESNEL] = 0.5f;
  Frame(p);
  EXPECT_EQ(3u, water->m_technique);
  uint32_t sort = 0;
  // The sort order stored in the image differs from nothing else the test can see from outside, so
  // it serves as the mark that the material came from there.
  GrMaterialGetSortOrder(water->m_material[0], nullptr, nullptr, nullptr, nullptr, &sort);
  EXPECT_EQ(kMapWaterImageSort, sort);
}

TEST_F(MapWaterGr, NoiseLayersSwitchAndFreeze) {
  MapWaterParams p = Params();
  // Zero elapsed time builds the water at the start of the animation, where layer 0 is shown.
  Frame(p, 0);
  ASSERT_EQ(1u, water->m_technique);
  const CIGrModel* model = IGrModelGet(water->m_model);
  EXPECT_EQ(LayerSet(water->m_material[0]), model->m_submodel[0].layerSetId);
  // If two layers shared a layer set, the comparisons below would hold even when no switch took
  // place.
  EXPECT_NE(LayerSet(water->m_material[0]), LayerSet(water->m_material[2]));
  // 32 / 3 layers a second: 0.25 s later layer 2.
  Frame(p, 0.25f);
  // 0.25 x 32 / 3 is 2.67, which is cut down to layer 2.
  EXPECT_EQ(2u, MapWaterGetAnimation()->noiseLayer);
  EXPECT_EQ(LayerSet(water->m_material[2]), model->m_submodel[0].layerSetId);
  // A zero noise scale freezes the layer.
  p.values[WATER_NOISE_SCALE] = 0;
  // At the normal rate a whole second would move on by more than ten layers, so an unchanged 2
  // shows that the layer is held.
  Frame(p, 1.0f);
  EXPECT_EQ(2u, MapWaterGetAnimation()->noiseLayer);
  EXPECT_EQ(LayerSet(water->m_material[2]), model->m_submodel[0].layerSetId);
}

TEST_F(MapWaterGr, VisibilityAndTheReflectionFlag) {
  MapWaterParams p = Params();
  EXPECT_EQ(1, Frame(p));
  CArray<HGrModel> models;
  MapWaterAddToRenderList(water, &models);
  EXPECT_EQ(1u, models.Count());
  // Both alphas 0: nothing drawn, no reflection.
  p.color1[3] = p.color2[3] = 0;
  EXPECT_EQ(0, Frame(p));
  // MapWaterAddToRenderList appends, so the model from the first frame has to be cleared before
  // the count means anything.
  models.Clear();
  MapWaterAddToRenderList(water, &models);
  EXPECT_EQ(0u, models.Count());
  // Colour 2 opaque: drawn, but no reflection asked for.
  p.color2[3] = 255;
  // An opaque colour 2 covers the reflection completely, so rendering the mirrored scene would be
  // wasted work although the surface itself is visible.
  EXPECT_EQ(0, Frame(p));
  MapWaterAddToRenderList(water, &models);
  EXPECT_EQ(1u, models.Count());
}

TEST_F(MapWaterGr, StageTransformsAndTheColourTexture) {
  MapWaterParams p = Params();
  // The first frame builds the model with no time passed, so the two seconds of the next frame are
  // the whole offset measured below.
  Frame(p, 0);
  Frame(p, 2.0f);
  const CIGrModel* model = IGrModelGet(water->m_model);
  // The slots match the transform indices that MapWaterBuildMaterial gives technique 1: 0 for the
  // pattern, 1 for the reflection and 2 for the noise.
  ASSERT_GE(model->m_textureTransforms.Count(), 3u);
  // Pattern: offset 2 x 0.01 x 3 x wind, scaled by 2 x 0.00025.
  const GrMatrix& pattern = model->m_textureTransforms[0];
  EXPECT_NEAR(0.0005f, pattern.m[0][0], 1e-7f);
  // 2 s x 0.01 x speed 3 is 0.06, split by the wind into 0.036 along the first axis and 0.048
  // along the second.
  EXPECT_NEAR(0.06f * 0.6f, pattern.m[0][3], 1e-5f);
  EXPECT_NEAR(0.06f * 0.8f, pattern.m[1][3], 1e-5f);
  // Noise: uniform scale of the noise scale x 0.001.
  EXPECT_NEAR(0.001f, model->m_textureTransforms[2].m[0][0], 1e-7f);
  // Colour 1 with its alpha limited: 0 becomes 1, 255 becomes 254.
  EXPECT_EQ(0x64785028u, water->color);
  p.color1[3] = 255;
  Frame(p);
  EXPECT_EQ(0xFE785028u, water->color);
  p.color1[3] = 0;
  Frame(p);
  EXPECT_EQ(0x01785028u, water->color);
  // The model's colour is colour 2.
  EXPECT_EQ(0x806496C8u, model->m_submodel[0].color);
}

TEST_F(MapWaterGr, ReflectionTargetsFollowTheAreaAndVideoMemory) {
  MapWaterParams p = Params();
  water->m_reflectQuality = 1;
  Frame(p);
  // 1280 x 1024 rounds down to 1024 x 1024, and the height is then capped at 512.
  EXPECT_EQ(1024u, water->reflectionWidth);
  EXPECT_EQ(512u, water->reflectionHeight);
  Area(640, 480);
  Frame(p);
  // 640 x 480 rounds down to 512 x 256, below both caps.
  EXPECT_EQ(512u, water->reflectionWidth);
  EXPECT_EQ(256u, water->reflectionHeight);
  // A render area below 2 x 2: no target, the pattern alone, and the
  // technique back when the area grows.
  Area(1, 1);
  EXPECT_EQ(0, Frame(p));
  EXPECT_FALSE(water->reflection);
  EXPECT_EQ(0u, water->m_technique);
  // A missing target is not a refusal by the device. The technique stays marked as supported,
  // which is what lets it return once the area grows.
  EXPECT_TRUE(water->supported[1]);
  // A second frame at the same tiny area must stay on technique 0 and not flip back and forth.
  Frame(p);
  EXPECT_EQ(0u, water->m_technique);
  Area(800, 600);
  EXPECT_EQ(1, Frame(p));
  EXPECT_EQ(1u, water->m_technique);
  EXPECT_EQ(512u, water->reflectionWidth);
}

TEST_F(MapWaterGr, BelowSixtyFourMegabytesTheQualityStaysLow) {
  MapWaterDestroy(water);
  const uint8_t high[5] = {1, 0, 0, 0, 1};
  water                 = MapWaterCreateFromData(5, high, nullptr);
  // One byte below 64 MB. The comparison is strict, so the exact 0x4000000 used further down
  // already counts as enough.
  Memory(0x3FFFFFF);
  Frame(Params());
  EXPECT_EQ(0u, water->m_reflectQuality);
  // At low quality 1280 rounds down to 1024 and is then halved to 512.
  EXPECT_EQ(512u, water->reflectionWidth);
  // Asked for again with more memory, it stays low for this water.
  MapWaterSetReflectQuality(water, 1);
  Frame(Params());
  EXPECT_EQ(0u, water->m_reflectQuality);
  // The lowered quality sticks to the water, so the high case needs a fresh one.
  MapWaterDestroy(water);
  water = MapWaterCreateFromData(5, high, nullptr);
  Memory(0x4000000);
  Frame(Params());
  EXPECT_EQ(1u, water->m_reflectQuality);
  EXPECT_EQ(1024u, water->reflectionWidth);
}

TEST_F(MapWaterGr, ReflectionPass) {
  MapWaterParams p = Params();
  Frame(p);
  DdiRec::Clear();
  // With no models passed, the pass still has to set up and restore the device, and that is what
  // the records show.
  MapWaterRenderReflection(water, 0, nullptr);
  GrDeviceEndFrame(device);
  // Into the target with depth, one clip plane (0, 0, -1, level + 1), a
  // depth clear; then the back buffer and no planes again.
  std::vector<const DdiRec::Record*> seen;
  // The pointers refer to the recorder's own list, so nothing may be recorded while they are in
  // use.
  for (const DdiRec::Record& r : DdiRec::Records())
    if (r.code == DDI_CMD_RENDER_TARGET || r.code == DDI_CMD_CLIP_PLANES || r.code == DDI_CMD_CLEAR)
      seen.push_back(&r);
  ASSERT_EQ(5u, seen.size());
  EXPECT_EQ(DDI_CMD_RENDER_TARGET, seen[0]->code);
  // Word 2 holds the target's id, with DDI_INVALID_ID standing for the back buffer, and word 3
  // tells whether depth is used.
  EXPECT_NE(DDI_INVALID_ID, seen[0]->words[2]);
  EXPECT_EQ(1u, seen[0]->words[3]);
  ASSERT_EQ(DDI_CMD_CLIP_PLANES, seen[1]->code);
  ASSERT_EQ(1u, seen[1]->words[3]);
  float plane[4];
  // The plane is recorded as raw float bits in integer words, so it is copied and not converted.
  memcpy(plane, &seen[1]->words[4], sizeof plane);
  EXPECT_EQ(0.0f, plane[0]);
  EXPECT_EQ(0.0f, plane[1]);
  EXPECT_EQ(-1.0f, plane[2]);
  // The plane changes sign at z = level + 1, one unit past the surface.
  EXPECT_EQ(water->level + 1.0f, plane[3]);
  EXPECT_EQ(DDI_CMD_CLEAR, seen[2]->code);
  EXPECT_EQ(DDI_CMD_RENDER_TARGET, seen[3]->code);
  EXPECT_EQ(DDI_INVALID_ID, seen[3]->words[2]);
  EXPECT_EQ(DDI_CMD_CLIP_PLANES, seen[4]->code);
  // A count of zero planes turns clipping off. Left on, the plane would also cut the main pass.
  EXPECT_EQ(0u, seen[4]->words[3]);
}

TEST_F(MapWaterGr, LevelsOverLongHitchesEqualNumpys) {
  MapWaterParams p                = Params();
  p.values[WATER_WAVE_AMPLITUDE]  = 7.5f;
  p.height                        = 12;
  for (size_t i = 0; i < sizeof kWaterFrames / sizeof kWaterFrames[0]; ++i) {
    // The frames build on each other: the animation carries its phases along, so each expected
    // level depends on all the elapsed times before it.
    Frame(p, kWaterFrames[i]);
    EXPECT_NEAR(kWaterFrameLevels[i], MapWaterGetLevel(water), 2e-3f) << i;
    // The bound is two pi rounded up to float precision. Even a hitch of many periods must be
    // wrapped fully, not by taking off a single turn.
    for (double phase : MapWaterGetAnimation()->wavePhase)
      EXPECT_TRUE(phase >= 0 && phase < 6.2831855) << i;
  }
}

}  // namespace
