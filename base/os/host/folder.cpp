// Host stand-ins for the path queries of the platform layer.
#include <unistd.h>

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

// An absolute path stays as it is; a relative one is joined to the current
// folder. "." and ".." are left for the host's own file functions to resolve.
bool PathFromString(wchar_t* dst, const wchar_t* path, unsigned dstChars) {
  if (!dstChars)
    return false;
  wchar_t full[4096];
  unsigned n = 0;
  if (path[0] != L'/') {
    char cwd[2048];
    if (!getcwd(cwd, sizeof(cwd))) {
      dst[0] = 0;
      return false;
    }
    for (const char* c = cwd; *c && n + 2 < 4096; ++c)
      full[n++] = (wchar_t)(unsigned char)*c;
    if (n && full[n - 1] != L'/')
      full[n++] = L'/';
  }
  for (const wchar_t* p = path; *p; ++p) {
    if (n + 1 >= 4096) {
      dst[0] = 0;
      return false;
    }
    full[n++] = *p;
  }
  full[n] = 0;
  if (n + 1 > dstChars) {
    dst[0] = 0;
    return false;
  }
  for (unsigned i = 0; i <= n; ++i)
    dst[i] = full[i];
  return true;
}
