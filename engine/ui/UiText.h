// A line or block of text in a UI rectangle. version() grows each time the text really
// changes, so the renderer can keep the drawn text until then.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace eng {

// Where text sits inside its rectangle.
enum class Align { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

class UiText : public ComponentOf<UiText> {
public:
    float fontSize = 36; // canvas units
    Color color;         // text colour
    Align alignment = Align::Center;

    // The text shown.
    const std::string& text() const { return text_; }
    // Replaces the text; the version grows only if it differs.
    void setText(std::string text);
    // Grows with every real change of the text.
    std::uint64_t version() const { return version_; }

private:
    std::string text_;
    std::uint64_t version_ = 0;
};

} // namespace eng
