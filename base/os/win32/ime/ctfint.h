#pragma once
// The text-services client's COM objects, shared by its sources and tests.

#include <windows.h>
#include <ole2.h>
#include <msctf.h>
#include <olectl.h>
#include <textstor.h>

#include <cstdint>

#include "base/os/ime.h"

#ifndef TF_TMAE_UIELEMENTENABLEDONLY
#define TF_TMAE_UIELEMENTENABLEDONLY 0x4
#endif
#ifndef TF_INVALID_UIELEMENTID
#define TF_INVALID_UIELEMENTID ((DWORD)-1)
#endif
#ifndef TF_CLUF_PAGEINDEX
#define TF_CLUF_PAGEINDEX 0x8
#endif

// User-interface elements the system headers of this tool chain lack.
struct TsfCandidateListElement : public ITfUIElement {
  virtual HRESULT STDMETHODCALLTYPE GetUpdatedFlags(DWORD* flags) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDocumentMgr(ITfDocumentMgr** manager) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetCount(UINT* count) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetSelection(UINT* index) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetString(UINT index, BSTR* text) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetPageIndex(UINT* index, UINT size, UINT* pageCount) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetPageIndex(UINT* index, UINT pageCount) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetCurrentPage(UINT* page) = 0;
};
struct TsfCandidateListBehavior : public TsfCandidateListElement {
  virtual HRESULT STDMETHODCALLTYPE SetSelection(UINT index) = 0;
  virtual HRESULT STDMETHODCALLTYPE Finalize() = 0;
  virtual HRESULT STDMETHODCALLTYPE Abort() = 0;
};
struct TsfReadingElement : public ITfUIElement {
  virtual HRESULT STDMETHODCALLTYPE GetUpdatedFlags(DWORD* flags) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetContext(ITfContext** context) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetString(BSTR* text) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetMaxReadingStringLength(UINT* length) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetErrorIndex(UINT* index) = 0;
  virtual HRESULT STDMETHODCALLTYPE IsVerticalOrderPreferred(BOOL* vertical) = 0;
};

extern const GUID TSF_IID_CANDIDATE_LIST_ELEMENT;   // {EA1EA138-19DF-11D7-A6D2-00065B84435C}
extern const GUID TSF_IID_CANDIDATE_LIST_BEHAVIOR;  // {85FAD185-58CE-497A-9460-355366B64B9A}
extern const GUID TSF_IID_READING_ELEMENT;          // {EA1EA139-19DF-11D7-A6D2-00065B84435C}
extern const GUID TSF_COMPARTMENT_KOREAN_CONVERSION;  // {91656349-4BA9-4143-A1AE-7FBC20B631BC}

// Reference count starting at 1; the object is deleted at 0.
#define TSF_REFCOUNT                                              \
  ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; } \
  ULONG STDMETHODCALLTYPE Release() override {                    \
    const ULONG n = --m_refs;                                     \
    if (!n)                                                       \
      delete this;                                                \
    return n;                                                     \
  }                                                               \
  ULONG m_refs = 1;

// Watches compartments; the callback gets the changed compartment's GUID.
class TsfCompartmentWatcher : public ITfCompartmentEventSink {
 public:
  typedef void (*Callback)(void* value, REFGUID compartment);
  TsfCompartmentWatcher(Callback callback, void* value);
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  TSF_REFCOUNT
  HRESULT STDMETHODCALLTYPE OnChange(REFGUID compartment) override;
  // Adds a compartment of the manager to the list (not yet advised).
  HRESULT Watch(ITfCompartmentMgr* manager, REFGUID compartment);
  void AdviseAll();
  void UnadviseAll();
  uint32_t Count() const { return m_count; }

 private:
  virtual ~TsfCompartmentWatcher();
  struct Entry {
    GUID guid;
    ITfCompartment* compartment;
    DWORD cookie;  // TF_INVALID_COOKIE when not advised
  };
  Callback m_callback;
  void* m_value;
  Entry* m_entries = nullptr;
  uint32_t m_count = 0;
  uint32_t m_capacity = 0;
};

// Reads a compartment value: open when it is VT_I4 equal to `openValue`
// (any nonzero value when openValue is 0). Any other type reads as closed.
bool TsfCompartmentIsOpen(ITfCompartment* compartment, bool korean);

// The plain text of a range as CF_UNICODETEXT in global memory.
IDataObject* TsfCreateTextDataObject(const uint16_t* chars, uint32_t count);

// The text store of a window (reference count 1). The framework calls its
// ITextStoreACP methods; tests do the same.
ITextStoreACP* TsfCreateTextStore(HWND window);
