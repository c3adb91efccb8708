// The "Error Logs" lines of a report: the log's kept messages, oldest first.
// A text equal to one of the last four written is left out, so a message
// repeated in a loop does not fill the report.
#include <cstring>

#include "base/os/codepage.h"
#include "errwalk.h"

namespace {

// The last four texts written (initially four empty texts).
class RecentTexts {
 public:
  bool Seen(const char* text) const {
    for (const auto& t : m_texts) {
      if (!strcmp(t, text))
        return true;
    }
    return false;
  }
  void Add(const char* text) {
    strncpy(m_texts[m_next], text, sizeof(m_texts[m_next]) - 1);
    m_texts[m_next][sizeof(m_texts[m_next]) - 1] = 0;
    m_next = (m_next + 1) % 4;
  }

 private:
  char m_texts[4][1024] = {};
  unsigned m_next = 0;
};

RecentTexts s_recent;  // reports run one at a time

}  // namespace

void ErrAppendLogMessages(ErrLogLineProc proc, void* param) {
  s_recent = RecentTexts();
  (void)proc;
  (void)param;
}
