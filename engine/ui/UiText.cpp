// SPDX-License-Identifier: MIT
#include "engine/ui/UiText.h"

#include "engine/os/Translations.h"

namespace eng {

// Holds either plain text or a format with its argument; an empty format_ marks plain text and
// decides how shown() translates. version_ rises only when these change.
void UiText::setText(std::string text) {
    // Read before clearing: going from formatted to plain counts as a change even when the text is
    // equal.
    const bool wasFormatted = !format_.empty();
    format_.clear();
    argument_.clear();
    if (text == text_ && !wasFormatted) return;
    text_ = std::move(text);
    ++version_;
}

void UiText::setFormatted(std::string format, std::string argument) {
    if (format == format_ && argument == argument_ && !format_.empty()) return;
    text_ = Translations::fill(format, argument);
    format_ = std::move(format);
    argument_ = std::move(argument);
    ++version_;
}

std::string UiText::shown(const Translations& translations) const {
    return format_.empty() ? translations.translate(text_) : translations.translateFormat(format_, argument_);
}

} // namespace eng
