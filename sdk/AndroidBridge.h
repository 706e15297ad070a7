// SPDX-License-Identifier: MIT
// The bridge to the phone platform's own classes, reached by their fully qualified names:
// a class handle, its static methods that return objects, and methods on those objects.
// On the desktop the classes the game asks for are registered here by this build; the quit
// helper ("Instance", then "AN_Exit") ends the game cleanly.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace eng {
class Engine;
}

namespace sdk {

// An object of a platform class; calling an unknown method logs a warning and does nothing.
class AndroidJavaObject {
public:
    using Methods = std::map<std::string, std::function<void()>>;
    AndroidJavaObject() = default;
    explicit AndroidJavaObject(std::shared_ptr<const Methods> methods) : methods_(std::move(methods)) {}
    void Call(const std::string& method) const;
    bool valid() const { return methods_ != nullptr; }

private:
    std::shared_ptr<const Methods> methods_;
};

// A platform class as the app running in `engine` sees it.
class AndroidJavaClass {
public:
    AndroidJavaClass(eng::Engine& engine, std::string className);
    // A static method returning an object; an unknown class or method logs a warning and
    // gives an object that does nothing.
    AndroidJavaObject CallStatic(const std::string& method) const;

private:
    eng::Engine& engine_;
    std::string name_;
};

// The quit helper's class name (run setting "quit.helper_class" of engine).
std::string quitHelperClass(const eng::Engine& engine);

} // namespace sdk
