#pragma once
// The realm's authentication and game servers: the server side of the
// authentication channel (test account, characters, friends, notes,
// server-held data, catalog, card checkout) and of the game login.

#include <cstdint>

// Decrypts a 256-byte card block made with the card-field key (RSA-OAEP,
// SHA-1). Returns the message bytes, -1 when the block does not decode.
int32_t RealmCardDecrypt(const uint8_t block[256], uint8_t* out, uint32_t capacity);
