// The book reader's part not built yet: the sound on the controlled agent
// plays nothing, logged once.
#include "base/rtl/log.h"
#include "ov/ui/game/book/bookint.h"

void BookPlayAgentSound(uint32_t) {
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(1, "Book: the sound on the controlled agent not built");
  }
}
