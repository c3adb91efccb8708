/*
 * Holds decode requests back until a test lets them finish: TextDecode only queues,
 * TextDecodeCancel drops matching entries, and CompleteAll decodes the queue and runs each
 * callback in the order of asking.
 */
#include <vector>

#include "base/rtl/err.h"
#include "engine/frame/testing/doubles.h"

namespace {

struct PendingDecode {
  std::wstring         coded;
  TextDecodeResultFunc func;
  uintptr_t            context;
};

std::vector<PendingDecode> s_pending;

}  // namespace

void TextDecode(const wchar_t* codedString, TextDecodeResultFunc resultFunc, uintptr_t context) {
  ASSERTMSG(codedString, "codedString");
  ASSERTMSG((codedString[0] & ~WORD_BIT_MORE) >= WORD_VALUE_BASE,
            "(codedString[0] & ~WORD_BIT_MORE) >= WORD_VALUE_BASE");
  ASSERTMSG(resultFunc, "resultFunc");
  s_pending.push_back(PendingDecode{codedString, resultFunc, context});
}

void TextDecodeCancel(TextDecodeResultFunc resultFunc, uintptr_t context) {
  // Runs backwards, so an erase shifts only entries already looked at.
  for (size_t i = s_pending.size(); i--;)
    if (s_pending[i].func == resultFunc && s_pending[i].context == context)
      s_pending.erase(s_pending.begin() + (ptrdiff_t)i);
}

namespace TextDouble {

unsigned Pending() { return (unsigned)s_pending.size(); }

void CompleteAll() {
  std::vector<PendingDecode> batch;
  // Swapped out first, so a request made inside a callback waits for the next CompleteAll.
  batch.swap(s_pending);
  for (const PendingDecode& p : batch) {
    std::wstring text;
    for (wchar_t ch : p.coded)
      text.push_back((wchar_t)((ch & ~WORD_BIT_MORE) - WORD_VALUE_BASE));
    p.func(p.context, text.c_str());
  }
}

void Reset() { s_pending.clear(); }

}  // namespace TextDouble
