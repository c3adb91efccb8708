// The window's context: remembered instances and the instance choice; the
// mission client's records in the windows' terms.
#include <cstring>

#include "base/rtl/log.h"
#include "ov/mission/missioncli.h"
#include "ov/ui/game/autotourn/atn.h"

uint32_t AtnContext::Remembered(uint32_t tournamentId) const {
  auto it = m_instances.find(tournamentId);
  return it == m_instances.end() ? 0 : it->second;
}

void AtnContext::Remember(uint32_t tournamentId, uint32_t instance) { m_instances[tournamentId] = instance; }

uint32_t AtnSelectInstance(AtnContext* context, uint32_t tournamentId, uint32_t asked, uint32_t instanceCount,
                           uint32_t ownInstance) {
  uint32_t instance = asked;
  if (!instance) {
    // Instances 1..instanceCount are offered, so the last one is taken too.
    const uint32_t remembered = context->Remembered(tournamentId);
    if (remembered && remembered <= instanceCount)
      instance = remembered;
    else
      instance = ownInstance ? ownInstance : 1;
  }
  context->Remember(tournamentId, instance);
  return instance;
}

const UiPrefMappingPair AtnPartySortValues[2] = {{1, 0}, {0, 1}};

AtnTourn AtnTournFromMission(const MissionCliTournament& r) {
  AtnTourn t = {};
  t.tournamentId    = r.id;
  t.type            = r.type;
  t.nameText        = r.nameText;
  t.descriptionText = r.descriptionText;
  t.startTime       = r.time1;
  t.endTime         = r.time2;
  t.nextTime        = r.startTime;
  // The status text's format and its two parameters.
  t.countTotal      = r.bytes[2];
  t.phase           = r.bytes[3];
  t.countDone       = r.bytes[4];
  t.instanceCount   = r.words[1];
  // The parameters of the type's size line.
  t.typeValue1      = r.words[2];
  t.typeValue2      = r.words[3];
  t.extraValue      = r.value1;
  t.ticketCount     = r.ticketCount;
  t.ticketType      = r.ticketType;
  t.period          = r.period;
  return t;
}

AtnParty AtnPartyFromMission(const MissionCliTournEntry& e) {
  AtnParty p = {};
  // Fixed-width fields, copied whole; readers bound them.
  static_assert(sizeof p.name == sizeof e.name && sizeof p.tag == sizeof e.tag, "name and tag widths");
  memcpy(p.name, e.name, sizeof p.name);
  memcpy(p.tag, e.tag, sizeof p.tag);
  p.opponentIndex = e.opponent;
  for (int i = 0; i < 4; ++i) {
    p.resultsB[i] = e.bytesA[i];
    p.resultsA[i] = e.bytesB[i];
  }
  for (int i = 0; i < 2; ++i) {
    p.resultsB[4 + i] = e.wordsA[i];
    p.resultsA[4 + i] = e.wordsB[i];
  }
  p.rankValue   = e.dwords[0];
  p.listFlag    = e.dwords[1];
  p.columnValue = e.number;
  p.status      = e.last;
  return p;
}

uint32_t AtnMonthOfServerTime(uint32_t serverSeconds) {
  // Days since 1970-01-01 to the civil month (proleptic Gregorian, UTC).
  const int64_t z   = (int64_t)(AtnShownTime(serverSeconds) / 86400) + 719468;
  const int64_t era = z / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp  = (5 * doy + 2) / 153;
  return (uint32_t)(mp < 10 ? mp + 3 : mp - 9);
}
