// Modular exponentiation at the key sizes of the key exchange (512 bits) and
// of the store's public-key encryption (2048 bits), and SHA-1 / SHA-256 over
// 16 MiB, side by side with OpenSSL where the build has it (the host release
// tree). Run with OPENSSL_ia32cap=:~0x20000000 to mask OpenSSL's SHA
// extensions. Ratio = our time / OpenSSL's; results are checked against it.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/crypt/bignum.h"
#include "base/crypt/crypt.h"
#include "base/rtl/bench.h"

#ifdef OV_BENCH_OPENSSL
#include <openssl/bn.h>
#include <openssl/sha.h>
#endif

namespace {

bool failed = false;

void Row(const char* what, const char* unit, double ours, double oursValue, double theirs, double theirsValue) {
  if (theirs > 0)
    printf("%-30s | ours %10.3f %-4s | OpenSSL %10.3f %-4s | ratio %5.2f\n", what, oursValue, unit, theirsValue, unit,
           ours / theirs);
  else
    printf("%-30s | ours %10.3f %-4s |\n", what, oursValue, unit);
}

void BenchModExp(unsigned bits) {
  CBignum seed(0x1234567u), base, exp, mod;
  BignumRandom(&mod, bits, &seed);
  CBignum top;
  BignumSetBitRange(&top, bits - 1, 1);
  BignumAdd(&mod, mod, top);  // a full-size modulus
  if (!(mod.Data()[0] & 1))
    BignumAdd(&mod, mod, CBignum(1u));  // odd, as the key exchange's and RSA's are
  BignumRandom(&base, bits, &seed);
  BignumRandom(&exp, bits, &seed);
  CBignum r;
  double ours = BenchTime([&] { BignumModExp(&r, base, exp, mod); });
  double theirs = 0;
#ifdef OV_BENCH_OPENSSL
  size_t bytes;
  BN_CTX* ctx = BN_CTX_new();
  auto toBn = [&](const CBignum& a) {
    const void* p = BignumGetBytes(a, &bytes);
    return BN_lebin2bn((const unsigned char*)p, (int)bytes, nullptr);
  };
  BIGNUM *b = toBn(base), *e = toBn(exp), *m = toBn(mod), *res = BN_new();
  theirs = BenchTime([&] { BN_mod_exp(res, b, e, m, ctx); });
  const void* ourBytes = BignumGetBytes(r, &bytes);
  std::vector<unsigned char> theirBytes(bytes);
  BN_bn2lebinpad(res, theirBytes.data(), (int)bytes);
  if (memcmp(ourBytes, theirBytes.data(), bytes) || (size_t)BN_num_bytes(res) > bytes) {
    printf("  MODEXP DIFFERS FROM OPENSSL\n");
    failed = true;
  }
  BN_free(b), BN_free(e), BN_free(m), BN_free(res);
  BN_CTX_free(ctx);
#endif
  char what[64];
  snprintf(what, sizeof(what), "modexp, %u-bit odd modulus", bits);
  Row(what, "ms", ours, ours * 1e3, theirs, theirs * 1e3);
}

void BenchDigest(unsigned algorithm) {
  std::vector<uint8_t> data(16 << 20);
  uint32_t x = 1;
  for (uint8_t& b : data)
    b = (uint8_t)((x = x * 1103515245 + 12345) >> 24);
  uint8_t ours[32] = {};
  double to = BenchTime([&] { CryptHash(algorithm, ours, data.size(), data.data()); });
  double tt = 0;
  const char* what = algorithm == CRYPT_ALGORITHM_SHA1 ? "SHA-1, 16 MiB" : "SHA-256, 16 MiB";
#ifdef OV_BENCH_OPENSSL
  uint8_t theirs[32] = {};
  if (algorithm == CRYPT_ALGORITHM_SHA1) {
    tt = BenchTime([&] { SHA1(data.data(), data.size(), theirs); });
    // Our SHA-1 digest is its state words little-endian.
    for (int i = 0; i < 20; i += 4) {
      std::swap(theirs[i], theirs[i + 3]);
      std::swap(theirs[i + 1], theirs[i + 2]);
    }
  } else {
    tt = BenchTime([&] { SHA256(data.data(), data.size(), theirs); });
  }
  if (memcmp(ours, theirs, algorithm == CRYPT_ALGORITHM_SHA1 ? 20 : 32)) {
    printf("  %s DIFFERS FROM OPENSSL\n", what);
    failed = true;
  }
#endif
  Row(what, "MB/s", to, data.size() / to / 1e6, tt, tt > 0 ? data.size() / tt / 1e6 : 0);
}

}  // namespace

int main() {
  BenchModExp(512);
  BenchModExp(2048);
  BenchDigest(CRYPT_ALGORITHM_SHA1);
  BenchDigest(CRYPT_ALGORITHM_SHA256);
  return failed ? 1 : 0;
}
