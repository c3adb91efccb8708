// Shadow run-length code and shadow store.
#include "engine/map/terrain/trncodecshadow.h"

#include "base/rtl/mem.h"
#include "engine/map/mapchunk.h"
#include "engine/map/terrain/trnbitstore.h"

namespace {

struct Output {
  uint8_t* out;
  uint32_t capacity;
  uint32_t count;
  // Bytes past the capacity are dropped and not counted, so count never exceeds what out holds.
  void Put(uint8_t b) {
    if (count < capacity)
      out[count++] = b;
  }
};

// 255 stands for 254 bits with the run going on, so 600 bits become 255, 255, 92. The loop stops
// at 254, which leaves a last byte from 1 to 254 to end the run.
void PutRun(Output* o, uint32_t n) {
  ASSERTMSG(n, "run");
  for (; n > 254; n -= 254)
    o->Put(255);
  o->Put((uint8_t)n);
}

}  // namespace

uint32_t TrnShadowEncode(const uint8_t* image, uint32_t width, uint32_t stride, uint32_t rows, uint8_t* out,
                         uint32_t capacity) {
  ASSERT(image || !rows || !width);
  Output o{out, capacity, 0};
  for (uint32_t r = 0; r < rows; ++r) {
    const uint8_t* row = image + (size_t)r * stride;
    // An empty row has no first bit to look at and gives no code.
    if (!width)
      continue;
    // Decoding starts each row with clear bits, so a row that begins with a set bit gets an empty
    // clear run first. It is put directly, as PutRun does not take 0.
    uint32_t value = row[0] >> 7;
    if (value)
      o.Put(0);
    uint32_t run = 0;
    for (uint32_t x = 0; x < width; ++x) {
      const uint32_t bit = (row[x >> 3] >> (7 - (x & 7))) & 1;
      if (bit != value) {
        PutRun(&o, run);
        value = bit;
        run   = 0;
      }
      ++run;
    }
    // The last run has no change of bit after it to write it out. It is at least 1 long, since
    // width is not 0 here.
    PutRun(&o, run);
  }
  return o.count;
}

// Rows carry no length; each ends when its runs add up to width. Bytes left after the last row are
// ignored, and on failure the rows before it have already been written.
bool TrnShadowDecode(const uint8_t* code, uint32_t bytes, uint8_t* image, uint32_t width, uint32_t stride,
                     uint32_t rows) {
  ASSERT(code || !bytes);
  const uint32_t rowBytes = (width + 7) / 8;
  const uint8_t* p = code;
  const uint8_t* end = code + bytes;
  for (uint32_t r = 0; r < rows; ++r) {
    TrnBitWriter writer;
    writer.Open(image + (size_t)r * stride, rowBytes);
    uint32_t value = 0, sum = 0;
    while (sum < width && p < end) {
      const uint32_t b   = *p++;
      const uint32_t run = b == 255 ? 254 : b;
      // Compared with what is left of the row before anything is written, so sum cannot pass
      // width.
      if (run > width - sum)
        return false;  // the runs pass the row's end
      writer.PutRun(run, value);
      sum += run;
      // After 255 the same run goes on, so the colour is kept. A byte of 0 writes nothing and only
      // flips it.
      if (b != 255)
        value ^= 1;
    }
    // Here the code ran out before the row was full.
    if (sum != width)
      return false;
    writer.Flush();
  }
  return true;
}

void TrnShadowStoreInit(TrnShadowStore* store, uint32_t chunksX, uint32_t chunksY) {
  const uint32_t n = chunksX * chunksY;
  store->chunksX = chunksX;
  store->chunksY = chunksY;
  // The masks get their final size before the records, because every record keeps a pointer into
  // this array: record 2 at byte 256, for instance. Resizing it later would leave those pointers
  // behind.
  store->masks.SetCountExact(n * TRN_SHADOW_MASK_BYTES);
  MemZero(store->masks.Ptr(), store->masks.Bytes());
  store->records.SetCountExact(n);
  for (uint32_t i = 0; i < n; ++i)
    store->records[i] = {0, nullptr, store->masks.Ptr() + (size_t)i * TRN_SHADOW_MASK_BYTES};
  store->m_shadowData.Clear();
}

void TrnShadowStoreFree(TrnShadowStore* store) {
  store->records.Clear();
  store->records.Trim();
  store->masks.Clear();
  store->masks.Trim();
  store->m_shadowData.Clear();
  store->m_shadowData.Trim();
  store->chunksX = store->chunksY = 0;
}

bool TrnShadowStoreRead(TrnShadowStore* store, const uint8_t** pos, const uint8_t* fieldEnd) {
  ASSERT(pos && *pos <= fieldEnd);
  const uint8_t* p     = *pos;
  const uint32_t count = store->records.Count();
  const uint64_t room  = (uint64_t)(fieldEnd - p);
  // Every record takes at least its count and its mask.
  if (room < (uint64_t)count * (4 + TRN_SHADOW_MASK_BYTES) || room > UINT32_MAX)
    return false;
  // An upper bound for the run codes: the field without its counts, the masks still included.
  const uint32_t maxBytes = (uint32_t)(room - (uint64_t)count * 4);
  store->m_shadowData.Clear();
  store->m_shadowData.Reserve(maxBytes, 0);
  // Positions are kept as offsets while the data array is being filled, and turned into pointers
  // only when it has stopped growing. Code lengths 3 and 0 give the offsets 0 and 3.
  CArray<uint32_t> offsets;
  offsets.SetCountExact(count);
  for (uint32_t i = 0; i < count; ++i) {
    if (fieldEnd - p < 4)
      return false;
    const uint32_t n = MapGet32(p);
    p += 4;
    // Added in 64 bits, so a count near the 32-bit limit cannot wrap round and seem to fit.
    if ((uint64_t)(fieldEnd - p) < (uint64_t)n + TRN_SHADOW_MASK_BYTES)
      return false;  // the record passes the field's end
    offsets[i] = store->m_shadowData.Count();
    store->m_shadowData.Add(n, p);
    ASSERTMSG(store->m_shadowData.Count() <= maxBytes, "m_shadowData.Count() <= maxBytes");
    p += n;
    MemCopy(store->records[i].mask, p, TRN_SHADOW_MASK_BYTES);
    p += TRN_SHADOW_MASK_BYTES;
    store->records[i].bytes = n;
  }
  // Pointers and *pos are set only after every record has been read.
  for (uint32_t i = 0; i < count; ++i)
    store->records[i].data = store->m_shadowData.Ptr() + offsets[i];
  *pos = p;
  return true;
}

void TrnShadowStoreWrite(const TrnShadowStore* store, CArray<uint8_t>* out) {
  // Same order as TrnShadowStoreRead expects: count, run code, mask. Records that share one code
  // each write it in full.
  for (const TrnShadowRecord& r : store->records) {
    MapPut32(out, r.bytes);
    out->Add(r.bytes, r.data);
    out->Add(TRN_SHADOW_MASK_BYTES, r.mask);
  }
}

void TrnShadowStoreBlank(TrnShadowStore* store) {
  static const uint8_t s_blank[TRN_SHADOW_BYTES] = {};
  // The size of a raw image serves as room for the encoder; the blank code is far shorter, two
  // bytes a row.
  store->m_shadowData.SetCount(TRN_SHADOW_BYTES);
  const uint32_t n = TrnShadowEncode(s_blank, TRN_SHADOW_SIZE, TRN_SHADOW_STRIDE, TRN_SHADOW_SIZE,
                                     store->m_shadowData.Ptr(), TRN_SHADOW_BYTES);
  ASSERTMSG(n, "result");
  store->m_shadowData.SetCountExact(n);
  MemZero(store->masks.Ptr(), store->masks.Bytes());
  // One code serves all the records. The pointer is taken after the array got its final size,
  // which may have moved it.
  for (TrnShadowRecord& r : store->records)
    r.bytes = n, r.data = store->m_shadowData.Ptr();
}

bool TrnShadowStoreDecode(const TrnShadowStore* store, uint32_t x, uint32_t y, uint8_t* image) {
  ASSERT(x < store->chunksX && y < store->chunksY);
  // Records lie by rows of chunks: (2, 1) in a store 3 chunks wide is record 5. image needs
  // TRN_SHADOW_BYTES of room.
  const TrnShadowRecord& r = store->records[y * store->chunksX + x];
  return TrnShadowDecode(r.data, r.bytes, image, TRN_SHADOW_SIZE, TRN_SHADOW_STRIDE, TRN_SHADOW_SIZE);
}
