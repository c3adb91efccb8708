// Random tournament tables and party lists (counts, ids, indexes, statuses,
// periods, unterminated names) through the list rebuild plan, the detail's
// lines, the party rows and their texts: no assertion, every row names a
// listed party once per category.
#include <cstdint>
#include <cstring>
#include <vector>

#include "ov/ui/game/autotourn/atn.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4)
    return 0;
  const uint32_t tourns = data[0] % 9, parties = data[1] % 40, state = data[2] % 6, order = data[3] % 3;
  data += 4;
  size -= 4;
  std::vector<AtnTourn> table(tourns);
  std::vector<const AtnTourn*> enumerated;
  for (AtnTourn& t : table) {
    const size_t n = size < sizeof t ? size : sizeof t;
    memcpy(&t, data, n);
    data += n;
    size -= n;
    enumerated.push_back(t.nameText & 1 ? nullptr : &t);
  }
  const std::vector<const AtnTourn*> collected = AtnCollectTournaments(enumerated);
  std::vector<uint32_t> codes;
  for (const AtnTourn& t : table) {
    codes.push_back(t.tournamentId);
    AtnTournamentListState(t);
    AtnSizeLineText(t.type);
    AtnTimeLineText(t.period);
    AtnTournamentDescription(t.type, t.endTime % 14);
    AtnPartiesStatusText(t.period);
  }
  AtnRowsToRemove(codes, collected);
  for (size_t i = 1; i < collected.size(); ++i)
    if (collected[i - 1]->tournamentId >= collected[i]->tournamentId)
      __builtin_trap();
  AtnContext context;
  for (const AtnTourn* t : collected)
    if (!AtnSelectInstance(&context, t->tournamentId, 0, t->instanceCount, t->phase))
      __builtin_trap();

  std::vector<AtnParty> list(parties);
  std::vector<const AtnParty*> listed;
  for (AtnParty& p : list) {
    const size_t n = size < sizeof p ? size : sizeof p;
    memset(&p, 0x41, sizeof p);
    memcpy(&p, data, n);
    data += n;
    size -= n;
    p.opponentIndex %= 48;
    listed.push_back(p.rankValue % 29 == 3 ? nullptr : &p);
  }
  const std::vector<AtnRow> rows = AtnPartyRows(listed, state, order);
  std::vector<uint32_t> seen(parties * 4);
  for (const AtnRow& r : rows) {
    if (r.index >= parties || !listed[r.index] || r.category > 2 || r.mode > 4)
      __builtin_trap();
    if (++seen[r.index * 4 + r.category] > 1)
      __builtin_trap();
    AtnPartyRowTexts(*listed[r.index], r.category, state);
  }
  return 0;
}
