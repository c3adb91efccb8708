#pragma once
// Filters over 16-bit PCM as it is decoded. The level meter measures a
// sound's output level: the decode thread feeds it the PCM it writes, the game
// thread reads it once per frame. Feeding and reading are locked, so either
// thread may call any operation.

#include <atomic>
#include <cstdint>

#include "base/os/critsect.h"
#include "engine/sound/snddev.h"

// Reference-counted; filters chain, and every operation goes to each member
// of the chain.
class CSndFilter {
 public:
  CSndFilter();
  virtual ~CSndFilter();
  CSndFilter(const CSndFilter&) = delete;
  CSndFilter& operator=(const CSndFilter&) = delete;

  void AddRef();
  // The last reference deletes the filter (and the rest of its chain).
  void Release();
  // Appends a filter to the chain, which takes a reference on it.
  void Chain(CSndFilter* next);

  // Operations of the chain.
  void  Init(const SndWaveFormat& wfx, uint32_t ringLength);
  float Read();
  void  Feed(const int16_t* samples, uint32_t bytes);
  void  Reset();
  // Entries the next Read advances (the game thread's elapsed ms).
  void  SetAdvance(uint32_t count);

 protected:
  virtual void  DoInit(const SndWaveFormat& wfx, uint32_t ringLength) = 0;
  virtual float DoRead() = 0;
  virtual void  DoFeed(const int16_t* samples, uint32_t bytes) = 0;
  virtual void  DoReset() = 0;
  virtual void  DoSetAdvance(uint32_t) {}

 private:
  std::atomic<int32_t> m_refCount;
  CSndFilter* m_next;
};

// The level meter: one level per block of sample rate / 1000 16-bit values,
// kept in a ring that Read walks behind the writer.
class CSndLevelMeter : public CSndFilter {
 public:
  CSndLevelMeter();
  ~CSndLevelMeter() override;

  // The ring never holds more entries than this (about 17 minutes of mono
  // blocks; decoded PCM is capped well below).
  static constexpr uint32_t MAX_RING = 1u << 20;
  static constexpr uint32_t READ_START = 200;

  // Level and state for tests.
  float    Level();
  uint32_t ReadIndex();
  uint32_t WriteIndex();
  uint32_t RingLength();

 protected:
  void  DoInit(const SndWaveFormat& wfx, uint32_t ringLength) override;
  float DoRead() override;
  void  DoFeed(const int16_t* samples, uint32_t bytes) override;
  void  DoReset() override;
  void  DoSetAdvance(uint32_t count) override;

 private:
  CStaticCritSect m_lock;
  SndWaveFormat m_wfx;
  uint32_t m_ringLength;
  float*   m_ring;
  uint32_t m_samplesPerBlock;
  uint32_t m_readIndex;
  uint32_t m_writeIndex;
  uint32_t m_blockCount;
  uint32_t m_blockPeak;
  float    m_level;
  float    m_velocity;
  uint32_t m_advance;
  bool     m_fed;
};
