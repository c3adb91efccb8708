// The card purchase request made from a filled checkout record, and the
// payment account's create and link requests from their record and buffer.
#include <cstring>

#include "ov/net/cli/gcstore.h"
#include "ov/ui/store/storebuy.h"

namespace {

// A record's UTF-16 field as wide text, bounded by the field and the buffer.
template <size_t N>
void Widen(wchar_t (&out)[N], const uint16_t* field, size_t size) {
  // Copying stops at the first of three limits: one short of the output array, the field's size,
  // or a zero in the field. The terminator written afterwards therefore always has room, and a
  // field filled to its end without a zero is still read within its bounds.
  size_t i = 0;
  for (; i + 1 < N && i < size && field[i]; ++i)
    out[i] = (wchar_t)field[i];
  out[i] = 0;
}

// The writes go through a volatile pointer because the compiler may drop a plain memset of a local
// that is never read again.
template <typename T>
void Wipe(T* p) {
  volatile uint8_t* b = reinterpret_cast<volatile uint8_t*>(p);
  for (size_t i = 0; i < sizeof(T); ++i)
    b[i] = 0;
}

}  // namespace

// Every text is widened into one local struct, so a single Wipe at the end clears them all. The
// request gets pointers into that struct, which fixes the order: fill, send, wipe.
void StoreSendCheckout(const StoreCheckoutRecord* rec) {
  struct Texts {
    wchar_t number[65], code[7], expiry[65], holder[65], street[65], city[29], stateCode[3], countryCode[3];
    wchar_t postal[13], stateName[29], region[29], account1[65], account2[65], account3[11];
  } t;
  Widen(t.number, rec->cardNumber, 64);
  Widen(t.code, rec->securityCode, 6);
  Widen(t.expiry, rec->expiry, 64);
  Widen(t.holder, rec->holder, 64);
  Widen(t.street, rec->street, 64);
  Widen(t.city, rec->city, 28);
  // Here the array is as long as the field, so the array sets the limit: at most two characters
  // and the terminator.
  Widen(t.stateCode, rec->stateCode, 3);
  Widen(t.countryCode, rec->countryCode, 3);
  Widen(t.postal, rec->postalCode, 12);
  Widen(t.stateName, rec->stateName, 28);
  Widen(t.region, rec->regionName, 28);
  Widen(t.account1, rec->account1, 64);
  Widen(t.account2, rec->account2, 64);
  Widen(t.account3, rec->account3, 10);
  const uint32_t  values[5] = {0, rec->optionType, rec->issueNumber, rec->startMonth, rec->startYear};
  GcCheckoutTexts texts     = {t.number, t.code, t.expiry,
                               {t.holder, t.street, t.city, t.stateCode, t.countryCode, t.postal, t.stateName, t.region,
                                t.account1, t.account2, t.account3}};
  // The record's item count is cut to the smaller of two limits, GC_STORE_ITEMS_MAX here and
  // STORE_CHECKOUT_ITEMS in the call, before it bounds the product and quantity arrays.
  const uint32_t  count = rec->itemCount < GC_STORE_ITEMS_MAX ? rec->itemCount : GC_STORE_ITEMS_MAX;
  GcApiStoreCheckout(count < STORE_CHECKOUT_ITEMS ? count : uint32_t(STORE_CHECKOUT_ITEMS), rec->productIds,
                     rec->quantities, values, &texts);
  Wipe(&t);
}

// Works as StoreSendCheckout does, with the texts passed as an array of pointers into the local
// struct.
void StoreSendAccount(const StoreAccountRecord* rec) {
  struct Texts {
    wchar_t name[37], password[17], field5[257], field6[33], first[29], last[29], street1[33], street2[33];
    wchar_t city[29], stateCode[33], stateName[33], countryCode[29], countryName[29], postal[13], phone[21];
    wchar_t email[65];
  } t;
  Widen(t.name, rec->accountName, 36);
  Widen(t.password, rec->password, 16);
  Widen(t.field5, rec->field5, 256);
  Widen(t.field6, rec->field6, 32);
  Widen(t.first, rec->firstName, 28);
  Widen(t.last, rec->lastName, 28);
  Widen(t.street1, rec->street1, 32);
  Widen(t.street2, rec->street2, 32);
  Widen(t.city, rec->city, 28);
  Widen(t.stateCode, rec->stateCode, 32);
  Widen(t.stateName, rec->stateName, 32);
  Widen(t.countryCode, rec->countryCode, 28);
  Widen(t.countryName, rec->countryName, 28);
  Widen(t.postal, rec->postalCode, 12);
  Widen(t.phone, rec->phone, 20);
  Widen(t.email, rec->email, 64);
  const uint32_t values[5] = {rec->birthYear, rec->birthMonth, rec->birthDay, rec->option, rec->checkBox};
  // The texts are told apart by position alone, so the order of these sixteen entries must stay as
  // it is.
  const wchar_t* texts[16] = {t.name,      t.password,  t.field5,    t.field6,      t.first,       t.last,
                              t.street1,   t.street2,   t.city,      t.stateCode,   t.stateName,   t.countryCode,
                              t.countryName, t.postal,  t.phone,     t.email};
  GcApiStoreSetBilling(values, texts);
  Wipe(&t);
}

// The buffer holds two texts, the name from 0 and the password from STORE_LINK_PASSWORD_AT. Each
// is copied up to its zero or one short of its part's length, so an unterminated name does not run
// on into the password.
void StoreSendLink(const wchar_t buffer[STORE_LINK_BUFFER_CHARS]) {
  struct Texts {
    wchar_t name[STORE_LINK_PASSWORD_AT], password[STORE_LINK_BUFFER_CHARS - STORE_LINK_PASSWORD_AT];
  } t;
  size_t i = 0;
  for (; i + 1 < STORE_LINK_PASSWORD_AT && buffer[i]; ++i)
    t.name[i] = buffer[i];
  t.name[i] = 0;
  const wchar_t* p = buffer + STORE_LINK_PASSWORD_AT;
  for (i = 0; i + 1 < STORE_LINK_BUFFER_CHARS - STORE_LINK_PASSWORD_AT && p[i]; ++i)
    t.password[i] = p[i];
  t.password[i] = 0;
  GcApiStoreLogin(t.name, t.password);
  Wipe(&t);
}
