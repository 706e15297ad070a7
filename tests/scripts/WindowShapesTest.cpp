// SPDX-License-Identifier: MIT
// The play field and the HUD at every window shape, from the game's own trace: the bow's tips,
// every place and glide mark of the target and the HUD's texts and controls lie inside the
// window, from portrait to ultra-wide and from small to large.
#include "tests/scripts/ScriptFixture.h"

#include <string>
#include <vector>

namespace testing_app {
namespace {

class WindowShapesTest : public ScriptTest {};

TEST_F(WindowShapesTest, ThePlayFieldAndTheHudShowWholeAtEveryShape) {
    const std::vector<std::string> names = {
        "BowTopPoint", "BowBottomPoint", "Bow",    "LP",        "TP",         "TopPos",     "BottomPos", "TopPos2",
        "BottomPos2",  "TopPos3",        "Target", "ScoreText", "ArrowsText", "MenuButton", "Life1",     "Life3"};
    std::string dump = "1 dump";
    for (const auto& n : names) dump += " " + n;
    const struct {
        int width, height;
    } shapes[] = {{1280, 720},  {1920, 1200}, {1024, 768}, {1000, 1000}, {720, 1280},
                  {2560, 1080}, {5120, 1440}, {640, 360},  {7680, 4320}};
    for (const auto& s : shapes) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        options.width = s.width;
        options.height = s.height;
        const RunResult r = run(dump + "\n");
        const auto objects = stateAt(r, 1)["objects"];
        for (const auto& n : names) {
            SCOPED_TRACE(n);
            ASSERT_FALSE(objects[n].is_null());
            const double x = objects[n]["sx"].get<double>(), y = objects[n]["sy"].get<double>();
            EXPECT_GE(x, 0);
            EXPECT_LE(x, s.width);
            EXPECT_GE(y, 0);
            EXPECT_LE(y, s.height);
        }
        // The bow with its full pull: the nock goes about a unit behind the bow.
        const double bowX = objects["Bow"]["sx"].get<double>(), topX = objects["BowTopPoint"]["sx"].get<double>();
        const double unit =
            std::abs(objects["BowTopPoint"]["sy"].get<double>() - objects["BowBottomPoint"]["sy"].get<double>()) / 2.4;
        EXPECT_GE(bowX - 1.2 * unit, 0) << "room for the pull behind the bow";
        EXPECT_GT(bowX, topX) << "the string is left of the bow";
    }
}

} // namespace
} // namespace testing_app
