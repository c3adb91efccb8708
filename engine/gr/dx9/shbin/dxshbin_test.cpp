/*
 * Checks the chunk validator, the readers, the pass check and the small per-pass functions against
 * expected values. The stream, chunk, pass, choice and upgrade tests loop over tables from
 * dxshbin_cases.inc and name the current case with SCOPED_TRACE, so a failure points at its row.
 * Readers expect an accepted chunk, so tests that read one go through Open, which validates first,
 * and then walk from technique to pass to sampler blocks. The remaining tests hold their values
 * inline.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/gr/dx9/shbin/dxshbin.h"
#include "engine/gr/dx9/shbin/testdata/dxshbin_cases.h"

namespace {

#include "engine/gr/dx9/shbin/testdata/dxshbin_cases.inc"

std::vector<uint8_t> Bytes(const uint8_t* data, size_t size) { return std::vector<uint8_t>(data, data + size); }

// A checked chunk, opened.
DxShbinChunk Open(const uint8_t* data, size_t size) {
  // EXPECT is used because ASSERT needs a function returning void; a refused chunk is recorded as
  // a failure and the caller carries on.
  EXPECT_EQ(DxShbinResult::kOk, DxShbinValidate(data, (uint32_t)size));
  return DxShbinOpen(data);
}

}  // namespace

TEST(DxShbin, TokenStreams) {
  for (const TokenCase& c : s_tokenCases) {
    SCOPED_TRACE(c.name);
    // Starts as the opposite of the expected kind, so a walk that succeeds without setting it
    // fails the comparison below.
    bool          pixel   = !c.pixel;
    uint32_t      version = 0;
    DxShbinResult r       = DxShbinWalkTokens(c.tokens, c.count, &pixel, &version);
    EXPECT_STREQ(DxShbinResultName(c.result), DxShbinResultName(r));
    if (r == DxShbinResult::kOk) {
      EXPECT_EQ(c.pixel, pixel);
      EXPECT_EQ(c.version, version);
    }
    // The walk reads nothing past the count: a copy of exactly that size.
    std::vector<uint32_t> exact(c.tokens, c.tokens + c.count);
    EXPECT_EQ(r, DxShbinWalkTokens(exact.data(), c.count, &pixel, &version));
  }
  bool     pixel;
  uint32_t version;
  // A count of 0 must be refused before the pointer, null here, is read.
  EXPECT_EQ(DxShbinResult::kNoTokens, DxShbinWalkTokens(nullptr, 0, &pixel, &version));
}

TEST(DxShbin, GoodAndDamagedChunks) {
  for (const ChunkCase& c : s_chunkCases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> d = Bytes(c.chunk, c.size);
    // Patches are pairs of byte offset and new value, so change 1 takes patch[2] and patch[3].
    // They go into the whole chunk before it is cut to the given size, which lets one case both
    // damage and shorten it.
    for (uint32_t i = 0; i < c.changes; ++i)
      d[c.patch[2 * i]] = (uint8_t)c.patch[2 * i + 1];
    // Exactly the bytes given, so that the sanitizer sees any read past them.
    std::vector<uint8_t> given(d.begin(), d.begin() + c.given);
    EXPECT_STREQ(DxShbinResultName(c.result), DxShbinResultName(DxShbinValidate(given.data(), c.given)));
  }
}

TEST(DxShbin, ReadsTheRecordsOfAGoodChunk) {
  // Entry 0 of the table has to stay the chunk with these records, since the numbers below are
  // written for it.
  const ChunkCase& good  = s_chunkCases[0];
  DxShbinChunk     chunk = Open(good.chunk, good.size);
  EXPECT_EQ(2u, chunk.samplerCount);
  EXPECT_EQ(2u, chunk.shaderCount);
  EXPECT_EQ(3u, chunk.techniqueCount);

  DxShbinSampler s0 = DxShbinGetSampler(chunk, 0), s1 = DxShbinGetSampler(chunk, 1);
  EXPECT_EQ(0u, s0.layer);
  EXPECT_EQ(4u, s0.words);
  // Mask 0xE0 sets bits 5, 6 and 7; one mask word and three values make the 4 words above.
  EXPECT_EQ(0xE0u, DxShbinWord(s0.block, 0));
  EXPECT_EQ(1u, s1.layer);
  EXPECT_EQ(0u, s1.words);

  DxShbinShader vs = DxShbinGetShader(chunk, 0), ps = DxShbinGetShader(chunk, 1);
  EXPECT_FALSE(vs.pixel);
  EXPECT_EQ(0x101u, vs.version);
  EXPECT_EQ(s_tokenCases[0].count, vs.tokenCount);
  EXPECT_EQ(s_tokenCases[0].tokens[3], DxShbinWord(vs.tokens, 3));
  EXPECT_EQ(2u, vs.constantCount);
  EXPECT_EQ(0x00010004u, DxShbinWord(vs.constantWords, 1));
  EXPECT_TRUE(ps.pixel);
  EXPECT_EQ(0x200u, ps.version);
  // The blob the cache copies holds everything it refers to.
  EXPECT_TRUE(ps.tokens > ps.blob && ps.tokens + 4 * ps.tokenCount <= ps.blob + ps.blobBytes);

  DxShbinTechnique t = DxShbinGetTechnique(chunk, 1);
  EXPECT_STREQ("medium", t.name);
  EXPECT_EQ(1u, t.passCount);
  EXPECT_EQ(0x101u, t.vsVersion);
  EXPECT_EQ(0x200u, t.psVersion);
  DxShbinPass p = DxShbinGetPass(t, 0);
  EXPECT_EQ(5u, p.renderWords);
  // Two masks and three values fill the 5 words, so states 19, 20 and 27 in the first mask leave
  // the second one empty.
  EXPECT_EQ(1u << 19 | 1u << 20 | 1u << 27, DxShbinWord(p.renderBlock, 0));
  EXPECT_EQ(2u, p.samplerCount);
  EXPECT_EQ(1u, DxShbinWord(p.samplerList, 1));
  EXPECT_EQ(1u, p.pixelShader);
  EXPECT_EQ(0u, p.vertexShader);
  EXPECT_EQ(1u, p.coordCount);
  EXPECT_EQ(0xFFFFFFFFu, DxShbinWord(p.transformWords, 0));
  EXPECT_EQ(1u, p.flags);
}

TEST(DxShbin, PassesAgainstTheDevice) {
  for (const PassCase& c : s_passCases) {
    SCOPED_TRACE(c.name);
    DxShbinChunk chunk = Open(c.chunk, c.size);
    // Only the first pass of the first technique is looked at, so a case must put what it tests
    // there.
    DxShbinPass  pass  = DxShbinGetPass(DxShbinGetTechnique(chunk, 0), 0);
    EXPECT_STREQ(DxShbinResultName(c.result), DxShbinResultName(DxShbinCheckPass(chunk, pass, c.device)));
  }
}

TEST(DxShbin, TechniqueChoice) {
  for (const ChoiceCase& c : s_choiceCases) {
    SCOPED_TRACE(testing::Message() << c.name << " detail " << c.detail << std::hex << " vs " << c.vsVersion
                                    << " ps " << c.psVersion);
    DxShbinChunk chunk = Open(c.chunk, c.size);
    bool         bad   = !c.badName;
    EXPECT_EQ(c.technique, DxShbinChooseTechnique(chunk, c.detail, c.vsVersion, c.psVersion, &bad));
    EXPECT_EQ(c.badName, bad);
  }
}

TEST(DxShbin, SamplerBlocksWithTheAnisotropicUpgrade) {
  for (const UpgradeCase& c : s_upgradeCases) {
    SCOPED_TRACE(testing::Message() << "pass " << c.pass << " level " << c.level);
    DxShbinChunk          chunk = Open(c.chunk, c.size);
    DxShbinPass           pass  = DxShbinGetPass(DxShbinGetTechnique(chunk, 0), c.pass);
    uint32_t              room  = DxShbinSamplerArrayWords(chunk, pass);
    std::vector<uint32_t> out(room);
    uint32_t              words = DxShbinBuildSamplerArray(chunk, pass, c.level, out.data());
    // Stops here if more words are reported than there is room for, because resize would then pad
    // with zeros.
    ASSERT_LE(words, room);
    out.resize(words);
    EXPECT_EQ(std::vector<uint32_t>(c.expected, c.expected + c.words), out);
  }
}

TEST(DxShbin, AnisotropyLevel) {
  EXPECT_EQ(0u, DxShbinAnisotropyLevel(false, 0xE));
  EXPECT_EQ(16u, DxShbinAnisotropyLevel(true, 0xE));
  EXPECT_EQ(8u, DxShbinAnisotropyLevel(true, 0x6));
  EXPECT_EQ(4u, DxShbinAnisotropyLevel(true, 0x3));
  EXPECT_EQ(0u, DxShbinAnisotropyLevel(true, 0x1));
}

TEST(DxShbin, StateDefaults) {
  EXPECT_EQ(3u, DxRenderStateDefault(22));
  EXPECT_EQ(kDxNoDefault, DxRenderStateDefault(7));
  EXPECT_EQ(kDxNoDefault, DxRenderStateDefault(63));
  EXPECT_EQ(1u, DxSamplerStateDefault(10));
  EXPECT_EQ(kDxNoDefault, DxSamplerStateDefault(3));
  EXPECT_EQ(4u, DxStageStateDefault(0, 1));
  EXPECT_EQ(1u, DxStageStateDefault(3, 1));
  EXPECT_EQ(5u, DxStageStateDefault(5, 11));
  EXPECT_EQ(kDxNoDefault, DxStageStateDefault(0, 12));
}

TEST(DxShbin, PassEntryWords) {
  // Rows combine flags to pin down which wins: 0x4 over 0x8 over 0x10, then pass flag 0x1 over
  // 0x2, with material flag 0x1000 having no say.
  struct Cull {
    uint32_t material, pass, mode;
  } culls[] = {{0x4 | 0x8 | 0x10, 0x2, 3}, {0x8 | 0x10, 0x1, 2}, {0x10, 0x1, 1}, {0x1000, 0x1 | 0x2, 3},
               {0, 0x2, 2},                {0, 0x80, 1}};
  for (const Cull& c : culls)
    EXPECT_EQ(c.mode, DxShbinCullMode(c.material, c.pass)) << c.material << " " << c.pass;

  const uint32_t table[] = {7, 12};
  EXPECT_EQ(0xFFFFFFFFu, DxShbinTransformWord(0xFFFFFFFF, 2, table));
  EXPECT_EQ(12u, DxShbinTransformWord(1, 2, table));
  EXPECT_EQ(0x107u, DxShbinTransformWord(0x100, 2, table));
  // Slot 2 is the first past a table of two entries; the result is plain -1, without the 0x100
  // bit.
  EXPECT_EQ(0xFFFFFFFFu, DxShbinTransformWord(0x102, 2, table));
  EXPECT_EQ(0xFFFFFFFFu, DxShbinTransformWord(0, 0, nullptr));

  EXPECT_EQ(0x13u, DxShbinKeyBits(0x03, 0x1000));
  // 0x0FFF holds every bit below 0x1000, none of which may add 0x10.
  EXPECT_EQ(0x03u, DxShbinKeyBits(0x03, 0x0FFF));

  EXPECT_EQ(0u, DxShbinFogColor(0x80 | 0x200, 0xFF123456));
  EXPECT_EQ(0xFF7F7F7Fu, DxShbinFogColor(0x100 | 0x200, 0xFF123456));
  EXPECT_EQ(0xFFFFFFFFu, DxShbinFogColor(0x200, 0xFF123456));
  EXPECT_EQ(0xFF123456u, DxShbinFogColor(0x1 | 0x2, 0xFF123456));
}
