#pragma once
// The store's shopping cart: the products chosen with their quantities, the
// prices of the last catalog, the currency and discount in force, the flags
// the store was opened with, and the rules that decide how many units the
// account may still buy. Every change is announced by a store broadcast.
#include <cstdint>

#include "ov/const/const.h"

enum : uint32_t {
  STORE_CURRENCIES    = 4,   // currency indexes of a catalog
  STORE_DISCOUNTS     = 4,   // discount kinds of a catalog
  STORE_CATALOG_ITEMS = 78,  // items a catalog may list
  STORE_CART_NONE     = 100, // no product
  STORE_CART_FULL     = 127, // units beyond which nothing more is offered
};

// Store broadcasts (frame broadcast message ids).
enum : uint32_t {
  STORE_MSG_ADDED            = 0x20000000,  // product code
  STORE_MSG_CATEGORY_SHOWN   = 0x20000001,  // category 0 or 1
  STORE_MSG_PURCHASE_DONE    = 0x20000002,  // 1 succeeded, 0 failed
  STORE_MSG_CLOSE_CART       = 0x20000003,  // the cart list slides closed
  STORE_MSG_GET_CART         = 0x20000004,  // out: StoreCart*
  STORE_MSG_GET_SHOP_PAGE    = 0x20000005,  // out: the shop category shown
  STORE_MSG_ART_READY        = 0x20000006,  // art file id
  STORE_MSG_SELECT_PRODUCT   = 0x20000007,  // product code
  STORE_MSG_DIRECT_PURCHASE  = 0x20000008,  // product code
  STORE_MSG_PHONE_SUBMITTED  = 0x20000009,
  STORE_MSG_REMOVED          = 0x2000000A,  // product code, or -1 when cleared
  STORE_MSG_QUANTITY         = 0x2000000B,  // StoreCartQuantityMsg
  STORE_MSG_SHOW_CATEGORY    = 0x2000000C,  // category 0 or 1
  STORE_MSG_SHOW_PROMO       = 0x2000000D,
  STORE_MSG_REGION_REPLACED  = 0x2000000E,  // StoreCartReplacedMsg
  STORE_MSG_REGION_APPLIED   = 0x2000000F,
  STORE_MSG_LINK_PAGE_SHOWN  = 0x20000010,
};

struct StoreCartQuantityMsg {
  uint32_t code;
  uint32_t quantity;
};
struct StoreCartReplacedMsg {
  uint32_t oldCode;
  uint32_t newCode;
};

struct StoreCartEntry {
  const ConstStoreProduct* product;  // a row of the product table, never owned
  uint32_t                 quantity;
};

struct StoreCart {
  // A product occurs at most once: one slot per product is enough.
  StoreCartEntry entries[STORE_PRODUCTS];
  uint32_t       count;
  uint32_t       directProduct;
  uint32_t       currency;
  uint32_t       discount;
  uint32_t       openFlags;
  uint32_t       primaryProduct;
  uint32_t       replyAmountSeen;
};

// The catalog record (application record 56): 10,768 bytes, words little
// endian. The server may list up to 128 items.
enum : uint32_t { STORE_CATALOG_SLOTS = 128, STORE_CATALOG_BYTES = 10768 };
struct StoreCatalogMsg {
  uint32_t result;
  uint32_t currency;
  uint32_t discount;
  uint32_t itemCount;
  uint32_t itemIds[STORE_CATALOG_SLOTS];
  float    pricesA[STORE_CURRENCIES][STORE_CATALOG_SLOTS];
  float    pricesB[STORE_CURRENCIES][STORE_CATALOG_SLOTS];
  float    pricesC[STORE_CURRENCIES][STORE_CATALOG_SLOTS];
  uint8_t  unread[128];
  uint16_t text[16];
  uint8_t  rest[STORE_CATALOG_BYTES - 6832];
};
static_assert(sizeof(StoreCatalogMsg) == STORE_CATALOG_BYTES, "the catalog record is 10,768 bytes");

// A purchase reply (application records 59 and 201), 36 bytes.
struct StorePurchaseReply {
  uint32_t result;
  uint32_t word;
  uint32_t currency;
  uint32_t orderNumber;
  float    amounts[5];
};
static_assert(sizeof(StorePurchaseReply) == 36, "a purchase reply is 36 bytes");

void     StoreCartInit(StoreCart* cart);
void     StoreCartAdd(StoreCart* cart, uint32_t code);
void     StoreCartRemove(StoreCart* cart, uint32_t code);
void     StoreCartSetQuantity(StoreCart* cart, uint32_t code, uint32_t quantity);
void     StoreCartClear(StoreCart* cart);
uint32_t StoreCartGetQuantity(const StoreCart* cart, uint32_t code);
uint32_t StoreCartIndexOf(const StoreCart* cart, uint32_t code);
uint32_t StoreCartTestOpenFlags(const StoreCart* cart, uint32_t mask);
void     StoreCartSetOpenFlags(StoreCart* cart, uint32_t flags);
void     StoreCartSetDirectProduct(StoreCart* cart, uint32_t code);
uint32_t StoreCartGetDirectProduct(const StoreCart* cart);
uint32_t StoreCartGetDirectServerId(const StoreCart* cart);
void     StoreCartGetDirectPricesB(const StoreCart* cart, float out[STORE_CURRENCIES]);
void     StoreCartGetDirectPricesC(const StoreCart* cart, float out[STORE_CURRENCIES]);
// The catalog's currency and discount must be below 4 and its item count
// at most 128 (the window refuses other catalogs before this).
void     StoreCartOnCatalog(StoreCart* cart, const StoreCatalogMsg* msg);
void     StoreCartOnPurchaseReply(StoreCart* cart, const StorePurchaseReply* reply);
// Swaps entries to the variants of the region (ConstStoreGetRegion).
void     StoreCartApplyRegion(StoreCart* cart, uint32_t region);
uint32_t StoreCartGetAddable(const StoreCart* cart, uint32_t code, bool countCart);
// 0 when a unit may be added, else 1 not available, 2 needs a chapter
// first, 3 needs chapter access bit 0, 4 needs the product's chapter or
// expansion, 5 the cart is full.
uint32_t StoreCartGetRefusal(const StoreCart* cart, uint32_t code);
bool     StoreCartGrantsChapters(const StoreCart* cart, uint32_t grantMask);
bool     StoreCartIsOnSale(const StoreCart* cart, uint32_t code, bool inCart);
float    StoreCartGetRegularPrice(const StoreCart* cart, float price);
bool     StoreCartIsListed(uint32_t code);
void     StoreGetListPrices(uint32_t code, float out[STORE_CURRENCIES]);
void     StoreGetHalfPrices(uint32_t code, float out[STORE_CURRENCIES]);
uint32_t StoreGetServerProductId(uint32_t code);
uint32_t StoreBitCount(uint32_t value);
