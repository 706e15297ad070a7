// SPDX-License-Identifier: MIT
// The language the player reads and the game's message catalogues: gettext's .mo files, one a
// language at <folder>/<language>/LC_MESSAGES/<domain>.mo, looked up through the C library's
// gettext. Texts are written in the source language (English) and translated where they are
// shown, so what the log, the trace and the scripts see never changes with the language.
//
// The process's own locale stays as it is (numbers, the C library's messages in the log): a
// look-up runs under a messages locale of its own on the calling thread, and the language
// reaches gettext through LANGUAGE, set only while it looks (main thread only).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/os/TextMark.h"

namespace eng {

class Translations {
public:
    using Environment = std::function<const char*(const char*)>;

    // Where the catalogues are and which languages they hold, the source language first
    // (its texts are the catalogues' keys and need none). Until this is called every text
    // shows as it is written.
    void setCatalogues(std::filesystem::path folder, std::string domain, std::vector<std::string> languages);
    const std::vector<std::string>& languages() const { return languages_; }
    const std::filesystem::path& folder() const { return folder_; }

    // The language to show: one of languages(), or empty for the system's (systemLanguage()).
    // Anything else falls back to the system's too.
    void setLanguage(std::string_view language);
    // The language shown now.
    const std::string& language() const { return language_; }
    // Grows at every change of the language shown, so what was drawn in the old one is redrawn.
    std::uint64_t version() const { return version_; }

    // The text in the language shown, or the text itself when that is the source language or
    // a catalogue lacks it (numbers, names from outside).
    std::string translate(const std::string& text) const;
    // Whether the catalogue of the language shown has the text (a source-language text needs
    // none: true).
    bool has(const std::string& text) const;
    // A format's translation with its one placeholder (%s or %d) filled by the argument's.
    std::string translateFormat(const std::string& format, const std::string& argument) const;

    // The language gettext would show from the environment, as one of `languages` (the first,
    // the source language, when none fits): LANGUAGE's list unless the locale is C or POSIX,
    // else the first set of LC_ALL, LC_MESSAGES and LANG; each entry taken whole
    // ("pt_BR.UTF-8" is pt_BR), else by its language ("de_AT" is de).
    static std::string systemLanguage(const std::vector<std::string>& languages, const Environment& environment);
    // The format with its first %s or %d replaced by the argument ("Score : %d", "7"), and "%%"
    // written as a per cent sign ("%d%%": "40%").
    static std::string fill(std::string_view format, std::string_view argument);

private:
    // The catalogue's text for this language, or null.
    const char* lookUp(const std::string& text) const;

    std::filesystem::path folder_;
    std::string domain_;
    std::vector<std::string> languages_;
    std::string language_;
    std::uint64_t version_ = 0;
};

} // namespace eng
