#pragma once
// The model effects table ("AMET" file): for a key (an instance's id word,
// or the fixed keys 1 and 2) the extra texture layers of plain materials and
// the replacement material files of binary materials. Every offset in the
// file is self-relative (the value at position p points to p + value).
//
// The file comes from the archive and is untrusted: Load checks the whole
// table (every offset, count, string end, index into the colour, texture and
// constant lists, and the order of keys and dictionary) before anything is
// looked up; a table that fails stays empty. After a successful Load every
// accessor reads inside the bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t AMET_MAGIC   = 0x54454D41;  // "AMET"
constexpr uint32_t AMET_VERSION = 1;

// Texture kinds of a plain effect layer and of a binary effect.
enum : uint32_t { AMET_TEX_COLOR = 0, AMET_TEX_TABLE = 1, AMET_TEX_NONE = 2, AMET_TEX_OWN = 2 };
// Parameter kinds of a binary effect.
enum : uint32_t { AMET_PARAM_MODEL_CONSTANT = 3, AMET_PARAM_ANIMATED = 4 };

struct AmetLayer {
  uint32_t stageOp, texKind, texIndex, stageFlags;
  int32_t  texIndexWord;
};
struct AmetPlain {
  uint32_t               flags = 0;  // bit 0 keep the opaque set, bit 1 projection matrix
  std::vector<AmetLayer> layers;
};
struct AmetParam {
  uint32_t nameIndex, kind, value;
};
struct AmetBinary {
  bool                   present = false;  // a material file is named
  uint32_t               fileId = 0;       // id form
  std::string            path;             // path form, relative to the art root
  std::vector<uint32_t>  texKinds, texIndices;
  std::vector<AmetParam> params;
};

class AmetTable {
 public:
  // Takes the file's bytes. False, with the table empty and *why set, when
  // the magic, version or any part of the table is wrong.
  bool Load(std::vector<uint8_t> bytes, const char** why);
  void Clear();
  bool Empty() const { return m_bytes.empty(); }
  bool IdForm() const { return m_idForm; }

  uint32_t KeyCount() const { return m_keyCount; }
  uint32_t Key(uint32_t index) const;
  // The index of the key (bisection), or -1.
  int      FindKey(uint32_t key) const;
  AmetPlain Plain(uint32_t keyIndex) const;
  // Rewrites the stage operations and stage flags of every plain layer in
  // place (the material records' code conversions).
  void     ConvertPlainLayers(uint32_t (*stageOp)(uint32_t), uint32_t (*stageFlags)(uint32_t));

  uint32_t BinaryCount() const { return m_binaryCount; }
  // The dictionary index of a material file (bisection), or -1.
  int      FindBinaryId(uint32_t fileId) const;
  int      FindBinaryPath(const std::string& lowerPath) const;
  AmetBinary Binary(uint32_t keyIndex, uint32_t dictIndex) const;

  uint32_t    TextureCount() const { return m_texCount; }
  uint32_t    TextureId(uint32_t index) const;          // id form
  std::string TexturePath(uint32_t index) const;        // path form
  uint32_t    ColorCount() const { return m_colorCount; }
  uint32_t    Color(uint32_t index) const;
  std::string ConstantName(uint32_t nameIndex) const;
  void        ConstantValue(uint32_t index, float out[4]) const;

 private:
  uint32_t Word(size_t at) const;
  size_t   Target(size_t at) const;  // the position a checked offset at `at` points to
  bool     Check(const char** why);

  std::vector<uint8_t> m_bytes;
  bool     m_idForm = false;
  uint32_t m_keyCount = 0, m_binaryCount = 0, m_texCount = 0, m_colorCount = 0, m_nameCount = 0;
  size_t   m_keys = 0, m_plain = 0, m_dict = 0, m_binLists = 0, m_names = 0, m_textures = 0, m_colors = 0,
         m_values = 0;
};

// Bytes of the effects file header its readers rely on.
constexpr size_t AMET_HEADER_BYTES = 68;

// Reads the effects file (an archive file name or a path) and appends its
// bytes to *buffer. True when the buffer then starts with a sound header
// (all 68 bytes present, magic, version 1, the offset at byte 8 inside the
// buffer), with *data the buffer's start; false otherwise with *data null.
bool AmetLoad(const wchar_t* fileName, std::vector<uint8_t>* buffer, const uint8_t** data);
