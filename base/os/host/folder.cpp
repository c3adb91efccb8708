// Host stand-ins for the path queries of the platform layer.
#include <unistd.h>

#include <string>
#include <vector>

#include "base/os/folder.h"
#include "base/rtl/path.h"

void PathGetProgramFile(wchar_t* dst, unsigned dstChars) {
  if (!dstChars)
    return;
  char file[4096];
  ssize_t bytes = readlink("/proc/self/exe", file, sizeof(file) - 1);
  if (bytes < 0)
    bytes = 0;
  unsigned i = 0;
  for (; i < (unsigned)bytes && i + 1 < dstChars; ++i)
    dst[i] = (wchar_t)(unsigned char)file[i];
  dst[i] = 0;
}

// A relative path is joined to the current folder; "." and ".." steps and
// repeated separators are resolved as Windows does, so one file has one name.
bool PathFromString(wchar_t* dst, const wchar_t* path, unsigned dstChars) {
  if (!dstChars)
    return false;
  // As on Windows, either separator.
  std::wstring given(path);
  for (wchar_t& ch : given)
    if (ch == L'\\')
      ch = L'/';
  std::wstring joined;
  if (given[0] != L'/') {
    char cwd[2048];
    if (!getcwd(cwd, sizeof(cwd))) {
      dst[0] = 0;
      return false;
    }
    for (const char* c = cwd; *c; ++c)
      joined += (wchar_t)(unsigned char)*c;
    joined += L'/';
  }
  joined += given;
  std::vector<std::wstring> parts;
  size_t at = 0;
  while (at <= joined.size()) {
    size_t end = joined.find(L'/', at);
    if (end == std::wstring::npos)
      end = joined.size();
    std::wstring part = joined.substr(at, end - at);
    if (part == L"..") {
      if (!parts.empty())
        parts.pop_back();
    } else if (!part.empty() && part != L".") {
      parts.push_back(part);
    }
    at = end + 1;
  }
  std::wstring full;
  for (const std::wstring& part : parts)
    full += L"/" + part;
  if (full.empty() || (!joined.empty() && joined.back() == L'/' && full != L"/"))
    full += L"/";
  if (full.size() + 1 > dstChars) {
    dst[0] = 0;
    return false;
  }
  for (size_t i = 0; i <= full.size(); ++i)
    dst[i] = full.c_str()[i];
  return true;
}
