#pragma once

// A stand-in for the component runtime: reference-counted objects reached
// through interfaces, one class table, and the error exception that the
// callers of a failing interface see.

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/types.h"

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000E);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057);
constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110);
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154);
constexpr HRESULT CO_E_NOTINITIALIZED = static_cast<HRESULT>(0x800401F0);

constexpr bool Failed(HRESULT hr) { return hr < 0; }

constexpr DWORD CLSCTX_INPROC_SERVER = 1;
constexpr DWORD CLSCTX_INPROC_HANDLER = 2;
constexpr DWORD CLSCTX_LOCAL_SERVER = 4;

struct GUID {
  std::uint32_t data1;
  std::uint16_t data2;
  std::uint16_t data3;
  std::uint8_t data4[8];
};
using IID = GUID;
using CLSID = GUID;

inline bool operator==(const GUID& a, const GUID& b) {
  return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}
inline bool operator!=(const GUID& a, const GUID& b) { return !(a == b); }

class IUnknown {
 public:
  static constexpr IID iid = {0x00000000, 0x0000, 0x0000, {0xc0, 0, 0, 0, 0, 0, 0, 0x46}};

  virtual HRESULT QueryInterface(const IID& requested, void** object) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  ~IUnknown() = default;
};

// Raised where an interface call fails; carries the failure code and the
// identifier of the interface whose call failed.
class _com_error {
 public:
  explicit _com_error(HRESULT code, const IID& source = IUnknown::iid)
      : code_(code), source_(source) {}
  HRESULT Error() const { return code_; }
  const IID& Source() const { return source_; }

 private:
  HRESULT code_;
  IID source_;
};

inline void ThrowIfFailed(HRESULT hr, const IID& source) {
  if (Failed(hr)) throw _com_error(hr, source);
}

// Text handed out by interfaces. It converts to a C string, as callers of the
// DOM service cast it, and to std::string; == compares the text.
class _bstr_t {
 public:
  _bstr_t() = default;
  explicit _bstr_t(std::string text) : text_(std::move(text)) {}

  operator const char*() const { return text_.c_str(); }  // NOLINT: used as a C string
  operator std::string() const& { return text_; }         // NOLINT
  operator std::string() && { return std::move(text_); }  // NOLINT
  std::size_t length() const { return text_.size(); }

  friend bool operator==(const _bstr_t& a, const _bstr_t& b) { return a.text_ == b.text_; }
  friend bool operator==(const _bstr_t& a, const char* b) { return a.text_ == b; }
  friend bool operator!=(const _bstr_t& a, const char* b) { return a.text_ != b; }

 private:
  std::string text_;
};

HRESULT CoInitialize(void* reserved);
void CoUninitialize();
HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, DWORD context, const IID& iid,
                         void** object);
HRESULT OleRun(IUnknown* object);

// Objects alive right now; every one must be gone before the runtime stops.
long LiveComObjects();

namespace com_detail {
std::atomic<long>& LiveObjectCount();
}

// Base of every object of the stand-in: reference counting and the live
// object count. Both are atomic, since the DOM is free-threaded: objects may
// be made, shared and released on any thread.
template <class Interface>
class ComObject : public Interface {
 public:
  ComObject() { com_detail::LiveObjectCount().fetch_add(1, std::memory_order_relaxed); }
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;

  ULONG AddRef() override { return references_.fetch_add(1, std::memory_order_relaxed) + 1; }
  ULONG Release() override {
    const ULONG left = references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete this;
    return left;
  }

 protected:
  virtual ~ComObject() { com_detail::LiveObjectCount().fetch_sub(1, std::memory_order_relaxed); }

  // The end of every QueryInterface: hands out this object when the
  // requested interface is one it `offers`.
  HRESULT Answer(bool offers, void** object) {
    if (!object) return E_POINTER;
    if (!offers) {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    *object = static_cast<Interface*>(this);
    return S_OK;
  }

 private:
  std::atomic<ULONG> references_{1};
};

// Owning, reference-counted handle to an interface. Using an empty handle
// through -> raises _com_error with E_POINTER.
template <class Interface>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(std::nullptr_t) {}  // NOLINT: mirrors assignment from NULL
  ComPtr(const ComPtr& other) : raw_(other.raw_) {
    if (raw_) raw_->AddRef();
  }
  ComPtr(ComPtr&& other) noexcept : raw_(std::exchange(other.raw_, nullptr)) {}
  // A handle to another interface of the same object, or empty when the
  // object lacks this one: IXMLDOMElementPtr element = node;
  template <class Other, class = std::enable_if_t<!std::is_same_v<Other, Interface>>>
  ComPtr(const ComPtr<Other>& other)  // NOLINT: converts implicitly, as callers expect
      : ComPtr(QueryFrom(other.Get())) {}
  ~ComPtr() { Reset(); }

  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(raw_, other.raw_);
    return *this;
  }
  ComPtr& operator=(std::nullptr_t) {
    Reset();
    return *this;
  }

  // Takes over a reference that the caller already owns.
  static ComPtr Adopt(Interface* raw) {
    ComPtr handle;
    handle.raw_ = raw;
    return handle;
  }

  // Asks any object for this handle's interface; empty when it has none.
  template <class Other>
  static ComPtr QueryFrom(Other* object) {
    void* found = nullptr;
    if (object && !Failed(object->QueryInterface(Interface::iid, &found)))
      return Adopt(static_cast<Interface*>(found));
    return ComPtr();
  }

  Interface* operator->() const {
    if (!raw_) throw _com_error(E_POINTER);
    return raw_;
  }
  Interface* Get() const { return raw_; }
  explicit operator bool() const { return raw_ != nullptr; }
  bool operator==(std::nullptr_t) const { return raw_ == nullptr; }
  bool operator!=(std::nullptr_t) const { return raw_ != nullptr; }

  void Reset() {
    if (raw_) std::exchange(raw_, nullptr)->Release();
  }

 private:
  Interface* raw_ = nullptr;
};
