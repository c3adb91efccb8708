/*
 * Takes wide paths apart, rebuilds them and relates one to another. PathSplit cuts a path into
 * four parts, and the functions that derive a new path split into local buffers and hand a
 * selection of those parts to PathMake, which normalizes separators and bounds the output. The
 * find functions instead return pointers into the caller's own string. PathMakeRelative works on a
 * list of components, counting the leading ones shared by both paths. Null or zero-size arguments
 * are caught by ASSERT, not reported to the caller.
 */
#include "base/rtl/path.h"

#include "base/rtl/err.h"
#include "base/rtl/str.h"

namespace {

inline bool IsSlash(wchar_t ch) { return ch == '\\' || ch == '/'; }

// Characters of the drive part at the start of the path.
unsigned DriveLength(const wchar_t* path) {
  // Testing path[0] first keeps path[1] from being read beyond the terminator of an empty path.
  if (path[0] && path[1] == ':')
    return 2;
  if (IsSlash(path[0]) && IsSlash(path[1])) {
    // Network root: the separators, the server, a separator and the share.
    // A missing server or share ends the root before its separator, so the
    // drive part never ends in one.
    unsigned i = 2;
    while (path[i] && !IsSlash(path[i]))
      ++i;
    // Without a server name, as in "\\" or "\\\x", there is no network root, and the separators
    // fall to the folder part.
    if (i == 2)
      return 0;
    unsigned share = i + 1;
    if (!path[i])
      return i;
    unsigned j = share;
    while (path[j] && !IsSlash(path[j]))
      ++j;
    // For "\\srv\share\x" i stops at 5 and j at 11, so the root is 11 characters long. For
    // "\\srv\" j stays at 6, equal to share, and the root ends at 5, leaving the last separator to
    // the folder.
    return j > share ? j : i;
  }
  return 0;
}

void CopyPart(wchar_t* dst, const wchar_t* src, unsigned length) {
  if (!dst)
    return;
  if (length > PATH_PART_CHARS - 1)
    length = PATH_PART_CHARS - 1;
  for (unsigned i = 0; i < length; ++i)
    dst[i] = src[i];
  dst[length] = 0;
}

// Appends to a bounded output.
struct Out {
  wchar_t* dst;
  unsigned size;
  unsigned length;

  void Put(wchar_t ch) {
    // One slot stays reserved for the terminator, so dst[length] can be written after any number
    // of calls as long as size is at least 1. A size of 8 takes seven characters and drops the
    // rest.
    if (length + 1 < size)
      dst[length++] = ch;
  }
  void PutPath(const wchar_t* text) {
    for (; *text; ++text)
      Put(IsSlash(*text) ? L'\\' : *text);
  }
  wchar_t Last() const { return length ? dst[length - 1] : 0; }
};

// The parts of a path, each in its own buffer.
struct Parts {
  wchar_t drive[PATH_PART_CHARS];
  wchar_t dir[PATH_PART_CHARS];
  wchar_t fname[PATH_PART_CHARS];
  wchar_t ext[PATH_PART_CHARS];

  explicit Parts(const wchar_t* path) { PathSplit(path, drive, dir, fname, ext); }
};

}  // namespace

void PathSplit(const wchar_t* path, wchar_t* drive, wchar_t* dir, wchar_t* fname, wchar_t* ext) {
  ASSERT(path);
  ASSERT(path != drive);
  ASSERT(path != dir);
  ASSERT(path != fname);
  ASSERT(path != ext);
  unsigned driveLength = DriveLength(path);
  CopyPart(drive, path, driveLength);
  const wchar_t* rest = path + driveLength;
  const wchar_t* name = rest;
  // The scan starts behind the drive part, so the separators inside a network root do not count as
  // folder separators.
  for (const wchar_t* p = rest; *p; ++p) {
    if (IsSlash(*p))
      name = p + 1;
  }
  CopyPart(dir, rest, (unsigned)(name - rest));
  const wchar_t* dot = nullptr;
  const wchar_t* end = name;
  for (; *end; ++end) {
    if (*end == '.')
      dot = end;
  }
  // With no dot the extension starts at the terminator: the file name gets everything and the
  // extension comes out empty.
  if (!dot)
    dot = end;
  CopyPart(fname, name, (unsigned)(dot - name));
  CopyPart(ext, dot, (unsigned)(end - dot));
}

void PathMake(wchar_t* dst, unsigned dstChars, const wchar_t* drive, const wchar_t* dir, const wchar_t* fname,
              const wchar_t* ext) {
  ASSERT(dst);
  ASSERT(dstChars);
  ASSERT(dst != drive);
  ASSERT(dst != dir);
  ASSERT(dst != fname);
  ASSERT(dst != ext);
  Out out{dst, dstChars, 0};
  if (drive && *drive) {
    const wchar_t* path = drive + StrLen(drive);
    // The folder brings its own leading separator, so a drive ending in one would double it. The
    // drive is not empty here, which makes path[-1] a valid read.
    ASSERT(!IsSlash(path[-1]));
    out.PutPath(drive);
  }
  if (dir && *dir) {
    out.PutPath(dir);
    // The separator is added only after a non-empty folder; drive "C:" with name "x" therefore
    // gives "C:x", which keeps its drive-relative meaning.
    if (!IsSlash(dir[StrLen(dir) - 1]))
      out.Put('\\');
  }
  if (fname && *fname) {
    out.PutPath(IsSlash(*fname) ? fname + 1 : fname);
  }
  if (ext && *ext) {
    if (*ext != '.')
      out.Put('.');
    out.PutPath(ext);
  }
  dst[out.length] = 0;
}

void PathCombine(wchar_t* dst, const wchar_t* dir, const wchar_t* name, unsigned dstChars) {
  ASSERT(dst);
  ASSERT(dstChars);
  // PathMake asserts that its output is none of its inputs, so the join goes through a local
  // buffer and dst is written last.
  wchar_t result[MAX_PATH];
  PathMake(result, MAX_PATH, nullptr, dir, name, nullptr);
  StrCopy(dst, result, dstChars);
}

void PathGetDir(wchar_t* dst, const wchar_t* src, unsigned dstChars) {
  ASSERT(dst);
  ASSERT(dstChars);
  ASSERT(src);
  // The parts are copied out before dst is written, so dst and src may be the same buffer.
  Parts parts(src);
  PathMake(dst, dstChars, parts.drive, parts.dir, nullptr, nullptr);
}

void PathRemoveExtension(wchar_t* dst, const wchar_t* src, unsigned dstChars) {
  ASSERT(dst);
  ASSERT(dstChars);
  ASSERT(src);
  Parts parts(src);
  PathMake(dst, dstChars, parts.drive, parts.dir, parts.fname, nullptr);
}

void PathGetFileName(wchar_t* dst, const wchar_t* src, unsigned dstChars) {
  ASSERT(dst);
  ASSERT(dstChars);
  ASSERT(src);
  Parts parts(src);
  PathMake(dst, dstChars, nullptr, nullptr, parts.fname, parts.ext);
}

void PathAddExtension(wchar_t* dst, const wchar_t* src, const wchar_t* ext, unsigned dstChars) {
  ASSERT(dst);
  ASSERT(dstChars);
  ASSERT(src);
  // ext is read after dst has been partly written, so unlike src it must not be the output buffer.
  ASSERT(dst != ext);
  Parts parts(src);
  PathMake(dst, dstChars, parts.drive, parts.dir, parts.fname, ext);
}

void PathSetExtension(wchar_t* dst, const wchar_t* src, const wchar_t* ext, unsigned dstChars) {
  ASSERT(dst);
  ASSERT(dstChars);
  ASSERT(src);
  ASSERT(dst != ext);
  Parts parts(src);
  // A lone trailing dot counts as an extension: "x." splits into "x" and ".", so it comes back
  // unchanged.
  PathMake(dst, dstChars, parts.drive, parts.dir, parts.fname, parts.ext[0] ? parts.ext : ext);
}

const wchar_t* PathFindFileName(const wchar_t* path) {
  ASSERT(path);
  const wchar_t* name = path;
  // A drive letter needs no such skip, because the loop below also stops at ':'. For a bare
  // "\\srv\share" the result points at the terminator.
  if (IsSlash(path[0]) && IsSlash(path[1]))
    name = path + DriveLength(path);
  for (const wchar_t* p = name; *p; ++p) {
    if (IsSlash(*p) || *p == ':')
      name = p + 1;
  }
  return name;
}

const wchar_t* PathFindExtension(const wchar_t* path) {
  const wchar_t* name = PathFindFileName(path);
  const wchar_t* dot = nullptr;
  for (; *name; ++name) {
    if (*name == '.')
      dot = name;
  }
  return dot ? dot : name;
}

bool PathIsRelative(const wchar_t* path) {
  ASSERT(path);
  if (!path[0])
    return true;
  return !IsSlash(path[0]) && path[1] != ':';
}

namespace {

// Components of a path: a leading run of separators is a component of its
// own (the root); other separators only divide. Empty components are
// dropped.
struct Component {
  const wchar_t* text;
  unsigned length;
};

// The components point into path and are not terminated, so path must outlive them and each must
// be used with its length. "C:\a\" gives "C:" and "a" with trailingSlash true; a path of
// separators alone gives one root and leaves it false.
unsigned SplitComponents(const wchar_t* path, Component* out, unsigned max, bool* trailingSlash) {
  unsigned count = 0;
  const wchar_t* p = path;
  if (IsSlash(*p)) {
    const wchar_t* start = p;
    while (IsSlash(*p))
      ++p;
    out[count++] = {start, (unsigned)(p - start)};
  }
  *trailingSlash = false;
  while (*p) {
    const wchar_t* start = p;
    while (*p && !IsSlash(*p))
      ++p;
    if (p > start && count < max)
      out[count++] = {start, (unsigned)(p - start)};
    *trailingSlash = IsSlash(*p);
    while (IsSlash(*p))
      ++p;
  }
  return count;
}

bool SameComponent(const Component& a, const Component& b) {
  if (a.length != b.length)
    return false;
  // The lengths already match, so "\" never equals "\\", but "/" and "\" count as the same root.
  if (IsSlash(a.text[0]))  // roots: "\" or "\\"
    return IsSlash(b.text[0]);
  return !StrCmpI(a.text, b.text, a.length);
}

}  // namespace

bool PathMakeRelative(wchar_t* dst, unsigned srcFlags, const wchar_t* src, unsigned dstFlags, const wchar_t* dstPath,
                      unsigned dstChars) {
  ASSERT(dst);
  ASSERT(dstChars);
  ASSERT(src);
  ASSERT(dstPath);
  (void)dstFlags;  // the target is used in full
  wchar_t from[MAX_PATH];
  if (srcFlags & PATH_REL_FOLDER)
    StrCopy(from, src, MAX_PATH);
  else
    PathGetDir(from, src, MAX_PATH);
  wchar_t to[MAX_PATH];
  // Both paths are copied before dst is first written, and the components below point into these
  // copies, so dst may share a buffer with either input.
  StrCopy(to, dstPath, MAX_PATH);

  Component fromParts[MAX_PATH], toParts[MAX_PATH];
  bool fromSlash, toSlash;
  unsigned fromCount = SplitComponents(from, fromParts, MAX_PATH, &fromSlash);
  unsigned toCount = SplitComponents(to, toParts, MAX_PATH, &toSlash);
  unsigned common = 0;
  while (common < fromCount && common < toCount && SameComponent(fromParts[common], toParts[common]))
    ++common;
  dst[0] = 0;
  if (!common)
    return false;

  Out out{dst, dstChars, 0};
  // Each folder of the source beyond the shared ones costs one "..". From "C:\a\b" to "C:\b.txt"
  // only "C:" is shared, so 3 - 1 = 2 and the result is "..\..\b.txt".
  unsigned ups = fromCount - common;
  if (!ups) {
    out.Put('.');
  } else {
    for (unsigned i = 0; i < ups; ++i) {
      if (i)
        out.Put('\\');
      out.Put('.');
      out.Put('.');
    }
  }
  // A root can only be component 0, and common is at least 1 here, so the text copied holds no
  // separators.
  for (unsigned i = common; i < toCount; ++i) {
    out.Put('\\');
    for (unsigned j = 0; j < toParts[i].length; ++j)
      out.Put(toParts[i].text[j]);
  }
  // A trailing separator is kept only behind a component written above, so a target equal to the
  // source folder gives "." and not ".\".
  if (toSlash && toCount > common)
    out.Put('\\');
  dst[out.length] = 0;
  return true;
}
