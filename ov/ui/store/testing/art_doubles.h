#pragma once
// The art cache's surroundings in its host tests: the download layer's
// requests, which files can be opened and which are read, and the opens
// and closes.
#include <cstdint>
#include <set>
#include <vector>

namespace StoreArtDoubles {
struct State {
  std::vector<uint32_t> requested;        // DownloadRequestFiles ids
  std::set<uint32_t>    present, read;    // openable, read completely
  std::vector<uint32_t> opened, closed;
};
State& S();
void   Reset();
}  // namespace StoreArtDoubles
