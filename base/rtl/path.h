#pragma once
// Wide path strings of at most MAX_PATH characters including the terminator.
// Both "\" and "/" are separators; every path built here uses "\" only.
// A path is taken apart into drive, folder, file name and extension:
//   drive:     "X:", or for a path starting with two separators the network
//              root "\\server\share" (up to the separator after the share)
//   folder:    the rest up to and including the last separator
//   file name: what follows, up to the last "." in it
//   extension: from that last "." to the end
// Outputs are cut at their size and always terminated.

#ifndef MAX_PATH
#define MAX_PATH 260
#endif

// Each part of a split path holds at most 255 characters plus the terminator.
constexpr unsigned PATH_PART_CHARS = 256;

// Flag of PathMakeRelative: the path names a folder (else its folder is used).
enum : unsigned { PATH_REL_FOLDER = 2 };

// Each output is optional and, when given, holds PATH_PART_CHARS characters.
void PathSplit(const wchar_t* path, wchar_t* drive, wchar_t* dir, wchar_t* fname, wchar_t* ext);
// Joins the parts (each optional) into dst.
void PathMake(wchar_t* dst, unsigned dstChars, const wchar_t* drive, const wchar_t* dir, const wchar_t* fname,
              const wchar_t* ext);
// Folder and name joined with one "\" (dst may be either input).
void PathCombine(wchar_t* dst, const wchar_t* dir, const wchar_t* name, unsigned dstChars);
// Drive and folder (ends with "\", or empty).
void PathGetDir(wchar_t* dst, const wchar_t* src, unsigned dstChars);
// Drive, folder and file name.
void PathRemoveExtension(wchar_t* dst, const wchar_t* src, unsigned dstChars);
// File name and extension.
void PathGetFileName(wchar_t* dst, const wchar_t* src, unsigned dstChars);
// The path with its extension replaced by ext ("." added when ext lacks one).
void PathAddExtension(wchar_t* dst, const wchar_t* src, const wchar_t* ext, unsigned dstChars);
// The path with ext only when it has no extension; else unchanged.
void PathSetExtension(wchar_t* dst, const wchar_t* src, const wchar_t* ext, unsigned dstChars);
// The file-name part: after the last separator or ":", a network root skipped.
const wchar_t* PathFindFileName(const wchar_t* path);
// The last "." of the file-name part, or the terminator.
const wchar_t* PathFindExtension(const wchar_t* path);
// True when empty, or when it neither starts with a separator nor has a
// colon as its second character.
bool PathIsRelative(const wchar_t* path);
// The target relative to the source's folder (the source itself with
// PATH_REL_FOLDER); false and an empty output when they share no leading
// component. Components compare without regard to ASCII case.
bool PathMakeRelative(wchar_t* dst, unsigned srcFlags, const wchar_t* src, unsigned dstFlags, const wchar_t* dstPath,
                      unsigned dstChars);
// The folder of the running executable, ending with "\".
void PathGetProgramDir(wchar_t* dst, unsigned dstChars);

// Full path of the running executable (platform layer).
void PathGetProgramFile(wchar_t* dst, unsigned dstChars);
