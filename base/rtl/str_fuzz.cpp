// Untrusted text through the string and path functions: UTF-8 from the
// network, numbers and tokens from files and the command line, paths.
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/rtl/path.h"
#include "base/rtl/str.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first byte picks an output size; the rest is the text.
  unsigned outChars = size ? 1 + data[0] % 64 : 1;
  std::vector<char> narrow(data + (size ? 1 : 0), data + size);
  narrow.push_back(0);

  std::vector<wchar_t> wide(narrow.size() + 1);
  unsigned n = StrFromUtf8(wide.data(), narrow.data(), (unsigned)wide.size());
  if (n >= wide.size() || wide[n])
    __builtin_trap();
  std::vector<wchar_t> small(outChars);
  StrFromUtf8(small.data(), narrow.data(), outChars);

  // Back to UTF-8 and again: a round trip of what came out must be stable.
  std::vector<char> utf8(StrUtf8Bytes(wide.data()));
  unsigned bytes = StrToUtf8(utf8.data(), wide.data(), (unsigned)utf8.size());
  if (bytes + 1 != utf8.size())
    __builtin_trap();
  std::vector<wchar_t> again(wide.size());
  StrFromUtf8(again.data(), utf8.data(), (unsigned)again.size());
  if (StrCmp(again.data(), wide.data()))
    __builtin_trap();

  const wchar_t* end;
  StrToInt(wide.data(), &end, 0);
  StrToUnsigned(wide.data(), &end, 16);
  StrToFloat(wide.data(), &end);
  StrToIntA(narrow.data(), nullptr, 0);
  StrHash(wide.data());
  StrHashExactA(narrow.data());

  const wchar_t* cursor = wide.data();
  while (true) {
    CArray<wchar_t> token;
    if (!StrTokenize(&cursor, &token, L" \t\",;"))
      break;
  }
  cursor = wide.data();
  while (StrTokenizeBuffer(&cursor, small.data(), outChars, L" \""))
    ;

  // Paths longer than MAX_PATH are not expected from callers; cut them.
  wchar_t path[MAX_PATH];
  StrCopy(path, wide.data(), MAX_PATH);
  wchar_t drive[PATH_PART_CHARS], dir[PATH_PART_CHARS], fname[PATH_PART_CHARS], ext[PATH_PART_CHARS];
  PathSplit(path, drive, dir, fname, ext);
  wchar_t out[MAX_PATH];
  PathGetDir(small.data(), path, outChars);
  PathAddExtension(out, path, L".x", MAX_PATH);
  PathFindExtension(path);
  PathIsRelative(path);
  const wchar_t* half = path + StrLen(path) / 2;
  wchar_t first[MAX_PATH];
  StrCopy(first, path, (unsigned)(half - path) + 1);
  PathMakeRelative(small.data(), 0, first, 0, half, outChars);
  PathMakeRelative(out, PATH_REL_FOLDER, half, 0, first, MAX_PATH);

  // The narrow text as a format is not something callers do; as an argument it is.
  char formatted[80];
  StrPrintfA(formatted, outChars, "%s|%S|%.5s", narrow.data(), wide.data(), narrow.data());
  CArray<wchar_t> grown;
  StrAppendf(&grown, L"%S%s", narrow.data(), wide.data());
  return 0;
}
