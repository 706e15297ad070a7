// SPDX-License-Identifier: MIT
// The desktop module's entries (DesktopModule.h).
#include "sdk/DesktopModule.h"

#include <string>
#include <utility>

#include "sdk/DesktopBus.h"
#include "sdk/PushBackend.h"

// Carries requests across the module's C boundary: the entries rebuild C++ strings from pointer
// and length, make the sd-bus connection or push backend from them, and hand the object out as a
// void pointer the caller then owns. Both bodies run inside guardModuleEntry, which is given the
// caller's error buffer.
ARCHERY_MODULE_ENTRY int archery_connect_desktop_bus(const char* address, size_t addressSize, void** bus, char* error,
                                                     size_t errorSize) {
    return eng::guardModuleEntry(error, errorSize, [&] {
        *bus = eng::handOut<sdk::DesktopBus>(sdk::connectSdBus(std::string(address, addressSize)));
        return ARCHERY_MODULE_OK;
    });
}

ARCHERY_MODULE_ENTRY int archery_make_push_backend(const char* busAddress, size_t busAddressSize,
                                                   const char* serviceName, size_t serviceNameSize,
                                                   const char* description, size_t descriptionSize,
                                                   const char* dataDirectory, size_t dataDirectorySize, void** backend,
                                                   char* error, size_t errorSize) {
    return eng::guardModuleEntry(error, errorSize, [&] {
        // The fields are filled by position, so this order must follow the declaration of
        // DesktopOptions; two swapped texts would still compile. Each string copies its bytes, so
        // the options do not depend on the caller's buffers.
        sdk::push::DesktopOptions options{
            std::string(busAddress, busAddressSize), std::string(serviceName, serviceNameSize),
            std::string(description, descriptionSize), std::string(dataDirectory, dataDirectorySize)};
        *backend = eng::handOut<sdk::push::Backend>(sdk::push::makeSdBusBackend(std::move(options)));
        return ARCHERY_MODULE_OK;
    });
}
