#pragma once
// Compressor and decoder for whole buffers: a dictionary coder with canonical
// prefix codes sent block by block, packed into 32-bit words. Method 0 (plain)
// copies only from bytes already produced; method 1 (delta) may also copy from
// an older version of the same data that both sides hold.
//
// The stored form keeps no size: a stored buffer as large as the data is the
// data itself, anything shorter is a compressed stream.

#include <cstdint>

enum : uint32_t {
  CMP_METHOD_PLAIN = 0,
  CMP_METHOD_DELTA = 1,
  // Largest uncompressed size the decoder accepts; sizes read from disk above
  // it are corrupt, not allocation requests.
  CMP_MAX_BYTES = 0x7FFFFFFE,
};

// Expands a stored buffer into exactly outputBytes bytes. False (with one log
// line) on corrupt data: a bad header or table, a copy outside the output or
// the old source, a stream that ends too early, or a stored buffer larger than
// the output. The output is undefined after a failure.
bool CmpDecompress(void* outputData, uint32_t outputBytes,
                   const void* compressedData, uint32_t compressedBytes,
                   const void* oldSourceData, uint32_t oldSourceBytes);

// Stores sourceBytes bytes into outputData, which holds at least sourceBytes
// bytes, and returns the stored size in *outputBytes: sourceBytes when the data
// is copied as it is, otherwise a multiple of 4 at least 4 bytes smaller. Old
// source data of comparable size (each at least half of the other) selects the
// delta method. flags must be 0.
void CmpCompress(void* outputData, uint32_t* outputBytes,
                 const void* sourceData, uint32_t sourceBytes,
                 const void* oldSourceData, uint32_t oldSourceBytes, uint32_t flags);
