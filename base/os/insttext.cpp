// Command lines and names of self-patching and installation.
#include "base/os/install.h"

#include "base/rtl/path.h"
#include "base/rtl/str.h"

// Splits the arguments off a command line as a pointer into that same string, leading blank
// included, so that OsPatchCommandLine can append them to a quoted program path without a
// separator of its own, and tells a temporary copy by its extension.
const wchar_t* OsCommandLineArguments(const wchar_t* commandLine) {
  const wchar_t* at = commandLine;
  if (*at == L'"') {
    ++at;
    while (*at && *at != L'"')
      ++at;
    if (*at)
      ++at;
  }
  while (*at && *at != L' ' && *at != L'\t')
    ++at;
  return at;
}

bool OsPatchCommandLine(wchar_t* dest, unsigned chars, const wchar_t* application, const wchar_t* arguments,
                        bool imageFlag) {
  const wchar_t* image = imageFlag ? L" -image" : L"";
  // Two quotes and the terminator count too: a 10-character path with no arguments and the flag
  // needs 2 + 10 + 7 + 1 = 20.
  size_t needed = 2 + (size_t)StrLen(application) + StrLen(arguments) + StrLen(image) + 1;
  if (!chars || needed > chars) {
    if (chars)
      dest[0] = 0;
    return false;
  }
  StrCopy(dest, L"\"", chars);
  StrCat(dest, application, chars);
  StrCat(dest, L"\"", chars);
  StrCat(dest, arguments, chars);
  StrCat(dest, image, chars);
  return true;
}

bool OsPatchIsTemporaryCopy(const wchar_t* path) {
  const wchar_t* ext = PathFindExtension(path);
  static const wchar_t kExe[] = L".exe";
  // Five characters take in the terminator, so ".exe2" differs at index 4.
  for (unsigned i = 0; i < 5; ++i) {
    wchar_t c = ext[i];
    if (c >= L'A' && c <= L'Z')
      c = (wchar_t)(c - L'A' + L'a');
    if (c != kExe[i])
      return true;
  }
  return false;
}
