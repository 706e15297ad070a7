// SPDX-License-Identifier: MIT
// A line or block of text in a UI rectangle. version() grows each time the text really
// changes, so the renderer can keep the drawn text until then. The text is kept as written
// (the source language) and translated where it is drawn (shown()), so a change of language
// shows at once and what the game reads back stays the same.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace eng {

class Translations;

// Where text sits inside its rectangle.
enum class Align { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

class UiText : public ComponentOf<UiText> {
public:
    float fontSize = 36; // canvas units
    Color color;         // text colour
    Align alignment = Align::Center;

    // The text shown, in the source language.
    const std::string& text() const { return text_; }
    // Replaces the text; the version grows only if it differs.
    void setText(std::string text);
    // A text made of a format with one placeholder (%s or %d) and what fills it ("Score : %d",
    // "12"): the format is what is translated, the argument is put in as it is (or translated,
    // when a catalogue has it). text() is the filled source-language format.
    void setFormatted(std::string format, std::string argument);
    // The format of a formatted text (empty for a plain one): what a catalogue translates.
    const std::string& format() const { return format_; }
    // The text in the language shown.
    std::string shown(const Translations& translations) const;
    // Grows with every real change of the text.
    std::uint64_t version() const { return version_; }

private:
    std::string text_;
    std::string format_, argument_; // empty format: text_ is translated whole
    std::uint64_t version_ = 0;
};

} // namespace eng
