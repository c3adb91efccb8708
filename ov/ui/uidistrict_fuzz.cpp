// District-count answers are untrusted: any record bytes and sizes, mixed
// with requests, clock steps, purges and clears, are taken or refused
// without a crash, and every query keeps to its three answers.
#include <cstring>
#include <vector>

#include "base/rtl/err.h"
#include "base/rtl/propctx.h"
#include "base/rtl/time.h"
#include "engine/event/evtcontext.h"
#include "ov/net/cli/gcmap.h"
#include "ov/ui/uidistrict.h"

namespace {

// A started game context, current while one input runs (none at exit).
PropContext* Start() {
  static EventContext* s_ctx;
  if (!s_ctx) {
    s_ctx = EventContextCreate([](const EventHdr*, const void*) {}, 0, nullptr, nullptr);
    PropContextSet(static_cast<PropContext*>(s_ctx->prop));
    EventContextTick(s_ctx, 1000);
  }
  return static_cast<PropContext*>(s_ctx->prop);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PropContextSet(Start());
  TimeSourceSetContext();
  static_cast<TimeContextClock*>(PropGet(PROP_SLOT_CLOCK))->ms = size ? 0xFFFF0000u + data[0] : 0;
  UiDistrictCountsCreate();
  size_t at = 1;
  auto next = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
  while (at < size) {
    const uint8_t op = next();
    const uint32_t mission = next() & 3;
    const int32_t territory = (int32_t)(next() & 3) - 2;
    switch (op % 6) {
      case 0:
        UiDistrictCountsRequest(mission, territory);
        break;
      case 1: {
        // A record: the head's claimed size, then what bytes remain.
        const uint32_t claimed = next();
        const uint32_t code = op & 0x80 ? (uint32_t)GC_RECORD_DISTRICTS : next();
        const size_t have = size - at < 80 ? size - at : 80;
        std::vector<uint8_t> record(sizeof(EventAppHead) + have);
        const EventAppHead head = {code, 0, claimed};
        memcpy(record.data(), &head, sizeof(head));
        if (have)
          memcpy(record.data() + sizeof(head), data + at, have);
        if (have >= 16) {
          // Aim most answers at a record that may exist.
          uint32_t words[2] = {mission, (uint32_t)territory};
          memcpy(record.data() + sizeof(head) + 8, words, sizeof(words));
        }
        at += have / 2;
        UiDistrictCountsOnRecord((uint32_t)(record.size() - (op & 0x40 ? 1 : 0)), record.data());
        break;
      }
      case 2:
        TimeContextAdvance((uint32_t)next() << (next() & 15));
        break;
      case 3:
        UiDistrictCountsPurge();
        break;
      case 4:
        if (op & 0x80)
          UiDistrictCountsClear();
        break;
      default:
        break;
    }
    const uint32_t got = UiDistrictCountsGet(mission, territory);
    ASSERT(got <= UI_DISTRICT_STALE);
    if (got != UI_DISTRICT_NONE)
      (void)UiDistrictCountsGetCount(mission, territory, op % UI_DISTRICT_LANGUAGES);
  }
  UiDistrictCountsDestroy();
  PropContextSet(nullptr);
  return 0;
}
