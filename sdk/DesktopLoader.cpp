// SPDX-License-Identifier: MIT
// The desktop's bus from the desktop module, loaded at the first connection (DesktopModule.h).
#include <memory>
#include <string>
#include <utility>

#include "engine/os/Modules.h"
#include "sdk/DesktopBus.h"
#include "sdk/DesktopModule.h"
#include "sdk/PushBackend.h"

// Set when the process links the desktop module's objects in (tests).
extern "C" decltype(archery_connect_desktop_bus) archery_connect_desktop_bus __attribute__((weak));
// Weak, so its address can be taken without a definition in the process; it is null then.
extern "C" decltype(archery_make_push_backend) archery_make_push_backend __attribute__((weak));

namespace sdk {

namespace {

// A bus that cannot be had: every call fails with the reason.
class NoBus final : public DesktopBus {
public:
    // The prefix becomes part of the stored text, so "archery_desktop.so makes no bus" is reported
    // as "no desktop bus: archery_desktop.so makes no bus".
    explicit NoBus(std::string why) : error_("no desktop bus: " + std::move(why)) {}
    bool connected() const override { return false; }
    const std::string& error() const override { return error_; }
    // Leaves the id untouched; the returned text is never empty, so callers see a failure.
    std::string notify(const std::string&, const std::string&, const NotificationData&, std::uint32_t&) override {
        return error_;
    }
    // Fails at once rather than sitting out the limit, as no signal can ever arrive.
    NotificationEnd waitForNotification(std::uint32_t, std::chrono::milliseconds) override {
        return NotificationEnd::Failed;
    }
    std::string activateApplication(const std::string&, const std::string&) override { return error_; }
    std::string emitBadge(int) override { return error_; }
    // The error is set along with false, so the answer does not read as a name without an owner.
    bool hasOwner(const std::string&, std::string& error) override {
        error = error_;
        return false;
    }
    std::string reloadUnits() override { return error_; }
    std::string enableUnit(const std::string&) override { return error_; }
    std::string disableUnit(const std::string&) override { return error_; }
    std::string startUnit(const std::string&) override { return error_; }
    std::string stopUnit(const std::string&) override { return error_; }

private:
    std::string error_;
};

// Push messages without the module: the check ends as it does without a session bus.
class NoBusBackend final : public push::Backend {
public:
    explicit NoBusBackend(std::string why) : why_(std::move(why)) {}
    // Finishes within the call: the warning is queued ahead of the result, and nothing is left to
    // run afterwards.
    void startCheck() override {
        queue().push(push::Note{eng::LogLevel::Warning, "push: no desktop bus (" + why_ + ")"});
        queue().push(push::CheckDone{DependencyStatus::UnavailableMissing});
    }

private:
    std::string why_;
};

} // namespace

// Gets the entry through moduleEntry, lets it make the bus, and falls through to a NoBus when
// there is no entry or it left no bus. Callers thus need no null check, only connected().
std::unique_ptr<DesktopBus> connectDesktopBus(const std::string& address) {
    std::string why;
    if (auto connect =
            eng::moduleEntry(&archery_connect_desktop_bus, kDesktopModuleFile, "archery_connect_desktop_bus", why)) {
        // The bus crosses the entry as a void pointer, to keep to C. It starts null, so an entry
        // that reports OK without setting it is noticed below.
        void* bus = nullptr;
        eng::ModuleError error;
        if (connect(address.data(), address.size(), &bus, error.data(), error.size()) != ARCHERY_MODULE_OK)
            eng::rethrowModuleFault(error, "archery_connect_desktop_bus");
        // From here the returned unique_ptr owns the bus the module handed out.
        if (bus) return eng::takeFromModule<DesktopBus>(bus);
    }
    // Still empty when the entry was found but made nothing; a reason already in why is kept.
    if (why.empty()) why = std::string(kDesktopModuleFile) + " makes no bus";
    return std::make_unique<NoBus>(std::move(why));
}

namespace push {

std::unique_ptr<Backend> makeDesktopBackend(DesktopOptions options) {
    std::string why;
    if (auto make =
            eng::moduleEntry(&archery_make_push_backend, kDesktopModuleFile, "archery_make_push_backend", why)) {
        void* backend = nullptr;
        eng::ModuleError error;
        // Kept in a variable because the entry receives a bare pointer into it, which must stay
        // valid until the call returns. The other texts live in options.
        const std::string dataDirectory = options.dataDirectory.string();
        if (make(options.busAddress.data(), options.busAddress.size(), options.serviceName.data(),
                 options.serviceName.size(), options.description.data(), options.description.size(),
                 dataDirectory.data(), dataDirectory.size(), &backend, error.data(), error.size()) != ARCHERY_MODULE_OK)
            eng::rethrowModuleFault(error, "archery_make_push_backend");
        if (backend) return eng::takeFromModule<Backend>(backend);
    }
    if (why.empty()) why = std::string(kDesktopModuleFile) + " makes no push backend";
    return std::make_unique<NoBusBackend>(std::move(why));
}

} // namespace push

} // namespace sdk
