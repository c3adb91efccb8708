/*
 * Checks the Direct3D 9 buffer layer from format codes up to drawn pixels. The format tests
 * compare codes and vertex declarations with hand-written tables, and the allocator tests read the
 * buffers and lists directly after allocating, retiring and ending frames. The depth sort is
 * compared with a simple reference sort, and the geoset tests go through IDxBufferGetGeoset, one
 * of them drawing the result and reading the frame back. Tests that need a device take it and its
 * context from the window fixture. One test replaces the global g_dxCallbacks and must put it back
 * before it ends.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "engine/gr/dx9/dxbuffer.h"
#include "engine/gr/dx9/testing/dxwindow.h"
#include "engine/gr/grgeoset.h"

using namespace IDx9;

namespace {

// The allocator is looked up on each call because a device reset clears the context's allocator,
// which would leave a stored pointer stale.
struct DxBufferFixture : DxWindowFixture {
  DxBufferAllocator* A() { return IDxBufferGetAllocator(context); }
};

// Reads a declaration back from Direct3D, so the tests compare what the device was given.
// GetDeclaration counts the end marker too, hence the extra slot in the array and the n - 1 below.
// When no declaration can be made the result is empty, which the caller's size check reports.
std::vector<D3DVERTEXELEMENT9> Elements(CDxContext* context, uint32_t code) {
  IDirect3DVertexDeclaration9* decl = IDxFvfCreateDeclaration(context, code);
  std::vector<D3DVERTEXELEMENT9> out(MAXD3DDECLLENGTH + 1);
  UINT                           n = (UINT)out.size();
  if (decl) {
    decl->GetDeclaration(out.data(), &n);
    decl->Release();
  } else {
    n = 0;
  }
  out.resize(n ? n - 1 : 0);  // without the end marker
  return out;
}

}  // namespace

TEST(DxFvf, CodesFromVertexFormats) {
  // Bits are translated, not copied. 0x105 becomes D3DFVF_XYZ (0x2), D3DFVF_NORMAL (0x10) and
  // D3DFVF_TEX1 (0x100), together 0x112. Texture sets are one bit each on the left but a count on
  // the right, so the two sets in 0x307 turn 0x300 into 0x200.
  struct Case {
    uint32_t gr, code;
  } cases[] = {{0x105, 0x112}, {0x307, 0x8216}, {0x341, 0x40202}, {0x343, 0x48206}, {0x1, 0x2}, {0x139, 0x30142}};
  for (const Case& c : cases)
    EXPECT_EQ(IDxFvfFromGr(c.gr), c.code) << std::hex << c.gr;
}

TEST_F(DxBufferFixture, DeclarationsFollowTheVertexLayout) {
  struct Expect {
    BYTE type, usage, index;
    WORD offset;
  };
  auto check = [&](uint32_t gr, std::vector<Expect> want) {
    std::vector<D3DVERTEXELEMENT9> got = Elements(context, IDxFvfFromGr(gr));
    // The size is asserted first so that got[i] stays in range. A failed assert leaves only this
    // lambda, and the later layouts are still checked.
    ASSERT_EQ(got.size(), want.size()) << std::hex << gr;
    for (size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(got[i].Offset, want[i].offset) << std::hex << gr << " element " << i;
      EXPECT_EQ(got[i].Type, want[i].type) << std::hex << gr << " element " << i;
      EXPECT_EQ(got[i].Usage, want[i].usage) << std::hex << gr << " element " << i;
      EXPECT_EQ(got[i].UsageIndex, want[i].index) << std::hex << gr << " element " << i;
    }
  };
  const BYTE F3 = D3DDECLTYPE_FLOAT3, F2 = D3DDECLTYPE_FLOAT2, C = D3DDECLTYPE_D3DCOLOR;
  // Offsets are running sums of the element sizes: 12 bytes for FLOAT3, 4 for D3DCOLOR and 8 for
  // FLOAT2. The three packed vectors therefore start at 12, 16 and 20, and the texture sets at 24
  // and 32.
  check(0x341, {{F3, D3DDECLUSAGE_POSITION, 0, 0},
                {C, D3DDECLUSAGE_NORMAL, 0, 12},
                {C, D3DDECLUSAGE_TANGENT, 0, 16},
                {C, D3DDECLUSAGE_BINORMAL, 0, 20},
                {F2, D3DDECLUSAGE_TEXCOORD, 0, 24},
                {F2, D3DDECLUSAGE_TEXCOORD, 1, 32}});
  // The group index takes 4 bytes right after the position, which moves the elements behind it up
  // by 4 compared with 0x341. The third texture set then lands at 44.
  check(0x743, {{F3, D3DDECLUSAGE_POSITION, 0, 0},
                {C, D3DDECLUSAGE_BLENDINDICES, 0, 12},
                {C, D3DDECLUSAGE_NORMAL, 0, 16},
                {C, D3DDECLUSAGE_TANGENT, 0, 20},
                {C, D3DDECLUSAGE_BINORMAL, 0, 24},
                {F2, D3DDECLUSAGE_TEXCOORD, 0, 28},
                {F2, D3DDECLUSAGE_TEXCOORD, 1, 36},
                {F2, D3DDECLUSAGE_TEXCOORD, 2, 44}});
  // The colour sits before the tangent, where the vertices hold it.
  check(0x39, {{F3, D3DDECLUSAGE_POSITION, 0, 0},
               {C, D3DDECLUSAGE_COLOR, 0, 12},
               {F3, D3DDECLUSAGE_TANGENT, 0, 16},
               {F3, D3DDECLUSAGE_BINORMAL, 0, 28}});
  // Fixed-function codes go to SetFVF; the others are built once.
  IDxSetVertexFormat(context, IDxFvfFromGr(0x105));
  // Still 0 although the checks above made three declarations: those came straight from
  // IDxFvfCreateDeclaration and were released by the caller, so they are not among the context's
  // stored ones.
  EXPECT_EQ(IDxFvfDeclarationCount(context), 0u);
  IDxSetVertexFormat(context, IDxFvfFromGr(0x341));
  IDxSetVertexFormat(context, IDxFvfFromGr(0x341));
  EXPECT_EQ(IDxFvfDeclarationCount(context), 1u);
  IDxSetVertexFormat(context, IDxFvfFromGr(0x343));
  EXPECT_EQ(IDxFvfDeclarationCount(context), 2u);
}

TEST_F(DxBufferFixture, SharedAndDedicatedPlacement) {
  DxBufferAllocator* a = A();
  // 87,381 elements of 2 bytes are 174,762 bytes, exactly BUFFER_DEDICATED_MIN. The limit itself
  // already earns a dedicated buffer, made to the exact size, while one byte less, below, goes
  // into a shared buffer of 262,144 bytes.
  DxBufferAlloc*     big = a->Alloc(context, KIND_VERTEX, 2, 174762 / 2, false);
  ASSERT_TRUE(big);
  EXPECT_EQ(big->buffer->size, 174762u);
  EXPECT_EQ(a->m_dedicated[KIND_VERTEX].Head(), big->buffer);
  DxBufferAlloc* small = a->Alloc(context, KIND_VERTEX, 1, 174761, false);
  ASSERT_TRUE(small);
  EXPECT_EQ(small->buffer->size, (uint32_t)BUFFER_SHARED_SIZE);
  EXPECT_EQ(a->m_shared[KIND_VERTEX].Head(), small->buffer);

  // Padding up to the stride: 100 bytes of fill, stride 24, offset 120.
  DxBufferAlloc* first = a->Alloc(context, KIND_INDEX, 4, 25, false);
  DxBufferAlloc* next  = a->Alloc(context, KIND_INDEX, 24, 2, false);
  ASSERT_TRUE(first && next);
  EXPECT_EQ(next->buffer, first->buffer);
  EXPECT_EQ(next->offset, 120u);
  // The reserved size is 20 bytes of padding (100 to 120) plus 2 * 24 bytes of data. Because the
  // offset is a multiple of the stride, it can be given to a draw as a whole element index, 120 /
  // 24 = 5.
  EXPECT_EQ(next->size, 68u);
  uint32_t start, count;
  DxBufferAllocGetRange(next, &start, &count);
  EXPECT_EQ(start, 5u);
  EXPECT_EQ(count, 2u);
  // Static and dynamic allocations never share a buffer.
  DxBufferAlloc* dynamic = a->Alloc(context, KIND_INDEX, 2, 3, true);
  ASSERT_TRUE(dynamic);
  EXPECT_NE(dynamic->buffer, first->buffer);
  // Counts beyond 64 MiB (or 32 bits) are refused.
  EXPECT_FALSE(a->Alloc(context, KIND_VERTEX, 24, 0x0AAAAAAB, false));
  // A returned dedicated allocation takes its buffer with it.
  unsigned buffers = 0;
  for (DxBuffer* b = a->m_buffers.Head(); b; b = a->m_buffers.Next(b))
    ++buffers;
  // The count is taken after the end of the frame, by which time a retired allocation has been
  // returned. The shared buffers still hold live allocations and stay, so exactly one buffer
  // disappears.
  a->Retire(big);
  IDxBufferEndFrame(context);
  unsigned after = 0;
  for (DxBuffer* b = a->m_buffers.Head(); b; b = a->m_buffers.Next(b))
    ++after;
  EXPECT_EQ(after, buffers - 1);
  EXPECT_TRUE(a->m_dedicated[KIND_VERTEX].IsEmpty());
}

TEST_F(DxBufferFixture, MostlyDeadBuffersEmptyAndIdleOnesGo) {
  DxBufferAllocator*          a = A();
  std::vector<DxBufferAlloc*> allocs;
  for (int i = 0; i < 8; ++i)  // 8 x 26,208 bytes: 80 % of 256 KB
    allocs.push_back(a->Alloc(context, KIND_VERTEX, 4, 6552, false));
  DxBuffer* buffer = allocs[0]->buffer;
  for (DxBufferAlloc* x : allocs)
    ASSERT_EQ(x->buffer, buffer);
  // Two of the eight allocations stay live, 52,416 of 262,144 bytes.
  for (int i = 0; i < 6; ++i)
    a->Retire(allocs[i]);
  IDxBufferEndFrame(context);
  EXPECT_EQ(buffer->fill, 0u);  // 20 % live: emptied
  // Emptying a buffer also takes it from allocations nobody retired. Their records stay readable
  // with no buffer, which is how an owner learns that it must build its data again.
  EXPECT_FALSE(allocs[6]->buffer);
  EXPECT_FALSE(allocs[7]->buffer);

  // The emptied buffer is kept and filled again from the start.
  DxBufferAlloc* kept = a->Alloc(context, KIND_VERTEX, 4, 10, false);
  EXPECT_EQ(kept->buffer, buffer);
  EXPECT_EQ(kept->offset, 0u);
  // Holding a live allocation does not count as use. The buffer survives 600 frame ends after its
  // last use and goes at the 601st, taking the buffer from kept as well.
  for (int f = 0; f < 600; ++f)
    IDxBufferEndFrame(context);
  ASSERT_TRUE(kept->buffer);  // 600 idle frames are allowed
  IDxBufferEndFrame(context);
  EXPECT_FALSE(kept->buffer);
  EXPECT_TRUE(a->m_buffers.IsEmpty());
}

// The depth sort against a brute-force ordering of the same keys, with ties,
// a trailing partial triangle and an order that degrades plain quicksorts.
TEST(DxBufferSort, MatchesBruteForce) {
  // The fixed seed gives the same sequence on each run, so a failure can be repeated.
  std::mt19937 rng(7104);
  for (uint32_t mode : {DX_SORT_NEAREST, DX_SORT_AVERAGE, DX_SORT_FARTHEST}) {
    for (int round = 0; round < 4; ++round) {
      // Round 3 has a single vertex, which makes all 400 triangles identical and all keys equal.
      // Round 2 adds two indices that form no whole triangle.
      uint32_t              vertices = round == 3 ? 1 : 50;
      std::vector<float>    distances(vertices);
      for (float& d : distances)
        d = (float)(rng() % 20);  // many equal keys
      uint32_t              count = 3 * 400 + (round == 2 ? 2 : 0);
      std::vector<uint16_t> indices(count);
      for (uint16_t& i : indices)
        i = (uint16_t)(rng() % vertices);
      std::vector<uint16_t> sorted = indices;
      IDxSortTriangles(sorted.data(), count, distances.data(), mode);
      struct Tri {
        float    key;
        uint16_t i[3];
      };
      std::vector<Tri> brute;
      // With 1,202 indices the last triangle starts at 1,197, and indices 1,200 and 1,201 are left
      // for the tail check below.
      for (uint32_t t = 0; t + 3 <= count; t += 3) {
        float a = distances[indices[t]], b = distances[indices[t + 1]], c = distances[indices[t + 2]];
        // The average mode compares sums, since dividing each by 3 would not change the order. The
        // distances are whole numbers from 0 to 19, so the sums are exact in a float and equal
        // keys really compare equal.
        float key = mode == DX_SORT_NEAREST ? std::min({a, b, c}) : mode == DX_SORT_FARTHEST ? std::max({a, b, c}) : a + b + c;
        brute.push_back(Tri{key, {indices[t], indices[t + 1], indices[t + 2]}});
      }
      // Ties are settled by the indices, so only identical triangles compare equal. The expected
      // result is therefore unique and does not depend on whether the tested sort is stable.
      std::stable_sort(brute.begin(), brute.end(), [](const Tri& x, const Tri& y) {
        if (x.key != y.key)
          return x.key > y.key;
        return std::lexicographical_compare(x.i, x.i + 3, y.i, y.i + 3);
      });
      for (size_t t = 0; t < brute.size(); ++t)
        ASSERT_EQ(memcmp(&sorted[3 * t], brute[t].i, 6), 0) << "mode " << mode << " round " << round << " tri " << t;
      for (uint32_t t = brute.size() * 3; t < count; ++t)
        EXPECT_EQ(sorted[t], indices[t]);
    }
  }
  // Sorting moves whole triangles. The corners inside one keep their order, which keeps its
  // winding.
  uint16_t one[3] = {2, 1, 0};
  float    d[3]   = {0, 1, 2};
  IDxSortTriangles(one, 3, d, DX_SORT_AVERAGE);
  EXPECT_EQ(one[0], 2);
}

// A grouped geoset whose highest group reaches the bone limit is skinned on
// the processor: its triangles land where the group matrices put them.
TEST_F(DxBufferFixture, ProcessorSkinnedGeosetDrawsWhereItsGroupsArePlaced) {
  // Both groups hold the same triangle around the centre, so only the group matrices can separate
  // them in the image.
  struct V {
    float    p[3];
    uint32_t g;
  } v[6] = {{{-0.1f, -0.1f, 0.5f}, 0}, {{0, 0.1f, 0.5f}, 0}, {{0.1f, -0.1f, 0.5f}, 0},
            {{-0.1f, -0.1f, 0.5f}, 1}, {{0, 0.1f, 0.5f}, 1}, {{0.1f, -0.1f, 0.5f}, 1}};
  uint16_t  tri[6] = {0, 1, 2, 3, 4, 5};
  HGrGeoset g      = GrGeosetCreateGrouped(6, GR_FVF_POSITION | GR_FVF_GROUP, v, 6, tri, 2, nullptr, 0, nullptr, 0);
  ASSERT_TRUE(g);
  // Group 0 to the upper left quarter, group 1 to the lower right.
  GrMatrix m[2] = {{{{1, 0, 0, -0.5f}, {0, 1, 0, 0.5f}, {0, 0, 1, 0}}, 0},
                   {{{1, 0, 0, 0.5f}, {0, 1, 0, -0.5f}, {0, 0, 1, 0}}, 0}};
  uint32_t       id = IGrGeosetGet(g)->m_id, world, fvf, indexCount;
  DxBufferAlloc *vb, *ib;
  // The highest group is 1, which fits a limit of 2 bones. The vertices stay unskinned and keep
  // their group index, so worldSpace comes back zero.
  DxGeosetDraw   hardware = {id, 0, 0, 2, m, 2, nullptr};
  ASSERT_TRUE(IDxBufferGetGeoset(context, hardware, &world, &fvf, &vb, &ib, &indexCount));
  EXPECT_FALSE(world);
  EXPECT_EQ(fvf, IDxFvfFromGr(0x3));
  // The limit of 1 is what sends the same geoset to the processor: group 1 is no longer below it.
  DxGeosetDraw cpu = {id, 0, 0, 1, m, 2, nullptr};
  // Releasing the geoset's id returns its vertices and indices.
  DdiCmdReleaseId release{sizeof(release), DDI_CMD_RELEASE_ID, DDI_ID_GEOSET, id};
  EXPECT_EQ(DDI_OK, DdiSubmit(GrDeviceGetDefaultId(), sizeof(release), &release));
  DxBufferAllocator* allocator = IDxBufferGetAllocator(context);
  EXPECT_FALSE(allocator->m_geosetVertices[id].vertex);
  EXPECT_FALSE(allocator->m_geosetIndices[id].index);
  ASSERT_TRUE(IDxBufferGetGeoset(context, cpu, &world, &fvf, &vb, &ib, &indexCount));
  // The group matrices are already applied to these vertices, so the format has no group left and
  // the draw must not transform them by the model again.
  EXPECT_TRUE(world);
  EXPECT_EQ(fvf, (uint32_t)D3DFVF_XYZ);
  EXPECT_EQ(indexCount, 6u);

  GrDeviceClear(device, DDI_CLEAR_COLOR | DDI_CLEAR_DEPTH, 0xFF000000);
  ASSERT_TRUE(GrDeviceFlush(device));
  IDirect3DDevice9* d = context->device;
  // The skinned positions serve directly as clip coordinates, so the image shows only what the
  // group matrices did.
  D3DMATRIX         identity{};
  identity._11 = identity._22 = identity._33 = identity._44 = 1;
  for (D3DTRANSFORMSTATETYPE t : {D3DTS_WORLD, D3DTS_VIEW, D3DTS_PROJECTION})
    d->SetTransform(t, &identity);
  d->SetRenderState(D3DRS_LIGHTING, FALSE);
  d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  d->SetRenderState(D3DRS_ZENABLE, FALSE);
  // The vertices carry no colour, so the constant texture factor paints them white against the
  // black clear.
  d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
  d->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFFFFFFF);
  ASSERT_EQ(IDxDeviceBeginScene(context), DDI_OK);
  IDxSetVertexFormat(context, fvf);
  IDxBufferSelectVertices(context, vb);
  IDxBufferSelectIndices(context, ib);
  uint32_t first, count, firstIndex, indices;
  DxBufferAllocGetRange(vb, &first, &count);
  DxBufferAllocGetRange(ib, &firstIndex, &indices);
  EXPECT_EQ(count, 6u);
  // The indices count from the geoset's own first vertex, while its data starts at first within
  // the buffer. The base vertex argument adds that difference, and firstIndex does the same for
  // the index buffer.
  ASSERT_TRUE(SUCCEEDED(d->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, (INT)first, 0, count, firstIndex, indices / 3)));
  std::vector<uint32_t> image(640 * 480);
  GrDeviceReadFrame(device, GR_FORMAT_ARGB_8888, GrDims{640, 480}, image.data());
  GrDeviceEndFrame(device);
  // Clip y points up and image rows run down, hence 1 - y. The point (-0.5, 0.47) becomes column
  // 160, row 127. The mask drops alpha.
  auto at = [&](float x, float y) {  // clip space to the pixel's colour
    uint32_t px = (uint32_t)((x + 1) * 320), py = (uint32_t)((1 - y) * 240);
    return image[py * 640 + px] & 0xFFFFFF;
  };
  EXPECT_EQ(at(-0.5f, 0.47f), 0xFFFFFFu);  // group 0's triangle
  EXPECT_EQ(at(0.5f, -0.53f), 0xFFFFFFu);  // group 1's triangle
  EXPECT_EQ(at(0, 0), 0u);                 // where the unskinned vertices lay
  // This point pairs group 1's x with group 0's y, so it would light up if the two translations
  // were mixed.
  EXPECT_EQ(at(0.5f, 0.47f), 0u);
  HandleClose(g);
}

// The highest group of any vertex decides processor skinning, wherever it
// lies, and a geoset skinned here without a transform record for each of its
// groups is refused (nothing drawn, nothing stored) rather than read past the
// records. The geoset comes straight through the callbacks, groups falling.
TEST_F(DxBufferFixture, ProcessorSkinningLooksAtEveryGroupAndRefusesMissingTransforms) {
  struct V {
    float    p[3];
    uint32_t g;
  };
  // The last three vertices are in group 0, so looking at only the final vertex would miss group
  // 1. The arrays are static because lambdas without captures, as the callback pointers need, can
  // still reach them.
  static const V        v[6]   = {{{0, 0, 0}, 1}, {{1, 0, 0}, 1}, {{0, 1, 0}, 1},
                                  {{0, 0, 0}, 0}, {{1, 0, 0}, 0}, {{0, 1, 0}, 0}};
  static const uint16_t tri[6] = {0, 1, 2, 3, 4, 5};
  const DdiCallbacks    saved  = g_dxCallbacks;
  g_dxCallbacks.geosetGetIndices = [](uint32_t, uint32_t* count, const uint16_t** indices, uint32_t* active) {
    *count   = 6;
    *indices = tri;
    *active  = 6;
  };
  g_dxCallbacks.geosetGetVertices = [](uint32_t, uint32_t* count, const void** vertices, uint32_t* fvf) {
    *count    = 6;
    *vertices = v;
    *fvf      = GR_FVF_POSITION | GR_FVF_GROUP;
  };
  g_dxCallbacks.idMarkKnown = [](uint32_t, uint32_t, uint32_t) {};
  GrMatrix m[2] = {{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}, 0}, {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}, 0}};
  const uint32_t id = 900;
  struct Case {
    const char*     name;
    uint32_t        maxBones;
    const GrMatrix* transforms;
    uint32_t        transformCount;
    bool            drawn, world;
  } cases[] = {
      {"group 1 fits a palette of 2", 2, m, 2, true, false},
      {"group 1 of the first vertex is past a palette of 1", 1, m, 2, true, true},
      {"skinned here without transform records", 1, nullptr, 0, false, false},
      {"skinned here with one record for two groups", 1, m, 1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DxGeosetDraw   draw = {id, 0, 0, c.maxBones, c.transforms, c.transformCount, nullptr};
    // 7 is neither answer, so a call that leaves world unset cannot pass by accident.
    uint32_t       world = 7, fvf = 0, indexCount = 0;
    DxBufferAlloc *vb = nullptr, *ib = nullptr;
    EXPECT_EQ(IDxBufferGetGeoset(context, draw, &world, &fvf, &vb, &ib, &indexCount), c.drawn);
    if (c.drawn) {
      EXPECT_EQ(world, c.world ? 1u : 0u);
      EXPECT_EQ(fvf, c.world ? (uint32_t)D3DFVF_XYZ : IDxFvfFromGr(0x3));
    }
    // Only the palette-skinned build is kept; release it for the next case.
    DxBufferAllocator* allocator = IDxBufferGetAllocator(context);
    // A processor-skinned build holds for one set of transforms only, so it is drawn but not
    // stored under the geoset's id. Refused draws store nothing either.
    EXPECT_EQ(allocator->m_geosetVertices[id].vertex != nullptr, c.drawn && !c.world);
    IDxBufferReleaseGeosetVertices(context, id);
    IDxBufferReleaseGeosetIndices(context, id);
  }
  g_dxCallbacks = saved;
}

// A reset takes every buffer; a geoset stored before it is rebuilt.
TEST_F(DxBufferFixture, GeosetsRebuildAfterAReset) {
  float     v[9]   = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  uint16_t  tri[3] = {0, 1, 2};
  HGrGeoset g      = GrGeosetCreate(3, GR_FVF_POSITION, v, 3, tri, 0);
  uint32_t  id = IGrGeosetGet(g)->m_id, world, fvf, indexCount;
  DxBufferAlloc *vb, *ib, *vb2, *ib2;
  // Without groups no transforms are needed, so a null pointer and a count of 0 are accepted here.
  DxGeosetDraw draw = {id, 0, 0, 16, nullptr, 0, nullptr};
  ASSERT_TRUE(IDxBufferGetGeoset(context, draw, &world, &fvf, &vb, &ib, &indexCount));
  ASSERT_TRUE(IDxBufferGetGeoset(context, draw, &world, &fvf, &vb2, &ib2, &indexCount));
  EXPECT_EQ(vb2, vb);  // stored
  EXPECT_EQ(ib2, ib);
  ASSERT_TRUE(context->bufferAllocator);
  // The second reset is tried only when the forced one does not return DDI_OK.
  ASSERT_TRUE(IDxDeviceForceReset(context) == DDI_OK || IDxDeviceReset(context));
  // The allocations fetched above go with the allocator, so their pointers must not be followed
  // any more. The next call overwrites vb and ib.
  EXPECT_FALSE(context->bufferAllocator);
  ASSERT_TRUE(IDxBufferGetGeoset(context, draw, &world, &fvf, &vb, &ib, &indexCount));
  EXPECT_TRUE(vb->buffer && ib->buffer);
  EXPECT_EQ(indexCount, 3u);
  // A depth-sorted draw builds a per-frame index list each time.
  GrPlane plane = {0, 0, 1, 0};
  // The triangle order depends on the view plane, so it cannot be stored with the geoset. The
  // vertices are shared with the unsorted draw, and the stored index list is left alone.
  DxGeosetDraw sorted = {id, 0, DX_SORT_FARTHEST, 16, nullptr, 0, &plane};
  ASSERT_TRUE(IDxBufferGetGeoset(context, sorted, &world, &fvf, &vb2, &ib2, &indexCount));
  EXPECT_EQ(vb2, vb);
  EXPECT_NE(ib2, ib);
  HandleClose(g);
}
