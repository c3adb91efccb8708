#pragma once
// File API: streams of files in the data archive (by id and stream, or by an
// archive file name of two or three UTF-16 characters of 0x100 and above)
// and loose files on disk (by path). Opening for reading starts the read at
// once in the background; FileIsReadComplete polls it and FileReadAll takes
// the data, waiting when needed.
//
// Files and archives are typed handles of one kind ("HFile" and "HArchive",
// tag 'file'), so every function accepts either; functions that need one or
// the other assert it. A handle is closed with HandleClose (or FileClose);
// the object goes with its last handle.

#include <cstdint>

#include "base/rtl/exe/filemgr.h"
#include "base/rtl/handle.h"

DECLARE_HANDLE_TYPE(HFile);
DECLARE_HANDLE_TYPE(HArchive);

constexpr uint32_t FILE_HANDLE_KEY = HandleKey("file");

// Names.
void FileIdToName(uint32_t id, wchar_t name[3]);
void FileIdStreamToName(uint32_t id, unsigned stream, wchar_t name[4]);
// The id of an archive file name, or 0 when the text is a path.
uint32_t ExtractArchiveFileId(const wchar_t* text, unsigned* stream = nullptr);

// Opening and closing. error (optional) receives the reason of a failure.
HFile FileOpenId(uint32_t id, unsigned flags, unsigned* error);
HFile FileOpenIdStream(HArchive archive, uint32_t id, unsigned stream, unsigned flags, unsigned* error);
HFile FileOpenPath(const wchar_t* path, unsigned flags, unsigned* error);
HArchive ArchiveFileOpen(const wchar_t* path, unsigned flags, unsigned* error, ArchiveProgressProc progress,
                         void* progressUser = nullptr);
void FileSetDefaultArchive(HArchive archive);
// HandleRelease: null does nothing.
void FileClose(HFile handle);

// Reading and writing.
bool FileIsReadComplete(HFile file);
const void* FileReadAll(HFile file, uint32_t* bytes);
const wchar_t* FileReadAllZ(HFile file, uint32_t* bytes);
void FileFreeBuffer(HFile file, const void* data);
bool FileWriteAll(HFile file, const void* data, uint32_t bytes);
// True when the file was opened for writing (FileWriteAll needs it).
bool FileIsWritable(HFile file);
uint64_t FileGetTime(HFile file);
void* FileGetManagerObject(HFile handle);

// Archive files by id (archive null: the default archive).
bool FileExists(HArchive archive, uint32_t id, unsigned stream);
bool FileExistsName(HArchive archive, const wchar_t* name);
bool FileDelete(HArchive archive, uint32_t id);
bool FileDeletePath(const wchar_t* path, unsigned* error);
bool FileLink(HArchive archive, uint32_t linkId, uint32_t existingId);
bool FileGetIdRange(HArchive archive, uint32_t id, uint32_t* lowest, uint32_t* highest);
// Takes the ids whose stream 0 proved corrupt when read since the last take.
void FileTakeCorrupt(HArchive archive, std::vector<uint32_t>* ids);
void FileSetAutoCommit(HArchive archive, bool on);
void FileNoteFatalExit();

// Points the command-line parser's response files (@file) at this API. Start-
// up calls it before it reads the command line.
void FileInstallCmdLineReader();

// The full path of a path (relative ones against the current folder) in at
// most `chars` characters; false when the system cannot make one or it does
// not fit.
bool FileMakeFullPath(const wchar_t* path, wchar_t* out, unsigned chars);
