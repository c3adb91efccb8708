#pragma once
// The store's art cache: each archive file a page needs is asked of the
// download layer once, opened and polled until it is read; then the pages
// hear of it (store broadcast 0x20000006 with the file id) and the file is
// closed, the node keeping only its ready mark. Module-wide, until
// StoreArtClear.
#include <cstdint>

#include "ov/const/const.h"

// True when the file is read completely. A file id of 0 is never asked.
bool     StoreArtRequest(uint32_t fileId, bool closeWhenReady);
bool     StoreArtIsReady(uint32_t fileId);
// The four art files of every product of the category in the region (or in
// every region).
void     StoreArtPrefetchCategory(const ConstStoreCategory* category, uint32_t region);
void     StoreArtClear();
// Files open now (0 once every requested file is ready).
uint32_t StoreArtOpenFiles();
