// The water's shading programs: the generator's tokens equal what Wine's
// D3DXAssembleShader makes of the same source text (comments aside).
#include <gtest/gtest.h>
#include <windows.h>
#include <d3dx9shader.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Compares only what the program executes: word 0, the version token, is kept whatever its value,
// and n counts 32-bit words, not bytes.
std::vector<uint32_t> StripComments(const uint32_t* w, size_t n) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < n; ++i) {
    if (i && (w[i] & 0xFFFF) == 0xFFFE) {  // a comment and its words
      // The upper half holds the comment's length in words: 0x0002FFFE at i = 5 moves i to 7, and
      // the loop's own step lands on 8, the first word after it.
      i += w[i] >> 16;
      continue;
    }
    out.push_back(w[i]);
  }
  return out;
}

TEST(WorldViewWater, ProgramTokensEqualD3dxAssembleShader) {
  HMODULE d3dx = LoadLibraryW(L"d3dx9_43.dll");
  ASSERT_TRUE(d3dx) << "no d3dx9_43.dll";
  // decltype borrows only the signature from the header, so nothing here links against the import
  // library.
  auto assemble = reinterpret_cast<decltype(&D3DXAssembleShader)>(GetProcAddress(d3dx, "D3DXAssembleShader"));
  ASSERT_TRUE(assemble);
  for (const char* name : {"kMapWaterVertexA", "kMapWaterVertexB", "kMapWaterPixelA", "kMapWaterPixelB"}) {
    const std::string base = std::string(OV_WATERPROG_DIR "/") + name;
    std::ifstream     a(base + ".asm", std::ios::binary), t(base + ".tok", std::ios::binary);
    const std::string source((std::istreambuf_iterator<char>(a)), {});
    const std::string tokens((std::istreambuf_iterator<char>(t)), {});
    // A file that cannot be opened also reads as empty, so this catches missing files too.
    ASSERT_FALSE(source.empty()) << name;
    ASSERT_FALSE(tokens.empty()) << name;
    ID3DXBuffer* shader = nullptr;
    ID3DXBuffer* errors = nullptr;
    HRESULT      hr     = assemble(source.data(), (UINT)source.size(), nullptr, nullptr, 0, &shader, &errors);
    ASSERT_TRUE(SUCCEEDED(hr) && shader)
        << name << ": " << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
    const std::vector<uint32_t> theirs =
        StripComments(static_cast<const uint32_t*>(shader->GetBufferPointer()), shader->GetBufferSize() / 4);
    const std::vector<uint32_t> ours =
        StripComments(reinterpret_cast<const uint32_t*>(tokens.data()), tokens.size() / 4);
    // A mismatch is recorded and the loop goes on to the remaining programs.
    EXPECT_EQ(theirs, ours) << name;
    shader->Release();
    if (errors)
      errors->Release();
  }
  // Must follow the Release calls, whose code lives in this DLL.
  FreeLibrary(d3dx);
}

}  // namespace
