#include "engine/store/AssetBundle.h"

#include <fstream>
#include <system_error>
#include <utility>

#include "engine/core/Log.h"
#include "engine/net/NetModule.h"
#include "engine/os/Modules.h"
#include "engine/store/AssetBundleReading.h"

// Set when the process links the net module's objects in (tests, benchmarks).
extern "C" decltype(archery_unpack_bundle) archery_unpack_bundle __attribute__((weak));

namespace eng {

using bundle::failed;
using bundle::kReadChunk;
using bundle::mib;

std::string AssetBundle::spriteName(std::string_view asset) { return std::string(kSpritePrefix) + std::string(asset); }

std::unique_ptr<AssetBundle> AssetBundle::fromBytes(std::string_view data, std::string* error,
                                                    PictureLibrary& library) {
    if (data.empty()) return failed(error, "the bundle is empty");
    if (data.size() > kMaxArchiveBytes)
        return failed(error, "the bundle is " + std::to_string(data.size()) + " bytes (at most " +
                                 mib(kMaxArchiveBytes) + ")");

    std::string why;
    auto unpackIn = moduleEntry(&archery_unpack_bundle, kNetModuleFile, "archery_unpack_bundle", why);
    if (!unpackIn) return failed(error, "bundles cannot be read: " + why);
    void* bundle = nullptr;
    ModuleError reason;
    switch (unpackIn(data.data(), data.size(), &library, &bundle, reason.data(), reason.size())) {
    case ARCHERY_MODULE_OK: return takeFromModule<AssetBundle>(bundle);
    case ARCHERY_MODULE_FAILED: // logged where it was unpacked
        if (error) *error = reason.text();
        return nullptr;
    default: rethrowModuleFault(reason, "archery_unpack_bundle");
    }
}

std::unique_ptr<AssetBundle> AssetBundle::fromFile(const std::filesystem::path& path, std::string* error,
                                                   PictureLibrary& library) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return failed(error, "cannot read " + path.string() + " (" + ec.message() + ")");
    if (size > kMaxArchiveBytes)
        return failed(error,
                      path.string() + " is " + std::to_string(size) + " bytes (at most " + mib(kMaxArchiveBytes) + ")");
    std::ifstream in(path, std::ios::binary);
    if (!in) return failed(error, "cannot open " + path.string());
    // Read to the end whatever the size said, in case the file grew since: never past the cap.
    std::string data;
    std::string chunk(kReadChunk, '\0');
    while (in) {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        data.append(chunk.data(), static_cast<std::size_t>(in.gcount()));
        if (data.size() > kMaxArchiveBytes)
            return failed(error, path.string() + " is more than " + mib(kMaxArchiveBytes));
    }
    if (in.bad()) return failed(error, "cannot read " + path.string());
    return fromBytes(data, error, library);
}

bool AssetBundle::contains(std::string_view asset) const { return entries_.find(asset) != entries_.end(); }

std::vector<std::string> AssetBundle::assets() const {
    std::vector<std::string> names;
    names.reserve(entries_.size());
    for (const auto& [asset, entry] : entries_) names.push_back(asset);
    return names;
}

SpriteRef AssetBundle::loadSprite(std::string_view asset) {
    const auto it = entries_.find(asset);
    if (it == entries_.end()) return nullptr;
    Entry& entry = it->second;
    const std::string name = spriteName(asset);
    // Registered again each time: another bundle may have put its own picture under the name.
    library_.add(name, entry.picture);
    if (!entry.sprite) {
        auto sprite = std::make_shared<Sprite>();
        sprite->name = name;
        sprite->width = 1;
        sprite->height = entry.aspect;
        entry.sprite = std::move(sprite);
    }
    return entry.sprite;
}

} // namespace eng
