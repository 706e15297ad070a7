// SPDX-License-Identifier: MIT
// The font kept from one start to the next: a start with a sound kept font draws with it and
// asks fontconfig only after its first frame; anything else kept is asked about at once and
// replaced by the answer; a changed answer is kept for the next start.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "engine/render/FontChoice.h"
#include "tests/support/TempDir.h"

namespace rendertest {
namespace {

namespace fs = std::filesystem;

class FontChoiceTest : public ::testing::Test {
protected:
    testing_support::TempDir dir{"font-choice"};
    fs::path keptIn = dir.path() / "cache" / "font";
    std::atomic<int> asked{0};
    fs::path answer; // what "fontconfig" says

    fs::path file(const std::string& name, const std::string& bytes) {
        const fs::path p = dir.path() / name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    fs::path font(const std::string& name) { return file(name, std::string("\0\1\0\0rest", 8)); }

    void keep(const std::string& text) {
        fs::create_directories(keptIn.parent_path());
        std::ofstream(keptIn, std::ios::binary) << text;
    }
    std::string kept() const {
        std::ifstream in(keptIn, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    eng::FontChoice::LookUp lookUp() {
        return [this] {
            ++asked;
            return answer;
        };
    }
    static void keepAnswer(eng::FontChoice& choice) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!choice.keepAnswer() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};

using eng::FontChoice;

TEST_F(FontChoiceTest, AKeptFontIsDrawnWithAtOnceAndAChangedAnswerIsKeptForTheNextStart) {
    const fs::path dejavu = font("DejaVuSans-Bold.ttf");
    const fs::path other = font("Other.otf");
    answer = dejavu;
    {
        // The first start knows nothing yet: it waits for fontconfig and keeps its answer.
        FontChoice choice(keptIn, lookUp());
        EXPECT_EQ(choice.font(), dejavu);
        keepAnswer(choice);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(kept(), dejavu.string() + "\n");
    }
    {
        // The next asks nothing before its first frame, then finds the same answer.
        FontChoice choice(keptIn, lookUp());
        EXPECT_EQ(choice.font(), dejavu);
        // A lookup started anyway would have run by now.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(asked, 1);
        EXPECT_FALSE(choice.keepAnswer()) << "nothing asked before recheck()";
        choice.recheck();
        keepAnswer(choice);
        EXPECT_EQ(asked, 2);
        EXPECT_EQ(kept(), dejavu.string() + "\n");
    }
    answer = other;
    {
        // Fontconfig answers otherwise now: this start keeps its font, the next has the new one.
        FontChoice choice(keptIn, lookUp());
        EXPECT_EQ(choice.font(), dejavu);
        choice.recheck();
        keepAnswer(choice);
        EXPECT_EQ(choice.font(), dejavu);
        EXPECT_EQ(kept(), other.string() + "\n");
    }
    FontChoice next(keptIn, lookUp());
    EXPECT_EQ(next.font(), other);
    EXPECT_EQ(asked, 3);
}

TEST_F(FontChoiceTest, WhatIsNoFontFileIsNotDrawnWithButAskedAboutAndReplaced) {
    answer = font("DejaVuSans-Bold.ttf");
    const struct {
        const char* what;
        std::string kept; // empty name: no file at all
    } cases[] = {
        {"no file", ""},
        {"an empty file", "\n"},
        {"a missing file", (dir.path() / "gone.ttf").string() + "\n"},
        {"a relative name", "DejaVuSans-Bold.ttf\n"},
        {"a folder", dir.path().string() + "\n"},
        {"a text file", file("notes.ttf", "not a font").string() + "\n"},
        {"a file shorter than a tag", file("short.ttf", "OT").string() + "\n"},
        {"a damaged name", std::string("\xff\xfe\0garbage", 10)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(keptIn.parent_path());
        if (!c.kept.empty()) keep(c.kept);
        asked = 0;
        FontChoice choice(keptIn, lookUp());
        EXPECT_EQ(choice.font(), answer);
        EXPECT_EQ(asked, 1);
        keepAnswer(choice);
        EXPECT_EQ(kept(), answer.string() + "\n");
    }
}

TEST_F(FontChoiceTest, EachFontTagIsTakenAsAFont) {
    for (const std::string& tag :
         {std::string("\0\1\0\0", 4), std::string("OTTO"), std::string("true"), std::string("ttcf")}) {
        const fs::path f = file("tagged.ttf", tag + "body");
        EXPECT_TRUE(FontChoice::looksLikeFont(f)) << tag;
    }
    EXPECT_FALSE(FontChoice::looksLikeFont(file("web.woff", "wOFFbody")));
}

TEST_F(FontChoiceTest, WithoutAFolderOrAnAnswerNothingIsKept) {
    answer = font("DejaVuSans-Bold.ttf");
    {
        FontChoice choice({}, lookUp());
        EXPECT_EQ(choice.font(), answer);
        keepAnswer(choice);
        EXPECT_TRUE(choice.keepAnswer());
    }
    EXPECT_FALSE(fs::exists(keptIn.parent_path()));

    answer.clear();
    FontChoice choice(keptIn, lookUp());
    EXPECT_EQ(choice.font(), fs::path());
    keepAnswer(choice);
    EXPECT_TRUE(choice.keepAnswer());
    EXPECT_FALSE(fs::exists(keptIn));
}

} // namespace
} // namespace rendertest
