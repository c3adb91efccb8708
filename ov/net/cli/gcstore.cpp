// Store and payment requests.
#include "ov/net/cli/gcstore.h"

#include <cstring>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "net/services/sdlencrypt.h"
#include "ov/net/cli/gcauth.h"
#include "ov/net/cli/gcblock.h"
#include "ov/net/cli/gctrans.h"

namespace {

// Character limits passed to GcCopyText, in the order of the texts. None may exceed the row width
// of the texts array they fill: 256 for billing, 64 for the checkout below.
const uint32_t kBillingChars[16] = {64, 16, 256, 32, 28, 28, 32, 32, 28, 4, 32, 4, 28, 12, 20, 64};
const uint32_t kCheckoutChars[11] = {64, 64, 28, 4, 4, 12, 32, 28, 64, 64, 10};

// Overwrites what must not linger in memory.
void Wipe(void* p, size_t bytes) {
  // Writing through a volatile pointer keeps the compiler from dropping stores to buffers that are
  // not read again.
  volatile uint8_t* v = static_cast<volatile uint8_t*>(p);
  while (bytes--)
    *v++ = 0;
}

// Totals of message 30: values 1 and 3 always, value 2 for the checkouts,
// the third float negated.
struct Totals {
  uint32_t v1 = 0, v2 = 0, v3 = 0;
  float    f[5] = {};
  // Reads words at 8, 12 and 16 and five floats at 20 to 36. With keepValue2 false, v2 stays 0.
  void Take(const void* msg, bool keepValue2) {
    v1 = GcMsg32(msg, 8);
    if (keepValue2)
      v2 = GcMsg32(msg, 12);
    v3 = GcMsg32(msg, 16);
    for (int i = 0; i < 5; ++i) {
      uint32_t bits = GcMsg32(msg, 20 + 4 * i);
      memcpy(&f[i], &bits, 4);
    }
    f[2] = -f[2];
  }
};

// The caller fills words from index 2 and sets count to the total including the two leading words;
// the largest request uses 2 + 5 + 16 = 23 of the 24. words may point into texts, so an object
// must stay where it was built.
struct ValueTrans : GcTrans {
  uint32_t message, record;
  bool     withValue;
  uint32_t value = 0;
  uintptr_t words[24] = {};
  uint32_t count = 0;
  wchar_t  texts[16][256] = {};
  ValueTrans(uint32_t kind, uint32_t msg, uint32_t rec, bool val)
      : GcTrans(kind, 3), message(msg), record(rec), withValue(val) {}
  void Send() override {
    // The id is filled in here because GcTransQueue assigns it only after construction.
    words[0] = message;
    words[1] = m_id;
    GcAuthSend(words, count);
  }
  uint32_t OnMessage(uint32_t id, const void* msg) override {
    if (id == 28 && withValue)
      value = GcMsg32(msg, 8);
    return 1;
  }
  void Complete() override {
    GcBlock<8> b;
    b.U32(m_error);
    if (withValue)
      b.U32(value);
    GcTransPost(record, b.b, b.n);
  }
};

// Collects one message 35 per item and ends on message 29. Ids lie in one array and the twelve
// floats in twelve arrays of 128, so float k = 2 of item 5 goes to 528 + 4 * (2 * 128 + 5) = 1572.
struct CatalogTrans : GcTrans {
  uint32_t message;
  GcBlock<GC_CATALOG_BYTES> block;
  uint32_t count = 0;
  explicit CatalogTrans(uint32_t msg) : GcTrans(0x1D, 3), message(msg) {}
  void Send() override {
    uintptr_t words[] = {message, m_id};
    GcAuthSend(words, 2);
  }
  uint32_t OnMessage(uint32_t id, const void* msg) override {
    const uint8_t* p = static_cast<const uint8_t*>(msg);
    if (id == 29) {
      memcpy(block.b + GC_CATALOG_AT_VALUES, p + 8, 8);
      m_state = GC_TRANS_STATE_DONE;
    } else if (id == 35) {
      // Item 129 would overrun the arrays. Setting m_error instead makes the next run complete the
      // transaction with the 128 items already stored.
      if (count == GC_STORE_ITEMS_MAX) {
        LogMsg(2, "GcStore: catalog of more than %u items", GC_STORE_ITEMS_MAX);
        m_error = GC_STORE_CATALOG_FULL;
        return 1;
      }
      memcpy(block.b + GC_CATALOG_AT_IDS + 4 * count, p + 8, 4);
      for (uint32_t k = 0; k < 12; ++k)
        memcpy(block.b + GC_CATALOG_AT_FLOATS + 4 * (k * GC_STORE_ITEMS_MAX + count), p + 12 + 4 * k, 4);
      wchar_t text[16];
      GcMsgText(msg, 60, 16, text, 16);
      // The record has room for a single text, so n returns to the same offset for each item and
      // the last text stands.
      block.n = GC_CATALOG_AT_TEXT;
      block.Text(text, 16);
      ++count;
    }
    return 1;
  }
  void Complete() override {
    // Result and count are written last, at their own offsets. That leaves n at 16, so the post
    // names the full record size instead.
    block.n = 0;
    block.U32(m_error);
    block.n = GC_CATALOG_AT_COUNT;
    block.U32(count);
    GcTransPost(GC_RECORD_CATALOG, block.b, GC_CATALOG_BYTES);
  }
};

// Each array is sent as a count and a pointer into the transaction itself. Message 30 brings the
// totals and message 31 the lines; Complete joins both in one record, with 0 in the place of the
// v2 that was not kept.
struct SubtotalTrans : GcTrans {
  uint32_t count;
  uint32_t ids[GC_STORE_ITEMS_MAX];
  uint32_t quantities[GC_STORE_ITEMS_MAX];
  Totals   totals;
  uint32_t lines = 0;
  uint8_t  first[64] = {}, second[64] = {};
  SubtotalTrans() : GcTrans(0x23, 3) {}
  void Send() override {
    uintptr_t words[] = {43, m_id, count, (uintptr_t)ids, count, (uintptr_t)quantities};
    GcAuthSend(words, 6);
  }
  uint32_t OnMessage(uint32_t id, const void* msg) override {
    const uint8_t* p = static_cast<const uint8_t*>(msg);
    if (id == 30) {
      totals.Take(msg, false);
    } else if (id == 31) {
      // The receiver closed the connection on unequal counts.
      lines = GcMsg32(msg, 8);
      // Each line array holds 16 words, 64 bytes, so a count of 20 is cut to 16.
      if (lines > GC_STORE_LINES_MAX)
        lines = GC_STORE_LINES_MAX;
      memcpy(first, p + 12, 64);
      memcpy(second, p + 80, 64);
    }
    return 1;
  }
  void Complete() override {
    GcBlock<GC_SUBTOTAL_BYTES> b;
    b.U32(m_error).U32(totals.v1).U32(totals.v3).U32(0);
    for (float f : totals.f)
      b.F32(f);
    b.U32(lines).Raw(second, 64).Raw(first, 64);
    GcTransPost(GC_RECORD_SUBTOTAL, b.b, b.n);
  }
};

// Serves the card and the phone checkout, which share totals and record layout but send different
// messages. The phone form uses only three values and phoneText and leaves the card and item
// fields unset.
struct CheckoutTrans : GcTrans {
  uint32_t values[5];
  uint8_t  card[SDL_ENCRYPT_BYTES];
  wchar_t  tail[3];
  wchar_t  expiry[8];
  wchar_t  texts[11][64];
  uint32_t count;
  uint32_t ids[GC_STORE_ITEMS_MAX];
  uint32_t quantities[GC_STORE_ITEMS_MAX];
  Totals   totals;
  uint32_t record;
  // The phone checkout's request.
  bool     phone = false;
  wchar_t  phoneText[18] = {};
  CheckoutTrans(uint32_t kind, uint32_t rec) : GcTrans(kind, 3), record(rec) {}
  void Send() override {
    if (phone) {
      uintptr_t words[] = {51, m_id, values[0], values[1], values[2], (uintptr_t)phoneText};
      GcAuthSend(words, 6);
      return;
    }
    // Nine leading words, eleven texts with expiry after the sixth, and four item words make 9 +
    // 12 + 4 = 25, exactly the array size. One more field needs a larger array.
    uintptr_t words[25] = {54, m_id, values[0], values[1], values[2], values[3], values[4], (uintptr_t)card,
                           (uintptr_t)tail};
    uint32_t n = 9;
    for (uint32_t i = 0; i < 11; ++i) {
      words[n++] = (uintptr_t)texts[i];
      if (i == 5)
        words[n++] = (uintptr_t)expiry;
    }
    words[n++] = count;
    words[n++] = (uintptr_t)ids;
    words[n++] = count;
    words[n++] = (uintptr_t)quantities;
    GcAuthSend(words, n);
  }
  uint32_t OnMessage(uint32_t id, const void* msg) override {
    if (id == 30)
      totals.Take(msg, true);
    else if (id == 28 && !phone)
      totals.v1 = GcMsg32(msg, 8);
    return 1;
  }
  void Complete() override {
    GcBlock<GC_CHECKOUT_BYTES> b;
    b.U32(m_error).U32(totals.v1).U32(totals.v3).U32(totals.v2);
    for (float f : totals.f)
      b.F32(f);
    GcTransPost(record, b.b, b.n);
  }
};

// The text offsets in message 36 follow from two bytes a character: 16 + 2 * 4 = 24, and 24 + 2 *
// 20 = 64. price is passed on as the raw word received.
struct PhonePriceTrans : GcTrans {
  uint32_t a, b;
  uint32_t value = 0, price = 0;
  wchar_t  t4[4] = {}, t20[20] = {}, t16[16] = {};
  PhonePriceTrans() : GcTrans(0x22, 3) {}
  void Send() override {
    uintptr_t words[] = {52, m_id, a, b};
    GcAuthSend(words, 4);
  }
  uint32_t OnMessage(uint32_t id, const void* msg) override {
    if (id == 36) {
      value = GcMsg32(msg, 8);
      price = GcMsg32(msg, 12);
      GcMsgText(msg, 16, 4, t4, 4);
      GcMsgText(msg, 24, 20, t20, 20);
      GcMsgText(msg, 64, 16, t16, 16);
    }
    return 1;
  }
  void Complete() override {
    GcBlock<GC_PHONE_PRICE_BYTES> r;
    r.U32(m_error).U32(value).U32(price).Text(t4, 4).Text(t20, 20).Text(t16, 16);
    GcTransPost(GC_RECORD_PHONE_PRICE, r.b, r.n);
  }
};

// Zeroes all 128 entries first so that the unused tail is defined. A count of 0 skips the copies,
// so ids and quantities may then be null. count must be at most 128, which both callers assert.
void CopyItems(uint32_t count, const uint32_t* ids, const uint32_t* quantities, uint32_t* toIds,
               uint32_t* toQuantities) {
  memset(toIds, 0, 4 * GC_STORE_ITEMS_MAX);
  memset(toQuantities, 0, 4 * GC_STORE_ITEMS_MAX);
  if (count) {
    memcpy(toIds, ids, 4 * count);
    memcpy(toQuantities, quantities, 4 * count);
  }
}

}  // namespace

void GcApiStoreOpen(uint32_t value) {
  ValueTrans* t = new ValueTrans(0x1C, 29, GC_RECORD_STORE, false);
  t->words[2] = value;
  t->count = 3;
  // The queue may complete and delete t before this returns, so every field is set first and t is
  // not used afterwards.
  GcTransQueue(t);
}

void GcApiStoreClose() {
  ValueTrans* t = new ValueTrans(0x24, 45, GC_RECORD_STORE_CLOSE, false);
  t->count = 2;
  GcTransQueue(t);
}

// Both catalog requests have kind 0x1D and post the same record; only the message number differs.
void GcApiStoreGetCatalog() { GcTransQueue(new CatalogTrans(39)); }
void GcApiStoreGetCatalogAlt() { GcTransQueue(new CatalogTrans(48)); }

void GcApiStoreLogin(const wchar_t* text64, const wchar_t* text16) {
  ValueTrans* t = new ValueTrans(0x1F, 36, GC_RECORD_STORE, true);
  // The request may wait behind others, so the texts are copied into the transaction and words
  // point to the copies.
  GcCopyText(t->texts[0], 64, text64);
  GcCopyText(t->texts[1], 16, text16);
  t->words[2] = (uintptr_t)t->texts[0];
  t->words[3] = (uintptr_t)t->texts[1];
  t->count = 4;
  GcTransQueue(t);
}

void GcApiStoreSetBilling(const uint32_t values[5], const wchar_t* const texts[16]) {
  ValueTrans* t = new ValueTrans(0x1E, 31, GC_RECORD_STORE, true);
  t->count = 2;
  for (int i = 0; i < 5; ++i)
    t->words[t->count++] = values[i];
  for (int i = 0; i < 16; ++i) {
    GcCopyText(t->texts[i], kBillingChars[i], texts[i]);
    t->words[t->count++] = (uintptr_t)t->texts[i];
  }
  GcTransQueue(t);
}

void GcApiStoreSubtotal(uint32_t itemCount, const uint32_t* productIds, const uint32_t* quantities) {
  ASSERTMSG(itemCount <= GC_STORE_ITEMS_MAX, "itemCount <= arrsize(trans->m_productIds)");
  SubtotalTrans* t = new SubtotalTrans;
  t->count = itemCount;
  CopyItems(itemCount, productIds, quantities, t->ids, t->quantities);
  GcTransQueue(t);
}

void GcApiStoreCheckout(uint32_t itemCount, const uint32_t* productIds, const uint32_t* quantities,
                        const uint32_t values[5], const GcCheckoutTexts* texts) {
  ASSERTMSG(itemCount <= GC_STORE_ITEMS_MAX, "itemCount <= arrsize(trans->m_productIds)");
  CheckoutTrans* t = new CheckoutTrans(0x20, GC_RECORD_CHECKOUT);
  memcpy(t->values, values, sizeof(t->values));
  t->count = itemCount;
  CopyItems(itemCount, productIds, quantities, t->ids, t->quantities);
  // The card fields are encrypted now; only the number's last two
  // characters travel in plain. The bounded copies are wiped.
  wchar_t number[32], code[6];
  GcCopyText(number, texts->cardNumber);
  GcCopyText(code, texts->securityCode);
  uint32_t length = 0;
  while (number[length])
    ++length;
  // A number of 5 characters is copied from index 3; one of 2 or fewer is copied whole.
  GcCopyText(t->tail, number + (length > 2 ? length - 2 : 0));
  if (SdlEncrypt(sizeof(t->card), t->card, number, code) != SDL_ENCRYPT_BYTES) {
    LogMsg(2, "GcStore: card fields too long to encrypt");
    // Step tests m_error first, so the request is completed with this result and never sent.
    t->m_error = GC_STORE_CARD_REFUSED;
  }
  Wipe(number, sizeof(number));
  Wipe(code, sizeof(code));
  const wchar_t* e = texts->expiry ? texts->expiry : L"";
  // A single character before the slash gets a leading zero: "5/27" becomes "05/27". Testing e[0]
  // first keeps an empty text from being read past its end.
  if (e[0] && e[1] == L'/') {
    t->expiry[0] = L'0';
    GcCopyText(t->expiry + 1, 7, e);
  } else {
    GcCopyText(t->expiry, e);
  }
  for (uint32_t i = 0; i < 11; ++i)
    GcCopyText(t->texts[i], kCheckoutChars[i], texts->texts[i]);
  GcTransQueue(t);
}

void GcApiStorePhoneCheckout(uint32_t a, uint32_t b, uint32_t c, const wchar_t* text18) {
  CheckoutTrans* t = new CheckoutTrans(0x21, GC_RECORD_PHONE_CHECKOUT);
  t->phone = true;
  t->values[0] = a;
  t->values[1] = b;
  t->values[2] = c;
  GcCopyText(t->phoneText, text18);
  GcTransQueue(t);
}

void GcApiStorePhonePrice(uint32_t a, uint32_t b) {
  PhonePriceTrans* t = new PhonePriceTrans;
  t->a = a;
  t->b = b;
  GcTransQueue(t);
}
