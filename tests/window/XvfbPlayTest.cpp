// SPDX-License-Identifier: MIT
// The game in a real window on a virtual X display, played with a real pointer: a drag on the
// bow's string launches an arrow, a hidden window runs no frames until it is shown again, the
// game activates once at its start and once after each hide and show, a screenshot comes from
// the window, SIGTERM and the loss of the display end the run with its final state written, a
// second window on the same data folder is refused, a window resized to other shapes keeps
// the whole play field in view, the HUD's pause button pauses and the pause screen's buttons
// answer, and a paused window is drawn again at every shape it takes, fullscreen too under a
// window manager. Needs Xvfb and xdotool (tools/setup.sh installs them; skipped without them)
// and, for fullscreen, openbox (installed there too).
#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <nlohmann/json.hpp>

#include "engine/render/FontChoice.h"
#include "tests/window/WindowFixture.h"

namespace testing_window {
namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;

// xdotool words that move the pointer to where a world point shows in the 1280x720 window:
// 10 world units of height centred on 0, 72 pixels a unit, y counted from the top.
void moveTo(std::vector<std::string>& words, const std::string& window, float x, float y) {
    words.insert(words.end(), {"mousemove", "--window", window, std::to_string(static_cast<int>(640 + x * 72)),
                               std::to_string(static_cast<int>(360 - y * 72))});
}

// The trace's whole lines: a running game may be writing the last one.
std::vector<nlohmann::json> traceLines(const fs::path& file) {
    std::vector<nlohmann::json> lines;
    std::istringstream in(readFile(file));
    for (std::string line; std::getline(in, line) && !in.eof();) lines.push_back(nlohmann::json::parse(line));
    return lines;
}

const nlohmann::json* logLine(const std::vector<nlohmann::json>& lines, const std::string& start) {
    for (const auto& l : lines)
        if (l.contains("log") && l["log"].get<std::string>().rfind(start, 0) == 0) return &l;
    return nullptr;
}

// Whether `text` shows up in `file` (the trace, whose log lines are written at once) in time.
bool appearsIn(const fs::path& file, const std::string& text, std::chrono::seconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (readFile(file).find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// The state lines of a trace, from the last: their frame and state.
std::vector<nlohmann::json> stateLines(const fs::path& file) {
    std::vector<nlohmann::json> states;
    for (auto& l : traceLines(file))
        if (l.contains("state")) states.push_back(std::move(l));
    return states;
}

std::size_t occurrences(const fs::path& file, const std::string& text) {
    const std::string content = readFile(file);
    std::size_t n = 0;
    for (std::size_t at = content.find(text); at != std::string::npos; at = content.find(text, at + 1)) ++n;
    return n;
}

// Whether the condition holds within the limit: generous, for a slow and loaded machine.
bool eventually(const std::function<bool()>& condition, std::chrono::seconds limit = std::chrono::seconds(90)) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// A script of state lines every 5 frames, each with the named objects, for a run that lasts
// until the test ends it: the test sees the game's frames and state as they go.
fs::path dumpScript(const fs::path& dir, const std::vector<std::string>& names = {}) {
    std::string dumps;
    for (int frame = 5; frame <= 60000; frame += 5) {
        dumps += std::to_string(frame) + " dump";
        for (const auto& n : names) dumps += " " + n;
        dumps += "\n";
    }
    const fs::path script = dir / "dumps.txt";
    std::ofstream(script) << dumps;
    return script;
}

class XvfbPlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        xvfb_ = onPath("Xvfb");
        xdotool_ = onPath("xdotool");
        if (xvfb_.empty() || xdotool_.empty()) GTEST_SKIP() << "needs Xvfb and xdotool (tools/setup.sh installs them)";
        if (!fs::exists(archeryBinary())) GTEST_SKIP() << "archery is not built at " << archeryBinary();
        startDisplay(displaySize());
    }
    // The virtual screen's size and depth: large enough for every window the test makes.
    virtual std::string displaySize() const { return "1280x720x24"; }

    // Xvfb picks a free display itself and says which once it takes connections.
    void startDisplay(const std::string& size = "1280x720x24") {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        display_ = std::make_unique<Child>(
            ChildSpec{{xvfb_.string(), "-displayfd", std::to_string(fds[1]), "-screen", "0", size, "-nolisten", "tcp"},
                      {},
                      {},
                      dir.path() / "xvfb.txt"});
        ::close(fds[1]);
        pollfd ready{fds[0], POLLIN, 0};
        std::string number;
        char c = 0;
        while (::poll(&ready, 1, 30'000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(fds[0]);
        ASSERT_FALSE(number.empty()) << "Xvfb did not start: " << readFile(dir.path() / "xvfb.txt");
        displayName_ = ":" + number;
    }

    // Xvfb has no GPU: the game draws in software and puts its frames up without GL, whose
    // Mesa drivers keep allocations to the end that leak checkers cannot trace to them.
    std::vector<std::pair<std::string, std::string>> displayEnv() const {
        return {{"DISPLAY", displayName_},
                {"WAYLAND_DISPLAY", ""},
                {"SDL_VIDEODRIVER", "x11"},
                {"SDL_AUDIODRIVER", "dummy"},
                {"SDL_RENDER_DRIVER", "software"},
                {"SDL_FRAMEBUFFER_ACCELERATION", "0"},
                // The game's reminder must not reach the machine's own desktop or systemd.
                {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/archery-test-bus"},
                {"XDG_CONFIG_HOME", (dir.path() / "config").string()},
                // Nor its picture cache the machine's.
                {"XDG_CACHE_HOME", (dir.path() / "cache").string()}};
    }

    // env: set over displayEnv() (an empty value unsets).
    std::unique_ptr<Child> startGame(std::vector<std::string> args,
                                     const std::vector<std::pair<std::string, std::string>>& env = {}) {
        args.insert(args.begin(), {archeryBinary().string(), "--size", "1280x720", "--data-dir",
                                   (dir.path() / "data").string(), "--trace", trace().string(),
                                   // The window's push layer would reach the machine's own session bus.
                                   "--set", "push.enabled=0"});
        auto environment = displayEnv();
        for (const auto& [name, value] : env) {
            std::erase_if(environment, [&](const auto& e) { return e.first == name; });
            environment.emplace_back(name, value);
        }
        return std::make_unique<Child>(ChildSpec{args, environment, dir.path(), dir.path() / "game.txt"});
    }

    // xdotool with these words; what it printed.
    std::string xdotool(const std::vector<std::string>& words) {
        ChildSpec spec{{xdotool_.string()}, displayEnv(), {}, dir.path() / "xdotool.txt"};
        spec.args.insert(spec.args.end(), words.begin(), words.end());
        EXPECT_EQ(runToEnd(spec, seconds(90)), 0) << readFile(spec.output);
        return readFile(spec.output);
    }

    std::string waitForWindow() {
        std::istringstream found(xdotool({"search", "--sync", "--onlyvisible", "--name", "^Archery$"}));
        std::string id;
        found >> id;
        return id;
    }

    // Sends the xdotool words and waits until the game has taken what they did: the run's
    // recording (on disk for every frame with input) gains a line with `recordedAs`. The next
    // words then reach a later frame, however slow the machine.
    void act(const std::vector<std::string>& words, const std::string& recordedAs) {
        const std::size_t before = occurrences(recording(), recordedAs);
        xdotool(words);
        EXPECT_TRUE(eventually([&] { return occurrences(recording(), recordedAs) > before; }))
            << "the game never took '" << recordedAs << "'";
    }
    // A press at a world point, moves through the others and a release at the last, each step
    // in a frame of its own.
    void drag(const std::string& window, std::pair<float, float> from,
              std::initializer_list<std::pair<float, float>> through) {
        std::vector<std::string> move;
        moveTo(move, window, from.first, from.second);
        act(move, " mouse move");
        act({"mousedown", "1"}, " mouse down");
        for (const auto& [x, y] : through) {
            move.clear();
            moveTo(move, window, x, y);
            act(move, " mouse move");
        }
        act({"mouseup", "1"}, " mouse up");
    }
    // A press and a release at a window pixel, each in a frame of its own.
    void click(const std::string& window, int x, int y) {
        act({"mousemove", "--window", window, std::to_string(x), std::to_string(y)}, " mouse move");
        act({"mousedown", "1"}, " mouse down");
        act({"mouseup", "1"}, " mouse up");
    }
    // Waits until the trace has a state line `frames` frames past its last one now.
    void runFrames(int frames) {
        const auto last = [&] {
            const auto states = stateLines(trace());
            return states.empty() ? 0 : states.back()["f"].get<int>();
        };
        const int from = last();
        EXPECT_TRUE(eventually([&] { return last() >= from + frames; })) << "the game stopped at frame " << last();
    }

    const std::string& displayName() const { return displayName_; }
    fs::path trace() const { return dir.path() / "trace.jsonl"; }
    fs::path recording() const { return dir.path() / "game.script"; }
    // Ends the X server at once, as a crashed or killed session would.
    void killDisplay() { ::kill(display_->pid(), SIGKILL); }

    TempDir dir;

private:
    fs::path xvfb_, xdotool_;
    std::string displayName_;
    std::unique_ptr<Child> display_; // last: the game and xdotool are gone before their display
};

TEST_F(XvfbPlayTest, ADragOnTheStringShootsAndAHiddenWindowRunsNoFrames) {
    auto game = startGame({"--scene", "1", "--record", recording().string()});
    const std::string window = waitForWindow();
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(appearsIn(trace(), "first frame on screen", seconds(90)));

    // Press on the string, pull back and a little down in steps, let go.
    drag(window, {-6.7f, -1.5f}, {{-6.9f, -1.52f}, {-7.1f, -1.55f}, {-7.3f, -1.58f}, {-7.5f, -1.6f}});
    ASSERT_TRUE(appearsIn(trace(), "ound---", seconds(90))) << "the shot's sound line";

    // Away for a while, as a minimised window is.
    xdotool({"windowunmap", "--sync", window});
    ASSERT_TRUE(appearsIn(trace(), "the window is minimised or hidden", seconds(90)));
    xdotool({"sleep", "1", "windowmap", "--sync", window});
    ASSERT_TRUE(appearsIn(trace(), "the window is back", seconds(90)));

    ::kill(game->pid(), SIGTERM);
    ASSERT_EQ(game->wait(seconds(90)), 128 + SIGTERM) << readFile(dir.path() / "game.txt");
    const auto lines = traceLines(trace());
    ASSERT_FALSE(lines.empty());
    const auto& last = lines.back();
    ASSERT_TRUE(last.contains("state")) << last;
    EXPECT_EQ(last["state"]["arrows"], 9) << "one arrow left the bow";

    const auto* paused = logLine(lines, "the window is minimised or hidden");
    const auto* resumed = logLine(lines, "the window is back");
    ASSERT_TRUE(paused && resumed);
    EXPECT_EQ((*resumed)["f"].get<int>(), (*paused)["f"].get<int>() + 1)
        << "only the frame that tells the game it pauses runs while the window is away";
}

// The game counts an activation at its start and one at each return from a pause. The hidden
// and shown events of the window's first mapping are no pause: the start counts one, as a
// headless start does, and each hide and show after it one more, in the frame after the show.
// The window presents through GL, as a player's does: SDL then makes the window again for its
// GL context, hiding and showing it before the first frame.
TEST_F(XvfbPlayTest, AWindowActivatesOnceAtItsStartAndOnceAfterEachHideAndShow) {
    // Mesa's GL driver keeps allocations to the end and is unloaded before a leak checker looks,
    // which then cannot tell them from the game's; the other window tests, without GL, check
    // the game's own.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    auto game = startGame({"--script", dumpScript(dir.path()).string()},
                          {{"SDL_FRAMEBUFFER_ACCELERATION", ""},
                           {"ASAN_OPTIONS", std::string(sanitizer ? sanitizer : "") + ":detect_leaks=0"}});
    const std::string window = waitForWindow();
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(appearsIn(trace(), "first frame on screen", seconds(90)));
    ASSERT_TRUE(appearsIn(trace(), R"("call":"activate")", seconds(90)));
    // Long enough for a second activation of the start to have come, had there been one.
    runFrames(30);

    for (int away = 0; away < 2; ++away) {
        const std::size_t hidden = occurrences(trace(), "the window is minimised or hidden");
        const std::size_t back = occurrences(trace(), "the window is back");
        xdotool({"windowunmap", "--sync", window});
        ASSERT_TRUE(eventually([&] { return occurrences(trace(), "the window is minimised or hidden") > hidden; }));
        xdotool({"sleep", "0.5", "windowmap", "--sync", window});
        ASSERT_TRUE(eventually([&] { return occurrences(trace(), "the window is back") > back; }));
        runFrames(10);
    }

    ::kill(game->pid(), SIGTERM);
    ASSERT_EQ(game->wait(seconds(90)), 128 + SIGTERM) << readFile(dir.path() / "game.txt");
    std::vector<int> activations, expected;
    int firstHide = 0;
    for (const auto& l : traceLines(trace())) {
        if (l.contains("analytics") && l["analytics"]["call"] == "activate") activations.push_back(l["f"]);
        if (!l.contains("log")) continue;
        const std::string text = l["log"];
        if (text.starts_with("the window is minimised or hidden") && !firstHide) firstHide = l["f"];
        if (text.starts_with("the window is back")) expected.push_back(l["f"].get<int>() + 1);
    }
    ASSERT_EQ(expected.size(), 2u);
    ASSERT_FALSE(activations.empty());
    EXPECT_LT(activations.front(), firstHide) << "the start's own activation";
    expected.insert(expected.begin(), activations.front());
    EXPECT_EQ(activations, expected) << "one at the start, then one in the frame after each show";
}

TEST_F(XvfbPlayTest, AScreenshotComesFromTheWindow) {
    const fs::path shot = dir.path() / "window.png";
    auto game = startGame({"--scene", "1", "--frames", "30", "--screenshot", shot.string()});
    ASSERT_EQ(game->wait(seconds(120)), 0) << readFile(dir.path() / "game.txt");
    SDL_Surface* picture = IMG_Load(shot.c_str());
    ASSERT_NE(picture, nullptr) << IMG_GetError();
    EXPECT_EQ(picture->w, 1280);
    EXPECT_EQ(picture->h, 720);
    SDL_FreeSurface(picture);
    // The font it drew with is kept for the next start.
    const std::string font = readFile(dir.path() / "cache" / "archery" / "font");
    ASSERT_FALSE(font.empty());
    EXPECT_TRUE(eng::FontChoice::looksLikeFont(font.substr(0, font.find('\n')))) << font;
    // Kept for a look after the run.
    const fs::path kept = fs::temp_directory_path() / "archery-xvfb-play.png";
    fs::copy_file(shot, kept, fs::copy_options::overwrite_existing);
    std::cout << "window screenshot: " << kept.string() << "\n";
}

TEST_F(XvfbPlayTest, SigtermEndsTheWindowWithItsFinalState) {
    auto game = startGame({});
    ASSERT_FALSE(waitForWindow().empty());
    ASSERT_TRUE(appearsIn(trace(), "first frame on screen", seconds(90)));
    ::kill(game->pid(), SIGTERM);
    EXPECT_EQ(game->wait(seconds(90)), 128 + SIGTERM) << readFile(dir.path() / "game.txt");
    const auto lines = traceLines(trace());
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines.back().contains("state")) << lines.back();
    EXPECT_GE(lines.back()["f"].get<int>(), 1);
    EXPECT_TRUE(fs::exists(dir.path() / "data" / "settings.sqlite"));
}

// A window game played with a real pointer and keys, written down with --record, replays
// headless to the very state the window ended in; a replay's own recording replays alike.
TEST_F(XvfbPlayTest, ARecordedWindowGameReplaysHeadlessToTheSameState) {
    auto game = startGame(
        {"--scene", "1", "--record", recording().string(), "--script", dumpScript(dir.path(), {"Arrow"}).string()});
    const std::string window = waitForWindow();
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(appearsIn(trace(), "first frame on screen", seconds(90)));
    drag(window, {-6.7f, -1.5f}, {{-7.1f, -1.55f}, {-7.5f, -1.6f}});
    // The shot has ended (a score or a life lost) and the next arrow lies on the bow.
    ASSERT_TRUE(eventually([&] {
        const auto states = stateLines(trace());
        if (states.empty()) return false;
        const auto& s = states.back()["state"];
        const auto& arrow = s["objects"]["Arrow"];
        return (s["score"].get<int>() > 0 || s["lives"].get<int>() < 3) && !arrow.is_null() &&
               arrow["active"].get<bool>() && arrow["x"].get<double>() < -5;
    })) << readFile(trace());
    // The keys: Up turns the bow a little, a held Space draws and its release shoots.
    act({"keydown", "--window", window, "Up"}, " key down up");
    runFrames(10);
    act({"keyup", "--window", window, "Up"}, " key up up");
    act({"keydown", "--window", window, "space"}, " key down space");
    runFrames(45);
    act({"keyup", "--window", window, "space"}, " key up space");
    // Both shots have left the bow (their sounds).
    ASSERT_TRUE(eventually([&] { return occurrences(trace(), "ound---") == 2; })) << readFile(trace());
    ::kill(game->pid(), SIGTERM);
    ASSERT_EQ(game->wait(seconds(90)), 128 + SIGTERM) << readFile(dir.path() / "game.txt");
    const auto windowEnd = traceLines(trace()).back();
    ASSERT_TRUE(windowEnd.contains("state")) << windowEnd;

    // Headless, each run on a fresh data folder, each recording its own replay.
    const auto replay = [&](const fs::path& script, const std::string& name) {
        const fs::path out = dir.path() / (name + ".jsonl");
        ChildSpec spec{{archeryBinary().string(), "--headless", "--script", script.string(), "--trace", out.string(),
                        "--data-dir", (dir.path() / (name + "-data")).string(), "--record",
                        (dir.path() / (name + ".script")).string()},
                       displayEnv(),
                       dir.path(),
                       dir.path() / (name + ".txt")};
        EXPECT_EQ(runToEnd(spec, seconds(120)), 0) << readFile(spec.output);
        return traceLines(out).back();
    };
    const auto first = replay(recording(), "replay");
    EXPECT_EQ(first, windowEnd) << "the replay ends where the window did";
    EXPECT_EQ(windowEnd["state"]["arrows"].get<int>(), 8) << "both shots are in the state";
    const auto second = replay(dir.path() / "replay.script", "again");
    EXPECT_EQ(second, windowEnd);
    EXPECT_EQ(readFile(dir.path() / "again.script"), readFile(dir.path() / "replay.script"))
        << "a replay's recording is the same bytes again";
}

// A player starting the game twice: the second window says the game is already running and
// goes, and the first plays on.
TEST_F(XvfbPlayTest, ASecondWindowOnTheSameDataFolderSaysTheGameIsRunningAndGoes) {
    auto game = startGame({});
    ASSERT_FALSE(waitForWindow().empty());
    ASSERT_TRUE(appearsIn(trace(), "first frame on screen", seconds(90)));
    // Where the desktop can show the message box (X fonts, zenity) no one would close it: the
    // test leaves it out as the README says, on every machine alike.
    auto env = displayEnv();
    env.emplace_back("ARCHERY_NO_MESSAGE_BOX", "1");
    ChildSpec second{
        {archeryBinary().string(), "--data-dir", (dir.path() / "data").string(), "--set", "push.enabled=0"},
        env,
        dir.path(),
        dir.path() / "second.txt"};
    EXPECT_EQ(runToEnd(second, seconds(90)), 1) << readFile(second.output);
    const std::string said = readFile(second.output);
    EXPECT_NE(said.find("the game is already running on the data folder"), std::string::npos) << said;
    EXPECT_EQ(said.find("no message box could be shown"), std::string::npos) << said;
    ::kill(game->pid(), SIGTERM);
    EXPECT_EQ(game->wait(seconds(90)), 128 + SIGTERM) << "the first window played on";
}

// The X server going away mid-game (a killed session) ends the run in order, not by Xlib's exit.
TEST_F(XvfbPlayTest, LosingTheDisplayEndsTheWindowWithItsFinalState) {
    auto game = startGame({});
    ASSERT_FALSE(waitForWindow().empty());
    ASSERT_TRUE(appearsIn(trace(), "first frame on screen", seconds(90)));
    killDisplay();
    EXPECT_EQ(game->wait(seconds(90)), 1) << readFile(dir.path() / "game.txt");
    const auto lines = traceLines(trace());
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(logLine(lines, "the display was lost"), nullptr);
    EXPECT_TRUE(lines.back().contains("state")) << lines.back();
    EXPECT_TRUE(fs::exists(dir.path() / "data" / "settings.sqlite"));
}

// Whether the game's window is on screen, asked of the X server straight away: the moment it
// shows, the game is still opening (making its renderer, setting its icon, drawing the first
// frame), when SDL waits on the display the most.
bool windowShown(Display* d) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) return false;
    bool shown = false;
    for (unsigned i = 0; i < count && !shown; ++i) {
        char* name = nullptr;
        XWindowAttributes a{};
        if (XFetchName(d, children[i], &name) && name && std::string(name) == "Archery" &&
            XGetWindowAttributes(d, children[i], &a))
            shown = a.map_state == IsViewable;
        if (name) XFree(name);
    }
    if (children) XFree(children);
    return shown;
}

// The X server going away while the window opens ends the run at once with exit 1, neither
// spinning in SDL's wait for an answer that cannot come (deaf to SIGTERM) nor crashing on one.
TEST_F(XvfbPlayTest, LosingTheDisplayAsTheWindowOpensEndsTheRun) {
    Display* watcher = XOpenDisplay(displayName().c_str());
    ASSERT_NE(watcher, nullptr);
    auto game = startGame({});
    const auto until = std::chrono::steady_clock::now() + seconds(90);
    bool shown = false;
    while (!(shown = windowShown(watcher)) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Held still while the display goes, so the loss lands in the middle of the opening.
    ::kill(game->pid(), SIGSTOP);
    XCloseDisplay(watcher);
    ASSERT_TRUE(shown);
    killDisplay();
    ::kill(game->pid(), SIGCONT);
    const auto ended = game->wait(seconds(30));
    if (!ended) ::kill(game->pid(), SIGKILL);
    ASSERT_EQ(ended, 1) << readFile(dir.path() / "game.txt");
    // Lost before the run began: said on the terminal; once begun: the run's own end.
    const auto lines = traceLines(trace());
    if (readFile(dir.path() / "game.txt").find("the display was lost as the window opened") == std::string::npos) {
        ASSERT_FALSE(lines.empty()) << readFile(dir.path() / "game.txt");
        EXPECT_NE(logLine(lines, "the display was lost"), nullptr);
        EXPECT_TRUE(lines.back().contains("state")) << lines.back();
    }
}

// A player's way through the menus with the mouse and the keyboard: the start page's play
// button into the game, the game's menu button back, Escape for the exit panel, and quit.
TEST_F(XvfbPlayTest, FromTheStartPageIntoTheGameBackAndQuit) {
    auto game = startGame({"--record", recording().string(), "--script",
                           dumpScript(dir.path(), {"PlayButton", "MenuButton", "QuitButton"}).string()});
    const std::string window = waitForWindow();
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(appearsIn(trace(), "first frame on screen", seconds(90)));
    // Where the trace shows the button at rest (panels and the HUD slide in): the same place
    // in the last two state lines, in window pixels.
    const auto restingAt = [&](const std::string& name) {
        std::pair<int, int> at{-1, -1};
        EXPECT_TRUE(eventually([&] {
            const auto states = stateLines(trace());
            if (states.size() < 2) return false;
            const auto& now = states.back()["state"]["objects"][name];
            const auto& before = states[states.size() - 2]["state"]["objects"][name];
            if (now.is_null() || before.is_null() || !now["active"].get<bool>() || now != before) return false;
            at = {static_cast<int>(now["sx"].get<double>()), 720 - static_cast<int>(now["sy"].get<double>())};
            return true;
        })) << name
            << " never came to rest";
        return at;
    };
    auto [x, y] = restingAt("PlayButton");
    click(window, x, y);
    ASSERT_TRUE(appearsIn(trace(), R"("name":"Game")", seconds(90)));
    std::tie(x, y) = restingAt("MenuButton");
    click(window, x, y);
    // The start page's own back-key handling answers once it is loaded.
    ASSERT_TRUE(eventually([&] { return occurrences(trace(), R"("scene":0,"name")") == 2; }));
    act({"keydown", "--window", window, "Escape"}, " key down back");
    act({"keyup", "--window", window, "Escape"}, " key up back");
    ASSERT_TRUE(appearsIn(trace(), "hided main panel...", seconds(90)));
    std::tie(x, y) = restingAt("QuitButton");
    click(window, x, y);
    EXPECT_EQ(game->wait(seconds(90)), 0) << readFile(dir.path() / "game.txt");
    const auto lines = traceLines(trace());
    std::vector<int> scenes;
    for (const auto& l : lines)
        if (l.contains("scene") && l.contains("name")) scenes.push_back(l["scene"].get<int>());
    EXPECT_EQ(scenes, (std::vector<int>{0, 1, 0}));
    EXPECT_NE(logLine(lines, "Working............"), nullptr);
}

// The HUD's pause button pauses a window game for the mouse: the pause screen's buttons answer
// in the still frames that input brings, every frame of the pause runs no game time, Resume
// goes on and Menu, after a second pause, leaves for the start page.
TEST_F(XvfbPlayTest, ThePauseButtonPausesAndThePauseScreensButtonsAnswerTheMouse) {
    auto game = startGame({"--scene", "1", "--record", recording().string(), "--script",
                           dumpScript(dir.path(), {"PauseButton"}).string()});
    const std::string window = waitForWindow();
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(appearsIn(trace(), "first frame on screen", seconds(90)));
    // Where the last state line shows the button, in window pixels, once it is up.
    const auto shownAt = [&](const std::string& name, std::pair<int, int>& at) {
        const auto states = stateLines(trace());
        if (states.empty()) return false;
        const auto& o = states.back()["state"]["objects"][name];
        if (o.is_null() || !o["active"].get<bool>()) return false;
        at = {static_cast<int>(o["sx"].get<double>()), 720 - static_cast<int>(o["sy"].get<double>())};
        return true;
    };
    // The pause screen's buttons, laid out for 1920x1080 and drawn at 2/3 of that: 180 units
    // either side of the middle and 230 below it. (A paused window writes its state lines out
    // only when more follow, so they cannot tell where.)
    const auto onPauseScreen = [](int unitsRight) {
        return std::pair<int, int>{640 + unitsRight * 2 / 3, 360 + 230 * 2 / 3};
    };
    std::pair<int, int> pause{-1, -1};
    ASSERT_TRUE(eventually([&] { return shownAt("PauseButton", pause); }));
    click(window, pause.first, pause.second);
    ASSERT_TRUE(appearsIn(trace(), "paused by the player", seconds(90)));
    const auto [rx, ry] = onPauseScreen(-180);
    click(window, rx, ry);
    ASSERT_TRUE(appearsIn(trace(), "the player goes on", seconds(90)));

    ASSERT_TRUE(eventually([&] { return shownAt("PauseButton", pause); }));
    click(window, pause.first, pause.second);
    ASSERT_TRUE(eventually([&] { return occurrences(trace(), "paused by the player") == 2; }));
    const auto [mx, my] = onPauseScreen(180);
    click(window, mx, my);
    ASSERT_TRUE(appearsIn(trace(), R"("scene":0,"name":"StartPage")", seconds(90)));
    ::kill(game->pid(), SIGTERM);
    ASSERT_EQ(game->wait(seconds(90)), 128 + SIGTERM) << readFile(dir.path() / "game.txt");

    // Each frame of the first pause, from the one after the ask to the Resume's, ran no time.
    const auto lines = traceLines(trace());
    const auto* paused = logLine(lines, "paused by the player");
    const auto* resumed = logLine(lines, "the player goes on");
    ASSERT_TRUE(paused && resumed);
    const int from = (*paused)["f"].get<int>() + 1, to = (*resumed)["f"].get<int>();
    ASSERT_GE(to, from + 3) << "the pause's frames: its first, and those of the pointer's move, press and release";
    const std::string recorded = readFile(recording());
    for (int f = from; f <= to; ++f)
        EXPECT_NE(recorded.find("\n" + std::to_string(f) + " dt 0\n"), std::string::npos) << "frame " << f;
}

// A real window resized in mid-game to 4:3, square, portrait and 21:9: at every shape the
// bow's tips, the target's marks and the HUD's texts and controls, as the game's own trace
// gives them in screen pixels, lie inside the window.
class XvfbResizeTest : public XvfbPlayTest {
protected:
    std::string displaySize() const override { return "2600x1400x24"; }
};

TEST_F(XvfbResizeTest, ThePlayFieldStaysWholeAsTheWindowChangesShape) {
    const std::vector<std::string> names = {"BowTopPoint", "BowBottomPoint", "Bow",    "TopPos",
                                            "BottomPos",   "TopPos3",        "Target", "ScoreText",
                                            "ArrowsText",  "MenuButton",     "Life1",  "Life3"};
    auto game = startGame({"--scene", "1", "--script", dumpScript(dir.path(), names).string()});
    const std::string window = waitForWindow();
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(appearsIn(trace(), "first frame on screen", seconds(90)));

    const std::vector<std::pair<int, int>> shapes = {{1024, 768}, {1000, 1000}, {720, 1280}, {2520, 1080}};
    for (const auto& [w, h] : shapes) {
        xdotool({"windowsize", "--sync", window, std::to_string(w), std::to_string(h)});
        // A few state lines at the new shape before the next.
        const std::string shape =
            R"("screen":{"width":)" + std::to_string(w) + R"(,"height":)" + std::to_string(h) + "}";
        ASSERT_TRUE(eventually([&] { return occurrences(trace(), shape) >= 3; }))
            << "no state lines at " << w << "x" << h;
    }
    ::kill(game->pid(), SIGTERM);
    ASSERT_EQ(game->wait(seconds(90)), 128 + SIGTERM) << readFile(dir.path() / "game.txt");

    std::vector<std::pair<int, int>> seen;
    for (const auto& line : traceLines(trace())) {
        if (!line.contains("state") || !line["state"].contains("screen")) continue;
        const auto& state = line["state"];
        const int w = state["screen"]["width"], h = state["screen"]["height"];
        if (seen.empty() || seen.back() != std::pair{w, h}) seen.emplace_back(w, h);
        for (const auto& n : names) {
            SCOPED_TRACE(n + " at frame " + std::to_string(line["f"].get<int>()) + " in " + std::to_string(w) + "x" +
                         std::to_string(h));
            const auto& o = state["objects"][n];
            ASSERT_FALSE(o.is_null());
            const double x = o["sx"].get<double>(), y = o["sy"].get<double>();
            EXPECT_TRUE(x >= 0 && x <= w && y >= 0 && y <= h) << "at (" << x << "," << y << ")";
        }
    }
    for (const auto& shape : shapes)
        EXPECT_NE(std::find(seen.begin(), seen.end(), shape), seen.end())
            << "no state line at " << shape.first << "x" << shape.second;
}

// What a window shows on the X server, as grey levels (0-255) a pixel, row by row from the top.
struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb; // 3 bytes a pixel
    int brightness(int x, int y) const {
        const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
        return std::min({rgb[at], rgb[at + 1], rgb[at + 2]});
    }
};

Picture windowPicture(const std::string& displayName, const std::string& windowId) {
    Picture p;
    Display* d = XOpenDisplay(displayName.c_str());
    if (!d) return p;
    const Window w = std::stoul(windowId);
    XWindowAttributes a{};
    if (XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable) {
        if (XImage* image = XGetImage(d, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap)) {
            p.width = a.width;
            p.height = a.height;
            p.rgb.resize(static_cast<std::size_t>(a.width) * a.height * 3);
            std::size_t at = 0;
            for (int y = 0; y < a.height; ++y)
                for (int x = 0; x < a.width; ++x) {
                    const unsigned long px = XGetPixel(image, x, y);
                    p.rgb[at++] = static_cast<std::uint8_t>((px >> 16) & 0xFF);
                    p.rgb[at++] = static_cast<std::uint8_t>((px >> 8) & 0xFF);
                    p.rgb[at++] = static_cast<std::uint8_t>(px & 0xFF);
                }
            XDestroyImage(image);
        }
    }
    XCloseDisplay(d);
    return p;
}

// What is wrong with a picture of the paused game at this size, or empty. The pause's shade
// dims every part of the scene; only its words ("Paused", the hint and its buttons beneath),
// around the middle, stay bright. A stale or cropped frame shows them off centre or not at all,
// and leaves unpainted blocks of pure black or white.
std::string pausedPictureFault(const Picture& p, int width, int height) {
    if (p.width != width || p.height != height)
        return "the window is " + std::to_string(p.width) + "x" + std::to_string(p.height);
    constexpr int kBlock = 32;
    for (int by = 0; by + kBlock <= height; by += kBlock)
        for (int bx = 0; bx + kBlock <= width; bx += kBlock) {
            const std::size_t first = (static_cast<std::size_t>(by) * width + bx) * 3;
            bool same = true;
            for (int y = by; y < by + kBlock && same; ++y)
                for (int x = bx; x < bx + kBlock && same; ++x) {
                    const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
                    for (int c = 0; c < 3; ++c) same = same && p.rgb[at + c] == p.rgb[first + c];
                }
            const int v = p.rgb[first];
            if (same && (v == 0 || v == 255) && p.rgb[first + 1] == v && p.rgb[first + 2] == v)
                return "a pure " + std::string(v ? "white" : "black") + " block at " + std::to_string(bx) + "," +
                       std::to_string(by);
        }
    int left = width, right = -1, top = height, bottom = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (p.brightness(x, y) > 200) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < 0) return "no bright words";
    const int cx = (left + right) / 2, cy = (top + bottom) / 2;
    if (std::abs(cx - width / 2) > width / 20 || std::abs(cy - height / 2) > height / 10)
        return "the bright words are centred at " + std::to_string(cx) + "," + std::to_string(cy);
    // Nothing bright away from the middle: the HUD's words in the corners and the clouds are
    // dimmed with the rest (a frame from before the pause has them bright, centred as a whole).
    if (left < width / 4 || right > width * 3 / 4 || top < height / 5 || bottom > height * 4 / 5)
        return "bright pixels from " + std::to_string(left) + "," + std::to_string(top) + " to " +
               std::to_string(right) + "," + std::to_string(bottom) + ": the scene is not dimmed";
    return {};
}

// The mean difference of two pictures of one size, in grey levels.
double meanDifference(const Picture& a, const Picture& b) {
    double sum = 0;
    for (std::size_t i = 0; i < a.rgb.size(); ++i) sum += std::abs(int(a.rgb[i]) - int(b.rgb[i]));
    return sum / static_cast<double>(std::max<std::size_t>(a.rgb.size(), 1));
}

// Whether a window manager runs on the display (it names its check window on the root).
bool windowManaged(const std::string& displayName) {
    Display* d = XOpenDisplay(displayName.c_str());
    if (!d) return false;
    const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
    bool managed = false;
    if (check != 0) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, left = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type, &format, &count, &left,
                               &data) == Success) {
            managed = count == 1;
            if (data) XFree(data);
        }
    }
    XCloseDisplay(d);
    return managed;
}

// Paused by the player, the window is drawn again whenever the system asks: resized to 32:9
// and back, and switched to fullscreen and back, it shows the paused scene filling it each
// time, and back at its first size the picture is the one of the pause's start (no game time
// has passed).
class XvfbPausedTest : public XvfbPlayTest {
protected:
    std::string displaySize() const override { return "3840x1440x24"; }

    // Fullscreen is the window manager's to grant: without one X keeps the window's size while
    // SDL takes it as fullscreen. Openbox (tools/setup.sh installs it) runs on the test's own
    // display, with no session manager and none of the machine's settings.
    void startWindowManager() {
        const fs::path openbox = onPath("openbox");
        ASSERT_FALSE(openbox.empty()) << "needs openbox (tools/setup.sh installs it)";
        auto env = displayEnv();
        env.emplace_back("HOME", dir.path().string());
        const ChildSpec spec{{openbox.string(), "--sm-disable"}, env, dir.path(), dir.path() / "openbox.txt"};
        // On a loaded machine its first connection can fail: it is started again then.
        int starts = 0;
        ASSERT_TRUE(eventually(
            [&] {
                if (!windowManager_ || (windowManager_->wait(seconds(0)) && starts < 5)) {
                    windowManager_ = std::make_unique<Child>(spec);
                    ++starts;
                }
                return windowManaged(displayName());
            },
            seconds(30)))
            << "openbox did not take the display in " << starts << " starts: " << readFile(dir.path() / "openbox.txt");
    }

    // Starts a game, pauses it with P and checks the pause's first picture.
    void startPaused() {
        game_ = startGame({"--scene", "1"});
        window_ = waitForWindow();
        ASSERT_FALSE(window_.empty());
        ASSERT_TRUE(appearsIn(trace(), "first frame on screen", seconds(90)));
        // At the screen's corner, so the window lies wholly on it at 3840 wide.
        xdotool({"windowmove", "--sync", window_, "0", "0"});
        xdotool({"key", "--window", window_, "p"});
        ASSERT_TRUE(appearsIn(trace(), "paused by the player", seconds(90)));
        ASSERT_TRUE(showsPaused(1280, 720));
        atStart_ = picture_;
    }
    // Whether the window comes to show the paused scene at this size; the picture is kept.
    bool showsPaused(int w, int h) {
        std::string fault;
        const bool ok = eventually(
            [&] {
                picture_ = windowPicture(displayName(), window_);
                fault = pausedPictureFault(picture_, w, h);
                return fault.empty();
            },
            seconds(30));
        EXPECT_TRUE(ok) << "at " << w << "x" << h << ": " << fault;
        return ok;
    }
    // Back at the first size, the picture is the pause's first: the same scene, no time gone.
    // The window manager may hand the window back at its size a moment before the picture drawn
    // for it shows, so the picture is read again until it matches, within the limit.
    void showsThePauseStart() {
        if (!showsPaused(1280, 720)) return;
        double difference = meanDifference(picture_, atStart_);
        eventually(
            [&] {
                if (difference < 2.0) return true;
                picture_ = windowPicture(displayName(), window_);
                if (!pausedPictureFault(picture_, 1280, 720).empty()) return false;
                difference = meanDifference(picture_, atStart_);
                return difference < 2.0;
            },
            seconds(30));
        EXPECT_LT(difference, 2.0) << "the picture back at 1280x720 is not the pause's first";
    }
    // Still the player's pause throughout: the game runs on only after P.
    void endPaused() {
        EXPECT_EQ(occurrences(trace(), "the player goes on"), 0u);
        ::kill(game_->pid(), SIGTERM);
        EXPECT_EQ(game_->wait(seconds(90)), 128 + SIGTERM) << readFile(dir.path() / "game.txt");
    }

    std::unique_ptr<Child> windowManager_; // before the game: it goes after it
    std::unique_ptr<Child> game_;
    std::string window_;
    Picture picture_, atStart_;
};

TEST_F(XvfbPausedTest, APausedWindowIsDrawnAgainWhenResized) {
    ASSERT_NO_FATAL_FAILURE(startPaused());
    xdotool({"windowsize", "--sync", window_, "3840", "1080"});
    showsPaused(3840, 1080);
    xdotool({"windowsize", "--sync", window_, "1280", "720"});
    showsThePauseStart();
    endPaused();
}

TEST_F(XvfbPausedTest, APausedWindowIsDrawnAgainInAndOutOfFullscreen) {
    ASSERT_NO_FATAL_FAILURE(startWindowManager());
    ASSERT_NO_FATAL_FAILURE(startPaused());
    xdotool({"key", "--window", window_, "F11"});
    showsPaused(3840, 1440);
    xdotool({"key", "--window", window_, "F11"});
    showsThePauseStart();
    endPaused();
}
} // namespace
} // namespace testing_window
