// String-file bytes: the records are checked, stored and decoded.
#include "engine/text/textfuzz.h"

namespace {
// Stores fuzz bytes as the records of a string file, then decodes ids 0 to 15, the odd ones with a
// key made from the first byte, and cancels each decode.
void Ignore(uintptr_t, const wchar_t*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TextFuzzContext fuzz(false);
  static const wchar_t* const kNames[] = {L"fuzz_absent.str"};
  TextSetDownloadFunc(nullptr, 16);
  TextSetLanguageFiles(0, 1, kNames);
  // The byte is repeated through all eight: 0x12 gives 0x1212121212121212.
  uint64_t key = size ? data[0] * 0x0101010101010101ull : 0;
  TextStoreFileRecords(TextGetContext(), 0, 0, 16, data, (uint32_t)(size > 0xFFFFF ? 0xFFFFF : size));
  for (uint32_t id = 0; id < 16; ++id) {
    CArray<wchar_t> coded;
    TextAppendValue(&coded, id);
    if (id & 1)
      TextAppendValue(&coded, key | 0x8000000000000000ull);
    coded.Add((wchar_t)TERM_FINAL);
    TextDecode(coded.Ptr(), Ignore, id);
    TextDecodeCancel(Ignore, id);
  }
  return 0;
}
