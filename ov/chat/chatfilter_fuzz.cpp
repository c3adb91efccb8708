// "ChatFilter.ini", the built-in lists' profile (archive file 10) and chat
// lines are untrusted: any file (the bytes before the first 0xFF, as both
// the player's file and the built-in profile) and any line (the bytes after
// it, as UTF-16 units) filter without a crash, an assertion or unbounded
// memory, and the text only shrinks to empty or keeps its length. Byte 0
// chooses the filter level.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "base/rtl/err.h"
#include "base/rtl/propctx.h"
#include "ov/chat/chatcli.h"
#include "ov/chat/ctint.h"
#include "ov/chat/testing/chat_doubles.h"
#include "ov/comm/testing/comm_doubles.h"

namespace fs = std::filesystem;

namespace {
struct Setup {
  Setup() {
    dir = fs::temp_directory_path() / ("ovchatfilter_fuzz" + std::to_string(::getpid()));
    fs::create_directories(dir);
    chat_doubles::S().userData = dir.wstring();
  }
  ~Setup() { fs::remove_all(dir); }
  fs::path dir;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup s_setup;
  if (size < 1)
    return 0;
  size_t split = 1;
  while (split < size && data[split] != 0xFF)
    ++split;
  {
    std::ofstream f(s_setup.dir / "ChatFilter.ini", std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data + 1), (std::streamsize)(split - 1));
  }
  ChatFilterForgetUserLists();
  ChatFilterLoadBuiltIn(data + 1, (uint32_t)(split - 1));
  std::vector<wchar_t> line;
  for (size_t i = split + 1; i + 1 < size; i += 2) {
    const wchar_t c = (wchar_t)(data[i] | data[i + 1] << 8);
    if (c)
      line.push_back(c);
  }
  const size_t length = line.size();
  line.push_back(0);
  ChatFilterApply(line.data(), data[0] & 3);
  size_t after = 0;
  while (line[after])
    ++after;
  ASSERT(after == 0 || after == length);
  return 0;
}
