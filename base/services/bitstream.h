#pragma once
// Bit reader and writer: fields of 0 to 32 bits packed least significant bit
// first (stream bit k is bit k % 8 of byte k / 8; the last byte is padded with
// zero bits). And the converter chain that upgrades a stored record one
// format version at a time.

#include <cstddef>
#include <cstdint>

#include "base/rtl/array.h"

struct BitReaderRec {
  bool           overrun;          // a read asked for bits beyond the last byte
  unsigned       m_rackBitCount;   // bits held in the rack, 0..64
  uint64_t       m_rackData;       // next bit to read is bit 0
  const uint8_t* cur;
  const uint8_t* start;
  const uint8_t* end;
};

struct BitWriterRec {
  unsigned               m_rackBitCount;
  uint64_t               m_rackData;
  CArray<uint8_t>*  m_targetArray;
};

void     BitReaderInit(BitReaderRec* reader, const CArray<uint8_t>& bytes);
void     BitReaderInitBytes(BitReaderRec* reader, const void* bytes, size_t length);
void     BitReaderClear(BitReaderRec* reader);
uint32_t BitReaderGet(BitReaderRec* reader, unsigned bitCount);
size_t   BitReaderBytesRead(const BitReaderRec* reader);
bool     BitReaderIsAtEnd(const BitReaderRec* reader);

void     BitWriterInit(BitWriterRec* writer, CArray<uint8_t>* target);
void     BitWriterClear(BitWriterRec* writer);
void     BitWriterPut(BitWriterRec* writer, unsigned bitCount, uint32_t value);
void     BitWriterFlush(BitWriterRec* writer);

// Writes the record of version + 1 into output; false when it cannot.
typedef bool (*ServicesConverter)(size_t size, const uint8_t* data, void* context,
                                  CArray<uint8_t>* output);
// converters[v] upgrades version v to v + 1. Returns the version reached (the
// target when every step ran); output holds the record of that version.
unsigned ServicesRunConverterChain(size_t size, const void* data, unsigned fromVersion,
                                   unsigned toVersion, const ServicesConverter converters[],
                                   void* context, CArray<uint8_t>* output);
