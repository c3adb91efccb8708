// Character choice, map entry, game connection, districts, samples.
#include "ov/net/cli/gcmap.h"

#include <cstring>

#include "base/os/addr.h"
#include "base/rtl/err.h"
#include "ov/net/cli/gcauth.h"
#include "ov/net/cli/gcblock.h"
#include "ov/net/cli/gcchar.h"
#include "ov/net/cli/gcgame.h"
#include "ov/net/cli/gcsession.h"
#include "ov/net/cli/gctrans.h"

namespace {

// Newest first, with a zero marking the end of the used part; emptied when a game connection is
// opened.
uint32_t s_samples[GC_SAMPLES];
float    s_rate;
uint32_t s_rateValue;

// The family is read low byte first on any host, while port and address keep their byte order. The
// bytes 2, 0, 0x17, 0xE1, 127, 0, 0, 3 give family 2, port bytes 17 E1 and address 127.0.0.3.
ExeAddr ReadAddr(const uint8_t in[24]) {
  ExeAddr a;
  a.family = (uint16_t)(in[0] | in[1] << 8);
  memcpy(&a.port, in + 2, 2);
  memcpy(&a.addr, in + 4, 4);
  memcpy(a.zero, in + 8, 16);
  return a;
}

// Asks for a character and gathers the answer from several messages: the identity from message 17,
// the address and value through OnAddress. Complete joins them into one record.
struct SelectTrans : GcTrans {
  wchar_t  name[GC_NAME_CHARS];
  uint8_t  identity[16] = {};
  uint8_t  address[24] = {};
  uint32_t value = 0;
  SelectTrans() : GcTrans(0x11, 3) {}
  void Send() override {
    // The session's character is cleared as the request goes out and set again only on success, so
    // a failed choice leaves none selected.
    GcSessionSetCharacter(L"", nullptr);
    // The session kind is added at sending, not in the constructor, so a transaction still waiting
    // in the queue does not carry it.
    m_kind |= GC_TRANS_KIND_SESSION;
    uintptr_t words[] = {10, m_id, (uintptr_t)name};
    GcAuthSend(words, 3);
  }
  uint32_t OnMessage(uint32_t id, const void* msg) override {
    if (id == 17)
      memcpy(identity, static_cast<const uint8_t*>(msg) + 48, 16);
    else if (id == 7)
      GcCharListOnMessage(msg);
    return 1;
  }
  void OnAddress(const uint8_t a[24], uint32_t v) override {
    memcpy(address, a, 24);
    value = v;
  }
  // The record is posted on failure too. Parts that did not arrive are then zero, and the error in
  // the first word tells the reader so.
  void Complete() override {
    if (!m_error)
      GcSessionSetCharacter(name, identity);
    GcBlock<GC_SELECT_BYTES> b;
    b.U32(m_error).Text(name, GC_NAME_CHARS).Raw(identity, 16).Raw(address, 24).U32(value);
    GcTransPost(GC_RECORD_SELECT, b.b, b.n);
  }
};

struct OfferTrans : GcTrans {
  uint32_t value = 0;
  OfferTrans() : GcTrans(0x25, 3) {}
  void Send() override {
    uintptr_t words[] = {53, m_id};
    GcAuthSend(words, 2);
  }
  uint32_t OnMessage(uint32_t id, const void* msg) override {
    if (id == 38)
      value = GcMsg32(msg, 8);
    return 1;
  }
  void Complete() override {
    GcBlock<8> b;
    b.U32(m_error).U32(value);
    GcTransPost(GC_RECORD_PURCHASE_OFFER, b.b, b.n);
  }
};

// The values begin as the request and are overwritten by the answer, so the posted record shows
// what the server chose where it chose something.
struct EnterMapTrans : GcTrans {
  int32_t  values[5];  // game type, value 2, value 3, territory, value 5
  uint8_t  identity[16];
  uint8_t  second[16];
  uint8_t  address[24] = {};
  uint32_t further = 0;
  EnterMapTrans() : GcTrans(0x0F | GC_TRANS_KIND_GAME | GC_TRANS_KIND_SESSION, 3) {}
  void Send() override { GcAuthSendEnterMap(m_id, values, second); }
  uint32_t OnMessage(uint32_t id, const void* msg) override {
    // After the words at 8 and 12 come 24 address bytes at 16, which puts the last word at 40. The
    // message ends the transaction itself by setting the state.
    if (id == 9) {
      values[0] = (int32_t)GcMsg32(msg, 8);
      values[1] = (int32_t)GcMsg32(msg, 12);
      memcpy(address, static_cast<const uint8_t*>(msg) + 16, 24);
      further = GcMsg32(msg, 40);
      m_state = GC_TRANS_STATE_DONE;
    }
    return 1;
  }
  void OnAddress(const uint8_t a[24], uint32_t v) override {
    memcpy(address, a, 24);
    // The word that comes with the address replaces the requested territory, and Complete makes it
    // the current one on success.
    values[3] = (int32_t)v;
  }
  void Complete() override {
    if (!m_error)
      GcApiSetTerritory(values[3]);
    GcBlock<GC_ENTER_MAP_BYTES> b;
    b.U32(m_error);
    for (int32_t v : values)
      b.U32((uint32_t)v);
    b.Raw(identity, 16).Raw(second, 16).Raw(address, 24).U32(further);
    GcTransPost(GC_RECORD_ENTER_MAP, b.b, b.n);
  }
};

// Send is empty because the request travels as the preamble of the new connection. The result
// comes back from the key exchange or message 10.
struct ConnectTrans : GcTrans {
  uint32_t a, b, c, d, e;
  uint8_t  address[24];
  ConnectTrans() : GcTrans(0x10 | GC_TRANS_KIND_GAME, 0) {}
  uint32_t OpenConnection() override {
    // Opening now would break GcGameConnect's rule of one connect at a time, so nothing is touched
    // until the earlier connection has closed.
    if (GcGameIsConnecting())
      return 0;
    memset(s_samples, 0, sizeof(s_samples));
    // Six words, two 16-byte identities and two words make 24 + 32 + 8 = 64 bytes, the size of
    // GC_GAME_LOGIN_RECORD_BYTES. The order is fixed by what the server reads.
    GcBlock<64> r;
    r.U32(0x000C0500).U32(GC_BUILD_NUMBER).U32(1).U32(a).U32(b).U32(c);
    r.Raw(GcSessionGetAccountId(), 16).Raw(GcSessionGetCharacterId(), 16).U32(d).U32(e);
    ExeAddr addr = ReadAddr(address);
    GcGameConnect(m_id, &addr, r.n, r.b);
    return 1;
  }
  void Send() override {}
  void Complete() override {
    GcBlock<GC_CONNECT_GAME_BYTES> r;
    // Here c follows the address, unlike in the login record, where a, b and c stand together.
    r.U32(m_error).U32(a).U32(b).Raw(address, 24).U32(c).U32(d).U32(e);
    GcTransPost(GC_RECORD_CONNECT_GAME, r.b, r.n);
  }
};

struct DistrictTrans : GcTrans {
  uint32_t a, b, c;
  uint32_t total = 0;
  uint32_t slots[GC_DISTRICT_SLOTS] = {};
  DistrictTrans() : GcTrans(0x0E | GC_TRANS_KIND_GAME, 3) {}
  void Send() override {
    // The request carries c before b, while the posted record keeps a, b, c. The two orders must
    // not be mixed up.
    uintptr_t words[] = {11, m_id, a, c, b};
    GcAuthSend(words, 5);
  }
  uint32_t OnMessage(uint32_t id, const void* msg) override {
    if (id != 26)
      return 1;
    // {trans, count, count x {index, population}} unpacked as 32-bit words.
    uint32_t n = GcMsg32(msg, 8);
    // The count comes from the message and is cut to the number of slots, which bounds the loop
    // and its reads.
    if (n > GC_DISTRICT_SLOTS)
      n = GC_DISTRICT_SLOTS;
    for (uint32_t i = 0; i < n; ++i) {
      // Pair i starts at 12 + 8 * i, so pair 2 has its index at 28 and its population at 32. An
      // index beyond the slots still adds to the total. If index 3 comes with 10 and then with 4,
      // its slot holds 4 and the total grows by 14.
      uint32_t index = GcMsg32(msg, 12 + 8 * i) & 0xFF;
      uint32_t population = GcMsg32(msg, 16 + 8 * i) & 0xFF;
      if (index < GC_DISTRICT_SLOTS)
        slots[index] = population;
      total += population;
    }
    m_state = GC_TRANS_STATE_DONE;
    return 1;
  }
  void Complete() override {
    GcBlock<GC_DISTRICTS_BYTES> r;
    r.U32(m_error).U32(a).U32(b).U32(c).U32(total);
    for (uint32_t s : slots)
      r.U32(s);
    GcTransPost(GC_RECORD_DISTRICTS, r.b, r.n);
  }
};

}  // namespace

void GcApiSelectCharacter(const wchar_t* name) {
  SelectTrans* t = new SelectTrans;
  GcCopyText(t->name, name);
  GcTransQueue(t);
}

void GcApiQueryPurchaseOffer() { GcTransQueue(new OfferTrans); }

void GcApiEnterMap(int32_t gameType, int32_t value2, int32_t value3, int32_t territory, const wchar_t* name,
                   const uint8_t identity[16], const uint8_t secondIdentity[16], int32_t value5) {
  // Cancelling comes before the new transaction is queued, because that one is of the game kind
  // itself and would be cancelled too.
  GcCancelTransactions(GC_TRANS_KIND_GAME);
  static const uint8_t kNone[16] = {};
  // A null name leaves the session's character as it is; a name without an identity sets sixteen
  // zero bytes.
  if (name)
    GcSessionSetCharacter(name, identity ? identity : kNone);
  EnterMapTrans* t = new EnterMapTrans;
  t->values[0] = gameType;
  t->values[1] = value2;
  t->values[2] = value3;
  // The current territory is looked up now, so a change made while the transaction waits does not
  // alter the request.
  t->values[3] = territory == GC_TERRITORY_CURRENT ? (int32_t)GcApiGetTerritory() : territory;
  t->values[4] = value5;
  memcpy(t->identity, identity ? identity : kNone, 16);
  memcpy(t->second, secondIdentity ? secondIdentity : kNone, 16);
  GcTransQueue(t);
}

void GcApiSetDefaultDistrict(int32_t district) { GcApiSetTerritory(district); }

// The caller provides 16 bytes; a null pointer is a programming error and asserts.
void GcApiGetClientId(uint8_t out[16]) {
  ASSERTMSG(out, "guid");
  memcpy(out, GcApiGetMachineId(), 16);
}

void GcApiEnterMapDefault() { GcApiEnterMap(11, 0, 0, GC_TERRITORY_CURRENT, nullptr, nullptr, nullptr, 0); }

void GcApiConnectGame(uint32_t a, uint32_t b, const uint8_t address[24], uint32_t c, uint32_t d, uint32_t e) {
  // The extra flag asks for the present game connection to be disconnected as well, which
  // GcApiEnterMap does not do. The new connect opens once that connection has gone.
  GcCancelTransactions(GC_TRANS_KIND_GAME | GC_TRANS_CANCEL_DISCONNECT);
  ConnectTrans* t = new ConnectTrans;
  t->a = a;
  t->b = b;
  t->c = c;
  t->d = d;
  t->e = e;
  memcpy(t->address, address, 24);
  GcTransQueue(t);
}

void GcApiQueryDistricts(uint32_t a, uint32_t b, uint32_t c) {
  DistrictTrans* t = new DistrictTrans;
  t->a = a;
  t->b = b;
  t->c = c;
  GcTransQueue(t);
}

// The mean covers the samples before the first zero: 30, 50, 0 gives newest 30 and mean 40. With
// no samples both are 0. The 64-bit sum cannot overflow, and the test of n avoids dividing by
// zero.
void GcApiGetGameFigures(uint32_t* newest, uint32_t* mean) {
  *newest = s_samples[0];
  uint64_t sum = 0;
  uint32_t n = 0;
  for (; n < GC_SAMPLES && s_samples[n]; ++n)
    sum += s_samples[n];
  *mean = n ? (uint32_t)(sum / n) : 0;
}

void GcApiSetRateFigures(float rate, uint32_t value) {
  s_rate = rate;
  s_rateValue = value;
}

void GcApiGetRateFigures(float* rate, uint32_t* value) {
  *rate = s_rate;
  *value = s_rateValue;
}

// Samples 30, 50 followed by a new 20 become 20, 30, 50, and the oldest falls off the end when the
// array is full. A sample above GC_SAMPLE_MAX is not stored, but the record is posted all the
// same.
void GcMapOnSample(uint32_t sample) {
  if (sample <= GC_SAMPLE_MAX) {
    // The ranges overlap, so memmove is needed; memcpy could overwrite samples before they are
    // moved.
    memmove(s_samples + 1, s_samples, sizeof(s_samples) - sizeof(s_samples[0]));
    s_samples[0] = sample;
  }
  GcTransPost(GC_RECORD_FIGURES, nullptr, 0);
}
