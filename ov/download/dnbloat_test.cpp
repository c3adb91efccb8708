/*
 * Tests type detection and DnBloatFile with scripted converters in place of the real ones, so that
 * just the dispatch, the state handling and the error reports are at work. The fixture installs
 * the doubles and a log sink before each test and removes both afterwards. Tests steer the doubles
 * through file-level variables and read calls, aborts and log lines back from them. SetUp resets
 * these, but a test that runs several cases must clear what it reuses.
 */
#include "ov/download/dnbloat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/rtl/log.h"

namespace {

std::vector<std::wstring> s_log;
void Sink(int, const wchar_t* text) { s_log.push_back(text); }

// The type sits in byte 4, right after the four letters; three zero bytes pad the header to eight.
std::vector<uint8_t> Riff(uint8_t type) { return {'f', 'f', 'w', 't', type, 0, 0, 0}; }
// The fifth byte, 9, lies past the magic, so a test can alter it and still have the same file
// type.
std::vector<uint8_t> Magic(const char* word) { return {(uint8_t)word[0], (uint8_t)word[1], (uint8_t)word[2], (uint8_t)word[3], 9}; }

// Converter doubles: the texture and terrain outputs are scripted, the model
// takes `s_modelSteps` calls.
std::vector<uint8_t> s_output;
int s_modelSteps, s_modelCalls, s_aborts;
bool s_mapOk;
uint32_t s_mapFile;

// Returns 1 with a null state, which DnBloatFile must take as finished: it goes by the state and
// not by the number.
int Texture(uint32_t, const void*, CArray<uint8_t>* out, void** state) {
  if (state)
    *state = nullptr;
  out->SetCount(0);
  out->Add((uint32_t)s_output.size(), s_output.data());
  return 1;
}
bool Map(uint32_t fileId, uint32_t, const void*) {
  s_mapFile = fileId;
  return s_mapOk;
}
bool Terrain(uint32_t, const void*, CArray<uint8_t>* out) {
  out->Add((uint32_t)s_output.size(), s_output.data());
  return false;  // not relied on
}
bool Model(uint32_t, uint32_t, const void*, void** state) {
  ++s_modelCalls;
  // The counter's address serves as a non-null token that owns no memory. With three steps, calls
  // 1 and 2 leave it set and call 3 clears it.
  if (state)
    *state = s_modelCalls < s_modelSteps ? (void*)&s_modelCalls : nullptr;
  return true;
}
void Abort(void** state) {
  ++s_aborts;
  *state = nullptr;
}
const DnBloatConverters kDoubles = {Texture, Abort, Map, Terrain, Model, Abort};

class DnBloat : public testing::Test {
 protected:
  // s_modelSteps = 1 makes a model finish on its first call unless a test raises it.
  void SetUp() override {
    s_log.clear();
    s_output.clear();
    s_modelSteps = 1;
    s_modelCalls = s_aborts = 0;
    s_mapOk = true;
    DnBloatSetConverters(&kDoubles);
    LogSinkRegister(Sink);
  }
  void TearDown() override {
    LogSinkUnregister(Sink);
    DnBloatSetConverters(nullptr);
  }
  bool Mismatch() {
    for (const auto& line : s_log)
      if (line.find(L"Bloating mismatch") != std::wstring::npos)
        return true;
    return false;
  }
};

TEST_F(DnBloat, TypesAndClasses) {
  struct Case {
    std::vector<uint8_t> data;
    uint32_t type;
  } cases[] = {
      {{}, DN_FILE_PLAIN},
      {{'A', 'T', 'E'}, DN_FILE_PLAIN},  // fewer than 4 bytes
      {Magic("ATEX"), DN_FILE_TEXTURE},
      {{'A', 'T', 'E', 'X'}, DN_FILE_TEXTURE},
      {Magic("ATTX"), DN_FILE_TERRAIN},
      {Magic("ATEx"), DN_FILE_PLAIN},
      {Riff(1), DN_FILE_SERVER_MAP},
      {Riff(2), DN_FILE_MODEL},
      {Riff(3), DN_FILE_MAP},
      {Riff(4), DN_FILE_INVALID},
      {Riff(5), DN_FILE_MODEL_B},
      {Riff(6), DN_FILE_INVALID},
      {Riff(7), DN_FILE_INVALID},
      {Riff(8), DN_FILE_DATA},
      {Riff(9), DN_FILE_PLAIN},  // no container: "ffwt" is no known magic
      {{'f', 'f', 'w', 't'}, DN_FILE_PLAIN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.data));
    // Empty data goes in as null, which covers the null check as well as the length check.
    EXPECT_EQ(c.type, DnBloatGetFileType((uint32_t)c.data.size(), c.data.empty() ? nullptr : c.data.data()));
    EXPECT_EQ(c.type == DN_FILE_MAP ? 3u : 0u,
              DnBloatGetClass((uint32_t)c.data.size(), c.data.empty() ? nullptr : c.data.data()));
  }
}

TEST_F(DnBloat, ServerMapsAndUnknownContainersAreCorruptNotFatal) {
  for (uint8_t type : {1, 4, 6, 7}) {
    std::vector<uint8_t> data = Riff(type);
    CArray<uint8_t> out;
    bool error = false;
    EXPECT_TRUE(DnBloatFile(0x77, (uint32_t)data.size(), data.data(), &error, &out, nullptr));
    EXPECT_TRUE(error) << int(type);
    EXPECT_EQ(0u, out.Count());
  }
  // One line for each of the four refused types; the doubles log nothing themselves.
  EXPECT_EQ(4u, s_log.size());
  // Through the file client's expander: 2, the data is corrupt.
  std::vector<uint8_t> data = Riff(6);
  CArray<uint8_t> out;
  // No slot and incremental false: a refused type is settled in a single call.
  EXPECT_EQ(2u, DnBloatGetExpander()->expand(1, 2, data.data(), (uint32_t)data.size(), nullptr, false, &out));
}

// Received are the five bytes A, T, E, X, 9. Output warns when it is shorter or differs within
// those five; extra bytes behind them are accepted.
TEST_F(DnBloat, TextureOutputChecksAgainstTheReceivedBytes) {
  std::vector<uint8_t> data = Magic("ATEX");
  struct Case {
    std::vector<uint8_t> output;
    bool warns;
  } cases[] = {
      {data, false},
      {{'A', 'T', 'E', 'X', 9, 1, 2}, false},  // longer, begins with them
      {{'A', 'T', 'E', 'X', 8}, true},
      {{'A', 'T', 'E', 'X'}, true},  // shorter
  };
  for (const Case& c : cases) {
    s_log.clear();
    s_output = c.output;
    CArray<uint8_t> out;
    // Starts as true to prove that DnBloatFile clears it; a mismatch alone must not set it again.
    bool error = true;
    EXPECT_TRUE(DnBloatFile(0x10, (uint32_t)data.size(), data.data(), &error, &out, nullptr));
    EXPECT_FALSE(error);
    EXPECT_EQ(c.output.size(), out.Count());
    EXPECT_EQ(c.warns, Mismatch()) << testing::PrintToString(c.output);
  }
}

// The map double leaves the output empty, so success and failure show in the error flag alone, and
// the same array can then serve the terrain case.
TEST_F(DnBloat, MapsWriteThemselvesAndReportFailure) {
  std::vector<uint8_t> data = Riff(3);
  CArray<uint8_t> out;
  bool error = true;
  EXPECT_TRUE(DnBloatFile(0x99, (uint32_t)data.size(), data.data(), &error, &out, nullptr));
  EXPECT_FALSE(error);
  EXPECT_EQ(0x99u, s_mapFile);
  s_mapOk = false;
  EXPECT_TRUE(DnBloatFile(0x99, (uint32_t)data.size(), data.data(), &error, &out, nullptr));
  EXPECT_TRUE(error);
  // Terrain: the result is not relied on.
  data = Magic("ATTX");
  s_output = data;
  EXPECT_TRUE(DnBloatFile(0x98, (uint32_t)data.size(), data.data(), &error, &out, nullptr));
  // The terrain double returns false, yet the file counts as expanded and its output is kept.
  EXPECT_FALSE(error);
  EXPECT_EQ(data.size(), out.Count());
}

// Three steps give 1, 1 and 0. The slot stays set between the calls and is null after the last.
TEST_F(DnBloat, IncrementalModelKeepsItsStateUntilFinished) {
  std::vector<uint8_t> data = Riff(5);
  const FileCliExpander* e = DnBloatGetExpander();
  s_modelSteps = 3;
  void* state = nullptr;
  CArray<uint8_t> out;
  EXPECT_EQ(1u, e->expand(5, 5, data.data(), (uint32_t)data.size(), &state, true, &out));
  EXPECT_NE(nullptr, state);
  EXPECT_EQ(1u, e->expand(5, 5, data.data(), (uint32_t)data.size(), &state, true, &out));
  EXPECT_EQ(0u, e->expand(5, 5, data.data(), (uint32_t)data.size(), &state, true, &out));
  EXPECT_EQ(nullptr, state);
  EXPECT_EQ(3, s_modelCalls);
  // On the finishing call the inner state is already null, so the wrapper is freed without calling
  // the converter's abort.
  EXPECT_EQ(0, s_aborts);
  // An unfinished expansion that is given up frees the converter's state.
  s_modelCalls = 0;
  // With the counter back at 0 this is step 1 of 3 again, which leaves a state to give up.
  EXPECT_EQ(1u, e->expand(5, 5, data.data(), (uint32_t)data.size(), &state, true, &out));
  e->freeState(state);
  EXPECT_EQ(1, s_aborts);
}

}  // namespace
