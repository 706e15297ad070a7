// SPDX-License-Identifier: MIT
// The net module's entries (NetModule.h).
#include "engine/net/NetModule.h"

#include <string>
#include <string_view>

#include "engine/net/Net.h"
#include "engine/store/AssetBundle.h"

ARCHERY_MODULE_ENTRY int archery_make_net_backend(const void* settings, void** backend, char* error, size_t errorSize) {
    return eng::guardModuleEntry(error, errorSize, [&] {
        *backend =
            eng::handOut<eng::NetBackend>(eng::makeCurlNetBackend(*static_cast<const eng::RunSettings*>(settings)));
        return ARCHERY_MODULE_OK;
    });
}

ARCHERY_MODULE_ENTRY int archery_unpack_bundle(const char* data, size_t size, void* library, void** bundle, char* error,
                                               size_t errorSize) {
    return eng::guardModuleEntry(error, errorSize, [&] {
        std::string why;
        auto unpacked =
            eng::AssetBundle::unpack(std::string_view(data, size), &why, *static_cast<eng::PictureLibrary*>(library));
        if (!unpacked) {
            eng::writeModuleError(why, error, errorSize);
            return ARCHERY_MODULE_FAILED;
        }
        *bundle = eng::handOut<eng::AssetBundle>(std::move(unpacked));
        return ARCHERY_MODULE_OK;
    });
}
