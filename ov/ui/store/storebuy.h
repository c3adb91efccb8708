#pragma once
// The rules of buying in the store, apart from the frames that show them:
// the start page's offer banner and click, the checkout page's flags and
// subtotal record, the payment options and their card check, the address
// and account checks, and the checkout and account records the pages fill.
// Text in memory is wchar_t; the records hold UTF-16 fields of fixed size,
// each zero-terminated within its size.
#include <cstddef>
#include <cstdint>

#include "ov/ui/store/storecart.h"

// ---------------------------------------------------------------------------
// Start page.

enum : uint32_t {
  STORE_START_LIST_ITEMS = 6,
  STORE_FEATURED_ITEMS   = 27,
};

struct StoreOfferBanner {
  uint32_t index;
  uint32_t artFile;     // a 1024 x 256 picture
  uint32_t titleText;   // 0: none
  uint32_t bodyText;
  uint32_t bodyColour;
  uint32_t bodyStyle;
  float    columnWidth, rightGap, heightFactor;  // fractions of the picture's width (the factor of its height)
};

// The banner for the cart's open flags and the low word of the account's
// second access mask.
uint32_t                StoreOfferBannerFor(uint32_t openFlags, uint32_t secondAccessLow);
// The banner's row, or null for an index without one.
const StoreOfferBanner* StoreOfferBannerGet(uint32_t index);
// The product a click on the banner opens, or STORE_CART_NONE.
uint32_t                StoreOfferClickProduct(uint32_t openFlags, uint32_t secondAccessLow);
// The featured list and the second list (six codes, STORE_CART_NONE for an
// empty slot) by open flags.
const uint32_t*         StoreFeaturedList();
const uint32_t*         StoreSecondList(uint32_t openFlags);

// ---------------------------------------------------------------------------
// Checkout page.

enum : uint32_t {
  STORE_CHECKOUT_ADDRESS   = 1,
  STORE_CHECKOUT_PAYMENT   = 2,
  STORE_CHECKOUT_SUBTOTAL  = 4,
  STORE_CHECKOUT_QUANTITY  = 8,
  STORE_CHECKOUT_COMPLETE  = 15,
  STORE_SUBTOTAL_NOT_READY = 34,
  // Answers of 34 in a row before the page gives up and shows the error box.
  STORE_SUBTOTAL_RETRIES   = 60,
  STORE_OPTIONS            = 14,  // payment options a subtotal may offer
  STORE_OPTION_SLOTS       = 16,
  STORE_SUBTOTAL_BYTES     = 168,
  STORE_CHECKOUT_ITEMS     = 100,
};

// The subtotal (application record 60), read field by field.
struct StoreSubtotal {
  uint32_t result;
  uint32_t word;
  uint32_t currency;
  uint32_t word2;
  float    amounts[5];
  uint32_t optionCount;
  uint32_t types[STORE_OPTION_SLOTS];
  int32_t  values[STORE_OPTION_SLOTS];  // -1: an ordinary option
};
// Reads a record of `bytes` bytes. A short record, a currency of 4 or more
// or 14 or more options make a failed subtotal (result forced non-zero,
// logged); false then.
bool StoreSubtotalRead(const void* data, size_t bytes, StoreSubtotal* out);
// The first 36 bytes as a purchase reply (for the totals pane).
void StoreSubtotalToReply(const StoreSubtotal* s, StorePurchaseReply* out);

// What the page does with a subtotal's result.
enum StoreSubtotalAction : uint32_t {
  STORE_SUBTOTAL_SHOW,      // flag 4 set; totals and options shown
  STORE_SUBTOTAL_ASK_AGAIN, // flag 4 cleared; asked again a second later
  STORE_SUBTOTAL_ERROR,     // the error box; its retry starts over
};
// `notReadyCount` counts the answers of 34 in a row; any other answer
// resets it, and the 60th in a row turns into the error box.
StoreSubtotalAction StoreSubtotalActionFor(uint32_t result, uint32_t* notReadyCount);

// The request for the cart: server ids and quantities of the entries with a
// quantity above 0 in cart order; `zeroQuantity` tells whether any had 0.
uint32_t StoreSubtotalRequest(const StoreCart* cart, uint32_t ids[STORE_PRODUCTS], uint32_t quantities[STORE_PRODUCTS],
                              bool* zeroQuantity);

// Flags after a change of one bit; true when they changed.
bool StoreCheckoutSetFlag(uint32_t* flags, uint32_t bit, bool on);

// The checkout record (1,824 bytes), zeroed by the store window.
struct StoreCheckoutRecord {
  uint32_t itemCount;
  uint32_t productIds[STORE_CHECKOUT_ITEMS];
  uint32_t quantities[STORE_CHECKOUT_ITEMS];
  uint32_t optionType;
  uint16_t securityCode[6];
  uint32_t issueNumber;
  uint32_t startMonth;
  uint32_t startYear;
  uint16_t holder[64];
  uint16_t street[64];
  uint16_t city[28];
  uint16_t stateCode[3];
  uint16_t stateName[28];
  uint16_t countryCode[3];
  uint16_t regionName[28];
  uint16_t cardNumber[64];
  uint16_t postalCode[12];
  uint16_t expiry[64];
  uint16_t account1[64];
  uint16_t account2[64];
  uint16_t account3[10];
};
static_assert(offsetof(StoreCheckoutRecord, productIds) == 4);
static_assert(offsetof(StoreCheckoutRecord, quantities) == 404);
static_assert(offsetof(StoreCheckoutRecord, optionType) == 804);
static_assert(offsetof(StoreCheckoutRecord, securityCode) == 808);
static_assert(offsetof(StoreCheckoutRecord, issueNumber) == 820);
static_assert(offsetof(StoreCheckoutRecord, startMonth) == 824);
static_assert(offsetof(StoreCheckoutRecord, startYear) == 828);
static_assert(offsetof(StoreCheckoutRecord, holder) == 832);
static_assert(offsetof(StoreCheckoutRecord, street) == 960);
static_assert(offsetof(StoreCheckoutRecord, city) == 1088);
static_assert(offsetof(StoreCheckoutRecord, stateCode) == 1144);
static_assert(offsetof(StoreCheckoutRecord, stateName) == 1150);
static_assert(offsetof(StoreCheckoutRecord, countryCode) == 1206);
static_assert(offsetof(StoreCheckoutRecord, regionName) == 1212);
static_assert(offsetof(StoreCheckoutRecord, cardNumber) == 1268);
static_assert(offsetof(StoreCheckoutRecord, postalCode) == 1396);
static_assert(offsetof(StoreCheckoutRecord, expiry) == 1420);
static_assert(offsetof(StoreCheckoutRecord, account1) == 1548);
static_assert(offsetof(StoreCheckoutRecord, account2) == 1676);
static_assert(offsetof(StoreCheckoutRecord, account3) == 1804);
static_assert(sizeof(StoreCheckoutRecord) == 1824, "the checkout record is 1,824 bytes");

// Copies text into a UTF-16 field of `size` units: at most size - 1
// characters and the terminator.
void StoreCopyField(uint16_t* field, size_t size, const wchar_t* text);
// Writes the cart's entries (count, server ids, quantities).
void StoreCheckoutFillItems(const StoreCart* cart, StoreCheckoutRecord* rec);

// The card purchase request for a filled record: values {0, option type,
// issue number, start month, start year} and its text fields (the card
// number and security code only for the request's encryption). Its copies
// are wiped once sent.
void StoreSendCheckout(const StoreCheckoutRecord* rec);

// ---------------------------------------------------------------------------
// Billing address.

// True when country A sorts after country B: the priority codes "__", "CA",
// "FR", "DE", "IT", "ES", "GB", "US" first, then the names without regard
// to case.
bool StoreCompareCountries(const wchar_t* nameA, const wchar_t* codeA, const wchar_t* nameB, const wchar_t* codeB);

// The edits' lengths: each field's size less its terminator.
enum : uint32_t {
  STORE_ADDRESS_STREET_CHARS = 32,  // each line; the joined street fits 64 less 1
  STORE_ADDRESS_CITY_CHARS   = 27,
  STORE_ADDRESS_NAME_CHARS   = 27,  // state and region names
  STORE_ADDRESS_POSTAL_CHARS = 11,
};

struct StoreAddressInput {
  const wchar_t* street1;
  const wchar_t* street2;
  const wchar_t* city;
  const wchar_t* stateName;   // child 3's text
  const wchar_t* regionName;  // child 4's text
  const wchar_t* postalCode;
  const wchar_t* country;     // chosen code, or null
  const wchar_t* state;       // chosen state code, or null
};
// The fields shown for a country and state: the region name (country "Ot"),
// the state list (country "US") and the state name ("US" with state "Ot").
struct StoreAddressShown {
  bool region, stateList, stateName;
};
StoreAddressShown StoreAddressShownFor(const wchar_t* country, const wchar_t* state);
bool              StoreAddressIsComplete(const StoreAddressInput* in);
void              StoreAddressFill(const StoreAddressInput* in, StoreCheckoutRecord* rec);
// The street field: the first line, and when the second is not empty a
// line feed and as much of it as fits the field with its terminator.
void              StoreJoinStreet(const wchar_t* line1, const wchar_t* line2, uint16_t* field, size_t size);

// ---------------------------------------------------------------------------
// Payment card panel.

enum : uint32_t {
  STORE_OPTION_STORED_TEXT = 34866,
  STORE_PAYMENT_HOLDER_CHARS = 63,
  STORE_PAYMENT_NUMBER_CHARS = 19,
  STORE_PAYMENT_CODE_CHARS   = 4,
  STORE_PAYMENT_ACCOUNT_CHARS = 63,  // account fields 1 and 2
  STORE_PAYMENT_ACCOUNT3_CHARS = 8,
  STORE_PAYMENT_ISSUE_CHARS  = 32,
};
// The label of an option type 1..13, 0 for any other.
uint32_t StorePaymentOptionLabel(uint32_t type);

struct StorePaymentEntry {
  uint32_t option;  // the option entry it stands for
  uint32_t label;   // the type's label text
  bool     stored;  // wrapped in the stored option's text
};
struct StorePaymentOptions {
  uint32_t          types[STORE_OPTIONS];
  int32_t           values[STORE_OPTIONS];
  StorePaymentEntry entries[STORE_OPTIONS];
  uint32_t          count;     // list entries
  uint32_t          selected;  // the list entry selected at once (count when none)
  bool              storedFound;
};
// The option list of a subtotal: types 3 and 5 get no entry, and neither do
// types 0 and above 13 (not offerable; logged); a stored option is selected,
// else the first entry.
void StorePaymentBuildOptions(const StoreSubtotal* s, StorePaymentOptions* out);

// The fields an option type shows.
struct StorePaymentShown {
  bool card;       // holder, number, security code
  bool account;    // account fields 1..3
  bool expiry;     // expiry lists and label
  bool startDate;  // issue number, start label and lists
  bool checkBox;   // the no-start-date box and its picture
  bool line;       // the line above the fields
};
StorePaymentShown StorePaymentShownFor(uint32_t type);

struct StorePaymentInput {
  uint32_t       type;  // the selected option's type; 0 when nothing is selected
  const wchar_t* holder;
  const wchar_t* number;
  const wchar_t* code;
  const wchar_t* account1;
  const wchar_t* account2;
  const wchar_t* account3;
  const wchar_t* issue;
  bool           noStartDate;
  uint32_t       expiryMonth;  // 1..12
  uint32_t       expiryYear;   // four digits
  uint32_t       startMonth;   // 1..12
  uint32_t       startYear;    // four digits
};
// The card check: true when the panel is complete.
bool StorePaymentIsComplete(const StorePaymentInput* in);
// The payment fields of the record; `expiryYearText` is the year list's text.
void StorePaymentFill(const StorePaymentInput* in, const wchar_t* expiryYearText, StoreCheckoutRecord* rec);

// ---------------------------------------------------------------------------
// Payment account pages.

// The account record (1,428 bytes), zeroed by the store window.
struct StoreAccountRecord {
  uint32_t birthYear;
  uint32_t birthMonth;
  uint32_t birthDay;
  uint32_t option;
  uint16_t accountName[36];
  uint16_t password[16];
  uint16_t field5[256];
  uint16_t field6[32];
  uint16_t firstName[28];
  uint16_t lastName[28];
  uint16_t street1[32];
  uint16_t street2[32];
  uint16_t city[28];
  uint16_t stateCode[32];
  uint16_t stateName[32];
  uint16_t countryCode[28];
  uint16_t countryName[28];
  uint16_t postalCode[12];
  uint16_t phone[20];
  uint16_t email[64];
  uint32_t checkBox;
};
static_assert(offsetof(StoreAccountRecord, birthYear) == 0);
static_assert(offsetof(StoreAccountRecord, birthMonth) == 4);
static_assert(offsetof(StoreAccountRecord, birthDay) == 8);
static_assert(offsetof(StoreAccountRecord, option) == 12);
static_assert(offsetof(StoreAccountRecord, accountName) == 16);
static_assert(offsetof(StoreAccountRecord, password) == 88);
static_assert(offsetof(StoreAccountRecord, field5) == 120);
static_assert(offsetof(StoreAccountRecord, field6) == 632);
static_assert(offsetof(StoreAccountRecord, firstName) == 696);
static_assert(offsetof(StoreAccountRecord, lastName) == 752);
static_assert(offsetof(StoreAccountRecord, street1) == 808);
static_assert(offsetof(StoreAccountRecord, street2) == 872);
static_assert(offsetof(StoreAccountRecord, city) == 936);
static_assert(offsetof(StoreAccountRecord, stateCode) == 992);
static_assert(offsetof(StoreAccountRecord, stateName) == 1056);
static_assert(offsetof(StoreAccountRecord, countryCode) == 1120);
static_assert(offsetof(StoreAccountRecord, countryName) == 1176);
static_assert(offsetof(StoreAccountRecord, postalCode) == 1232);
static_assert(offsetof(StoreAccountRecord, phone) == 1256);
static_assert(offsetof(StoreAccountRecord, email) == 1296);
static_assert(offsetof(StoreAccountRecord, checkBox) == 1424);
static_assert(sizeof(StoreAccountRecord) == 1428, "the account record is 1,428 bytes");

enum : uint32_t {
  STORE_LINK_BUFFER_CHARS   = 52,
  STORE_LINK_PASSWORD_AT    = 36,
  STORE_LINK_NAME_CHARS     = 35,  // the link page's edits
  STORE_LINK_PASSWORD_CHARS = 15,
};
// The link page's buffer: the name bounded and terminated at 0, the
// password bounded and terminated at 36.
void StoreLinkFill(const wchar_t* name, const wchar_t* password, wchar_t buffer[STORE_LINK_BUFFER_CHARS]);

// The create request for a filled account record (values: birth year,
// month, day, the option and the check box; then its sixteen texts) and the
// link request for the link page's buffer; their copies are wiped once sent.
void StoreSendAccount(const StoreAccountRecord* rec);
void StoreSendLink(const wchar_t buffer[STORE_LINK_BUFFER_CHARS]);

// Age in whole years on (year, month, day) of someone born on (Y, M, D).
int  StoreAccountAge(int bornYear, int bornMonth, int bornDay, int year, int month, int day);
bool StoreAccountAgeIsEnough(int bornYear, int bornMonth, int bornDay, int year, int month, int day);
// Removes every character that is not a digit, space, "(", ")", "+", "-",
// "/", "X", "\" or "x"; true when anything was removed.
bool StorePhoneClean(wchar_t* text);
bool StorePhoneIsComplete(const wchar_t* text);  // at least 9 digits
bool StoreAccountNameIsValid(const wchar_t* name);
bool StorePasswordIsValid(const wchar_t* password, const wchar_t* repeat);
// The e-mail rule: a name, one at-sign, then a domain with a dot; at most
// 64 characters.
bool StoreEmailIsValid(const wchar_t* email);
