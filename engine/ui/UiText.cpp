/*
 * An equal text returns before the move, leaving version() unchanged.
 */
#include "engine/ui/UiText.h"

namespace eng {

void UiText::setText(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    ++version_;
}

} // namespace eng
