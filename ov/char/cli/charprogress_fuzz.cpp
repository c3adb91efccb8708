// The character's progress from the server is untrusted: any sequence of
// quest, map, mission, marker, stat, title, list, score, observer and
// merchant messages through the real tables and handlers, mixed with the
// windows' reads, the agent view's queue, the observer's timer and resets,
// leaves the model bounded, without a crash or an assertion.
// Input: records of an op byte; below 0xF0 the message kIds[op % count]
// follows as a 16-bit body length and the body; 0xF0 resets the context,
// 0xF1 runs the agent view's queue, 0xF2 fires the observer's timer, 0xF3
// reads the model back.
#include <cstring>
#include <vector>

#include "base/crypt/crypt.h"
#include "base/rtl/err.h"
#include "base/rtl/propctx.h"
#include "net/msg/msgconn.h"
#include "ov/char/charcli.h"
#include "ov/char/charmsg.h"
#include "ov/char/cli/charcliint.h"
#include "ov/char/cli/charentry.h"
#include "ov/char/cli/charmap.h"
#include "ov/char/cli/charquest.h"
#include "ov/char/cli/charscore.h"
#include "ov/char/cli/charstat.h"
#include "ov/char/cli/chartrade.h"
#include "ov/char/cli/testing/clicontext.h"
#include "ov/char/gamemsgdesc.h"
#include "ov/char/testing/agentdouble.h"

namespace {
const uint8_t kKey[20] = {9, 1, 9, 2, 9, 3, 9, 4, 9, 5, 9, 6, 9, 7, 9, 8, 9, 9, 9, 10};

std::vector<uint16_t> Ids() {
  std::vector<uint16_t> ids;
  for (uint16_t id = 72; id <= 83; ++id)
    if (id != 78)
      ids.push_back(id);
  ids.push_back(107);
  for (uint16_t id = 131; id <= 152; ++id)
    ids.push_back(id);
  for (uint16_t id = 169; id <= 205; ++id)
    ids.push_back(id);
  for (uint16_t id = 211; id <= 224; ++id)
    ids.push_back(id);
  for (uint16_t id = 232; id <= 252; ++id)
    ids.push_back(id);
  return ids;
}

struct Setup {
  Setup() { clicontext::RegisterModules(); }
  std::vector<uint16_t> ids = Ids();
};

struct Conn {
  MsgConn*  mc  = nullptr;
  HCryptKey key = {};
  void Open() {
    mc = MsgConnCreateKeyed(MSG_CHANNEL_GAME, nullptr, kKey);
    uint8_t mixed[20];
    memcpy(mixed, kKey, 20);
    MsgRc4MixKey(mixed);
    key = CryptKeyCreate(CRYPT_ALGORITHM_RC4, 20, mixed);
  }
  void Close() {
    MsgConnDestroy(mc, false, 0);
    HandleClose(key);
  }
  // A refused message ends the connection: the next one gets a new one.
  void Send(std::vector<uint8_t> bytes) {
    CryptKeyCryptBuffer(key, bytes.size(), bytes.data());
    if (!MsgConnReceive(mc, bytes.data(), (uint32_t)bytes.size(), nullptr)) {
      Close();
      Open();
    }
  }
};

// The model's bounds after every step.
void CheckBounds() {
  const CharCliMapDims dims = CharCliGetMapDims();
  ASSERT(dims.width <= CHAR_MAP_MAX_CELLS && dims.height <= CHAR_MAP_MAX_CELLS && !(dims.width % 32));
  ASSERT(CharCliGetMapBits().Count() == dims.width / 32 * dims.height);
  uint32_t index = 0, n = 0;
  while (CharCliEnumQuests(&index) != CHAR_QUEST_NONE)
    ++n;
  ASSERT(n <= CHAR_MAX_QUESTS);
  ASSERT(CharCliGetFinishedQuests().Words() <= CHAR_MAX_FINISHED_QUESTS / 32);
  index = n = 0;
  CharCliMarkerInfo marker;
  while (CharCliEnumMarkers(&index, &marker))
    ASSERT(marker.markerId < CHAR_MAX_MARKERS);
  index = 0;
  while (CharCliEnumMissionEntries(&index) != 0xFFFFFFFF)
    ++n;
  ASSERT(n <= CHAR_MAX_LIST_ENTRIES);
  ASSERT(CharCliGetTimeSliceCount() <= CHAR_MAX_TIME_SLICES);
}

void ReadBack() {
  uint32_t index = 0;
  while (CharCliEnumTitles(&index) != 0xFFFFFFFF)
    ;
  for (uint32_t agent : {1u, 2u, 3u, 100u}) {
    (void)CharCliGetAgentRelation(agent);
    for (uint32_t type : {0u, 1u, 3u, 5u, 6u, 7u, 9u, 11u, 12u, 13u, 14u, 15u, 18u, 19u})
      (void)CharCliTestTarget(type, agent);
    (void)CharCliGetMorale(agent);
    (void)CharCliGetAgentPairValue(agent);
  }
  CharCliTitleTier tier;
  for (uint32_t i = 0; i < 4; ++i) {
    (void)CharCliGetTitleTier(i, &tier);
    (void)CharCliFormatTier(i, i & 1, true);
  }
  CharCliQuestDetails details;
  CharCliQuestInfo    info;
  index = 0;
  for (uint32_t id; (id = CharCliEnumQuests(&index)) != CHAR_QUEST_NONE;) {
    (void)CharCliGetQuestInfo(id, &info);
    (void)CharCliGetQuestDetails(id, &details);
  }
  (void)CharCliGetActiveQuestMarker(nullptr, nullptr, nullptr);
  index = 0;
  while (CharCliNextScoreTeam(&index))
    ;
  CArray<uint32_t> column;
  for (uint32_t team = 0; team < 4; ++team)
    CharCliGetScoreColumn(team, team % 3, &column);
  CharCliObserverRecompute();
  uint32_t skill, copy;
  CharCliGetHotKeySkill(0, 1, &skill, &copy);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup s_setup;
  PropContext* prop = clicontext::Open();
  agentdouble::g_localPlayerId = 1;
  agentdouble::g_map           = 1;
  for (uint32_t agent : {1u, 2u, 3u, 100u})
    agentdouble::Create(agent, agent == 100 ? CHAR_CLASS_PLAYER_BASE + 1 : CHAR_CLASS_MONSTER_BASE + agent, agent & 1);
  Conn conn;
  conn.Open();
  for (size_t at = 0; at < size;) {
    const uint8_t op = data[at++];
    if (op >= 0xF0) {
      switch (op) {
        case 0xF0: CharCliReset(); break;
        case 0xF1: agentdouble::RunViewQueue(); break;
        case 0xF2: CharCliObserverTimer()->ops->fired(CharCliObserverTimer()); break;
        default: ReadBack(); break;
      }
    } else {
      if (size - at < 2)
        break;
      const size_t length = data[at] | (size_t)data[at + 1] << 8;
      at += 2;
      const size_t         n  = length < size - at ? length : size - at;
      const uint16_t       id = s_setup.ids[op % s_setup.ids.size()];
      std::vector<uint8_t> bytes = {(uint8_t)id, (uint8_t)(id >> 8)};
      bytes.insert(bytes.end(), data + at, data + at + n);
      at += n;
      conn.Send(bytes);
    }
    CheckBounds();
  }
  conn.Close();
  agentdouble::RunViewQueue();
  clicontext::Close(prop);
  return 0;
}
