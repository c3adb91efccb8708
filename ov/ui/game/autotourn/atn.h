#pragma once
// The automated tournament window's rules that need no frame: the remembered
// instances, the instance choice, the tournament list's order and rebuild
// plan, the detail's texts, the parties' list states, categories, kinds,
// pairing and row texts. Tournament and party records are the server's data:
// counts, indexes, types, periods and statuses are checked, not trusted.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "ov/ui/uipref.h"

// The fields of a tournament record the windows read.
struct AtnTourn {
  uint32_t tournamentId;
  uint32_t type;
  uint32_t nameText;
  uint32_t descriptionText;
  uint32_t startTime, endTime, nextTime;
  uint32_t countTotal, phase, countDone;
  uint32_t instanceCount;
  uint32_t typeValue1, typeValue2;
  uint32_t extraValue;
  uint32_t ticketCount, ticketType;
  uint32_t period;
};

// The fields of a party record the parties pane reads; the name and the tag
// are fixed-width and need not be terminated.
constexpr uint32_t ATN_NAME_CHARS = 32;
constexpr uint32_t ATN_TAG_CHARS = 5;
struct AtnParty {
  wchar_t  name[ATN_NAME_CHARS];
  wchar_t  tag[ATN_TAG_CHARS];
  int32_t  opponentIndex;  // -1 none
  uint32_t resultsB[6];
  uint32_t resultsA[6];
  uint32_t rankValue;
  uint32_t listFlag;
  uint32_t columnValue;
  uint32_t status;
};

constexpr uint32_t ATN_TEXT_NONE = 100298;

// ---------------------------------------------------------------------------
// The mission client's records in the windows' terms.

struct MissionCliTournament;
struct MissionCliTournEntry;
// The tournament record's fields the windows read (its unnamed bytes and
// words, and its second value, are not read).
AtnTourn AtnTournFromMission(const MissionCliTournament& record);
// The party-list entry's fields the parties pane reads.
AtnParty AtnPartyFromMission(const MissionCliTournEntry& entry);
// The record's times are server seconds since 2001-01-01: seconds since
// 1970 by adding ATN_SERVER_EPOCH; the time formats take file times (100 ns
// since 1601).
constexpr uint64_t ATN_SERVER_EPOCH = 978307200;
constexpr uint64_t ATN_UNIX_TO_FILE_SECONDS = 11644473600;
inline uint64_t AtnShownTime(uint32_t serverSeconds) { return ATN_SERVER_EPOCH + serverSeconds; }
inline uint64_t AtnFileTime(uint32_t serverSeconds) {
  return (AtnShownTime(serverSeconds) + ATN_UNIX_TO_FILE_SECONDS) * 10000000ull;
}
// The month (1..12, UTC) of a server time.
uint32_t AtnMonthOfServerTime(uint32_t serverSeconds);

// ---------------------------------------------------------------------------
// Window and context.

// The remembered instance per tournament id, kept until the game UI context
// is reset. Ids are server values: a hash table, not an array indexed by them.
class AtnContext {
 public:
  uint32_t Remembered(uint32_t tournamentId) const;
  void     Remember(uint32_t tournamentId, uint32_t instance);
  void     Reset() { m_instances.clear(); }
  size_t   Size() const { return m_instances.size(); }

 private:
  std::unordered_map<uint32_t, uint32_t> m_instances;
};

// The instance shown for a tournament asked with instance `asked` (0: the
// remembered one when it is 1..instanceCount, else the player's own instance,
// else 1); it is remembered.
uint32_t AtnSelectInstance(AtnContext* context, uint32_t tournamentId, uint32_t asked, uint32_t instanceCount,
                           uint32_t ownInstance);

// The window's modes.
enum : uint32_t { ATN_MODE_PARTIES = 0, ATN_MODE_LIST = 1, ATN_MODE_INITIAL = 2 };

// The party order preference ("AutoTournPartySort", value preference 0):
// its valid values {1, 0} and {0, 1} are answered by the game UI's
// value-table callback (GmSmallTableLookup).
constexpr uint32_t ATN_PREF_PARTY_SORT = 0;
// Its table of valid values, {value, stored}, for the UI module's callback.
extern const UiPrefMappingPair AtnPartySortValues[2];

// ---------------------------------------------------------------------------
// Tournament list and detail.

// The list's compare: true when lhs goes after rhs (later start, then larger id).
bool AtnTournamentCompare(const AtnTourn& lhs, const AtnTourn& rhs);

// The rebuild's records: the enumerated records that exist and have an id
// (others skipped, logged), by id ascending, one per id.
std::vector<const AtnTourn*> AtnCollectTournaments(const std::vector<const AtnTourn*>& enumerated);
// The row codes to remove: those not among the collected ids.
std::vector<uint32_t> AtnRowsToRemove(const std::vector<uint32_t>& rowCodes,
                                      const std::vector<const AtnTourn*>& collected);
// A tournament id to select after a rebuild: the first row when the list was
// empty before and has a row now, else 0 (the selection is kept).
uint32_t AtnRebuildSelection(bool wasEmpty, const std::vector<uint32_t>& rowCodesInOrder);

// The description's three parameters: type 0 the fixed texts, other types
// by the month (1..12) of the end time; any other month 10666 for all five.
struct AtnDescription {
  uint32_t a;          // text id, parameter 10
  uint32_t b;          // text id, parameter 11
  uint32_t bParams[3]; // parameters 10, 11, 12 of b (other types), else 0
  uint32_t c;          // text id, parameter 12
};
AtnDescription AtnTournamentDescription(uint32_t type, uint32_t month);
// The months' five text ids c1..c5.
extern const uint32_t AtnMonthTexts[12][5];

// The size line's text id: 59856 for type 0, 61748 for type 1, 0 (line left
// empty, logged) for other types.
uint32_t AtnSizeLineText(uint32_t type);

// The time line by period: its text id and which times it shows; kind 0
// none (unknown period: the line left empty, logged).
enum AtnTimeKind : uint32_t { ATN_TIME_NONE, ATN_TIME_START_END, ATN_TIME_NEXT, ATN_TIME_STATUS, ATN_TIME_PLAIN };
struct AtnTimeLine {
  AtnTimeKind kind;
  uint32_t    textId;
};
AtnTimeLine AtnTimeLineText(uint32_t period);
constexpr uint32_t ATN_TIME_WRAP_TEXT = 62465;

// ---------------------------------------------------------------------------
// Parties pane.

// 0 when period is 1; else 1 nothing done, 3 all done, 2 between.
uint32_t AtnTournamentListState(const AtnTourn& tourn);
// 1 with the list flag set, else 2.
uint32_t AtnPartyKind(const AtnParty& party);
// The caption of category c in list state s (ATN_TEXT_NONE: no caption).
uint32_t AtnPartyCategoryText(uint32_t state, uint32_t category);
// The flag preference of category 1 (0) and 2 (1); -1 for others, logged.
int32_t AtnCategoryPrefFlag(uint32_t category);
// The status line of the parties pane: 59860 for periods 0 and 5, 59858 for 1,
// else 73505 with the status text.
uint32_t AtnPartiesStatusText(uint32_t period);
// The party status column's text id (ATN_TEXT_NONE for unknown statuses).
uint32_t AtnPartyStatusText(uint32_t status);
// The empty list's message.
inline uint32_t AtnNoPartiesText(uint32_t state) { return state == 0 ? 61758 : 61759; }
// Whether the order menu shows.
inline bool AtnOrderMenuShown(uint32_t state, uint32_t instanceCount) { return state != 0 && instanceCount != 0; }
// The drop list's entry text of an instance.
uint32_t AtnInstanceEntryText(uint32_t state, bool own);
// The order menu button's tooltip of an order value.
uint32_t AtnOrderTip(uint32_t order);

// Row modes.
enum : uint32_t { ATN_ROW_PAIR_A1 = 0, ATN_ROW_PAIR_A2 = 1, ATN_ROW_PAIR_B1 = 2, ATN_ROW_PAIR_B2 = 3, ATN_ROW_SINGLE = 4 };
struct AtnRow {
  uint32_t category;
  uint32_t mode;
  uint32_t index;  // party index in the instance list
};
// The rows of an instance's parties (enumerated from index 0 until the first
// missing record) for list state s and order value: categories, kinds,
// pairs and singles. Empty for no parties.
std::vector<AtnRow> AtnPartyRows(const std::vector<const AtnParty*>& parties, uint32_t state, uint32_t order);

// The texts of a party row.
struct AtnPartyRowText {
  uint32_t     colour;
  std::wstring name;      // bounded copy
  std::wstring tag;       // bounded copy, empty when the first character is 0
  uint32_t     nameText;  // 2654 with name and tag, else 8 with the name
  uint32_t     wrapText;  // 61757 with the rank, 64873 without, 0 none
  bool         columns;   // columns 1..4 shown
  uint32_t     col1Text;  // 4 with columnValue, else 63455
  uint32_t     col2[3];   // parameters 1..3 of 59857
  uint32_t     col3Value; // parameter 1 of 59855
  char         col3Text[16];  // parameter 7 of 59855 ("%03u")
  uint32_t     col4Text;  // status text id
};
AtnPartyRowText AtnPartyRowTexts(const AtnParty& party, uint32_t category, uint32_t state);
