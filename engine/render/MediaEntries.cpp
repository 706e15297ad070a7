// The media module's engine entry (MediaModule.h).
#include "engine/os/Modules.h"
#include "engine/render/MediaModule.h"
#include "engine/render/PictureDecode.h"

// Turns the optional result of checkPictureWithSdl into a bool; shape is written only on success
// and otherwise keeps what it held.
ARCHERY_MODULE_ENTRY bool archery_check_picture(eng::PictureKind kind, std::string_view bytes, eng::PictureShape* shape,
                                                std::string* why) {
    const auto checked = eng::checkPictureWithSdl(kind, bytes, why);
    if (checked) *shape = *checked;
    return checked.has_value();
}
