// SPDX-License-Identifier: MIT
// The entries of the desktop module (archery_desktop.so): sd-bus, for the desktop's
// notifications, launcher badge, systemd user timer and push messages, loaded at the first
// connection through engine/os/Modules.h. Its log lines and the push layer's queue are the
// executable's. The entries keep to C (engine/os/ModuleAbi.h).
#pragma once

#include <cstddef>

#include "engine/os/ModuleAbi.h"

namespace sdk {
inline constexpr const char* kDesktopModuleFile = "archery_desktop.so";
} // namespace sdk

// connectSdBus on address[0, addressSize) (empty: the user's session bus): ARCHERY_MODULE_OK with
// *bus (an sdk::DesktopBus owned by the caller, which says itself when it could not connect), or
// ARCHERY_MODULE_FAULT with the reason.
ARCHERY_MODULE_ENTRY int archery_connect_desktop_bus(const char* address, size_t addressSize, void** bus, char* error,
                                                     size_t errorSize);
// push::makeSdBusBackend on the fields of push::DesktopOptions, each text with its length:
// ARCHERY_MODULE_OK with *backend (an sdk::push::Backend owned by the caller), or
// ARCHERY_MODULE_FAULT with the reason.
ARCHERY_MODULE_ENTRY int archery_make_push_backend(const char* busAddress, size_t busAddressSize,
                                                   const char* serviceName, size_t serviceNameSize,
                                                   const char* description, size_t descriptionSize,
                                                   const char* dataDirectory, size_t dataDirectorySize, void** backend,
                                                   char* error, size_t errorSize);
