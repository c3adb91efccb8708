// Filter chains and the level meter.
#include "engine/sound/sndfilter.h"

#include <cstdlib>
#include <cstring>

#include "base/rtl/err.h"

// The count starts at 1, and that reference belongs to the creator, who gives it up with Release.
CSndFilter::CSndFilter() : m_refCount(1), m_next(nullptr) {}

// Drops the reference Chain took on the next filter. If it was the last, the deletion carries on
// down the chain.
CSndFilter::~CSndFilter() {
  ASSERT(!m_refCount);
  if (m_next)
    m_next->Release();
}

void CSndFilter::AddRef() { m_refCount.fetch_add(1); }

void CSndFilter::Release() {
  // fetch_sub returns the count before the decrement, so exactly one caller sees 1 and deletes.
  int32_t prev = m_refCount.fetch_sub(1);
  ASSERT(prev > 0);
  if (prev == 1)
    delete this;
}

// The caller keeps its own reference. The filter must not be in this chain already, or the links
// would close a loop and the walks would not end.
void CSndFilter::Chain(CSndFilter* next) {
  CSndFilter* last = this;
  while (last->m_next)
    last = last->m_next;
  next->AddRef();
  last->m_next = next;
}

void CSndFilter::Init(const SndWaveFormat& wfx, uint32_t ringLength) {
  for (CSndFilter* f = this; f; f = f->m_next)
    f->DoInit(wfx, ringLength);
}

// The chain's level is its first member's; the others still advance.
float CSndFilter::Read() {
  float level = DoRead();
  for (CSndFilter* f = m_next; f; f = f->m_next)
    f->DoRead();
  return level;
}

void CSndFilter::Feed(const int16_t* samples, uint32_t bytes) {
  for (CSndFilter* f = this; f; f = f->m_next)
    f->DoFeed(samples, bytes);
}

void CSndFilter::Reset() {
  for (CSndFilter* f = this; f; f = f->m_next)
    f->DoReset();
}

void CSndFilter::SetAdvance(uint32_t count) {
  for (CSndFilter* f = this; f; f = f->m_next)
    f->DoSetAdvance(count);
}

CSndLevelMeter::CSndLevelMeter()
    : m_wfx(),
      m_ringLength(0),
      m_ring(nullptr),
      m_samplesPerBlock(0),
      m_readIndex(READ_START),
      m_writeIndex(0),
      m_blockCount(0),
      m_blockPeak(0),
      m_level(0),
      m_velocity(0),
      m_advance(0),
      m_fed(false) {}

CSndLevelMeter::~CSndLevelMeter() { free(m_ring); }

void CSndLevelMeter::DoInit(const SndWaveFormat& wfx, uint32_t ringLength) {
  CCritSectScope scope(&m_lock);
  m_wfx = wfx;
  if (ringLength > MAX_RING)
    ringLength = MAX_RING;
  free(m_ring);
  // Zeroed entries read as silence until the writer reaches them. If the allocation fails the
  // length becomes 0, and metering goes on without a ring.
  m_ring = ringLength ? (float*)calloc(ringLength, sizeof(float)) : nullptr;
  m_ringLength = m_ring ? ringLength : 0;
  m_samplesPerBlock = wfx.samplesPerSec / 1000;
  // The modulo keeps the start inside a short ring: with 150 entries, 200 becomes 50.
  m_readIndex = m_ringLength ? READ_START % m_ringLength : 0;
  m_writeIndex = 0;
}

float CSndLevelMeter::DoRead() {
  CCritSectScope scope(&m_lock);
  if (!m_advance || !m_fed || !m_ringLength)
    return m_level;
  float level = m_ring[m_readIndex];
  // Distance to the writer around the ring: write 10, read 990, length 1000 gives 20. An advance
  // of 16 then moves the reader to 6, while 25 stops it at 10.
  uint32_t ahead = (m_writeIndex + m_ringLength - m_readIndex) % m_ringLength;
  if (m_advance >= ahead)
    m_readIndex = m_writeIndex;
  else
    m_readIndex = (m_readIndex + m_advance) % m_ringLength;
  return level;
}

void CSndLevelMeter::DoFeed(const int16_t* samples, uint32_t bytes) {
  CCritSectScope scope(&m_lock);
  uint32_t count = bytes / 2;
  for (uint32_t i = 0; i < count; ++i) {
    // A block is closed when the first value after it arrives. Its count and peak live in members,
    // so a block may span several calls.
    if (m_blockCount >= m_samplesPerBlock) {
      // The level chases 0.9 of the peak with limited acceleration, rising faster than it falls.
      // From rest, a full-scale peak gives 0.00009 after one block and 0.00027 after two.
      float c = ((float)m_blockPeak / 32768.0f * 0.9f - m_level) - m_velocity;
      if (c < -0.00004f)
        c = -0.00004f;
      if (c > 0.00009f)
        c = 0.00009f;
      m_velocity += c;
      m_level += m_velocity;
      if (m_level < 0) {
        m_level = 0;
        m_velocity = 0;
      } else if (m_level > 0.4f) {
        m_level = 0.4f;
        m_velocity = 0;
      }
      if (m_ringLength) {
        m_ring[m_writeIndex] = m_level;
        m_writeIndex = (m_writeIndex + 1) % m_ringLength;
      }
      m_blockCount = 0;
      m_blockPeak = 0;
    }
    ++m_blockCount;
    uint32_t a = (uint32_t)abs((int32_t)samples[i]);
    if (a > m_blockPeak)
      m_blockPeak = a;
  }
  m_fed = true;
}

// Moves the reader alone: the ring and the writer stay, so reading begins again over levels
// already recorded.
void CSndLevelMeter::DoReset() {
  CCritSectScope scope(&m_lock);
  m_readIndex = m_ringLength ? READ_START % m_ringLength : 0;
}

void CSndLevelMeter::DoSetAdvance(uint32_t count) {
  CCritSectScope scope(&m_lock);
  m_advance = count;
}

float CSndLevelMeter::Level() {
  CCritSectScope scope(&m_lock);
  return m_level;
}

uint32_t CSndLevelMeter::ReadIndex() {
  CCritSectScope scope(&m_lock);
  return m_readIndex;
}

uint32_t CSndLevelMeter::WriteIndex() {
  CCritSectScope scope(&m_lock);
  return m_writeIndex;
}

uint32_t CSndLevelMeter::RingLength() {
  CCritSectScope scope(&m_lock);
  return m_ringLength;
}
