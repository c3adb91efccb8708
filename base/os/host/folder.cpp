// Host stand-in for the program file query of the platform layer.
#include <unistd.h>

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
