// Kept apart from the other path functions: only this one needs the
// platform layer.
#include "base/rtl/err.h"
#include "base/rtl/path.h"

void PathGetProgramDir(wchar_t* dst, unsigned dstChars) {
  ASSERT(dst);
  ASSERT(dstChars);
  wchar_t file[MAX_PATH];
  PathGetProgramFile(file, MAX_PATH);
  PathGetDir(dst, file, dstChars);
}
