// Debug render modes against the recording back end: the performance
// display record, the clear hook, the debug materials and the entry each
// drawn material takes.
#include <vector>

#include "engine/gr/grdebug.h"
#include "engine/gr/grmaterial.h"
#include "engine/gr/grtest.h"
#include "engine/gr/grtexture.h"

namespace {

struct GrDebug : GrFixture {
  // The words of every record with that code since the last Clear.
  static std::vector<std::vector<uint32_t>> Records(uint32_t code) {
    std::vector<std::vector<uint32_t>> out;
    for (const DdiRec::Record& r : DdiRec::Records())
      if (r.code == code)
        out.push_back(r.words);
    return out;
  }
  // The colour of a texture's first texel, through the back end's entry.
  static uint32_t Texel(const CIGrTexture* texture) {
    uint32_t texels[16];
    DdiTextureBlt(IGrTextureGetId(const_cast<CIGrTexture*>(texture)), texels, GR_FORMAT_ARGB_8888, 16, 0);
    return texels[0];
  }
};

// What a debug material is made of.
struct Made {
  std::vector<uint32_t> colors, ops, layerFlags;
  uint32_t              flags;
  bool                  sharedTexture;
};
Made Describe(HGrMaterial material) {
  unsigned            count = 0, sort = 0;
  CIGrTexture* const* textures = nullptr;
  const uint32_t *    ops = nullptr, *layerFlags = nullptr;
  Made                m{};
  IGrMaterialDescribe(material, &count, &textures, &ops, &layerFlags, &m.flags, &sort);
  for (unsigned i = 0; i < count; ++i) {
    m.colors.push_back(GrDebug::Texel(textures[i]));
    m.ops.push_back(ops[i]);
    m.layerFlags.push_back(layerFlags ? layerFlags[i] : 0);
  }
  m.sharedTexture = count == 2 && textures[0] == textures[1];
  return m;
}

// Passes of a shader as the back end reads them.
unsigned PassCount(uint32_t shaderId) {
  for (unsigned pass = 0; pass < GR_STAGE_MAX_PASSES; ++pass) {
    GrStage  stages[16];
    uint32_t flags = 0, count = 0;
    int      last  = 0;
    EXPECT_TRUE(DdiShaderGetPass(shaderId, pass, 16, &flags, stages, &count, &last));
    if (last)
      return pass + 1;
  }
  return 0;
}

}  // namespace

// Mode 1 shows the performance display, every other mode hides it, each
// with one 12-byte record in the texture queue; modes 2 and 3 turn every
// clear into a colour clear to 0x80.
TEST_F(GrDebug, DisplayRecordAndClearHook) {
  Create();
  for (unsigned mode = 0; mode < GR_DEBUGS; ++mode) {
    SCOPED_TRACE(mode);
    DdiRec::Clear();
    GrDeviceSetDebugMode(device, mode);
    EXPECT_EQ(GrDeviceGetDebugMode(device), mode);
    EXPECT_EQ((mode >= 2) != !IGrDeviceGetDebug(Id()), true);
    GrDeviceClear(device, DDI_CLEAR_DEPTH, 0x11223344);
    GrDeviceEndFrame(device);
    EXPECT_EQ(Records(DDI_CMD_DEBUG), (std::vector<std::vector<uint32_t>>{{12, DDI_CMD_DEBUG, mode == 1}}));
    const bool hook = mode == 2 || mode == 3;
    EXPECT_EQ(Records(DDI_CMD_CLEAR), (std::vector<std::vector<uint32_t>>{
                                          {16, DDI_CMD_CLEAR, hook ? DDI_CLEAR_DEPTH | DDI_CLEAR_COLOR : DDI_CLEAR_DEPTH,
                                           hook ? 0x80u : 0x11223344u}}));
  }
  EXPECT_DEATH(GrDeviceSetDebugMode(device, GR_DEBUGS), "debugMode < GR_DEBUGS");
  // The device releases its object (and with it the debug materials).
  GrDeviceSetDebugMode(device, 5);
  HandleClose(device);
  device = nullptr;
  EXPECT_EQ(IGrMaterialCount(), 0u);
}

// Without a device the object is still made, and no record goes anywhere.
TEST_F(GrDebug, ModeBeforeAnyDeviceSendsNothing) {
  ASSERT_EQ(IGrDeviceGetCurrentId(), DDI_INVALID_ID);
  EXPECT_EQ(IGrDebugCreate(1), nullptr);
  CIGrDebug* debug = IGrDebugCreate(2);
  ASSERT_TRUE(debug);
  EXPECT_EQ(debug->m_refCount, 1);
  debug->Release();
  EXPECT_TRUE(DdiRec::Records().empty());
  EXPECT_TRUE(DdiRec::Submissions().empty());
}

// The layers of each mode's materials, and the entry every drawn material
// takes: its values become the entry material's own.
TEST_F(GrDebug, MaterialsAndEntryChoice) {
  struct Mode {
    unsigned           mode, passes;
    std::vector<Made>  entries;  // flags of the second of each pair are 0x180
  } modes[] = {
      {2, 1, {{{0xFF202020}, {3}, {0}, 0x100, false}}},
      {3, 2, {{{0xFF202020, 0xFF202020}, {3, 3}, {0, 0x400000}, 0x100, true}}},
      {4, 2, {{{0xFFE0E0FF, 0xFF303040}, {0, 0}, {0x22, 0x400000}, 0x100, false}}},
      {5, 1,
       {{{0xFFE0E0E0}, {0}, {0x22}, 0x100, false},
        {{0xFF00A0FF}, {0}, {0x22}, 0x100, false},
        {{0xFFFF0000}, {0}, {0x22}, 0x100, false},
        {{0xFFFF0000}, {0}, {0x22}, 0x100, false},
        {{0xFFE000E0}, {0}, {0x22}, 0x100, false},
        {{0xFFE000E0}, {0}, {0x22}, 0x100, false}}},
  };
  for (const Mode& m : modes) {
    SCOPED_TRACE(m.mode);
    CIGrDebug* debug = IGrDebugCreate(m.mode);
    ASSERT_TRUE(debug);
    ASSERT_EQ(debug->m_entryCount, m.mode == 5 ? 6u : 2u);
    for (unsigned i = 0; i < debug->m_entryCount; ++i) {
      const CIGrDebug::Entry& e    = debug->m_entries[i];
      const Made&             want = m.entries[m.mode == 5 ? i : 0];
      const Made              got  = Describe(e.material);
      ASSERT_EQ(got.colors.size(), want.colors.size());
      for (size_t l = 0; l < want.colors.size(); ++l)
        for (unsigned shift = 0; shift < 32; shift += 8)
          EXPECT_NEAR((double)(got.colors[l] >> shift & 0xFF), (double)(want.colors[l] >> shift & 0xFF), 4)
              << "entry " << i << " layer " << l;
      EXPECT_EQ(got.ops, want.ops);
      EXPECT_EQ(got.layerFlags, want.layerFlags);
      EXPECT_EQ(got.sharedTexture, want.sharedTexture);
      EXPECT_EQ(got.flags, i & 1 ? 0x180u : 0x100u);
      uint32_t shaderId, shaderFlags, layerSetId, flags;
      GrMaterialGetSortOrder(e.material, &shaderId, &shaderFlags, &layerSetId, &flags, nullptr);
      EXPECT_EQ((std::vector<uint32_t>{e.shaderId, e.shaderFlags, e.layerSetId, e.flags}),
                (std::vector<uint32_t>{shaderId, shaderFlags, layerSetId, flags}));
      EXPECT_EQ(PassCount(e.shaderId), m.passes);
    }
    debug->Release();
  }

  // {material flags, shader word} -> entry of the six-material kind, and of
  // the two-material kind.
  struct Choice {
    uint32_t flags, shaderFlags;
    unsigned six, two;
  } choices[] = {
      {0x20080, 0, 5, 1},       {0, 0x4000000, 2, 0},    {0x80, 0, 1, 1},         {0, 0, 0, 0},
      {0x40000, 0x4000000, 4, 0}, {0x80000, 0, 4, 0},   {0x80, 0x4000000, 3, 1}, {0x10000, 0, 0, 0},
  };
  CIGrDebug* six = IGrDebugCreate(5);
  CIGrDebug* two = IGrDebugCreate(4);
  for (const Choice& c : choices) {
    SCOPED_TRACE(testing::Message() << std::hex << c.flags << " " << c.shaderFlags);
    EXPECT_EQ(IGrDebugChooseEntry(six, c.shaderFlags, c.flags), c.six);
    EXPECT_EQ(IGrDebugChooseEntry(two, c.shaderFlags, c.flags), c.two);
    uint32_t shaderId = 1234, shaderFlags = c.shaderFlags, layerSetId = 5678, flags = c.flags;
    IGrDebugSubstitute(six, &shaderId, &shaderFlags, &layerSetId, &flags);
    const CIGrDebug::Entry& e = six->m_entries[c.six];
    EXPECT_EQ((std::vector<uint32_t>{shaderId, shaderFlags, layerSetId, flags}),
              (std::vector<uint32_t>{e.shaderId, e.shaderFlags, e.layerSetId, e.flags}));
  }
  six->Release();
  two->Release();
  EXPECT_EQ(IGrMaterialCount(), 0u);
}
