// String files, the string cache and the decode records: texts are fetched
// by {id, language} from the string files of a language, kept while used,
// and handed to the decodes that wait for them.
#include "base/crypt/crypt.h"
#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/text/textint.h"

// Indexed by code - 1 for the codes 1 to 31; the last element is the terminator. Code 0 has no
// character, as it ends a packed text.
const wchar_t kTextPackTable[32] = L" etaoinsrhldcumfpgwybvkxjqz.,'-";

// One string file, covering the ids from firstId up to but not including endId. `linked` mirrors
// membership in cache.loading, and accumMs is the waiting time that spaces the attempts to open
// it.
struct TextFileRec {
  bool     requested = false;
  bool     linked = false;
  uint32_t accumMs = 0;
  wchar_t* name = nullptr;
  HFile    file = nullptr;
  uint32_t language = 0;
  uint32_t firstId = 0;
  uint32_t endId = 0;
};

// One cached string, held at once in a hash chain and in the list ordered by use. `data` stays
// null until its file is loaded, and inReady mirrors membership in cache.ready. `pending` only
// borrows the decode records.
struct StringEntry {
  uint32_t            id;
  uint32_t            language;
  CArray<DecodeRec*>  pending{64};
  uint8_t*            data = nullptr;
  uint32_t            bytes = 0;
  uint32_t            lastUse = 0;
  StringEntry*        usePrev = nullptr;
  StringEntry*        useNext = nullptr;
  StringEntry*        hashNext = nullptr;
  bool                inReady = false;
};

// One running decode. It is owned by context->live while it runs and by context->pool afterwards,
// which keeps it for the next decode.
struct DecodeRec {
  TextDecodeResultFunc func = nullptr;
  uintptr_t            param = 0;
  // buffer[cur] holds the current coded string; each step reads it and writes the result into the
  // other, then the roles swap.
  TextWords            buffer[2] = {TextWords(128), TextWords(128)};
  unsigned             cur = 0;
  uint32_t             language = 0;
  uint32_t             sex = 0;
  // Strings still awaited, plus one held by TextDecodeStart while it runs. The result is delivered
  // when this reaches 0.
  uint32_t             m_pendingCount = 0;
  // Position in context->live, so that Release need not search for the record.
  uint32_t             liveIndex = 0;
  bool                 failed = false;
  // Substitution stopped (work bound): the literal pieces so far are shown.
  bool                 stopped = false;
  bool                 cutLogged = false;
  uint64_t             work = 0;
  DecodeRec*           nextFree = nullptr;
};

namespace {

constexpr uint32_t kIdleMs = 60000;
constexpr uint32_t kMaxFreesPerStep = 128;
constexpr uint32_t kHeaderBytes = 6;
// Words read and written by the substitution steps of one decode; a text
// that doubles with each level of nesting reaches the character bound in
// a few steps, and this bounds the steps that follow.
constexpr uint64_t kWorkWords = 256ull * TEXT_MAX_DECODED;

uint32_t Le16(const uint8_t* p) { return (uint32_t)p[0] | (uint32_t)p[1] << 8; }

// The mask works only for a power of two, which Rehash gets by starting at 256 and doubling.
uint32_t Bucket(const TextCache& cache, uint32_t id, uint32_t language) {
  return ((id * 2654435761u) ^ (language * 40503u)) & (cache.slots.Count() - 1);
}

// Without slots the mask in Bucket would wrap round to all ones, so an empty table is answered
// first.
StringEntry* FindEntry(TextCache& cache, uint32_t id, uint32_t language) {
  if (!cache.slots.Count())
    return nullptr;
  for (StringEntry* e = cache.slots[Bucket(cache, id, language)]; e; e = e->hashNext)
    if (e->id == id && e->language == language)
      return e;
  return nullptr;
}

// Only relinks the entries; their addresses stay valid for the use list, the ready list and
// callers.
void Rehash(TextCache& cache, uint32_t slotCount) {
  CArray<StringEntry*> old;
  cache.slots.Swap(&old);
  cache.slots.SetCount(slotCount);
  for (uint32_t i = 0; i < slotCount; ++i)
    cache.slots[i] = nullptr;
  for (StringEntry* head : old) {
    while (head) {
      StringEntry* next = head->hashNext;
      StringEntry*& slot = cache.slots[Bucket(cache, head->id, head->language)];
      head->hashNext = slot;
      slot = head;
      head = next;
    }
  }
}

// The entry must be in the use list: for one outside it, the missing neighbours would make this
// clear the head and the tail.
void UseUnlink(TextCache& cache, StringEntry* e) {
  (e->usePrev ? e->usePrev->useNext : cache.useHead) = e->useNext;
  (e->useNext ? e->useNext->usePrev : cache.useTail) = e->usePrev;
  e->usePrev = e->useNext = nullptr;
}

// Stamps the entry and makes it the most recently used.
void Touch(TextCache& cache, StringEntry* e) {
  // Stamped even when the entry is the tail already. Stamp and position change together, so the
  // list stays sorted by lastUse, which the freeing loop in Step relies on.
  e->lastUse = cache.clock;
  if (cache.useTail == e)
    return;
  // A new entry has no neighbours and is not the head, so it is only appended.
  if (e->usePrev || e->useNext || cache.useHead == e)
    UseUnlink(cache, e);
  e->usePrev = cache.useTail;
  (cache.useTail ? cache.useTail->useNext : cache.useHead) = e;
  cache.useTail = e;
}

// Grows at two entries per slot: the first entry makes 256 slots, the 513th makes 512. The caller
// must Touch the new entry, since only that puts it in the use list that FreeEntry unlinks it
// from.
StringEntry* CreateEntry(TextCache& cache, uint32_t id, uint32_t language) {
  if (cache.entryCount >= cache.slots.Count() * 2)
    Rehash(cache, cache.slots.Count() ? cache.slots.Count() * 2 : 256);
  StringEntry* e = new StringEntry;
  e->id = id;
  e->language = language;
  StringEntry*& slot = cache.slots[Bucket(cache, id, language)];
  e->hashNext = slot;
  slot = e;
  ++cache.entryCount;
  return e;
}

// The entry must have no waiters and not be on the ready list, because that list would keep a
// dangling pointer.
void FreeEntry(TextCache& cache, StringEntry* e) {
  ASSERTMSG(!e->pending.Count(), "!m_pendingArray.Count()");
  UseUnlink(cache, e);
  StringEntry** link = &cache.slots[Bucket(cache, e->id, e->language)];
  while (*link != e)
    link = &(*link)->hashNext;
  *link = e->hashNext;
  --cache.entryCount;
  MemFree(e->data);
  delete e;
}

void LinkFile(TextCache& cache, TextFileRec* file) {
  if (file->linked)
    return;
  file->linked = true;
  cache.loading.Add(file);
}

void UnlinkFile(TextCache& cache, TextFileRec* file) {
  file->linked = false;
  for (uint32_t i = 0; i < cache.loading.Count(); ++i) {
    if (cache.loading[i] == file) {
      cache.loading.Remove(i);
      return;
    }
  }
}

void UnlinkReady(TextCache& cache, StringEntry* e) {
  if (!e->inReady)
    return;
  e->inReady = false;
  for (uint32_t i = 0; i < cache.ready.Count(); ++i) {
    if (cache.ready[i] == e) {
      cache.ready.Remove(i);
      return;
    }
  }
}

// Removal fills the gap with another record, whose liveIndex is then corrected. Clearing func and
// param keeps a later cancel from matching the pooled record.
void Release(TextContext* context, DecodeRec* rec) {
  uint32_t index = rec->liveIndex;
  ASSERT(index < context->live.Count() && context->live[index] == rec);
  context->live.RemoveUnordered(index);
  if (index < context->live.Count())
    context->live[index]->liveIndex = index;
  rec->func = nullptr;
  rec->param = 0;
  rec->nextFree = context->pool;
  context->pool = rec;
}

// The end of the words as the parser takes it: one past the last word, not the terminator itself.
const wchar_t* Term(TextWords& buffer) { return buffer.Ptr() + buffer.Count(); }

// Below `limit`, except the line feed.
bool HasBadCharacters(const wchar_t* text, uint32_t count, uint32_t limit) {
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t ch = TextWord(text[i]);
    if (ch < limit && ch != 10)
      return true;
  }
  return false;
}

// Takes one awaited string off the count, and only the last one delivers the result. A failed
// decode passes through here too, so its function is still called, with the empty text.
void Finish(TextContext* context, DecodeRec* rec) {
  ASSERTMSG(rec->m_pendingCount, "m_pendingCount");
  if (--rec->m_pendingCount)
    return;
  const wchar_t* text = L"";
  if (!rec->failed) {
    if (rec->stopped) {
      // Coded pieces still waiting are left out.
      TextWords& source = rec->buffer[rec->cur];
      rec->cur ^= 1;
      TextWords& dest = rec->buffer[rec->cur];
      dest.SetCount(0);
      CParser::Literals(source.Ptr(), Term(source), &dest);
    }
    // The fix-ups cannot work in place, so they write to the other buffer, with the language and
    // sex saved at the start.
    TextWords& source = rec->buffer[rec->cur];
    rec->cur ^= 1;
    TextWords& dest = rec->buffer[rec->cur];
    dest.SetCount(0);
    TextFixup(&dest, source.Ptr(), rec->language, rec->sex);
    ASSERTMSG(dest.Count(), "dest->Count()");
    ASSERTMSG(!*dest.Top(), "!*dest->Top()");
    if (HasBadCharacters(dest.Ptr(), dest.Count() - 1, 32)) {
      LogMsg(2, "Invalid string:");
      TextLogWords(dest.Ptr(), dest.Count() - 1);
    } else {
      text = dest.Ptr();
    }
  }
  // Null after a cancel. The record is released only after the call, so a decode started inside
  // the result function cannot take it from the pool and overwrite the text being shown.
  if (rec->func)
    rec->func(rec->param, text);
  Release(context, rec);
}

// Requests {id, language} for a decode; false when no string file holds the
// id (the decode then ends empty).
bool Request(TextContext* context, DecodeRec* rec, uint32_t id) {
  TextCache& cache = context->cache;
  uint32_t language = rec->language;
  // With 16 strings per file and 2 files the ids 0 to 31 pass. The product is 64 bits wide so that
  // it cannot overflow, and a language out of range gives 0, which refuses every id.
  uint64_t limit = language < LANGUAGES ? (uint64_t)cache.stringsPerFile * cache.fileArray[language].Count() : 0;
  if (id >= limit) {
    LogMsg(2, "Text: string %u is beyond the string files of language %u", id, language);
    rec->failed = true;
    return false;
  }
  StringEntry* e = FindEntry(cache, id, language);
  if (!e)
    e = CreateEntry(cache, id, language);
  Touch(cache, e);
  // Added before the string is looked at: even a cached one is not handed over here but queued on
  // the ready list, which keeps Request from calling result functions.
  e->pending.Add(rec);
  if (e->data) {
    if (!e->inReady) {
      e->inReady = true;
      cache.ready.Add(e);
    }
  } else {
    // Id 20 with 16 strings per file lies in file 1, which starts at id 16.
    LinkFile(cache, cache.fileArray[language][id / cache.stringsPerFile]);
  }
  return true;
}

// Only accepted requests are counted; a refused one will never arrive and would keep the count
// above 0. The array is shared by all decodes and must be left empty for the next.
void RequestCollected(TextContext* context, DecodeRec* rec) {
  for (uint32_t i = 0; i < context->decodeIdArray.Count(); ++i)
    if (Request(context, rec, context->decodeIdArray[i]))
      ++rec->m_pendingCount;
  context->decodeIdArray.SetCount(0);
}

// The text of id arrives for a waiting decode.
void Arrive(TextContext* context, DecodeRec* rec, const StringEntry* e) {
  // Nothing more is substituted, but the arrival must still be counted off so that the record is
  // released.
  if (rec->failed || rec->stopped) {
    Finish(context, rec);
    return;
  }
  TextWords& source = rec->buffer[rec->cur];
  rec->cur ^= 1;
  TextWords& dest = rec->buffer[rec->cur];
  dest.SetCount(0);
  ASSERTMSG(CParser::Validate(source.Ptr(), Term(source), true) == Term(source),
            "CParser::Validate(sourceBuffer.Ptr(), sourceBuffer.Term(), true ) == sourceBuffer.Term()");
  // The key is taken from the source, where the reference to this string still stands; the
  // substitution below replaces it.
  uint64_t key = CParser::FindKey(source.Ptr(), Term(source), e->id);
  TextWords& text = context->unpacked;
  text.SetCount(0);
  // Characters 0 to 9 cannot stand in a literal piece: such a text ends the
  // decode empty.
  if (!TextUnpackRecord(e->data, e->bytes, key, &text) || HasBadCharacters(text.Ptr(), text.Count() - 1, STRING_CHAR_FIRST)) {
    LogMsg(2, "Invalid string:");
    TextLogWords(text.Ptr(), text.Count() ? text.Count() - 1 : 0);
    rec->failed = true;
    Finish(context, rec);
    return;
  }
  ASSERTMSG(!context->decodeIdArray.Count(), "!context->decodeIdArray.Count()");
  // Writes the source with this string's text put in, and gathers the ids that the text newly
  // needs. False means that the result was cut at the character limit.
  bool whole = CParser::Substitute(source.Ptr(), Term(source), e->id, text.Ptr(), &dest, &context->decodeIdArray,
                                   TEXT_MAX_DECODED);
  ASSERTMSG(CParser::Validate(dest.Ptr(), Term(dest), true) == Term(dest),
            "CParser::Validate(destBuffer.Ptr(), destBuffer.Term(), true ) == destBuffer.Term()");
  if (!whole && !rec->cutLogged) {
    LogMsg(2, "Text: decoded text longer than %u characters at string %u; the rest is cut", (unsigned)TEXT_MAX_DECODED,
           e->id);
    rec->cutLogged = true;
  }
  // Adds up over all steps of the decode; the bound is 256 * 65536 = 16777216 words.
  rec->work += (uint64_t)source.Count() + dest.Count() + text.Count();
  if (rec->work > kWorkWords) {
    LogMsg(2, "Text: decoding took more than %u words of work at string %u; the text is cut", (unsigned)kWorkWords,
           e->id);
    // Strings requested earlier still arrive and are counted off, but the ids just gathered are
    // dropped, so no new ones are added.
    rec->stopped = true;
    context->decodeIdArray.SetCount(0);
  }
  // Requests come before Finish, or the count could reach 0 while parts are missing. With 1
  // awaited and 2 new ids it goes to 3, then to 2.
  RequestCollected(context, rec);
  Finish(context, rec);
}

// Hands the entry's string to its waiters, last first. The waiters are taken
// off the entry before any is served: a result function may request the
// entry again.
void Serve(TextContext* context, StringEntry* e, bool fail) {
  UnlinkReady(context->cache, e);
  CArray<DecodeRec*> waiters(64);
  e->pending.Swap(&waiters);
  for (uint32_t i = waiters.Count(); i--;) {
    DecodeRec* rec = waiters[i];
    // A failed string marks each waiter but still goes through Finish, as the decode may be
    // waiting for others.
    if (fail) {
      rec->failed = true;
      Finish(context, rec);
    } else {
      Arrive(context, rec, e);
    }
  }
}

// Copies the record, so the file's buffer can be freed afterwards. An empty record is kept only
// when an entry already exists, which spares an entry for every unused id.
void StoreRecord(TextCache& cache, uint32_t id, uint32_t language, const uint8_t* record, uint32_t bytes) {
  StringEntry* e = FindEntry(cache, id, language);
  if (!e && bytes <= kHeaderBytes)
    return;
  if (!e)
    e = CreateEntry(cache, id, language);
  Touch(cache, e);
  // Data already present wins: a file loaded again does not replace it.
  if (e->data)
    return;
  e->data = static_cast<uint8_t*>(ALLOC(bytes));
  MemCopy(e->data, record, bytes);
  e->bytes = bytes;
}

void LoadFile(TextContext* context, TextFileRec* file, uint32_t elapsedMs) {
  TextCache& cache = context->cache;
  uint32_t old = file->accumMs;
  uint32_t now = old + elapsedMs;
  file->accumMs = now;
  // Tries at once, then at each multiple of 32 ms up to 256 ms, and of 128 ms after that. From 30
  // to 40 ms the quotient goes from 0 to 1 and a try is made; from 300 to 380 ms it stays 2 and
  // none is. Once time has been counted, the zero-time steps of new decodes add no tries.
  bool attempt = !old || (old <= 256 && now / 32 != old / 32) || (old > 256 && now / 128 != old / 128);
  if (!attempt)
    return;
  uint32_t fileId = ExtractArchiveFileId(file->name);
  // `requested` is never cleared, so a file is asked for once, however often opening it fails.
  if (fileId && !file->requested) {
    file->requested = true;
    ASSERTMSG(cache.downloadFunc, "m_downloadFunc");
    cache.downloadFunc(fileId);
  }
  if (!file->file) {
    ++cache.openAttempts;
    file->file = FileOpenPath(file->name, FILE_OPEN_READ, nullptr);
    if (!file->file)
      return;
  }
  // The open file is kept in the record, and a later attempt goes on from here without opening it
  // again.
  if (!FileIsReadComplete(file->file))
    return;
  uint32_t size = 0;
  const uint8_t* data = static_cast<const uint8_t*>(FileReadAll(file->file, &size));
  static const uint8_t kNone = 0;
  // Without data a dummy pointer with size 0 is passed, which the loader treats as a file whose
  // ids all hold no text.
  bool valid = TextStoreFileRecords(context, file->language, file->firstId, file->endId, data ? data : &kNone,
                                    data ? size : 0);
  if (data)
    FileFreeBuffer(file->file, data);
  FileClose(file->file);
  file->file = nullptr;
  file->accumMs = 0;
  // Unlinked before any waiter is served: a result function may request another string of this
  // file and link it anew, and unlinking later would lose that.
  UnlinkFile(cache, file);
  // Waiters of records stored are served; the others end empty.
  bool logged = false;
  for (uint32_t id = file->firstId; id < file->endId; ++id) {
    StringEntry* e = FindEntry(cache, id, file->language);
    if (!e || !e->pending.Count())
      continue;
    if (!valid && !e->data && !logged) {
      LogMsg(2, "Text: strings of language %u from %u on are not in their file", file->language, id);
      logged = true;
    }
    // After invalid data, the strings stored before the bad record are still served; only waiters
    // without data fail.
    Serve(context, e, !e->data);
  }
}

}  // namespace

// Records follow each other in id order without an index, so a bad one hides where the next begins
// and ends the loading. Those already stored stay in the cache.
bool TextStoreFileRecords(TextContext* context, uint32_t language, uint32_t firstId, uint32_t endId,
                          const uint8_t* data, uint32_t size) {
  TextCache& cache = context->cache;
  uint32_t offset = 0;
  for (uint32_t id = firstId; id < endId; ++id) {
    if (offset == size) {
      // The file ends with its last record: the ids after it hold no text.
      static const uint8_t kEmpty[kHeaderBytes] = {kHeaderBytes, 0, 0, 0, 16, 0};
      StoreRecord(cache, id, language, kEmpty, kHeaderBytes);
      continue;
    }
    uint32_t bytes = 0;
    uint32_t bits = 0;
    bool ok = size - offset >= kHeaderBytes;
    if (ok) {
      bytes = Le16(data + offset);
      bits = data[offset + 4];
      // A record must cover its header and fit in what is left, so offset never passes size and
      // the subtraction above cannot wrap. A width of 0 is allowed only for a record that is just
      // its header.
      ok = bytes >= kHeaderBytes && bytes <= size - offset && bits <= 16 && (bits || bytes == kHeaderBytes);
    }
    if (!ok) {
      LogMsg(2, "Invalid text string file data at language %u string %u", language, id);
      return false;
    }
    StoreRecord(cache, id, language, data + offset, bytes);
    offset += bytes;
  }
  return true;
}

namespace {

void Step(TextContext* context, uint32_t elapsedMs) {
  // A result function may start a decode, which steps again. That inner call returns at once, and
  // what it put on the ready list is served by the loop of the outer step.
  if (context->inStep)
    return;
  context->inStep = true;
  TextCache& cache = context->cache;
  cache.clock += elapsedMs;
  // Idle strings, oldest first; waited-for ones stay.
  uint32_t freed = 0;
  StringEntry* e = cache.useHead;
  // The list is ordered by last use, so the first string used within the last 60 seconds ends the
  // search. At most 128 are freed in one step.
  while (e && freed < kMaxFreesPerStep && cache.clock - e->lastUse > kIdleMs) {
    // Read before the entry may be deleted.
    StringEntry* next = e->useNext;
    if (!e->pending.Count() && !e->inReady) {
      FreeEntry(cache, e);
      ++freed;
    }
    e = next;
  }
  // Loads, over a copy of the list: serving may link more files.
  CArray<TextFileRec*> loading;
  loading.Add(cache.loading.Count(), cache.loading.Ptr());
  for (TextFileRec* file : loading)
    if (file->linked)
      LoadFile(context, file, elapsedMs);
  // Serve takes the entry off the list first. Cached strings needed by the text just inserted are
  // appended meanwhile, so nested texts resolve within the same step.
  while (cache.ready.Count())
    Serve(context, cache.ready[0], false);
  context->inStep = false;
}

}  // namespace

// Turns a record into zero-terminated text. The terminator is added on failure as well, because
// callers subtract it from the count. A key of 0 means that the data are not encrypted.
bool TextUnpackRecord(const uint8_t* record, uint32_t bytes, uint64_t key, TextWords* text) {
  text->SetCount(0);
  if (bytes < kHeaderBytes) {
    text->Add(0);
    return false;
  }
  uint32_t base = Le16(record + 2);
  uint32_t bits = record[4];
  const uint8_t* data = record + kHeaderBytes;
  uint32_t n = bytes - kHeaderBytes;
  if (!n) {
    text->Add(0);
    return true;
  }
  if (!bits || bits > 16) {
    text->Add(0);
    return false;
  }
  CArray<uint8_t> plain;
  if (key) {
    uint8_t keyBytes[8];
    // The key goes in with its lowest byte first, whatever the byte order of the machine.
    for (unsigned i = 0; i < 8; ++i)
      keyBytes[i] = (uint8_t)(key >> (8 * i));
    HCryptKey cipher = CryptKeyCreate(CRYPT_ALGORITHM_RC4, sizeof(keyBytes), keyBytes);
    CryptKeyCrypt(cipher, &plain, n, data);
    HandleClose(cipher);
    // `data` now points into `plain`, which is therefore declared outside this block.
    data = plain.Ptr();
  }
  // Whole 16-bit units are copied as they are: the table is not used, and a zero unit does not end
  // the text early.
  if (!base && bits == 16 && !(n & 1)) {
    for (uint32_t i = 0; i < n; i += 2)
      text->Add((wchar_t)Le16(data + i));
    text->Add(0);
    return true;
  }
  // One code more than fits, so that a last partial code is read too. 10 bytes at 7 bits give 80 /
  // 7 + 1 = 12 codes, the last with 3 real bits; missing bits count as 0.
  uint64_t codes = (uint64_t)n * 8 / bits + 1;
  uint64_t bit = 0;
  uint64_t totalBits = (uint64_t)n * 8;
  for (uint64_t i = 0; i < codes; ++i) {
    // Codes are packed with the lowest bit first and may cross byte borders.
    uint32_t code = 0;
    for (uint32_t b = 0; b < bits; ++b, ++bit)
      if (bit < totalBits && (data[bit >> 3] >> (bit & 7) & 1))
        code |= 1u << b;
    if (!code)
      break;
    // Codes from 32 on count up from the record's base: base 0x30 and code 40 give 0x38, the digit
    // 8.
    text->Add(code < 32 ? kTextPackTable[code - 1] : (wchar_t)((base + code - 32) & 0xFFFF));
  }
  text->Add(0);
  return true;
}

// Must come before TextSetLanguageFiles, which derives the id range of each file from
// stringsPerFile.
void TextSetDownloadFunc(TextDownloadFunc func, uint32_t stringsPerFile) {
  TextCache& cache = TextGetContext()->cache;
  cache.downloadFunc = func;
  cache.stringsPerFile = stringsPerFile;
}

// Can fill a language only once. The names are duplicated, and nothing is opened until a string is
// requested. With 16 strings per file, file 2 covers the ids 32 to 47.
void TextSetLanguageFiles(uint32_t language, uint32_t fileCount, const wchar_t* const* fileNames) {
  TextCache& cache = TextGetContext()->cache;
  ASSERTMSG(language < LANGUAGES, "language < LANGUAGES");
  ASSERTMSG(!cache.fileArray[language].Count(), "!m_fileArray[language].Count()");
  ASSERTMSG(cache.stringsPerFile, "m_stringsPerFile");
  for (uint32_t i = 0; i < fileCount; ++i) {
    TextFileRec* file = new TextFileRec;
    file->name = StrDup(fileNames[i]);
    file->language = language;
    file->firstId = i * cache.stringsPerFile;
    file->endId = (i + 1) * cache.stringsPerFile;
    cache.fileArray[language].Add(file);
  }
}

void TextUpdate(uint32_t elapsedMs) { Step(TextGetContext(), elapsedMs); }

// Starts a decode and returns its record, or null for a malformed string. When all texts were
// cached, the result function has already run and the record returned is back in the pool.
DecodeRec* TextDecodeStart(TextContext* context, const wchar_t* codedString, TextDecodeResultFunc func,
                           uintptr_t param) {
  ASSERTMSG(codedString, "codedString");
  ASSERTMSG(func, "resultFunc");
  // Coded texts reach the decoder from servers and files too; one that is
  // not well formed ends at once as the empty text, logged, rather than
  // stopping the program.
  const wchar_t* end = codedString + TextCodedLength(codedString);
  if (!TextIsValueWord(TextWord(codedString[0])) || !CParser::WellFormed(codedString, end)) {
    LogMsg(1, "Text: a coded text that is not well formed is decoded as the empty text");
    func(param, L"");
    return nullptr;
  }
  DecodeRec* rec = context->pool;
  if (rec)
    context->pool = rec->nextFree;
  else
    rec = new DecodeRec;
  rec->nextFree = nullptr;
  rec->func = func;
  rec->param = param;
  rec->liveIndex = context->live.Count();
  context->live.Add(rec);
  ASSERTMSG(!rec->m_pendingCount, "!m_pendingCount");
  rec->cur = 0;
  rec->failed = false;
  rec->stopped = false;
  rec->cutLogged = false;
  rec->work = 0;
  TextWords& buffer = rec->buffer[0];
  buffer.SetCount(0);
  // The words are copied, so the caller's string need not outlive this call.
  buffer.Add((uint32_t)(end - codedString), codedString);
  rec->language = context->language;
  rec->sex = context->playerSex;
  // The start holds one count of its own, so that strings arriving during the step below cannot
  // complete the decode before Finish is called here.
  rec->m_pendingCount = 1;
  ASSERTMSG(!context->decodeIdArray.Count(), "!context->decodeIdArray.Count()");
  CParser::Collect(buffer.Ptr(), Term(buffer), &context->decodeIdArray);
  ASSERTMSG(context->decodeIdArray.Count(), "context->decodeIdArray.Count()");
  RequestCollected(context, rec);
  // A step of no time serves cached strings now and makes the first attempt at a newly needed
  // file.
  Step(context, 0);
  Finish(context, rec);
  return rec;
}

void TextDecodeCancelPair(TextContext* context, TextDecodeResultFunc func, uintptr_t param) {
  // Records wait silently for their strings and are released when done; one
  // whose result function is running is released by its caller.
  for (DecodeRec* rec : context->live) {
    // Every match is cancelled, so decodes started with the same function and context word end
    // together. The list itself is not changed while it is walked.
    if (rec->func == func && rec->param == param) {
      rec->func = nullptr;
      rec->param = 0;
    }
  }
}

uint32_t TextCacheEntryCount(TextContext* context) { return context->cache.entryCount; }

// Frees everything without calling a result function; decodes still pending are simply dropped.
void TextCacheFree(TextContext* context) {
  TextCache& cache = context->cache;
  for (auto& files : cache.fileArray) {
    for (TextFileRec* file : files) {
      FileClose(file->file);
      MemFree(file->name);
      delete file;
    }
    files.Clear();
  }
  // Each entry is in exactly one hash chain, so this frees it once; the use and ready lists only
  // borrow entries.
  for (StringEntry* head : cache.slots) {
    while (head) {
      StringEntry* next = head->hashNext;
      MemFree(head->data);
      delete head;
      head = next;
    }
  }
  cache.slots.Clear();
  for (DecodeRec* rec : context->live)
    delete rec;
  context->live.Clear();
  while (DecodeRec* rec = context->pool) {
    context->pool = rec->nextFree;
    delete rec;
  }
}
