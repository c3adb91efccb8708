// Party traffic from the server is untrusted: any stream of messages through
// the real tables of the nine game modules and the party handler unpacks or
// is refused without a crash, an assertion or unbounded memory, and leaves
// the model whole: the lock count is not negative, the own party is the
// parties list's entry of its id, every linked party is linked once. Byte 0
// chooses the piece size (0: whole); bytes 1 and 2 the requests made between
// pieces; the plain stream follows.
#include <cstring>
#include <vector>

#include "base/crypt/crypt.h"
#include "base/rtl/err.h"
#include "base/rtl/propctx.h"
#include "net/msg/msgconn.h"
#include "ov/net/cli/gcgame.h"
#include "ov/char/gamemsg.h"
#include "ov/char/gamemsgdesc.h"
#include "ov/party/cli/partyint.h"
#include "ov/party/cli/testing/partycli_doubles.h"
#include "ov/party/partycli.h"

// No game connection: what the client sends is dropped, logged.
MsgConn* GcGetGameConnection() { return nullptr; }

namespace {
const uint8_t kKey[20] = {9, 1, 9, 2, 9, 3, 9, 4, 9, 5, 9, 6, 9, 7, 9, 8, 9, 9, 9, 10};

struct Setup {
  Setup() {
    for (uint32_t module = 0; module < gamemsgdesc::MODULE_COUNT; ++module)
      GameMsgRegisterModule(module,
                            module == gamemsgdesc::MODULE_PARTY ? PartyCliHandleMessage : GameMsgAcceptNotBuilt);
  }
};

void Check() {
  const PartyContext* c = PartyCliContextGet();
  ASSERT((int32_t)c->lockCount >= 0 && c->lockCount < 0x10000);
  if (c->own)
    ASSERT(c->own->partyId < c->parties.Count() && c->parties[c->own->partyId] == c->own);
  for (uint32_t list = 1; list <= 2; ++list) {
    const CArray<Party*>& l = list == 1 ? c->linked1 : c->linked2;
    for (uint32_t i = 0; i < l.Count(); ++i) {
      ASSERT(l[i]->linked == list);
      for (uint32_t k = i + 1; k < l.Count(); ++k)
        ASSERT(l[i] != l[k]);
      const CArray<Party*>& other = list == 1 ? c->linked2 : c->linked1;
      for (const Party* p : other)
        ASSERT(p != l[i]);
    }
  }
  for (const Party* p : c->parties)
    if (p) {
      ASSERT(p->players.Count() <= PARTY_MEMBERS_MAX && p->henchmen.Count() <= PARTY_MEMBERS_MAX);
      ASSERT(p->heroes.Count() <= PARTY_MEMBERS_MAX && p->minions.Count() <= PARTY_MEMBERS_MAX);
    }
}

// The party windows' requests and the character client's calls, chosen by
// a byte.
void Request(uint8_t r) {
  switch (r % 12) {
    case 0: PartyCliEnterMission(); break;
    case 1: PartyCliCancelEnterMission(); break;
    case 2: PartyCliJoinBattle(r >> 4, L"x"); break;
    case 3: PartyCliStartMission(r & 0x10 ? 877 : 30, 1, 2); break;
    case 4: PartyCliAcceptRedirect(); break;
    case 5: PartyCliSetPlayerAgent(r >> 4, r & 0x10 ? r : 0); break;
    case 6: PartyCliAddMinion(r >> 5, r); break;
    case 7: PartyCliRemoveMinion(r >> 5, r); break;
    case 8: PartyCliStatusPaneRequest(); break;
    case 9: PartyCliRequestFormation(); break;
    case 10: PartyCliJoinBattleByTournament(r >> 4); break;
    default: {
      uint32_t index = 0;
      while (PartyCliEnumBattles(&index)) {
      }
      for (uint32_t i = 0; PartyCliGetMemberEntry(0, i); ++i) {
      }
      PartyCliFindMemberByAgent(0, r);
      break;
    }
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup s_setup;
  (void)s_setup;
  if (size < 3)
    return 0;
  const size_t         piece = data[0] ? data[0] : size;
  const uint8_t        requests[2] = {data[1], data[2]};
  std::vector<uint8_t> bytes(data + 3, data + size);

  partycli_doubles::Reset();
  partycli_doubles::S().tournaments[1] = 0;
  partycli_doubles::S().tournaments[2] = 5;
  PropContext* prop = PropContextCreate(0);
  PropContextSet(prop);

  MsgConn* mc = MsgConnCreateKeyed(MSG_CHANNEL_GAME, nullptr, kKey);
  uint8_t  mixed[20];
  memcpy(mixed, kKey, 20);
  MsgRc4MixKey(mixed);
  HCryptKey key = CryptKeyCreate(CRYPT_ALGORITHM_RC4, 20, mixed);
  CryptKeyCryptBuffer(key, bytes.size(), bytes.data());
  HandleClose(key);
  uint32_t n = 0;
  for (size_t at = 0; at < bytes.size(); at += piece) {
    const size_t count = bytes.size() - at < piece ? bytes.size() - at : piece;
    const bool   ok    = MsgConnReceive(mc, bytes.data() + at, (uint32_t)count, nullptr);
    Check();
    Request((uint8_t)(requests[n++ & 1] + at));
    Check();
    if (!ok)
      break;
    if (partycli_doubles::S().broadcasts.size() > 4096)
      partycli_doubles::S().broadcasts.clear();
    if (partycli_doubles::S().sent.size() > 4096)
      partycli_doubles::S().sent.clear();
  }
  MsgConnDestroy(mc, false, 0);
  PartyCliReset();
  Check();
  PropContextSet(nullptr);
  PropContextDestroy(prop);
  return 0;
}
