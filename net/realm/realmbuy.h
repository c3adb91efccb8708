#pragma once
// The store accounts' answers for buying: the subtotal answers "not ready"
// (34) once after each store open, then 0 with four payment options, the
// last the account's stored option; order numbers are used by purchases
// only. A payment account is linked or created for the scripted names only.
#include <cstdint>
#include <string>

enum : uint32_t {
  REALM_BUY_NOT_READY = 34,
  REALM_BUY_OPTIONS   = 4,
  REALM_BUY_STORED    = 4,  // the stored option's value
  REALM_BUY_REFUSED   = 12, // a link or create with any other name
};

// The payment account a link accepts, and the account name a create accepts.
constexpr const char* REALM_BUY_LINK_NAME     = "payer";
constexpr const char* REALM_BUY_LINK_PASSWORD = "paypass1";
constexpr const char* REALM_BUY_CREATE_NAME   = "newpayer";

struct RealmBuySubtotal {
  uint32_t result;
  uint32_t count;  // options
  uint32_t types[16];
  uint32_t values[16];
};

// A store open starts the subtotal's answers over.
void             RealmBuyOnStoreOpen();
RealmBuySubtotal RealmBuyNextSubtotal();
// The next order number (5001 up after a reset).
uint32_t         RealmBuyNextOrder();
void             RealmBuyReset();
// The answer to a link (0 for the scripted name and password) and to a
// create (0 for the scripted account name); a success links the account
// until the realm is reset, so later store opens answer 0.
uint32_t         RealmBuyLink(const std::string& name, const std::string& password);
uint32_t         RealmBuyCreate(const std::string& accountName);
bool             RealmBuyIsLinked();
