// The "Error Logs" lines of a report: the log's kept messages, oldest first.
// Empty texts and any text equal to one of the last four written are left
// out, so that a message repeated in a loop does not fill the report.
#include <cstring>

#include "base/os/codepage.h"
#include "base/rtl/log.h"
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
    size_t bytes = strnlen(text, sizeof(m_texts[m_next]) - 1);
    memcpy(m_texts[m_next], text, bytes);
    m_texts[m_next][bytes] = 0;
    m_next = (m_next + 1) % 4;
  }

 private:
  char m_texts[4][LOG_MAX_CHARS * 3] = {};
  unsigned m_next = 0;
};

// Reports run one at a time: fixed storage, no heap on the crash path.
RecentTexts s_recent;
char s_narrow[LOG_MAX_CHARS * 3];

}  // namespace

void ErrAppendLogMessages(ErrLogLineProc proc, void* param) {
  s_recent = RecentTexts();
  LogQueue* queue = LogQueueCreate(LOG_QUEUE_FROM_OLDEST);
  if (!queue)
    return;
  int severity;
  while (const wchar_t* text = LogQueueRead(queue, &severity)) {
    OsStrToNarrow(s_narrow, text, sizeof(s_narrow));
    // The ring starts with empty texts, but four written texts push them
    // out: an empty text is tested for itself.
    if (!s_narrow[0] || s_recent.Seen(s_narrow))
      continue;
    proc(param, severity, s_narrow);
    s_recent.Add(s_narrow);
  }
  LogQueueDestroy(queue);
}
