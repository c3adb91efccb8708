// The parties pane's rules: list states, categories, kinds, pairing and the
// row texts.
#include <cstdio>

#include "base/rtl/log.h"
#include "ov/ui/game/autotourn/atn.h"

// Works out, without frames, which rows a party list shows and what each row says.
// AtnTournamentListState reduces a record to a state from 0 to 3, and that state then steers both
// AtnPartyRows, which picks the categories, and AtnPartyRowTexts, which picks colour and columns.
// A row carries an index into the listed parties, not a pointer; the list is cut at its first
// null, so the indexes still match the caller's vector.
uint32_t AtnTournamentListState(const AtnTourn& tourn) {
  if (tourn.period == 1)
    return 0;
  // Tested before the totals are compared, so 0 of 0 gives 1 and not 3; 3 of 8 gives 2 and 8 of 8
  // gives 3.
  if (tourn.countDone == 0)
    return 1;
  return tourn.countDone >= tourn.countTotal ? 3 : 2;
}

uint32_t AtnPartyKind(const AtnParty& party) { return party.listFlag ? 1 : 2; }

uint32_t AtnPartyCategoryText(uint32_t state, uint32_t category) {
  switch (state) {
    case 1: return 73507;
    case 2: return category == 2 ? 73509 : 73508;
  }
  return ATN_TEXT_NONE;
}

// Callers must test for -1 before using the result as a preference flag.
int32_t AtnCategoryPrefFlag(uint32_t category) {
  switch (category) {
    case 1: return 0;
    case 2: return 1;
  }
  LogMsg(2, "Tournament parties: category %u has no collapse preference", category);
  return -1;
}

uint32_t AtnPartiesStatusText(uint32_t period) {
  if (period == 0 || period == 5)
    return 59860;
  return period == 1 ? 59858 : 73505;
}

uint32_t AtnPartyStatusText(uint32_t status) {
  static const uint32_t kTexts[14] = {ATN_TEXT_NONE, 61760, 61761, 61762, 61763, 63121, 63126,
                                      61764,         61765, 63123, 63122, ATN_TEXT_NONE, 63125, 63247};
  // The bound keeps a status of 14 or more from reading past the table.
  return status < 14 ? kTexts[status] : ATN_TEXT_NONE;
}

uint32_t AtnInstanceEntryText(uint32_t state, bool own) {
  if (state == 0)
    return 63454;
  return own ? 63060 : 63059;
}

uint32_t AtnOrderTip(uint32_t order) {
  switch (order) {
    case 0: return 64052;
    case 1: return 64054;
  }
  return ATN_TEXT_NONE;
}

namespace {

// Category 1 leaves out parties whose listFlag is 0; the other categories take every party.
void PlainRows(const std::vector<const AtnParty*>& parties, uint32_t c, std::vector<AtnRow>* rows) {
  for (uint32_t i = 0; i < parties.size(); ++i)
    if (c != 1 || AtnPartyKind(*parties[i]) != 2)
      rows->push_back({c, ATN_ROW_SINGLE, i});
}

void PairedRows(const std::vector<const AtnParty*>& parties, uint32_t c, std::vector<AtnRow>* rows) {
  const uint32_t n = (uint32_t)parties.size();
  std::vector<bool> placed(n), single(n);
  // The second row gets mode + 1, so each pair's second mode must directly follow its first in the
  // enumeration.
  uint32_t mode = ATN_ROW_PAIR_A1;
  for (uint32_t i = 0; i < n; ++i) {
    if (placed[i] || (c == 1 && AtnPartyKind(*parties[i]) == 2))
      continue;
    const AtnParty& party = *parties[i];
    const int32_t o = party.opponentIndex;
    // The opponent index is the server's: one naming no record, the party
    // itself or a party that does not name it back leaves it single.
    bool paired = o >= 0 && (uint32_t)o < n && (uint32_t)o != i && !placed[o];
    if (o >= 0 && (uint32_t)o >= n)
      LogMsg(2, "Tournament parties: party %u names opponent %d of %u; listed single", i, o, n);
    if (paired) {
      const AtnParty& opp = *parties[o];
      // Both must name each other, and two parties that both have status 5 are split. If 0 and 1
      // name each other and 2 names 0, the rows are 0 and 1 as a pair, then 2 single.
      paired = opp.opponentIndex == (int32_t)i && !(party.status == 5 && opp.status == 5);
    }
    if (!paired) {
      single[i] = true;
      continue;
    }
    rows->push_back({c, mode, i});
    rows->push_back({c, mode + 1, (uint32_t)o});
    placed[i] = placed[o] = true;
    // Neighbouring pairs alternate between A and B, which lets the row drawing shade them
    // differently.
    mode = mode == ATN_ROW_PAIR_A1 ? ATN_ROW_PAIR_B1 : ATN_ROW_PAIR_A1;
  }
  // Singles wait until all pairs are out, so they never come between two pairs.
  for (uint32_t i = 0; i < n; ++i)
    if (single[i])
      rows->push_back({c, ATN_ROW_SINGLE, i});
}

void CategoryRows(const std::vector<const AtnParty*>& parties, uint32_t c, uint32_t order,
                  std::vector<AtnRow>* rows) {
  if (order != 0)
    PlainRows(parties, c, rows);
  else
    PairedRows(parties, c, rows);
}

}  // namespace

std::vector<AtnRow> AtnPartyRows(const std::vector<const AtnParty*>& listed, uint32_t state, uint32_t order) {
  // Parties are enumerated from index 0 until the first missing record.
  std::vector<const AtnParty*> parties;
  for (const AtnParty* p : listed) {
    if (!p)
      break;
    parties.push_back(p);
  }
  std::vector<AtnRow> rows;
  if (parties.empty())
    return rows;
  switch (state) {
    case 0: PlainRows(parties, 0, &rows); break;
    case 1: CategoryRows(parties, 1, order, &rows); break;
    // A party with listFlag set appears twice here, once in each category; one without it appears
    // in category 2 when no ordering by pairs brings it into category 1.
    case 2:
      CategoryRows(parties, 1, order, &rows);
      PlainRows(parties, 2, &rows);
      break;
    case 3: CategoryRows(parties, 2, order, &rows); break;
    default: LogMsg(2, "Tournament parties: list state %u is unknown; no rows", state); break;
  }
  return rows;
}

namespace {

// A name may fill its whole field with no terminator, so the scan stops at width.
std::wstring Bounded(const wchar_t* field, uint32_t width) {
  uint32_t n = 0;
  while (n < width && field[n])
    ++n;
  return std::wstring(field, n);
}

}  // namespace

AtnPartyRowText AtnPartyRowTexts(const AtnParty& party, uint32_t category, uint32_t state) {
  AtnPartyRowText t = {};
  t.colour = category == 2 && state == 2 ? 0xFFA0A0A0u : 0xFFF0F0F0u;
  t.name = Bounded(party.name, ATN_NAME_CHARS);
  t.tag = Bounded(party.tag, ATN_TAG_CHARS);
  t.nameText = t.tag.empty() ? 8 : 2654;
  // A nonzero rankValue wins over the state; with neither, 0 means the bare name.
  t.wrapText = party.rankValue ? 61757 : state != 0 ? 64873 : 0;
  t.columns = state != 0;
  t.col1Text = party.columnValue ? 4 : 63455;
  const uint32_t* r = category == 1 ? party.resultsA : party.resultsB;
  // Results {2, 1, 0, 3} give 5, 1 and 0.
  t.col2[0] = r[3] + r[0];
  t.col2[1] = r[1];
  t.col2[2] = r[2];
  t.col3Value = r[5];
  // At least three digits: 7 becomes 007, while 1234 stays whole.
  snprintf(t.col3Text, sizeof t.col3Text, "%03u", r[4]);
  t.col4Text = AtnPartyStatusText(party.status);
  return t;
}
