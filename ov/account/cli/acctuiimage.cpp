// Model pictures for the user interface (see acctuiimage.h).
#include "ov/account/cli/acctuiimage.h"

#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "base/rtl/math.h"
#include "base/services/riff.h"
#include "engine/model/model.h"

namespace {

// The stand-in of an image that does not decode: the model layer's white
// placeholder, modifiable like the textures of models.
constexpr uint32_t kPlaceholderFlags = GR_TEXTURE_ENABLE_MODIFICATION;

// Textures are made of sides of powers of two from 4 up; a decoded image of
// other sides cannot become one.
bool TextureSides(const GrDims& dims) {
  return dims.width >= 4 && dims.height >= 4 && dims.width <= IMG_MAX_SIDE && dims.height <= IMG_MAX_SIDE &&
         MathIsPow2(dims.width) && MathIsPow2(dims.height);
}

uint32_t Le32(const uint8_t* p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

HGrTexture LoadLoose(const wchar_t* path, uint32_t flags) {
  HFile file = FileOpenPath(path, FILE_OPEN_READ, nullptr);
  if (!file) {
    LogMsg(2, "UiImage: unable to open '%S'", path);
    return nullptr;
  }
  uint32_t    bytes   = 0;
  const void* data    = FileReadAll(file, &bytes);
  HGrTexture  texture = nullptr;
  if (data) {
    texture = AccountUiImageFromModelFile(data, bytes, flags);
    if (!texture)
      LogMsg(2, "UiImage: '%S' has no usable image", path);
    FileFreeBuffer(file, data);
  }
  FileClose(file);
  return texture;
}

}  // namespace

bool AccountUiImageReadHeader(const uint8_t* chunk, size_t bytes, AccountUiImageHeader* header) {
  if (!chunk || bytes < ACCOUNT_UI_IMAGE_HEADER_BYTES)
    return false;
  header->version = Le32(chunk);
  header->unused  = Le32(chunk + 4);
  header->count   = Le32(chunk + 8);
  header->offset  = Le32(chunk + 12);
  return header->version == 1 && header->count == 1 && header->offset >= ACCOUNT_UI_IMAGE_HEADER_BYTES &&
         header->offset <= bytes;
}

HGrTexture AccountUiImageFromModelFile(const void* data, size_t bytes, uint32_t flags) {
  if (!data || !bytes)
    return nullptr;
  const unsigned type = RiffGetType(bytes, data);
  if (type != 2 && type != 5)
    return nullptr;
  HRiff riff = RiffOpen(RIFF_CREATE_BORROW, bytes, data);
  if (!riff)
    return nullptr;
  size_t               size    = 0;
  const uint8_t*       chunk   = RiffChunkLock(riff, ACCOUNT_UI_IMAGE_CHUNK, &size);
  HGrTexture           texture = nullptr;
  AccountUiImageHeader header;
  if (AccountUiImageReadHeader(chunk, size, &header)) {
    void*    bits   = nullptr;
    unsigned format = 0, levels = 0;
    GrDims   dims   = {0, 0};
    // The chunk lies inside the file, whose size FileReadAll gives in 32 bits.
    const bool decoded = GrImageDecode((uint32_t)(size - header.offset), chunk + header.offset, &bits, nullptr,
                                       &format, &dims, &levels);
    if (decoded && TextureSides(dims)) {
      texture = GrTextureCreate(bits, format, dims, levels, flags | GR_TEXTURE_TRANSFER_OWNERSHIP);
    } else {
      if (decoded) {
        LogMsg(2, "UiImage: image of %u x %u is no texture size", dims.width, dims.height);
        GrImageFree(bits);
      } else {
        LogMsg(2, "UiImage: the image chunk holds no image that decodes");
      }
      texture = MdlTexWhite(kPlaceholderFlags);
    }
  } else if (chunk) {
    LogMsg(2, "UiImage: image chunk refused (size %u)", (unsigned)size);
  }
  if (chunk)
    RiffChunkUnlock(riff, ACCOUNT_UI_IMAGE_CHUNK);
  HandleClose(riff);
  return texture;
}

void LoadUiTextureImages(const wchar_t* fileName, HGrTexture* image, uint32_t imageFlags, HGrTexture* second,
                         uint32_t secondFlags) {
  if (image)
    *image = nullptr;
  if (second)
    *second = nullptr;
  if (!fileName || !*fileName)
    return;
  if (const uint32_t fileId = ExtractArchiveFileId(fileName)) {
    // Stream 1 missing: the model layer writes the images from the stored file.
    if (!FileExists(nullptr, fileId, ACCOUNT_UI_IMAGE_STREAM) && !IMdlDecompUnpackUiImpostor(fileId))
      return;
    wchar_t name[4];
    if (image) {
      FileIdStreamToName(fileId, ACCOUNT_UI_IMAGE_STREAM, name);
      if (FileExistsName(nullptr, name))
        *image = GrTextureLoad(name, imageFlags);
    }
    if (second) {
      FileIdStreamToName(fileId, ACCOUNT_UI_IMAGE_SECOND, name);
      if (FileExistsName(nullptr, name))
        *second = GrTextureLoad(name, secondFlags);
    }
    return;
  }
  // A loose file has no second image: it is not even opened for one.
  if (image)
    *image = LoadLoose(fileName, imageFlags);
}
