// Fetching map files from the archive: stream 1 holds the expanded map the
// client loads; when it is missing or damaged it is rebuilt once from the
// shipped stream 0.
#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/event/event.h"
#include "engine/map/map.h"
#include "engine/map/mapdata.h"

namespace {

constexpr float kDefaultMapDims = 6144.0f;

// The whole content of a file and the handle it came from.
struct FileBytes {
  HFile       file  = nullptr;
  const void* data  = nullptr;
  uint32_t    bytes = 0;
  // The buffer is given back through the file handle, so it has to go before the file is closed.
  ~FileBytes() {
    if (file) {
      if (data)
        FileFreeBuffer(file, data);
      FileClose(file);
    }
  }
};

bool ReadFile(HFile file, FileBytes* out) {
  // Ownership passes to out before the read, so a file that opens but cannot be read is still
  // closed by the destructor.
  out->file = file;
  if (!file)
    return false;
  out->data = FileReadAll(file, &out->bytes);
  return out->data != nullptr;
}

}  // namespace

// Converts the given map data into buffer, then writes the result to stream 1 of the file. The
// buffer's old content is dropped first. False means that the conversion, the open or the write
// failed; after the latter two the buffer still holds the converted map.
bool MapRebloatToArchive(uint32_t fileId, uint32_t type, uint32_t bytes, const void* data, CArray<uint8_t>* buffer,
                         CMsProgress* progress) {
  ASSERT(buffer);
  buffer->SetCount(0);
  wchar_t name[3];
  FileIdToName(fileId, name);
  if (!MapDataConvert(name, bytes, data, type, MAP_STAGE_BLOAT, progress, buffer))
    return false;
  HFile file = FileOpenIdStream(nullptr, fileId, 1, FILE_OPEN_WRITE, nullptr);
  if (!file) {
    if (!EventIsPlayback()) {
      wchar_t display[32];
      MapDisplayName(name, display, 32);
      LogMsgW(2, L"Map '%s' could not be opened for writing", display);
    }
    return false;
  }
  bool written = FileWriteAll(file, buffer->Ptr(), buffer->Count());
  FileClose(file);
  return written;
}

bool MapRebloat(uint32_t fileId, uint32_t bytes, const void* data, CArray<uint8_t>* buffer, MsProgressProc callback,
                void* user) {
  CMsProgress progress;
  MsProgressInit(&progress, callback, user);
  // The conversion needs somewhere to put its result even when the caller passes no buffer.
  CArray<uint8_t> scratch(256);
  return MapRebloatToArchive(fileId, MAP_TYPE_CLIENT, bytes, data, buffer ? buffer : &scratch, &progress);
}

MapData* MapLoadFile(const wchar_t* name, uint32_t type, CArray<uint8_t>* buffer, CMsProgress* progress) {
  ASSERT(name);
  // A filled buffer stands in for the file: nothing is opened, and a failure here returns without
  // a rebuild or the log line at the end.
  if (buffer && !buffer->IsEmpty())
    return MapDataLoad(type, name, buffer->Count(), buffer->Ptr(), progress);
  if (!StrCmp(name, L"(null)", STR_UNBOUNDED)) {
    MapData* map = MapDataCreate(type, kDefaultMapDims, kDefaultMapDims, progress);
    ASSERTMSG(map, "map");
    return map;
  }
  const uint32_t fileId = ExtractArchiveFileId(name);
  // The name the map is known by: its archive name without a stream.
  wchar_t archiveName[3];
  // Id 0 means that name is a plain path: it is opened as such and never rebuilt, since there is
  // no stream 0 to rebuild from.
  if (fileId)
    FileIdToName(fileId, archiveName);
  const wchar_t* mapName = fileId ? archiveName : name;
  MapData*       map     = nullptr;
  // At most two passes: read stream 1, rebuild it if that yields no map, then read it once more.
  for (int attempt = 0; attempt < 2 && !map; ++attempt) {
    {
      // The inner block closes the stream before the rebuild opens the same one for writing.
      FileBytes f;
      HFile     file = fileId ? FileOpenIdStream(nullptr, fileId, 1, FILE_OPEN_READ, nullptr)
                              : FileOpenPath(name, FILE_OPEN_READ, nullptr);
      if (ReadFile(file, &f)) {
        if (buffer) {
          // The caller gets a copy because f frees its data at the end of the block. Clearing
          // first keeps a second pass from appending to the bytes of the failed one.
          buffer->SetCount(0);
          buffer->Add(f.bytes, static_cast<const uint8_t*>(f.data));
        }
        map = MapDataLoad(type, mapName, f.bytes, f.data, progress);
      } else if (file && !f.bytes) {
        // An empty stream: a write cut short.
        map = MapDataLoad(type, mapName, 0, nullptr, progress);
      }
    }
    if (map || attempt == 1 || !fileId)
      break;
    wchar_t display[32];
    MapDisplayName(mapName, display, 32);
    LogMsgW(1, L"Map file '%s' failed to load.  Attempting to re-bloat.", display);
    FileBytes shipped;
    // Leaving the loop here keeps map null, so the failure is reported below.
    if (!ReadFile(FileOpenIdStream(nullptr, fileId, 0, FILE_OPEN_READ, nullptr), &shipped) || !shipped.bytes)
      break;
    CMsProgress rebloatProgress;
    MsProgressInit(&rebloatProgress, nullptr, nullptr);
    CArray<uint8_t> scratch(256);
    // A successful rebuild yields no map by itself; the next pass loads what was written to stream
    // 1 and refills the caller's buffer from there.
    if (!MapRebloatToArchive(fileId, type, shipped.bytes, shipped.data, &scratch, &rebloatProgress))
      break;
  }
  if (!map && !EventIsPlayback()) {
    wchar_t display[300];
    MapDisplayName(mapName, display, 300);
    LogMsgW(2, L"Map '%s' failed to load", display);
  }
  return map;
}
