// Parse and look-up time of large profiles (profiles come from the archive
// and from servers): the time per key must stay flat as the keys double. The
// reference column is the 10k time scaled by the key count, i.e. linear.
#include <chrono>
#include <cstdio>
#include <string>

#include "base/rtl/handle.h"
#include "base/services/profile.h"

namespace {

volatile uint32_t s_sink;

double Ms(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// `keys` distinct keys, all in one section or each in a section of its own;
// each key is named twice, the second time in other case, so that its line
// finds the key made before.
std::wstring Text(unsigned keys, bool sections) {
  std::wstring text = L"\xFEFF";
  wchar_t line[96];
  for (unsigned i = 0; i < keys; ++i) {
    if (sections || i == 0) {
      swprintf(line, 96, L"[Section%u]\r\n", sections ? i : 0);
      text += line;
    }
    swprintf(line, 96, L"Key%u = %u, value %u\r\nkey%u = %u\r\n", i, i, i * 7, i, i + 1);
    text += line;
  }
  return text;
}

void Run(bool sections) {
  printf("%s\n%-8s %12s %12s %14s %12s\n", sections ? "one key in each section" : "all keys in one section",
         "keys", "parse ms", "linear ms", "ns per key", "look-up ms");
  double first = 0;
  for (unsigned keys : {10000u, 20000u, 40000u}) {
    std::wstring text = Text(keys, sections);
    HProfile profile = ProfileCreate();
    auto start = std::chrono::steady_clock::now();
    ProfileAddText(profile, (unsigned)text.size(), text.c_str());
    double parse = Ms(start);
    if (!first)
      first = parse;
    start = std::chrono::steady_clock::now();
    wchar_t section[32], key[32];
    for (unsigned i = 0; i < keys; ++i) {
      swprintf(section, 32, L"SECTION%u", sections ? i : 0);
      swprintf(key, 32, L"KEY%u", i);
      s_sink = ProfileGetUnsigned(profile, section, key, 0, 0);
    }
    double lookup = Ms(start);
    printf("%-8u %12.2f %12.2f %14.1f %12.2f\n", keys, parse, first * keys / 10000, parse * 1e6 / keys, lookup);
    HandleClose(profile);
  }
}

}  // namespace

int main() {
  Run(false);
  Run(true);
  return 0;
}
