/*
 * Reads and writes bit fields of up to 32 bits over bytes, lowest bit first, and runs data through
 * a chain of version converters. Reader and writer each keep a 64-bit rack: the reader fills it
 * bytewise on demand, the writer empties it whenever a whole byte is ready. Bits that do not end
 * on a byte border need a final flush to reach the target. The converter chain is separate and
 * works on whole arrays.
 */
#include "base/services/bitstream.h"

#include <cstring>

#include "base/rtl/err.h"

namespace {
constexpr unsigned kRackBits = 64;

uint32_t BitMask(unsigned bitCount) {
  return bitCount >= 32 ? 0xFFFFFFFFu : ((1u << bitCount) - 1);
}
}  // namespace

void BitReaderInitBytes(BitReaderRec* reader, const void* bytes, size_t length) {
  ASSERT(reader);
  ASSERT(bytes || !length);
  reader->overrun = false;
  reader->m_rackBitCount = 0;
  reader->m_rackData = 0;
  // Only pointers are kept, so the bytes must outlive the reader.
  reader->start = reader->cur = (const uint8_t*)bytes;
  reader->end = reader->start + length;
}

void BitReaderInit(BitReaderRec* reader, const CArray<uint8_t>& bytes) {
  BitReaderInitBytes(reader, bytes.Ptr(), bytes.Count());
}

void BitReaderClear(BitReaderRec* reader) {
  memset(reader, 0, sizeof(*reader));
}

uint32_t BitReaderGet(BitReaderRec* reader, unsigned bitCount) {
  ASSERT(bitCount <= 32);
  if (!reader->m_rackBitCount && reader->cur == reader->end) {
    if (bitCount)
      reader->overrun = true;
    return 0;
  }
  while (reader->m_rackBitCount < bitCount) {
    if (reader->cur == reader->end) {
      // A short read still returns the bits that were left, with zeros above them; the flag is
      // what tells it from a full one.
      reader->overrun = true;
      break;
    }
    ASSERT(reader->m_rackBitCount + 8 <= kRackBits);
    reader->m_rackData |= (uint64_t)*reader->cur++ << reader->m_rackBitCount;
    reader->m_rackBitCount += 8;
  }
  // With bytes B4 01, reading 3 bits gives 4 and leaves 5 in the rack; reading 7 more loads 01
  // above them and gives 54.
  uint32_t value = (uint32_t)reader->m_rackData & BitMask(bitCount);
  unsigned take = bitCount < reader->m_rackBitCount ? bitCount : reader->m_rackBitCount;
  reader->m_rackData = take == kRackBits ? 0 : reader->m_rackData >> take;
  reader->m_rackBitCount -= take;
  return value;
}

size_t BitReaderBytesRead(const BitReaderRec* reader) {
  // Includes a byte that is in the rack but only partly consumed.
  return (size_t)(reader->cur - reader->start);
}

bool BitReaderIsAtEnd(const BitReaderRec* reader) {
  return !reader->m_rackBitCount && reader->cur == reader->end;
}

void BitWriterInit(BitWriterRec* writer, CArray<uint8_t>* target) {
  writer->m_rackBitCount = 0;
  writer->m_rackData = 0;
  writer->m_targetArray = target;
}

void BitWriterClear(BitWriterRec* writer) {
  memset(writer, 0, sizeof(*writer));
}

void BitWriterPut(BitWriterRec* writer, unsigned bitCount, uint32_t value) {
  ASSERT(bitCount <= 32);
  ASSERT(!(value & ~BitMask(bitCount)));
  ASSERT(writer->m_targetArray);
  // Fewer than 8 bits remain after each call, so the rack reaches 39 at most.
  ASSERT(writer->m_rackBitCount + bitCount <= kRackBits);
  writer->m_rackData |= (uint64_t)value << writer->m_rackBitCount;
  writer->m_rackBitCount += bitCount;
  while (writer->m_rackBitCount >= 8) {
    writer->m_targetArray->Add((uint8_t)writer->m_rackData);
    writer->m_rackData >>= 8;
    writer->m_rackBitCount -= 8;
  }
}

void BitWriterFlush(BitWriterRec* writer) {
  ASSERT(writer->m_rackBitCount < 8);
  // The unused high bits of the last byte are zero. With nothing pending no byte is added, so a
  // second flush does nothing.
  if (writer->m_rackBitCount) {
    ASSERT(writer->m_targetArray);
    writer->m_targetArray->Add((uint8_t)writer->m_rackData);
  }
  writer->m_rackBitCount = 0;
  writer->m_rackData = 0;
}

unsigned ServicesRunConverterChain(size_t size, const void* data, unsigned fromVersion,
                                   unsigned toVersion, const ServicesConverter converters[],
                                   void* context, CArray<uint8_t>* output) {
  ASSERT(output);
  ASSERT(data || !size);
  ASSERT(size <= 0xFFFFFFFFu);
  CArray<uint8_t> work;
  work.Reserve(256, 0);
  // The step's input: the caller's data first, then the previous output.
  const uint8_t* inData = (const uint8_t*)data;
  size_t inSize = size;
  CArray<uint8_t>* last = nullptr;  // array holding the last completed output
  unsigned version = fromVersion;
  for (; version < toVersion; ++version) {
    // converters[v] takes version v to v + 1. A missing entry ends the chain, and the version
    // reached is returned.
    ServicesConverter step = converters ? converters[version] : nullptr;
    if (!step)
      break;
    // Alternates between the two arrays so that a step does not write over its own input.
    CArray<uint8_t>* out = (last == output) ? &work : output;
    // The caller's array may hold the input itself on the first step.
    if (!last && output->Ptr() == inData && inSize) {
      out = &work;
    }
    out->SetCount(0);
    // A failed step leaves last and version alone, so the result of the step before it stands.
    if (!step(inSize, inData, context, out))
      break;
    last = out;
    inData = out->Ptr();
    inSize = out->Count();
  }
  if (last == &work) {
    work.MoveTo(output);
  } else if (!last && output->Ptr() != (const uint8_t*)data) {
    // No step completed, so the input is passed on unchanged.
    output->SetCount(0);
    output->Add((uint32_t)size, (const uint8_t*)data);
  }
  return version;
}
