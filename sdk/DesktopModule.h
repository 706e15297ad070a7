// The entries of the desktop module (archery_desktop.so): sd-bus, for the desktop's
// notifications, launcher badge, systemd user timer and push messages, loaded at the first
// connection through engine/os/Modules.h. Its log lines and the push layer's queue are the
// executable's.
#pragma once

#include <string>

namespace sdk {
class DesktopBus;
namespace push {
class Backend;
struct DesktopOptions;
} // namespace push

inline constexpr const char* kDesktopModuleFile = "archery_desktop.so";
} // namespace sdk

extern "C" {
// connectSdBus(*address), owned by the caller.
sdk::DesktopBus* archery_connect_desktop_bus(const std::string* address);
// push::makeSdBusBackend(*options), owned by the caller.
sdk::push::Backend* archery_make_push_backend(const sdk::push::DesktopOptions* options);
}
