#pragma once
// What the checkout page calls beside the frame system in its tests: the
// subtotal request (recorded) and the error box (a plain child, recorded).
#include <cstdint>
#include <string>
#include <vector>

namespace StoreCheckoutDoubles {
struct Subtotal {
  std::vector<uint32_t> ids, quantities;
};
std::vector<Subtotal>& Subtotals();
std::vector<uint32_t>& ErrorBoxes();  // record kinds
// The card purchase requests: values, then the texts in the request's
// order (number, code, expiry, the eleven others).
struct Checkout {
  std::vector<uint32_t>     ids, quantities, values;
  std::vector<std::wstring> texts;
};
std::vector<Checkout>& Checkouts();
// The payment account requests: a link's name and password; a create's
// five values and sixteen texts.
struct Account {
  std::vector<uint32_t>     values;
  std::vector<std::wstring> texts;
};
std::vector<Account>& Accounts();
}
