#pragma once
// Signed downloads (the login library, the program update): the content is
// followed by a trailer {RSA-2048 PKCS#1 v1.5 signature over the SHA-256 of
// the content, big-endian, 256 bytes; the magic "OvSg"} made with the
// project's signing key. Only content whose trailer verifies is used.

#include <cstdint>

constexpr uint32_t SIGN_SIGNATURE_BYTES = 256;
constexpr uint32_t SIGN_TRAILER_BYTES = SIGN_SIGNATURE_BYTES + 4;
extern const uint8_t kSignMagic[4];

// True when the data ends in a trailer that verifies; *contentBytes is the
// length of the content before it. Logs why it refuses.
bool SignVerifyTrailer(const void* data, uint32_t bytes, uint32_t* contentBytes);

// The 256-byte encoded message of a SHA-256 digest (EMSA-PKCS1-v1_5).
void SignEncodeDigest(const uint8_t digest[32], uint8_t em[SIGN_SIGNATURE_BYTES]);
