// The desktop module's entries (DesktopModule.h).
#include "sdk/DesktopModule.h"

#include "engine/os/Modules.h"
#include "sdk/DesktopBus.h"
#include "sdk/PushBackend.h"

ARCHERY_MODULE_ENTRY sdk::DesktopBus* archery_connect_desktop_bus(const std::string* address) {
    // release() lets the object outlive this call as a plain pointer; connectDesktopBus in the
    // loader puts it straight back into a unique_ptr.
    return sdk::connectSdBus(*address).release();
}

ARCHERY_MODULE_ENTRY sdk::push::Backend* archery_make_push_backend(const sdk::push::DesktopOptions* options) {
    return sdk::push::makeSdBusBackend(*options).release();
}
