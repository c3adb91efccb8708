#include "base/crypt/bignum.h"

#include <cstring>

#include "base/rtl/err.h"
#include "base/rtl/mem.h"

typedef CBignum::Val Val;

namespace {

constexpr unsigned kValBits   = 8 * sizeof(Val);
constexpr unsigned kGrowWords = 64;
// Mixed into the seed words on the first pass of each random number.
constexpr uint32_t kRandomMask = 0x5A3C96E1;

unsigned HighBitPos(Val v) {
  ASSERT(v);
  return kValBits - 1 - (unsigned)__builtin_clz(v);
}

// Subtracts d (m words) from the window w (m + 1 words); returns the borrow.
Val SubWindow(Val* w, const Val* d, unsigned m) {
  uint64_t borrow = 0;
  for (unsigned i = 0; i < m; ++i) {
    uint64_t diff = (uint64_t)w[i] - d[i] - borrow;
    w[i]   = (Val)diff;
    borrow = (diff >> 32) & 1;
  }
  uint64_t diff = (uint64_t)w[m] - borrow;
  w[m] = (Val)diff;
  return (Val)((diff >> 32) & 1);
}

// Subtracts q times d (m words) from the window w (m + 1 words).
Val SubMulWindow(Val* w, const Val* d, unsigned m, Val q) {
  uint64_t carry = 0, borrow = 0;
  for (unsigned i = 0; i < m; ++i) {
    uint64_t prod = (uint64_t)q * d[i] + carry;
    carry = prod >> 32;
    uint64_t diff = (uint64_t)w[i] - (Val)prod - borrow;
    w[i]   = (Val)diff;
    borrow = (diff >> 32) & 1;
  }
  uint64_t diff = (uint64_t)w[m] - carry - borrow;
  w[m] = (Val)diff;
  return (Val)((diff >> 32) & 1);
}

// Window (m + 1 words) compared with d (m words, an implied 0 on top).
bool WindowBelow(const Val* w, const Val* d, unsigned m) {
  if (w[m])
    return false;
  for (unsigned i = m; i-- > 0;) {
    if (w[i] != d[i])
      return w[i] < d[i];
  }
  return false;
}

// Division core. r holds n + 1 words (the numerator with a zero word on top),
// d holds m words with bit 31 of its top word set. Leaves the remainder in the
// low m words of r and, when q is given, n - m + 1 quotient words in q.
void DivCore(Val* r, unsigned n, const Val* d, unsigned m, Val* q) {
  ASSERT(m && (d[m - 1] >> (kValBits - 1)));
  ASSERT(!r[n]);
  if (n < m)
    return;
  // The top word plus one can be 2^32: the estimate divides in 64 bits.
  const uint64_t divisor = (uint64_t)d[m - 1] + 1;
  for (unsigned i = n - m + 1; i-- > 0;) {
    Val* w = r + i;
    uint64_t top = ((uint64_t)w[m] << 32) | w[m - 1];
    uint64_t est = top / divisor;
    ASSERT(est <= 0xFFFFFFFFu);
    Val qword = (Val)est;
    if (qword) {
      Val borrow = SubMulWindow(w, d, m, qword);
      ASSERT(!borrow);
    }
    while (!WindowBelow(w, d, m)) {
      Val borrow = SubWindow(w, d, m);
      ASSERT(!borrow);
      ++qword;
    }
    if (q)
      q[i] = qword;
  }
}

// Reduces r modulo a normalised modulus in r's own storage.
void ModInPlace(CBignum* r, const CBignum& modulus) {
  unsigned n = r->Count();
  if (BignumCompare(*r, modulus) < 0)
    return;
  r->SetCount(n + 1);
  r->Words()[n] = 0;
  DivCore(r->Words(), n, modulus.Data(), modulus.Count(), nullptr);
  r->SetCount(modulus.Count());
  r->Normalise();
}

void MulWords(Val* out, const Val* a, unsigned an, const Val* b, unsigned bn) {
  memset(out, 0, (size_t)(an + bn) * sizeof(Val));
  for (unsigned i = 0; i < an; ++i) {
    uint64_t carry = 0;
    const uint64_t ai = a[i];
    for (unsigned j = 0; j < bn; ++j) {
      uint64_t t = ai * b[j] + out[i + j] + carry;
      out[i + j] = (Val)t;
      carry = t >> 32;
    }
    out[i + bn] = (Val)carry;
  }
}

void SquareWords(Val* out, const Val* a, unsigned n) {
  memset(out, 0, (size_t)2 * n * sizeof(Val));
  // Cross products once each...
  for (unsigned i = 0; i < n; ++i) {
    uint64_t carry = 0;
    const uint64_t ai = a[i];
    for (unsigned j = i + 1; j < n; ++j) {
      uint64_t t = ai * a[j] + out[i + j] + carry;
      out[i + j] = (Val)t;
      carry = t >> 32;
    }
    out[i + n] = (Val)carry;
  }
  // ...doubled...
  Val top = 0;
  for (unsigned i = 0; i < 2 * n; ++i) {
    Val v = out[i];
    out[i] = (v << 1) | top;
    top = v >> (kValBits - 1);
  }
  // ...plus the squares on the diagonal.
  uint64_t carry = 0;
  for (unsigned i = 0; i < n; ++i) {
    uint64_t sq = (uint64_t)a[i] * a[i];
    uint64_t lo = (uint64_t)out[2 * i] + (Val)sq + carry;
    out[2 * i] = (Val)lo;
    uint64_t hi = (uint64_t)out[2 * i + 1] + (sq >> 32) + (lo >> 32);
    out[2 * i + 1] = (Val)hi;
    carry = hi >> 32;
  }
  ASSERT(!carry);
}

}  // namespace

// ---------------------------------------------------------------------------
// CBignum

CBignum::CBignum() : m_data(nullptr), m_count(0), m_alloc(0), m_borrowed(false) {}

CBignum::CBignum(Val value) : CBignum() { BignumSetU32(this, value); }

CBignum::CBignum(size_t bytes, const void* data) : CBignum() {
  BignumFromBytes(this, bytes, data);
}

CBignum::CBignum(Val* storage, unsigned alloc)
    : m_data(storage), m_count(0), m_alloc(alloc), m_borrowed(true) {}

CBignum::CBignum(const CBignum& from) : CBignum() { BignumCopy(this, from); }

CBignum& CBignum::operator=(const CBignum& from) {
  BignumCopy(this, from);
  return *this;
}

CBignum::~CBignum() {
  if (!m_borrowed)
    FREE(m_data);
}

Val CBignum::operator[](unsigned index) const {
  ASSERT(index < m_count);
  return m_data[index];
}

void CBignum::SetCount(unsigned count) {
  if (count > m_alloc) {
    ASSERT(!m_borrowed);
    unsigned alloc = (count + kGrowWords - 1) / kGrowWords * kGrowWords;
    m_data  = (Val*)REALLOC(m_data, (size_t)alloc * sizeof(Val));
    m_alloc = alloc;
  }
  m_count = count;
}

void CBignum::Normalise() {
  while (m_count && !m_data[m_count - 1])
    --m_count;
}

// ---------------------------------------------------------------------------
// Operations

void BignumFromBytes(CBignum* number, size_t bytes, const void* data) {
  ASSERT(data || !bytes);
  ASSERT(bytes / sizeof(Val) < 0x40000000);
  unsigned words = (unsigned)((bytes + sizeof(Val) - 1) / sizeof(Val));
  number->SetCount(words);
  Val* w = number->Words();
  const uint8_t* src = (const uint8_t*)data;
  for (unsigned i = 0; i < words; ++i) {
    Val v = 0;
    for (unsigned b = 0; b < sizeof(Val); ++b) {
      size_t at = (size_t)i * sizeof(Val) + b;
      if (at < bytes)
        v |= (Val)src[at] << (8 * b);
    }
    w[i] = v;
  }
  number->Normalise();
}

const void* BignumGetBytes(const CBignum& number, size_t* bytes) {
  // The words are stored little-endian on every target of the program.
  static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "little-endian words");
  *bytes = (size_t)number.Count() * sizeof(Val);
  return number.Data();
}

void BignumCopy(CBignum* to, const CBignum& from) {
  if (to == &from)
    return;
  to->SetCount(from.Count());
  if (from.Count())
    memcpy(to->Words(), from.Data(), (size_t)from.Count() * sizeof(Val));
}

void BignumSetU32(CBignum* number, uint32_t value) {
  number->SetCount(1);
  number->Words()[0] = value;
  number->Normalise();
}

void BignumSetBitRange(CBignum* number, unsigned first, unsigned count) {
  if (!count) {
    number->SetCount(0);
    return;
  }
  unsigned last  = first + count - 1;
  ASSERT(last >= first);
  unsigned words = last / kValBits + 1;
  number->SetCount(words);
  Val* w = number->Words();
  for (unsigned i = 0; i < words; ++i) {
    unsigned lo = i * kValBits, hi = lo + kValBits - 1;
    if (hi < first || lo > last) {
      w[i] = 0;
      continue;
    }
    unsigned from = first > lo ? first - lo : 0;
    unsigned to   = last < hi ? last - lo : kValBits - 1;
    Val mask = (to == kValBits - 1) ? ~(Val)0 : (((Val)1 << (to + 1)) - 1);
    mask &= ~(Val)0 << from;
    w[i] = mask;
  }
  number->Normalise();
}

int BignumCompare(const CBignum& a, const CBignum& b) {
  ASSERT(a.IsNormalised() && b.IsNormalised());
  if (a.Count() != b.Count())
    return a.Count() > b.Count() ? 1 : -1;
  for (unsigned i = a.Count(); i-- > 0;) {
    if (a.Data()[i] != b.Data()[i])
      return a.Data()[i] > b.Data()[i] ? 1 : -1;
  }
  return 0;
}

void BignumAdd(CBignum* result, const CBignum& a, const CBignum& b) {
  const CBignum& big   = a.Count() >= b.Count() ? a : b;
  const CBignum& small = a.Count() >= b.Count() ? b : a;
  unsigned bn = big.Count(), sn = small.Count();
  result->SetCount(bn + 1);
  Val* r = result->Words();
  const Val* x = big.Data();
  const Val* y = small.Data();
  uint64_t carry = 0;
  for (unsigned i = 0; i < bn; ++i) {
    uint64_t t = (uint64_t)x[i] + (i < sn ? y[i] : 0) + carry;
    r[i]  = (Val)t;
    carry = t >> 32;
  }
  r[bn] = (Val)carry;
  result->Normalise();
}

void BignumSub(CBignum* result, const CBignum& a, const CBignum& b) {
  ASSERT(BignumCompare(a, b) >= 0);
  unsigned an = a.Count(), bn = b.Count();
  result->SetCount(an);
  Val* r = result->Words();
  const Val* x = a.Data();
  const Val* y = b.Data();
  uint64_t borrow = 0;
  for (unsigned i = 0; i < an; ++i) {
    uint64_t t = (uint64_t)x[i] - (i < bn ? y[i] : 0) - borrow;
    r[i]   = (Val)t;
    borrow = (t >> 32) & 1;
  }
  ASSERT(!borrow);
  result->Normalise();
}

void BignumMul(CBignum* result, const CBignum& a, const CBignum& b) {
  if (!a.Count() || !b.Count()) {
    result->SetCount(0);
    return;
  }
  if (result == &a || result == &b) {
    CBignum temp;
    BignumMul(&temp, a, b);
    BignumCopy(result, temp);
    return;
  }
  result->SetCount(a.Count() + b.Count());
  MulWords(result->Words(), a.Data(), a.Count(), b.Data(), b.Count());
  result->Normalise();
}

void BignumSquare(CBignum* result, const CBignum& a) {
  if (!a.Count()) {
    result->SetCount(0);
    return;
  }
  if (result == &a) {
    CBignum temp;
    BignumSquare(&temp, a);
    BignumCopy(result, temp);
    return;
  }
  result->SetCount(2 * a.Count());
  SquareWords(result->Words(), a.Data(), a.Count());
  result->Normalise();
}

void BignumShl(CBignum* result, const CBignum& a, unsigned bits) {
  ASSERT(bits < kValBits);
  unsigned n = a.Count();
  if (!bits || !n) {
    BignumCopy(result, a);
    return;
  }
  result->SetCount(n + 1);  // a's storage may move when result is a
  const Val* x = a.Data();
  Val* r = result->Words();
  r[n] = x[n - 1] >> (kValBits - bits);
  for (unsigned i = n; i-- > 1;)
    r[i] = (x[i] << bits) | (x[i - 1] >> (kValBits - bits));
  r[0] = x[0] << bits;
  result->Normalise();
}

void BignumShr(CBignum* result, const CBignum& a, unsigned bits) {
  ASSERT(bits < kValBits);
  unsigned n = a.Count();
  if (!bits || !n) {
    BignumCopy(result, a);
    return;
  }
  result->SetCount(n);
  const Val* x = a.Data();
  Val* r = result->Words();
  for (unsigned i = 0; i + 1 < n; ++i)
    r[i] = (x[i] >> bits) | (x[i + 1] << (kValBits - bits));
  r[n - 1] = x[n - 1] >> bits;
  result->Normalise();
}

void BignumDivide(const CBignum& numerator, const CBignum& denominator,
                  CBignum* remainder, CBignum* quotient) {
  ASSERT(!remainder || remainder != quotient);
  ASSERT(denominator.Count() && denominator.Data()[denominator.Count() - 1]);
  ASSERT(numerator.IsNormalised());
  if (BignumCompare(numerator, denominator) < 0) {
    if (remainder)
      BignumCopy(remainder, numerator);
    if (quotient)
      quotient->SetCount(0);
    return;
  }
  unsigned shift = kValBits - 1 - HighBitPos(denominator.Data()[denominator.Count() - 1]);
  // Operands of up to a few thousand bits are shifted into stack storage: no
  // allocation per division.
  constexpr unsigned kStackWords = 272;
  Val numStore[kStackWords], denStore[kStackWords];
  CBignum num = numerator.Count() + 2 <= kStackWords ? CBignum(numStore, kStackWords) : CBignum();
  CBignum den = denominator.Count() + 1 <= kStackWords ? CBignum(denStore, kStackWords) : CBignum();
  BignumShl(&den, denominator, shift);
  BignumShl(&num, numerator, shift);
  unsigned n = num.Count(), m = den.Count();
  num.SetCount(n + 1);
  num.Words()[n] = 0;
  if (quotient) {
    quotient->SetCount(n - m + 1);
    DivCore(num.Words(), n, den.Data(), m, quotient->Words());
    quotient->Normalise();
  } else {
    DivCore(num.Words(), n, den.Data(), m, nullptr);
  }
  if (remainder) {
    num.SetCount(m);
    num.Normalise();
    BignumShr(remainder, num, shift);
  }
}

void BignumMod(CBignum* result, const CBignum& a, const CBignum& modulus) {
  ASSERT(modulus.Count() && HighBitPos(modulus.Data()[modulus.Count() - 1]) == kValBits - 1);
  ASSERT(result != &modulus);
  BignumCopy(result, a);
  ModInPlace(result, modulus);
}

namespace {

// Any modulus: 2-bit digits, every product reduced by division.
void ModExpScaled(CBignum* result, const CBignum& base, const CBignum& exponent, const CBignum& modulus) {
  unsigned m = modulus.Count();
  unsigned shift = kValBits - 1 - HighBitPos(modulus.Data()[m - 1]);

  // base^1..3 mod m; every later product is then below m' times m.
  CBignum powers[3];
  BignumDivide(base, modulus, &powers[0], nullptr);
  BignumSquare(&powers[1], powers[0]);
  BignumDivide(powers[1], modulus, &powers[1], nullptr);
  BignumMul(&powers[2], powers[1], powers[0]);
  BignumDivide(powers[2], modulus, &powers[2], nullptr);

  CBignum mod;
  BignumShl(&mod, modulus, shift);
  CBignum exp(exponent);  // the result may be the exponent

  // The running value is kept scaled by 2^shift, modulo m' = m * 2^shift;
  // starting at one (scaled), reduced so a modulus of 1 gives 0.
  CBignum bufs[2];
  for (CBignum& b : bufs)
    b.SetCount(2 * m + 2);
  CBignum* x = &bufs[0];
  CBignum* t = &bufs[1];
  BignumSetU32(x, (Val)1 << shift);
  ModInPlace(x, mod);

  bool started = false;
  for (unsigned w = exp.Count(); w-- > 0;) {
    Val word = exp.Data()[w];
    for (int digitPos = kValBits / 2 - 1; digitPos >= 0; --digitPos) {
      unsigned d = (word >> (2 * digitPos)) & 3;
      if (started) {
        for (int sq = 0; sq < 2; ++sq) {
          BignumSquare(t, *x);
          BignumShr(t, *t, shift);
          ModInPlace(t, mod);
          CBignum* swap = x; x = t; t = swap;
        }
      }
      if (d) {
        started = true;
        BignumMul(t, *x, powers[d - 1]);
        ModInPlace(t, mod);
        CBignum* swap = x; x = t; t = swap;
      }
    }
  }
  BignumShr(result, *x, shift);
}

// Montgomery arithmetic for odd moduli, on limbs of the machine's width
// (OV_BIGNUM_LIMB32 gives the 32-bit form on a 64-bit host, for testing).
#if defined(__SIZEOF_INT128__) && !defined(OV_BIGNUM_LIMB32)
typedef uint64_t Limb;
typedef unsigned __int128 Wide;
#else
typedef uint32_t Limb;
typedef uint64_t Wide;
#endif
constexpr unsigned kLimbBits = 8 * sizeof(Limb);
constexpr unsigned kWordsPerLimb = sizeof(Limb) / sizeof(Val);

struct Mont {
  const Limb* m;  // the modulus, n limbs
  unsigned n;
  Limb m0inv;  // -m^-1 mod 2^kLimbBits
  Limb* t;     // n + 2 limbs of scratch
};

void ToLimbs(Limb* out, unsigned n, const CBignum& a) {
  memset(out, 0, n * sizeof(Limb));
  for (unsigned i = 0; i < a.Count(); ++i)
    out[i / kWordsPerLimb] |= (Limb)a.Data()[i] << (kValBits * (i % kWordsPerLimb));
}

void FromLimbs(CBignum* r, const Limb* a, unsigned n) {
  r->SetCount(n * kWordsPerLimb);
  for (unsigned i = 0; i < n * kWordsPerLimb; ++i)
    r->Words()[i] = (Val)(a[i / kWordsPerLimb] >> (kValBits * (i % kWordsPerLimb)));
  r->Normalise();
}

// One limb of a Montgomery row: (c1, s) = a b + t + c1, then
// (c2, out) = q m + s + c2. Two multiply chains side by side.
inline Limb MontStep(Limb a, Limb b, Limb q, Limb m, Limb t, Limb& c1, Limb& c2) {
#if defined(__x86_64__) && !defined(OV_BIGNUM_LIMB32)
  // The compiler keeps 128-bit sums in memory; in registers here.
  Limb lo = a, hi, s;
  __asm__("mulq %[b]\n\t"
          "addq %[t], %%rax\n\t"
          "adcq $0, %%rdx\n\t"
          "addq %[c1], %%rax\n\t"
          "adcq $0, %%rdx\n\t"
          "movq %%rdx, %[c1]\n\t"
          "movq %%rax, %[s]\n\t"
          "movq %[q], %%rax\n\t"
          "mulq %[m]\n\t"
          "addq %[s], %%rax\n\t"
          "adcq $0, %%rdx\n\t"
          "addq %[c2], %%rax\n\t"
          "adcq $0, %%rdx\n\t"
          "movq %%rdx, %[c2]"
          : "+a"(lo), "=&d"(hi), [c1] "+r"(c1), [c2] "+r"(c2), [s] "=&r"(s)
          : [b] "rm"(b), [t] "rm"(t), [q] "rm"(q), [m] "rm"(m)
          : "cc");
  (void)hi;
  return lo;
#else
  Wide s = (Wide)a * b + t + c1;
  c1 = (Limb)(s >> kLimbBits);
  Wide u = (Wide)q * m + (Limb)s + c2;
  c2 = (Limb)(u >> kLimbBits);
  return (Limb)u;
#endif
}

// r = a b R^-1 mod m, R = 2^(kLimbBits n), for a and b below m; r may be a
// or b. Row i adds a[i] b and the multiple q m that clears the low limb, and
// drops that limb; the running sum stays below 2m, so one conditional
// subtraction ends it.
void MontMul(const Mont& mt, Limb* r, const Limb* a, const Limb* b) {
  const unsigned n = mt.n;
  const Limb* m = mt.m;
  Limb* t = mt.t;
  memset(t, 0, (n + 1) * sizeof(Limb));
  for (unsigned i = 0; i < n; ++i) {
    const Limb ai = a[i];
    Wide s = (Wide)ai * b[0] + t[0];
    Limb c1 = (Limb)(s >> kLimbBits);
    const Limb q = (Limb)s * mt.m0inv;
    Wide u = (Wide)q * m[0] + (Limb)s;
    Limb c2 = (Limb)(u >> kLimbBits);
    for (unsigned j = 1; j < n; ++j)
      t[j - 1] = MontStep(ai, b[j], q, m[j], t[j], c1, c2);
    s = (Wide)t[n] + c1 + c2;
    t[n - 1] = (Limb)s;
    t[n] = (Limb)(s >> kLimbBits);
  }
  Limb borrow = 0;
  for (unsigned j = 0; j < n; ++j) {
    Wide d = (Wide)t[j] - m[j] - borrow;
    r[j] = (Limb)d;
    borrow = (Limb)(d >> kLimbBits) & 1;
  }
  if (t[n] < borrow)  // t was below m
    memcpy(r, t, n * sizeof(Limb));
}

bool ExpBit(const CBignum& e, unsigned bit) { return (e.Data()[bit / kValBits] >> (bit % kValBits)) & 1; }

// Odd modulus: sliding windows of odd powers in Montgomery form.
void ModExpMont(CBignum* result, const CBignum& base, const CBignum& exponent, const CBignum& modulus) {
  const unsigned n = (modulus.Count() + kWordsPerLimb - 1) / kWordsPerLimb;
  const unsigned bits = exponent.Count() ? (exponent.Count() - 1) * kValBits + HighBitPos(exponent.Data()[exponent.Count() - 1]) + 1 : 0;
  const unsigned window = bits > 671 ? 6 : bits > 239 ? 5 : bits > 79 ? 4 : bits > 23 ? 3 : 1;
  const unsigned powers = 1u << (window - 1);

  // One block for every temporary: modulus, scratch, R^2, x, one, powers; on
  // the stack up to 2048-bit moduli with the widest window.
  Limb stack[16384 / sizeof(Limb)];
  const size_t limbs = (size_t)(6 + powers) * (n + 2);
  Limb* block = limbs <= arrsize(stack) ? stack : (Limb*)ALLOC(limbs * sizeof(Limb));
  Limb* m = block;
  Limb* scratch = m + (n + 2);
  Limb* r2 = scratch + 2 * (n + 2);
  Limb* x = r2 + (n + 2);
  Limb* one = x + (n + 2);
  Limb* table = one + (n + 2);
  ToLimbs(m, n, modulus);

  // -m^-1 by Newton's iteration: each step doubles the correct low bits.
  Limb inv = m[0];  // right to 3 bits for odd m
  for (int i = 0; i < 6; ++i)
    inv *= 2 - m[0] * inv;
  Mont mt{m, n, (Limb)(0 - inv), scratch};

  // R^2 mod m, then base mod m.
  Val tmpStore[2 * 64 + 2];
  const unsigned tmpWords = 2 * n * kWordsPerLimb + 1;
  CBignum tmp = tmpWords <= arrsize(tmpStore) ? CBignum(tmpStore, arrsize(tmpStore)) : CBignum();
  BignumSetBitRange(&tmp, 2 * n * kLimbBits, 1);
  BignumDivide(tmp, modulus, &tmp, nullptr);
  ToLimbs(r2, n, tmp);
  BignumDivide(base, modulus, &tmp, nullptr);
  ToLimbs(table, n, tmp);
  memset(one, 0, n * sizeof(Limb));
  one[0] = 1;

  MontMul(mt, table, table, r2);  // base R mod m
  if (powers > 1) {
    MontMul(mt, x, table, table);  // base^2 R
    for (unsigned i = 1; i < powers; ++i)
      MontMul(mt, table + i * (n + 2), table + (i - 1) * (n + 2), x);
  }
  MontMul(mt, x, r2, one);  // R mod m: one, for an exponent of 0

  bool started = false;
  for (int i = (int)bits - 1; i >= 0;) {
    if (!ExpBit(exponent, (unsigned)i)) {
      if (started)
        MontMul(mt, x, x, x);
      --i;
      continue;
    }
    // The longest window from bit i down that ends on a set bit.
    int low = i - (int)window + 1 < 0 ? 0 : i - (int)window + 1;
    while (!ExpBit(exponent, (unsigned)low))
      ++low;
    unsigned value = 0;
    for (int k = i; k >= low; --k)
      value = (value << 1) | ExpBit(exponent, (unsigned)k);
    const Limb* power = table + (value >> 1) * (n + 2);
    if (started) {
      for (int k = i; k >= low; --k)
        MontMul(mt, x, x, x);
      MontMul(mt, x, x, power);
    } else {
      memcpy(x, power, n * sizeof(Limb));
      started = true;
    }
    i = low - 1;
  }
  MontMul(mt, x, x, one);
  FromLimbs(result, x, n);
  if (block != stack)
    FREE(block);
}

}  // namespace

void BignumModExp(CBignum* result, const CBignum& base, const CBignum& exponent,
                  const CBignum& modulus) {
  ASSERT(result != &modulus);
  ASSERT(modulus.Count() && modulus.Data()[modulus.Count() - 1]);
  if (modulus.Data()[0] & 1)
    ModExpMont(result, base, exponent, modulus);
  else
    ModExpScaled(result, base, exponent, modulus);
}

void BignumRandom(CBignum* result, unsigned bitCount, CBignum* seed) {
  ASSERT(seed != result);
  if (!seed->Count()) {
    seed->SetCount(1);
    seed->Words()[0] = 0;
  }
  unsigned n = (bitCount + kValBits - 1) / kValBits;
  unsigned k = seed->Count();
  result->SetCount(n);
  Val* out = result->Words();
  Val* s = seed->Words();
  for (unsigned i = 0; i < n; ++i) {
    unsigned j = i % k;
    uint32_t x = s[j];
    if (i < k)
      x ^= kRandomMask;
    uint32_t sum = x * 48271u + x / 44488u;
    x = sum & 0x7FFFFFFF;
    Val word = sum & 0xFFFF;
    sum = x * 48271u + x / 44488u;
    x = sum & 0x7FFFFFFF;
    word |= (sum & 0xFFFF) << 16;
    out[i] = word;
    s[j] = x;
  }
  if (n && bitCount % kValBits)
    out[n - 1] &= ((Val)1 << (bitCount % kValBits)) - 1;
  result->Normalise();

  // Continue with the next unused seed word on the next call.
  unsigned next = n % k;
  if (next) {
    Val stack[64];
    Val* temp = k <= 64 ? stack : (Val*)ALLOC((size_t)k * sizeof(Val));
    for (unsigned i = 0; i < k; ++i)
      temp[i] = s[(next + i) % k];
    memcpy(s, temp, (size_t)k * sizeof(Val));
    if (temp != stack)
      FREE(temp);
  }
}
