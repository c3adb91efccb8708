// Message-layer rates: packing, unpacking and enciphering a mixed stream of
// the test channel, with OpenSSL's RC4 (legacy provider) on the same bytes
// beside our cipher where the build has OpenSSL.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/crypt/crypt.h"
#include "net/msg/msgconn.h"
#include "net/msg/testdata/msg_test_channel.h"

#ifdef OV_BENCH_OPENSSL
#include <openssl/evp.h>
#include <openssl/provider.h>
#endif

using namespace msgtest;

namespace {

// The enciphered output of the packing phase, which is the input of every later measurement.
std::vector<uint8_t> s_stream;
uint64_t s_messages;

void Collect(void*, const void* data, uint32_t bytes) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  s_stream.insert(s_stream.end(), p, p + bytes);
}
// Receive handler for all three messages. If each one is dispatched, the final count is three
// times rounds, 600,000.
uint32_t Count(const void*, void*) {
  ++s_messages;
  return 1;
}

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Sender, receiver and the bare ciphers share this key: the receiver needs it to decipher the
// stream, and the two RC4 results can only be compared under one key.
const uint8_t kSessionKey[20] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};

}  // namespace

int main() {
  static const MsgSendRow send[] = {{MSGTEST_ROW(kMsg1)}, {MSGTEST_ROW(kMsg2)}, {MSGTEST_ROW(kMsg4)}};
  static const MsgRecvRow recv[] = {{MSGTEST_ROW(kMsg1), Count}, {MSGTEST_ROW(kMsg2), Count},
                                    {MSGTEST_ROW(kMsg4), Count}};
  // Runs before the connections are created, since both look up the same channel key. The counts
  // must match the three rows in each table.
  MsgRegisterProtocol(msgtest::kKey, nullptr, send, 3, recv, 3);

  const unsigned rounds = 200000;
  uint8_t arr[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  // Each message is an array of pointer-sized words, sent with its element count. Strings and byte
  // arrays go in as pointers, and the 16 in m2 is the size of arr.
  uintptr_t m1[] = {1, 0x11223344, (uintptr_t)L"a short chat line"};
  uintptr_t m2[] = {2, 16, (uintptr_t)arr};
  uintptr_t m4[] = {4, 2, 7, 9};

  // Pack (and encipher on each flush), collecting the stream.
  MsgConn* sender = MsgConnCreateKeyed(msgtest::kKey, nullptr, kSessionKey);
  MsgConnSetOutput(sender, Collect, nullptr);
  auto start = std::chrono::steady_clock::now();
  for (unsigned i = 0; i < rounds; ++i) {
    MsgConnSendChecked(sender, m1, 3);
    MsgConnSendChecked(sender, m2, 3);
    MsgConnSendChecked(sender, m4, 4);
  }
  // Sends what is still waiting in the connection. Without it the stream would lack its last
  // messages and the time would leave out their cost.
  MsgConnFlushIfPending(sender);
  double packSeconds = Seconds(start);
  MsgConnDestroy(sender, false, 0);
  // Millions of bytes of packed stream, used for every MB/s figure so that the rates compare
  // directly.
  double mb = s_stream.size() / 1e6;
  printf("pack + encipher : %8.1f MB/s  %8.2f M messages/s\n", mb / packSeconds, 3.0 * rounds / packSeconds / 1e6);

  // Unpack in 1,460-byte pieces.
  MsgConn* receiver = MsgConnCreateKeyed(msgtest::kKey, nullptr, kSessionKey);
  start = std::chrono::steady_clock::now();
  for (size_t at = 0; at < s_stream.size(); at += 1460) {
    // The last piece may be shorter: a stream of 3,000 bytes would arrive as 1,460, 1,460 and 80.
    uint32_t n = (uint32_t)(s_stream.size() - at < 1460 ? s_stream.size() - at : 1460);
    MsgConnReceive(receiver, s_stream.data() + at, n, nullptr);
  }
  double unpackSeconds = Seconds(start);
  MsgConnDestroy(receiver, false, 0);
  printf("decipher+unpack : %8.1f MB/s  %8.2f M messages/s (%llu)\n", mb / unpackSeconds,
         s_messages / unpackSeconds / 1e6, (unsigned long long)s_messages);

  // The cipher alone over the same bytes.
  std::vector<uint8_t> buffer = s_stream;
  HCryptKey key = CryptKeyCreate(CRYPT_ALGORITHM_RC4, 20, kSessionKey);
  start = std::chrono::steady_clock::now();
  // Works in place on a copy, which leaves s_stream unchanged as input for the OpenSSL run.
  CryptKeyCryptBuffer(key, buffer.size(), buffer.data());
  printf("RC4 (ours)      : %8.1f MB/s\n", mb / Seconds(start));
  HandleClose(key);

#ifdef OV_BENCH_OPENSSL
  OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(nullptr, "legacy");
  // Loading any provider explicitly stops OpenSSL from loading the default one by itself, so it is
  // requested here as well.
  OSSL_PROVIDER* deflt = OSSL_PROVIDER_load(nullptr, "default");
  EVP_CIPHER* rc4 = EVP_CIPHER_fetch(nullptr, "RC4", nullptr);
  if (!legacy || !rc4) {
    printf("RC4 (OpenSSL)   : unavailable (no legacy provider)\n");
  } else {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    // The cipher is set first without a key, because the length must become 20 before the key is
    // read; RC4 in OpenSSL otherwise takes 16 bytes.
    EVP_EncryptInit_ex2(ctx, rc4, nullptr, nullptr, nullptr);
    EVP_CIPHER_CTX_set_key_length(ctx, 20);
    EVP_EncryptInit_ex2(ctx, nullptr, kSessionKey, nullptr, nullptr);
    std::vector<uint8_t> out(buffer.size() + 16);
    int outLen = 0;
    start = std::chrono::steady_clock::now();
    // RC4 is a stream cipher, so this one call yields all the output and no final block is needed.
    EVP_EncryptUpdate(ctx, out.data(), &outLen, s_stream.data(), (int)s_stream.size());
    double s = Seconds(start);
    // Equal bytes show that both ciphers did the same work, which makes the two rates comparable.
    printf("RC4 (OpenSSL)   : %8.1f MB/s  (same output: %s)\n", mb / s,
           memcmp(out.data(), buffer.data(), buffer.size()) ? "no" : "yes");
    EVP_CIPHER_CTX_free(ctx);
  }
  // Also reached when the fetch failed; EVP_CIPHER_free accepts null.
  EVP_CIPHER_free(rc4);
  if (legacy)
    OSSL_PROVIDER_unload(legacy);
  if (deflt)
    OSSL_PROVIDER_unload(deflt);
#endif
  // Comes last, after both connections have been destroyed.
  MsgChannelsFree();
  return 0;
}
