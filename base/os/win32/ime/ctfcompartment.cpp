// Compartment watcher of the text-services client: the open/close and the
// Korean conversion-mode compartments tell whether input goes through the
// input method.

#include "base/os/win32/ime/ctfint.h"
#include "base/rtl/mem.h"

// Collects text-services compartments and passes their change events to a callback. Watch only
// stores a compartment; events start once AdviseAll has subscribed this object as sink, and
// UnadviseAll stops them. The entry array links these steps: each entry's cookie tells whether a
// subscription is held. OnChange hands on just the compartment's GUID, so the current value has to
// be read separately, as TsfCompartmentIsOpen does.
const GUID TSF_COMPARTMENT_KOREAN_CONVERSION = {
    0x91656349, 0x4BA9, 0x4143, {0xA1, 0xAE, 0x7F, 0xBC, 0x20, 0xB6, 0x31, 0xBC}};

TsfCompartmentWatcher::TsfCompartmentWatcher(Callback callback, void* value)
    : m_callback(callback), m_value(value) {}

TsfCompartmentWatcher::~TsfCompartmentWatcher() {
  // Unsubscribing goes through the compartment pointers, so it must come before their release.
  UnadviseAll();
  for (uint32_t i = 0; i < m_count; ++i)
    m_entries[i].compartment->Release();
  FREE(m_entries);
}

HRESULT STDMETHODCALLTYPE TsfCompartmentWatcher::QueryInterface(REFIID iid, void** object) {
  if (!object)
    return E_INVALIDARG;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_ITfCompartmentEventSink)) {
    *object = static_cast<ITfCompartmentEventSink*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

HRESULT STDMETHODCALLTYPE TsfCompartmentWatcher::OnChange(REFGUID compartment) {
  if (m_callback)
    m_callback(m_value, compartment);
  return S_OK;
}

HRESULT TsfCompartmentWatcher::Watch(ITfCompartmentMgr* manager, REFGUID compartment) {
  ITfCompartment* object = nullptr;
  const HRESULT hr = manager->GetCompartment(compartment, &object);
  // A success code with a null object becomes E_FAIL, so no null pointer is stored.
  if (FAILED(hr) || !object)
    return FAILED(hr) ? hr : E_FAIL;
  // With 10 of 10 slots used, capacity becomes 20. Growth may move the array, so an Entry
  // reference must not be held across Watch.
  if (m_count == m_capacity) {
    m_capacity += 10;
    m_entries = static_cast<Entry*>(REALLOC(m_entries, m_capacity * sizeof(Entry)));
  }
  // The entry takes over the reference from GetCompartment; the destructor releases it.
  m_entries[m_count++] = {compartment, object, TF_INVALID_COOKIE};
  return S_OK;
}

void TsfCompartmentWatcher::AdviseAll() {
  for (uint32_t i = 0; i < m_count; ++i) {
    Entry& e = m_entries[i];
    // Skipping subscribed entries lets AdviseAll run again after further Watch calls without
    // subscribing twice.
    if (e.cookie != TF_INVALID_COOKIE)
      continue;
    ITfSource* source = nullptr;
    if (SUCCEEDED(e.compartment->QueryInterface(IID_ITfSource, reinterpret_cast<void**>(&source))) && source) {
      DWORD cookie = TF_INVALID_COOKIE;
      if (SUCCEEDED(source->AdviseSink(IID_ITfCompartmentEventSink, static_cast<ITfCompartmentEventSink*>(this),
                                       &cookie)))
        e.cookie = cookie;
      source->Release();
    }
  }
}

void TsfCompartmentWatcher::UnadviseAll() {
  for (uint32_t i = 0; i < m_count; ++i) {
    Entry& e = m_entries[i];
    if (e.cookie == TF_INVALID_COOKIE)
      continue;
    ITfSource* source = nullptr;
    if (SUCCEEDED(e.compartment->QueryInterface(IID_ITfSource, reinterpret_cast<void**>(&source))) && source) {
      source->UnadviseSink(e.cookie);
      source->Release();
    }
    // Resetting the cookie lets a later AdviseAll subscribe this entry again.
    e.cookie = TF_INVALID_COOKIE;
  }
}

bool TsfCompartmentIsOpen(ITfCompartment* compartment, bool korean) {
  if (!compartment)
    return false;
  VARIANT value;
  VariantInit(&value);
  if (FAILED(compartment->GetValue(&value)))
    return false;
  // Systems differ: Wine leaves an unset compartment VT_EMPTY. Only a
  // 32-bit integer says anything; everything else reads as closed.
  bool open = false;
  // A value of 3 reads as open normally, but as closed when korean is set, where only 1 counts.
  if (value.vt == VT_I4)
    open = korean ? value.lVal == 1 : value.lVal != 0;
  VariantClear(&value);
  return open;
}
