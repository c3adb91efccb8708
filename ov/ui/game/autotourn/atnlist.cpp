// The tournament list's order and rebuild plan, and the detail's texts.
#include <algorithm>

#include "base/rtl/log.h"
#include "ov/ui/game/autotourn/atn.h"

// Holds the list's order, its rebuild plan and the detail's text ids as plain functions that touch
// no frame. AtnCollectTournaments reduces an enumeration to one record per id in ascending order,
// and AtnRowsToRemove binary-searches that result, so it must not be handed the raw enumeration.
// AtnTournamentCompare is a separate display order: the latest startTime first, and on a tie the
// higher id. The size and time line lookups log an unknown value and return an empty text for it.
bool AtnTournamentCompare(const AtnTourn& lhs, const AtnTourn& rhs) {
  if (lhs.startTime != rhs.startTime)
    return lhs.startTime > rhs.startTime;
  return lhs.tournamentId > rhs.tournamentId;
}

// The result holds the caller's own pointers, so the records must outlive it.
std::vector<const AtnTourn*> AtnCollectTournaments(const std::vector<const AtnTourn*>& enumerated) {
  std::vector<const AtnTourn*> out;
  out.reserve(enumerated.size());
  for (const AtnTourn* t : enumerated) {
    // The count and the enumeration come from the server and can disagree.
    if (!t) {
      LogMsg(2, "Tournament list: a listed tournament has no record; skipped");
      continue;
    }
    if (!t->tournamentId) {
      LogMsg(2, "Tournament list: a tournament record has id 0; skipped");
      continue;
    }
    out.push_back(t);
  }
  // std::unique drops equal neighbours only, so the ids must be sorted first: 7, 3, 7 becomes 3,
  // 7, 7 and then 3, 7.
  std::sort(out.begin(), out.end(),
            [](const AtnTourn* a, const AtnTourn* b) { return a->tournamentId < b->tournamentId; });
  out.erase(std::unique(out.begin(), out.end(),
                        [](const AtnTourn* a, const AtnTourn* b) { return a->tournamentId == b->tournamentId; }),
            out.end());
  return out;
}

std::vector<uint32_t> AtnRowsToRemove(const std::vector<uint32_t>& rowCodes,
                                      const std::vector<const AtnTourn*>& collected) {
  std::vector<uint32_t> ids;
  ids.reserve(collected.size());
  for (const AtnTourn* t : collected)
    ids.push_back(t->tournamentId);
  std::vector<uint32_t> out;
  // Codes come back in row order: rows 9, 5, 2 against a collected 5 give 9, 2.
  for (uint32_t code : rowCodes)
    if (!std::binary_search(ids.begin(), ids.end(), code))
      out.push_back(code);
  return out;
}

// Returns 0 for no new selection; a list that already had rows keeps the one it has.
uint32_t AtnRebuildSelection(bool wasEmpty, const std::vector<uint32_t>& rowCodesInOrder) {
  if (!wasEmpty || rowCodesInOrder.empty())
    return 0;
  return rowCodesInOrder.front();
}

const uint32_t AtnMonthTexts[12][5] = {
    {10666, 10690, 10696, 41160, 39732}, {10696, 22078, 22072, 39738, 22084}, {10690, 39732, 41564, 10660, 10666},
    {39738, 22084, 22078, 10702, 41564}, {10666, 10690, 22072, 39738, 22078}, {39732, 22078, 10690, 22066, 22084},
    {39738, 41564, 39732, 10660, 22078}, {41160, 10666, 22072, 10702, 10690}, {39732, 22066, 41160, 41564, 10696},
    {41564, 10702, 22084, 22072, 39732}, {22084, 22072, 10678, 41160, 22078}, {39732, 10666, 10690, 10660, 10696},
};

AtnDescription AtnTournamentDescription(uint32_t type, uint32_t month) {
  if (type == 0)
    return {76871, 76873, {0, 0, 0}, 76875};
  // A month outside 1 to 12 leaves all five pieces at 10666.
  uint32_t c[5] = {10666, 10666, 10666, 10666, 10666};
  if (month >= 1 && month <= 12)
    for (int i = 0; i < 5; ++i)
      c[i] = AtnMonthTexts[month - 1][i];
  // Month 1 gives 41160, 88057, {39732, 10696, 10690} and 10666.
  return {c[3], 88057, {c[4], c[2], c[1]}, c[0]};
}

uint32_t AtnSizeLineText(uint32_t type) {
  switch (type) {
    case 0: return 59856;
    case 1: return 61748;
  }
  LogMsg(2, "Tournament detail: type %u is unknown; the size line is left empty", type);
  return 0;
}

AtnTimeLine AtnTimeLineText(uint32_t period) {
  switch (period) {
    case 0: return {ATN_TIME_START_END, 59861};
    case 1: return {ATN_TIME_NEXT, 59862};
    case 2:
    case 3: return {ATN_TIME_STATUS, 73510};
    case 4: return {ATN_TIME_STATUS, 73511};
    case 5: return {ATN_TIME_PLAIN, 59879};
  }
  LogMsg(2, "Tournament detail: period %u is unknown; the time line is left empty", period);
  return {ATN_TIME_NONE, 0};
}
