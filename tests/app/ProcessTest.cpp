// The built executable as a user runs it: its version line, exit code 2 with a message for a
// bad command line or script, and a headless trace on stdout that matches one written to a file.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

#include "RunnerFixture.h"

namespace testing_app {
namespace {

// ctest names the binary; run by hand, it sits one folder above the test binary.
std::string binary() {
    // An unset variable gives null and falls through to the path below; a set one is used as it
    // stands, and SetUp checks that the file exists.
    if (const char* fromCtest = std::getenv("ARCHERY_BINARY")) return fromCtest;
    // The first parent_path drops the test binary's own name and the second its folder, so
    // /b/tests/t leads to /b/archery.
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "archery").string();
}

struct Outcome {
    // Stays -1 when no pipe could be opened, which matches neither the 0 nor the 2 the tests
    // expect.
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs the command through the shell, which splits args at spaces. popen hands back stdout alone,
// so stderr goes to a file in scratch, overwritten by the next run in the same folder.
Outcome runBinary(const std::string& args, const TempDir& scratch) {
    const auto errFile = scratch.path() / "stderr.txt";
    const std::string command = binary() + " " + args + " 2>" + errFile.string();
    Outcome o;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return o;
    std::array<char, 4096> buffer{};
    // Reads until the child closes its end, since closing the pipe early could cut off a child
    // that is still writing. Appending by count keeps NUL bytes.
    for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) o.out.append(buffer.data(), n);
    // Waits for the child to end, so stderr.txt is complete before it is read below.
    const int status = ::pclose(pipe);
    // pclose returns a wait status, not the exit code: on Linux an exit with 2 arrives as 512, and
    // WEXITSTATUS turns it back into 2.
    o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream err(errFile);
    o.err.assign(std::istreambuf_iterator<char>(err), {});
    return o;
}

class ProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(binary())) GTEST_SKIP() << "archery is not built at " << binary();
    }
    TempDir scratch;
};

TEST_F(ProcessTest, VersionPrintsNameAndVersion) {
    const Outcome o = runBinary("--version", scratch);
    EXPECT_EQ(o.exitCode, 0);
    // The literals join at compile time, so ARCHERY_VERSION must be defined as a quoted string.
    EXPECT_EQ(o.out, "archery " ARCHERY_VERSION "\n");
    EXPECT_EQ(o.err, "");
}

TEST_F(ProcessTest, BadCommandLinesAndScriptsExitTwoNamingTheProblem) {
    const auto script = scratch.path() / "script.txt";
    std::ofstream(script) << "# shots\n1 mouse down 1 1\n3 jump 4 5\n";
    const std::string data = " --data-dir " + (scratch.path() / "data").string();
    const std::pair<std::string, std::string> cases[] = {
        {"--headless --bogus", "unknown argument '--bogus'"},
        {"--headless --frames ten", "bad value 'ten' for --frames"},
        {"", "only --headless is available"},
        {"--headless --script " + script.string() + data, script.string() + ":3: unknown verb 'jump'"},
        {"--headless --script " + (scratch.path() / "none.txt").string() + data, "cannot read the script"},
        {"--headless --trace " + (scratch.path() / "no/such/dir/t.jsonl").string() + data, "cannot write the trace"},
    };
    for (const auto& [args, message] : cases) {
        SCOPED_TRACE(args);
        const Outcome o = runBinary(args, scratch);
        EXPECT_EQ(o.exitCode, 2);
        EXPECT_NE(o.err.find(message), std::string::npos) << o.err;
        EXPECT_EQ(o.out, "");
    }
}

TEST_F(ProcessTest, HeadlessTraceOnStdoutMatchesTheTraceFile) {
    const auto script = scratch.path() / "shot.txt";
    std::ofstream(script) << "2 mouse down world -6.7 -1.5\n4 mouse move world -7.5 -1.6\n6 mouse up world -7.5 -1.6\n"
                             "30 dump Bow Arrow\n";
    const auto file = scratch.path() / "trace.jsonl";
    const std::string common = "--headless --frames 40 --seed 9 --script " + script.string();
    // The runs share seed, script and frame count but not the data folder, so nothing the first
    // one saves can change the second one's trace.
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
    // rfind from position 0 can match at the very start alone, so this is a prefix test: the last
    // line must be the state at frame 40, the --frames value.
    EXPECT_EQ(last.rfind(R"({"f":40,"state":{"scene":1,"score":0,"arrows":9,"lives":)", 0), 0u) << last;
}

} // namespace
} // namespace testing_app
