// Host stand-ins for the path queries of the platform layer.
#include <dirent.h>
#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/os/folder.h"
#include "base/rtl/path.h"
#include "base/rtl/str.h"

namespace {
// As on Windows, either separator.
std::string Narrow(const wchar_t* path) {
  // One byte comes out per wide character, so a position found in the result also fits the wide
  // path; PathFindFiles relies on this.
  std::string s;
  for (; *path; ++path)
    s += *path == L'\\' ? '/' : (char)*path;
  return s;
}
// "?" one character, "*" any run; ASCII case ignored.
bool Match(const char* pattern, const char* name) {
  if (!*pattern)
    return !*name;
  // The star first matches nothing, then takes one more character at a time: "a*c" against "abc"
  // fails with an empty run and succeeds once the star holds "b".
  if (*pattern == '*')
    return Match(pattern + 1, name) || (*name && Match(pattern, name + 1));
  if (!*name)
    return false;
  const char a = (char)(*pattern >= 'A' && *pattern <= 'Z' ? *pattern + 32 : *pattern);
  const char b = (char)(*name >= 'A' && *name <= 'Z' ? *name + 32 : *name);
  return (*pattern == '?' || a == b) && Match(pattern + 1, name + 1);
}
}  // namespace

unsigned PathCreateDirectory(const wchar_t* path, unsigned flags) {
  std::string p = Narrow(path);
  if (flags & PATH_CREATE_FILE) {
    // "a/b/c.txt" leaves "a/b". A bare file name leaves an empty path, which counts as an existing
    // folder below.
    const size_t slash = p.rfind('/');
    p = slash == std::string::npos ? std::string() : p.substr(0, slash);
  }
  // Trailing separators go, or the parent loop would take the folder itself for a parent; a lone
  // "/" stays.
  while (p.size() > 1 && p.back() == '/')
    p.pop_back();
  struct stat st;
  if (p.empty())
    return 0;
  if (stat(p.c_str(), &st) == 0)
    return S_ISDIR(st.st_mode) ? ((flags & PATH_CREATE_REPORT_SOME) ? 4 : 0) : 3;
  if (flags & PATH_CREATE_PARENTS) {
    // Starting at 1 skips the root: "/a/b/c" tries "/a" and "/a/b" and leaves the last folder to
    // the mkdir below. A parent that cannot be made gives 1, even when access is denied.
    for (size_t at = p.find('/', 1); at != std::string::npos; at = p.find('/', at + 1)) {
      const std::string parent = p.substr(0, at);
      if (stat(parent.c_str(), &st) != 0 && mkdir(parent.c_str(), 0755) != 0)
        return 1;
    }
  }
  if (mkdir(p.c_str(), 0755) != 0)
    return errno == EACCES ? 2 : 1;
  return 0;
}

void PathFindFiles(CArray<PathFoundFile>* result, const wchar_t* pattern, uint32_t flags) {
  const std::string p     = Narrow(pattern);
  const size_t      slash = p.rfind('/');
  // For a pattern directly under the root the slash is at 0, so one character is kept to open "/"
  // and not an empty name.
  const std::string dir   = slash == std::string::npos ? std::string(".") : p.substr(0, slash ? slash : 1);
  const std::string glob  = slash == std::string::npos ? p : p.substr(slash + 1);
  const size_t      keep  = slash == std::string::npos ? 0 : slash + 1;  // the pattern's folder as given
  DIR*              d     = opendir(dir.c_str());
  if (!d)
    return;
  while (const dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == ".." || !Match(glob.c_str(), name.c_str()))
      continue;
    struct stat st;
    // stat follows links, so a dangling link or an entry deleted since readdir is skipped.
    if (stat((dir + "/" + name).c_str(), &st) != 0)
      continue;
    const uint32_t kind = S_ISDIR(st.st_mode) ? PATH_FIND_FOLDERS : PATH_FIND_FILES;
    // Checked before NewZero, so that a path too long for the record, terminator included, adds no
    // partly filled entry.
    if (!(flags & kind) || keep + name.size() + 1 > MAX_PATH)
      continue;
    PathFoundFile* f = result->NewZero();
    f->kind          = kind;
    f->size          = (uint64_t)st.st_size;
    // Seconds since 1970 are moved to the 1601 epoch and scaled to 100-ns units; time 0 becomes
    // 116444736000000000.
    f->lastWrite     = ((uint64_t)st.st_mtime + 11644473600ull) * 10000000ull;
    unsigned i       = 0;
    // The folder part is copied from the caller's pattern, so its backslashes survive.
    for (; i < keep; ++i)
      f->path[i] = pattern[i];
    for (char c : name)
      f->path[i++] = (wchar_t)(unsigned char)c;
    f->path[i] = 0;
  }
  closedir(d);
}

void PathGetProgramFile(wchar_t* dst, unsigned dstChars) {
  if (!dstChars)
    return;
  char file[4096];
  // readlink writes no terminator, so the copy below goes by the returned count; a failure leaves
  // an empty string.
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
  // Splits at each separator: "/a/../b//c" yields "b" and "c". The bound includes the size itself,
  // and the step past the end stops the loop.
  while (at <= joined.size()) {
    size_t end = joined.find(L'/', at);
    if (end == std::wstring::npos)
      end = joined.size();
    std::wstring part = joined.substr(at, end - at);
    if (part == L"..") {
      // A ".." at the root has nothing to remove and is dropped.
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
  // An empty result is the root. A trailing separator in the input is kept, so "/x/" stays "/x/".
  if (full.empty() || (!joined.empty() && joined.back() == L'/' && full != L"/"))
    full += L"/";
  if (full.size() + 1 > dstChars) {
    dst[0] = 0;
    return false;
  }
  // The input was copied on entry, so dst may be the same buffer as path; the loop also copies the
  // terminator.
  for (size_t i = 0; i <= full.size(); ++i)
    dst[i] = full.c_str()[i];
  return true;
}
