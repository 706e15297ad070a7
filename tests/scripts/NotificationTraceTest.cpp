// SPDX-License-Identifier: MIT
// The reminder notification in the headless trace: the first run of an install schedules it
// (one line, keys in this order), every run clears the badge, and a run started from the
// reminder (badge 1) schedules nothing.
#include "tests/scripts/ScriptFixture.h"

#include <string>
#include <vector>

namespace testing_app {
namespace {

class NotificationTraceTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        options.scene = "0";
        options.frames = 40;
    }
    static std::vector<std::string> notificationLines(const RunResult& r) {
        std::vector<std::string> out;
        for (const auto& line : r.raw)
            if (line.find("\"notification\"") != std::string::npos) out.push_back(line);
        return out;
    }
};

TEST_F(NotificationTraceTest, TheFirstRunSchedulesTheReminderAndLaterRunsOnlyClearTheBadge) {
    // Started at frame 1, the half-second wait ends at frame 31 (60 frames a second).
    EXPECT_EQ(notificationLines(run("")),
              (std::vector<std::string>{
                  R"({"f":31,"notification":{"badge":0}})",
                  R"({"f":31,"notification":{"schedule":{"first":1800,"interval":86400,"title":"Archery",)"
                  R"("text":"Your bow is waiting: shoot a few arrows?","id":2,"data":{"image_url":)"
                  R"("https://promotion.quivergames.example/games/android/notificationbanner/io.github.archery.webp"},)"
                  R"("profile":"default","badge":1}}})"}));
    EXPECT_EQ(notificationLines(run("")), std::vector<std::string>{R"({"f":31,"notification":{"badge":0}})"});
}

TEST_F(NotificationTraceTest, ARunFromTheReminderSchedulesNothing) {
    options.settings["notifications.badge"] = "1";
    EXPECT_EQ(notificationLines(run("")), std::vector<std::string>{R"({"f":31,"notification":{"badge":0}})"});
}

} // namespace
} // namespace testing_app
