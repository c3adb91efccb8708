// The text data object of the text store: one format, CF_UNICODETEXT in
// global memory.

#include <cstring>

#include "base/os/win32/ime/ctfint.h"

namespace {

// Holds a private copy of a run of UTF-16 text and hands out further copies of it on request. The
// constructor fills the copy, GetData allocates a block for the caller and lets GetDataHere fill
// it, and GetDataHere also serves callers that bring their own block. The stored bytes stay as
// they are until the last Release deletes the object, so no call order is needed between requests.
class TsfTextDataObject : public IDataObject {
 public:
  TsfTextDataObject(const uint16_t* chars, uint32_t count) {
    // Counts the terminating zero too: two characters give (2 + 1) * 2 = 6 bytes. The cast widens
    // the count before the addition.
    m_bytes = ((size_t)count + 1) * 2;
    // Fixed memory's handle is also its address, so the copy is used without GlobalLock.
    m_text = GlobalAlloc(GMEM_FIXED, m_bytes);
    if (!m_text) {
      m_bytes = 0;
      return;
    }
    uint16_t* text = static_cast<uint16_t*>(m_text);
    if (count)
      std::memcpy(text, chars, (size_t)count * 2);
    text[count] = 0;
  }
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (!object)
      return E_INVALIDARG;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDataObject)) {
      *object = static_cast<IDataObject*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  TSF_REFCOUNT

  HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
    if (!format || !medium || format->cfFormat != CF_UNICODETEXT)
      return E_INVALIDARG;
    // After a failed constructor m_bytes is 0; the block is then two zero bytes, which read as an
    // empty string.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_SHARE, m_bytes ? m_bytes : 2);
    if (!memory)
      return E_OUTOFMEMORY;
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = memory;
    // With no release object, the receiver's ReleaseStgMedium frees the block itself.
    medium->pUnkForRelease = nullptr;
    const HRESULT hr = GetDataHere(format, medium);
    if (FAILED(hr)) {
      GlobalFree(memory);
      medium->hGlobal = nullptr;
    }
    return hr;
  }
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC* format, STGMEDIUM* medium) override {
    if (!format || !medium || format->cfFormat != CF_UNICODETEXT)
      return DV_E_CLIPFORMAT;
    if (!(medium->tymed & TYMED_HGLOBAL))
      return DV_E_TYMED;
    void* to = GlobalLock(medium->hGlobal);
    if (!to)
      return E_FAIL;
    HRESULT hr = S_OK;
    // A block larger than the text is accepted. A smaller one is left unwritten, but still reaches
    // the unlock below.
    if (GlobalSize(medium->hGlobal) < m_bytes)
      hr = STG_E_MEDIUMFULL;
    else if (m_bytes)
      std::memcpy(to, m_text, m_bytes);
    GlobalUnlock(medium->hGlobal);
    return hr;
  }
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
    if (!format || !(format->dwAspect & DVASPECT_CONTENT))
      return DV_E_DVASPECT;
    return format->cfFormat == CF_UNICODETEXT && (format->tymed & TYMED_HGLOBAL) ? S_OK : DV_E_TYMED;
  }
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
    if (out)
      out->ptd = nullptr;
    return DATA_S_SAMEFORMATETC;
  }
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }

 private:
  virtual ~TsfTextDataObject() {
    if (m_text)
      GlobalFree(m_text);
  }
  HGLOBAL m_text = nullptr;
  size_t m_bytes = 0;
};

}  // namespace

IDataObject* TsfCreateTextDataObject(const uint16_t* chars, uint32_t count) {
  return new TsfTextDataObject(chars, count);
}
