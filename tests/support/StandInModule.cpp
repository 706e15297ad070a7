// SPDX-License-Identifier: MIT
// A stand-in for one of the game's modules, built several ways by tests/CMakeLists.txt: with the
// handshake of another version (ARCHERY_MODULE_ABI_OVERRIDE) or of another build
// (ARCHERY_MODULE_BUILD), or without one (no engine/os/ModuleAbi.cpp). It holds the entries the
// game looks up in its real modules, and each ends the process: a stand-in refused at its
// handshake has none of them called. With the handshake of this build it is a module that may be
// opened, and archery_test_throw shows what its entries' guard makes of what a body throws.
#include <cstdlib>
#include <stdexcept>

#include "engine/os/ModuleAbi.h"

// What archery_test_throw does.
enum { kReturnOk = 0, kThrowRuntimeError = 1, kThrowInt = 2 };

ARCHERY_MODULE_ENTRY int archery_test_throw(int what, char* error, size_t errorSize) {
    return eng::guardModuleEntry(error, errorSize, [&] {
        if (what == kThrowRuntimeError) throw std::runtime_error("thrown inside the module");
        if (what == kThrowInt) throw 7;
        return ARCHERY_MODULE_OK;
    });
}

// The entries of the media and net modules, as a game run from a folder holding this file
// under their names would look them up.
ARCHERY_MODULE_ENTRY int archery_make_canvas(int, int, const char*, size_t, void**, char*, size_t) { std::abort(); }
ARCHERY_MODULE_ENTRY int archery_run_window(const void*, int*, char*, size_t) { std::abort(); }
ARCHERY_MODULE_ENTRY int archery_check_picture(int, const char*, size_t, int*, int*, int, void*, char*, size_t) {
    std::abort();
}
ARCHERY_MODULE_ENTRY int archery_make_net_backend(const void*, void**, char*, size_t) { std::abort(); }
ARCHERY_MODULE_ENTRY int archery_unpack_bundle(const char*, size_t, void*, void**, char*, size_t) { std::abort(); }
