#pragma once
// The party client's context (property slot 19) and the seams between its
// model (partyctx.cpp), protocol (partymsg.cpp) and the battles, formation
// lists and search (partysearch.cpp).

#include <cstdint>

#include "net/msg/msgtable.h"

#include "base/rtl/array.h"
#include "ov/party/partycli.h"

enum : uint32_t {
  PARTY_FLAG_ENTER_PENDING   = 0x001,  // 150/151 sent
  PARTY_FLAG_STATUS_PENDING  = 0x002,  // 161 sent
  PARTY_FLAG_JOIN_PENDING    = 0x004,  // 162-165 sent
  PARTY_FLAG_WAIT_SHOWN      = 0x008,
  PARTY_FLAG_MISSION_MODE    = 0x010,
  PARTY_FLAG_REDIRECT        = 0x020,
  PARTY_FLAG_ENTERING        = 0x040,
  PARTY_FLAG_LEADER          = 0x080,
  PARTY_FLAG_OBSERVING       = 0x100,
  PARTY_FLAG_IN_FLIGHT       = 0x007,
};
enum : uint32_t {
  PARTY_CONTEXT_FORMATION = 0x1,  // the formation lists were received
  PARTY_IDS               = 0x10000,  // ids travel as 16 bits
  PARTY_BATTLES           = 0x100,    // battle indexes travel as 8 bits
  PARTY_FORMATION_MAX     = 16,
};

struct PartyIndexPair {
  uint32_t key, member;
};

namespace PartyClient {
struct Party {
  uint32_t                 partyId = 0;
  CArray<PartyPlayer>      players{21};
  CArray<PartyHenchman>    henchmen{4};
  CArray<PartyHero>        heroes{10};
  CArray<uint32_t>         minions{64};
  CArray<PartyMember>      members{21};
  CArray<PartyIndexPair>   agentIndex{32};   // sorted by agent id
  CArray<PartyIndexPair>   playerIndex{32};  // sorted by player id
  uint32_t                 battleValue = 0;
  uint32_t                 dirty       = 1;
  uint32_t                 linked      = 0;  // 0, or the linked-party list (1, 2) it is in
};
}  // namespace PartyClient
using PartyClient::Party;

struct PartySearch {
  uint32_t                  ownId = 0;
  CArray<uint32_t>          pairs1{64};
  CArray<uint32_t>          pairs2{64};
  CArray<PartySearchEntry*> entries{64};
};

struct PartyContext {
  uint32_t flags = 0;  // PARTY_CONTEXT_*
  // The party client record.
  CArray<PartyBattle*> battles{64};
  uint32_t             clientFlags     = 0;  // PARTY_FLAG_*
  uint32_t             tournamentValue = 0;
  CArray<Party*>       linked1{64};  // in the order the server linked them
  CArray<Party*>       linked2{64};
  uint32_t             lockCount = 0;
  CArray<Party*>       parties{64};  // by party id
  Party*               building  = nullptr;
  Party*               own       = nullptr;
  uint32_t             waitState = 0;
  // Own-party players with an agent, by player id, in the order they got it.
  CArray<uint32_t>     agentOrder{64};
  // Formation lists and the party search.
  CArray<uint32_t>     formationIds{64};
  CArray<PartyTriple>  formationTriples{21};
  PartySearch          search;
};

PartyContext* PartyCliContextGet();
void*         PartyCliContextCreate();
void          PartyCliContextDestroy(void* context);

// The party of a reference (0: the own party); null when there is none.
Party* PartyCliFind(uint32_t party);
// The reference UI messages carry: 0 for the own party, else its id.
uint32_t PartyCliRef(const Party* party);
// Takes and releases the membership lock (a release without a lock is
// logged and ignored).
void PartyCliLockTake();
void PartyCliLockRelease();
void PartyCliSetFlag(uint32_t flag, bool on);

// Model changes of the protocol's messages (partyctx.cpp).
void PartyCliOnOwnParty(uint32_t partyId, uint32_t leader);                             // 433
void PartyCliOnHenchmanAdd(uint32_t party, uint32_t agent, const wchar_t* name, uint32_t v1, uint32_t v2);  // 446
void PartyCliOnHenchmanRemove(uint32_t party, uint32_t agent);                         // 447
void PartyCliOnHenchmenClear(uint32_t party);                                          // 448
void PartyCliOnHeroAdd(uint32_t party, uint32_t owner, uint32_t agent, uint32_t heroId, uint32_t value);  // 449
void PartyCliOnHeroRemove(uint32_t party, uint32_t owner, uint32_t agent);              // 450
void PartyCliOnLink(uint32_t party, uint32_t list);                                    // 451, 452
void PartyCliOnUnlink(uint32_t party, uint32_t list, uint32_t reason);                 // 453-456
void PartyCliOnPlayerAdd(uint32_t party, uint32_t player, uint32_t flags);             // 458
void PartyCliOnPlayerFlag(uint32_t msgId, uint32_t party, uint32_t player, uint32_t ready);  // 459-462, 464
void PartyCliOnPlayerRemove(uint32_t party, uint32_t player);                          // 463
void PartyCliOnBuildStart(uint32_t party);                                             // 465
void PartyCliOnBuildEnd(uint32_t party);                                               // 466
void PartyCliOnBattleValue(uint32_t party, uint32_t value);                            // 473

// Battles, formation lists and search (partysearch.cpp).
void PartyCliBattleStore(uint32_t index, uint32_t type, const wchar_t* name, uint32_t value, uint32_t value2,
                         uint32_t tournamentId);
void PartyCliBattleRemove(uint32_t index);
void PartyCliBattlesClear(PartyContext* context);
bool PartyCliBattlePasses(const PartyBattle* battle);
void PartyCliOnFormation(const void* msg);                                   // 470
void PartyCliOnSearchPair(uint32_t id1, uint32_t id2, bool pair);            // 474, 475
void PartyCliOnSearchStore(const void* msg);                                 // 476
void PartyCliOnSearchReset(uint32_t ownId);                                  // 477
void PartyCliOnSearchRemove(uint32_t entryId);                               // 478
void PartyCliOnSearchUpdate(uint32_t entryId, uint32_t a, uint32_t b, bool values34);  // 479, 480
void PartyCliSearchFree(PartySearch* search, bool all);

// A party message to the game server (the record in the unpacked layout).
void PartyCliSend(uint32_t bytes, const void* record);
// Copies a text of at most units - 1 characters (a terminator always).
void PartyCliCopyText(wchar_t* out, uint32_t units, const wchar_t* text);
