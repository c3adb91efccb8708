// Gadget messages from the server are untrusted: records laid out by the
// gadget table (a row byte, then each field's bytes; a text's length byte
// and its units), with gadget agents created and removed between them
// (row bytes 0xF0 and above), go through the handler without a crash, an
// assertion or unbounded memory; names and type entries stay readable.
#include <cstring>
#include <iterator>
#include <vector>

#include "base/rtl/propctx.h"
#include "engine/agent/agent.h"
#include "ov/char/gamemsgdesc.h"
#include "ov/gadget/cli/gdcliint.h"
#include "ov/gadget/cli/testing/gadget_doubles.h"
#include "ov/gadget/gadgetcli.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p, size_t n) {
  gadgetdoubles::Reset();
  PropContext* prop = PropContextCreate(0);
  PropContextSet(prop);
  size_t at   = 0;
  auto   next = [&]() -> uint8_t { return at < n ? p[at++] : 0; };
  while (at < n) {
    const uint8_t pick = next();
    if (pick >= 0xF0) {
      const uint32_t agent = next() % 8;
      if (pick & 1)
        gadgetdoubles::Destroy(agent);
      else if (!GadgetCliGetName(agent))
        gadgetdoubles::Create(agent, (pick & 2) ? (uint32_t)OV_AGENTDEF_GADGET_PASSIVE : (uint32_t)OV_AGENTDEF_GADGET, next() % 16);
      GadgetCliGetName(agent);
      GadgetCliGetData(next());
      if (gadgetdoubles::S().filler)
        gadgetdoubles::S().filler(nullptr, next() | 0x54454D30u, next() & 1);
      continue;
    }
    const MsgSendRow& row = gamemsgdesc::kGadgetInRows[pick % std::size(gamemsgdesc::kGadgetInRows)];
    std::vector<uint8_t> m(4);
    memcpy(m.data(), &row.desc[0], 4);
    for (uint32_t i = 1; i < row.count; ++i) {
      const MsgDesc d     = row.desc[i];
      const size_t  start = m.size();
      m.resize(start + GameMsgFieldBytes(d, 0));
      if (MSG_FIELD_TYPE_GET(d) == MSG_FIELD_STRING) {
        const uint32_t len = next() % MSG_FIELD_COUNT_GET(d);
        for (uint32_t u = 0; u < 2 * len; ++u)
          m[start + u] = next();
      } else {
        // Small values mostly, so that agents, types and teams meet.
        const uint8_t b = next();
        uint32_t      v = b & 0x7F;
        if (b & 0x80)
          for (int k = 0; k < 4; ++k)
            v = v << 8 | next();
        memcpy(&m[start], &v, 4);
      }
    }
    GadgetCliHandleMessage(m.data(), nullptr);
  }
  gadgetdoubles::DestroyAll();
  PropContextDestroy(prop);
  PropContextSet(nullptr);
  return 0;
}
