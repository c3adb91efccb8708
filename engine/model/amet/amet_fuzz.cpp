// The effects file loader on any file: accepted only with the whole header
// sound, the bytes appended to the buffer either way; an accepted file then
// goes through the table's checks.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/model/amet/amet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (FILE* f = fopen("amet_fuzz.amet", "wb")) {
    if (size)
      fwrite(data, 1, size, f);
    fclose(f);
  }
  // A filled buffer on odd first bytes: the header is read at its start.
  std::vector<uint8_t> buffer;
  if (size && (data[0] & 1))
    buffer.assign(data, data + size / 2);
  size_t         before = buffer.size();
  const uint8_t* out    = reinterpret_cast<const uint8_t*>(&buffer);
  bool           ok     = AmetLoad(L"amet_fuzz.amet", &buffer, &out);
  if (buffer.size() != before + size)
    abort();
  if (ok != (out != nullptr) || (ok && out != buffer.data()))
    abort();
  uint32_t words[3];
  if (ok) {
    if (buffer.size() < AMET_HEADER_BYTES)
      abort();
    memcpy(words, buffer.data(), sizeof words);
    if (words[0] != AMET_MAGIC || words[1] != AMET_VERSION || words[2] >= buffer.size())
      abort();
    AmetTable table;
    const char* why = nullptr;
    table.Load(buffer, &why);
  }
  return 0;
}
