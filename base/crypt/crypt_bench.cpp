// Modular exponentiation at the key sizes of the key exchange (512 bits) and
// of the store's public-key encryption (2048 bits), and SHA-1 / SHA-256 over
// 16 MiB, side by side with OpenSSL where the build has it (the host release
// tree). The digests are compared like with like, in two rows each: both
// sides with the processor's SHA extensions, and both without them (ours with
// OV_CPU=portable, OpenSSL with OPENSSL_ia32cap=:~0x20000000), the second row
// measured in a child run of this program, since OpenSSL reads its mask once
// at start. Ratio = our time / OpenSSL's; results are checked against it.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/crypt/bignum.h"
#include "base/crypt/crypt.h"
#include "base/rtl/bench.h"
#include "base/rtl/cpu.h"

#ifdef OV_BENCH_OPENSSL
#include <openssl/bn.h>
#include <openssl/sha.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#endif

namespace {

bool failed = false;

void Row(const char* what, const char* unit, double ours, double oursValue, double theirs, double theirsValue) {
  if (theirs > 0)
    printf("%-34s | ours %10.3f %-4s | OpenSSL %10.3f %-4s | ratio %5.2f\n", what, oursValue, unit, theirsValue, unit,
           ours / theirs);
  else
    printf("%-34s | ours %10.3f %-4s |\n", what, oursValue, unit);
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

// The digest rows' label: which code both sides run.
const char* DigestMode() {
  return CpuHas(CPU_SHA | CPU_SSE41 | CPU_SSSE3) ? "SHA extensions" : "portable";
}

void BenchDigest(unsigned algorithm) {
  std::vector<uint8_t> data(16 << 20);
  uint32_t x = 1;
  for (uint8_t& b : data)
    b = (uint8_t)((x = x * 1103515245 + 12345) >> 24);
  uint8_t ours[32] = {};
  double to = BenchTime([&] { CryptHash(algorithm, ours, data.size(), data.data()); });
  double tt = 0;
  char what[64];
  snprintf(what, sizeof(what), "%s, 16 MiB, %s", algorithm == CRYPT_ALGORITHM_SHA1 ? "SHA-1" : "SHA-256",
           DigestMode());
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

void BenchDigests() {
  BenchDigest(CRYPT_ALGORITHM_SHA1);
  BenchDigest(CRYPT_ALGORITHM_SHA256);
}

// The digest rows without SHA extensions on both sides.
bool BenchDigestsPortable() {
#ifdef OV_BENCH_OPENSSL
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
  if (n <= 0) {
    printf("  cannot find this program to run the portable rows\n");
    return false;
  }
  self[n] = 0;
  fflush(stdout);
  std::string command = "OV_CPU=portable OPENSSL_ia32cap=:~0x20000000 '" + std::string(self) + "' --digests";
  return system(command.c_str()) == 0;
#else
  CpuDisable(CPU_SHA);
  BenchDigests();
  return true;
#endif
}

}  // namespace

int main(int argc, char** argv) {
  // The child run: only the digests, under the environment it was given.
  if (argc > 1 && !strcmp(argv[1], "--digests")) {
    BenchDigests();
    return failed ? 1 : 0;
  }
  BenchModExp(512);
  BenchModExp(2048);
  if (CpuHas(CPU_SHA | CPU_SSE41 | CPU_SSSE3))
    BenchDigests();
  else
    printf("(no SHA extensions on this processor: portable rows only)\n");
  if (!BenchDigestsPortable())
    failed = true;
  return failed ? 1 : 0;
}
