// Reads the clipboard's Unicode text and writes it, as UTF-16, to the file
// named on the command line. Exit code 0 when text was read.
#include <windows.h>

#include <cstdio>
#include <cwchar>

#include "base/rtl/array.h"
#include "base/services/clipboard.h"

int main(int argc, char** argv) {
  if (argc < 2)
    return 2;
  CArray<wchar_t> text;
  const wchar_t* t = ClipboardGetText(4096, &text);
  FILE* f = fopen(argv[1], "wb");
  if (!f)
    return 3;
  fwrite(t, sizeof(wchar_t), wcslen(t), f);
  fclose(f);
  return t[0] ? 0 : 1;
}
