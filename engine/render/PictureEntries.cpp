// SPDX-License-Identifier: MIT
// The media module's engine entry (PictureModule.h).
#include "engine/render/PictureModule.h"

#include <string>
#include <string_view>

#include "engine/render/PictureDecode.h"

// Carries a picture check across the module's C boundary: flat arguments become the C++ types
// checkPictureWithSdl takes, and its optional result becomes a status code with either the
// out-parameters or the error text filled in.
ARCHERY_MODULE_ENTRY int archery_check_picture(int kind, const char* bytes, size_t size, int* width, int* height,
                                               int fitSide, void* fitted, char* error, size_t errorSize) {
    return eng::guardModuleEntry(error, errorSize, [&] {
        std::string why;
        const auto checked =
            eng::checkPictureWithSdl(static_cast<eng::PictureKind>(kind), std::string_view(bytes, size), &why, fitSide,
                                     static_cast<std::string*>(fitted));
        if (!checked) {
            // On this path *width and *height are not written, so they keep whatever the caller
            // put there.
            eng::writeModuleError(why, error, errorSize);
            return ARCHERY_MODULE_FAILED;
        }
        *width = checked->width;
        *height = checked->height;
        return ARCHERY_MODULE_OK;
    });
}
