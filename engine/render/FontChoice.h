// SPDX-License-Identifier: MIT
// The font file a window draws its text with, kept from one start to the next in the cache
// folder (XDG_CACHE_HOME/archery/font), so that a start draws its first frame without asking
// fontconfig: reading its configuration and font lists costs a thread, time and memory that
// frame does not need. A kept name stands while it names a font file; otherwise fontconfig is
// asked at once. After the first frame fontconfig is asked anyway, and its answer kept for the
// next start when it differs (a font installed or removed since).
#pragma once

#include <filesystem>
#include <functional>
#include <future>

namespace eng {

class FontChoice {
public:
    using LookUp = std::function<std::filesystem::path()>;

    // keptIn empty: nothing is kept and fontconfig is asked at every start. lookUp: how
    // fontconfig is asked (empty answer: no font); it runs on a thread of its own.
    explicit FontChoice(std::filesystem::path keptIn, LookUp lookUp = {});
    ~FontChoice();
    FontChoice(const FontChoice&) = delete;
    FontChoice& operator=(const FontChoice&) = delete;

    // The font to draw with: the kept one, else fontconfig's answer (waiting for it).
    std::filesystem::path font();
    // Once the first frame is on screen: asks fontconfig, when it was not asked yet.
    void recheck();
    // Keeps fontconfig's answer for the next start once it has come, if it differs from the
    // kept one. Never waits; call it once a frame after recheck(). Whether all is done.
    bool keepAnswer();

    // Whether a file's first bytes are those of a TrueType or OpenType font (or collection).
    static bool looksLikeFont(const std::filesystem::path& file);

private:
    void ask();

    std::filesystem::path keptIn_;
    LookUp lookUp_;
    std::filesystem::path kept_; // the kept font, when it stands
    std::future<std::filesystem::path> asking_;
    std::filesystem::path answer_;
    bool answered_ = false;
    bool done_ = false;
};

} // namespace eng
