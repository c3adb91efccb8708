#pragma once
// Expansion of stored model files inside the module: the container driver
// (mdlbloat.cpp), the skeleton chunk (mdlskel.cpp) and the combination of
// animation files with the model's own sequences (mdlanim.cpp). Every byte
// of a stored file and of an animation file's streams is untrusted: records
// are walked against the chunk's end with 64-bit sizes, and a chunk that
// breaks a rule fails whole, logged.
#include <cstdint>
#include <string>
#include <vector>

#include "base/services/riff.h"

// Nesting limits of animation files: sources in one combination (the model
// included; the source index is 8-bit) and files named through files.
constexpr uint32_t MDL_ANIM_MAX_SOURCES = 255;
constexpr uint32_t MDL_ANIM_MAX_DEPTH   = 8;
// The sequence id of sound keys that play on every sequence.
constexpr uint32_t MDL_SOUND_ANY_SEQUENCE = 0xD3BDF2C9;

// Bytes of the stored and expanded skeleton header and of a sequence.
enum : uint32_t { MDL_SKEL_STORED_HEADER = 44, MDL_SKEL_EXPANDED_HEADER = 88, MDL_SEQ_STORED = 22,
                  MDL_SEQ_EXPANDED = 23 };

// One skeleton taking part in a combination: the model (index 0) or an
// animation file, whose expanded skeleton is held in `bytes`.
struct MdlSkelSource {
  uint32_t             fileId    = 0;
  uint32_t             skelIndex = 0;
  std::vector<uint8_t> bytes;              // an animation file's stream 2
  const uint8_t*       header    = nullptr;  // expanded header (88 bytes)
  const uint8_t*       times     = nullptr;  // key times, then their value bytes
  uint32_t             timeCount = 0;
  const uint8_t*       sequences = nullptr;  // 23-byte records
  uint32_t             sequenceCount = 0;
};

// Expansion context passed down nested expansions: the file ids being
// expanded (outermost first), so a file reached again is not expanded twice.
// The files named by the file being expanded that have not arrived (neither
// stored nor expanded): it is expanded again when one arrives.
struct MdlBloatChain {
  std::vector<uint32_t> ids;
  std::vector<uint32_t> missing;
};

// Outputs of the skeleton chunk for the container.
struct MdlSkelResult {
  uint32_t             classFlags = 0;
  uint32_t             cylinderCount = 0;
  std::vector<uint8_t> cylinders;
  uint32_t             animCount = 0;
  std::vector<uint8_t> animList;  // zero-terminated UTF-16 references
};

// The display name of a file id in messages ("%#08x").
std::wstring MdlBloatName(uint32_t fileId);

// MdlBloatFile with the chain of expansions it runs inside.
bool MdlBloatFileIn(uint32_t fileId, uint32_t bytes, const void* data, void** state, MdlBloatChain* chain);

// Streams 1 and 12 from chunks 4003 and 4010; false without 4003.
bool MdlUnpackImpostorStreams(uint32_t fileId, HRiff riff);

// The damage checksum of the failure report.
uint32_t MdlDecompChecksum(const uint8_t* data, size_t bytes);
void     MdlDecompReportFailure(const wchar_t* name, uint32_t chunkId, size_t bytes, const uint8_t* data,
                                uint32_t flags);

// Chunk 3001 -> 4001 of the model fileId (the stored RIFF holds its 3005).
// A chunk of at most 4 bytes succeeds with nothing appended.
bool MdlDecompSkeleton(const uint8_t* chunk, const uint8_t* end, std::vector<uint8_t>* out, uint32_t fileId,
                       HRiff stored, MdlSkelResult* result, MdlBloatChain* chain);

// Walks an expanded skeleton; true when every part lies inside and the walk
// ends at `end`, with the source's pointers set.
bool PartialSkeleton(const uint8_t* p, const uint8_t* end, MdlSkelSource* source);

// Adds the animation files named by chunk 3005 of `riff` (and the files they
// name) to `sources` and to the list; single files that fail are skipped,
// logged. `ownTimes`: the key times the model's own sequences take.
void MdlCombineAnimFiles(const std::wstring& topName, HRiff riff, uint32_t modelSignature, uint32_t visSignature,
                         uint32_t boneTrackCount, std::vector<MdlSkelSource>* sources, MdlSkelResult* result,
                         MdlBloatChain* chain, uint32_t depth);

// The kept sequences of the sources, in combined order: {source, record}.
struct MdlCombinedSeq {
  uint32_t       source;
  const uint8_t* record;
};
std::vector<MdlCombinedSeq> MdlCombineSequences(const std::vector<MdlSkelSource>& sources);
// The combined key-time count of the kept sequences.
uint64_t MdlCombinedTimeCount(const std::vector<MdlSkelSource>& sources, const std::vector<MdlCombinedSeq>& seqs);
void MdlWriteCombinedSequences(const std::vector<MdlSkelSource>& sources, const std::vector<MdlCombinedSeq>& seqs,
                               std::vector<uint8_t>* out);
void MdlWriteCombinedTimes(const std::vector<MdlSkelSource>& sources, const std::vector<MdlCombinedSeq>& seqs,
                           std::vector<uint8_t>* out);
