// The server-held preference blocks: {16-bit version, records}, each record
// {8-bit tag, 16-bit body length, body}, little-endian. Blocks of older
// clients are converted one version at a time before they are read.
#include <cmath>
#include <cstring>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/services/bitstream.h"
#include "ov/pref/printernal.h"

namespace {

// Turns the account's and the character's preferences into byte blocks and back. PrefBuildData
// writes the current version number and then tagged records, in which keys, not ids, identify
// flags, values and windows. PrefLoadData checks the version, has PrefUpgradeData run the block
// through one converter per version, and then lets ReadRecords apply each record through the quiet
// setters. Reading goes through a bounded cursor and stops at the first damaged record, leaving
// what was already applied. Writers and readers mirror each other, so a layout change on one side
// needs the same change on the other and a new version step.
enum : uint8_t {
  TAG_FLAGS = 'f',
  TAG_KEYS = 'K',
  TAG_KEYS_OLD = 'k',
  TAG_STRINGS = 's',
  TAG_VALUES = 'v',
  TAG_WINDOWS = 'w',
};

// ---------------------------------------------------------------------------
// Bounded reading and writing.

struct Cursor {
  // The cursor does not own the bytes, and p never passes end. A read that does not fit returns
  // false, moves nothing and leaves the output unset.
  const uint8_t* p;
  const uint8_t* end;
  size_t Left() const { return (size_t)(end - p); }
  bool U8(uint32_t* v) {
    if (Left() < 1)
      return false;
    *v = *p++;
    return true;
  }
  bool U16(uint32_t* v) {
    if (Left() < 2)
      return false;
    *v = p[0] | (uint32_t)p[1] << 8;
    p += 2;
    return true;
  }
  // Hands out a pointer into the block rather than a copy, so it is valid only while the block is.
  // Comparing n with the bytes left avoids forming a pointer beyond the end, however large n is.
  bool Bytes(size_t n, const uint8_t** out) {
    if (Left() < n)
      return false;
    *out = p;
    p += n;
    return true;
  }
};

void Put8(CArray<uint8_t>* out, uint32_t v) { out->Add((uint8_t)v); }
void Put16(CArray<uint8_t>* out, uint32_t v) {
  out->Add((uint8_t)v);
  out->Add((uint8_t)(v >> 8));
}
void Put(CArray<uint8_t>* out, size_t n, const uint8_t* bytes) {
  // Empty pieces do occur, such as the value stream of a location that has no values.
  if (n)
    out->Add((uint32_t)n, bytes);
}
// A record's tag and length slot; the length is filled in by EndRecord.
uint32_t BeginRecord(CArray<uint8_t>* out, uint8_t tag) {
  Put8(out, tag);
  Put16(out, 0);
  // This is an index rather than a pointer because the array may move as the body is added.
  return out->Count();
}
// The length leaves out the tag and the length field. A record begun at index 2 has start 5; if
// the array then holds 14 bytes, the length is 9 and goes into bytes 3 and 4.
void EndRecord(CArray<uint8_t>* out, uint32_t start) {
  uint32_t length = out->Count() - start;
  // The length field has 16 bits, so a longer body could not be described.
  ASSERT(length <= 0xFFFF);
  (*out)[start - 2] = (uint8_t)length;
  (*out)[start - 1] = (uint8_t)(length >> 8);
}

// Bits count from the lowest of each byte: key 10 is bit 2 of byte 1.
bool Bit(const uint8_t* bits, uint32_t k) { return bits[k / 8] >> (k % 8) & 1; }
// Present-bit bytes for keys up to the highest: four per 32-bit word.
uint32_t BitBytes(uint32_t highestKey) { return 4 * (highestKey / 32 + 1); }

// ---------------------------------------------------------------------------
// Window records.

int32_t Edge(float f) {
  // NaN must be caught first: it fails both comparisons below and would reach lround, which has no
  // defined result for it.
  if (std::isnan(f))
    return 0;
  // The edge is stored in at most 16 signed bits, so it is limited to that range before rounding.
  // Halves round away from zero: 10.5 becomes 11.
  if (f >= 32767.0f)
    return 32767;
  if (f <= -32768.0f)
    return -32768;
  return (int32_t)std::lround(f);
}

struct Pair {
  int32_t first, second;
  // Decides whether both numbers go into one byte each, the first signed and the second unsigned.
  // The choice is recorded in the window's first byte, so the reader does not repeat this test.
  bool Small() const { return second < 255 && first < 127 && first > -127; }
};

// Stores an anchored edge and the distance to the other one. Low 10 and high 110 anchored low give
// {10, 100}. Anchored high, the low number is expected to be the larger: 300 and 100 give {100,
// 200}. Without an anchor the second number is the sum. If both anchors are set, low wins, as it
// does in DecodePair.
Pair EncodePair(float lowEdge, float highEdge, bool anchorLow, bool anchorHigh) {
  int32_t a = Edge(lowEdge), b = Edge(highEdge);
  Pair p;
  if (anchorLow)
    p = {a, b - a};
  else if (anchorHigh)
    p = {b, a - b};
  else
    p = {a, a + b};
  // The second number is written unsigned. Low 50 and high 20 anchored low would give -30; it
  // becomes 0, and both edges read back as 50. The upper end needs no limit, as edges of -32768
  // and 32767 are 65535 apart, which still fits 16 bits.
  if (p.second < 0)
    p.second = 0;
  return p;
}

void PutPair(CArray<uint8_t>* out, const Pair& p, bool small) {
  // A negative first number keeps its two's complement byte: -5 is written as 0xFB, which ReadPair
  // turns back into -5 by its signed cast.
  if (small) {
    Put8(out, (uint8_t)(int8_t)p.first);
    Put8(out, (uint32_t)p.second);
  } else {
    Put16(out, (uint16_t)(int16_t)p.first);
    Put16(out, (uint32_t)p.second);
  }
}

void EncodeWindow(CArray<uint8_t>* out, const PrefWindow& w) {
  Pair h = EncodePair(w.e1, w.e3, w.flags & 0x04, w.flags & 0x10);
  Pair v = EncodePair(w.e2, w.e4, w.flags & 0x08, w.flags & 0x20);
  // Bit 0 stays, bits 2 to 5 move to 1 to 4, and bit 1 is not stored. Flags 0x15 become 0x0B, and
  // with both pairs small the byte is 0x6B. DecodeWindow reverses this and gets 0x15 again.
  uint32_t f = (w.flags & 1) | ((w.flags >> 2) & 0xF) << 1;
  if (h.Small())
    f |= 0x20;
  if (v.Small())
    f |= 0x40;
  Put8(out, f);
  PutPair(out, h, h.Small());
  PutPair(out, v, v.Small());
}

bool ReadPair(Cursor* c, bool small, int32_t* first, int32_t* second) {
  uint32_t a, b;
  // The first number has to be read before the second, which the short-circuit order guarantees.
  // On failure neither output is set.
  if (small ? !(c->U8(&a) && c->U8(&b)) : !(c->U16(&a) && c->U16(&b)))
    return false;
  *first = small ? (int8_t)a : (int16_t)a;
  *second = (int32_t)b;
  return true;
}

void DecodePair(int32_t first, int32_t second, bool anchorLow, bool anchorHigh, float* low, float* high) {
  // Must test the anchors in the same order as EncodePair, since the meaning of the second number
  // depends on the branch taken there.
  if (anchorLow) {
    *low = (float)first;
    *high = (float)(first + second);
  } else if (anchorHigh) {
    *high = (float)first;
    *low = (float)(first + second);
  } else {
    *low = (float)first;
    *high = (float)(second - first);
  }
}

// The encoded record's size from its first byte.
uint32_t WindowRecordBytes(uint32_t f) { return 1 + ((f & 0x20) ? 2 : 4) + ((f & 0x40) ? 2 : 4); }

bool DecodeWindow(Cursor* c, PrefWindow* w) {
  uint32_t f;
  int32_t h1, h2, v1, v2;
  // The flag byte comes first because its bits 0x20 and 0x40 give the widths of the two pairs that
  // follow.
  if (!c->U8(&f) || !ReadPair(c, f & 0x20, &h1, &h2) || !ReadPair(c, f & 0x40, &v1, &v2))
    return false;
  w->flags = (f & 1) | ((f >> 1) & 0xF) << 2;
  DecodePair(h1, h2, w->flags & 0x04, w->flags & 0x10, &w->e1, &w->e3);
  DecodePair(v1, v2, w->flags & 0x08, w->flags & 0x20, &w->e2, &w->e4);
  return true;
}

// ---------------------------------------------------------------------------
// Values: a 2-bit width code, then the value in 4, 8, 16 or 32 bits.

uint32_t WidthCode(uint32_t value) {
  uint32_t b = 1;
  // Counts the significant bits, with 1 for a value of 0. The limit of 32 also keeps the shift
  // below the width of the type, where it would be undefined.
  while (b < 32 && (value >> b))
    ++b;
  // Picks a field with at least one bit to spare, except at full width. 7 needs 3 bits and gets 4,
  // while 8 needs 4 and gets 8; 127 still fits the 8-bit field, and 128 takes 16.
  return b <= 3 ? 0 : b <= 7 ? 1 : b <= 15 ? 2 : 3;
}

// ---------------------------------------------------------------------------
// Writing.

uint32_t HighestKey(PrefKind kind, uint32_t location, bool (*include)(uint32_t id), bool* any) {
  uint32_t highest = 0;
  *any = false;
  // Key 0 is a real key, so a result of 0 is ambiguous and the any output tells whether something
  // matched. A null include accepts all ids of the location.
  for (uint32_t i = 0; i < PrefKindCount(kind); ++i) {
    if (PrefKindLocation(kind, i) != location || (include && !include(i)))
      continue;
    uint32_t key = PrefKindKey(kind, i);
    highest = *any && highest > key ? highest : key;
    *any = true;
  }
  return highest;
}

bool WindowWritten(uint32_t id) {
  PrefWindow w;
  PrefGetWindow(id, &w);
  // A window with both low flag bits set is left out of the block. On loading, an absent window is
  // not touched.
  return (w.flags & 3) != 3;
}

void WriteFlags(CArray<uint8_t>* out, uint32_t location) {
  bool any;
  uint32_t n = BitBytes(HighestKey(PREF_KIND_FLAG, location, nullptr, &any));
  // One row says which flags are in the record, the other which of them are on, so an off flag
  // differs from one the writer did not know. 32 bytes have room for keys 0 to 255.
  uint8_t bits[2][32] = {};
  for (uint32_t i = 0; i < PREF_FLAGS; ++i) {
    const PrefFlagInfo* info = PrefGetFlagInfo(i);
    if (info->location != location)
      continue;
    // The remainder binds before the shift: key 17 sets bit 1 of byte 2.
    bits[0][info->key / 8] |= (uint8_t)(1 << info->key % 8);
    if (PrefGetFlag(i))
      bits[1][info->key / 8] |= (uint8_t)(1 << info->key % 8);
  }
  uint32_t start = BeginRecord(out, TAG_FLAGS);
  // The account's highest flag key is 101, so n is 4 * (101 / 32 + 1) = 16 and the body takes 33
  // bytes.
  Put8(out, n);
  Put(out, n, bits[0]);
  Put(out, n, bits[1]);
  EndRecord(out, start);
}

void WriteKeys(CArray<uint8_t>* out) {
  const uint32_t* map = PrefGetKeyMap();
  const uint32_t* def = PrefDefaultKeyMap();
  uint32_t count = 0;
  // The count precedes the pairs, so the differences are counted in a pass of their own. Both
  // loops must use the same test.
  for (uint32_t i = 0; i < PREF_KEYS; ++i)
    count += map[i] != def[i];
  uint32_t start = BeginRecord(out, TAG_KEYS);
  Put16(out, count);
  for (uint32_t i = 0; i < PREF_KEYS; ++i) {
    if (map[i] == def[i])
      continue;
    Put16(out, i);
    Put16(out, map[i]);
  }
  EndRecord(out, start);
}

void WriteStrings(CArray<uint8_t>* out, uint32_t location) {
  uint32_t start = BeginRecord(out, TAG_STRINGS);
  // Strings are written in id order without a key, and ReadStrings relies on walking the same rows
  // in the same order.
  for (uint32_t i = 0; i < PREF_STRINGS; ++i) {
    if (PrefGetStringInfo(i)->location != location)
      continue;
    // The length byte holds the length plus one: at most 254 characters.
    const wchar_t* text = PrefGetString(i);
    uint32_t length = 0;
    while (length < 254 && text[length])
      ++length;
    // The count covers the terminator written below: "ab" gives 3 and then three 16-bit units,
    // seven bytes in all.
    Put8(out, length + 1);
    for (uint32_t k = 0; k < length; ++k)
      Put16(out, (uint16_t)text[k]);
    Put16(out, 0);
  }
  EndRecord(out, start);
}

void WriteValues(CArray<uint8_t>* out, uint32_t location) {
  bool any;
  uint32_t n = BitBytes(HighestKey(PREF_KIND_VALUE, location, nullptr, &any));
  uint8_t present[32] = {};
  // Only entries whose present bit is set are filled, so that bit must be checked before an entry
  // is read.
  uint32_t byKey[256];
  for (uint32_t i = 0; i < PREF_VALUES; ++i) {
    const PrefValueInfo* info = PrefGetValueInfo(i);
    if (info->location != location)
      continue;
    present[info->key / 8] |= (uint8_t)(1 << info->key % 8);
    byKey[info->key] = PrefGetValueStored(i);
  }
  CArray<uint8_t> stream;
  BitWriterRec writer;
  BitWriterInit(&writer, &stream);
  // The stream carries no keys, so its values must follow the order of the present bits. That is
  // key order, which differs from id order.
  for (uint32_t key = 0; key < 8 * n; ++key) {
    if (!Bit(present, key))
      continue;
    uint32_t code = WidthCode(byKey[key]);
    BitWriterPut(&writer, 2, code);
    // The code doubles the width: 4, 8, 16 or 32 bits. A value of 100 has code 1 and takes 10 bits
    // together with its code.
    BitWriterPut(&writer, 4u << code, byKey[key]);
  }
  // Has to come before the stream's size is taken, or bits still held by the writer would be
  // missing.
  BitWriterFlush(&writer);
  uint32_t start = BeginRecord(out, TAG_VALUES);
  Put8(out, n);
  Put(out, n, present);
  Put(out, stream.Count(), stream.Ptr());
  EndRecord(out, start);
}

void WriteWindows(CArray<uint8_t>* out, uint32_t location) {
  bool any;
  // The filter is the same one the loop below applies. It keeps the highest key in step with the
  // bits that get set, and with no window to write the record is a single zero byte.
  uint32_t highest = HighestKey(PREF_KIND_WINDOW, location, WindowWritten, &any);
  uint32_t n = any ? BitBytes(highest) : 0;
  uint8_t present[32] = {};
  int32_t byKey[256];
  for (uint32_t i = 0; i < PREF_WINDOWS; ++i) {
    const PrefWindowInfo* info = PrefGetWindowInfo(i);
    if (info->location != location || !WindowWritten(i))
      continue;
    present[info->key / 8] |= (uint8_t)(1 << info->key % 8);
    byKey[info->key] = (int32_t)i;
  }
  uint32_t start = BeginRecord(out, TAG_WINDOWS);
  Put8(out, n);
  Put(out, n, present);
  for (uint32_t key = 0; key < 8 * n; ++key) {
    if (!Bit(present, key))
      continue;
    PrefWindow w;
    PrefGetWindow((uint32_t)byKey[key], &w);
    EncodeWindow(out, w);
  }
  EndRecord(out, start);
}

// ---------------------------------------------------------------------------
// Reading. Each returns false when the body runs past the block's end.

bool ReadFlags(Cursor* c, uint32_t location) {
  uint32_t n;
  const uint8_t *present, *on;
  // The block sets n, so it may cover keys this client does not have. Those are skipped below, and
  // flags whose present bit is clear keep their state.
  if (!c->U8(&n) || !c->Bytes(n, &present) || !c->Bytes(n, &on))
    return false;
  for (uint32_t key = 0; key < 8 * n; ++key) {
    int32_t id = Bit(present, key) ? PrefFindByKey(PREF_KIND_FLAG, location, key) : -1;
    if (id >= 0)
      PrefSetFlagQuiet((uint32_t)id, Bit(on, key), false);
  }
  return true;
}

bool ReadKeys(Cursor* c, uint32_t location, bool wide) {
  uint32_t map[PREF_KEYS];
  // The record lists only some bindings, so the others keep their current codes.
  memcpy(map, PrefGetKeyMap(), sizeof(map));
  uint32_t count;
  bool ok = wide ? c->U16(&count) : c->U8(&count);
  // The order of the test matters: count is unset when its read failed.
  for (uint32_t i = 0; ok && i < count; ++i) {
    uint32_t index, code;
    ok = wide ? c->U16(&index) && c->U16(&code) : c->U8(&index) && c->U8(&code);
    // The index comes from the block and is used to write into the map, so it is checked before
    // that.
    if (ok && index >= PREF_KEYS) {
      LogMsg(2, "Pref: key binding %u out of range", index);
      ok = false;
    }
    if (ok)
      map[index] = code;
  }
  // Other locations have their pairs read, to move the cursor past them, but not applied. For the
  // account the map is set even after a failure, so pairs read before the damage take effect.
  if (location == PREF_LOCATION_ACCT)
    PrefSetKeyMapQuiet(map, false);
  return ok;
}

bool ReadStrings(Cursor* c, uint32_t location) {
  for (uint32_t i = 0; i < PREF_STRINGS; ++i) {
    if (PrefGetStringInfo(i)->location != location)
      continue;
    uint32_t length;
    const uint8_t* units;
    if (!c->U8(&length))
      return false;
    // Zero means that no units follow and the current string stays. An empty string is different:
    // it is written with a length of 1.
    if (!length)
      continue;
    if (!c->Bytes(2 * (size_t)length, &units))
      return false;
    // The units need not hold a terminator.
    wchar_t text[PREF_STRING_CHARS];
    uint32_t k = 0;
    // All units were already taken from the cursor, so cutting a long text here does not disturb
    // the next string. One place is kept for the terminator.
    for (; k < length && k < PREF_STRING_CHARS - 1; ++k) {
      text[k] = (wchar_t)(units[2 * k] | units[2 * k + 1] << 8);
      if (!text[k])
        break;
    }
    text[k] = 0;
    PrefSetStringQuiet(i, text, false);
  }
  return true;
}

// {8-bit n; n bytes of present bits by key}.
bool ReadPresent(Cursor* c, uint32_t* n, const uint8_t** present) { return c->U8(n) && c->Bytes(*n, present); }

bool ReadValues(Cursor* c, uint32_t location) {
  uint32_t n;
  const uint8_t* present;
  if (!ReadPresent(c, &n, &present))
    return false;
  BitReaderRec reader;
  BitReaderInitBytes(&reader, c->p, c->Left());
  bool ok = true;
  for (uint32_t key = 0; key < 8 * n; ++key) {
    if (!Bit(present, key))
      continue;
    uint32_t code = BitReaderGet(&reader, 2);
    uint32_t value = BitReaderGet(&reader, 4u << code);
    // Tested before the value is used, so nothing read past the end is stored. Values from earlier
    // keys remain set.
    if (reader.overrun) {
      ok = false;
      break;
    }
    // The lookup comes after the read because an unknown key's bits must still be consumed, or all
    // later values would be misread.
    int32_t id = PrefFindByKey(PREF_KIND_VALUE, location, key);
    if (id >= 0)
      PrefSetValueByStored((uint32_t)id, value, false);
  }
  size_t used = BitReaderBytesRead(&reader);
  // Moves past the bytes the bit reader used, capped at the end of the block, so that the next
  // record starts in the right place.
  c->p += used < c->Left() ? used : c->Left();
  BitReaderClear(&reader);
  return ok;
}

bool ReadWindows(Cursor* c, uint32_t location) {
  uint32_t n;
  const uint8_t* present;
  if (!ReadPresent(c, &n, &present))
    return false;
  for (uint32_t key = 0; key < 8 * n; ++key) {
    if (!Bit(present, key))
      continue;
    PrefWindow w;
    // Records vary in size and have no length, so each one is decoded even when its key turns out
    // to be unknown.
    if (!DecodeWindow(c, &w))
      return false;
    int32_t id = PrefFindByKey(PREF_KIND_WINDOW, location, key);
    if (id >= 0)
      PrefSetWindowQuiet((uint32_t)id, w, false);
  }
  return true;
}

void ReadRecords(Cursor c, uint32_t location) {
  // A tag and a length take three bytes, so the two reads below cannot fail. One or two bytes left
  // over are ignored.
  while (c.Left() >= 3) {
    uint32_t tag = 0, length = 0;
    c.U8(&tag);
    c.U16(&length);
    bool ok;
    switch (tag) {
      case TAG_FLAGS: ok = ReadFlags(&c, location); break;
      case TAG_KEYS: ok = ReadKeys(&c, location, true); break;
      case TAG_KEYS_OLD: ok = ReadKeys(&c, location, false); break;
      case TAG_STRINGS: ok = ReadStrings(&c, location); break;
      case TAG_VALUES: ok = ReadValues(&c, location); break;
      case TAG_WINDOWS: ok = ReadWindows(&c, location); break;
      default: {
        const uint8_t* skipped;
        // Only here does the length move the cursor; known records find their own end. An unknown
        // tag is skipped whole, and the records after it are still read.
        ok = c.Bytes(length, &skipped);
      }
    }
    if (!ok) {
      LogMsg(2, "Pref: damaged record '%c' in the preference data of location %u", (char)tag, location);
      // After a failure the start of the next record is not known, so the rest of the block is
      // given up.
      return;
    }
  }
}

// ---------------------------------------------------------------------------
// Conversion of older blocks.

bool StartStep(size_t size, const uint8_t* data, uint32_t from, Cursor* c, CArray<uint8_t>* out) {
  c->p = data;
  c->end = data + size;
  uint32_t version;
  // A step accepts only the version it was written for, and it labels its output with the next one
  // before any records are added.
  if (!c->U16(&version) || version != from)
    return false;
  Put16(out, from + 1);
  return true;
}

// {8-bit count; count pairs of bytes}, copied.
bool CopyOldKeys(Cursor* c, CArray<uint8_t>* out, bool withTag) {
  uint32_t count;
  const uint8_t* pairs;
  // The count is a single byte, so there are at most 255 pairs, or 510 bytes.
  if (!c->U8(&count) || !c->Bytes(2 * (size_t)count, &pairs))
    return false;
  if (withTag)
    Put8(out, TAG_KEYS_OLD);
  Put8(out, count);
  Put(out, 2 * (size_t)count, pairs);
  return true;
}

// Records without lengths whose 'f' body is one or two 16-bit words.
bool ConvertShortFlags(size_t size, const uint8_t* data, uint32_t from, CArray<uint8_t>* out,
                       void (*flags)(Cursor* c, CArray<uint8_t>* out, bool* ok)) {
  Cursor c;
  if (!StartStep(size, data, from, &c, out))
    return false;
  while (c.Left()) {
    uint32_t tag;
    c.U8(&tag);
    // Stays false for an unknown tag. Without a length there is no way to step over it, so the
    // whole conversion fails.
    bool ok = false;
    if (tag == TAG_FLAGS) {
      Put8(out, TAG_FLAGS);
      flags(&c, out, &ok);
    } else if (tag == TAG_KEYS_OLD) {
      ok = CopyOldKeys(&c, out, true);
    }
    if (!ok)
      return false;
  }
  return true;
}

bool Acct1(size_t size, const uint8_t* data, void*, CArray<uint8_t>* out) {
  return ConvertShortFlags(size, data, 1, out, [](Cursor* c, CArray<uint8_t>* out, bool* ok) {
    uint32_t bits;
    if ((*ok = c->U16(&bits))) {
      Put16(out, 0x0078);
      // Marks bits 3 to 6 as present, keeps 3 to 5 and inverts 6: a word of 0x08 becomes 0x48, and
      // 0x48 becomes 0x08.
      Put16(out, (bits & 0x38) | (~bits & 0x40));
    }
  });
}

bool Acct2(size_t size, const uint8_t* data, void*, CArray<uint8_t>* out) {
  return ConvertShortFlags(size, data, 2, out, [](Cursor* c, CArray<uint8_t>* out, bool* ok) {
    uint32_t present, on;
    if ((*ok = c->U16(&present) && c->U16(&on))) {
      // Adds the byte count that ReadFlags expects, here 2, ahead of the present word and the on
      // word.
      Put8(out, 2);
      Put16(out, present);
      Put16(out, on);
    }
  });
}

// The window whose key this is (any location), or -1.
int32_t WindowByKey(uint32_t key) {
  // Unlike PrefFindByKey this ignores the location, so it also finds the local and the character's
  // window.
  for (uint32_t i = 0; i < PREF_WINDOWS; ++i)
    if (PrefGetWindowInfo(i)->key == key)
      return (int32_t)i;
  return -1;
}

bool Acct3(size_t size, const uint8_t* data, void*, CArray<uint8_t>* out) {
  Cursor c;
  if (!StartStep(size, data, 3, &c, out))
    return false;
  while (c.Left()) {
    uint32_t tag, n;
    c.U8(&tag);
    const uint8_t* body;
    // One copy serves three tags because each body is a count n and 2n bytes: n present and n on
    // bytes for flags, n pairs for keys, and n 16-bit units for the string. The step adds the
    // record length.
    if (tag == TAG_FLAGS || tag == TAG_KEYS_OLD || tag == TAG_STRINGS) {
      if (!c.U8(&n) || !c.Bytes(2 * (size_t)n, &body))
        return false;
      uint32_t start = BeginRecord(out, (uint8_t)tag);
      Put8(out, n);
      Put(out, 2 * (size_t)n, body);
      EndRecord(out, start);
    } else if (tag == TAG_WINDOWS) {
      // Windows 44 to 72 start hidden.
      const uint8_t* present;
      if (!ReadPresent(&c, &n, &present))
        return false;
      uint32_t start = BeginRecord(out, TAG_WINDOWS);
      Put8(out, n);
      Put(out, n, present);
      for (uint32_t key = 0; key < 8 * n; ++key) {
        if (!Bit(present, key))
          continue;
        // The size, 5 to 9 bytes, follows from the first byte, so at least one byte must be left
        // before it is looked at.
        if (!c.Left() || !c.Bytes(WindowRecordBytes(c.p[0]), &body))
          return false;
        int32_t id = WindowByKey(key);
        // Clears bit 0 and copies the other bits, so 0x6B becomes 0x6A. An unknown key gives -1,
        // which is outside the range, and its byte is copied unchanged.
        Put8(out, (id >= 44 && id <= 72) ? body[0] & ~1u : body[0]);
        Put(out, WindowRecordBytes(body[0]) - 1, body + 1);
      }
      EndRecord(out, start);
    } else {
      return false;
    }
  }
  return true;
}

// For steps that leave the records as they are. The version number still matters, because
// PrefLoadData uses the original one to choose which windows to reset.
bool VersionOnly(size_t size, const uint8_t* data, uint32_t from, CArray<uint8_t>* out) {
  Cursor c;
  if (!StartStep(size, data, from, &c, out))
    return false;
  Put(out, c.Left(), c.p);
  return true;
}

// The converter signature has no version argument, so each of these steps fixes its own number.
bool Acct4(size_t size, const uint8_t* data, void*, CArray<uint8_t>* out) { return VersionOnly(size, data, 4, out); }
bool Acct5(size_t size, const uint8_t* data, void*, CArray<uint8_t>* out) { return VersionOnly(size, data, 5, out); }
bool Acct6(size_t size, const uint8_t* data, void*, CArray<uint8_t>* out) { return VersionOnly(size, data, 6, out); }
bool Acct7(size_t size, const uint8_t* data, void*, CArray<uint8_t>* out) { return VersionOnly(size, data, 7, out); }

bool Char2(size_t size, const uint8_t* data, void*, CArray<uint8_t>* out) {
  Cursor c;
  uint32_t bits;
  // This version has no tags: one byte of flags, then key pairs up to the end. The rest must
  // therefore be even, and no more than 255 pairs, since the new count is one byte.
  if (!StartStep(size, data, 2, &c, out) || !c.U8(&bits) || c.Left() % 2 || c.Left() / 2 > 255)
    return false;
  Put8(out, TAG_FLAGS);
  // Moves bits 0 to 2 up to 3 to 5, so 5 becomes 0x28. Only one word is written, which is the form
  // the next step reads.
  Put16(out, ((bits & 1) ? 0x08 : 0) | ((bits & 2) ? 0x10 : 0) | ((bits & 4) ? 0x20 : 0));
  if (c.Left()) {
    Put8(out, TAG_KEYS_OLD);
    Put8(out, (uint32_t)(c.Left() / 2));
    Put(out, c.Left(), c.p);
  }
  return true;
}

bool Char3(size_t size, const uint8_t* data, void*, CArray<uint8_t>* out) {
  return ConvertShortFlags(size, data, 3, out, [](Cursor* c, CArray<uint8_t>* out, bool* ok) {
    uint32_t a;
    if ((*ok = c->U16(&a))) {
      // The same word serves as present and on, so only set flags are carried over: 0x28 gives
      // 0x28 twice. Clear ones count as absent, not as off.
      Put16(out, a);
      Put16(out, a);
    }
  });
}

bool Char4(size_t size, const uint8_t* data, void*, CArray<uint8_t>* out) {
  Cursor c;
  if (!StartStep(size, data, 4, &c, out))
    return false;
  // Receives the old key pairs only so that the cursor moves past them. It is never written to the
  // output.
  CArray<uint8_t> dropped;
  while (c.Left()) {
    uint32_t tag, present, on, n;
    c.U8(&tag);
    const uint8_t* body;
    if (tag == TAG_FLAGS) {
      if (!c.U16(&present) || !c.U16(&on))
        return false;
      uint32_t start = BeginRecord(out, TAG_FLAGS);
      Put8(out, 2);
      Put16(out, present);
      Put16(out, on);
      EndRecord(out, start);
    } else if (tag == TAG_KEYS_OLD) {
      if (!CopyOldKeys(&c, &dropped, false))
        return false;
    } else if (tag == TAG_WINDOWS) {
      const uint8_t* bits;
      if (!ReadPresent(&c, &n, &bits))
        return false;
      // The windows are not carried over either, but their sizes must be added up to find the next
      // record.
      for (uint32_t key = 0; key < 8 * n; ++key)
        if (Bit(bits, key) && (!c.Left() || !c.Bytes(WindowRecordBytes(c.p[0]), &body)))
          return false;
    } else {
      return false;
    }
  }
  return true;
}

// The index is the version a step starts from, so entry 3 turns version 3 into 4. Raising the
// current version needs one more entry at the end. A null entry marks a version without a step.
const ServicesConverter kAcctSteps[PREF_VERSION_ACCT] = {nullptr, Acct1, Acct2, Acct3, Acct4, Acct5, Acct6, Acct7};
const ServicesConverter kCharSteps[PREF_VERSION_CHAR] = {nullptr, nullptr, Char2, Char3, Char4};

uint32_t CurrentVersion(uint32_t location) {
  // Only the account and the character have server blocks, so the local location must not be
  // passed.
  switch (location) {
    case PREF_LOCATION_ACCT: return PREF_VERSION_ACCT;
    case PREF_LOCATION_CHAR: return PREF_VERSION_CHAR;
    default: ASSERT_NO_DEFAULT(location);
  }
}

}  // namespace

bool PrefUpgradeData(uint32_t location, uint32_t bytes, const void* data, CArray<uint8_t>* out) {
  uint32_t current = CurrentVersion(location);
  const uint8_t* p = static_cast<const uint8_t*>(data);
  if (bytes < 2)
    return false;
  uint32_t version = p[0] | (uint32_t)p[1] << 8;
  // A current block is copied unchanged. A newer one is copied as well but reported as false, so
  // the result must be checked before the output is used.
  if (version >= current) {
    out->SetCount(0);
    Put(out, bytes, p);
    return version == current;
  }
  const ServicesConverter* steps = location == PREF_LOCATION_ACCT ? kAcctSteps : kCharSteps;
  // Succeeds only if the chain got all the way to the current version.
  return ServicesRunConverterChain(bytes, data, version, current, steps, nullptr, out) == current;
}

void PrefLoadData(uint32_t location, uint32_t bytes, const void* data) {
  uint32_t current = CurrentVersion(location);
  const uint8_t* p = static_cast<const uint8_t*>(data);
  if (!p || bytes < 2) {
    // No data at all is accepted silently and leaves the preferences as they are; only a fragment
    // of a block is logged.
    if (bytes)
      LogMsg(2, "Pref: preference data of location %u too short (%u bytes)", location, bytes);
    return;
  }
  uint32_t version = p[0] | (uint32_t)p[1] << 8;
  if (version > current) {
    LogMsg(2, "Pref: preference data of location %u has version %u, newer than %u", location, version, current);
    return;
  }
  CArray<uint8_t> block;
  if (!PrefUpgradeData(location, bytes, data, &block)) {
    LogMsg(2, "Pref: preference data of location %u version %u cannot be converted; ignored", location, version);
    return;
  }
  // Skips the two version bytes, which a successful upgrade always leaves at the front. The cursor
  // points into block, which lives until the function ends.
  Cursor c = {block.Ptr() + 2, block.Ptr() + block.Count()};
  ReadRecords(c, location);
  if (location != PREF_LOCATION_ACCT)
    return;
  // Windows whose meaning changed with the version after the block's.
  static const struct { uint32_t version, window; } kResets[] = {{4, 18}, {4, 56}, {5, 7}, {6, 73}, {7, 55}};
  // Runs after the records so that the default replaces a position they set. The test is for
  // equality with the version before conversion: a version 4 block resets windows 18 and 56, and a
  // version 5 block resets window 7.
  for (auto r : kResets) {
    if (r.version != version)
      continue;
    PrefWindow def;
    PrefDefaultWindow(r.window, &def);
    PrefSetWindowQuiet(r.window, def, false);
  }
}

void PrefBuildData(uint32_t location, CArray<uint8_t>* out) {
  // Earlier contents are dropped, since the version must be the first two bytes.
  out->SetCount(0);
  Put16(out, CurrentVersion(location));
  WriteFlags(out, location);
  // Matches ReadKeys, which applies bindings from the account's block only.
  if (location == PREF_LOCATION_ACCT)
    WriteKeys(out);
  // The remaining records are written for both locations, even when they hold nothing: the
  // character has no strings, so that record is just a tag and a zero length.
  WriteStrings(out, location);
  WriteValues(out, location);
  WriteWindows(out, location);
}
