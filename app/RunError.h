// SPDX-License-Identifier: MIT
// The error that ends a run which cannot go on as asked: the runners and main catch it and
// tell the player why.
#pragma once

#include <stdexcept>

namespace app {

// A run that cannot go on as asked (unknown start scene, unwritable trace or screenshot).
class RunError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace app
