// Names, addresses and chat lines are typed by players: every validator and
// the filter take any text without a crash. Byte 0 chooses the mode, the
// territory and the flags; the rest is UTF-16 text.
#include "net/gamelib/gamelib.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!size)
    return 0;
  uint8_t ctl = data[0];
  std::vector<wchar_t> text;
  for (size_t i = 1; i + 1 < size; i += 2)
    text.push_back((wchar_t)(data[i] | data[i + 1] << 8));
  text.push_back(0);
  uint32_t capacity = (uint32_t)text.size() - (ctl & 0x80 ? 1 : 0);  // sometimes without the terminator
  std::vector<wchar_t> out(text.size() + 1);
  uint32_t flags;
  int32_t vacant;
  uint32_t mode = ctl % NAME_MODES;
  GmNameValidate(out.data(), text.data(), capacity, mode, &flags, &vacant);
  GmNameValidate1(out.data(), text.data(), capacity, mode, &flags, &vacant);
  GmNameValidate2(out.data(), text.data(), capacity, mode, &flags, &vacant);
  GmNameValidateEmail(out.data(), text.data(), capacity, ctl & 6);
  GmChatTextValidate(out.data(), text.data(), capacity, (ctl >> 3) & 7, ctl & 0x40, &flags);
  std::vector<wchar_t> copy = text;
  GmNameNormalize(copy.data());
  copy = text;
  ChatFilterWords(copy.data(), (ctl >> 4) & 3);
  return 0;
}
