// SPDX-License-Identifier: MIT
#include "engine/render/PictureLibrary.h"

#include <mutex>
#include <utility>

#include "engine/os/Modules.h"
#include "engine/render/PictureModule.h"

// Set when the process links the media module's objects in (tests, benchmarks).
extern "C" decltype(archery_check_picture) archery_check_picture __attribute__((weak));

namespace eng {

// Keeps named pictures in a mutex-guarded map and hands them out as shared pointers, so the lock
// covers the map lookup or change but not the use of a picture. Adding stores the bytes unchecked.
// The checkPicture overloads do not touch the map: they all end in the one taking fitSide, which
// resolves the media module's entry and turns its status code into an optional.
std::string_view pictureKindName(PictureKind kind) { return kind == PictureKind::Png ? "PNG" : "SVG"; }

PictureLibrary& PictureLibrary::shared() {
    static PictureLibrary library;
    return library;
}

void PictureLibrary::add(std::string name, PictureDataRef picture) {
    // A null picture changes nothing: an entry already under the name stays, and a null from find
    // can only mean the name is absent.
    if (!picture) return;
    std::lock_guard lock(mutex_);
    pictures_.insert_or_assign(std::move(name), std::move(picture));
}

void PictureLibrary::add(std::string name, PictureKind kind, std::string bytes) {
    add(std::move(name), std::make_shared<const PictureData>(PictureData{kind, std::move(bytes)}));
}

PictureDataRef PictureLibrary::find(std::string_view name) const {
    std::lock_guard lock(mutex_);
    const auto it = pictures_.find(name);
    return it == pictures_.end() ? nullptr : it->second;
}

bool PictureLibrary::remove(std::string_view name) {
    PictureDataRef gone; // freed after the lock is let go
    std::lock_guard lock(mutex_);
    const auto it = pictures_.find(name);
    if (it == pictures_.end()) return false;
    gone = std::move(it->second);
    pictures_.erase(it);
    return true;
}

std::size_t PictureLibrary::size() const {
    std::lock_guard lock(mutex_);
    return pictures_.size();
}

std::optional<PictureShape> checkPicture(PictureKind kind, std::string_view bytes, std::string* why) {
    std::string unused;
    // With fitSide 0 the overload below passes the module a null instead of the string, so no
    // shrunk copy is asked for.
    return checkPicture(kind, bytes, why, 0, unused);
}

std::optional<PictureShape> checkPicture(PictureKind kind, std::string_view bytes, std::string* why, int fitSide,
                                         std::string& fitted) {
    // Emptied before anything can fail, so a caller reusing the string is not left with an earlier
    // picture's shrunk copy.
    fitted.clear();
    std::string missing;
    auto check = moduleEntry(&archery_check_picture, kMediaModuleFile, "archery_check_picture", missing);
    if (!check) {
        if (why) *why = "pictures cannot be read: " + missing;
        return std::nullopt;
    }
    PictureShape shape;
    ModuleError reason;
    if (check(static_cast<int>(kind), bytes.data(), bytes.size(), &shape.width, &shape.height, fitSide,
              fitSide > 0 ? &fitted : nullptr, reason.data(), reason.size()) != ARCHERY_MODULE_OK) {
        if (why) *why = reason.text();
        return std::nullopt;
    }
    return shape;
}

std::optional<PictureShape> checkPicture(const PictureData& picture, std::string* why) {
    return checkPicture(picture.kind, picture.bytes, why);
}

} // namespace eng
