#pragma once
// Account security helpers: the credential hash that stands in for the
// password, the proof over a server's session value, and the entropy pool
// that supplies the random bytes of key exchanges, records and proofs.
//
// Digests are SHA-1 kept as five 32-bit words, each least significant byte
// first.

#include <cstdint>

constexpr unsigned CREDENTIAL_MAX_NAME_CHARS     = 63;
constexpr unsigned CREDENTIAL_MAX_PASSWORD_CHARS = 100;

// Password first, then the account name with A-Z folded to lower case, as
// UTF-16LE units without terminators.
void CredentialHash(const wchar_t* accountName, const wchar_t* password, uint8_t digest[20]);
void CredentialProof(uint32_t nonce, uint32_t sessionValue, const uint8_t credentialHash[20], uint8_t digest[20]);
// New passwords need more than 6 characters.
bool GameLibPasswordValid(const wchar_t* password);
void GameLibAdjustAccess(uint32_t accountMasks[2], uint32_t featureMasks[2], uint32_t accountType);

// Mixes the buffer's bytes into the pool, then the pool's output into the
// buffer. Safe on any thread.
void EntropyGet(unsigned bytes, void* buffer);
void EntropyGet32(void* buffer4);
