// SPDX-License-Identifier: MIT
// The handshake of a module (ModuleAbi.h): built into each module file, and into no object
// library, so a test that links a module's objects in has none of its own.
#include "engine/os/ModuleAbi.h"

#ifndef ARCHERY_MODULE_BUILD
#error "ARCHERY_MODULE_BUILD names the build (CMakeLists.txt, archery_module_handshake)"
#endif

ARCHERY_MODULE_ENTRY int archery_module_abi(void) { return ARCHERY_MODULE_ABI; }

ARCHERY_MODULE_ENTRY const char* archery_module_build(void) { return ARCHERY_MODULE_BUILD; }
