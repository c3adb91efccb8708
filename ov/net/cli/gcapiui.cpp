// The names the game UI calls the client's services by, on the services
// themselves: the character list and creation, the server-held preference
// data and the game server's figures.
#include "ov/net/cli/gcapi.h"
#include "ov/net/cli/gcchar.h"
#include "ov/net/cli/gcmap.h"
#include "ov/net/cli/gcsession.h"

#include <cstring>

// ToInfo copies whole arrays by the destination's size, so these two sizes must agree with the
// service's limits; a change on one side has to stop the build here.
static_assert(sizeof(CharacterInfo::characterName) / sizeof(wchar_t) == GC_NAME_CHARS);
static_assert(sizeof(CharacterInfo::summary) == GC_CHARACTER_SUMMARY_MAX);

namespace {

// The identity's 16 bytes are the key's four words, little-endian.
void ToInfo(const GcCharEntry& e, CharacterInfo* out) {
  *out = {};
  // The two sides use "status" differently: the entry's status becomes pendingDeletion, and the
  // entry's value becomes the status.
  out->pendingDeletion = e.status;
  out->summaryBytes = e.summaryBytes;
  // The words are built by OR, which relies on the clearing of *out above. Bytes 01 02 03 04 give
  // the word 0x04030201.
  for (unsigned w = 0; w < 4; ++w)
    for (unsigned b = 0; b < 4; ++b)
      out->key[w] |= (uint32_t)e.identity[4 * w + b] << 8 * b;
  memcpy(out->characterName, e.name, sizeof(out->characterName));
  memcpy(out->summary, e.summary, sizeof(out->summary));
  out->status = e.value;
}

}  // namespace

void GcApiGetCharacterInfo(const wchar_t* name, CharacterInfo* out) {
  GcCharEntry e;
  GcApiFindCharacter(name, &e);
  ToInfo(e, out);
}

bool GcApiGetCharacterSummary(uint32_t index, CharacterInfo* out) {
  GcCharEntry e;
  // The argument's type picks the service's GcCharEntry overload, so this does not call itself.
  // The output is filled whether or not the index was found.
  bool        found = GcApiGetCharacterSummary(index, &e);
  ToInfo(e, out);
  return found;
}

void GcApiPlayCharacter(const wchar_t* name) { GcApiSelectCharacter(name); }

void GcApiQueryPromotion() { GcApiQueryPurchaseOffer(); }

void GcApiUpdateCharacterSummary(const wchar_t* name, const uint32_t key[4], uint32_t bytes, const uint8_t* summary) {
  uint8_t identity[16];
  // The inverse of ToInfo's packing: 0x04030201 goes out as 01 02 03 04, so a key read from a
  // CharacterInfo gives back the same identity.
  for (unsigned w = 0; w < 4; ++w)
    for (unsigned b = 0; b < 4; ++b)
      identity[4 * w + b] = (uint8_t)(key[w] >> 8 * b);
  GcApiCreateCharacter(name, identity, bytes, summary);
}

void GcApiGetAccountPrefs(CArray<uint8_t>* out) {
  const uint8_t* data = nullptr;
  uint32_t bytes = 0;
  GcApiGetAuthData(&data, &bytes);
  // The caller gets its own copy, sized to the data. With no data the array ends up empty and the
  // copy is skipped, as there may be no pointer to copy from.
  out->SetCount(bytes);
  if (bytes)
    memcpy(out->Ptr(), data, bytes);
}

void GcApiGetPing(uint32_t* newest, uint32_t* average) { GcApiGetGameFigures(newest, average); }

void GcApiGetServerContextLoad(float* cpuShare, uint32_t* tickRate) { GcApiGetRateFigures(cpuShare, tickRate); }
