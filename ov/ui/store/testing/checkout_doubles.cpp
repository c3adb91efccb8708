/*
 * Records what the checkout and account pages request, in one list per kind of request, and sends
 * nothing. Ids, values and texts are copied, so an entry stays valid after the caller's arrays are
 * gone. The lists live as long as the process and are not emptied here, so tests clear them.
 */
#include "ov/ui/store/testing/checkout_doubles.h"

#include "engine/frame/frame.h"
#include "ov/net/cli/gcstore.h"
#include "ov/ui/uierror.h"

namespace StoreCheckoutDoubles {
std::vector<Subtotal>& Subtotals() {
  static std::vector<Subtotal> s;
  return s;
}
std::vector<uint32_t>& ErrorBoxes() {
  static std::vector<uint32_t> s;
  return s;
}
std::vector<Checkout>& Checkouts() {
  static std::vector<Checkout> s;
  return s;
}
std::vector<Account>& Accounts() {
  static std::vector<Account> s;
  return s;
}
namespace {
// Handles no message itself, which makes the error box an ordinary empty child frame.
int PlainProc(const FrameMsgHdr* hdr, void* data, void* result) { return FrameCallNextProc(hdr, data, result); }
}  // namespace
}  // namespace StoreCheckoutDoubles

void GcApiStoreSubtotal(uint32_t itemCount, const uint32_t* productIds, const uint32_t* quantities) {
  StoreCheckoutDoubles::Subtotals().push_back(
      {{productIds, productIds + itemCount}, {quantities, quantities + itemCount}});
}

FrameId UiErrorCreateBox(FrameId parent, int32_t childCode, uint32_t kind, const void*, uint32_t) {
  StoreCheckoutDoubles::ErrorBoxes().push_back(kind);
  // A box already under this code is destroyed first, so the parent holds one child per code
  // however many errors are reported. ErrorBoxes still keeps each kind.
  if (FrameId old = FrameGetChild(parent, childCode))
    FrameDestroy(old);
  return FrameCreate(parent, 0, childCode, StoreCheckoutDoubles::PlainProc, 0, nullptr);
}


void GcApiStoreCheckout(uint32_t itemCount, const uint32_t* productIds, const uint32_t* quantities,
                        const uint32_t values[5], const GcCheckoutTexts* texts) {
  StoreCheckoutDoubles::Checkout c;
  c.ids.assign(productIds, productIds + itemCount);
  c.quantities.assign(quantities, quantities + itemCount);
  c.values.assign(values, values + 5);
  // The three card texts go in front, so texts[0] to texts[2] are number, code and expiry. None of
  // the pointers may be null, as each becomes a wstring.
  c.texts = {texts->cardNumber, texts->securityCode, texts->expiry};
  for (const wchar_t* t : texts->texts)
    c.texts.push_back(t);
  StoreCheckoutDoubles::Checkouts().push_back(c);
}

void GcApiStoreLogin(const wchar_t* name, const wchar_t* password) {
  // A link leaves values empty, while a create stores five; that tells the two apart in the shared
  // list.
  StoreCheckoutDoubles::Accounts().push_back({{}, {name, password}});
}

void GcApiStoreSetBilling(const uint32_t values[5], const wchar_t* const texts[16]) {
  StoreCheckoutDoubles::Account a;
  a.values.assign(values, values + 5);
  for (int i = 0; i < 16; ++i)
    a.texts.push_back(texts[i]);
  StoreCheckoutDoubles::Accounts().push_back(a);
}
