// SPDX-License-Identifier: MIT
// A scene: the root objects of one loaded level, with its build index and name.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class Engine;
class SceneObject;

class Scene {
public:
    Scene(int buildIndex, std::string name) : buildIndex_(buildIndex), name_(std::move(name)) {}
    int buildIndex() const { return buildIndex_; }
    const std::string& name() const { return name_; }
    const std::vector<std::unique_ptr<SceneObject>>& roots() const { return roots_; }

private:
    friend class Engine;
    friend class SceneObject;
    int buildIndex_;
    std::string name_;
    std::vector<std::unique_ptr<SceneObject>> roots_;
};

// Builds a scene's objects. Creation steps run after the builder returns.
using SceneBuilder = std::function<void(Engine&)>;

} // namespace eng
