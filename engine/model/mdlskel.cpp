// The skeleton chunk: stored 3001 into the expanded 4001 the loader reads,
// with the sequences of the model's animation files folded in (mdlanim.cpp)
// and the sound keys resolved against the final sequences; and the walk
// over an animation file's expanded skeleton. Counts are checked in 64 bits
// against the chunk, and against the width of the expanded field that takes
// them: a count that would be cut fails the chunk instead of handing the
// loader a skeleton it cannot read.
#include <algorithm>
#include <cstring>

#include "base/rtl/log.h"
#include "engine/model/mdlbloat.h"
#include "engine/model/mdlcodec.h"

namespace {

// The top byte is cast before its shift because `p[3] << 24` on a plain int would reach the sign
// bit. Reading byte by byte makes the value little-endian and lets p have any alignment. The
// caller must have checked that four bytes are there.
uint32_t L32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24; }
uint16_t L16(const uint8_t* p) { return (uint16_t)(p[0] | p[1] << 8); }
void     S32(uint8_t* p, uint32_t v) {
  p[0] = (uint8_t)v, p[1] = (uint8_t)(v >> 8), p[2] = (uint8_t)(v >> 16), p[3] = (uint8_t)(v >> 24);
}
void S16(uint8_t* p, uint32_t v) { p[0] = (uint8_t)v, p[1] = (uint8_t)(v >> 8); }
void Put32(std::vector<uint8_t>* out, uint32_t v) {
  uint8_t b[4];
  S32(b, v);
  out->insert(out->end(), b, b + 4);
}
void Append(std::vector<uint8_t>* out, const uint8_t* p, uint64_t n) { out->insert(out->end(), p, p + n); }
void Append(std::vector<uint8_t>* out, const std::vector<uint8_t>& v) { out->insert(out->end(), v.begin(), v.end()); }

// A forward-only reader over [p, end). Has() must pass before Take(), which moves p without
// looking at end. p must also never go past end, since Has() casts the difference to unsigned and
// would then see a huge remainder.
struct Cursor {
  const uint8_t* p;
  const uint8_t* end;
  bool           Has(uint64_t n) const { return n <= (uint64_t)(end - p); }
  const uint8_t* Take(uint64_t n) {
    const uint8_t* at = p;
    p += n;
    return at;
  }
  // A 32-bit value, when there is one.
  bool Word(uint32_t* v) {
    if (!Has(4))
      return false;
    *v = L32(Take(4));
    return true;
  }
};

// Delta-coded key times followed by `count` raw values of `valueBytes`.
bool KeyTrack(Cursor* c, uint32_t count, uint32_t valueBytes, std::vector<uint8_t>* out) {
  // This also bounds the allocation below: a count larger than the remaining bytes fails before
  // the vector is sized from it.
  if (!c->Has(count))  // every time takes at least one byte
    return false;
  std::vector<uint32_t> times(count);
  uint32_t*             w = times.data();
  // The decoder gets the cursor's own p and moves it past the coded times, so the raw values are
  // read from where it stopped.
  if (!ExpandUnsignedDeltaDeltaVLEToDword(&w, &c->p, c->end, count))
    return false;
  for (uint32_t t : times)
    Put32(out, t);
  // The length of the coded times is known only after decoding, so the room for the values can be
  // checked only here. A key with a 12-byte value leaves as 16 bytes: first all the 4-byte times,
  // then all the values.
  if (!c->Has((uint64_t)count * valueBytes))
    return false;
  Append(out, c->Take((uint64_t)count * valueBytes), (uint64_t)count * valueBytes);
  return true;
}

// n heads of headBytes whose 32-bit value at countAt counts records of
// recordBytes following each head; appended as they are.
bool HeadGroups(Cursor* c, uint32_t n, uint32_t headBytes, uint32_t countAt, uint32_t recordBytes, uint32_t maxM,
                std::vector<uint8_t>* out) {
  for (uint32_t i = 0; i < n; ++i) {
    // The head must be known to be there before its count is read. The second check then covers
    // head and records together.
    if (!c->Has(headBytes))
      return false;
    uint32_t m = L32(c->p + countAt);
    if (m > maxM || !c->Has(headBytes + (uint64_t)m * recordBytes))
      return false;
    // The product is taken in 64 bits so that a large m cannot wrap. With a 16-byte head, 4-byte
    // records and m = 3, the group is 16 + 3 * 4 = 28 bytes.
    uint64_t bytes = headBytes + (uint64_t)m * recordBytes;
    Append(out, c->Take(bytes), bytes);
  }
  return true;
}

// An optional counted section: count, then groups; the count must fit its
// expanded field (maxCount).
bool CountedGroups(Cursor* c, uint32_t maxCount, uint32_t headBytes, uint32_t countAt, uint32_t recordBytes,
                   uint32_t maxM, uint32_t* count, std::vector<uint8_t>* out) {
  // The order of the tests matters: Word() fills *count before it is compared, and HeadGroups()
  // runs only on an accepted count. On failure *count may already be changed.
  return c->Word(count) && *count <= maxCount && HeadGroups(c, *count, headBytes, countAt, recordBytes, maxM, out);
}

// Sound keys in their 21-byte form: t, sequence id, 16-bit variant, path
// index, float, three 16-bit values.
struct SoundKey {
  // Points into the chunk, so a key is usable only as long as the chunk's bytes are.
  const uint8_t* raw;  // the stored key
  bool           wide;
  uint32_t       Time() const { return L32(raw); }
  uint32_t       Sequence() const { return L32(raw + 4); }
  uint32_t       Variant() const { return wide ? L16(raw + 8) : raw[8]; }
  // The wide form has one more variant byte and nothing else differs: 21 - 10 and 20 - 9 both
  // leave 11 bytes.
  const uint8_t* Rest() const { return raw + (wide ? 10 : 9); }  // path index, float, values
};

// Resolved keys against the 23-byte sequence records, written as the
// loader reads them.
void ResolveSoundKeys(uint32_t fileId, const std::vector<SoundKey>& keys, const uint8_t* records,
                      uint32_t recordCount, const uint8_t* seqs, uint32_t seqCount, std::vector<uint8_t>* out,
                      uint8_t* header) {
  struct Entry {
    uint32_t       index, t;
    const SoundKey* key;
  };
  std::vector<Entry> entries;
  for (const SoundKey& k : keys) {
    uint32_t id = k.Sequence();
    if (id == MDL_SOUND_ANY_SEQUENCE) {
      // Such a key skips the search and gets time 0 in place of its stored one. Index 0x10000
      // sorts it behind indices that fit 16 bits.
      entries.push_back({0x10000, 0, &k});
      continue;
    }
    // Lower bound over the sequence ids, which sit one byte into the record, behind the source
    // byte. The records must be in ascending id order for this to find the first one.
    uint32_t lo = 0, hi = seqCount;
    while (lo < hi) {
      uint32_t mid = lo + (hi - lo) / 2;
      if (L32(seqs + (size_t)mid * MDL_SEQ_EXPANDED + 1) < id)
        lo = mid + 1;
      else
        hi = mid;
    }
    // Variants of one id are neighbours, so the variant is an offset from the first. With ids 4,
    // 7, 7, 9, key 7:1 gives 1 + 1 = 2 and matches; key 7:2 gives 3, where the id is 9, and is
    // dropped with a log line.
    uint64_t index = (uint64_t)lo + k.Variant();
    if (index < seqCount && L32(seqs + index * MDL_SEQ_EXPANDED + 1) == id) {
      entries.push_back({(uint32_t)index, k.Time(), &k});
    } else {
      LogMsg(2, "Model (%S): Sound effect missing sequence %u:%u", MdlBloatName(fileId).c_str(), id,
              k.Variant());
    }
  }
  // Ordered by sequence, then time; the stable sort keeps the stored order of keys that tie on
  // both.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return a.index != b.index ? a.index < b.index : a.t < b.t; });
  // The indices come first as an array of their own, then 18 bytes per key (time, path index
  // widened to 32 bits, 10 raw bytes). That makes the 22 bytes per key that PartialSkeleton skips.
  for (const Entry& e : entries)
    Put32(out, e.index);
  for (const Entry& e : entries) {
    Put32(out, e.t);
    Put32(out, e.key->Rest()[0]);
    Append(out, e.key->Rest() + 1, 10);
  }
  Append(out, records, (uint64_t)recordCount * 12);
  // Counts the resolved keys, not the stored ones, since dropped keys are not written.
  S32(header + 64, (uint32_t)entries.size());
  S32(header + 68, recordCount);
}

}  // namespace

// Reads the stored sections in their fixed order into separate buffers, then joins them in the
// different order of the expanded form. A section has no length or offset of its own, so its place
// follows only from parsing those before it. out is appended to only at the end, so a failed chunk
// leaves it as it was.
bool MdlDecompSkeleton(const uint8_t* chunk, const uint8_t* end, std::vector<uint8_t>* out, uint32_t fileId,
                       HRiff stored, MdlSkelResult* result, MdlBloatChain* chain) {
  *result = MdlSkelResult();
  // A chunk of at most four bytes counts as no skeleton: success, with result reset and out
  // untouched.
  if (end - chunk <= 4)
    return true;
  if (end - chunk < MDL_SKEL_STORED_HEADER)
    return false;
  const uint8_t* h = chunk;
  // Zeroed first, so the count of a section whose flag is clear stays 0 in the fields past the
  // stored header.
  uint8_t        header[MDL_SKEL_EXPANDED_HEADER] = {};
  memcpy(header, h, MDL_SKEL_STORED_HEADER);
  result->classFlags   = L32(h + 28);
  const uint32_t flags = L32(h + 8);
  Cursor         c{chunk + MDL_SKEL_STORED_HEADER, end};

  uint32_t cylinders = L32(h + 20);
  if (!c.Has((uint64_t)cylinders * 16))
    return false;
  std::vector<uint8_t> cyl(c.p, c.p + (size_t)cylinders * 16);
  c.Take((uint64_t)cylinders * 16);

  std::vector<uint8_t> sec08, boneHeads, boneBodies, keyTimes, seqs, sec4000, soundRecs, sec40, sec20Heads,
      sec20Items, sec800, sec2000, sec1000, sec8000, sec80, sec400;
  uint32_t n = 0, second = 0;
  if (flags & 0x08) {
    if (!c.Word(&n) || !c.Has((uint64_t)n * 24))
      return false;
    Append(&sec08, c.Take((uint64_t)n * 24), (uint64_t)n * 24);
    S32(header + 52, n);
  }
  if (flags & 0x10) {
    if (!c.Word(&n) || !c.Word(&second))
      return false;
    S32(header + 44, n);
    S32(header + 48, second);
    for (uint32_t i = 0; i < n; ++i) {
      if (!c.Has(22))
        return false;
      const uint8_t* bone = c.Take(22);
      Append(&boneHeads, bone, 16);
      // The three 16-bit key counts stay in front of the bone's keys, since a reader needs them to
      // find the next bone. With counts 2, 1, 0 the body is 6 + 2 * 16 + 1 * 20 = 58 bytes.
      Append(&boneBodies, bone + 16, 6);
      uint32_t t = L16(bone + 16), r = L16(bone + 18), s = L16(bone + 20);
      if (!KeyTrack(&c, t, 12, &boneBodies) || !c.Has((uint64_t)r * 4))
        return false;
      // Five 32-bit words per rotation key once expanded, the 20 bytes PartialSkeleton steps over.
      std::vector<uint32_t> rot((size_t)r * 5);
      uint32_t*             w = rot.data();
      if (!MdlExpandRotationKeys(&w, &c.p, c.end, r))
        return false;
      Append(&boneBodies, (const uint8_t*)rot.data(), (uint64_t)r * 20);
      if (!KeyTrack(&c, s, 12, &boneBodies))
        return false;
    }
  }
  uint32_t timeCount = 0;
  if (flags & 0x100) {
    // The limit is the 16-bit header field at 60 that takes this count.
    if (!c.Word(&timeCount) || timeCount > 0xFFFF || !c.Has((uint64_t)timeCount * 5))
      return false;
    Append(&keyTimes, c.Take((uint64_t)timeCount * 5), (uint64_t)timeCount * 5);
    S16(header + 60, timeCount);
  }
  // Sequences: 23-byte records with source 0 and the last two fields
  // exchanged; their key ranges must lie inside the key times.
  uint32_t seqCount = L32(h + 24);
  if (!c.Has((uint64_t)seqCount * MDL_SEQ_STORED))
    return false;
  seqs.reserve((size_t)seqCount * MDL_SEQ_EXPANDED);
  for (uint32_t i = 0; i < seqCount; ++i) {
    const uint8_t* q = c.Take(MDL_SEQ_STORED);
    // The end may equal timeCount but not pass it: with 10 times, 3 to 10 is accepted, 3 to 11 and
    // 4 to 3 are not. Without the key time section timeCount is 0, so only 0 to 0 passes.
    if (q[12] > q[13] || q[13] > timeCount)
      return false;
    // The source byte moves the other fields up by one, which is why the id is later read at 1 and
    // the key range at 13 and 14.
    seqs.push_back(0);
    Append(&seqs, q, 14);
    Append(&seqs, q + 18, 4);
    Append(&seqs, q + 14, 4);
  }
  if (flags & 0x4000) {
    // Unlike the other counted sections, this one may not be present and empty.
    if (!CountedGroups(&c, 0xFFFF, 16, 12, 4, 0xFFFFFFFF, &n, &sec4000) || !n)
      return false;
    S16(header + 82, n);
  }
  std::vector<SoundKey> soundKeys;
  uint32_t              soundRecCount = 0;
  if (flags & 0x200) {
    uint32_t first = 0;
    if (!c.Word(&first) || !c.Word(&soundRecCount))
      return false;
    // The first word packs two things: the key count in the low 16 bits and the wide form in bit
    // 16. 0x10003 means three keys of 21 bytes.
    bool     wide  = (first & 0x10000) != 0;
    uint32_t k     = first & 0xFFFF;
    uint32_t bytes = wide ? 21 : 20;
    if (!c.Has((uint64_t)k * bytes + (uint64_t)soundRecCount * 12))
      return false;
    // Only pointers are kept for now. The keys need indices into the final sequence list, which is
    // not known until the animation files are folded in.
    for (uint32_t i = 0; i < k; ++i)
      soundKeys.push_back({c.Take(bytes), wide});
    Append(&soundRecs, c.Take((uint64_t)soundRecCount * 12), (uint64_t)soundRecCount * 12);
  }
  if (flags & 0x40) {
    if (!CountedGroups(&c, 0xFFFF, 8, 4, 8, 0xFFFFFFFF, &n, &sec40))
      return false;
    S16(header + 80, n);
  }
  if (flags & 0x20) {
    if (!c.Word(&n) || !c.Word(&second))
      return false;
    S32(header + 72, n);
    S32(header + 76, second);
    for (uint32_t i = 0; i < n; ++i) {
      if (!c.Has(24))
        return false;
      const uint8_t* item = c.Take(24);
      Append(&sec20Heads, item, 20);
      Append(&sec20Items, item + 20, 4);
      if (!KeyTrack(&c, L16(item + 20), 12, &sec20Items) || !KeyTrack(&c, L16(item + 22), 12, &sec20Items))
        return false;
    }
  }
  // Sections whose count has a one-byte header field, hence the limit of 0xFF. A clear flag is a
  // success that reads nothing. The calls must stay in stored order, so 0x400 is read last, after
  // 0x8000 and 0x80.
  auto small = [&](uint32_t flag, uint32_t recordBytes, uint32_t at, std::vector<uint8_t>* o) {
    if (!(flags & flag))
      return true;
    if (!CountedGroups(&c, 0xFF, 8, 4, recordBytes, 0xFFFFFFFF, &n, o))
      return false;
    header[at] = (uint8_t)n;
    return true;
  };
  if (!small(0x800, 8, 85, &sec800) || !small(0x2000, 5, 86, &sec2000) || !small(0x1000, 20, 87, &sec1000))
    return false;
  if (flags & 0x8000) {
    if (!c.Word(&n) || n > 0xFFFF || !c.Has((uint64_t)n * 6))
      return false;
    // Stored as three arrays of n: 4-byte values, then two of single bytes. The bytes leave as
    // interleaved 32-bit pairs, so n = 2 grows from 12 bytes to 24.
    const uint8_t* values = c.Take((uint64_t)n * 4);
    const uint8_t* a      = c.Take(n);
    const uint8_t* b      = c.Take(n);
    Append(&sec8000, values, (uint64_t)n * 4);
    for (uint32_t i = 0; i < n; ++i) {
      Put32(&sec8000, a[i]);
      Put32(&sec8000, b[i]);
    }
    S16(header + 62, n);
  }
  if (flags & 0x80) {
    if (!CountedGroups(&c, 0xFFFFFFFF, 12, 8, 4, 0xFFFF, &n, &sec80))
      return false;
    S32(header + 56, n);
  }
  if (!small(0x400, 8, 84, &sec400))
    return false;
  // The sections must use up the chunk exactly; leftover bytes fail it.
  if (c.p != end)
    return false;

  // The model is source 0; its animation files follow.
  std::vector<MdlSkelSource> sources(1);
  // The source holds pointers into header, keyTimes and seqs, so these buffers must not grow or
  // move while sources is in use.
  sources[0].fileId        = fileId;
  sources[0].header        = header;
  sources[0].times         = keyTimes.data();
  sources[0].timeCount     = timeCount;
  sources[0].sequences     = seqs.data();
  sources[0].sequenceCount = seqCount;
  MdlCombineAnimFiles(MdlBloatName(fileId), stored, L32(h + 12), L32(h + 16), L32(header + 44), &sources, result,
                      chain, 0);

  std::vector<uint8_t> body;
  // This order is the one PartialSkeleton walks; a change here needs the same change there.
  Append(&body, cyl);
  Append(&body, sec08);
  Append(&body, boneHeads);
  Append(&body, boneBodies);
  Append(&body, sec80);
  // With no animation file added, the model's own times and sequences go out as they are.
  if (sources.size() == 1) {
    Append(&body, keyTimes);
    Append(&body, seqs);
    Append(&body, sec4000);
    ResolveSoundKeys(fileId, soundKeys, soundRecs.data(), soundRecCount, seqs.data(), seqCount, &body, header);
  } else {
    std::vector<MdlCombinedSeq> kept = MdlCombineSequences(sources);
    std::vector<uint8_t>        times, combined;
    MdlWriteCombinedSequences(sources, kept, &combined);
    MdlWriteCombinedTimes(sources, kept, &times);
    S16(header + 60, (uint32_t)MdlCombinedTimeCount(sources, kept));
    S32(header + 24, (uint32_t)kept.size());
    Append(&body, times);
    Append(&body, combined);
    Append(&body, sec4000);
    // Resolved against the combined list, because folding in other files can shift the index of a
    // sequence.
    ResolveSoundKeys(fileId, soundKeys, soundRecs.data(), soundRecCount, combined.data(), (uint32_t)kept.size(),
                     &body, header);
  }
  Append(&body, sec20Heads);
  Append(&body, sec20Items);
  Append(&body, sec40);
  Append(&body, sec400);
  Append(&body, sec800);
  Append(&body, sec2000);
  Append(&body, sec1000);
  Append(&body, sec8000);

  // The header goes out only now, since ResolveSoundKeys and the combining branch still write
  // counts into it.
  Append(out, header, MDL_SKEL_EXPANDED_HEADER);
  Append(out, body);
  result->cylinderCount = cylinders;
  result->cylinders     = std::move(cyl);
  return true;
}

// Walks an expanded skeleton without copying and points source at its header, times and sequences,
// so p's bytes must outlive source. Some fields are set before the later checks, so after false
// the contents of source must not be used. fileId is left to the caller.
bool PartialSkeleton(const uint8_t* p, const uint8_t* end, MdlSkelSource* source) {
  if (!p || end - p < MDL_SKEL_EXPANDED_HEADER)
    return false;
  const uint8_t* h = p;
  Cursor         c{p + MDL_SKEL_EXPANDED_HEADER, end};
  auto skip = [&](uint64_t n) {
    if (!c.Has(n))
      return false;
    c.Take(n);
    return true;
  };
  // Head groups walked without copying.
  auto groups = [&](uint32_t count, uint32_t headBytes, uint32_t countAt, uint32_t recordBytes, uint32_t maxM) {
    for (uint32_t i = 0; i < count; ++i) {
      if (!c.Has(headBytes))
        return false;
      uint32_t m = L32(c.p + countAt);
      if (m > maxM || !skip(headBytes + (uint64_t)m * recordBytes))
        return false;
    }
    return true;
  };
  if (!skip((uint64_t)L32(h + 20) * 16) || !skip((uint64_t)L32(h + 52) * 24))
    return false;
  uint32_t bones = L32(h + 44);
  if (!skip((uint64_t)bones * 16))
    return false;
  for (uint32_t i = 0; i < bones; ++i) {
    if (!c.Has(6))
      return false;
    const uint8_t* k = c.Take(6);
    // 16 bytes per key of the first and third tracks (4 of time, 12 of value) and 20 per rotation
    // key.
    if (!skip((uint64_t)L16(k) * 16 + (uint64_t)L16(k + 2) * 20 + (uint64_t)L16(k + 4) * 16))
      return false;
  }
  if (!groups(L32(h + 56), 12, 8, 4, 0xFFFF))
    return false;
  uint32_t times = L16(h + 60);
  if (!c.Has((uint64_t)times * 5))
    return false;
  source->times     = c.Take((uint64_t)times * 5);
  source->timeCount = times;
  uint32_t seqCount = L32(h + 24);
  if (!c.Has((uint64_t)seqCount * MDL_SEQ_EXPANDED))
    return false;
  source->sequences     = c.Take((uint64_t)seqCount * MDL_SEQ_EXPANDED);
  source->sequenceCount = seqCount;
  for (uint32_t i = 0; i < seqCount; ++i) {
    const uint8_t* q = source->sequences + (size_t)i * MDL_SEQ_EXPANDED;
    // The same range rule as for stored sequences, one byte further on because of the source byte.
    if (q[13] > q[14] || q[14] > times)
      return false;
  }
  if (!groups(L16(h + 82), 16, 12, 4, 0xFFFFFFFF) ||
      !skip((uint64_t)L32(h + 64) * 22 + (uint64_t)L32(h + 68) * 12))
    return false;
  uint32_t items = L32(h + 72);
  if (!skip((uint64_t)items * 20))
    return false;
  for (uint32_t i = 0; i < items; ++i) {
    if (!c.Has(4))
      return false;
    const uint8_t* k = c.Take(4);
    if (!skip((uint64_t)L16(k) * 16 + (uint64_t)L16(k + 2) * 16))
      return false;
  }
  // Header counts of three widths meet here: 16 bits at 80 and 62, one byte at 84 to 87. The
  // record sizes must match those the sections were written with.
  if (!groups(L16(h + 80), 8, 4, 8, 0xFFFFFFFF) || !groups(h[84], 8, 4, 8, 0xFFFFFFFF) ||
      !groups(h[85], 8, 4, 8, 0xFFFFFFFF) || !groups(h[86], 8, 4, 5, 0xFFFFFFFF) ||
      !groups(h[87], 8, 4, 20, 0xFFFFFFFF) || !skip((uint64_t)L16(h + 62) * 12))
    return false;
  source->header = h;
  // Ending anywhere but exactly at end means the counts do not describe these bytes, and the
  // skeleton is refused.
  return c.p == end;
}
