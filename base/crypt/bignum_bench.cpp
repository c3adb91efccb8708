// Modular exponentiation at the key sizes of the key exchange (512 bits)
// and of the store's public-key encryption (2048 bits).
#include <chrono>
#include <cstdio>

#include "base/crypt/bignum.h"

static void Bench(unsigned bits, unsigned rounds) {
  CBignum seed(0x1234567u), base, exp, mod;
  BignumRandom(&mod, bits, &seed);
  CBignum top;
  BignumSetBitRange(&top, bits - 1, 1);
  BignumAdd(&mod, mod, top);  // a full-size modulus
  BignumRandom(&base, bits, &seed);
  BignumRandom(&exp, bits, &seed);
  CBignum r;
  auto start = std::chrono::steady_clock::now();
  for (unsigned i = 0; i < rounds; ++i)
    BignumModExp(&r, base, exp, mod);
  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  printf("modexp %4u bits: %8.3f ms per exponentiation (%u rounds)\n", bits, ms / rounds, rounds);
}

int main() {
  Bench(512, 200);
  Bench(2048, 10);
  return 0;
}
