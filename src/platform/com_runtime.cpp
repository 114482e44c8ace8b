/*
 * Keeps the runtime's state: a start count per thread, and a live-object count and class table
 * shared by the process. CoCreateInstance needs a started thread, then hands the request to the
 * matching table entry's factory.
 */
#include "platform/com_runtime.h"

#include <cassert>

#include "platform/com_class_table.h"
#include "platform/xml_dom.h"

namespace {

// Like the component runtime, started and stopped per thread.
thread_local int g_initializeCount = 0;

}  // namespace

namespace com_detail {
std::atomic<long>& LiveObjectCount() {
  // A function-local static is built on first use, so it is ready even for objects made during
  // static initialisation.
  static std::atomic<long> count{0};
  return count;
}

std::vector<ClassEntry>& ClassTable() {
  static std::vector<ClassEntry> table = {
      {CLSID_FreeThreadedDOMDocument40, CreateFreeThreadedDomDocument}};
  return table;
}
}  // namespace com_detail

long LiveComObjects() { return com_detail::LiveObjectCount().load(std::memory_order_relaxed); }

// S_FALSE is a success too: that call also raised the count and needs its own CoUninitialize.
HRESULT CoInitialize(void* /*reserved*/) { return ++g_initializeCount == 1 ? S_OK : S_FALSE; }

void CoUninitialize() {
  if (g_initializeCount == 0) return;
  --g_initializeCount;
  assert((g_initializeCount > 0 || LiveComObjects() == 0) &&
         "every DOM handle must be released before the runtime stops");
}

HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, DWORD context, const IID& iid,
                         void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (g_initializeCount == 0) return CO_E_NOTINITIALIZED;
  if (outer) return CLASS_E_NOAGGREGATION;
  // Only the in-process bit matters: context 5 passes, 4 is refused.
  if ((context & CLSCTX_INPROC_SERVER) == 0) return REGDB_E_CLASSNOTREG;
  for (const com_detail::ClassEntry& entry : com_detail::ClassTable()) {
    if (entry.clsid == clsid) return entry.factory(iid, object);
  }
  return REGDB_E_CLASSNOTREG;
}

// Every object of the stand-in runs in process, so it is running once made.
HRESULT OleRun(IUnknown* object) { return object ? S_OK : E_INVALIDARG; }
