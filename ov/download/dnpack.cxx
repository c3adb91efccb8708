// Compresses standard input with the archive's coder onto standard output:
// the pictures' packer for gen_pictures.py (host tree only).
#include <cstdio>
#include <vector>

#include "base/compress/cmp.h"

int main() {
  std::vector<unsigned char> in;
  unsigned char buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof(buffer), stdin)) > 0)
    in.insert(in.end(), buffer, buffer + n);
  std::vector<unsigned char> out(in.size() + 16);
  uint32_t bytes = 0;
  CmpCompress(out.data(), &bytes, in.data(), (uint32_t)in.size(), nullptr, 0, 0);
  fwrite(out.data(), 1, bytes, stdout);
  return 0;
}
