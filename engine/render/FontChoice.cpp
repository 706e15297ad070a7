// SPDX-License-Identifier: MIT
#include "engine/render/FontChoice.h"

#include <array>
#include <chrono>
#include <fstream>
#include <string>
#include <system_error>
#include <utility>

#include "engine/core/Log.h"
#include "engine/render/TextRenderer.h"
#include "engine/store/CacheFile.h"

namespace eng {

namespace {

// A kept name longer than this is no name the game wrote.
constexpr std::streamsize kMaxNameBytes = 4096;

// The first line of the file, or empty.
std::filesystem::path readName(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string line;
    // A missing file, an empty file and an overlong first line all give an empty path, which
    // looksLikeFont then turns down.
    if (!in || !std::getline(in, line) || line.size() >= static_cast<std::size_t>(kMaxNameBytes)) return {};
    return line;
}

} // namespace

bool FontChoice::looksLikeFont(const std::filesystem::path& file) {
    std::error_code ec;
    // A relative path is refused, as its meaning would change with the working directory.
    if (file.empty() || !file.is_absolute() || !std::filesystem::is_regular_file(file, ec)) return false;
    std::ifstream in(file, std::ios::binary);
    std::array<char, 4> tag{};
    if (!in.read(tag.data(), tag.size())) return false;
    const std::string t(tag.data(), tag.size());
    // The length 4 is needed: the first tag starts with a zero byte, where a plain C string would
    // end.
    return t == std::string("\0\1\0\0", 4) || t == "OTTO" || t == "true" || t == "ttcf";
}

FontChoice::FontChoice(std::filesystem::path keptIn, LookUp lookUp)
    : keptIn_(std::move(keptIn)), lookUp_(lookUp ? std::move(lookUp) : LookUp(&TextRenderer::askFontconfig)) {
    if (!keptIn_.empty()) {
        std::filesystem::path name = readName(keptIn_);
        // A name that fails the test leaves kept_ empty, so the constructor asks at once below.
        if (looksLikeFont(name)) kept_ = std::move(name);
    }
    if (kept_.empty()) ask();
}

FontChoice::~FontChoice() {
    if (asking_.valid()) asking_.wait();
}

void FontChoice::ask() {
    // get() leaves the future invalid, so answered_ is what stops a second lookup after the answer
    // was taken.
    if (asking_.valid() || answered_) return;
    asking_ = std::async(std::launch::async, lookUp_);
}

std::filesystem::path FontChoice::font() {
    if (!kept_.empty()) return kept_;
    if (!answered_ && asking_.valid()) {
        // Blocks until the lookup's thread has finished; keepAnswer() then finds answered_ set and
        // does not touch the spent future.
        answer_ = asking_.get();
        answered_ = true;
    }
    return answer_;
}

void FontChoice::recheck() { ask(); }

bool FontChoice::keepAnswer() {
    if (done_) return true;
    if (!answered_) {
        // A wait of zero seconds only polls. Before any lookup was started this also returns
        // false, so the caller keeps calling.
        if (!asking_.valid() || asking_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
        answer_ = asking_.get();
        answered_ = true;
    }
    // Set before the write, so a write that fails is not tried again every frame.
    done_ = true;
    if (keptIn_.empty() || answer_ == kept_ || !looksLikeFont(answer_)) return true;
    std::error_code ec;
    std::filesystem::create_directories(keptIn_.parent_path(), ec);
    std::string error;
    // A cache: no waiting for the disk on the game's thread.
    if (!replaceFile(keptIn_, answer_.string() + "\n", error, false))
        Log::warning("the font's name is not kept for the next start: " + error);
    return true;
}

} // namespace eng
