// SPDX-License-Identifier: MIT
// The built executable as a user runs it: its version line, exit code 2 with a message for a
// bad command line, script or output file, exit code 1 when no window can be opened, a headless
// trace on stdout that matches one written to a file, and headless pictures (--screenshot,
// --render) drawn with no display and without changing the game.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sqlite3.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>

#include "tests/app/RunnerFixture.h"
#include "tests/support/HungBus.h"
#include "tests/support/OpensslServer.h"

namespace testing_app {
namespace {

// ctest names the binary; run by hand, it sits one folder above the test binary.
std::string binary() {
    // The fallback follows the link to the running test and strips two path levels:
    // /b/tests/run_tests gives /b/tests, then /b, then /b/archery. The working directory plays no
    // part, so a run by hand may start anywhere.
    if (const char* fromCtest = std::getenv("ARCHERY_BINARY")) return fromCtest;
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "archery").string();
}

struct Outcome {
    // Stays -1 when the pipe cannot be opened or the process did not exit normally. A real exit
    // code is 0 to 255, so -1 cannot be mistaken for one.
    int exitCode = -1;
    std::string out;
    std::string err;
};

// env: words put before the binary, such as "env -u DISPLAY".
Outcome runBinary(const std::string& args, const TempDir& scratch, const std::string& env = "") {
    const auto errFile = scratch.path() / "stderr.txt";
    // The shell splits this string into words, which is how args and env can each carry several;
    // nothing is quoted, so paths put into them must hold no spaces or shell characters. popen
    // gives a single pipe, taken by stdout, so stderr goes to a file in scratch. Each call
    // overwrites that file.
    const std::string command = env + " " + binary() + " " + args + " 2>" + errFile.string();
    Outcome o;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return o;
    std::array<char, 4096> buffer{};
    // Drains stdout to its end before pclose. A child with more output than the pipe holds would
    // otherwise block on its write or be cut off by the early close.
    for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) o.out.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    // pclose waits for the command and returns a wait status, not an exit code, so it has to be
    // unpacked: exit code 2 arrives as 512 on Linux.
    o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Read after pclose, when the command has ended and its messages are complete in the file.
    std::ifstream err(errFile);
    o.err.assign(std::istreambuf_iterator<char>(err), {});
    return o;
}

class ProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so a tree without the game
        // reports skipped tests rather than failed ones.
        if (!std::filesystem::exists(binary())) GTEST_SKIP() << "archery is not built at " << binary();
    }
    // Google Test builds a new fixture object for each test, so tests do not share this folder;
    // the runs inside one test do.
    TempDir scratch;
};

TEST_F(ProcessTest, VersionPrintsNameAndVersion) {
    const Outcome o = runBinary("--version", scratch);
    EXPECT_EQ(o.exitCode, 0);
    EXPECT_EQ(o.out, "archery " ARCHERY_VERSION "\n");
    EXPECT_EQ(o.err, "");
}

TEST_F(ProcessTest, BadCommandLinesAndScriptsExitTwoNamingTheProblem) {
    const auto script = scratch.path() / "script.txt";
    std::ofstream(script) << "# shots\n1 mouse down 1 1\n3 jump 4 5\n";
    // A terminal must not take a script's bytes for its own commands.
    const auto escapes = scratch.path() / "escapes.txt";
    // The verb itself is made of control bytes. The message has to spell them out, as \x1b and
    // \x07, instead of repeating them raw.
    std::ofstream(escapes) << "1 \x1b]0;owned\x07\x1b[2J 1 2\n";
    // Begins with a space because it is appended directly to the arguments of a case.
    const std::string data = " --data-dir " + (scratch.path() / "data").string();
    // Each case pairs the arguments with a piece of the expected stderr. The piece is searched
    // for, not compared whole, so text around it may change without breaking the test.
    const std::pair<std::string, std::string> cases[] = {
        {"--headless --bogus", "unknown argument '--bogus'"},
        {"--headless --frames ten", "bad value 'ten' for --frames"},
        {"--render", "option --render is for --headless runs"},
        {"--headless --script " + script.string() + data, script.string() + ":3: unknown verb 'jump'"},
        {"--headless --script " + (scratch.path() / "none.txt").string() + data, "cannot read the script"},
        {"--headless --trace " + (scratch.path() / "no/such/dir/t.jsonl").string() + data, "cannot write the trace"},
        {"--headless --screenshot " + (scratch.path() / "no/such/dir/s.png").string() + data,
         "cannot write the screenshot '" + (scratch.path() / "no/such/dir/s.png").string() + "'"},
        // Outputs that open but cannot take what is written, and a script that is a folder.
        {"--headless --trace /dev/full" + data, "could not write the whole trace to '/dev/full'"},
        {"--headless --screenshot /dev/full" + data, "cannot write the screenshot '/dev/full'"},
        {"--headless --script " + scratch.path().string() + data, scratch.path().string() + ": is a folder"},
        {"--headless --script " + escapes.string() + data, ":1: unknown verb '\\x1b]0;owned\\x07\\x1b[2J'"},
        {"--headless --scene -1" + data, "unknown scene '-1' (--scene)"},
    };
    for (const auto& [args, message] : cases) {
        SCOPED_TRACE(args);
        const Outcome o = runBinary(args, scratch);
        EXPECT_EQ(o.exitCode, 2);
        EXPECT_NE(o.err.find(message), std::string::npos) << o.err;
        EXPECT_EQ(o.err.find('\x1b'), std::string::npos) << "a control byte reached the terminal";
        // Holds for the output failures too: none of these cases sends its trace to stdout, so a
        // byte here would be a message on the wrong stream.
        EXPECT_EQ(o.out, "");
    }
}

// Runs the binary with its stderr on a pipe, as a terminal would be handed it; stdout goes to
// /dev/null. What came through the pipe, to its end.
std::string stderrThroughAPipe(const std::vector<std::string>& args) {
    int fds[2];
    if (::pipe(fds) != 0) return "no pipe";
    std::vector<std::string> words = {binary()};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, words[0].c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    std::string text;
    std::array<char, 4096> buffer{};
    for (ssize_t n; spawned == 0 && (n = ::read(fds[0], buffer.data(), buffer.size())) > 0;)
        text.append(buffer.data(), static_cast<std::size_t>(n));
    ::close(fds[0]);
    if (spawned == 0) waitpid(pid, nullptr, 0);
    return text;
}

// A server's status line and a push message's sender, data and token are outside text: each
// forges a screen clear and an [error] line, and the terminal gets every byte of it escaped.
TEST_F(ProcessTest, OutsideTextReachesTheTerminalWithItsControlBytesEscaped) {
    const std::string forged = "\x1b[2J[error]";
    testing_support::OpensslServer server(testing_support::OpensslServer::Mode::WholeResponses);
    ASSERT_EQ(server.why(), "");
    const auto promotion = server.folder() / "games/android/crosspromotion/newcrosspromotion";
    std::filesystem::create_directories(promotion);
    std::ofstream(promotion / "gamespromotion.JSON", std::ios::binary) << "HTTP/1.0 500 " << forged
                                                                       << " owned\x07\x7f\xc2\x9b"
                                                                          "0m\r\nContent-Length: 0\r\n\r\n";
    const auto script = scratch.path() / "outside.txt";
    std::ofstream(script, std::ios::binary) << "1 push token " << forged << "0123456789abcdefghijkl\n"
                                            << "2 push message " << forged << "sender " << forged << "key=" << forged
                                            << "value\xff\n"
                                            // The back key opens the more-games panel, which fetches the catalogue.
                                            << "5 key down back\n6 key up back\n";
    const std::vector<std::string> args = {"--headless",
                                           "--scene",
                                           "0",
                                           "--frames",
                                           "30",
                                           "--script",
                                           script.string(),
                                           "--set",
                                           "promo.host=127.0.0.1:" + std::to_string(server.port()),
                                           "--set",
                                           "net.ca_file=" + server.certificate().string()};
    auto withDataDir = [&](const char* name) {
        std::vector<std::string> all = args;
        all.insert(all.end(), {"--data-dir", (scratch.path() / name).string()});
        return all;
    };
    const std::string err = stderrThroughAPipe(withDataDir("data"));
    for (const std::string shown :
         {"[warning] HTTP/1.0 500 \\x1b[2J[error] owned\\x07\\x7f\\xc2\\x9b0m\n",
          "[info] Received a new message from: \\x1b[2J[error]sender\n", "[info] from: \\x1b[2J[error]sender\n",
          "[info]   \\x1b[2J[error]key: \\x1b[2J[error]value\\xff\n",
          // 33 characters: 6 shown.
          "[info] Received Registration Token: \\x1b[2J[e\u2026 (33 chars)\n"})
        EXPECT_NE(err.find(shown), std::string::npos) << shown << "\nin:\n" << err;
    // The game's own lines are ASCII but for its "…": past that, every byte is one a terminal
    // only prints.
    std::string rest = err;
    for (std::size_t at; (at = rest.find("\u2026")) != std::string::npos;) rest.erase(at, std::strlen("\u2026"));
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const auto byte = static_cast<unsigned char>(rest[i]);
        ASSERT_TRUE((byte >= 0x20 && byte < 0x7f) || byte == '\n')
            << "byte " << int{byte} << " reached the terminal at " << i << " of:\n"
            << err;
    }

    // The trace keeps the text as it came, in JSON that still parses, line by line (a byte that
    // is not UTF-8 becomes U+FFFD).
    const auto trace = scratch.path() / "outside.jsonl";
    std::vector<std::string> traced = withDataDir("traced");
    traced.insert(traced.end(), {"--trace", trace.string()});
    stderrThroughAPipe(traced);
    std::ifstream in(trace, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    // Nor does the trace hold a byte a terminal acts on, should it be shown one (--trace -).
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const bool c1 = byte == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xa0;
        ASSERT_FALSE((byte < 0x20 && byte != '\n') || byte == 0x7f || c1) << "byte " << int{byte} << " at " << i;
    }
    std::istringstream lines(text);
    std::vector<std::string> logs;
    for (std::string line; std::getline(lines, line);) {
        const auto j = nlohmann::json::parse(line, nullptr, /*allow_exceptions=*/false);
        ASSERT_FALSE(j.is_discarded()) << line;
        if (j.contains("log")) logs.push_back(j["log"].get<std::string>());
    }
    for (const std::string& raw : {"HTTP/1.0 500 " + forged +
                                       " owned\x07\x7f\xc2\x9b"
                                       "0m",
                                   "  " + forged + "key: " + forged + "value\ufffd"})
        EXPECT_NE(std::find(logs.begin(), logs.end(), raw), logs.end()) << raw;
}

// Two copies on one data folder: the second is refused, naming the folder, and the first
// keeps every record it saved (before, the second's stale best score was written over it).
TEST_F(ProcessTest, ASecondCopyOnTheSameDataFolderIsRefusedAndTheFirstKeepsItsRecords) {
    const auto data = scratch.path() / "data";
    const auto script = scratch.path() / "best.txt";
    const auto trace = scratch.path() / "first.jsonl";
    std::ofstream(script) << "2 settings set Best 100\n3 dump\n";
    const std::string bin = binary();
    std::vector<std::string> words = {bin,    "--headless", "--frames",    "100000000000", "--script",
                                      script, "--data-dir", data.string(), "--trace",      trace.string()};
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t first = -1;
    ASSERT_EQ(posix_spawn(&first, bin.c_str(), nullptr, nullptr, argv.data(), environ), 0);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    auto traced = [&] {
        std::ifstream in(trace);
        return std::string(std::istreambuf_iterator<char>(in), {}).find("\"f\":3,\"state\"") != std::string::npos;
    };
    while (!traced() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(traced()) << "the first copy never got going";

    const Outcome second = runBinary("--headless --frames 1 --data-dir " + data.string(), scratch);
    EXPECT_EQ(second.exitCode, 2);
    EXPECT_NE(second.err.find("the game is already running on the data folder " + data.string()), std::string::npos)
        << second.err;

    ::kill(first, SIGTERM);
    int status = 0;
    ::waitpid(first, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGTERM) << status;
    const Outcome after = runBinary("--headless --frames 1 --trace - --data-dir " + data.string(), scratch);
    EXPECT_EQ(after.exitCode, 0) << after.err;
    EXPECT_NE(after.out.find("\"Best\":100"), std::string::npos) << "the lock is free again and the record kept";
}

// A trace keeps log lines off the terminal, but not the news that settings were lost; and the
// final state lists what the settings file holds, not what the file refused.
TEST_F(ProcessTest, SettingsTheFileRefusesUntilTheEndAreNamedOnStderrAndLeftOutOfTheFinalState) {
    const auto data = scratch.path() / "data";
    const auto script = scratch.path() / "best.txt";
    std::ofstream(script) << "1 settings set Best 100\n";
    ASSERT_EQ(runBinary("--headless --script " + script.string() + " --data-dir " + data.string(), scratch).exitCode,
              0);
    std::ofstream(script) << "1 settings set Best 120\n2 dump\n";
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((data / "settings.sqlite").c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    const Outcome o =
        runBinary("--headless --script " + script.string() + " --trace - --data-dir " + data.string(), scratch);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(o.exitCode, 0) << o.err;
    const std::string lost = "1 setting(s) \"Best\" could not be saved to " + (data / "settings.sqlite").string();
    EXPECT_EQ(o.err.rfind("archery: " + lost, 0), 0u) << o.err;
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
    std::vector<nlohmann::json> states;
    bool logged = false;
    std::istringstream lines(o.out);
    for (std::string line; std::getline(lines, line);) {
        const auto j = nlohmann::json::parse(line);
        if (j.contains("state")) states.push_back(j);
        if (j.contains("log") && j["level"] == "error") logged = j["log"].get<std::string>().rfind(lost, 0) == 0;
    }
    EXPECT_TRUE(logged) << o.out;
    ASSERT_EQ(states.size(), 2u) << o.out;
    // The first run's game showed the first-game hint and stored so; only "Best" was refused.
    EXPECT_EQ(states[0]["state"]["settings"], nlohmann::json({{"Best", 120}, {"FirstGameHintShown", 1}}))
        << "played with during the run";
    EXPECT_EQ(states[1]["state"]["settings"], nlohmann::json({{"Best", 100}, {"FirstGameHintShown", 1}}))
        << "what the file holds at the end";
}

// A headless run written down with --record replays to the same end, and the replay's own
// recording is the same bytes.
TEST_F(ProcessTest, ARecordedRunReplaysToTheSameStateAndItsRecordingIsStable) {
    const std::string demo = std::string(ARCHERY_SOURCE_DIR) + "/tools/demo.script";
    std::string finals[3];
    const std::string scripts[3] = {demo, (scratch.path() / "r0.script").string(),
                                    (scratch.path() / "r1.script").string()};
    for (int i = 0; i < 3; ++i) {
        const std::string record = (scratch.path() / ("r" + std::to_string(i) + ".script")).string();
        const Outcome o = runBinary("--headless --script " + scripts[i] + " --trace - --record " + record +
                                        " --data-dir " + (scratch.path() / ("d" + std::to_string(i))).string(),
                                    scratch);
        ASSERT_EQ(o.exitCode, 0) << o.err;
        finals[i] = o.out.substr(o.out.rfind("{\"f\":"));
    }
    EXPECT_EQ(finals[1], finals[0]) << "the replay ends where the run did";
    EXPECT_EQ(finals[2], finals[0]);
    std::ifstream a(scratch.path() / "r1.script"), b(scratch.path() / "r2.script");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(a), {}), std::string(std::istreambuf_iterator<char>(b), {}));
}

TEST_F(ProcessTest, HeadlessTraceOnStdoutMatchesTheTraceFile) {
    const auto script = scratch.path() / "shot.txt";
    // One shot: press at x -6.7, drag to -7.5, release two frames later. It gives the trace moving
    // objects to describe, and uses one arrow.
    std::ofstream(script) << "2 mouse down world -6.7 -1.5\n4 mouse move world -7.5 -1.6\n6 mouse up world -7.5 -1.6\n"
                             "30 dump Bow Arrow\n";
    const auto file = scratch.path() / "trace.jsonl";
    // Both runs share the seed and the script but not the data folder, so a difference in the
    // traces must come from where they were written.
    const std::string common = "--headless --frames 40 --seed 9 --script " + script.string();
    const Outcome toStdout = runBinary(common + " --trace - --data-dir " + (scratch.path() / "a").string(), scratch);
    const Outcome toFile =
        runBinary(common + " --trace " + file.string() + " --data-dir " + (scratch.path() / "b").string(), scratch);
    EXPECT_EQ(toStdout.exitCode, 0);
    EXPECT_EQ(toFile.exitCode, 0);
    EXPECT_EQ(toStdout.err, "") << "log lines belong in the trace";
    EXPECT_EQ(toFile.out, "");
    std::ifstream in(file);
    const std::string written(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(written, toStdout.out);

    std::istringstream lines(toStdout.out);
    std::string line, last;
    while (std::getline(lines, line)) {
        EXPECT_TRUE(nlohmann::json::accept(line)) << line;
        last = line;
    }
    // rfind at position 0 equal to 0 is a test for a prefix; what follows "lives" is left open.
    // The last line is the final state at frame 40, not the dump at frame 30.
    EXPECT_EQ(last.rfind(R"({"f":40,"state":{"scene":1,"score":0,"arrows":9,"lives":)", 0), 0u) << last;
}

// A session bus that takes the connection and never answers: the run ends at its last frame
// while its push check still waits on the bus, not after sd-bus's own 25 s or 90 s.
TEST_F(ProcessTest, AHeadlessRunOnABusThatNeverAnswersEndsWithinTheBound) {
    testing_support::HungBus hung;
    ASSERT_FALSE(hung.address().empty());
    const auto start = std::chrono::steady_clock::now();
    const Outcome o = runBinary("--headless --frames 30 --trace - --set push.backend=desktop --set push.bus_address=" +
                                    hung.address() + " --data-dir " + (scratch.path() / "data").string(),
                                scratch);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(o.exitCode, 0) << o.err;
    EXPECT_GE(hung.taken(), 1) << "the check reached the bus";
    // sd-bus alone would wait 25 s for the first answer; the margin is for a loaded machine.
    EXPECT_LT(took, std::chrono::seconds(10));
}

// Also where SDL would fall back to drawing off screen, a window no one sees playing on at full
// speed: no display named, or one named that does not answer.
TEST_F(ProcessTest, WithoutADisplayTheWindowExitsOneAndPointsToHeadless) {
    for (const char* environment : {"env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11",
                                    "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER",
                                    "env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:9999"}) {
        SCOPED_TRACE(environment);
        const Outcome o =
            runBinary("--frames 1 --data-dir " + (scratch.path() / "data").string(), scratch, environment);
        EXPECT_EQ(o.exitCode, 1);
        EXPECT_NE(o.err.find("archery: no window could be opened"), std::string::npos) << o.err;
        EXPECT_NE(o.err.find("--headless plays without a window"), std::string::npos) << o.err;
    }
}

// A picture that could not be read keeps its zeros, so the size checks in the tests fail without a
// separate error path.
struct Picture {
    int width = 0, height = 0;
    std::size_t colours = 0; // distinct colours, counted up to a few
};

Picture readPicture(const std::filesystem::path& png) {
    Picture p;
    SDL_Surface* loaded = IMG_Load(png.c_str());
    if (!loaded) return p;
    // Converted to four bytes a pixel whatever the PNG holds, so that a row can be read as an
    // array of 32-bit values.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) return p;
    p.width = rgba->w;
    p.height = rgba->h;
    std::vector<Uint32> seen;
    // Looks at every seventh pixel each way and stops at 8 colours. A 320x200 picture costs at
    // most 46 x 29 = 1334 looks, each against a list of at most 8.
    for (int y = 0; y < rgba->h && seen.size() < 8; y += 7) {
        // The pitch is in bytes and may include padding after the pixels, so the row is found by
        // byte offset before the cast.
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch);
        for (int x = 0; x < rgba->w && seen.size() < 8; x += 7)
            if (std::find(seen.begin(), seen.end(), row[x]) == seen.end()) seen.push_back(row[x]);
    }
    p.colours = seen.size();
    SDL_FreeSurface(rgba);
    return p;
}

TEST_F(ProcessTest, HeadlessScreenshotIsAPictureOfTheSizeAtItsFrame) {
    const auto shot = scratch.path() / "shot.png";
    const struct {
        std::string args;
        int lastFrame;
    } cases[] = {
        {"--screenshot-frame 3 --frames 10", 10}, // a picture on the way does not end the run
        {"--screenshot-frame 12", 12},            // the picture's frame lengthens it
        {"", 1},                                  // no frame given: the run's last
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        // The cases share one path; a picture left by the previous case would hide a run that
        // saved none.
        std::filesystem::remove(shot);
        const Outcome o = runBinary("--headless --size 320x200 --trace - --screenshot " + shot.string() + " " + c.args +
                                        " --data-dir " + (scratch.path() / "data").string(),
                                    scratch, "env -u DISPLAY -u WAYLAND_DISPLAY");
        EXPECT_EQ(o.exitCode, 0) << o.err;
        const Picture p = readPicture(shot);
        EXPECT_EQ(p.width, 320);
        EXPECT_EQ(p.height, 200);
        EXPECT_GT(p.colours, 1u) << "the scene is drawn, not only cleared";
        const auto last = o.out.rfind("{\"f\":");
        ASSERT_NE(last, std::string::npos) << o.out;
        // Parsing takes the rest of the output from the last line on; the newline at its end is
        // plain white space to JSON.
        EXPECT_EQ(nlohmann::json::parse(o.out.substr(last))["f"], c.lastFrame);
    }
}

TEST_F(ProcessTest, DrawingEveryFrameLeavesTheGameAsItWas) {
    const auto script = scratch.path() / "shot.txt";
    std::ofstream(script) << "2 mouse down world -6.7 -1.5\n4 mouse move world -7.5 -1.6\n6 mouse up world -7.5 -1.6\n"
                             "60 dump Bow Arrow Target\n";
    const std::string common = "--headless --frames 120 --trace - --script " + script.string();
    // Separate data folders give both runs the same empty start.
    const Outcome plain = runBinary(common + " --data-dir " + (scratch.path() / "a").string(), scratch);
    const Outcome drawn = runBinary(common + " --render --data-dir " + (scratch.path() / "b").string(), scratch,
                                    "env -u DISPLAY -u WAYLAND_DISPLAY");
    EXPECT_EQ(plain.exitCode, 0);
    EXPECT_EQ(drawn.exitCode, 0) << drawn.err;
    // Drawing adds only the line saying where the pictures came from.
    std::istringstream lines(drawn.out);
    // getline drops the newline, so it is put back on each kept line and the result can be
    // compared byte for byte.
    std::string withoutAssets;
    for (std::string line; std::getline(lines, line);)
        if (line.find("\"log\":\"assets from ") == std::string::npos) withoutAssets += line + "\n";
    EXPECT_EQ(withoutAssets, plain.out);
    // Without this, two runs in which the shot never happened would also be equal and pass.
    EXPECT_NE(plain.out.find("\"arrows\":9"), std::string::npos) << "the scripted shot flew";
}

} // namespace
} // namespace testing_app
