// The graphics layer's image functions: the reader chosen by the content of
// a buffer, the writer by the extension of a name, conversions, mip levels
// and scaling, all handed to the image library.
#include <cstring>

#include "base/rtl/array.h"
#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/mem.h"
#include "base/rtl/path.h"
#include "base/rtl/str.h"
#include "engine/gr/gr.h"

namespace {

// Turns image files into tables of texel levels and back, adding checks, defaults and format
// choices around the image library. Decoding runs a buffer through the probe table, vets what the
// probe reported, allocates and decodes, then flattens a palette the caller did not ask for.
// Encoding picks a writer by name and fills a byte array, which saving puts in a file. Mip
// generation and scaling work in ARGB 8888 and pass other formats through temporary images. No
// state is kept here between calls; decoded images belong to the caller and go back through
// GrImageFree.
Coord2u C(const GrDims& d) { return {d.width, d.height}; }

bool IsPaletted(GrFormat format) { return (ImgFmtClassify(format) & IMG_FMT_PALETTED) != 0; }

// A probe answers whether the bytes are its kind of file and, if so, reports format, sides and
// level count; nothing is allocated until those figures have passed SaneProbe.
typedef bool (*ProbeFn)(const void*, size_t, GrFormat*, Coord2u*, unsigned*);
// The decoder is handed the probe's own figures again, and writes into a level table and palette
// that the caller has already allocated.
typedef unsigned (*DecodeFn)(const void*, size_t, GrFormat, const Coord2u&, unsigned, void* const*, uint32_t*);

// Fits the DDS probe to the common signature by dropping the kind it reports. A cube map therefore
// passes as a plain image too; GrImageDecodeCube calls the library's probe directly because it
// needs the kind.
bool DdsProbePlain(const void* bytes, size_t n, GrFormat* format, Coord2u* dims, unsigned* levels) {
  unsigned kind;
  return ImgDdsProbe(bytes, n, format, dims, levels, &kind);
}
// Adapter for the reader table: the palette argument is ignored and the library gets a null in its
// last place.
unsigned AtexDecode(const void* bytes, size_t n, GrFormat f, const Coord2u& d, unsigned l, void* const* bits,
                    uint32_t*) {
  return ImgAtexDecode(bytes, n, f, d, l, bits, nullptr);
}
unsigned DdsDecode(const void* bytes, size_t n, GrFormat f, const Coord2u& d, unsigned l, void* const* bits,
                   uint32_t*) {
  return ImgDdsDecode(bytes, n, f, d, l, bits, nullptr);
}

// One file type's probe and decoder. They must stay paired, since the decoder relies on the
// figures its own probe gave.
struct Reader {
  ProbeFn  probe;
  DecodeFn decode;
};

// In the order the probes are tried.
const Reader kReaders[] = {
    {ImgAtexProbe, AtexDecode},   {DdsProbePlain, DdsDecode}, {ImgBmpProbe, ImgBmpDecode},
    {ImgDcxProbe, ImgDcxDecode},  {ImgPcxProbe, ImgPcxDecode}, {ImgPsdProbe, ImgPsdDecode},
    {ImgTgaProbe, ImgTgaDecode},
};

// What a probe reported, made safe: sides of 1 to IMG_MAX_SIDE, a format the
// layer knows, 1 to the full chain of levels.
bool SaneProbe(GrFormat format, const Coord2u& dims, unsigned* levels) {
  if (format >= GR_FORMATS || !dims.x || !dims.y || dims.x > IMG_MAX_SIDE || dims.y > IMG_MAX_SIDE)
    return false;
  // The chain runs down to a single texel, so a 4 x 8 image has four levels: 4 x 8, 2 x 4, 1 x 2
  // and 1 x 1. A file claiming nine is cut to four, and one claiming none counts as one.
  unsigned chain = ImgCalcLevelCount(dims);
  if (!*levels)
    *levels = 1;
  if (*levels > chain)
    *levels = chain;
  return true;
}

// Takes the level table, palette, format, sides of level 0 and number of levels, and appends the
// file to the byte array; false means the image was refused.
typedef bool (*WriterFn)(const void* const*, const uint32_t*, GrFormat, const Coord2u&, unsigned, CArray<uint8_t>*);

struct Writer {
  const wchar_t* ext;
  WriterFn       write;
};

const Writer kWriters[] = {
    {L"atex", ImgAtexWrite}, {L"attx", ImgAttxWrite}, {L"bmp", ImgBmpWrite}, {L"dcx", ImgDcxWrite},
    {L"dds", ImgDdsWrite},   {L"jpg", ImgJpegSave},   {L"pcx", ImgPcxWrite}, {L"psd", ImgPsdWrite},
    {L"raw", ImgRawWrite},   {L"rle", ImgBmpWriteRle}, {L"tga", ImgTgaWrite},
};

// The writer of a name's extension: the part after the last '.' of the
// file-name part, or the whole name when it has none; one leading '.' is
// skipped.
WriterFn FindWriter(const wchar_t* name) {
  // The folder part goes first, so a dot in it cannot pass for an extension: "dir.x/shot.TGA"
  // gives "TGA". A bare "tga" has no extension and is matched whole, which lets callers name just
  // a type.
  const wchar_t* file = PathFindFileName(name);
  const wchar_t* ext  = PathFindExtension(file);
  if (*ext == L'.')
    ++ext;
  else
    ext = *file == L'.' ? file + 1 : file;
  // The comparison ignores case, and a name that matches no entry gives null, which GrImageEncode
  // turns into a refusal.
  for (const Writer& w : kWriters)
    if (!StrCmpI(ext, w.ext))
      return w.write;
  return nullptr;
}

// A name that carries an archive file id is opened by that id; an id of 0 means an ordinary path.
HFile OpenFile(const wchar_t* name, unsigned flags) {
  uint32_t id = ExtractArchiveFileId(name);
  return id ? FileOpenId(id, flags, nullptr) : FileOpenPath(name, flags, nullptr);
}

}  // namespace

// Returns the level table as a plain pointer. Zero levels asks for the full chain, and outBytes,
// if given, receives the summed size of the levels.
void* GrImageAlloc(unsigned pixelFormat, const GrDims& dims, unsigned levels, uint32_t* outBytes) {
  ASSERTMSG(pixelFormat < GR_FORMATS, "format < GR_FORMATS");
  uint32_t* palette = nullptr;
  void**    bits    = ImgMemAlloc(pixelFormat, C(dims), levels, &palette);
  if (outBytes) {
    uint64_t total = 0;
    unsigned n     = levels ? levels : ImgCalcLevelCount(C(dims));
    // Bounded by the chain as well as by the request, so asking for more levels than the sides
    // allow adds nothing to the total.
    for (unsigned l = 0; l < n && l < ImgCalcLevelCount(C(dims)); ++l)
      total += ImgCalcFormatLevelSize(pixelFormat, C(dims), l);
    *outBytes = total > 0xFFFFFFFFu ? 0xFFFFFFFFu : (uint32_t)total;
  }
  return bits;
}

void GrImageFree(void* bits) { FREE(bits); }

unsigned GrImageCalcLevels(const GrDims& dims) { return ImgCalcLevelCount(C(dims)); }

// Each output may be null, but a palette can be asked for only together with the bits, because it
// lives in their allocation and is freed with them. Asking for the palette keeps a paletted
// format; leaving it out gives RGB 888 or ARGB 8888 instead.
bool GrImageDecode(uint32_t byteCount, const void* bytes, void** outBits, uint32_t** outPalette, unsigned* outFormat,
                   GrDims* outDims, unsigned* outLevels) {
  ASSERTMSG(outBits || !outPalette, "bits || !palette");
  // The outputs are reset before anything can fail, so a refusal leaves null pointers, GR_FORMATS
  // and zeros rather than the caller's old values.
  if (outBits)
    *outBits = nullptr;
  if (outPalette)
    *outPalette = nullptr;
  if (outFormat)
    *outFormat = GR_FORMATS;
  if (outDims)
    *outDims = GrDims{0, 0};
  if (outLevels)
    *outLevels = 0;
  if (!byteCount || !bytes)
    return false;

  const Reader* reader = nullptr;
  GrFormat      format = GR_FORMATS;
  Coord2u       dims   = {};
  unsigned      levels = 0;
  // The first probe to accept ends the search. If SaneProbe then rejects its figures the whole
  // call fails; later readers get no turn. TGA has no signature at its start, so it comes after
  // the formats that do.
  for (const Reader& r : kReaders) {
    if (r.probe(bytes, byteCount, &format, &dims, &levels)) {
      reader = &r;
      break;
    }
  }
  if (!reader || !SaneProbe(format, dims, &levels))
    return false;

  const bool paletted = IsPaletted(format);
  void**     bits     = nullptr;
  uint32_t*  palette  = nullptr;
  // A caller that wants only the format still needs a paletted file decoded, because the flattened
  // format depends on the alpha in its palette.
  if (outBits || (outFormat && paletted)) {
    // Room is made for the full chain although the file may hold fewer levels. The spare ones can
    // be filled by GrImageGenerateMips; outLevels tells how many were in the file.
    bits = ImgMemAlloc(format, dims, 0, &palette);
    reader->decode(bytes, byteCount, format, dims, levels, bits, palette);
  }
  if (paletted && !outPalette) {
    GrFormat target = ImgPalHasAlpha(palette) ? GR_FORMAT_ARGB_8888 : GR_FORMAT_RGB_888;
    if (outBits) {
      void** flat = ImgMemAlloc(target, dims, 0, nullptr);
      // Only the levels present in the file are converted; the flat image still has room for the
      // whole chain.
      ImgBltLevels(flat, nullptr, target, nullptr, bits, palette, format, nullptr, dims, levels, 0, nullptr);
      FREE(bits);
      bits    = flat;
      // The palette went with the block just freed, so the pointer must not outlive it.
      palette = nullptr;
    }
    // Set even when no bits were asked for, so a format query and a full decode of the same file
    // agree.
    format = target;
  }
  if (outBits)
    *outBits = bits;
  else
    FREE(bits);
  if (outPalette)
    *outPalette = palette;
  if (outFormat)
    *outFormat = format;
  if (outDims)
    *outDims = GrDims{dims.x, dims.y};
  if (outLevels)
    *outLevels = levels;
  return true;
}

// Reads the whole file and decodes it from memory, so its type is judged by content and its
// extension plays no part.
bool GrImageLoad(const wchar_t* fileName, void** outBits, uint32_t** outPalette, unsigned* outFormat,
                 GrDims* outDims, unsigned* outLevels) {
  ASSERTMSG(fileName, "filename");
  HFile file = OpenFile(fileName, FILE_OPEN_READ);
  if (!file)
    return GrImageDecode(0, nullptr, outBits, outPalette, outFormat, outDims, outLevels);
  uint32_t    n    = 0;
  const void* data = FileReadAll(file, &n);
  bool        ok   = GrImageDecode(n, data, outBits, outPalette, outFormat, outDims, outLevels);
  // The decoded image has its own allocation, so the file buffer can go now; it is given back
  // while its file handle is still open.
  FileFreeBuffer(file, data);
  FileClose(file);
  return ok;
}

// Decodes a cube map into a table of faces, each a level table, so a texel row is reached through
// face, then level. Paletted formats are refused, as there is no output to return a palette in.
bool GrImageDecodeCube(uint32_t byteCount, const void* bytes, void** outBits, unsigned* outFormat, GrDims* outDims,
                       unsigned* outLevels) {
  if (outBits)
    *outBits = nullptr;
  if (outFormat)
    *outFormat = GR_FORMATS;
  if (outDims)
    *outDims = GrDims{0, 0};
  if (outLevels)
    *outLevels = 0;
  if (!byteCount || !bytes)
    return false;
  GrFormat format;
  Coord2u  dims;
  unsigned levels, kind;
  // The order matters: kind, format and sides are read only once the probe has accepted and filled
  // them in.
  if (!ImgDdsProbe(bytes, byteCount, &format, &dims, &levels, &kind) || kind != IMG_DDS_CUBE ||
      !SaneProbe(format, dims, &levels) || IsPaletted(format))
    return false;
  if (outBits) {
    // One block holds the faces and their levels, with room for the full chain, and a single
    // GrImageFree releases it.
    void*** faces = ImgMemAllocCube(format, dims, 0);
    ImgDdsDecodeCube(bytes, byteCount, format, dims, levels, faces);
    *outBits = faces;
  }
  if (outFormat)
    *outFormat = format;
  if (outDims)
    *outDims = GrDims{dims.x, dims.y};
  if (outLevels)
    *outLevels = levels;
  return true;
}

// Passes a container that starts with ATEX to the library's conversion step, with the job pointer
// kept by the caller. Other input returns 0 and leaves both out and job untouched.
int GrImageConvertContainer(uint32_t byteCount, const void* bytes, CArray<uint8_t>* out, void** job) {
  // The length test comes first so that the comparison has its four bytes to read.
  if (byteCount <= 3 || !bytes || memcmp(bytes, "ATEX", 4))
    return 0;
  return ImgAtexConvertStep(byteCount, bytes, out, job);
}

// Writes up to maxLevels levels in the file type the name asks for; 0 means the full chain. The
// image must really hold that many levels.
bool GrImageEncode(CArray<uint8_t>* out, const wchar_t* fileName, const void* bits, const void* palette,
                   unsigned pixelFormat, const GrDims& dims, unsigned maxLevels) {
  ASSERTMSG(out, "fileData");
  ASSERTMSG(palette || !IsPaletted(pixelFormat), "palette || !(ImgFmtClassify(format) & IMG_FMT_PALETTED)");
  ASSERTMSG(fileName, "filename");
  out->SetGrowStep(0x10000);
  // Emptied before the writer is looked up, so an unknown extension leaves no bytes of an earlier
  // image behind.
  out->SetCount(0);
  WriterFn write = FindWriter(fileName);
  if (!write)
    return false;
  unsigned levels = ImgCalcLevelCount(C(dims));
  // For a 4 x 8 image, whose chain is four, a limit of 2 writes two levels, while 0 or 9 writes
  // four.
  if (maxLevels && maxLevels < levels)
    levels = maxLevels;
  return write(static_cast<const void* const*>(bits), static_cast<const uint32_t*>(palette), pixelFormat, C(dims),
               levels, out);
}

bool GrImageSave(CArray<uint8_t>* out, const wchar_t* name, const void* bits, const void* palette,
                 unsigned pixelFormat, const GrDims& dims, unsigned levels) {
  return GrImageEncode(out, name, bits, palette, pixelFormat, dims, levels);
}

bool GrImageSave(const wchar_t* fileName, const void* bits, const void* palette, unsigned pixelFormat,
                 const GrDims& dims, unsigned maxLevels) {
  ASSERTMSG(palette || !IsPaletted(pixelFormat), "palette || !(ImgFmtClassify(format) & IMG_FMT_PALETTED)");
  CArray<uint8_t> data;
  data.SetGrowStep(256);
  if (!GrImageEncode(&data, fileName, bits, palette, pixelFormat, dims, maxLevels))
    return false;
  // Opened for writing only once encoding has succeeded, so an unknown extension or a refused
  // format does not touch a file already there.
  HFile file = FileOpenPath(fileName, FILE_OPEN_WRITE, nullptr);
  if (!file)
    return false;
  bool ok = FileWriteAll(file, data.Ptr(), data.Count());
  FileClose(file);
  return ok;
}

// Converts between two images of the same sides, level by level. Both pointers are level tables,
// and maxLevels of 0 means the full chain, so both must then hold it.
void GrImageBlt(void* destBits, const void* destPalette, unsigned destFormat, const void* sourceBits,
                const void* sourcePalette, unsigned sourceFormat, const GrDims& dims, unsigned maxLevels,
                uint32_t flags) {
  ASSERTMSG(destPalette || !IsPaletted(destFormat), "destPalette || !(ImgFmtClassify(destFormat) & IMG_FMT_PALETTED)");
  ASSERTMSG(sourcePalette || !IsPaletted(sourceFormat),
            "sourcePalette || !(ImgFmtClassify(sourceFormat) & IMG_FMT_PALETTED)");
  unsigned levels = ImgCalcLevelCount(C(dims));
  if (maxLevels && maxLevels < levels)
    levels = maxLevels;
  ImgBltLevels(static_cast<void* const*>(destBits), static_cast<const uint32_t*>(destPalette), destFormat, nullptr,
               static_cast<const void* const*>(sourceBits), static_cast<const uint32_t*>(sourcePalette), sourceFormat,
               nullptr, C(dims), levels, flags, nullptr);
}

// Copies a source rectangle to a position in another image, converting as it goes. destPos borrows
// GrDims for a point: width is x and height is y.
void GrImageBltRect(void* destBits, const void* destPalette, unsigned destFormat, const GrDims& destPos,
                    const GrDims& destDims, const void* sourceBits, const void* sourcePalette, unsigned sourceFormat,
                    const ImgRect& sourceRect, const GrDims& sourceDims, unsigned maxLevels, uint32_t flags) {
  ASSERTMSG(destPalette || !IsPaletted(destFormat), "destPalette || !(ImgFmtClassify(destFormat) & IMG_FMT_PALETTED)");
  ASSERTMSG(sourcePalette || !IsPaletted(sourceFormat),
            "sourcePalette || !(ImgFmtClassify(sourceFormat) & IMG_FMT_PALETTED)");
  Coord2u block = (ImgFmtClassify(destFormat) & IMG_FMT_COMPRESSED) ? Coord2u{4, 4} : Coord2u{1, 1};
  // Or-ing the values tests them together: with 4 x 4 blocks the mask is 3, so 8 and 6 give 14 & 3
  // = 2 and the check fires. Uncompressed targets have a mask of 0 and take any position.
  ASSERTMSG(!((destPos.width | destDims.width) & (block.x - 1)), "!((destPos.x | destDims.x) & (destBlock.x - 1))");
  ASSERTMSG(!((destPos.height | destDims.height) & (block.y - 1)), "!((destPos.y | destDims.y) & (destBlock.y - 1))");
  ASSERTMSG(!((sourceRect.x0 | sourceRect.x1 | sourceDims.width) & (block.x - 1)),
            "!((sourceRect.x0 | sourceRect.x1 | sourceDims.x) & (destBlock.x - 1))");
  ASSERTMSG(!((sourceRect.y0 | sourceRect.y1 | sourceDims.height) & (block.y - 1)),
            "!((sourceRect.y0 | sourceRect.y1 | sourceDims.y) & (destBlock.y - 1))");
  ASSERTMSG(MathIsPow2(destDims.width), "MathIsPow2(destDims.x)");
  ASSERTMSG(MathIsPow2(destDims.height), "MathIsPow2(destDims.y)");
  ASSERTMSG(MathIsPow2(sourceDims.width), "MathIsPow2(sourceDims.x)");
  ASSERTMSG(MathIsPow2(sourceDims.height), "MathIsPow2(sourceDims.y)");
  unsigned levels = ImgCalcLevelCount(C(destDims));
  unsigned s      = ImgCalcLevelCount(C(sourceDims));
  // The shorter chain decides: an 8 x 8 target has four levels and a 4 x 16 source five, so at
  // most four are copied.
  if (s < levels)
    levels = s;
  if (maxLevels && maxLevels < levels)
    levels = maxLevels;
  ImgBlt(static_cast<void* const*>(destBits), static_cast<const uint32_t*>(destPalette), destFormat, C(destPos),
         C(destDims), nullptr, static_cast<const void* const*>(sourceBits),
         static_cast<const uint32_t*>(sourcePalette), sourceFormat, sourceRect, C(sourceDims), nullptr, levels, flags,
         nullptr);
}

// Fills levels from levelsProvided up to levelsWanted, 0 meaning the full chain. The table must
// already have room for them, as GrImageAlloc with 0 levels gives.
void GrImageGenerateMips(void* bits, const void* palette, unsigned format, const GrDims& dims,
                         unsigned levelsProvided, unsigned levelsWanted, float filter) {
  ASSERTMSG(format < GR_FORMATS, "format < GR_FORMATS");
  // At least level 0 must exist, since each new level is scaled from the one above it.
  ASSERTMSG(levelsProvided, "levelsProvided");
  unsigned chain = ImgCalcLevelCount(C(dims));
  if (!levelsWanted || levelsWanted > chain)
    levelsWanted = chain;
  if (levelsProvided >= levelsWanted)
    return;
  void** levels = static_cast<void**>(bits);
  void** work   = levels;
  if (format != GR_FORMAT_ARGB_8888) {
    work = ImgMemAlloc(GR_FORMAT_ARGB_8888, C(dims), levelsWanted, nullptr);
    ImgBltLevels(work, nullptr, GR_FORMAT_ARGB_8888, nullptr, levels, static_cast<const uint32_t*>(palette), format,
                 nullptr, C(dims), levelsProvided, 0, nullptr);
  }
  // Must go upwards, because each pass reads what the pass before it wrote.
  for (unsigned l = levelsProvided; l < levelsWanted; ++l) {
    Coord2u above = {dims.width >> (l - 1), dims.height >> (l - 1)};
    Coord2u here  = {dims.width >> l, dims.height >> l};
    // Shifting can reach 0 on the shorter side: for 8 x 4, level 3 shifts to 1 x 0 and becomes 1 x
    // 1, made from a 2 x 1 level.
    above         = {above.x ? above.x : 1, above.y ? above.y : 1};
    here          = {here.x ? here.x : 1, here.y ? here.y : 1};
    ImgScaleCubic(work[l], here, work[l - 1], above, filter);
  }
  if (work != levels) {
    Coord2u first = {dims.width >> levelsProvided, dims.height >> levelsProvided};
    first         = {first.x ? first.x : 1, first.y ? first.y : 1};
    // Only the new levels are converted back, so the provided ones keep their exact texels. With 8
    // x 4, one level provided and three wanted, both tables start at level 1, sized 4 x 2, for two
    // levels.
    ImgBltLevels(levels + levelsProvided, static_cast<const uint32_t*>(palette), format, nullptr,
                 work + levelsProvided, nullptr, GR_FORMAT_ARGB_8888, nullptr, first, levelsWanted - levelsProvided,
                 0, nullptr);
    FREE(work);
  }
}

// Scales one level to any nonzero size. Formats other than ARGB 8888 are converted on the way in,
// on the way out, or both.
void GrImageScale(void* destBits, const void* destPalette, unsigned destFormat, const GrDims& destDims,
                  const void* sourceBits, const void* sourcePalette, unsigned sourceFormat, const GrDims& sourceDims,
                  float filter) {
  ASSERTMSG(destFormat < GR_FORMATS, "destFormat < GR_FORMATS");
  ASSERTMSG(destDims.width, "destDims.x");
  ASSERTMSG(destDims.height, "destDims.y");
  ASSERTMSG(sourceFormat < GR_FORMATS, "sourceFormat < GR_FORMATS");
  ASSERTMSG(sourceDims.width, "sourceDims.x");
  ASSERTMSG(sourceDims.height, "sourceDims.y");
  // Both are the texels of one level; the conversions take level tables.
  const void* source = sourceBits;
  void**      srcTmp = nullptr;
  void**      dstTmp = nullptr;
  if (sourceFormat != GR_FORMAT_ARGB_8888) {
    const void* table[1] = {sourceBits};
    srcTmp               = ImgMemAlloc(GR_FORMAT_ARGB_8888, C(sourceDims), 1, nullptr);
    ImgBltLevels(srcTmp, nullptr, GR_FORMAT_ARGB_8888, nullptr, table, static_cast<const uint32_t*>(sourcePalette),
                 sourceFormat, nullptr, C(sourceDims), 1, 0, nullptr);
    source = srcTmp[0];
  }
  if (destFormat != GR_FORMAT_ARGB_8888)
    dstTmp = ImgMemAlloc(GR_FORMAT_ARGB_8888, C(destDims), 1, nullptr);
  // With an ARGB 8888 target the scaler writes straight into the caller's texels and no second
  // conversion follows.
  ImgScaleCubic(dstTmp ? dstTmp[0] : destBits, C(destDims), source, C(sourceDims), filter);
  if (dstTmp) {
    void* table[1] = {destBits};
    ImgBltLevels(table, static_cast<const uint32_t*>(destPalette), destFormat, nullptr, dstTmp, nullptr,
                 GR_FORMAT_ARGB_8888, nullptr, C(destDims), 1, 0, nullptr);
    FREE(dstTmp);
  }
  FREE(srcTmp);
}
