// SPDX-License-Identifier: MIT
#include "engine/os/Translations.h"

#include <libintl.h>
#include <locale.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>

#include "engine/core/Log.h"

// gettext's count of catalogue changes: raising it makes gettext forget the translations it
// has found, as it must once LANGUAGE names another language.
extern "C" int _nl_msg_cat_cntr;

namespace eng {

namespace {

// What this process has told gettext: one state for all engines, which each look-up brings to
// its own language and folder before asking.
struct GettextState {
    std::mutex mutex;
    std::map<std::string, std::string> boundFolders; // by domain
    std::string language;                            // the language gettext last looked up in
    std::string started;                             // LANGUAGE as the process started ("": unset)
    locale_t messages = nullptr;                     // C.UTF-8 for the look-ups, made once
    bool triedLocale = false;
    bool prepared = false;
};

GettextState& gettextState() {
    static GettextState state;
    return state;
}

// gettext ignores LANGUAGE under the C locale; C.UTF-8 is the C locale in all but that name.
locale_t messagesLocale(GettextState& s) {
    if (!s.triedLocale) {
        s.triedLocale = true;
        for (const char* name : {"C.UTF-8", "C.utf8"})
            if ((s.messages = newlocale(LC_MESSAGES_MASK, name, static_cast<locale_t>(nullptr)))) break;
        if (!s.messages) Log::warning("no C.UTF-8 locale: the game shows its texts in English");
    }
    return s.messages;
}

// "pt_BR.UTF-8@euro" -> "pt_BR".
std::string_view localeLanguage(std::string_view entry) {
    return entry.substr(0, std::min(entry.find('.'), entry.find('@')));
}

} // namespace

void Translations::setCatalogues(std::filesystem::path folder, std::string domain, std::vector<std::string> languages) {
    folder_ = std::move(folder);
    domain_ = std::move(domain);
    languages_ = std::move(languages);
    ++version_;
}

void Translations::setLanguage(std::string_view language) {
    const bool known = std::find(languages_.begin(), languages_.end(), language) != languages_.end();
    std::string chosen =
        known ? std::string(language) : systemLanguage(languages_, [](const char* name) { return std::getenv(name); });
    if (chosen == language_) return;
    language_ = std::move(chosen);
    ++version_;
}

std::string Translations::systemLanguage(const std::vector<std::string>& languages, const Environment& environment) {
    const std::string source = languages.empty() ? std::string() : languages.front();
    const auto variable = [&](const char* name) -> std::string_view {
        const char* value = environment(name);
        return value ? value : "";
    };
    std::string_view locale;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (!(locale = variable(name)).empty()) break;
    if (locale.empty() || locale == "C" || locale == "POSIX") return source;
    std::string_view list = variable("LANGUAGE");
    if (list.empty()) list = locale;
    const auto has = [&](std::string_view l) {
        return std::find(languages.begin(), languages.end(), l) != languages.end();
    };
    while (!list.empty()) {
        const std::size_t colon = list.find(':');
        const std::string_view entry = localeLanguage(list.substr(0, colon));
        list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
        if (has(entry)) return std::string(entry);
        if (const std::string_view base = entry.substr(0, entry.find('_')); has(base)) return std::string(base);
    }
    return source;
}

const char* Translations::lookUp(const std::string& text) const {
    if (languages_.empty() || language_.empty() || language_ == languages_.front() || text.empty()) return nullptr;
    GettextState& s = gettextState();
    const std::lock_guard lock(s.mutex);
    const locale_t messages = messagesLocale(s);
    if (!messages) return nullptr;
    std::string& bound = s.boundFolders[domain_];
    if (bound != folder_.string()) {
        bound = folder_.string();
        bindtextdomain(domain_.c_str(), bound.c_str());
        bind_textdomain_codeset(domain_.c_str(), "UTF-8");
    }
    // LANGUAGE names the language only while gettext looks (programs the game starts see it as
    // it was). Set once at the first look-up when missing (empty reads as unset), it is only
    // ever replaced afterwards, never added or removed, so the environment's table of
    // variables is not moved under a thread reading it.
    if (!s.prepared) {
        s.prepared = true;
        const char* started = std::getenv("LANGUAGE");
        s.started = started ? started : "";
        if (!started) setenv("LANGUAGE", "", 1);
    }
    setenv("LANGUAGE", language_.c_str(), 1);
    if (s.language != language_) {
        s.language = language_;
        ++_nl_msg_cat_cntr;
    }
    const locale_t before = uselocale(messages);
    const char* found = dgettext(domain_.c_str(), text.c_str());
    uselocale(before);
    setenv("LANGUAGE", s.started.c_str(), 1);
    // gettext hands back the very text it was given when no catalogue has it.
    return found == text.c_str() ? nullptr : found;
}

std::string Translations::translate(const std::string& text) const {
    const char* found = lookUp(text);
    return found ? std::string(found) : text;
}

bool Translations::has(const std::string& text) const {
    return languages_.empty() || language_ == languages_.front() || lookUp(text) != nullptr;
}

std::string Translations::translateFormat(const std::string& format, const std::string& argument) const {
    return fill(translate(format), translate(argument));
}

std::string Translations::fill(std::string_view format, std::string_view argument) {
    std::string out;
    bool filled = false;
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char next = i + 1 < format.size() ? format[i + 1] : '\0';
        if (format[i] == '%' && next == '%') {
            out += '%'; // a per cent sign, as printf writes it ("%d%%")
            ++i;
        } else if (format[i] == '%' && !filled && (next == 's' || next == 'd')) {
            out += argument;
            filled = true;
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

} // namespace eng
