/*
 * Checks the path functions mostly through tables of inputs and expected results, each run in a
 * loop that prints the failing path. Wide results are narrowed by N so that they compare with
 * plain literals. The tables cover both separators, network roots, missing parts and cutting at
 * the buffer size, and the last test expects the process to exit on bad arguments.
 */
#include "base/rtl/path.h"

#include <gtest/gtest.h>

#include <string>

#include "base/rtl/str.h"

namespace {

// The cast keeps only the low bits of each character, which is enough because the test paths are
// plain ASCII.
std::string N(const wchar_t* text) {
  std::string out;
  for (; *text; ++text)
    out += (char)*text;
  return out;
}

}  // namespace

TEST(Path, Split) {
  struct Case { const wchar_t* path; const char* drive; const char* dir; const char* fname; const char* ext; } cases[] = {
    {L"C:\\dir\\file.tar.gz", "C:", "\\dir\\", "file.tar", ".gz"},
    {L"\\\\srv\\share\\x.txt", "\\\\srv\\share", "\\", "x", ".txt"},
    {L"//srv/share", "//srv/share", "", "", ""},
    {L"\\\\srv", "\\\\srv", "", "", ""},
    {L"\\\\srv\\", "\\\\srv", "\\", "", ""},        // no share
    {L"\\\\", "", "\\\\", "", ""},                     // no server
    {L"\\\\\\x", "", "\\\\\\", "x", ""},
    {L"name", "", "", "name", ""},
    {L"C:\\a.b\\c", "C:", "\\a.b\\", "c", ""},
    {L"c:x.bmp", "c:", "", "x", ".bmp"},
    {L"a/b\\c/", "", "a/b\\c/", "", ""},
    {L".hidden", "", "", "", ".hidden"},
    {L"rel\\dir\\f.", "", "rel\\dir\\", "f", "."},
    {L"", "", "", "", ""},
  };
  for (const Case& c : cases) {
    wchar_t drive[PATH_PART_CHARS], dir[PATH_PART_CHARS], fname[PATH_PART_CHARS], ext[PATH_PART_CHARS];
    PathSplit(c.path, drive, dir, fname, ext);
    EXPECT_EQ(N(drive), c.drive) << N(c.path);
    EXPECT_EQ(N(dir), c.dir) << N(c.path);
    EXPECT_EQ(N(fname), c.fname) << N(c.path);
    EXPECT_EQ(N(ext), c.ext) << N(c.path);
    // Leaving out the other outputs must not change the name, since the split positions are worked
    // out before anything is copied.
    PathSplit(c.path, nullptr, nullptr, fname, nullptr);  // outputs are optional
    EXPECT_EQ(N(fname), c.fname);
  }
  // Parts longer than 255 characters are cut.
  std::wstring longName(400, L'n');
  wchar_t fname[PATH_PART_CHARS];
  PathSplit(longName.c_str(), nullptr, nullptr, fname, nullptr);
  // Of the 400 characters 255 remain, as the last of the 256 slots holds the terminator.
  EXPECT_EQ(StrLen(fname), 255u);
}

TEST(Path, MakeAndDerived) {
  wchar_t out[MAX_PATH];
  // Exercises three repairs at once: the folder lacks a closing separator and gains one, the name
  // loses its leading one, and the extension gains its dot.
  PathMake(out, MAX_PATH, L"C:", L"/data", L"/file", L"txt");
  EXPECT_EQ(N(out), "C:\\data\\file.txt");
  PathMake(out, MAX_PATH, nullptr, nullptr, L"x", L".y");
  EXPECT_EQ(N(out), "x.y");
  // Eight slots leave room for seven characters, so the output stops inside the folder name and is
  // still terminated.
  PathMake(out, 8, L"C:", L"\\abcdef\\", L"g", nullptr);  // cut at the size
  EXPECT_EQ(N(out), "C:\\abcd");

  struct Case { const wchar_t* a; const wchar_t* b; const char* want; } combine[] = {
    {L"C:/data", L"/file", "C:\\data\\file"}, {L"C:\\data\\", L"file", "C:\\data\\file"},
    {L"", L"file", "file"},                   {L"rel", L"sub/f.txt", "rel\\sub\\f.txt"},
    {L"\\\\srv\\share", L"f", "\\\\srv\\share\\f"},
  };
  for (const Case& c : combine) {
    PathCombine(out, c.a, c.b, MAX_PATH);
    EXPECT_EQ(N(out), c.want) << N(c.a) << " + " << N(c.b);
  }
  StrCopy(out, L"C:\\x", MAX_PATH);
  PathCombine(out, out, L"y", MAX_PATH);  // the output may be an input
  EXPECT_EQ(N(out), "C:\\x\\y");

  struct Derived { const wchar_t* path; const char* dir; const char* noExt; const char* file; } derived[] = {
    {L"C:\\a\\b.txt", "C:\\a\\", "C:\\a\\b", "b.txt"},
    {L"b.txt", "", "b", "b.txt"},
    {L"//srv/share/q/r.s", "\\\\srv\\share\\q\\", "\\\\srv\\share\\q\\r", "r.s"},
  };
  for (const Derived& d : derived) {
    PathGetDir(out, d.path, MAX_PATH);
    EXPECT_EQ(N(out), d.dir);
    PathRemoveExtension(out, d.path, MAX_PATH);
    EXPECT_EQ(N(out), d.noExt);
    PathGetFileName(out, d.path, MAX_PATH);
    EXPECT_EQ(N(out), d.file);
  }
  // The two calls differ on a path that already has an extension: PathSetExtension keeps ".bmp",
  // while PathAddExtension replaces it.
  PathSetExtension(out, L"x.bmp", L".tga", MAX_PATH);
  EXPECT_EQ(N(out), "x.bmp");
  PathAddExtension(out, L"x.bmp", L".tga", MAX_PATH);
  EXPECT_EQ(N(out), "x.tga");
  PathSetExtension(out, L"x", L".tga", MAX_PATH);
  EXPECT_EQ(N(out), "x.tga");
  PathAddExtension(out, L"x", L"tga", MAX_PATH);
  EXPECT_EQ(N(out), "x.tga");
}

TEST(Path, FindAndRelative) {
  // name and ext are offsets from the start of the path. In "C:\a\b.c.d" the name begins at 5 and
  // the last dot is at 8. An ext equal to the path's length means none was found, as with
  // "dir.x\", where the dot belongs to the folder.
  struct Case { const wchar_t* path; unsigned name; unsigned ext; bool relative; } cases[] = {
    {L"C:\\a\\b.c.d", 5, 8, false}, {L"c:x", 2, 3, false},  {L"/a", 1, 2, false},
    {L"", 0, 0, true},              {L"a.b/c", 4, 5, true},   {L"\\\\srv\\share", 11, 11, false},
    {L"dir.x\\", 6, 6, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PathFindFileName(c.path) - c.path, (ptrdiff_t)c.name) << N(c.path);
    EXPECT_EQ(PathFindExtension(c.path) - c.path, (ptrdiff_t)c.ext) << N(c.path);
    EXPECT_EQ(PathIsRelative(c.path), c.relative) << N(c.path);
  }
}

TEST(Path, MakeRelative) {
  // With flags of 0 the source is a file and its folder is taken first, so the first two rows
  // agree. In the "c:/A/B/C" row the drive and "a" match despite case and separators, leaving two
  // folders to climb.
  struct Case { unsigned fromFlags; const wchar_t* from; const wchar_t* to; bool ok; const char* want; } cases[] = {
    {PATH_REL_FOLDER, L"C:\\a\\b\\", L"C:\\a\\c\\d.txt", true, "..\\c\\d.txt"},
    {0, L"C:\\a\\b\\file.ext", L"C:\\a\\c\\d.txt", true, "..\\c\\d.txt"},
    {PATH_REL_FOLDER, L"C:\\a\\", L"C:\\a\\x.txt", true, ".\\x.txt"},
    {PATH_REL_FOLDER, L"c:/A/B/C", L"C:\\a\\x", true, "..\\..\\x"},
    {PATH_REL_FOLDER, L"C:\\a\\b", L"C:\\b.txt", true, "..\\..\\b.txt"},
    {PATH_REL_FOLDER, L"C:\\a\\b", L"C:\\a\\b\\", true, "."},
    {PATH_REL_FOLDER, L"C:\\a", L"D:\\a", false, ""},
    {PATH_REL_FOLDER, L"\\\\srv\\share\\x", L"\\\\srv\\share\\y\\z", true, "..\\y\\z"},
    {PATH_REL_FOLDER, L"a\\b", L"c\\d", false, ""},
  };
  for (const Case& c : cases) {
    // The old contents show that a failed call empties the output and does not merely leave it
    // alone.
    wchar_t out[MAX_PATH] = L"junk";
    EXPECT_EQ(PathMakeRelative(out, c.fromFlags, c.from, 0, c.to, MAX_PATH), c.ok) << N(c.from) << " -> " << N(c.to);
    EXPECT_EQ(N(out), c.want) << N(c.from) << " -> " << N(c.to);
  }
}

// Each statement runs in a child process that must exit with code 1, and the last argument is a
// pattern looked for in its error output, here a piece of the failed condition.
TEST(PathDeathTest, NullArguments) {
  wchar_t out[8];
  EXPECT_EXIT(PathGetDir(out, nullptr, 8), testing::ExitedWithCode(1), "src");
  EXPECT_EXIT(PathGetDir(out, L"x", 0), testing::ExitedWithCode(1), "dstChars");
  // The drive must come without its separator, so "C:\" is refused even though "C:" would pass.
  EXPECT_EXIT(PathMake(out, 8, L"C:\\", nullptr, nullptr, nullptr), testing::ExitedWithCode(1), "IsSlash");
}
