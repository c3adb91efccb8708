// The rules of buying in the store (see storebuy.h).
#include "ov/ui/store/storebuy.h"

#include <cstring>
#include <cwchar>
#include <cwctype>

#include "base/rtl/log.h"

namespace {

// ---------------------------------------------------------------------------
// Start page.

struct FlagChoice {
  uint32_t flag;
  uint32_t value;
  bool     needsNoSecondBit;  // only while the second access mask lacks 0x20000
};

constexpr uint32_t SECOND_ACCESS_BIT = 0x20000;

// Returns the value of the first row whose flag is set, so the order of a table is its priority. A
// row marked needsNoSecondBit is passed over while the second mask has 0x20000, and the search
// goes on below it. If nothing matches, the result is none.
uint32_t FirstMatch(const FlagChoice* rows, size_t count, uint32_t flags, uint32_t secondLow, uint32_t none) {
  for (size_t i = 0; i < count; ++i) {
    if (!(flags & rows[i].flag))
      continue;
    if (rows[i].needsNoSecondBit && (secondLow & SECOND_ACCESS_BIT))
      continue;
    return rows[i].value;
  }
  return none;
}

// Flag 0x100 appears twice. Without the second access bit it ranks above 0x80, so flags 0x180 give
// banner 10. With the bit the first row is skipped and 0x80 wins with banner 9, while 0x100 alone
// still reaches 10 through its later row. Moving rows changes which offer wins.
const FlagChoice kBannerChoice[] = {
    {0x4, 1, false},      {0x8, 4, false},      {0x20, 7, false},    {0x40, 8, false},
    {0x40000, 20, false}, {0x100, 10, true},    {0x80, 9, false},    {0x80000, 21, false},
    {0x100, 10, false},   {0x200, 11, false},   {0x400, 12, false},  {0x4000, 16, false},
    {0x8000, 17, false},  {0x10000, 18, false}, {0x20000, 19, false},
};

// This table has its own order and covers fewer flags than the banners. Flag 0x100 has only the
// conditional row, so alone with the second access bit it gives no product.
const FlagChoice kClickChoice[] = {
    {0x20, 73, false},    {0x8, 61, false},  {0x40, 76, false},  {0x40000, 95, false}, {0x100, 17, true},
    {0x80, 79, false},    {0x80000, 98, false}, {0x200, 83, false}, {0x400, 87, false}, {0x20000, 92, false},
};

constexpr uint32_t WHITE = 0xFFFFFFFFu, GOLD = 0xFFFFBA00u;

// Found by the first field, not by position, so the numbers may have gaps. Each value in
// kBannerChoice, and the fallback 12, needs a row here; otherwise the lookup returns null for a
// banner that was chosen.
const StoreOfferBanner kBanners[] = {
    {1, 347722, 78769, 78771, WHITE, 9, 0.375f, 0.95f - 0.375f, 0.85f},
    {4, 352364, 0, 88095, WHITE, 10, 0.6f, 0.4f, 0.6f},
    {7, 357498, 0, 90035, WHITE, 9, 0.35f, 0.375f - 0.35f, 0.5f},
    {8, 361133, 0, 92286, WHITE, 9, 0.35f, 0.375f - 0.35f, 0.5f},
    {9, 368340, 0, 92295, WHITE, 9, 0.35f, 0.375f - 0.35f, 0.5f},
    {10, 353690, 93367, 92304, WHITE, 10, 0.75f, 0.59f - 0.75f, 0.45f},
    {11, 365004, 0, 93056, WHITE, 9, 0.35f, 0.375f - 0.35f, 0.5f},
    {12, 369093, 0, 94066, WHITE, 9, 0.35f, 0.375f - 0.35f, 0.5f},
    {16, 369565, 94703, 94699, GOLD, 9, 0.4f, 0.425f - 0.4f, 0.47f},
    {17, 369563, 94704, 94699, GOLD, 9, 0.4f, 0.425f - 0.4f, 0.47f},
    {18, 369561, 94705, 94699, GOLD, 9, 0.4f, 0.425f - 0.4f, 0.47f},
    {19, 371688, 0, 96305, WHITE, 9, 0.35f, 0.375f - 0.35f, 0.5f},
    {20, 373561, 0, 97690, WHITE, 9, 0.35f, 0.375f - 0.35f, 0.5f},
    {21, 375812, 0, 97841, WHITE, 9, 0.35f, 0.375f - 0.35f, 0.5f},
};

// Keep the number of codes equal to STORE_FEATURED_ITEMS. Missing ones would be filled with 0,
// which is itself a product code in this list.
const uint32_t kFeatured[STORE_FEATURED_ITEMS] = {67, 63, 64, 0,  1,  2,  3,  4,  5,  31, 32, 33, 34, 35,
                                                  36, 65, 7,  8,  9,  10, 11, 12, 66, 14, 16, 17, 18};

struct SecondList {
  uint32_t flag;
  uint32_t codes[STORE_START_LIST_ITEMS];
};
// Searched from the top, so 0x800 wins over the flags below it. The row with flag 0 matches
// anything and has to stay last. Short lists are filled up with STORE_CART_NONE, because an
// omitted code would become 0 and read as a product.
const SecondList kSecond[] = {
    {0x800, {87, 49, 50, 51, 52, 53}},
    {0x1000, {70, 79, 98, STORE_CART_NONE, STORE_CART_NONE, STORE_CART_NONE}},
    {0x2000, {19, 61, 87, 89, 58, 49}},
    {0x4000, {59, 58, 87, 89, 61, 19}},
    {0x10000, {19, 87, 88, 89, 61, 58}},
    {0, {61, 58, 49, 87, 89, 19}},
};

// ---------------------------------------------------------------------------
// Text helpers.

bool Empty(const wchar_t* s) { return !s || !*s; }
size_t Len(const wchar_t* s) { return s ? wcslen(s) : 0; }
bool Is(const wchar_t* code, const wchar_t* what) { return code && wcscmp(code, what) == 0; }

// Returns the earlier state and sets the flag in the same call, so the caller logs only the first
// time.
uint32_t LoggedOnce(bool* logged) {
  const bool was = *logged;
  *logged        = true;
  return was;
}

// Copies the bytes, because the source may not be aligned for a 32-bit read.
uint32_t ReadWord(const uint8_t* p) {
  uint32_t v;
  memcpy(&v, p, 4);
  return v;
}

bool IsAsciiLetter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }
bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
// A to Z are handled without towlower, so their result doesn't depend on the locale. Only other
// characters go through it.
wchar_t Lower(wchar_t c) { return (c >= L'A' && c <= L'Z') ? wchar_t(c - L'A' + L'a') : wchar_t(towlower(c)); }

}  // namespace

uint32_t StoreOfferBannerFor(uint32_t openFlags, uint32_t secondAccessLow) {
  return FirstMatch(kBannerChoice, sizeof(kBannerChoice) / sizeof(kBannerChoice[0]), openFlags, secondAccessLow, 12);
}

// The pointer refers to the static table, so it stays valid and must not be freed. An unknown
// index gives null.
const StoreOfferBanner* StoreOfferBannerGet(uint32_t index) {
  for (const StoreOfferBanner& b : kBanners)
    if (b.index == index)
      return &b;
  return nullptr;
}

uint32_t StoreOfferClickProduct(uint32_t openFlags, uint32_t secondAccessLow) {
  return FirstMatch(kClickChoice, sizeof(kClickChoice) / sizeof(kClickChoice[0]), openFlags, secondAccessLow,
                    STORE_CART_NONE);
}

const uint32_t* StoreFeaturedList() { return kFeatured; }

const uint32_t* StoreSecondList(uint32_t openFlags) {
  for (const SecondList& l : kSecond)
    if (!l.flag || (openFlags & l.flag))
      return l.codes;
  return kSecond[0].codes;  // not reached: the last row matches any flags
}

// ---------------------------------------------------------------------------
// Checkout page.

bool StoreSubtotalRead(const void* data, size_t bytes, StoreSubtotal* out) {
  *out = StoreSubtotal();
  // A short record is copied over zeros, so all the reads below stay inside raw and missing fields
  // come out as 0. Bytes beyond the known size are ignored.
  uint8_t raw[STORE_SUBTOTAL_BYTES] = {};
  if (data && bytes)
    memcpy(raw, data, bytes < sizeof(raw) ? bytes : sizeof(raw));
  const uint8_t* p = raw;
  out->result      = ReadWord(p + 0);
  out->word        = ReadWord(p + 4);
  out->currency    = ReadWord(p + 8);
  out->word2       = ReadWord(p + 12);
  for (int i = 0; i < 5; ++i)
    memcpy(&out->amounts[i], p + 16 + 4 * i, 4);
  out->optionCount = ReadWord(p + 36);
  // Types start at byte 40 and values at 104. The 64 bytes between them hold 16 words, so more
  // slots than that would make the types run into the values.
  for (uint32_t i = 0; i < STORE_OPTION_SLOTS; ++i) {
    out->types[i]  = ReadWord(p + 40 + 4 * i);
    out->values[i] = (int32_t)ReadWord(p + 104 + 4 * i);
  }
  // The result decides only for a whole record; the limits only matter
  // when there are options and amounts to show.
  if (bytes < STORE_SUBTOTAL_BYTES) {
    LogMsg(1, "Store: subtotal of %zu bytes refused", bytes);
  } else if (out->result == 0 && (out->currency >= STORE_CURRENCIES || out->optionCount >= STORE_OPTIONS)) {
    LogMsg(1, "Store: subtotal refused: currency %u, %u options", out->currency, out->optionCount);
  } else {
    return true;
  }
  // A refused record must not look like success, nor like an answer worth asking for again.
  // Results 0 and STORE_SUBTOTAL_NOT_READY therefore become 0xFFFFFFFF, while another error code
  // is kept for the caller.
  out->result = out->result && out->result != STORE_SUBTOTAL_NOT_READY ? out->result : 0xFFFFFFFFu;
  return false;
}

void StoreSubtotalToReply(const StoreSubtotal* s, StorePurchaseReply* out) {
  out->result      = s->result;
  out->word        = s->word;
  out->currency    = s->currency;
  out->orderNumber = s->word2;
  for (int i = 0; i < 5; ++i)
    out->amounts[i] = s->amounts[i];
}

// The caller keeps notReadyCount between answers. Not-ready answers ask again until their number
// reaches STORE_SUBTOTAL_RETRIES; that one gives the error and resets the count. Any other result
// resets it too, so only consecutive not-ready answers add up.
StoreSubtotalAction StoreSubtotalActionFor(uint32_t result, uint32_t* notReadyCount) {
  if (result == STORE_SUBTOTAL_NOT_READY) {
    if (++*notReadyCount < STORE_SUBTOTAL_RETRIES)
      return STORE_SUBTOTAL_ASK_AGAIN;
    LogMsg(1, "Store: the subtotal was not ready after %u answers", *notReadyCount);
    *notReadyCount = 0;
    return STORE_SUBTOTAL_ERROR;
  }
  *notReadyCount = 0;
  return result == 0 ? STORE_SUBTOTAL_SHOW : STORE_SUBTOTAL_ERROR;
}

// Fills both arrays in step and returns how many places are used; the places behind that are not
// written. Entries with quantity 0 are left out and reported through zeroQuantity, so the result
// can be smaller than the cart's count.
uint32_t StoreSubtotalRequest(const StoreCart* cart, uint32_t ids[STORE_PRODUCTS], uint32_t quantities[STORE_PRODUCTS],
                              bool* zeroQuantity) {
  uint32_t n    = 0;
  *zeroQuantity = false;
  for (uint32_t i = 0; i < cart->count && i < STORE_PRODUCTS; ++i) {
    const StoreCartEntry& e = cart->entries[i];
    if (e.quantity == 0) {
      *zeroQuantity = true;
      continue;
    }
    ids[n]        = StoreGetServerProductId(e.product->id);
    quantities[n] = e.quantity;
    ++n;
  }
  return n;
}

// Returns true only if the flags really changed, so a caller can skip work when the bit already
// had the wanted state.
bool StoreCheckoutSetFlag(uint32_t* flags, uint32_t bit, bool on) {
  const uint32_t was = *flags;
  *flags             = on ? (was | bit) : (was & ~bit);
  return *flags != was;
}

// Copies at most size - 1 characters and fills the rest with zeros. The field is thus terminated,
// and nothing of a longer earlier text stays behind. With size 3, "USA" becomes "US". A null text
// clears the field.
void StoreCopyField(uint16_t* field, size_t size, const wchar_t* text) {
  if (!size)
    return;
  size_t i = 0;
  for (; text && text[i] && i + 1 < size; ++i)
    field[i] = (uint16_t)text[i];
  for (; i < size; ++i)
    field[i] = 0;
}

void StoreCheckoutFillItems(const StoreCart* cart, StoreCheckoutRecord* rec) {
  uint32_t n = 0;
  for (uint32_t i = 0; i < cart->count && n < STORE_CHECKOUT_ITEMS; ++i) {
    rec->productIds[n] = StoreGetServerProductId(cart->entries[i].product->id);
    rec->quantities[n] = cart->entries[i].quantity;
    ++n;
  }
  rec->itemCount = n;
}

// ---------------------------------------------------------------------------
// Billing address.

bool StoreCompareCountries(const wchar_t* nameA, const wchar_t* codeA, const wchar_t* nameB, const wchar_t* codeB) {
  // These codes come before all other countries, in this order. The walk stops at the first one
  // that either side has, so CA sorts ahead of US whatever their names are.
  static const wchar_t* const kFirst[] = {L"__", L"CA", L"FR", L"DE", L"IT", L"ES", L"GB", L"US"};
  for (const wchar_t* p : kFirst) {
    const bool a = Is(codeA, p), b = Is(codeB, p);
    // With the same leading code on both sides the names decide, as for other countries.
    if (a && b)
      break;
    if (a)
      return false;
    if (b)
      return true;
  }
  const wchar_t* x = nameA ? nameA : L"";
  const wchar_t* y = nameB ? nameB : L"";
  for (;; ++x, ++y) {
    const wchar_t cx = Lower(*x), cy = Lower(*y);
    // True means that the first country belongs after the second. Equal names give false, and a
    // name that is the beginning of the other goes first, because its terminating 0 is the smaller
    // value.
    if (cx != cy)
      return cx > cy;
    if (!cx)
      return false;
  }
}

// Decides which extra address inputs apply. StoreAddressIsComplete and StoreAddressFill both ask
// here, so what is required and what is sent follow the same rule. The state name needs both
// country US and state "Ot".
StoreAddressShown StoreAddressShownFor(const wchar_t* country, const wchar_t* state) {
  StoreAddressShown s;
  s.region    = Is(country, L"Ot");
  s.stateList = Is(country, L"US");
  s.stateName = s.stateList && Is(state, L"Ot");
  return s;
}

// Country "Ot" needs a region name and a postal code. Any other country needs a postal code and
// must not be the "__" entry. The second street line is never required.
bool StoreAddressIsComplete(const StoreAddressInput* in) {
  const StoreAddressShown shown = StoreAddressShownFor(in->country, in->state);
  if (Empty(in->street1) || Empty(in->city))
    return false;
  if (shown.stateName && Empty(in->stateName))
    return false;
  if (shown.region)
    return !Empty(in->regionName) && !Empty(in->postalCode);
  return in->country && !Is(in->country, L"__") && !Empty(in->postalCode);
}

void StoreJoinStreet(const wchar_t* line1, const wchar_t* line2, uint16_t* field, size_t size) {
  StoreCopyField(field, size, line1);
  if (Empty(line2) || size < 2)
    return;
  size_t n = 0;
  while (field[n])
    ++n;
  // The line feed, one character and the terminator need three places. In a field of 64, a first
  // line of 61 characters still fits them, while one of 62 leaves the second line out.
  if (n + 2 >= size)
    return;  // no room for the line feed and a character
  field[n++] = 10;
  StoreCopyField(field + n, size - n, line2);
}

// Inputs that don't apply are written as empty, or as "Ot" for the state code, so text typed
// before a change of country doesn't reach the record. StoreCopyField writes the whole size it is
// given, so these numbers must not exceed the lengths of the record's arrays.
void StoreAddressFill(const StoreAddressInput* in, StoreCheckoutRecord* rec) {
  const StoreAddressShown shown = StoreAddressShownFor(in->country, in->state);
  StoreJoinStreet(in->street1, in->street2, rec->street, 64);
  StoreCopyField(rec->city, 28, in->city);
  StoreCopyField(rec->countryCode, 3, in->country);
  StoreCopyField(rec->regionName, 28, shown.region ? in->regionName : L"");
  StoreCopyField(rec->stateCode, 3, shown.stateList ? in->state : L"Ot");
  StoreCopyField(rec->stateName, 28, shown.stateName ? in->stateName : L"");
  StoreCopyField(rec->postalCode, 12, in->postalCode);
}

// ---------------------------------------------------------------------------
// Payment card panel.

uint32_t StorePaymentOptionLabel(uint32_t type) { return type >= 1 && type <= 13 ? 34853 + type : 0; }

void StorePaymentBuildOptions(const StoreSubtotal* s, StorePaymentOptions* out) {
  static bool s_loggedType;
  *out                 = StorePaymentOptions();
  // The limit is applied again here, since the count of a record with an error result was not
  // checked on reading.
  const uint32_t count = s->optionCount < STORE_OPTIONS ? s->optionCount : STORE_OPTIONS;
  for (uint32_t i = 0; i < count; ++i) {
    out->types[i]  = s->types[i];
    out->values[i] = s->values[i];
  }
  out->selected = STORE_OPTIONS;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t t = s->types[i];
    // Types 3 and 5 are dropped without a log line, although they have labels. Types without a
    // label are logged once per run.
    if (t == 3 || t == 5)
      continue;
    const uint32_t label = StorePaymentOptionLabel(t);
    if (!label) {
      if (!LoggedOnce(&s_loggedType))
        LogMsg(1, "Store: payment option of type %u left out", t);
      continue;
    }
    StorePaymentEntry& e = out->entries[out->count];
    e.option             = i;
    e.label              = label;
    e.stored             = s->values[i] != -1;
    if (e.stored) {
      // The selection is a position in entries, not in the reply's options. With types 3, 1, 2 and
      // only the last one stored, the entries are 1 and 2 and the selection is 1. If several are
      // stored, the last one wins.
      out->selected    = out->count;
      out->storedFound = true;
    }
    ++out->count;
  }
  // Without a stored option the first entry is selected. With no entries at all the selection
  // stays STORE_OPTIONS, which callers must not use as an index.
  if (!out->storedFound)
    out->selected = out->count ? 0u : uint32_t(STORE_OPTIONS);
}

StorePaymentShown StorePaymentShownFor(uint32_t t) {
  StorePaymentShown s;
  s.card      = t >= 1 && t <= 12;
  s.account   = t == 12;
  s.expiry    = t >= 1 && t <= 11;
  s.startDate = t == 8 || t == 9;
  s.checkBox  = t == 8;
  s.line      = t != 13;
  return s;
}

bool StorePaymentIsComplete(const StorePaymentInput* in) {
  const uint32_t t = in->type;
  if (t == 13)
    return true;
  if (t < 1 || t > 12)
    return false;
  if (Empty(in->holder) || Empty(in->number))
    return false;
  // Types 4 and 5 need a code of at least four characters, the other types three. Type 13 has
  // already returned and needs no input at all.
  if (Len(in->code) < ((t == 4 || t == 5) ? 4u : 3u))
    return false;
  if ((t == 8 || t == 9) && !(t == 8 && in->noStartDate)) {
    const uint32_t m1 = in->startMonth, y1 = in->startYear, m2 = in->expiryMonth, y2 = in->expiryYear;
    // The start must lie before the expiry, and the same month is refused: 5/2010 to 5/2010 fails,
    // 5/2010 to 6/2010 passes. Type 8 can skip this check through noStartDate.
    if (y2 < y1 || (y2 == y1 && m1 >= m2))
      return false;
  }
  if (t == 12 && (Empty(in->account1) || Empty(in->account2) || Empty(in->account3)))
    return false;
  return true;
}

void StorePaymentFill(const StorePaymentInput* in, const wchar_t* expiryYearText, StoreCheckoutRecord* rec) {
  const uint32_t t = in->type;
  rec->optionType  = t;
  StoreCopyField(rec->cardNumber, 64, in->number);
  StoreCopyField(rec->securityCode, 6, in->code);
  if (t != 12) {
    wchar_t text[64];
    // Month 3 with the year text "2012" gives "03/2012". The precision limits the year to five
    // characters, and a null year leaves just the month and the slash.
    std::swprintf(text, 64, L"%02u/%.5ls", in->expiryMonth, expiryYearText ? expiryYearText : L"");
    StoreCopyField(rec->expiry, 64, text);
  }
  StoreCopyField(rec->holder, 64, in->holder);
  if (t == 8 || t == 9) {
    uint32_t issue = 0;
    // Reads leading digits and stops at the first other character, so "12a" gives 12. A null or
    // empty text gives 0.
    for (const wchar_t* p = in->issue; p && IsDigit(*p); ++p)
      issue = issue * 10 + uint32_t(*p - L'0');
    rec->issueNumber = issue;
    if (t == 8 && in->noStartDate) {
      rec->startMonth = 0;
      rec->startYear  = 0;
    } else {
      rec->startMonth = in->startMonth;
      // Only the last two digits of the year are stored: 2009 becomes 9.
      rec->startYear  = in->startYear % 100;
    }
  }
  if (t == 12) {
    StoreCopyField(rec->account1, 64, in->account1);
    StoreCopyField(rec->account2, 64, in->account2);
    StoreCopyField(rec->account3, 10, in->account3);
  }
}

// ---------------------------------------------------------------------------
// Payment account pages.

void StoreLinkFill(const wchar_t* name, const wchar_t* password, wchar_t buffer[STORE_LINK_BUFFER_CHARS]) {
  // The whole buffer is cleared first, because the copies below write no terminator and the space
  // between name and password has to be zero.
  for (uint32_t i = 0; i < STORE_LINK_BUFFER_CHARS; ++i)
    buffer[i] = 0;
  for (uint32_t i = 0; name && name[i] && i < STORE_LINK_NAME_CHARS; ++i)
    buffer[i] = name[i];
  for (uint32_t i = 0; password && password[i] && i < STORE_LINK_PASSWORD_CHARS; ++i)
    buffer[STORE_LINK_PASSWORD_AT + i] = password[i];
}

// The year counts in full only from the birthday on. Born on 15 June 2000, the age is 12 on 14
// June 2013 and 13 a day later.
int StoreAccountAge(int bornYear, int bornMonth, int bornDay, int year, int month, int day) {
  if (bornMonth < month || (bornMonth == month && day >= bornDay))
    return year - bornYear;
  return year - bornYear - 1;
}

bool StoreAccountAgeIsEnough(int bornYear, int bornMonth, int bornDay, int year, int month, int day) {
  return StoreAccountAge(bornYear, bornMonth, bornDay, year, month, day) > 12;
}

bool StorePhoneClean(wchar_t* text) {
  if (!text)
    return false;
  wchar_t* out = text;
  // Filters in place. The write position never passes the read position, so no character is
  // overwritten before it has been read.
  for (const wchar_t* p = text; *p; ++p)
    if (IsDigit(*p) || wcschr(L" ()+-/X\\x", *p))
      *out++ = *p;
  // If something was dropped, out stands on an old character that is not 0; if not, it stands on
  // the terminator. The test must come before the terminator is written, or it would always say
  // that nothing was removed.
  const bool removed = *out != 0;
  *out               = 0;
  return removed;
}

// Counts digits only, so spaces, brackets and signs don't help to reach nine.
bool StorePhoneIsComplete(const wchar_t* text) {
  uint32_t digits = 0;
  for (const wchar_t* p = text; p && *p; ++p)
    digits += IsDigit(*p);
  return digits >= 9;
}

bool StoreAccountNameIsValid(const wchar_t* name) { return Len(name) >= 5 && IsAsciiLetter(name[0]); }

bool StorePasswordIsValid(const wchar_t* password, const wchar_t* repeat) {
  const wchar_t* a = password ? password : L"";
  const wchar_t* b = repeat ? repeat : L"";
  // Compares up to 16 characters without regard to case. When one text ends earlier, its 0 differs
  // from the other's character, so neither is read past its end.
  for (size_t i = 0; i < 16; ++i) {
    if (Lower(a[i]) != Lower(b[i]))
      return false;
    if (!a[i])
      break;
  }
  if (Len(a) < 8 || !IsAsciiLetter(a[0]))
    return false;
  // At least one character after the first must be something other than an ASCII letter.
  // "abcdefgh" fails and "abcdefg1" passes.
  for (size_t i = 1; i < 16 && a[i]; ++i)
    if (!IsAsciiLetter(a[i]))
      return true;
  return false;
}

bool StoreEmailIsValid(const wchar_t* email) {
  const size_t n = Len(email);
  if (n == 0 || n > 64)
    return false;
  const wchar_t* at = wcschr(email, L'@');
  if (!at || at == email || wcschr(at + 1, L'@'))
    return false;
  const wchar_t* dot = wcschr(at + 1, L'.');
  return dot && dot != at + 1 && dot[1];
}
