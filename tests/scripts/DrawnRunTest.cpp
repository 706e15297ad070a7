// SPDX-License-Identifier: MIT
// Drawing is only a look: a run drawn offscreen every frame, flights interpolated between
// their physics steps, leaves the same trace as the same run not drawn (but for the line that
// says where the pictures came from), shot for shot and dump for dump.
#include "tests/scripts/ScriptFixture.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace testing_app {
namespace {

class DrawnRunTest : public ScriptTest {};

TEST_F(DrawnRunTest, DrawingEveryFrameLeavesTheTraceAsItWas) {
    std::ifstream demo(std::string(ARCHERY_SOURCE_DIR) + "/tools/demo.script");
    ASSERT_TRUE(demo) << "tools/demo.script";
    const std::string script(std::istreambuf_iterator<char>(demo), {});
    options.scene = "1";
    options.frames = 600;
    const RunResult plain = run(script);
    TempDir otherData;
    options.dataDir = otherData.path().string();
    options.render = true;
    const RunResult drawn = run(script);
    ASSERT_EQ(plain.exitCode, 0);
    ASSERT_EQ(drawn.exitCode, 0);

    std::vector<std::string> drawnLines;
    for (const auto& line : drawn.raw)
        if (line.find("\"log\":\"assets from ") == std::string::npos) drawnLines.push_back(line);
    ASSERT_EQ(drawnLines.size() + 1, drawn.raw.size()) << "the drawn run loaded its pictures";
    EXPECT_EQ(drawnLines, plain.raw);
    EXPECT_GT(stateAt(plain, 130)["score"].get<int>(), 0) << "the demo's first shot scores in flight";
}

} // namespace
} // namespace testing_app
