#pragma once
// Unsigned multi-precision integers for the key exchange and the store's
// public-key encryption: 32-bit words, least significant first. A number is
// always normalised: its top word is never 0, and zero has no words.

#include <cstddef>
#include <cstdint>

class CBignum {
public:
  typedef uint32_t Val;

  CBignum();
  explicit CBignum(Val value);
  CBignum(size_t bytes, const void* data);
  // A number over caller-owned storage of `alloc` words; it never frees or
  // grows that storage.
  CBignum(Val* storage, unsigned alloc);
  CBignum(const CBignum& from);
  CBignum& operator=(const CBignum& from);
  ~CBignum();

  unsigned   Count() const { return m_count; }
  const Val* Data() const { return m_data; }
  Val        operator[](unsigned index) const;

  // Internal use by the operations: room for `count` words (contents kept),
  // the count set, and dropping zero words from the top.
  void  SetCount(unsigned count);
  Val*  Words() { return m_data; }
  void  Normalise();
  bool  IsNormalised() const { return !m_count || m_data[m_count - 1]; }

private:
  Val*     m_data;
  unsigned m_count;
  unsigned m_alloc;
  bool     m_borrowed;
};

void         BignumFromBytes(CBignum* number, size_t bytes, const void* data);
const void*  BignumGetBytes(const CBignum& number, size_t* bytes);
void         BignumCopy(CBignum* to, const CBignum& from);
void         BignumSetU32(CBignum* number, uint32_t value);
void         BignumSetBitRange(CBignum* number, unsigned first, unsigned count);
int          BignumCompare(const CBignum& a, const CBignum& b);
void         BignumAdd(CBignum* result, const CBignum& a, const CBignum& b);
// a must not be below b.
void         BignumSub(CBignum* result, const CBignum& a, const CBignum& b);
void         BignumMul(CBignum* result, const CBignum& a, const CBignum& b);
void         BignumSquare(CBignum* result, const CBignum& a);
void         BignumShl(CBignum* result, const CBignum& a, unsigned bits);
void         BignumShr(CBignum* result, const CBignum& a, unsigned bits);
// remainder and quotient may each be null; they must differ from each other.
void         BignumDivide(const CBignum& numerator, const CBignum& denominator,
                          CBignum* remainder, CBignum* quotient);
// The modulus must be normalised for division: bit 31 of its top word set.
void         BignumMod(CBignum* result, const CBignum& a, const CBignum& modulus);
void         BignumModExp(CBignum* result, const CBignum& base, const CBignum& exponent,
                          const CBignum& modulus);
void         BignumRandom(CBignum* result, unsigned bitCount, CBignum* seed);
