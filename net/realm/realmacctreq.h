#pragma once
// The test account's account-management requests: password reset, e-mail
// change and password change, each answered by message 3 alone.
#include <cstdint>
#include <string>

// Addresses of this prefix are reset on the web page instead: result 84.
inline constexpr const char* kRealmAcctWebResetPrefix = "web@";

// The result for request `id` (5, 24 or 25) with the address it carries
// (message 24: the reset address; 5: the new address, empty when it is the
// current one; 25: none), which is recorded.
uint32_t RealmAcctAccountRequest(uint32_t id, const std::string& address);
// The last such request: "<id> <address>" (the address the request
// carries; none for a password change), empty before any.
std::string RealmAcctLastAccountRequest();
