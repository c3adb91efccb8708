// Compressor, decoder and CRC-32 speed next to zlib on the same corpus.
// Prints numbers for comparison; checks only that every round trip and CRC
// agrees. Usage: cmp_bench [file ...] (default corpus: generated data and
// this program's own file).
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <zlib.h>

#include "base/compress/cmp.h"
#include "base/rtl/bench.h"
#include "base/rtl/crc32.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A path that cannot be opened gives an empty vector, the same result as an empty file, so the
// caller sees no error.
Bytes ReadFile(const char* path) {
  Bytes b;
  if (FILE* f = fopen(path, "rb")) {
    uint8_t buf[65536];
    size_t got;
    while ((got = fread(buf, 1, sizeof(buf), f)) > 0)
      b.insert(b.end(), buf, buf + got);
    fclose(f);
  }
  return b;
}

// Builds prose-like data from a fixed seed. Two calls with different seeds share the vocabulary
// but not the word order.
Bytes Text(size_t n, unsigned seed = 1) {
  static const char* words[] = {"the", "archive", "stream", "of", "and", "a", "compressed", "block",
                                "table", "code", "length", "window", "to", "is", "in", "data",
                                "Orvanta", "player", "character", "mission", "skill", "item", "map"};
  std::mt19937 rng(seed);
  Bytes b;
  while (b.size() < n) {
    unsigned r = rng() % 1000;
    // Squaring skews the choice toward the front of the list, so words have unequal frequencies as
    // in real text. With 23 words, r = 500 gives 250 and index 5, while r = 999 gives 998 and
    // index 22, the last.
    const char* w = words[(r * r / 1000) * (sizeof(words) / sizeof(words[0])) / 1000];
    b.insert(b.end(), w, w + strlen(w));
    b.push_back(rng() % 11 ? ' ' : '\n');
  }
  // The loop stops only once n is reached or passed, so the last word may be cut here.
  b.resize(n);
  return b;
}

Bytes Random(size_t n, unsigned seed = 2) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (uint8_t& x : b)
    x = (uint8_t)rng();
  return b;
}

// Records of a game data file: small structures with repeating fields.
Bytes Records(size_t n) {
  std::mt19937 rng(3);
  Bytes b;
  while (b.size() < n) {
    uint32_t r = (uint32_t)rng();
    // Each record is 32 bytes: a rising index, then constants and small values. The fourth field
    // is zero except when two bits of r are both zero, about one record in four, where it takes a
    // fresh random word.
    uint32_t rec[8] = {(uint32_t)b.size() / 32, r % 16, 0x3F800000, (r >> 4) % 4 ? 0u : (uint32_t)rng(),
                       0, 0xFFFFFFFF, (r >> 8) % 256, 7};
    b.insert(b.end(), (uint8_t*)rec, (uint8_t*)rec + sizeof(rec));
  }
  b.resize(n);
  return b;
}

double Mbps(size_t bytes, double seconds) { return bytes / seconds / 1e6; }

// Set by any failed check and never cleared; it becomes the exit code, so one failure does not
// stop the remaining measurements.
bool failed = false;

// Measures one buffer with this coder and then with zlib. An empty old buffer means the plain
// method; packed needs only n bytes because the compressor stores the data as it is when it cannot
// shrink it.
void Bench(const char* name, const Bytes& src, const Bytes& old = {}) {
  uint32_t n = (uint32_t)src.size();
  Bytes packed(n), back(n);
  uint32_t packedBytes = 0;
  const uint8_t* oldData = old.empty() ? nullptr : old.data();
  double tc =
      BenchTime([&] { CmpCompress(packed.data(), &packedBytes, src.data(), n, oldData, (uint32_t)old.size(), 0); });
  // Needs packed and packedBytes as the compression runs above left them.
  double td = BenchTime([&] {
    if (!CmpDecompress(back.data(), n, packed.data(), packedBytes, oldData, (uint32_t)old.size()))
      failed = true;
  });
  if (back != src) {
    printf("  ROUND TRIP FAILED: %s\n", name);
    failed = true;
  }

  printf("%-22s %9u bytes\n", name, n);
  // The ratio is stored size over original size, so lower is better and 100% means no gain. The
  // divisor falls back to 1 for empty input.
  printf("  %-8s ratio %6.2f%%  compress %8.1f MB/s  expand %8.1f MB/s\n", old.empty() ? "cmp" : "cmp delta",
         100.0 * packedBytes / (n ? n : 1), Mbps(n, tc), Mbps(n, td));
  double z6 = 0;
  for (int level : {1, 6, 9}) {
    uLongf zBytes = compressBound(n);
    Bytes z(zBytes);
    double zc = BenchTime([&] {
      // compress2 reads zBytes as the capacity and overwrites it with the result size, so it is
      // reset for every run; otherwise a repeat would have only the previous result's size as
      // room.
      zBytes = compressBound(n);
      compress2(z.data(), &zBytes, src.data(), n, level);
    });
    Bytes zback(n);
    double zd = BenchTime([&] {
      uLongf outBytes = n;
      uncompress(zback.data(), &outBytes, z.data(), zBytes);
    });
    if (zback != src)
      printf("  zlib round trip failed\n");
    printf("  zlib -%d ratio %6.2f%%  compress %8.1f MB/s  expand %8.1f MB/s\n", level,
           100.0 * zBytes / (n ? n : 1), Mbps(n, zc), Mbps(n, zd));
    if (level == 6)
      z6 = zc;
  }
  // A ratio of times: below 1 means this compressor is faster than zlib at level 6.
  printf("  compress time / zlib -6: %5.2f\n", tc / z6);
}

// Times both CRCs over consecutive n-byte pieces, then compares results outside the timing. The
// split check reads bytes 1 to 100000, so the input must hold at least 100001 bytes whatever n is.
void BenchCrc(const Bytes& all, size_t n) {
  // Small buffers walk the whole input so that they are not all in L1.
  size_t pieces = n < all.size() ? all.size() / n : 1;
  uint32_t ours = 0, theirs = 0;
  double tc = BenchTime([&] {
    for (size_t i = 0; i < pieces; ++i)
      ours ^= CrcCompute(0, all.data() + i * n, n);
  });
  double tz = BenchTime([&] {
    for (size_t i = 0; i < pieces; ++i)
      theirs ^= (uint32_t)crc32(0, all.data() + i * n, (uInt)n);
  });
  // The timed runs may have repeated a different number of times, and XORing the same values twice
  // cancels them, so those totals cannot be compared. One untimed pass each gives comparable ones.
  ours = theirs = 0;
  for (size_t i = 0; i < pieces; ++i) {
    ours ^= CrcCompute(0, all.data() + i * n, n);
    theirs ^= (uint32_t)crc32(0, all.data() + i * n, (uInt)n);
  }
  // Split points and alignments agree with zlib too.
  bool same = ours == theirs;
  for (size_t split = 0; split < 64 && same; split += 7) {
    // Passing the first part's CRC as the start value continues it over the rest. At split 63 the
    // second part has 99937 bytes.
    uint32_t a = CrcCompute(CrcCompute(0, all.data() + 1, split), all.data() + 1 + split, 100000 - split);
    same = a == (uint32_t)crc32(0, all.data() + 1, 100000);
  }
  if (!same) {
    printf("  CRC-32 DIFFERS FROM ZLIB\n");
    failed = true;
  }
  printf("CRC-32, %8zu-byte buffers: ours %8.1f MB/s | zlib crc32 %8.1f MB/s | ratio %5.2f\n", n,
         Mbps(pieces * n, tc), Mbps(pieces * n, tz), tc / tz);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    for (int i = 1; i < argc; ++i)
      Bench(argv[i], ReadFile(argv[i]));
  } else {
    Bytes text = Text(4 << 20);
    Bench("text", text);
    Bench("records", Records(4 << 20));
    Bench("random", Random(1 << 20));
    Bench("runs", Bytes(4 << 20, 'x'));
    Bytes exe = ReadFile(argv[0]);
    Bench("this program", exe);
    // Delta: an edited version against the original.
    Bytes edited = text;
    std::mt19937 rng(4);
    for (int i = 0; i < 2000; ++i) {
      // Stopping 100 bytes short of the end keeps the erase below, at most 59 bytes, inside the
      // buffer. All 2000 edits together remove under 3% of the 4 MiB, so the sizes stay close
      // enough for the delta method.
      size_t at = rng() % (edited.size() - 100);
      edited.erase(edited.begin() + at, edited.begin() + at + rng() % 60);
      edited.insert(edited.begin() + rng() % edited.size(), (uint8_t)rng());
    }
    Bench("edited text vs old", edited, text);
    // Delta against unrelated data: the search finds little and walks far.
    Bench("text vs unrelated text", Text(4 << 20, 5), Text(4 << 20, 6));
    Bench("random vs unrelated random", Random(4 << 20, 7), Random(4 << 20, 8));
  }
  Bytes crcData = Random(16 << 20);
  BenchCrc(crcData, crcData.size());
  BenchCrc(crcData, 1024);
  return failed ? 1 : 0;
}
