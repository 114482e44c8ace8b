#pragma once

// The class table of the component runtime. It starts with the DOM document
// class; tests revoke or replace it to see how the program copes with a
// machine that lacks it, or with a failing DOM. The mutators live in the
// test library tessaform_class_table, out of the installed runtime.

#include <vector>

#include "platform/com_runtime.h"

using ClassFactory = HRESULT (*)(const IID& iid, void** object);

namespace com_detail {
struct ClassEntry {
  CLSID clsid;
  ClassFactory factory;
};
std::vector<ClassEntry>& ClassTable();
}  // namespace com_detail

void RegisterComClass(const CLSID& clsid, ClassFactory factory);
ClassFactory RevokeComClass(const CLSID& clsid);
