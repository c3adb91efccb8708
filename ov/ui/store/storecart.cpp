// The shopping cart and its purchase rules.
#include "ov/ui/store/storecart.h"

#include <cstring>
#include <initializer_list>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "ov/net/cli/gcsession.h"

namespace {

// Prices of the last catalog, by product and currency: the list prices and
// the two tables of the phone payment methods.
float s_list[STORE_PRODUCTS][STORE_CURRENCIES];
// All three tables are file-wide, so they are shared by every cart; the catalog handler fills them
// and the price getters copy rows out of them.
float s_tableB[STORE_PRODUCTS][STORE_CURRENCIES];
float s_tableC[STORE_PRODUCTS][STORE_CURRENCIES];

// A rule works in two ways: chapter, access and extra name bits that mostly refuse the product
// when the account already has them, while feature selects a case in the switch of
// StoreCartGetAddable.
struct Rule {
  bool     exists;
  uint32_t chapter;  // against bits 0-5 of the first access mask
  uint32_t access;   // against the second access mask's low word
  uint32_t extra;    // against its high word
  uint32_t feature;  // account feature id
};

// The purchase rules by product code; codes without one cannot be bought.
struct RuleTable {
  Rule rules[STORE_PRODUCTS] = {};
  // Both ends of the range are included, and last must stay below STORE_PRODUCTS because nothing
  // checks the index here.
  void Set(uint32_t first, uint32_t last, uint32_t chapter, uint32_t access, uint32_t extra, uint32_t feature) {
    for (uint32_t code = first; code <= last; ++code)
      rules[code] = {true, chapter, access, extra, feature};
  }
  // Codes 20 to 26, 30 and 84 to 86 are never set, so exists stays false and StoreCartGetAddable
  // answers 0 for them.
  RuleTable() {
    Set(0, 6, 1, 0, 0, 0);
    Set(7, 13, 2, 0, 0, 0);
    Set(14, 15, 4, 0, 0, 0);
    Set(16, 16, 0, 0x10000, 0, 0);
    Set(17, 17, 0, 0x20000, 0, 0);
    Set(18, 18, 1, 0x20000, 0, 0);
    Set(19, 19, 0, 0, 0, 1);
    Set(27, 27, 0, 0, 0, 15);
    Set(28, 28, 0, 0, 0, 17);
    Set(29, 29, 0, 0, 0, 18);
    Set(31, 36, 1, 0x3F80, 0, 0);
    Set(43, 48, 1, 0x3F80, 0, 0);
    Set(37, 42, 0, 0x3F80, 0, 0);
    // Codes 49 to 55 take these features in turn, so 49 gets 28 and 54 gets 88. FamilyRule and the
    // feature switch repeat such pairs as literals, so a change here must be made there too.
    const uint32_t f49[] = {28, 29, 30, 31, 32, 88, 33};
    for (uint32_t i = 0; i < 7; ++i)
      Set(49 + i, 49 + i, 0, 0, 0, f49[i]);
    Set(56, 56, 0, 0, 2, 0);
    const uint32_t f57[] = {87, 91, 92, 89, 90, 93};
    for (uint32_t i = 0; i < 6; ++i)
      Set(57 + i, 57 + i, 0, 0, 0, f57[i]);
    Set(63, 63, 7, 0, 0, 0);
    // These are chapter masks rather than features: 64, 65 and 66 each stand for one of the low
    // three bits, and 67 for all three.
    const uint32_t c64[] = {1, 2, 4, 7};
    for (uint32_t i = 0; i < 4; ++i)
      Set(64 + i, 64 + i, c64[i], 0x20000, 0, 0);
    const uint32_t f68[] = {98, 99, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 112, 114, 115, 117};
    for (uint32_t i = 0; i < 16; ++i)
      Set(68 + i, 68 + i, 0, 0, 0, f68[i]);
    const uint32_t f87[] = {118, 119, 120, 121, 122, 123, 124, 125, 126, 129, 130, 131, 132};
    for (uint32_t i = 0; i < 13; ++i)
      Set(87 + i, 87 + i, 0, 0, 0, f87[i]);
  }
};
const RuleTable kRules;

// The chapter products that may lead the cart, in order of preference.
const uint32_t kPreference[] = {14, 7, 8, 9, 10, 11, 12, 31, 32, 33, 34, 35, 36};
// Upgrades checked again after a removal, in order.
const uint32_t kDependent[] = {87, 88, 89, 84, 80, 85, 81, 82, 86, 83, 74, 75, 76, 77, 78, 79, 73, 71, 72,
                               70, 68, 69, 61, 58, 59, 60, 62, 19, 56, 17, 49, 50, 51, 52, 53, 55, 57};

// This must accept exactly the codes in kPreference; a code missing there could become primary on
// its first add but would never be found by FirstPreferred.
bool IsPreferenceCode(uint32_t code) {
  return (code >= 7 && code <= 12) || code == 14 || (code >= 31 && code <= 36);
}

// The grant bit a product gives to the cart.
uint32_t GrantsOf(uint32_t code) {
  // Grant bits sit one place above the chapter bits of the rules, so chapter 1 matches grant 2.
  // Code 67 collects 2, 4, 8 and 0x10, which makes 0x1E, while 63 lacks 0x10 and gives 0x0E.
  uint32_t g = 0;
  if (code == 18 || (code >= 31 && code <= 36) || code == 63 || code == 64 || code == 67)
    g |= 2;
  if ((code >= 7 && code <= 12) || code == 63 || code == 65 || code == 67)
    g |= 4;
  if (code == 14 || code == 63 || code == 66 || code == 67)
    g |= 8;
  if (code == 17 || code == 18 || (code >= 64 && code <= 67))
    g |= 0x10;
  return g;
}

// Callers often pass the address of a local variable, so data may only be relied on until this
// call returns.
void Broadcast(uint32_t msgId, void* data) { FrameBroadcastMessage(msgId, data, nullptr); }

// Each entry must hold a non-null product, since it is dereferenced without a test.
uint32_t CodeOf(const StoreCartEntry& e) { return e.product->id; }

// Walks the preference list rather than the cart, so the order of entries has no influence.
// Passing STORE_CART_NONE as except leaves no code out.
uint32_t FirstPreferred(const StoreCart* cart, uint32_t except) {
  for (uint32_t code : kPreference)
    if (code != except && StoreCartIndexOf(cart, code) != 0xFFFFFFFFu)
      return code;
  return STORE_CART_NONE;
}

// The account's masks and feature counts as the rules read them.
struct Account {
  // A keeps only the low 32 bits of the first mask, while the second mask is split in two halves.
  // The values are a snapshot taken at construction.
  uint32_t A, secondLow, secondHigh;
  Account() {
    A          = (uint32_t)GcApiGetAccessMask(0);
    uint64_t x = GcApiGetExtraAccessMask(0);
    secondLow  = (uint32_t)x;
    secondHigh = (uint32_t)(x >> 32);
  }
};
uint32_t F(uint32_t feature) { return GcApiGetAccountFeatureCount((uint16_t)feature); }

// Subtraction that stops at 0, so a quantity above the limit does not wrap to a huge unsigned
// number.
uint32_t Less(uint32_t m, uint32_t c) { return m > c ? m - c : 0; }

// The feature rules of the upgrade families (free and any hold).
uint32_t FamilyRule(const StoreCart* cart, uint32_t t) {
  // Each upgrade is looked up twice, as a feature on the account and as a product in the cart. The
  // two arguments of none and has must therefore name the same upgrade, such as feature 132 and
  // code 99.
  auto Q    = [cart](uint32_t code) { return StoreCartGetQuantity(cart, code); };
  auto none = [&](uint32_t f, uint32_t q) { return F(f) == 0 && Q(q) == 0; };
  auto has  = [&](uint32_t f, uint32_t q) { return F(f) != 0 || Q(q) != 0; };
  switch (t) {
    case 98:
    case 99: return has(132, 99) ? 0 : none(101, 70) ? 1 : 0;
    case 101:
      if (has(132, 99))
        return 0;
      // Feature 101 is refused only when both 99 and 98 are held; one of them alone still allows
      // it. Feature 104 below is stricter, since either 102 or 103 refuses it.
      if (has(99, 69))
        return none(98, 68) ? 1 : 0;
      return 1;
    case 102:
    case 103: return none(104, 73) ? 1 : 0;
    case 104: return has(102, 71) ? 0 : none(103, 72) ? 1 : 0;
    case 105:
    case 106: return none(107, 76) ? 1 : 0;
    case 107: return has(105, 74) ? 0 : none(106, 75) ? 1 : 0;
    case 108:
    case 109: return has(132, 99) ? 0 : none(110, 79) ? 1 : 0;
    case 110:
      if (has(132, 99))
        return 0;
      if (has(108, 77))
        return none(109, 78) ? 1 : 0;
      return 1;
    case 112:
    case 114:
    case 115: return none(117, 83) ? 1 : 0;
    // The three tests add up as 0 or 1 each, so one held upgrade still allows 117 and two refuse
    // it.
    case 117: return (has(112, 80) + has(114, 81) + has(115, 82)) <= 1 ? 1 : 0;
    case 121:
    case 122: return none(123, 92) ? 1 : 0;
    case 123: return has(122, 91) ? 0 : none(121, 90) ? 1 : 0;
    case 124:
    case 125: return none(126, 95) ? 1 : 0;
    case 126: return has(124, 93) ? 0 : none(125, 94) ? 1 : 0;
    case 129:
    case 130: return has(132, 99) ? 0 : none(131, 98) ? 1 : 0;
    case 131:
      if (has(132, 99))
        return 0;
      if (has(129, 96))
        return none(130, 97) ? 1 : 0;
      return 1;
    case 132: {
      // Together with the cart tests in the return below, this refuses 132 while any of its nine
      // related products is in the cart. Only what the account already holds is weighed.
      if (Q(69) || Q(68) || Q(77) || Q(78))
        return 0;
      // Single upgrades weigh 1 and the combined ones 2. Holding 98, 99, 110 and 129 gives 1+1+2+1
      // = 5 and still passes; adding 130 makes 6 and refuses.
      uint32_t weight = 0;
      for (uint32_t f : {98u, 99u, 108u, 109u, 129u, 130u})
        weight += F(f) != 0;
      for (uint32_t f : {101u, 110u, 131u})
        weight += F(f) != 0 ? 2 : 0;
      return weight <= 5 && !Q(96) && !Q(97) && !Q(98) && !Q(79) && !Q(70) ? 1 : 0;
    }
    default: return 0;
  }
}

// These are the features that have a case in FamilyRule; the two must be kept in step, or a new
// case would never be reached.
bool IsFamily(uint32_t t) {
  return (t >= 98 && t <= 117 && t != 100 && t != 111 && t != 113 && t != 116) || (t >= 121 && t <= 126) ||
         (t >= 129 && t <= 132);
}

// The last entry fills the gap, so the order of entries is not kept and an index held across this
// call may name another product. The cart must not be empty.
void RemoveAt(StoreCart* cart, uint32_t index) {
  cart->entries[index] = cart->entries[cart->count - 1];
  --cart->count;
}

}  // namespace

uint32_t StoreBitCount(uint32_t value) {
  uint32_t n = 0;
  // Each step clears the lowest set bit, so the loop runs once per set bit: 5 becomes 4, then 0,
  // which counts 2.
  for (; value; value &= value - 1)
    ++n;
  return n;
}

void StoreCartInit(StoreCart* cart) {
  memset(cart, 0, sizeof(*cart));
  // Zero would not do here, because 0 is itself a valid product code.
  cart->primaryProduct = STORE_CART_NONE;
}

// The first match suffices because StoreCartAdd raises the quantity of an existing entry instead
// of adding a second one.
uint32_t StoreCartIndexOf(const StoreCart* cart, uint32_t code) {
  for (uint32_t i = 0; i < cart->count; ++i)
    if (CodeOf(cart->entries[i]) == code)
      return i;
  return 0xFFFFFFFFu;
}

// A result of 0 does not prove absence: StoreCartSetQuantity can leave an entry in place with
// quantity 0.
uint32_t StoreCartGetQuantity(const StoreCart* cart, uint32_t code) {
  uint32_t i = StoreCartIndexOf(cart, code);
  return i == 0xFFFFFFFFu ? 0 : cart->entries[i].quantity;
}

// No purchase rule or limit is applied here; a caller that wants them asks StoreCartGetRefusal
// first.
void StoreCartAdd(StoreCart* cart, uint32_t code) {
  const ConstStoreProduct* product = ConstStoreGetProduct(code);
  uint32_t                 i       = StoreCartIndexOf(cart, code);
  if (i != 0xFFFFFFFFu) {
    StoreCartQuantityMsg msg = {code, ++cart->entries[i].quantity};
    Broadcast(STORE_MSG_QUANTITY, &msg);
    return;
  }
  ASSERTMSG(cart->count < STORE_PRODUCTS, "cart->count < STORE_PRODUCTS");
  cart->entries[cart->count++] = {product, 1};
  // The entry must already be in the cart at this point, so that FirstPreferred can pick it. With
  // 31 as primary, adding 8 makes 8 primary, but adding 32 changes nothing.
  if (IsPreferenceCode(code))
    cart->primaryProduct = cart->primaryProduct == STORE_CART_NONE ? code : FirstPreferred(cart, STORE_CART_NONE);
  Broadcast(STORE_MSG_ADDED, &code);
}

void StoreCartRemove(StoreCart* cart, uint32_t code) {
  uint32_t index = StoreCartIndexOf(cart, code);
  ASSERTMSG(index != 0xFFFFFFFFu, "index != (unsigned)-1");
  RemoveAt(cart, index);
  // Done after the entry is gone, otherwise the removed code could be chosen again.
  if (code == cart->primaryProduct)
    cart->primaryProduct = FirstPreferred(cart, STORE_CART_NONE);
  Broadcast(STORE_MSG_REMOVED, &code);
  // Removing one product can take away what others need, so each dependent is judged again. The
  // lookup goes by code because nested removals move the entries, and the recursion ends because
  // each call takes one entry out.
  for (uint32_t dependent : kDependent) {
    if (StoreCartIndexOf(cart, dependent) == 0xFFFFFFFFu)
      continue;
    uint32_t reason = StoreCartGetRefusal(cart, dependent);
    // Reason 1 keeps the product, since one already in the cart often gets it merely for having
    // reached its limit. Reasons 2 to 4 mean a lost requirement and 5 an overfull cart. Without
    // chapter bits on the account, removing the sole code 7 gives 17 reason 2, and 17 goes too.
    if (reason >= 2 && reason <= 5)
      StoreCartRemove(cart, dependent);
  }
}

void StoreCartSetQuantity(StoreCart* cart, uint32_t code, uint32_t quantity) {
  uint32_t index = StoreCartIndexOf(cart, code);
  ASSERTMSG(index != 0xFFFFFFFFu, "index != (unsigned)-1");
  // Passing false leaves the entry's own quantity out of C, so the request is compared with a
  // total and not with what could be added on top. An answer of 0 sets the quantity to 0 but keeps
  // the entry.
  uint32_t addable               = StoreCartGetAddable(cart, code, false);
  cart->entries[index].quantity = quantity < addable ? quantity : addable;
  StoreCartQuantityMsg msg      = {code, cart->entries[index].quantity};
  Broadcast(STORE_MSG_QUANTITY, &msg);
}

void StoreCartClear(StoreCart* cart) {
  for (uint32_t i = 0; i < cart->count; ++i) {
    uint32_t code = CodeOf(cart->entries[i]);
    Broadcast(STORE_MSG_REMOVED, &code);
  }
  // The count drops only after the loop, so the entries still exist while their removal messages
  // go out. The message with code 0xFFFFFFFF then follows once the cart is empty.
  cart->count   = 0;
  uint32_t none = 0xFFFFFFFFu;
  Broadcast(STORE_MSG_REMOVED, &none);
  // The discount changes only if the cart had a primary product and no purchase reply with a
  // positive third amount has been recorded since StoreCartInit.
  if (cart->primaryProduct != STORE_CART_NONE) {
    cart->primaryProduct = STORE_CART_NONE;
    if (!cart->replyAmountSeen)
      cart->discount = 2;
  }
}

uint32_t StoreCartTestOpenFlags(const StoreCart* cart, uint32_t mask) { return cart->openFlags & mask; }
void     StoreCartSetOpenFlags(StoreCart* cart, uint32_t flags) { cart->openFlags = flags; }

void StoreCartSetDirectProduct(StoreCart* cart, uint32_t code) {
  cart->directProduct = code;
  Broadcast(STORE_MSG_DIRECT_PURCHASE, &code);
}
uint32_t StoreCartGetDirectProduct(const StoreCart* cart) { return cart->directProduct; }
uint32_t StoreCartGetDirectServerId(const StoreCart* cart) { return StoreGetServerProductId(cart->directProduct); }
void     StoreCartGetDirectPricesB(const StoreCart* cart, float out[STORE_CURRENCIES]) {
  // A direct product outside the table falls back to the row of code 0, which keeps the read
  // within bounds.
  const uint32_t code = cart->directProduct < STORE_PRODUCTS ? cart->directProduct : 0;
  memcpy(out, s_tableB[code], sizeof(s_tableB[code]));
}
void StoreCartGetDirectPricesC(const StoreCart* cart, float out[STORE_CURRENCIES]) {
  const uint32_t code = cart->directProduct < STORE_PRODUCTS ? cart->directProduct : 0;
  memcpy(out, s_tableC[code], sizeof(s_tableC[code]));
}

void StoreCartOnCatalog(StoreCart* cart, const StoreCatalogMsg* msg) {
  ASSERTMSG(msg->currency < STORE_CURRENCIES && msg->discount < STORE_DISCOUNTS &&
                msg->itemCount <= STORE_CATALOG_SLOTS,
            "catalog within its limits");
  cart->currency = msg->currency;
  cart->discount = msg->discount;
  // Products missing from the new catalog thus report list prices of 0 instead of those of an
  // earlier one.
  memset(s_list, 0, sizeof(s_list));
  // The outer loop runs over codes because several codes share one server id: codes 0 to 5 all map
  // to 1 and receive the same prices. If the message repeats an id, its first slot wins.
  for (uint32_t code = 0; code < STORE_PRODUCTS; ++code) {
    const uint32_t id = StoreGetServerProductId(code);
    for (uint32_t i = 0; i < msg->itemCount; ++i) {
      if (msg->itemIds[i] != id)
        continue;
      for (uint32_t c = 0; c < STORE_CURRENCIES; ++c) {
        // The message is laid out by currency and then slot, the tables by product and then
        // currency, so the values are copied one at a time.
        s_list[code][c]   = msg->pricesA[c][i];
        s_tableB[code][c] = msg->pricesB[c][i];
        s_tableC[code][c] = msg->pricesC[c][i];
      }
      break;
    }
  }
}

void StoreCartOnPurchaseReply(StoreCart* cart, const StorePurchaseReply* reply) {
  if (reply->amounts[2] > 0)
    cart->replyAmountSeen = 1;
}

void StoreCartApplyRegion(StoreCart* cart, uint32_t region) {
  // The first entry stands for the whole cart. When it already has the region, nothing is changed
  // and no message is sent, not even STORE_MSG_REGION_APPLIED; an empty cart does reach that
  // message.
  if (cart->count && cart->entries[0].product->region == region)
    return;
  for (uint32_t i = 0; i < cart->count; ++i) {
    StoreCartEntry&           e        = cart->entries[i];
    // The code is copied now because e may refer to a different product after the replacement or
    // removal below.
    const uint32_t            oldCode  = CodeOf(e);
    const uint32_t            id       = StoreGetServerProductId(oldCode);
    const ConstStoreCategory* category = ConstStoreFindCategory(e.product->category);
    if (!category || !category->first)
      continue;
    // The range includes last. A variant is a product of the same category with the same server
    // id, and region 0 fits any region. The search may find the entry's own product, in which case
    // the replaced message carries two equal codes.
    for (const ConstStoreProduct* const* p = category->first; p <= category->last; ++p) {
      if (StoreGetServerProductId((*p)->id) != id || ((*p)->region != region && (*p)->region != 0))
        continue;
      const uint32_t newCode = (*p)->id;
      uint32_t       other   = StoreCartIndexOf(cart, newCode);
      if (other != 0xFFFFFFFFu && other != i) {
        // Both variants were in the cart: one entry holds them, within the
        // product's limit.
        LogMsg(1, "Store: product %u joins its region variant %u", oldCode, newCode);
        // A limit of 0 counts as 1. With a limit of 4, quantities 2 and 3 join to 4, not 5.
        const uint32_t limit = (*p)->limit ? (*p)->limit : 1;
        const uint32_t sum   = cart->entries[other].quantity + e.quantity;
        cart->entries[other].quantity = sum < limit ? sum : limit;
        // The last entry moves into this slot, so i steps back to visit it. At index 0 the
        // unsigned value wraps and the loop's increment brings it back to 0.
        RemoveAt(cart, i--);
      } else {
        // Variants may differ in their limit: the quantity keeps within it.
        const uint32_t limit = (*p)->limit ? (*p)->limit : 1;
        e.product            = *p;
        e.quantity           = e.quantity < limit ? e.quantity : limit;
      }
      if (cart->primaryProduct == oldCode)
        cart->primaryProduct = newCode;
      StoreCartReplacedMsg msg = {oldCode, newCode};
      Broadcast(STORE_MSG_REGION_REPLACED, &msg);
      break;
    }
  }
  Broadcast(STORE_MSG_REGION_APPLIED, nullptr);
}

bool StoreCartGrantsChapters(const StoreCart* cart, uint32_t grantMask) {
  // Entries with quantity 0 grant nothing, and one matching bit of grantMask is enough.
  for (uint32_t i = 0; i < cart->count; ++i)
    if (cart->entries[i].quantity && (GrantsOf(CodeOf(cart->entries[i])) & grantMask))
      return true;
  return false;
}

// The order of the tests matters: special products return early to avoid the general tests below
// them. countCart decides whether the units of P already in the cart count against its limit.
uint32_t StoreCartGetAddable(const StoreCart* cart, uint32_t P, bool countCart) {
  if (P >= STORE_PRODUCTS || !kRules.rules[P].exists)
    return 0;
  const Rule&    R = kRules.rules[P];
  const Account  acc;
  const uint32_t M   = ConstStoreGetProduct(P)->limit;
  const uint32_t C   = countCart ? StoreCartGetQuantity(cart, P) : 0;
  const uint32_t d   = acc.A & 0x3F;
  // These are the access bits used in the rule table: 0x3F80, 0x10000 and 0x20000. Other bits of
  // the account's mask are dropped.
  const uint32_t X   = acc.secondLow & 0x33F80;
  const uint32_t Y   = acc.secondHigh & 3;
  auto           G   = [cart](uint32_t mask) { return StoreCartGrantsChapters(cart, mask); };
  auto           Q   = [cart](uint32_t code) { return StoreCartGetQuantity(cart, code); };
  const bool     any = d != 0 || G(0x1E);

  // This must precede the general chapter test, because their mask 7 would refuse an account with
  // just one chapter. One of the low three bits still allows them; two refuse.
  if (P == 63 || P == 67)
    return StoreBitCount(acc.A & 7) >= 2 || G(2 | 4 | 8) ? 0 : Less(M, C);
  // A chapter is refused when the account has it or when something in the cart already grants it.
  if (((R.chapter & 1) && G(2)) || ((R.chapter & 2) && G(4)) || ((R.chapter & 4) && G(8)) || (R.chapter & d))
    return 0;
  // Returning here skips the access test, so an account that has some of the 0x3F80 bits can still
  // get these codes.
  if (P >= 31 && P <= 36)
    return Less(M, C);
  if (P == 57)
    return d != 0 && !G(0x1E) && F(87) == 0 ? Less(M, C) : 0;
  if (P >= 64 && P <= 66) {
    // Code 64 gives 2, 65 gives 4 and 66 gives 8, the same bits that GrantsOf assigns to them.
    const uint32_t grant = 2u << (P - 64);
    return Q(17) || G(grant) || F(0) ? 0 : Less(M, C);
  }
  if ((R.access & X) || (R.extra & Y))
    return 0;
  if (R.access & 0x20000) {
    if (P == 18 && (Q(17) || G(2)))
      return 0;
    if (P == 17) {
      if (Q(18) || Q(64) || Q(65) || Q(66) || Q(67))
        return 0;
      // Code 17 needs a chapter under it, either on the account or in the cart; code 56 has the
      // same need in the branch below.
      if ((d & 7) == 0 && !G(0x0E))
        return 0;
    }
  } else if ((R.extra & 2) && (d & 7) == 0 && !G(0x0E)) {
    return 0;
  }
  // Codes 37 to 48 arrive here. Those with a chapter are for accounts without chapter bit 0, the
  // others for accounts that have it; a chapter in the cart does not help the latter.
  if (R.access & 0x3F80) {
    if (R.chapter)
      return Q(18) ? 0 : Less(M, C);
    return (d & 1) ? Less(M, C) : 0;
  }
  const uint32_t t    = R.feature;
  const uint32_t f    = t ? F(t) : 0;
  const bool     free = f == 0 && C == 0;
  switch (t) {
    case 1: {
      if (!any)
        return 0;
      // Signed 64-bit values let both subtractions go below zero before they are clamped. Two
      // chapters and the 0x20000 bit give n = 2+1-1 = 2, so with a feature count of 5 only 5-4 = 1
      // counts as used.
      int64_t n    = (int64_t)StoreBitCount(d & 7) + StoreBitCount(X & 0x20000) - 1;
      n            = n < 0 ? 0 : n;
      int64_t used = (int64_t)F(1) - 2 * n;
      used         = used < 0 ? 0 : used;
      return used + C < M ? (uint32_t)(M - used) : 0;
    }
    case 15:
    case 17:
    case 18: return free ? 1 : 0;
    case 27:
    case 88:
      // Refused once all four parts are held, where the first three may each come from either of
      // two features. Features 15, 30, 18 and 32 together refuse it; without 32 it stays
      // available.
      if ((F(15) || F(29)) && (F(17) || F(30)) && (F(18) || F(31)) && F(32))
        return 0;
      return free ? 1 : 0;
    case 28:
    case 33:
      if (t == 28 && (F(15) || F(17) || F(18)))
        return 0;
      if (d != 0)
        return free ? 1 : 0;
      return free && (G(0x1E) || Q(54)) ? 1 : 0;
    case 29:
    case 30:
    case 31: {
      // k lines up three parallel sets: feature 30 gives k = 1, which pairs it with feature 17,
      // account bit 0x10 and grant 4.
      const uint32_t k = t - 29;
      if (F(k == 0 ? 15 : k == 1 ? 17 : 18))
        return 0;
      if (free && (acc.A & (8u << k)))
        return 1;
      return free && (G(2u << k) || Q(54)) ? 1 : 0;
    }
    case 32: return free && ((Y & 1) || G(0x10) || Q(54)) ? 1 : 0;
    case 89:
    case 90:
    case 91:
    case 92:
    case 93: return any && f + C < M ? M - f : 0;
    case 118:
    case 119:
    case 120: {
      if (!any)
        return 0;
      // A unit of 118 weighs 1 and a unit of 119 weighs 3, counting both account and cart. Two of
      // the first and one of the second give 5, which leaves room for one more 119. Feature 120
      // and the other two exclude each other.
      const uint32_t w = F(118) + Q(87) + 3 * (F(119) + Q(88));
      if (F(120) || Q(89))
        return 0;
      if (t == 118)
        return w <= 8 ? Less(M, w) : 0;
      if (t == 119)
        return w < 6 ? (w <= 2 ? 2 : 1) : 0;
      return !F(118) && !Q(87) && !F(119) && !Q(88) ? 1 : 0;
    }
    default:
      if (IsFamily(t))
        return free && any ? FamilyRule(cart, t) : 0;
      return Less(M, C);
  }
}

// Returns 0 when P can be added, 1 for a plain refusal, 2 to 4 when something P depends on is
// missing, and 5 when the cart holds too many units. StoreCartRemove relies on this numbering.
uint32_t StoreCartGetRefusal(const StoreCart* cart, uint32_t P) {
  uint32_t units = 0;
  for (uint32_t i = 0; i < cart->count; ++i)
    units += cart->entries[i].quantity;
  // Tested first, so an overfull cart gives 5 whatever the rules say about P. Units are summed
  // quantities, not entries.
  if (units > STORE_CART_FULL)
    return 5;
  if (StoreCartGetAddable(cart, P, true) > 0)
    return 0;
  const Account acc;
  const uint32_t A = acc.A, H = acc.secondHigh;
  auto           G = [cart](uint32_t mask) { return StoreCartGrantsChapters(cart, mask); };
  // From here on P is known to be refused; the tests repeat its requirements to tell an unmet one
  // from other causes.
  if (P == 17 || P == 56)
    return (A & 7) || G(0x0E) ? 1 : 2;
  if (P == 19 || (P >= 58 && P <= 62) || (P >= 68 && P <= 83) || P == 87 || (P >= 90 && P <= 99))
    return (A & 0x3F) == 0 ? (G(0x1E) ? 1 : 2) : 1;
  if (P >= 37 && P <= 42)
    return (A & 1) ? 1 : 3;
  if (P == 49 || P == 55)
    return (A & 0x3F) || G(0x1E) || StoreCartGetQuantity(cart, 54) ? 1 : 4;
  if (P >= 50 && P <= 53) {
    // Code 53 reads bit 0 of the second mask's high half, while 50 to 52 read bits 3 to 5 of the
    // first. The grant shift covers all four, reaching 0x10 for 53.
    const bool     owned = P == 53 ? (H & 1) != 0 : (A & (8u << (P - 50))) != 0;
    const uint32_t grant = 2u << (P - 50);
    return owned || G(grant) || StoreCartGetQuantity(cart, 54) ? 1 : 4;
  }
  if (P == 57)
    return (A & 7) || G(0x1E) ? 1 : 2;
  return 1;
}

bool StoreCartIsOnSale(const StoreCart* cart, uint32_t code, bool inCart) {
  const uint32_t f = cart->openFlags;
  if (IsPreferenceCode(code)) {
    if (f & 0x10)
      return true;
    if (!(f & 4))
      return false;
    if (!inCart)
      return true;
    const uint32_t primary = cart->primaryProduct;
    // With discount 2 the primary product is the reduced one. Otherwise the primary is at full
    // price and the next preferred product is reduced: with 14, 7 and 31 in the cart and 14
    // primary, only 7 is on sale.
    if (cart->discount == 2)
      return code == primary || primary == STORE_CART_NONE;
    if (code == primary)
      return false;
    const uint32_t first = FirstPreferred(cart, primary);
    if (first != STORE_CART_NONE)
      return first == code;
    // Reached when the cart holds no preferred product besides the primary, so code would be the
    // second one.
    return primary != STORE_CART_NONE;
  }
  // For the remaining codes the open flags alone decide; inCart and the primary product play no
  // part.
  switch (code) {
    case 17:
    case 63: return (f & 0x10) != 0;
    case 19: return (f & 0x2000) != 0;
    case 49:
    case 50:
    case 51:
    case 52:
    case 53:
    case 87: return (f & 0x800) != 0;
    case 61: return (f & (8 | 0x2000)) != 0;
    case 70:
    case 79:
    case 98: return (f & 0x1000) != 0;
    default: return false;
  }
}

float StoreCartGetRegularPrice(const StoreCart* cart, float x) {
  // The comparisons are exact, so x must be the float nearest to the written price, without
  // arithmetic in between. For currency 2, 4.49 gives 8.99; an unknown price or currency gives 0.
  switch (cart->currency) {
    case 2: return x == 4.49f || x == 6.74f ? 8.99f : 0;
    case 3: return x == 2.99f || x == 4.49f ? 5.99f : 0;
    case 0:
    case 1:
      if (x == 4.95f)
        return 9.95f;
      return x == 4.99f || x == 7.49f ? 9.99f : 0;
    default: return 0;
  }
}

bool StoreCartIsListed(uint32_t) { return false; }

void StoreGetListPrices(uint32_t code, float out[STORE_CURRENCIES]) {
  ASSERTMSG(code < STORE_PRODUCTS, "code < STORE_PRODUCTS");
  memcpy(out, s_list[code], sizeof(s_list[code]));
}

void StoreGetHalfPrices(uint32_t code, float out[STORE_CURRENCIES]) {
  StoreGetListPrices(code, out);
  // The halves are not rounded to cents: 9.99 becomes about 4.995, which StoreCartGetRegularPrice
  // does not recognize as 4.99.
  for (uint32_t c = 0; c < STORE_CURRENCIES; ++c)
    out[c] *= 0.5f;
}

// The tests run in ascending order and each relies on the earlier ones having returned, so they
// cannot be reordered freely. Codes sharing an id are how StoreCartApplyRegion finds variants.
uint32_t StoreGetServerProductId(uint32_t code) {
  if (code <= 5) return 1;
  if (code == 6) return 15;
  if (code <= 12) return 2;
  if (code == 13) return 16;
  if (code == 14) return 13;
  if (code == 15) return 17;
  if (code == 16) return 23;
  if (code == 17) return 21;
  if (code == 18) return 32;
  if (code <= 28) return 3 + (code - 19);
  if (code == 29) return 14;
  if (code == 30) return 22;
  if (code <= 36) return 18;
  if (code <= 42) return 19;
  if (code <= 48) return 20;
  // Consecutive codes map to consecutive ids by offset, so 52 gives 24+3 = 27.
  if (code <= 55) return 24 + (code - 49);
  if (code == 56) return 33;
  if (code == 57) return 35;
  if (code == 58) return 38;
  if (code == 59) return 39;
  if (code == 60) return 36;
  if (code == 61) return 37;
  if (code == 62) return 41;
  if (code == 63) return 40;
  if (code <= 70) return 42 + (code - 64);
  // Codes 71 and 72 map to ids in reverse order, as do 96 and 97 further down, so they cannot join
  // the offset ranges.
  if (code == 71) return 50;
  if (code == 72) return 49;
  if (code <= 79) return 51 + (code - 73);
  switch (code) {
    case 80: return 59;
    case 81: return 61;
    case 82: return 62;
    case 83: return 64;
    case 84: return 58;
    case 85: return 60;
    case 86: return 63;
    default: break;
  }
  if (code >= 87 && code <= 95) return 65 + (code - 87);
  switch (code) {
    case 96: return 75;
    case 97: return 74;
    case 98: return 76;
    case 99: return 77;
    default: return 31;
  }
}
