// Animation files combined into a model's skeleton: each file named by the
// model's list (3005), and by the lists of the files it names, lends its own
// sequences and key times; sequence ids already held by an earlier skeleton
// stay with it. Downloaded models name archive files only: any other
// reference is refused, a file already in the combination is not taken
// again, and the sources (255) and nesting (8) are bounded, each logged.
#include <algorithm>

#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "engine/model/mdlbloat.h"
#include "engine/model/mdlwait.h"

namespace {

uint32_t L32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24; }

// The animation file's expanded skeleton into the source. A file received
// but not yet expanded is expanded first (unless it is being expanded
// further out, or the nesting is deep), so the order of arrival loses no
// sequences. A file not received at all is noted in the chain: the model
// waits for it.
bool OpenPartialSkeleton(uint32_t fileId, MdlSkelSource* source, MdlBloatChain* chain) {
  wchar_t name[4];
  FileIdStreamToName(fileId, 2, name);
  HFile file = FileOpenPath(name, FILE_OPEN_READ, nullptr);
  if (!file) {
    std::vector<uint8_t> stored;
    bool inChain = std::find(chain->ids.begin(), chain->ids.end(), fileId) != chain->ids.end();
    if (!MdlReadStream(fileId, 0, &stored) || stored.empty()) {
      if (std::find(chain->missing.begin(), chain->missing.end(), fileId) == chain->missing.end())
        chain->missing.push_back(fileId);
    } else if (!inChain && chain->ids.size() < MDL_ANIM_MAX_DEPTH) {
      MdlBloatFileIn(fileId, (uint32_t)stored.size(), stored.data(), nullptr, chain);
    }
    file = FileOpenPath(name, FILE_OPEN_READ, nullptr);
  }
  if (!file) {
    LogMsg(2, "MdlBloat: unable to find anim file 0x%x", fileId);
    return false;
  }
  uint32_t    bytes = 0;
  const void* data  = FileReadAll(file, &bytes);
  if (data) {
    source->bytes.assign((const uint8_t*)data, (const uint8_t*)data + bytes);
    FileFreeBuffer(file, data);
  }
  FileClose(file);
  if (!data) {
    LogMsg(2, "MdlBloat: unable to lock file %x", fileId);
    return false;
  }
  HRiff riff = RiffOpen(RIFF_CREATE_BORROW, source->bytes.size(), source->bytes.data());
  if (!riff) {
    LogMsg(2, "MdlBloat: failed to create riff");
    return false;
  }
  size_t         n     = 0;
  const uint8_t* chunk = RiffChunkLock(riff, 4001, &n);
  bool           ok    = chunk && PartialSkeleton(chunk, chunk + n, source);
  if (chunk)
    RiffChunkUnlock(riff, 4001);
  HandleClose(riff);
  return ok;
}

void AppendName(std::vector<uint8_t>* list, const std::wstring& name) {
  for (wchar_t ch : name) {
    list->push_back((uint8_t)ch);
    list->push_back((uint8_t)((uint32_t)ch >> 8));
  }
  list->push_back(0);
  list->push_back(0);
}

}  // namespace

// A whole stream of the default archive; false when it is not there. The
// stored form of a file whose arrival is being handled is not written yet:
// its bytes come with the arrival.
bool MdlReadStream(uint32_t fileId, unsigned stream, std::vector<uint8_t>* out) {
  if (stream == 0 && MdlWaitArrivingStored(fileId, out))
    return true;
  wchar_t name[4];
  FileIdStreamToName(fileId, stream, name);
  HFile file = FileOpenPath(name, FILE_OPEN_READ, nullptr);
  if (!file)
    return false;
  uint32_t    bytes = 0;
  const void* data  = FileReadAll(file, &bytes);
  if (data) {
    out->assign((const uint8_t*)data, (const uint8_t*)data + bytes);
    FileFreeBuffer(file, data);
  }
  FileClose(file);
  return data != nullptr;
}

void MdlCombineAnimFiles(const std::wstring& topName, HRiff riff, uint32_t modelSignature, uint32_t visSignature,
                         uint32_t boneTrackCount, std::vector<MdlSkelSource>* sources, MdlSkelResult* result,
                         MdlBloatChain* chain, uint32_t depth) {
  size_t         bytes = 0;
  const uint8_t* list  = riff ? RiffChunkLock(riff, 3005, &bytes) : nullptr;
  if (!list)
    return;
  std::vector<std::wstring> refs;
  if (bytes >= 8 && L32(list) == 1) {
    const uint8_t* at = list + 8, *end = list + bytes;
    for (uint32_t i = L32(list + 4); i; --i) {
      std::wstring ref;
      if (!RiffReadString(&at, end, &ref)) {
        LogMsg(2, "MdlBloat: damaged animation file list in %S", topName.c_str());
        break;
      }
      refs.push_back(std::move(ref));
    }
  }
  RiffChunkUnlock(riff, 3005);

  for (const std::wstring& ref : refs) {
    if (sources->size() >= MDL_ANIM_MAX_SOURCES) {
      LogMsg(2, "MdlBloat: %S combines more than %u skeletons; the rest is skipped", topName.c_str(),
              MDL_ANIM_MAX_SOURCES);
      return;
    }
    unsigned stream = 0;
    uint32_t id     = ExtractArchiveFileId(ref.c_str(), &stream);
    if (!id || stream || ref.size() != 2) {
      LogMsg(2, "MdlBloat: %S names '%S', not an archive file; skipped", topName.c_str(), ref.c_str());
      continue;
    }
    bool known = false;
    for (const MdlSkelSource& s : *sources)
      known |= s.fileId == id;
    if (known) {
      LogMsg(2, "MdlBloat: %S names %S again; skipped", topName.c_str(), MdlBloatName(id).c_str());
      continue;
    }
    MdlSkelSource source;
    source.fileId = id;
    if (!OpenPartialSkeleton(id, &source, chain)) {
      LogMsg(2, "MdlBloat: Parse error");
      LogMsg(2, "failed to combine skeleton %S", MdlBloatName(id).c_str());
      continue;
    }
    const char* why = nullptr;
    if (L32(source.header + 12) != modelSignature)
      why = "MdlBloat: Model signatures differ";
    else if (L32(source.header + 44) != boneTrackCount)
      why = "MdlBloat: Animation counts differ";
    else if (L32(source.header + 16) != visSignature)
      why = "MdlBloat: Vis signatures differ";
    if (why) {
      LogMsg(2, "%s", why);
      LogMsg(2, "failed to combine skeleton %S", MdlBloatName(id).c_str());
      continue;
    }
    source.skelIndex = (uint32_t)sources->size();
    sources->push_back(std::move(source));
    // Sequences give their key times 8-bit indices: a file that would take
    // the combination past them is left out.
    if (MdlCombinedTimeCount(*sources, MdlCombineSequences(*sources)) > 0xFF) {
      LogMsg(2, "MdlBloat: %S would pass 256 key times; skipped", MdlBloatName(id).c_str());
      sources->pop_back();
      continue;
    }
    ++result->animCount;
    AppendName(&result->animList, ref);

    // The files this file names join the same list.
    if (depth + 1 >= MDL_ANIM_MAX_DEPTH) {
      LogMsg(2, "MdlBloat: animation files nested deeper than %u below %S; not followed", MDL_ANIM_MAX_DEPTH,
              MdlBloatName(id).c_str());
      continue;
    }
    std::vector<uint8_t> stored;
    if (!MdlReadStream(id, 0, &stored) || stored.empty())
      continue;
    if (HRiff nested = RiffOpen(RIFF_CREATE_BORROW, stored.size(), stored.data())) {
      MdlCombineAnimFiles(topName, nested, modelSignature, visSignature, boneTrackCount, sources, result, chain,
                          depth + 1);
      HandleClose(nested);
    }
  }
}

std::vector<MdlCombinedSeq> MdlCombineSequences(const std::vector<MdlSkelSource>& sources) {
  std::vector<MdlCombinedSeq> all;
  for (uint32_t s = 0; s < sources.size(); ++s) {
    for (uint32_t i = 0; i < sources[s].sequenceCount; ++i) {
      const uint8_t* r = sources[s].sequences + (size_t)i * MDL_SEQ_EXPANDED;
      if (r[0] == 0 && L32(r + 1))
        all.push_back({s, r});
    }
  }
  std::stable_sort(all.begin(), all.end(),
                   [](const MdlCombinedSeq& a, const MdlCombinedSeq& b) { return L32(a.record + 1) < L32(b.record + 1); });
  std::vector<MdlCombinedSeq> kept;
  for (size_t i = 0; i < all.size();) {
    size_t j = i;
    while (j < all.size() && L32(all[j].record + 1) == L32(all[i].record + 1))
      ++j;
    for (size_t k = i; k < j; ++k)
      if (all[k].source == all[i].source)
        kept.push_back(all[k]);
    i = j;
  }
  if (kept.size() > 0xFFFF) {
    LogMsg(2, "skeleton exceeds maximum sequences after combination");
    kept.resize(0xFFFF);
  }
  return kept;
}

uint64_t MdlCombinedTimeCount(const std::vector<MdlSkelSource>&, const std::vector<MdlCombinedSeq>& seqs) {
  uint64_t total = 0;
  for (const MdlCombinedSeq& q : seqs)
    total += q.record[14] - q.record[13];
  return total;
}

void MdlWriteCombinedSequences(const std::vector<MdlSkelSource>& sources, const std::vector<MdlCombinedSeq>& seqs,
                               std::vector<uint8_t>* out) {
  uint32_t total = 0;
  for (const MdlCombinedSeq& q : seqs) {
    uint32_t own = q.record[14] - q.record[13];
    out->push_back((uint8_t)sources[q.source].skelIndex);
    out->insert(out->end(), q.record + 1, q.record + 13);
    out->push_back((uint8_t)total);
    out->push_back((uint8_t)(total + own));
    out->insert(out->end(), q.record + 15, q.record + MDL_SEQ_EXPANDED);
    total += own;
  }
}

void MdlWriteCombinedTimes(const std::vector<MdlSkelSource>& sources, const std::vector<MdlCombinedSeq>& seqs,
                           std::vector<uint8_t>* out) {
  for (const MdlCombinedSeq& q : seqs) {
    const MdlSkelSource& s = sources[q.source];
    out->insert(out->end(), s.times + (size_t)q.record[13] * 4, s.times + (size_t)q.record[14] * 4);
  }
  for (const MdlCombinedSeq& q : seqs) {
    const MdlSkelSource& s = sources[q.source];
    const uint8_t*       v = s.times + (size_t)s.timeCount * 4;
    out->insert(out->end(), v + q.record[13], v + q.record[14]);
  }
}
