#pragma once
// Card-field encryption: the card number and security code of a store
// checkout, joined as "%s:%s", UTF-8, RSA-OAEP (SHA-1, MGF1-SHA-1, empty
// label) under the payment service's 2048-bit public key kept in the
// program. Only the payment side of the server can read the result.

#include <cstdint>

constexpr uint32_t SDL_ENCRYPT_BYTES     = 256;
constexpr uint32_t SDL_MAX_MESSAGE_BYTES = SDL_ENCRYPT_BYTES - 2 * 20 - 2;

// Writes exactly SDL_ENCRYPT_BYTES bytes (big-endian, leading zeros kept)
// and returns that count; 0 (nothing usable written) when the joined text
// needs more than SDL_MAX_MESSAGE_BYTES bytes of UTF-8. Unpaired surrogates
// are encoded as U+FFFD. A fresh random seed each call.
uint32_t SdlEncrypt(uint32_t capacity, uint8_t* out, const wchar_t* first, const wchar_t* second);

// XORs the MGF1-SHA-1 mask of the seed into the target.
void SdlMgf1(const void* seed, uint32_t seedBytes, uint8_t* target, uint32_t targetBytes);

// UTF-16 units (wchar_t holding one unit each) to UTF-8: pairs become four
// bytes, unpaired surrogates U+FFFD. Returns the bytes the whole text needs;
// writes at most capacity of them, whole sequences only.
uint32_t SdlUtf16ToUtf8(const wchar_t* text, uint8_t* out, uint32_t capacity);

// SHA-1 as the standard big-endian digest bytes.
void SdlSha1(const void* data, uint32_t bytes, uint8_t digest[20]);
