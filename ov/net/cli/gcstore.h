#pragma once
// Store and payment requests of the in-game store. The card number and
// security code are encrypted when the checkout is made and never kept in
// plain. Game thread only.

#include <cstdint>

constexpr uint32_t GC_STORE_ITEMS_MAX = 128;
constexpr uint32_t GC_STORE_LINES_MAX = 16;

enum : uint32_t {
  GC_RECORD_STORE = 55,          // {result} or {result, value}
  GC_RECORD_CATALOG = 56,        // 10,768 bytes
  GC_RECORD_CHECKOUT = 59,       // {result, value 1, value 3, value 2, five floats}
  GC_RECORD_SUBTOTAL = 60,       // 168 bytes
  GC_RECORD_STORE_CLOSE = 62,    // {result}
  GC_RECORD_PHONE_PRICE = 190,   // {result, value, float, texts of 4, 20, 16}
  GC_RECORD_PHONE_CHECKOUT = 201,
};
constexpr uint32_t GC_CATALOG_BYTES = 10768;
constexpr uint32_t GC_CHECKOUT_BYTES = 36;
constexpr uint32_t GC_SUBTOTAL_BYTES = 168;
constexpr uint32_t GC_PHONE_PRICE_BYTES = 92;
static_assert(GC_CATALOG_BYTES == 4 + 8 + 4 + 4 * 128 + 12 * 128 * 4 + 128 + 2 * 16 + 3936);
static_assert(GC_CHECKOUT_BYTES == 4 + 4 * 3 + 4 * 5);
static_assert(GC_SUBTOTAL_BYTES == 4 + 4 * 3 + 4 * 5 + 4 + 64 + 64);
static_assert(GC_PHONE_PRICE_BYTES == 4 + 4 + 4 + 2 * (4 + 20 + 16));
// Catalog block offsets.
enum : uint32_t {
  GC_CATALOG_AT_VALUES = 4,
  GC_CATALOG_AT_COUNT = 12,
  GC_CATALOG_AT_IDS = 16,
  GC_CATALOG_AT_FLOATS = 528,
  GC_CATALOG_AT_TEXT = 6800,
};
// Results of the client.
enum : uint32_t {
  GC_STORE_CATALOG_FULL = 10,    // more than 128 items
  GC_STORE_CARD_REFUSED = 250,   // the card fields could not be encrypted
};

// The checkout's texts: the card fields, then the eleven others in order.
struct GcCheckoutTexts {
  const wchar_t* cardNumber;  // 32
  const wchar_t* securityCode;  // 6
  const wchar_t* expiry;      // 8
  const wchar_t* texts[11];   // 64, 64, 28, 4, 4, 12, 32, 28, 64, 64, 10
};

void GcApiStoreOpen(uint32_t value);
void GcApiStoreClose();
void GcApiStoreGetCatalog();
void GcApiStoreGetCatalogAlt();
void GcApiStoreLogin(const wchar_t* text64, const wchar_t* text16);
void GcApiStoreSetBilling(const uint32_t values[5], const wchar_t* const texts[16]);
void GcApiStoreSubtotal(uint32_t itemCount, const uint32_t* productIds, const uint32_t* quantities);
void GcApiStoreCheckout(uint32_t itemCount, const uint32_t* productIds, const uint32_t* quantities,
                        const uint32_t values[5], const GcCheckoutTexts* texts);
void GcApiStorePhoneCheckout(uint32_t a, uint32_t b, uint32_t c, const wchar_t* text18);
void GcApiStorePhonePrice(uint32_t a, uint32_t b);
