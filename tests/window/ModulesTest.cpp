// SPDX-License-Identifier: MIT
// The shipped game and its modules: the executable links none of the libraries its modules
// bring, each module finds every symbol it needs in the executable or in the libraries loaded
// with them (what a module calls in the engine's static libraries must be in the executable),
// a game without its modules says which one it misses, and one beside modules of another version
// plays on as one without them.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/os/ModuleAbi.h"
#include "tests/window/WindowFixture.h"

namespace testing_window {
namespace {

namespace fs = std::filesystem;

// What a command prints on stdout.
std::string output(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

std::vector<fs::path> moduleFiles() {
    std::vector<fs::path> out;
    std::istringstream in(ARCHERY_MODULE_FILES);
    for (std::string file; std::getline(in, file, ':');) out.emplace_back(file);
    return out;
}

// The shared libraries ldd finds for a file.
std::vector<std::string> librariesOf(const fs::path& file) {
    std::vector<std::string> out;
    for (const auto& line : lines(output("ldd '" + file.string() + "'"))) {
        // "name => /path (address)", or "/path (address)" for the dynamic loader itself.
        const auto arrow = line.find("=> /");
        const auto from = arrow != std::string::npos ? arrow + 3 : line.find_first_not_of(" \t");
        if (from == std::string::npos || line[from] != '/') continue;
        out.push_back(line.substr(from, line.find(" (", from) - from));
    }
    return out;
}

// The dynamic symbols of a file that nm lists with these options, without their versions.
std::set<std::string> symbols(const std::string& file, const std::string& options) {
    std::set<std::string> out;
    for (const auto& line : lines(output("nm -D " + options + " '" + file + "'"))) {
        std::istringstream in(line);
        std::string a, b, c;
        in >> a >> b >> c;
        // "U name" when undefined, "address type name" when defined.
        const std::string& name = c.empty() ? b : c;
        const std::string& type = c.empty() ? a : b;
        if (name.empty() || type == "w" || type == "v") continue; // weak: may stay unset
        out.insert(name.substr(0, name.find('@')));
    }
    return out;
}

TEST(ModulesTest, TheGameLinksNoneOfWhatItsModulesBring) {
    if (onPath("ldd").empty()) GTEST_SKIP() << "no ldd";
    const auto libraries = librariesOf(archeryBinary());
    ASSERT_FALSE(libraries.empty()) << "ldd found no libraries for " << archeryBinary();
    for (const char* brought : {"libSDL2", "fontconfig", "libcurl", "libssl", "libcrypto", "libzip", "libsystemd",
                                "libavcodec", "libavformat"})
        for (const auto& library : libraries) EXPECT_EQ(library.find(brought), std::string::npos) << library;
}

TEST(ModulesTest, EveryModuleFindsWhatItNeedsInTheGame) {
    if (onPath("ldd").empty() || onPath("nm").empty()) GTEST_SKIP() << "no ldd or nm";
    const fs::path game = archeryBinary();
    const std::set<std::string> gameDefines = symbols(game.string(), "--defined-only");
    ASSERT_FALSE(gameDefines.empty()) << "the game exports nothing for its modules to call";
    std::map<std::string, std::set<std::string>> libraryDefines; // each library read once
    auto defines = [&](const std::string& library) -> const std::set<std::string>& {
        auto it = libraryDefines.find(library);
        if (it == libraryDefines.end()) it = libraryDefines.emplace(library, symbols(library, "--defined-only")).first;
        return it->second;
    };
    const auto modules = moduleFiles();
    ASSERT_GE(modules.size(), 4u);
    for (const fs::path& module : modules) {
        SCOPED_TRACE(module.filename().string());
        ASSERT_TRUE(fs::exists(module));
        std::vector<std::string> loaded = librariesOf(game);
        for (const auto& library : librariesOf(module)) loaded.push_back(library);
        const auto needed = symbols(module.string(), "--undefined-only");
        EXPECT_FALSE(needed.empty());
        for (const auto& name : needed) {
            bool found = gameDefines.contains(name);
            for (std::size_t i = 0; !found && i < loaded.size(); ++i) found = defines(loaded[i]).contains(name);
            EXPECT_TRUE(found) << name << " is nowhere to be found";
        }
    }
}

// A copy of the executable alone in a folder of its own has none of its modules beside it.
TEST(ModulesTest, AGameWithoutItsModulesSaysWhichOneItMisses) {
    TempDir dir;
    const fs::path lone = dir.path() / "archery";
    fs::copy_file(archeryBinary(), lone);
    const struct {
        std::vector<std::string> args;
        int exitCode;
        std::string said;
    } cases[] = {
        {{"--headless", "--frames", "1", "--screenshot", "shot.png"},
         2,
         "cannot make an offscreen picture of 1280x720: no archery_media.so beside the game"},
        {{"--frames", "1"}, 1, "no window could be opened: no archery_media.so beside the game"},
        {{"--headless", "--frames", "1"}, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front() + " " + c.args.back());
        ChildSpec run{
            {lone.string(), "--data-dir", (dir.path() / "data").string()}, {}, dir.path(), dir.path() / "out.txt"};
        run.args.insert(run.args.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(runToEnd(run), c.exitCode);
        const std::string said = readFile(run.output);
        if (c.said.empty())
            EXPECT_EQ(said, "");
        else
            EXPECT_NE(said.find(c.said), std::string::npos) << said;
    }
}

// Every text `from` in `text` made `to`.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// A copy of the executable beside a stand-in of another handshake version under each module's
// name, and one alone: the runs of both end alike, and say the same but for why a module is
// missing, the first naming the file it refused. The stand-in's entries end the process if called.
TEST(ModulesTest, AModuleOfAnotherVersionIsRefusedAndTheGameGoesOnAsWithoutIt) {
    TempDir alone, stale;
    for (const TempDir* dir : {&alone, &stale}) fs::copy_file(archeryBinary(), dir->path() / "archery");
    std::vector<std::string> moduleNames;
    for (const fs::path& module : moduleFiles()) {
        moduleNames.push_back(module.filename().string());
        fs::copy_file(ARCHERY_STALE_MODULE, stale.path() / module.filename());
    }
    ASSERT_GE(moduleNames.size(), 4u);
    // The more-games panel downloads its catalogue at once.
    for (const TempDir* dir : {&alone, &stale})
        std::ofstream(dir->path() / "more.script") << "10 click MoreGamesButton\n";
    const struct {
        std::vector<std::string> args;
        int exitCode;
        std::string refusedIn;     // the module refused
        std::string before, after; // around the refusal, in the run's output or trace
    } cases[] = {
        {{"--headless", "--frames", "1", "--screenshot", "shot.png"},
         2,
         "archery_media.so",
         "cannot make an offscreen picture of 1280x720: ",
         "\n"},
        {{"--frames", "1"},
         1,
         "archery_media.so",
         "no window could be opened: ",
         " (--headless plays without a window)\n"},
        {{"--headless", "--scene", "0", "--script", "more.script", "--frames", "30", "--trace", "trace.txt"},
         0,
         "archery_net.so",
         R"({"f":11,"log":"downloads are off: )",
         R"(","level":"warning"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        std::string said[2];
        for (int i = 0; i < 2; ++i) {
            const fs::path& dir = (i == 0 ? alone : stale).path();
            fs::remove_all(dir / "data");
            ChildSpec run{
                {(dir / "archery").string(), "--data-dir", (dir / "data").string()}, {}, dir, dir / "out.txt"};
            run.args.insert(run.args.end(), c.args.begin(), c.args.end());
            EXPECT_EQ(runToEnd(run), c.exitCode) << i;
            said[i] = readFile(run.output) + readFile(dir / "trace.txt");
        }
        const std::string refusal = (stale.path() / c.refusedIn).string() +
                                    " is built for module version 99, the game for version " +
                                    std::to_string(ARCHERY_MODULE_ABI);
        EXPECT_NE(said[1].find(c.before + refusal + c.after), std::string::npos) << said[1];
        std::string expected = said[0];
        for (const auto& name : moduleNames)
            expected =
                replaced(expected, "no " + name + " beside the game",
                         (stale.path() / name).string() + " is built for module version 99, the game for version " +
                             std::to_string(ARCHERY_MODULE_ABI));
        EXPECT_EQ(said[1], expected);
    }
}

} // namespace
} // namespace testing_window
