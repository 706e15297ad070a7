// SPDX-License-Identifier: MIT
// The boundary between the game and its modules (Modules.h), kept to C: an entry takes and gives
// plain numbers and fields, `const char*` with a length, opaque pointers (to what a module makes,
// and to what the game hands it to read through the engine's own calls), and returns a result
// code, with the reason written into a buffer of the caller's (`char* error, size_t errorSize`).
// Nothing thrown leaves an entry: each runs its body in guardModuleEntry.
//
// A module is opened only after its handshake: archery_module_abi() gives the version of this
// boundary it was built for, archery_module_build() the build it comes from, and a module whose
// either differs from the game's is refused as if it were not there (Modules.cpp). So what the two
// sides hand each other behind an opaque pointer (a backend made in the module, the game's
// settings) is always built from the same sources, with the same compiler.
#pragma once

#include <cstddef>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

// The version of the boundary: raised whenever an entry comes or goes, or takes, gives or means
// something else, and whenever a type handed across behind an opaque pointer changes.
#ifdef ARCHERY_MODULE_ABI_OVERRIDE
// A stand-in module of the tests, built as if for another version.
#define ARCHERY_MODULE_ABI ARCHERY_MODULE_ABI_OVERRIDE
#else
#define ARCHERY_MODULE_ABI 3
#endif

// Marks a module's entry point, where it is declared and where it is defined: C linkage, seen
// from outside the module.
#define ARCHERY_MODULE_ENTRY extern "C" __attribute__((visibility("default")))

// What an entry returns.
enum {
    ARCHERY_MODULE_OK = 0,
    // It could not do what was asked, as it may fail: the buffer says why.
    ARCHERY_MODULE_FAILED = 1,
    // What it needs is not there (no display, no audio device): the buffer may say why.
    ARCHERY_MODULE_UNAVAILABLE = 2,
    // It threw what its caller does not tell apart: a fault of the module; the buffer says what.
    ARCHERY_MODULE_FAULT = 3,
    // The first of the codes an entry may define for itself (the window run's kinds of failure).
    ARCHERY_MODULE_OWN_CODES = 16,
};

// The handshake, in every module (engine/os/ModuleAbi.cpp), asked before anything else in it.
// archery_module_abi keeps this shape whatever the version, so a module of any version can be
// asked; archery_module_build (a build's own words, e.g. "0.1.0/GNU-12.2.0") is asked only of a
// module of the game's version.
ARCHERY_MODULE_ENTRY int archery_module_abi(void);
ARCHERY_MODULE_ENTRY const char* archery_module_build(void);

namespace eng {

// `message` in the caller's buffer, cut to fit and always ending in '\0' (untouched when it has
// no room at all).
inline void writeModuleError(std::string_view message, char* error, std::size_t errorSize) noexcept {
    if (!error || errorSize == 0) return;
    const std::size_t n = message.size() < errorSize ? message.size() : errorSize - 1;
    message.copy(error, n);
    error[n] = '\0';
}

// An entry's body, which returns a result code, with whatever it throws turned into one: the
// code `classify` gives for a std::exception (the failures the caller tells apart), or
// ARCHERY_MODULE_FAULT; the buffer gets what the exception says.
template <class Body>
int guardModuleEntry(char* error, std::size_t errorSize, Body&& body,
                     int (*classify)(const std::exception&) = nullptr) noexcept {
    try {
        return std::forward<Body>(body)();
    } catch (const std::exception& e) {
        writeModuleError(e.what(), error, errorSize);
        return classify ? classify(e) : ARCHERY_MODULE_FAULT;
    } catch (...) {
        writeModuleError("the module threw something that is not a std::exception", error, errorSize);
        return ARCHERY_MODULE_FAULT;
    }
}

// What a module hands out behind an opaque pointer: the object as the interface both sides build
// (converted to it first, so the game's side gets the same address back), owned by the caller.
// The interface is always named: handOut<NetBackend>(made).
template <class Interface>
void* handOut(std::type_identity_t<std::unique_ptr<Interface>> made) noexcept {
    return made.release();
}

// The game's side of it.
template <class Interface>
std::unique_ptr<Interface> takeFromModule(void* made) noexcept {
    return std::unique_ptr<Interface>(static_cast<Interface*>(made));
}

// A caller's buffer for an entry's reason.
class ModuleError {
public:
    char* data() noexcept { return text_; }
    static constexpr std::size_t size() noexcept { return kSize; }
    std::string text() const { return text_; }
    // The reason, or `otherwise` when the module gave none.
    std::string textOr(std::string otherwise) const { return text_[0] ? std::string(text_) : std::move(otherwise); }

private:
    static constexpr std::size_t kSize = 4096; // room for a path or two and what went wrong
    char text_[kSize] = {};
};

// What an entry's ARCHERY_MODULE_FAULT means on the game's side: what the module threw there,
// thrown again here as a std::runtime_error, as it went on before the boundary kept to C.
[[noreturn]] inline void rethrowModuleFault(const ModuleError& error, std::string_view entry) {
    throw std::runtime_error(error.textOr(std::string(entry) + " failed in its module"));
}

} // namespace eng
