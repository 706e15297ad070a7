// The entries of the net module (archery_net.so): libcurl's backend and libzip's reading of
// icon bundles, with the libraries they pull in (TLS, compression), loaded at their first use
// through engine/os/Modules.h. The module's engine calls (the log, the settings, the picture
// checks) resolve against the executable.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/BuildSettings.h"

namespace eng {
class AssetBundle;
class NetBackend;
class PictureLibrary;

inline constexpr const char* kNetModuleFile = "archery_net.so";
} // namespace eng

extern "C" {
// makeCurlNetBackend(*settings), owned by the caller.
eng::NetBackend* archery_make_net_backend(const eng::BuildSettings* settings);
// AssetBundle::unpack: the bundle in the zip archive `data`, or null with *error saying why.
eng::AssetBundle* archery_unpack_bundle(std::string_view data, std::string* error, eng::PictureLibrary* library);
}
