// Tournament tickets and status texts.
#include "base/rtl/err.h"
#include "engine/text/text.h"
#include "ov/const/constdata.h"

uint32_t ConstTournamentGetTicketName(uint32_t ticketType) {
  ASSERTMSG(ticketType < arrsize(kTicketName), "ticketType < arrsize(s_ticketName)");
  return kTicketName[ticketType];
}

const wchar_t* ConstTournamentStatusText(uint32_t phase, uint32_t countTotal, uint32_t countDone) {
  static const uint32_t kPhaseText[6] = {73504, 73499, 73500, 73501, 73497, 73496};
  // Phase 5 and anything above it share the last text, so a large phase cannot read past the
  // table. Both counts are passed whichever text is chosen.
  return TextEncodeF(kPhaseText[phase < 5 ? phase : 5], 1, countTotal, 2, countDone, 0);
}
