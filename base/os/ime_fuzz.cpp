// Data from third-party input methods and the text framework: candidate
// lists, composition strings with clauses and attributes, and sequences of
// text-store operations must stay within their buffers whatever arrives.
// The first byte chooses the kind.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/os/ime.h"
#include "base/rtl/mem.h"

namespace {

// Drives the input-method logic with calls made up from the input bytes. The first byte modulo 3
// picks candidate parsing, a composition or a text store; the last two run one operation after
// another on a single state, each chosen by a byte, until the reader is empty. A reader that runs
// out yields zeros and shorter strings instead of reading on, so an operation cut off midway still
// gets its arguments.
struct Reader {
  const uint8_t* p;
  size_t n;
  // Fewer than four remaining bytes fill the start of a zeroed word, and an empty reader gives 0.
  uint32_t U32() {
    uint32_t v = 0;
    const size_t k = n < 4 ? n : 4;
    std::memcpy(&v, p, k);
    p += k;
    n -= k;
    return v;
  }
  uint8_t U8() { return n ? (--n, *p++) : 0; }
  // Up to `max` units from the input.
  std::vector<uint16_t> Units(uint32_t max) {
    // The count comes from one byte, so even Units(300) returns at most 255 units.
    uint32_t count = U8() % (max + 1);
    std::vector<uint16_t> v;
    for (uint32_t i = 0; i < count && n >= 2; ++i) {
      v.push_back((uint16_t)(p[0] | p[1] << 8));
      p += 2;
      n -= 2;
    }
    return v;
  }
};

// Builds a page block for each language in both paging modes. The list borrows the input bytes, so
// only its offsets are freed.
void Candidates(const uint8_t* data, size_t size) {
  ImeCandidates list;
  if (!ImeParseCandidates(data, size, &list)) {
    ImeFreeCandidates(&list);
    return;
  }
  for (uint32_t lang = 0; lang <= IME_LANG_JPN; ++lang) {
    for (int chs = 0; chs < 2; ++chs) {
      uint32_t start, pageSize;
      ImeCandidatePage(&list, lang, chs != 0, &start, &pageSize);
      ImeCandidateHeader header = {1, list.count, 1, -1, start, pageSize};
      FREE(ImeCandidateListBlock(&list, header));
    }
  }
  ImeFreeCandidates(&list);
}

// Each pass takes at least the operation byte, so the loop ends. Building a block after each
// operation also reads back the text and runs it left.
void Composition(Reader r) {
  ImeComposition c;
  ImeCompInit(&c);
  while (r.n) {
    const uint8_t op = r.U8() % 5;
    if (op == 0) {
      auto text = r.Units(300);
      ImeCompSetText(&c, text.data(), (uint32_t)text.size());
    } else if (op == 1) {
      const int32_t caret = (int32_t)r.U32(), start = (int32_t)r.U32(), end = (int32_t)r.U32();
      ImeCompSetSelection(&c, caret, start, end);
    } else if (op == 2) {
      auto text = r.Units(255);
      ImeCompResult(&c, text.data(), (uint32_t)text.size());
    } else if (op == 3) {
      auto text = r.Units(255);
      const int32_t cursor = (int32_t)r.U32();
      // Offsets and attributes are drawn independently of the string, so they may run backwards,
      // pass its end or be too few.
      std::vector<uint32_t> clauses(r.U8());
      for (auto& w : clauses)
        w = r.U8();
      std::vector<uint8_t> attrs(r.U8());
      for (auto& a : attrs)
        a = r.U8();
      ImeCompUpdate(&c, text.data(), (uint32_t)text.size(), cursor, r.U8() & 1, clauses.data(),
                    (uint32_t)clauses.size(), attrs.data(), (uint32_t)attrs.size());
    } else {
      ImeCompEnd(&c);
    }
    FREE(ImeCompBlock(&c));
  }
  ImeCompFree(&c);
}

void Store(Reader r) {
  ImeStore s;
  ImeStoreInit(&s);
  uint16_t buffer[64];
  while (r.n) {
    const uint8_t op = r.U8() % 7;
    const int32_t a = (int32_t)r.U32(), b = (int32_t)r.U32();
    if (op == 0) {
      auto text = r.Units(200);
      ImeStoreSetText(&s, text.data(), (uint32_t)text.size());
    } else if (op == 1) {
      ImeStoreSetSelection(&s, a, b, r.U8() & 1, r.U8() & 1);
    } else if (op == 2) {
      auto text = r.Units(100);
      int32_t start, oldEnd, newEnd;
      ImeStoreInsert(&s, text.data(), (uint32_t)text.size(), &start, &oldEnd, &newEnd);
    } else if (op == 3) {
      uint32_t copied;
      int32_t next;
      ImeStoreGetText(&s, a, b, buffer, r.U8() % 65, &copied, &next);
    } else if (op == 4) {
      // The store's own functions only ever clear this flag; setting it is left to the caller.
      s.composing = true;
      ImeStoreUpdateComposition(&s, (int32_t)r.U32(), (int32_t)r.U32(), a, b);
    } else if (op == 5) {
      ImeStoreSetAttribute(&s, a, b, r.U8());
    } else {
      ImeStoreEndComposition(&s, a, b);
    }
    FREE(ImeStoreBlock(&s));
  }
  ImeStoreFree(&s);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!size)
    return 0;
  Reader r = {data + 1, size - 1};
  switch (data[0] % 3) {
    case 0: Candidates(data + 1, size - 1); break;
    case 1: Composition(r); break;
    default: Store(r); break;
  }
  return 0;
}
