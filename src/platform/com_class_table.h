#pragma once

// The class table of the component runtime, for tests only. It starts with
// the DOM document class; tests revoke or replace it to see how the program
// copes with a machine that lacks it, or with a failing DOM.

#include "platform/com_runtime.h"

using ClassFactory = HRESULT (*)(const IID& iid, void** object);
void RegisterComClass(const CLSID& clsid, ClassFactory factory);
ClassFactory RevokeComClass(const CLSID& clsid);
