// The net module's entries (NetModule.h).
#include "engine/net/NetModule.h"

#include "engine/net/Net.h"
#include "engine/os/Modules.h"
#include "engine/store/AssetBundle.h"

ARCHERY_MODULE_ENTRY eng::NetBackend* archery_make_net_backend(const eng::BuildSettings* settings) {
    // release() gives up the smart pointer, so a plain pointer crosses the C entry; settings is
    // dereferenced and must not be null.
    return eng::makeCurlNetBackend(*settings).release();
}

ARCHERY_MODULE_ENTRY eng::AssetBundle* archery_unpack_bundle(std::string_view data, std::string* error,
                                                             eng::PictureLibrary* library) {
    // A null from unpack stays null through release().
    return eng::AssetBundle::unpack(data, error, *library).release();
}
