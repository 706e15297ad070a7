// SPDX-License-Identifier: MIT
// The entries of the net module (archery_net.so): libcurl's backend and libzip's reading of
// icon bundles, with the libraries they pull in (TLS, compression), loaded at their first use
// through engine/os/Modules.h. The module's engine calls (the log, the settings, the picture
// checks) resolve against the executable. The entries keep to C (engine/os/ModuleAbi.h).
#pragma once

#include <cstddef>

#include "engine/os/ModuleAbi.h"

namespace eng {
inline constexpr const char* kNetModuleFile = "archery_net.so";
} // namespace eng

// makeCurlNetBackend on `settings` (an eng::RunSettings, read for as long as the backend
// lives): ARCHERY_MODULE_OK with *backend (an eng::NetBackend owned by the caller), or
// ARCHERY_MODULE_FAULT with the reason.
ARCHERY_MODULE_ENTRY int archery_make_net_backend(const void* settings, void** backend, char* error, size_t errorSize);
// AssetBundle::unpack of the zip archive data[0, size) into `library` (an eng::PictureLibrary):
// ARCHERY_MODULE_OK with *bundle (an eng::AssetBundle owned by the caller), ARCHERY_MODULE_FAILED
// (not a bundle it can read, already logged) or ARCHERY_MODULE_FAULT, with the reason.
ARCHERY_MODULE_ENTRY int archery_unpack_bundle(const char* data, size_t size, void* library, void** bundle, char* error,
                                               size_t errorSize);
