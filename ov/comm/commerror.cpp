// The text ids of the servers' result codes: the chat-command results and
// the friend list's refused requests show them.
#include "ov/comm/commcli.h"

uint32_t CommCliGetErrorText(uint32_t code) {
  static const struct {
    uint32_t code, textId;
  } kTexts[] = {{2, 1646},  {23, 501},  {28, 715},  {31, 1275},  {36, 499},  {37, 500},   {44, 1268},
                {52, 1922}, {53, 1920}, {54, 1921}, {55, 1918},  {65, 1924}, {91, 502},   {117, 1919},
                {118, 1646}, {123, 1294}, {231, 83574}};
  for (const auto& t : kTexts)
    if (t.code == code)
      return t.textId;
  return 0;
}
