#pragma once
// CRC-32 of ISO-HDLC and zlib (reflected polynomial 0xEDB88320).

#include <cstddef>
#include <cstdint>

// CRC of `bytes` bytes of `data` continuing from `crc`: 0 starts a new CRC, and
// CrcCompute(CrcCompute(0, a), b) is the CRC of a followed by b.
uint32_t CrcCompute(uint32_t crc, const void* data, size_t bytes);
