#pragma once
// Models expanded while an animation file they name had not arrived. The
// expansion still writes the model (it draws with the sequences it has) and
// keeps the ids of the files it waited for in a stream of the model, so
// that it is expanded again once one of them arrives: by the download's
// expansion of that file within the session (mdlbloatwait.cpp), or by the
// loader in a later one.
#include <cstdint>
#include <vector>

struct CCritSect;

// The stream of a model holding the files it waits for: a 32-bit count,
// then the 32-bit file ids (an empty stream once it waits for none).
constexpr unsigned MDL_WAIT_STREAM = 13;
// At most as many files as one combination takes.
constexpr uint32_t MDL_WAIT_MAX = 255;

// Whether the file has arrived in the default archive (stream 0 or 2).
bool MdlFileArrived(uint32_t fileId);
// The files the model waits for; empty without the stream or when it is
// damaged (logged).
std::vector<uint32_t> MdlWaitRead(uint32_t modelId);
// Writes the files the model waits for; a model that never waited gets no
// stream. False when the write failed (logged).
bool MdlWaitWrite(uint32_t modelId, const std::vector<uint32_t>& ids);
// True when a file the model waits for has arrived since it was expanded
// (logged): the caller expands it again.
bool MdlWaitArrived(uint32_t modelId);

// The lock every expansion runs under, so that a model found waiting and
// the arrival of the file it waits for cannot pass each other.
CCritSect* MdlBloatLock();
// Notes, for this session, that the model waits for these files.
void MdlWaitNote(uint32_t modelId, const std::vector<uint32_t>& ids);
// Expands again the models waiting for the file just expanded from these
// stored bytes (not in the archive yet: the download writes them after).
void MdlWaitExpandWaiting(uint32_t fileId, uint32_t bytes, const void* data);
// The bytes of one stream of a file (stream 0 of a file whose arrival is
// being handled comes with the arrival); false when it cannot be read.
bool MdlReadStream(uint32_t fileId, unsigned stream, std::vector<uint8_t>* out);
// The stored form of a file whose arrival is being handled; false for others.
bool MdlWaitArrivingStored(uint32_t fileId, std::vector<uint8_t>* out);
