// Stand-alone driver for fuzz targets (LLVMFuzzerTestOneInput) in the host
// build: feeds the files given on the command line, then a bounded number of
// deterministic random mutations of them (or of random bytes), so the target
// runs as an ordinary test under the sanitizers. Usage:
//   target [--runs N] [--seed S] [corpus files...]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
  unsigned long runs = 20000, seed = 1;
  std::vector<std::vector<uint8_t>> corpus;
  for (int i = 1; i < argc; ++i) {
    if (!strcmp(argv[i], "--runs") && i + 1 < argc) {
      runs = strtoul(argv[++i], nullptr, 0);
    } else if (!strcmp(argv[i], "--seed") && i + 1 < argc) {
      seed = strtoul(argv[++i], nullptr, 0);
    } else {
      FILE* f = fopen(argv[i], "rb");
      if (!f) {
        fprintf(stderr, "cannot open %s\n", argv[i]);
        return 2;
      }
      std::vector<uint8_t> bytes;
      int c;
      while ((c = fgetc(f)) != EOF)
        bytes.push_back((uint8_t)c);
      fclose(f);
      LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
      corpus.push_back(std::move(bytes));
    }
  }
  std::mt19937 rng(seed);
  for (unsigned long r = 0; r < runs; ++r) {
    std::vector<uint8_t> input;
    if (!corpus.empty() && rng() % 4) {
      input = corpus[rng() % corpus.size()];
      unsigned edits = 1 + rng() % 8;
      for (unsigned e = 0; e < edits; ++e) {
        switch (rng() % 4) {
          case 0: if (!input.empty()) input[rng() % input.size()] ^= (uint8_t)(1u << (rng() % 8)); break;
          case 1: if (!input.empty()) input[rng() % input.size()] = (uint8_t)rng(); break;
          case 2: if (!input.empty()) input.resize(rng() % input.size()); break;
          case 3: input.insert(input.begin() + (input.empty() ? 0 : rng() % input.size()), (uint8_t)rng()); break;
        }
      }
    } else {
      input.resize(rng() % 512);
      for (uint8_t& b : input)
        b = (uint8_t)rng();
    }
    LLVMFuzzerTestOneInput(input.data(), input.size());
  }
  printf("%lu runs\n", runs);
  return 0;
}
