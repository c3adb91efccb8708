// Sound scripts: random bytes as a script file, and random code and string
// chunks built from them, run for many runs on the silent device. No
// sanitizer report, and the contexts, children and variables stay within
// their bounds.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "engine/sound/sndmusic.h"
#include "engine/sound/sndscript.h"

namespace {

void RunAll(const uint8_t* data, size_t size) {
  CSndScriptCode* code = SndScriptCodeCreate(L"fuzz\\script.sndscr", data, size);
  if (!code)
    return;
  const float        origin[3] = {0, 0, 0};
  CSndScriptContext* c = SndScriptContextCreate(code, origin, 0, size ? data[0] << 24 : 0, 0);
  for (int run = 0; run < 64; ++run) {
    SndScriptRun(c);
    SndScriptState s = SndScriptGetState(c);
    ASSERT(s.children <= SND_SCRIPT_MAX_CHILDREN);
    ASSERT(s.vars <= SND_SCRIPT_MAX_VARS);
    ASSERT(s.stackCount <= 32);
    SndUpdate();
  }
  SndScriptContextDelete(c);
  SndScriptCodeRelease(code);
  ASSERT(SndScriptContextCount() == 0);
}

void Put32(std::vector<uint8_t>* out, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    out->push_back((uint8_t)(v >> (8 * i)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool s_started = [] {
    // Script strings may name archive files: an empty archive of the run's
    // own answers them.
    std::remove("sndscript_fuzz.dat");
    FileSetDefaultArchive(ArchiveFileOpen(L"sndscript_fuzz.dat", FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr));
    SndSetSystem(SND_SYSTEM_SILENT);
    SndInit(1);
    // The decode thread must stop before the program's statics go.
    std::atexit([] { SndShutdown(); });
    return true;
  }();
  (void)s_started;
  RunAll(data, size);
  // The bytes as code and strings: the first byte splits them.
  size_t               split = size ? (data[0] * size) / 256 : 0;
  std::vector<uint8_t> file = {'f', 'f', 'w', 't', 8};
  Put32(&file, 1);
  Put32(&file, (uint32_t)split);
  file.insert(file.end(), data, data + split);
  Put32(&file, 2);
  Put32(&file, (uint32_t)(size - split));
  file.insert(file.end(), data + split, data + size);
  RunAll(file.data(), file.size());
  SndMusicDeleteAll();
  return 0;
}
