// Line breaking of the launcher windows' text.
#include "base/os/window.h"

unsigned OsWrapLine(const char* text, bool wrap, bool spaceBreaks, COsTextMeasure* measure, const char** rest) {
  unsigned length = 0;
  while (text[length] && text[length] != '\n')
    ++length;
  unsigned cut = length;
  if (wrap && length) {
    unsigned fit = measure->Fit(text, length);
    if (fit < length) {
      // The last character boundary within what fits, but one whole
      // character at least, or callers would never get past this line.
      unsigned boundary = 0, first = 0;
      for (unsigned at = 0; at < length;) {
        unsigned size = measure->IsLead((unsigned char)text[at]) && at + 1 < length ? 2 : 1;
        if (!first)
          first = size;
        if (at + size > fit)
          break;
        at += size;
        boundary = at;
      }
      cut = boundary ? boundary : first;
      if (spaceBreaks && cut > 2 && text[cut] != ' ') {
        for (unsigned at = cut - 1; at > 0; --at) {
          if (text[at] == ' ') {
            cut = at + 1;
            break;
          }
        }
      }
    }
  }
  if (rest) {
    const char* next = text + cut;
    while (*next == ' ')
      ++next;
    if (*next == '\n')
      ++next;
    *rest = next;
  }
  return cut;
}
