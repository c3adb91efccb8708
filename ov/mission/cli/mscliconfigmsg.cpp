// The incoming messages of configuration values, feats, manifests,
// observing, progress bars, scores, fireworks and teams: the fields of the
// unpacked record, found by the message's descriptor, handed to their parts.
#include <cstring>
#include <iterator>

#include "base/rtl/log.h"
#include "ov/char/gamemsgdesc.h"
#include "ov/mission/cli/mscliconfig.h"
#include "ov/mission/cli/mscliint.h"
#include "ov/mission/missioncli.h"
#include "ov/mission/msteam.h"

namespace {
using namespace gamemsgdesc;

// Turns raw mission messages into calls on the configuration, feat, manifest, observer, progress,
// score and team code. During static initialization a table of field offsets is worked out from
// the descriptor rows, one slot per message id, so fields can be read by number without a struct
// for each message. The dispatcher finds the slot from the id in the first four bytes, wraps
// message and layout in a Fields view, and copies numbers and strings out of it. Counts that drive
// a loop are first clamped to the size of the receiving arrays.
constexpr uint32_t kFirst = 365, kLast = 432, kMaxFields = 24;

// Field offsets of the incoming mission messages: the fields up to a struct
// array, then the fields of its first element, and the element's size.
struct Layout {
  const MsgDesc* desc;
  uint32_t       count;
  // Indexed by field number from 1. Slot 0 belongs to the message id and is not filled, hence the
  // extra entry.
  uint16_t       offsets[kMaxFields + 1];
  uint32_t       elementBytes;
};
// Ids in the range without a descriptor row keep a null desc from zero initialization, which is
// how the dispatcher recognizes them.
Layout s_layouts[kLast - kFirst + 1];


const bool s_computed = [] {
  for (const MsgSendRow& row : kMissionInRows) {
    Layout& l = s_layouts[row.desc[0] - kFirst];
    l.desc = row.desc;
    l.count = row.count;
    // Field 1 starts at 4 because the message id takes the first four bytes.
    uint32_t offset = 4, arrayBytes = 0, structStart = 0;
    for (uint32_t f = 1; f < row.count && f <= kMaxFields; ++f) {
      l.offsets[f] = (uint16_t)offset;
      const MsgDesc field = row.desc[f];
      // The count field fixes the array's byte size for the fields after it: a count of 16 with an
      // index of 2 gives 16 << 2 = 64 bytes.
      if (MSG_FIELD_TYPE_GET(field) == MSG_FIELD_ARRAY_COUNT)
        arrayBytes = MSG_FIELD_COUNT_GET(field) << MSG_FIELD_INDEX_GET(field);
      offset += GameMsgFieldBytes(field, arrayBytes);
      // Taken after the struct field's own bytes are added, so it marks the first field of element
      // 0. Everything from there to the last field counts as one element, so the struct array has
      // to end the message.
      if (MSG_FIELD_TYPE_GET(field) == MSG_FIELD_STRUCT)
        structStart = offset;
    }
    l.elementBytes = structStart ? offset - structStart : 0;
  }
  return true;
}();

struct Fields {
  const uint8_t* msg;
  const Layout*  layout;
  // A number within its field's wire width, whatever the record holds.
  uint32_t U(uint32_t field, uint32_t element = 0) const {
    uint32_t v;
    // Copied rather than dereferenced, since a field's offset need not be aligned.
    memcpy(&v, P(field, element), 4);
    const MsgDesc desc = layout->desc[field];
    const uint32_t n = MSG_FIELD_COUNT_GET(desc);
    // A one-byte field keeps v & 0xFF and a two-byte field v & 0xFFFF. Width 4 is excluded because
    // shifting a 32-bit value by 32 is undefined.
    if ((MSG_FIELD_TYPE_GET(desc) == MSG_FIELD_WORD || MSG_FIELD_TYPE_GET(desc) == MSG_FIELD_WORD_B) && n < 4)
      v &= (1u << (8 * n)) - 1;
    return v;
  }
  // Fields before the struct array must be read with element 0, since any other element shifts the
  // offset by whole element sizes.
  const uint8_t* P(uint32_t field, uint32_t element = 0) const {
    return msg + layout->offsets[field] + element * layout->elementBytes;
  }
  float F(uint32_t field) const {
    float v;
    memcpy(&v, P(field), 4);
    return v;
  }
  // A string field into a wide buffer of its units.
  const wchar_t* T(uint32_t field, wchar_t* out, uint32_t element = 0) const {
    // The descriptor's unit count bounds the copy: at most units - 1 characters plus the
    // terminator, so out must hold that many.
    const uint32_t units = MSG_FIELD_COUNT_GET(layout->desc[field]);
    const uint8_t* p = P(field, element);
    uint32_t       i = 0;
    for (; i + 1 < units; ++i) {
      wchar_t c = (wchar_t)(p[2 * i] | p[2 * i + 1] << 8);
      if (!c)
        break;
      out[i] = c;
    }
    out[i] = 0;
    return out;
  }
};

// Shows 0 and 1 both start with the same file list, 2 stops, and other values are ignored.
void Fireworks(uint32_t show) {
  static const uint32_t kFiles[6] = {158346, 277110, 33265, 277110, 277110, 158358};
  if (show <= 1)
    MissionCliFireworksStart(kFiles, show);
  else if (show == 2)
    MissionCliFireworksStop();
}

}  // namespace

uint32_t MissionCliHandleMore(const void* msg) {
  (void)s_computed;
  uint32_t id;
  memcpy(&id, msg, 4);
  // The range test must come before the lookup, as id - kFirst is unsigned and would wrap for
  // smaller ids.
  if (id < kFirst || id > kLast || !s_layouts[id - kFirst].desc)
    return 0;
  Fields   f = {static_cast<const uint8_t*>(msg), &s_layouts[id - kFirst]};
  // Two buffers, because some messages pass two strings to the same call.
  wchar_t  a[256], b[256];
  switch (id) {
    case 386: MissionCliConfigSetValue(MISSION_CONFIG_VALUES1, f.T(1, a), f.U(2)); break;
    case 387: MissionCliConfigSetText(f.T(1, a), f.T(2, b)); break;
    case 388: MissionCliConfigSetValue(MISSION_CONFIG_VALUES2, f.T(1, a), f.U(2)); break;
    case 401: {
      wchar_t        names[MISSION_FEAT_NAMES][20];
      const wchar_t* namePtrs[MISSION_FEAT_NAMES];
      uint32_t       count = f.U(7);
      if (count > MISSION_FEAT_NAMES)
        count = MISSION_FEAT_NAMES;
      // Only the first count pointers are set, and they point into this stack frame, so they are
      // valid just for the call.
      for (uint32_t i = 0; i < count; ++i)
        namePtrs[i] = f.T(8, names[i], i);
      MissionCliFeatSetEntry(f.U(1), f.U(2), f.U(3), f.U(4), f.U(5), f.T(6, a), count, namePtrs);
      break;
    }
    case 402: MissionCliFeatComplete(f.U(1), f.U(2)); break;
    case 405: {
      uint32_t count = f.U(1);
      // Hands over a pointer into the message itself, with the length capped at 1024.
      MissionCliManifestData(count <= 1024 ? count : 1024, f.P(2));
      break;
    }
    case 406: MissionCliManifestStart(f.U(1), f.U(2), f.U(3)); break;
    case 407: MissionCliManifestPhase(f.U(1)); break;
    case 412: {
      MissionCliObserveRecord r;
      memset(&r, 0, sizeof(r));
      r.gameKey = f.U(1);
      r.missionId = f.U(2);
      r.minutes = f.U(3);
      for (uint32_t i = 0; i < 3; ++i)
        r.values[i] = f.U(4 + i);
      r.teamCount = f.U(7) <= MISSION_OBSERVE_TEAMS ? f.U(7) : MISSION_OBSERVE_TEAMS;
      wchar_t        names[MISSION_OBSERVE_TEAMS][MISSION_OBSERVE_NAME_UNITS];
      // Null for teams beyond teamCount.
      const wchar_t* namePtrs[MISSION_OBSERVE_TEAMS] = {};
      for (uint32_t t = 0; t < r.teamCount; ++t) {
        MissionCliObserveTeam& team = r.teams[t];
        // Bit 0 is the flag and bit 1 the tabard marker, so a value of 3 sets both.
        uint32_t               flags = f.U(8, t);
        team.flag = flags & 1;
        team.hasTabard = (flags >> 1) & 1;
        team.colorId = f.U(9, t);
        for (uint32_t i = 0; i < 5; ++i)
          team.tabard[i] = f.U(10 + i, t);
        team.tabard[5] = f.U(15, t);
        team.tabard[6] = f.U(16, t);
        namePtrs[t] = f.T(17, names[t], t);
      }
      MissionCliObserveStage(&r, namePtrs);
      break;
    }
    case 413: MissionCliObserveCommit(); break;
    case 414: {
      uint32_t count = f.U(1), missions[16], versions[16];
      if (count > 16)
        count = 16;
      for (uint32_t i = 0; i < count; ++i) {
        missions[i] = f.U(2, i);
        versions[i] = f.U(3, i);
      }
      MissionCliManifestVersions(count, missions, versions);
      break;
    }
    case 415:
      // The cast restores the sign that U masks off: a byte of 0xFF becomes -1.
      MissionCliProgressAdd(f.U(1), f.T(2, a), f.T(3, b), (int8_t)f.U(4), f.F(5), f.F(6), f.U(7), f.U(8));
      break;
    case 416: MissionCliProgressRemove(f.U(1)); break;
    case 417: MissionCliProgressSetValues(f.U(1), (int8_t)f.U(2), f.F(3), f.F(4), f.U(5), f.U(6)); break;
    case 418: MissionCliProgressSetTexts(f.U(1), f.T(2, a), f.T(3, b)); break;
    case 421: {
      const uint32_t values[3] = {f.U(7), f.U(8), f.U(9)};
      MsnScoreSet(f.U(1), f.U(2), f.U(3), f.T(4, a), f.U(5), f.T(6, b), values);
      break;
    }
    case 422: MsnScoreRemove(f.U(1)); break;
    case 423: MsnScoreResume(f.U(1)); break;
    case 424: MsnScoreStop(f.U(1), f.U(2)); break;
    case 425: Fireworks(f.U(1)); break;
    case 427: MsnTeamSetAccount(f.U(1), f.U(2), f.U(3), f.T(4, a)); break;
    case 428: MsnTeamAddParty(f.U(1), f.U(2), f.U(3), f.U(4), f.U(5), f.T(6, a)); break;
    case 429: {
      const uint32_t tabard[TEAM_TABARD_WORDS] = {f.U(2), f.U(3), f.U(4), f.U(5), f.U(6), f.U(7), f.U(8)};
      MsnTeamSetGuild(f.U(1), tabard, f.U(9), f.U(10), f.T(11, a), f.T(12, b));
      break;
    }
    // An id that has a layout but no case is reported as unhandled, like an unknown one.
    default: return 0;
  }
  return 1;
}

// Runs from both the reset and the destruction of the mission context, so state kept by these
// parts does not outlive the session data there.
void MissionCliResetMore() {
  MissionCliConfigReset();
  MissionCliFeatReset();
  MissionCliObserveReset();
  MissionCliProgressReset();
  MissionCliManifestReset();
  MsnTeamReset();
  MsnScoreReset();
}
