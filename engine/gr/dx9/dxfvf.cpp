// Vertex declarations: the graphics layer's vertex format as an extended
// Direct3D FVF code, given to the device as an FVF code or, for tangents,
// bitangents and packed tangent frames, as a declaration built once per code.
#include "base/rtl/err.h"
#include "engine/gr/dx9/dxint.h"
#include "engine/gr/gr.h"

namespace {

// Translates the graphics layer's vertex format bits into an extended FVF code and makes the
// device use it. IDxFvfFromGr does the translation; IDxSetVertexFormat passes a plain code to
// SetFVF and looks up any other in a cache hung on the context, building the declaration on first
// need. The cache owns one reference per declaration until IDxFvfReleaseDeclarations drops them.
struct DeclEntry {
  uint32_t                     code;
  IDirect3DVertexDeclaration9* decl;
};

// The context's cache: one declaration per extended code.
struct DeclCache {
  CArray<DeclEntry> entries{8};
};

struct MapRow {
  uint32_t gr, d3d;
};
// The order matters, because matched bits are removed as the table is walked. Were plain position
// first, it would take the position bit and leave GR_FVF_GROUP unmatched, tripping the final
// assertion.
constexpr MapRow kMap[] = {
    {GR_FVF_POSITION | GR_FVF_GROUP, D3DFVF_XYZB1 | D3DFVF_LASTBETA_D3DCOLOR},
    {GR_FVF_POSITION, D3DFVF_XYZ},
    {GR_FVF_NORMAL, D3DFVF_NORMAL},
    {GR_FVF_TANGENT, DX_FVF_TANGENT},
    {GR_FVF_BITANGENT, DX_FVF_BITANGENT},
    {GR_FVF_DIFFUSE, D3DFVF_DIFFUSE},
    {GR_FVF_TANGENT_FRAME, DX_FVF_TANGENT_FRAME},
};

// Appends one element at the running offset and moves the offset on; bytes must be the size of the
// given type, or later elements are misplaced.
void Add(CArray<D3DVERTEXELEMENT9>* out, WORD* offset, BYTE type, BYTE usage, BYTE index, WORD bytes) {
  *out->New() = D3DVERTEXELEMENT9{0, *offset, type, D3DDECLMETHOD_DEFAULT, usage, index};
  *offset     = (WORD)(*offset + bytes);
}

}  // namespace

uint32_t IDxFvfFromGr(uint32_t grfvf) {
  // A packed frame carries its own normal, tangent and bitangent, so the separate ones may not be
  // present too.
  if (grfvf & GR_FVF_TANGENT_FRAME)
    ASSERTMSG(!(grfvf & (GR_FVF_NORMAL | GR_FVF_TANGENT | GR_FVF_BITANGENT)),
              "!(grfvf & (GR_FVF_NORMAL | GR_FVF_TANGENT | GR_FVF_BITANGENT))");
  uint32_t result = 0;
  // The number of texture sets goes where Direct3D keeps it, from bit 8: two sets give 0x200.
  if (grfvf & 0xFF00) {
    result = GR_FVF_TEXCOORD_COUNT(grfvf) << 8;
    grfvf &= ~0xFF00u;
  }
  for (const MapRow& row : kMap)
    if ((grfvf & row.gr) == row.gr) {
      result |= row.d3d;
      grfvf &= ~row.gr;
    }
  // Any bit still set has no counterpart in the table.
  ASSERTMSG(!grfvf, "currFlag");
  return result;
}

// Returns a declaration that the caller must release, or null when the device refuses it.
// Position, normal, tangent and one texture set land at offsets 0, 12, 24 and 36.
IDirect3DVertexDeclaration9* IDxFvfCreateDeclaration(CDxContext* context, uint32_t fvf) {
  // The order of the graphics layer's vertices: position, blend index,
  // normal, colour, tangent, bitangent, packed frame, texture sets.
  CArray<D3DVERTEXELEMENT9> elements(16);
  WORD                      offset = 0;
  Add(&elements, &offset, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0, 12);
  // The position bits form one numeric field, so they are compared whole rather than tested
  // singly. The single blend weight is read as four index bytes.
  if ((fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZB1)
    Add(&elements, &offset, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_BLENDINDICES, 0, 4);
  if (fvf & D3DFVF_NORMAL)
    Add(&elements, &offset, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0, 12);
  if (fvf & D3DFVF_DIFFUSE)
    Add(&elements, &offset, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0, 4);
  if (fvf & DX_FVF_TANGENT)
    Add(&elements, &offset, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_TANGENT, 0, 12);
  if (fvf & DX_FVF_BITANGENT)
    Add(&elements, &offset, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_BINORMAL, 0, 12);
  // Three packed vectors of 4 bytes each, 12 bytes where unpacked ones take 36.
  if (fvf & DX_FVF_TANGENT_FRAME) {
    Add(&elements, &offset, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_NORMAL, 0, 4);
    Add(&elements, &offset, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_TANGENT, 0, 4);
    Add(&elements, &offset, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_BINORMAL, 0, 4);
  }
  // Each set is two floats; the extended codes reuse the bits that would hold other sizes.
  for (uint32_t i = 0; i < ((fvf >> 8) & 0xF); ++i)
    Add(&elements, &offset, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, (BYTE)i, 8);
  *elements.New() = D3DVERTEXELEMENT9{0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0};
  IDirect3DVertexDeclaration9* decl = nullptr;
  if (FAILED(context->device->CreateVertexDeclaration(elements.Ptr(), &decl)))
    return nullptr;
  return decl;
}

void IDxSetVertexFormat(CDxContext* context, uint32_t fvf) {
  if (!(fvf & (DX_FVF_TANGENT | DX_FVF_BITANGENT | DX_FVF_TANGENT_FRAME))) {
    DX_CHECK(context->device->SetFVF(fvf));
    return;
  }
  ASSERTMSG(!(fvf & DX_FVF_TANGENT_FRAME) || !(fvf & (D3DFVF_NORMAL | DX_FVF_TANGENT | DX_FVF_BITANGENT)),
            "!(fvf & D3DFVF_TANGENT_FRAME) || !(fvf & (D3DFVF_NORMAL | D3DFVF_TANGENT | D3DFVF_BITANGENT))");
  if (!context->declarations)
    context->declarations = new DeclCache;
  DeclCache*  cache = static_cast<DeclCache*>(context->declarations);
  DeclEntry*  entry = nullptr;
  // A code appears at most once, since an entry is added only after this search finds none.
  for (DeclEntry& e : cache->entries)
    if (e.code == fvf)
      entry = &e;
  if (!entry) {
    IDirect3DVertexDeclaration9* decl = IDxFvfCreateDeclaration(context, fvf);
    if (!decl)
      return;  // refused: the device keeps its format; a later call tries again
    entry  = cache->entries.New();
    *entry = DeclEntry{fvf, decl};
  }
  DX_CHECK(context->device->SetVertexDeclaration(entry->decl));
}

unsigned IDxFvfDeclarationCount(const CDxContext* context) {
  return context->declarations ? static_cast<DeclCache*>(context->declarations)->entries.Count() : 0;
}

// Clears the pointer as well, so a second call does nothing and the next extended format starts a
// new cache.
void IDxFvfReleaseDeclarations(CDxContext* context) {
  DeclCache* cache = static_cast<DeclCache*>(context->declarations);
  if (!cache)
    return;
  for (DeclEntry& e : cache->entries)
    e.decl->Release();
  delete cache;
  context->declarations = nullptr;
}
