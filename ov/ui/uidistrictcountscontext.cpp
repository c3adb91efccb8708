// District player counts per map and territory, asked of the game server
// and kept for the district selector.
#include <cstring>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/time.h"
#include "engine/event/event.h"
#include "engine/frame/frame.h"
#include "ov/mission/missioncli.h"
#include "ov/net/cli/gcmap.h"
#include "ov/net/cli/gcsession.h"
#include "ov/ui/ui.h"
#include "ov/ui/uidistrict.h"

namespace {

// Carries each mission and territory pair from request to answer to expiry in one linked list
// under s_context. A request adds the pair's record and sends the query; the event handler later
// fills the record and broadcasts that counts have changed, and the getters read only what is
// stored. Create must come before every other call except the existence test and the record
// handler, which accept a null context. Ages are unsigned differences of TimeGetMs, so they stay
// right when the clock wraps.
struct QueryRecord {
  QueryRecord* next;
  uint32_t mission;
  int32_t  territory;
  uint32_t districtCounts[UI_DISTRICT_LANGUAGES];
  bool     received;
  bool     failed;  // the last answer failed; asked again once it is old
  bool     pending;
  uint32_t receivedAt;  // of the last answer, failed or not; -1 before the first
};

struct Context {
  QueryRecord* first;
};

Context* s_context;

// Record 27: {result, game type, mission, territory, total, 11 counts}.
constexpr uint32_t kAtResult = 0, kAtMission = 8, kAtTerritory = 12, kAtCounts = 20;
// 20 bytes of leading fields and 11 counts of 4 bytes make 64.
static_assert(kAtCounts + 4 * UI_DISTRICT_LANGUAGES == GC_DISTRICTS_BYTES);

QueryRecord* Find(uint32_t mission, int32_t territory) {
  for (QueryRecord* r = s_context->first; r; r = r->next)
    if (r->mission == mission && r->territory == territory)
      return r;
  return nullptr;
}

bool Answered(const QueryRecord& r) { return r.received || r.failed; }

// Built byte by byte, so the result is little-endian on any host and the record needs no
// alignment.
uint32_t Word(const uint8_t* bytes, uint32_t at) {
  return (uint32_t)bytes[at] | (uint32_t)bytes[at + 1] << 8 | (uint32_t)bytes[at + 2] << 16 |
         (uint32_t)bytes[at + 3] << 24;
}

void FreeAll() {
  while (QueryRecord* r = s_context->first) {
    // The head moves on before the delete, so the list never points at freed memory and ends up
    // empty but usable.
    s_context->first = r->next;
    delete r;
  }
}

void OnRecord(const EventHdr* hdr, const void* data) { UiDistrictCountsOnRecord(hdr->bytes, data); }

}  // namespace

void UiDistrictCountsCreate() {
  ASSERTMSG(!s_context, "!DistrictCounts::s_context");
  s_context = new Context{nullptr};
  EventSetHandler(EVENT_APP, OnRecord, 0);
}

void UiDistrictCountsDestroy() {
  EventRemoveHandler(EVENT_APP, OnRecord);
  ASSERTMSG(s_context, "DistrictCounts::s_context");
  FreeAll();
  delete s_context;
  s_context = nullptr;
}

bool UiDistrictCountsExists() { return s_context != nullptr; }

uint32_t UiDistrictCountsGet(uint32_t mission, int32_t territory) {
  ASSERTMSG(s_context, "DistrictCounts::s_context");
  const QueryRecord* r = Find(mission, territory);
  if (!r)
    return UI_DISTRICT_NONE;
  // A record received at 0xFFFFFF00 and read at 0x00000100 is 0x200, or 512 ms, old and still
  // fresh. A pending record counts as fresh whatever its age, which keeps callers from asking
  // twice.
  if (!r->pending && Answered(*r) && TimeGetMs() - r->receivedAt >= UI_DISTRICT_FRESH_MS)
    return UI_DISTRICT_STALE;
  return UI_DISTRICT_FRESH;
}

uint32_t UiDistrictCountsGetCount(uint32_t mission, int32_t territory, uint32_t language) {
  ASSERTMSG(s_context, "DistrictCounts::s_context");
  const QueryRecord* r = Find(mission, territory);
  // The pair must have been requested first. Before its first good answer the counts read 0.
  ASSERTMSG(r, "queryRecord");
  ASSERTMSG(language < UI_DISTRICT_LANGUAGES, "language < marrsize(DistrictCounts::QueryRecord, districtCounts)");
  return r->districtCounts[language];
}

void UiDistrictCountsRequest(uint32_t mission, int32_t territory) {
  ASSERTMSG(s_context, "DistrictCounts::s_context");
  QueryRecord* r = Find(mission, territory);
  if (!r) {
    // The braces zero the counts and flags, so the new record is neither answered nor pending.
    r = new QueryRecord{};
    r->mission = mission;
    r->territory = territory;
    r->receivedAt = 0xFFFFFFFFu;
    // Walking the links rather than the records lets an empty list and a filled one take the same
    // append.
    QueryRecord** tail = &s_context->first;
    while (*tail)
      tail = &(*tail)->next;
    *tail = r;
  }
  if (r->pending)
    return;
  // A failure holds back the next request as long as a good answer does, so a failing server is
  // not asked on every call.
  if (Answered(*r) && TimeGetMs() - r->receivedAt < UI_DISTRICT_FRESH_MS)
    return;
  // The request needs a session; one the login left open is reused.
  if (!GcApiIsAuthOpen())
    GcApiLogin(nullptr, nullptr, nullptr);
  GcApiQueryDistricts(MissionCliGetGameType(mission, false), mission, (uint32_t)territory);
  r->pending = true;
}

void UiDistrictCountsOnRecord(uint32_t bytes, const void* data) {
  EventAppHead head;
  if (!s_context || bytes < sizeof(head))
    return;
  memcpy(&head, data, sizeof(head));
  if (head.code != GC_RECORD_DISTRICTS)
    return;
  // The subtraction cannot wrap, since bytes was checked against the head's size above. Both the
  // claimed size and the bytes at hand must cover a full record before any field is read.
  if (head.bytes < GC_DISTRICTS_BYTES || bytes - sizeof(head) < head.bytes) {
    LogMsg(2, "Ui: district counts record of %u bytes refused", head.bytes);
    return;
  }
  const uint8_t* record = static_cast<const uint8_t*>(data) + sizeof(head);
  const uint32_t mission = Word(record, kAtMission);
  const int32_t territory = (int32_t)Word(record, kAtTerritory);
  QueryRecord* r = Find(mission, territory);
  // Only a pending record takes an answer, so a second answer to the same request is refused.
  if (!r || !r->pending) {
    LogMsg(1, "Ui: district counts of %u/%d not asked for", mission, territory);
    return;
  }
  const uint32_t result = Word(record, kAtResult);
  r->pending = false;
  r->receivedAt = TimeGetMs();
  if (result != 0) {
    // Asked again once the failure is as old as a fresh answer.
    LogMsg(1, "Ui: district counts of %u/%d failed (%u)", mission, territory, result);
    // The counts of an earlier good answer are left in place and can still be read.
    r->failed = true;
    return;
  }
  for (uint32_t i = 0; i < UI_DISTRICT_LANGUAGES; ++i)
    r->districtCounts[i] = Word(record, kAtCounts + 4 * i);
  r->received = true;
  r->failed = false;
  // Sent last, so a listener that reads the counts on this message finds the new ones.
  uint32_t message[2] = {mission, (uint32_t)territory};
  FrameBroadcastMessage(UI_MSG_DISTRICT_COUNTS, message, nullptr);
}

void UiDistrictCountsClear() {
  ASSERTMSG(s_context, "DistrictCounts::s_context");
  FreeAll();
}

void UiDistrictCountsPurge() {
  ASSERTMSG(s_context, "DistrictCounts::s_context");
  const uint32_t now = TimeGetMs();
  QueryRecord** link = &s_context->first;
  while (QueryRecord* r = *link) {
    if (now - r->receivedAt > UI_DISTRICT_KEEP_MS) {
      *link = r->next;
      // The link already skips the record here and stays where it is, so the following record is
      // tested next, even after several removals in a row.
      delete r;
    } else {
      link = &r->next;
    }
  }
}
