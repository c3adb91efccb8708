// Material objects: sharing, trimming and sort orders, stage records handed
// to the back end, material files read in the background, preload marking.
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "base/rtl/log.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grmaterial.h"
#include "engine/gr/grtest.h"
#include "engine/gr/grtexture.h"

namespace {

// Lives for the whole test program, so SetUp empties it, and tests that check the log for several
// cases also clear it before each case.
std::vector<std::wstring> s_log;
// Keeps severity 2 only, so an empty s_log says nothing about lines logged at other severities.
void Sink(int severity, const wchar_t* text) {
  if (severity == 2)
    s_log.push_back(text);
}
// Matches any substring, so the expected texts can leave out parts of the line that vary, such as
// the file path.
bool Logged(const wchar_t* part) {
  for (const std::wstring& line : s_log)
    if (line.find(part) != std::wstring::npos)
      return true;
  return false;
}

// Texture data that is always ready and goes with its last owner.
struct FakeData : CIGrTextureData {
  uint32_t type;
  // Starts at 0 and is raised by AddOwner. The RemoveOwner that brings it back to 0 deletes the
  // object, so a FakeData must come from new and must not be touched after its last owner has
  // gone.
  int      owners = 0;
  explicit FakeData(uint32_t t) : type(t) { TakeId(DDI_ID_TEXTURE_DATA); }
  void             AddOwner(CIGrTexture*, bool) override { ++owners; }
  void             RemoveOwner(CIGrTexture*) override {
    if (!--owners)
      delete this;
  }
  void             TransferToDevice() override {}
  CIGrTextureData* Clone(uint32_t) override { return nullptr; }
  void             Update() override {}
  void             GetDesc(uint32_t dims[2], uint32_t* levels, uint32_t* flags) override {
    dims[0] = dims[1] = 4;
    *levels = 1;
    *flags  = 0;
  }
  uint32_t GetFlags() override { return 0; }
  GrFormat GetFormat() override { return GR_FORMAT_ARGB_8888; }
  uint32_t GetType() override { return type; }
  bool     IsReady() override { return true; }
  bool     PrepareForModification() override { return true; }
  bool     SaveToFile(const wchar_t*) override { return false; }
};

// Each call wraps a new FakeData, so two textures of the same type are still different objects
// with ids of their own. The caller closes the handle.
HGrTexture MakeTexture(uint32_t type = DDI_TEXTURE_2D) {
  return HandleCreate(IGrTextureCreateOwner(new FakeData(type), false), "HGrTexture", GR_TEXTURE_KEY);
}

// Appends the word low byte first, whatever the host's byte order: 0x54414D41 becomes 41 4D 41 54,
// the letters AMAT that the short.amat case spells out by hand.
void Word(std::vector<uint8_t>* out, uint32_t w) {
  for (int i = 0; i < 4; ++i)
    out->push_back((uint8_t)(w >> 8 * i));
}

// A material file: signature, version, a header chunk (unless textureCount
// is negative) and one load layer whose stage value is 7.
struct Header {
  // A negative count leaves out the load layer as well as the header chunk, so the image is just
  // the 8 bytes of signature and version.
  int      textureCount;
  // Image stores sortClass and transforms in one byte each, and flags and types in two. Higher
  // bits are dropped without notice.
  uint32_t sortClass, flags, types, transforms;
  // One mask per shader quality, 0 to 3, with one bit per texture: 3 stands for textures 0 and 1,
  // 2 for texture 1 alone.
  uint32_t masks[4];
};
std::vector<uint8_t> Image(const Header& h, uint32_t signature = 0x54414D41, uint32_t version = 4) {
  std::vector<uint8_t> out;
  Word(&out, signature);
  Word(&out, version);
  if (h.textureCount >= 0) {
    Word(&out, 0x544D5247);
    // The chunk size counts only what follows it: eight single bytes plus four masks of 4 bytes
    // make 24. It has to change with the fields below, and FileShadersGiveTheirLayersAndChunks
    // expects the same 24 back.
    Word(&out, 24);
    out.insert(out.end(), {(uint8_t)h.textureCount, (uint8_t)h.textureCount, (uint8_t)h.transforms,
                           (uint8_t)h.sortClass, (uint8_t)h.flags, (uint8_t)(h.flags >> 8), (uint8_t)h.types,
                           (uint8_t)(h.types >> 8)});
    for (uint32_t m : h.masks)
      Word(&out, m);
    Word(&out, 0x4E535247);
    // Eleven words follow: the 1, five offsets and five values, 11 * 4 = 44 bytes.
    Word(&out, 44);
    Word(&out, 1);
    for (int k = 0; k < 5; ++k)
      Word(&out, 20);  // each array right after the five offsets
    // The closing 7 is the value that FileShadersGiveTheirLayersAndChunks finds again in
    // GR_STAGE_LAYER of the first record.
    for (uint32_t v : {0u, 0u, 0xFFFFFFFFu, 0u, 7u})
      Word(&out, v);
  }
  return out;
}

const Header kTwo = {2, 4, 0x80, 0, 0, {3, 3, 3, 2}};  // sort class 4 (order 7), translucent

// Sharing is tested on the object behind the handle, because each create call returns a handle
// that is closed separately even when the material is shared.
CHandleObject* Obj(HGrMaterial m) { return HandleGetObject(m, HandleKey("grmt")); }

struct Out {
  uint32_t shaderId, shaderFlags, layerSetId, flags;
  unsigned order;
  std::vector<uint32_t> textureIds;
};
// The sort order call has to come first, since it supplies the layer set id for the second call.
// The texture ids are copied, so an Out stays usable after later calls into the back end slots.
Out Query(HGrMaterial m) {
  Out o;
  GrMaterialGetSortOrder(m, &o.shaderId, &o.shaderFlags, &o.layerSetId, &o.flags, &o.order);
  uint32_t        n;
  const uint32_t* ids;
  DdiMaterialGetLayers(o.layerSetId, &n, &ids);
  o.textureIds.assign(ids, ids + n);
  return o;
}

// Offers exactly `room` records and then cuts the vector to the count reported. The count starts
// at 99, so a call that failed to set it would show up as a wrong size.
std::vector<GrStage> Pass(uint32_t shaderId, uint32_t pass, uint32_t room, int* result, int* last) {
  std::vector<GrStage> stages(room);
  uint32_t             flags, count = 99;
  *result = DdiShaderGetPass(shaderId, pass, room, &flags, stages.data(), &count, last);
  stages.resize(count);
  return stages;
}

// Gives each test three distinct textures and a log sink. Materials are collected through Keep and
// closed in TearDown, which then demands that none is left alive.
struct GrMaterial : GrFixture {
  HGrTexture              tex[3];
  uint32_t                ids[3];
  std::vector<HGrMaterial> made;
  void SetUp() override {
    GrFixture::SetUp();
    s_log.clear();
    LogSinkRegister(Sink);
    for (int i = 0; i < 3; ++i) {
      tex[i] = MakeTexture();
      ids[i] = IGrTextureGetId(IGrTextureGet(tex[i]));
    }
  }
  // Materials are closed before the textures they use. The count is checked before the base
  // fixture shuts down, so a material handle that bypassed Keep, or a reference leaked by the
  // library, fails the test here.
  void TearDown() override {
    for (HGrMaterial m : made)
      HandleClose(m);
    for (HGrTexture t : tex)
      HandleClose(t);
    LogSinkUnregister(Sink);
    EXPECT_EQ(IGrMaterialCount(), 0u);
    GrFixture::TearDown();
  }
  HGrMaterial Keep(HGrMaterial m) {
    made.push_back(m);
    return m;
  }
  // `which` picks from tex by index and needs one entry per operation, at most three, because the
  // layer count comes from ops alone. Order 0 leaves the choice of sort order to the material.
  HGrMaterial Layers(std::vector<unsigned> ops, std::vector<int> which, uint32_t flags = 0, unsigned order = 0) {
    HGrTexture t[3];
    for (size_t i = 0; i < which.size(); ++i)
      t[i] = tex[which[i]];
    return Keep(GrMaterialCreate((unsigned)ops.size(), t, ops.data(), nullptr, nullptr, nullptr, flags, order));
  }
  // Passes the first `textures` entries of tex and the first `transforms` entries of {4, 6}, so
  // textures may be at most 3 and transforms at most 2.
  HGrMaterial Data(const std::vector<uint8_t>& image, unsigned textures = 2, unsigned transforms = 0) {
    static const int32_t kTransforms[2] = {4, 6};
    return Keep(GrMaterialCreateFromData((uint32_t)image.size(), image.data(), textures, tex, transforms,
                                         kTransforms, 0));
  }
  // Widens char by char, which is right for plain ASCII paths. It must build the same path as
  // Write, or the load would look elsewhere.
  static std::wstring Path(const char* name) {
    std::string p = testing::TempDir() + name;
    return std::wstring(p.begin(), p.end());
  }
  static void Write(const char* name, const std::vector<uint8_t>& bytes) {
    std::string p = testing::TempDir() + name;
    FILE*       f = fopen(p.c_str(), "wb");
    ASSERT_TRUE(f);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
  }
  // Runs the per-frame step until every read is done.
  static void Complete() {
    // IGrMaterialFrame does not wait, so the sleep gives the reads time to progress. After 2000
    // rounds, at least two seconds, the assertion fails instead of the test hanging. It leaves
    // only this helper, and the calling test goes on.
    for (int i = 0; i < 2000 && IGrMaterialPendingCount(); ++i) {
      IGrMaterialFrame();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(IGrMaterialPendingCount(), 0u);
  }
};

}  // namespace

TEST_F(GrMaterial, LayersAreTrimmedAndSortOrdersResolved) {
  // A layer with operation 0 replaces those before it: {3, 0, 5} on textures 0, 1, 2 keeps 1 and
  // 2, while {4, 5} keeps both. A requested order that does not suit the material is logged and
  // replaced, 2 becoming 11 for the translucent layers and 7 becoming 2 for the opaque one.
  struct Case {
    std::vector<unsigned> ops;
    uint32_t              flags;
    unsigned              order;
    std::vector<int>      kept;  // textures of the layer set
    unsigned              expectOrder;
    const wchar_t*        log;
  } cases[] = {
      {{3, 0, 5}, 0, 0, {1, 2}, 2, nullptr},
      {{0, 0}, 0, 0, {1}, 2, nullptr},
      {{4, 5}, 0, 0, {0, 1}, 11, nullptr},  // translucent
      {{4, 5}, 0, 2, {0, 1}, 11, L"Sort order 2 not valid for translucent material"},
      {{0}, 0, 7, {0}, 2, L"Sort order 7 not valid for opaque material"},
      {{4}, 0x200000, 0, {0}, 13, nullptr},
      {{0, 1}, 0, 12, {0, 1}, 12, nullptr},
  };
  for (const Case& c : cases) {
    s_log.clear();
    // Cut to the number of operations, so layer i uses texture i and `kept` can be read as layer
    // numbers too.
    std::vector<int> all = {0, 1, 2};
    all.resize(c.ops.size());
    Out o = Query(Layers(c.ops, all, c.flags, c.order));
    std::vector<uint32_t> expectIds;
    for (int k : c.kept)
      expectIds.push_back(ids[k]);
    EXPECT_EQ(o.textureIds, expectIds) << c.ops.size() << " layers, order " << c.order;
    EXPECT_EQ(o.order, c.expectOrder) << c.ops.size() << " layers, order " << c.order;
    if (c.log)
      EXPECT_TRUE(Logged(c.log));
    else
      EXPECT_TRUE(s_log.empty());
  }
}

TEST_F(GrMaterial, EqualArgumentsShareOneMaterial) {
  std::vector<uint8_t> image = Image(kTwo);
  static const int32_t kT[2] = {4, 6};
  // All materials stay open until TearDown, so each pair is alive together when compared. The
  // trimmed pair shows that layers are compared after trimming. No same.amat is written here, so
  // those rows rest on path and arguments, not on file contents.
  struct Case {
    const char* what;
    HGrMaterial a, b;
    bool        same;
  } cases[] = {
      {"equal layers", Layers({0, 1}, {0, 1}), Layers({0, 1}, {0, 1}), true},
      {"trimmed to the same", Layers({3, 0, 5}, {0, 1, 2}), Layers({0, 5}, {1, 2}), true},
      {"other textures", Layers({0, 1}, {0, 1}), Layers({0, 1}, {0, 2}), false},
      {"other flags", Layers({0}, {0}, 0x1), Layers({0}, {0}, 0x0), false},
      {"other order", Layers({0}, {0}, 0, 1), Layers({0}, {0}, 0, 3), false},
      {"same image", Data(image), Data(image), true},
      {"other transforms", Data(image, 2, 1), Data(image, 2, 2), false},
      {"same file", Keep(GrMaterialLoad(L"same.amat", 2, tex, 2, kT, 0)),
       Keep(GrMaterialLoad(L"same.amat", 2, tex, 2, kT, 0)), true},
      {"same file, other flags", Keep(GrMaterialLoad(L"same.amat", 2, tex, 2, kT, 0)),
       Keep(GrMaterialLoad(L"same.amat", 2, tex, 2, kT, 0x1)), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Obj(c.a) == Obj(c.b), c.same) << c.what;
}

// The header may change a file material's shader and sort order; the
// material stays found by the arguments it was made with.
TEST_F(GrMaterial, FileMaterialsStayKeyedByTheirArguments) {
  std::vector<uint8_t> image = Image(kTwo);
  Write("keyed.amat", image);
  std::wstring path = Path("keyed.amat");
  HGrMaterial  a    = Keep(GrMaterialLoad(path.c_str(), 2, tex, 0, nullptr, 0));
  unsigned     count = IGrMaterialCount();
  // There is no Complete() before this query, so the test also requires the sort order to reflect
  // the file's header straight after the load.
  Out          o     = Query(a);
  EXPECT_EQ(o.order, 7u);
  EXPECT_TRUE(o.shaderFlags & GR_SHADER_TRANSLUCENT);
  // By now the header has changed the order to 7. The second load must still find the first
  // object, which the unchanged material count confirms.
  HGrMaterial b = Keep(GrMaterialLoad(path.c_str(), 2, tex, 0, nullptr, 0));
  EXPECT_EQ(Obj(a), Obj(b));
  EXPECT_EQ(IGrMaterialCount(), count);
  EXPECT_EQ(Query(b).order, 7u);
  // The same for an image in memory, where the header is applied at once.
  HGrMaterial c = Data(image);
  EXPECT_EQ(Query(c).order, 7u);
  EXPECT_EQ(Obj(c), Obj(Data(image)));
  EXPECT_TRUE(s_log.empty());
}

TEST_F(GrMaterial, FilesLoadInTheBackgroundOrDisableTheirMaterials) {
  // The header asks for three textures while every load below passes two, which gives the
  // "expected 3 textures but got 2" case.
  Header three = kTwo;
  three.textureCount = 3;
  Header none = kTwo;
  none.textureCount = -1;
  struct Case {
    const char*          name;  // null: not written
    std::vector<uint8_t> bytes;
    bool                 renderable;
    const wchar_t*       log;
  } cases[] = {
      {"good.amat", Image(kTwo), true, nullptr},
      {nullptr, {}, false, L"file not found"},
      {"tama.amat", Image(kTwo, 0x414D4154), false, L"Incorrect signature"},
      {"v3.amat", Image(kTwo, 0x54414D41, 3), false, L"Incorrect version"},
      {"short.amat", {'A', 'M', 'A', 'T', 4}, false, L"No or insufficient data"},
      {"bare.amat", Image(none), false, L"Failed to load material"},
      {"three.amat", Image(three), false, L"Material expected 3 textures but got 2."},
  };
  for (const Case& c : cases) {
    s_log.clear();
    if (c.name)
      Write(c.name, c.bytes);
    std::wstring path = Path(c.name ? c.name : "absent.amat");
    HGrMaterial  m    = Keep(GrMaterialLoad(path.c_str(), 2, tex, 0, nullptr, 0));
    // The read may already be over at this point, so the check applies only while something is
    // pending. Until then the material must not be renderable.
    if (IGrMaterialPendingCount()) {
      EXPECT_FALSE(GrMaterialIsRenderable(m));
    }
    Complete();
    EXPECT_EQ(GrMaterialIsRenderable(m), c.renderable) << (c.name ? c.name : "absent");
    if (c.log)
      EXPECT_TRUE(Logged(c.log)) << (c.name ? c.name : "absent");
    else
      EXPECT_TRUE(s_log.empty()) << (s_log.empty() ? L"" : s_log[0]).c_str();
  }
}

TEST_F(GrMaterial, PassesReachTheBackEndWithinTheRoom) {
  // One pass of two stages, the second without a texture. Its null texture stays out of the layer
  // set, and its transform 9 comes back as -1 in the expected record.
  const unsigned bufferOp[1] = {19}, stageCount[1] = {2}, colorOp[2] = {3, 4}, alphaOp[2] = {16, 3};
  const uint32_t argMask[2] = {1, 0x8};
  const int32_t  texArray[2] = {0, -1}, texTransform[2] = {5, 9};
  HGrTexture     t[2] = {tex[0], nullptr};
  struct Case {
    uint32_t secondFlags;
    uint32_t shaderFlags;
    unsigned order;
    uint32_t secondStageFlags;
  } cases[] = {
      // The last stage using alpha weighs against translucency.
      {0x40000, 0x8020004, 2, 0x1040000},
      {0, 0xC420004, 11, 0x1000000},
  };
  for (const Case& c : cases) {
    const uint32_t texFlags[2] = {0x800, c.secondFlags};
    HGrMaterial m = Keep(GrMaterialCreatePasses(1, bufferOp, stageCount, 2, t, argMask, colorOp, alphaOp, texFlags,
                                                texArray, texTransform, 0, 2));
    Out o = Query(m);
    EXPECT_EQ(o.shaderFlags, c.shaderFlags);
    EXPECT_EQ(o.order, c.order);
    EXPECT_EQ(o.textureIds, std::vector<uint32_t>{ids[0]});
    int                  result, last;
    std::vector<GrStage> s = Pass(o.shaderId, 0, 3, &result, &last);
    const GrStage expect[3] = {
        {{1, 3, 16, 0x800, 0, 0, 5, -1, -1}},
        {{8, 4, 3, (int32_t)c.secondStageFlags, -1, -1, -1, -1, -1}},
        {{0x7FFFFFFF, 4, 24, 0, -1, 0x7FFFFFFF, 0x7FFFFFFF, -1, -1}},
    };
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(last, 1);
    EXPECT_EQ(memcmp(s.data(), expect, sizeof(expect)), 0);
    // Too little room: two stand-in records when they fit, else none.
    s = Pass(o.shaderId, 0, 2, &result, &last);
    const GrStage standIn[2] = {{{16, 0, 16, 0, -1, -1, -1, -1, -1}}, {{0, 0, 24, 0, -1, -1, -1, -1, -1}}};
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(memcmp(s.data(), standIn, sizeof(standIn)), 0);
    EXPECT_EQ(Pass(o.shaderId, 0, 1, &result, &last).size(), 0u);
    EXPECT_EQ(Pass(o.shaderId, 1, 8, &result, &last).size(), 2u);  // no second pass
  }
}

TEST_F(GrMaterial, ProgramsAreSharedAndMadeIntoPasses) {
  const uint8_t     code[4] = {1, 2, 3, 4};
  const char* const names[2] = {"a", "b"};
  HGrMaterialProgram p = GrMaterialProgramCreate(0, 4, code, 2, names);
  HGrMaterialProgram q = GrMaterialProgramCreate(0, 4, code, 2, names);
  // Differs from p only in its constant count, which is enough to make it a separate program.
  HGrMaterialProgram r = GrMaterialProgramCreate(0, 4, code, 1, names);
  EXPECT_EQ(HandleGetObject(p, HandleKey("grmp")), HandleGetObject(q, HandleKey("grmp")));
  EXPECT_NE(HandleGetObject(p, HandleKey("grmp")), HandleGetObject(r, HandleKey("grmp")));
  uint32_t id = static_cast<CIGrIdObject*>(HandleGetObject(p, HandleKey("grmp")))->m_id;
  uint32_t           bytes, count;
  const void*        data;
  const char* const* got;
  DdiProgramGet(id, &bytes, &data, &count, &got);
  ASSERT_EQ(count, 2u);
  EXPECT_EQ(bytes, 4u);
  EXPECT_EQ(memcmp(data, code, 4), 0);
  EXPECT_STREQ(got[1], "b");

  const unsigned textureCount[1] = {1}, frameBlend[1] = {5};
  HGrMaterial m = Keep(GrMaterialCreateProgram(1, &p, nullptr, textureCount, tex, nullptr, nullptr, nullptr,
                                               frameBlend, 0, 0));
  Out o = Query(m);
  EXPECT_EQ(o.shaderFlags, 0x14400004u);
  EXPECT_EQ(o.order, 11u);
  int                  result, last;
  std::vector<GrStage> s = Pass(o.shaderId, 0, 8, &result, &last);
  // The program's id travels in the closing record, next to the frame blend 5, and not in the
  // texture stage before it.
  const GrStage expect[2] = {{{3, 0, 16, 0, 0, 0, -1, -1, -1}},
                             {{0x7FFFFFFF, 5, 24, 0, -1, 0x7FFFFFFF, 0x7FFFFFFF, (int32_t)id, -1}}};
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(memcmp(s.data(), expect, sizeof(expect)), 0);
  EXPECT_EQ(DdiShaderIsBinary(o.shaderId), 0);
  // An id that names no shader is told apart for the back end to refuse.
  EXPECT_EQ(DdiShaderIsBinary(o.shaderId + 1000), -1);
  EXPECT_EQ(DdiShaderIsBinary(DDI_INVALID_ID), -1);
  // The material made from p is still open here and is closed later in TearDown, so it must not
  // depend on this handle.
  for (HGrMaterialProgram h : {p, q, r})
    HandleClose(h);
}

TEST_F(GrMaterial, FileShadersGiveTheirLayersAndChunks) {
  HGrMaterial m = Data(Image(kTwo), 2, 2);
  Out         o = Query(m);
  ASSERT_EQ(DdiShaderIsBinary(o.shaderId), 1);
  int                  result, last;
  std::vector<GrStage> s = Pass(o.shaderId, 0, 8, &result, &last);
  ASSERT_EQ(result, 1);
  ASSERT_GE(s.size(), 2u);
  EXPECT_EQ(s[0].w[GR_STAGE_LAYER], 7);
  EXPECT_EQ(s[0].w[GR_STAGE_TEXARRAY], 0);
  // File shaders end a pass with the same kind of closing record as built ones, marked by alpha
  // operation 24.
  EXPECT_EQ(s.back().w[GR_STAGE_ALPHA_OP], 24);
  uint32_t       flags, count, chunkBytes;
  const int32_t* transforms;
  EXPECT_TRUE(DdiShaderGetFileChunk(o.shaderId, 0x544D5247, &flags, &count, &transforms, &chunkBytes));
  EXPECT_EQ(chunkBytes, 24u);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(transforms[1], 6);
  EXPECT_EQ(flags, o.shaderFlags);
  EXPECT_FALSE(DdiShaderGetFileChunk(o.shaderId, 0x53395844, &flags, &count, &transforms, &chunkBytes));
}

TEST_F(GrMaterial, PreloadMarksTheTexturesOfTheShaderQuality) {
  Create();
  HGrMaterial file  = Data(Image(kTwo));  // quality 3 preloads texture 1 only
  HGrMaterial built = Layers({0, 1}, {0, 1});
  struct Case {
    HGrMaterial m;
    unsigned    quality;
    uint32_t    marked;
  } cases[] = {{file, 1, 2}, {file, 3, 1}, {file, 7, 1}, {built, 3, 2}};
  for (const Case& c : cases) {
    // Marks add up within a frame, so they are cleared before each case to count that case alone.
    IGrIdFrameClear(Id());
    IGrMaterialMarkPreload(c.m, Id(), c.quality, 1.5f);
    EXPECT_EQ(IGrIdFrameCount(Id()), c.marked) << c.quality;
  }
  IGrIdFrameClear(Id());
}
