// SPDX-License-Identifier: MIT
// The engine's assertions on programmer errors: each aborts with where it failed and what
// went wrong in the tests' builds, and in a player's build logs an error and goes on with the
// graceful result the call had before it was checked.
#include <cctype>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "tests/engine/core/CoreFixture.h"

namespace coretest {
namespace {

// Runs a frame from inside its own frame step, once.
class FrameInFrame : public eng::ComponentOf<FrameInFrame> {
public:
    void onFrame() override {
        if (std::exchange(done, true)) return;
        engine().runFrame(kFrame);
    }
    bool done = false;
};

struct Misuse {
    const char* name;
    // Makes the error happen and says what came of it (only seen when the call goes on).
    std::function<std::string(TestWorld&)> commit;
    const char* where;    // the file that checks it
    std::string message;  // as logged; a regular expression's dots and quotes match themselves
    std::string graceful; // what commit says in the log-and-go-on mode
};

std::vector<Misuse> misuses() {
    return {
        {"a removed object's handle reached through",
         [](TestWorld& w) {
             eng::Handle<eng::SceneObject> handle(&w.engine.createObject("gone"));
             w.engine.remove(*handle);
             w.runFrames(1);
             return handle.operator->() ? std::string("the object") : std::string("null");
         },
         "Handle.h", "a handle used after its target was removed, or before one was set", "null"},
        {"an empty handle reached through",
         [](TestWorld&) {
             eng::Handle<eng::SceneObject> handle;
             return handle.operator->() ? std::string("an object") : std::string("null");
         },
         "Handle.h", "a handle used after its target was removed, or before one was set", "null"},
        {"a scene index not in the build loaded",
         [](TestWorld& w) {
             w.engine.registerScene(1, "one", [](eng::Engine&) {});
             w.engine.loadScene(1);
             w.runFrames(1);
             w.engine.loadScene(7);
             w.runFrames(1);
             return w.engine.scene().name();
         },
         "Engine.cpp", "Scene 7 is not in the build; the load is ignored", "one"},
        {"a scene name not in the build loaded",
         [](TestWorld& w) {
             w.engine.registerScene(1, "one", [](eng::Engine&) {});
             w.engine.loadScene("one");
             w.runFrames(1);
             w.engine.loadScene("nowhere");
             w.runFrames(1);
             return w.engine.scene().name();
         },
         "Engine.cpp", "Scene \"nowhere\" is not in the build; the load is ignored", "one"},
        {"a frame run inside a frame",
         [](TestWorld& w) {
             w.engine.createObject("nested").addComponent<FrameInFrame>();
             w.runFrames(1);
             return "frame " + std::to_string(w.engine.time().frameCount);
         },
         "Engine.cpp", "Engine::runFrame called inside a frame; the call is ignored", "frame 1"},
        {"an object made a child of its own child",
         [](TestWorld& w) {
             eng::SceneObject& parent = w.engine.createObject("parent");
             eng::SceneObject& child = w.engine.createObject("child", &parent);
             parent.setParent(&child);
             return std::string(parent.parent() ? "under " + parent.parent()->name() : "a root") + ", " +
                    child.parent()->name() + "'s child";
         },
         "SceneObject.cpp", "\"parent\" made a child of itself or of an object below it; the move is ignored",
         "a root, parent's child"},
        {"an object made on another thread",
         [](TestWorld& w) {
             std::thread([&] { w.engine.createObject("elsewhere"); }).join();
             return w.engine.find("elsewhere") ? std::string("made") : std::string("not made");
         },
         "Engine.cpp", "Engine::createObject called off the thread that made the engine", "made"},
    };
}

class Assertions : public ::testing::TestWithParam<Misuse> {};

TEST_P(Assertions, AbortWithWhereAndWhat) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const Misuse& m = GetParam();
    eng::ScopedAssertMode mode(eng::AssertMode::Abort);
    TestWorld w;
    EXPECT_DEATH(m.commit(w), std::string(m.where) + ":[0-9]+: assertion failed .*: " + m.message);
}

TEST_P(Assertions, LogAnErrorAndGoOnInAPlayersBuild) {
    const Misuse& m = GetParam();
    eng::ScopedAssertMode mode(eng::AssertMode::LogAndGoOn);
    std::vector<std::string> errors;
    const int sink = eng::Log::addSink([&](eng::LogLevel level, std::string_view text) {
        if (level == eng::LogLevel::Error) errors.emplace_back(text);
    });
    {
        TestWorld w;
        EXPECT_EQ(m.commit(w), m.graceful);
    }
    eng::Log::removeSink(sink);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].substr(0, m.message.size()), m.message);
    EXPECT_NE(errors[0].find(std::string("(") + m.where + ":"), std::string::npos) << errors[0];
}

INSTANTIATE_TEST_SUITE_P(Engine, Assertions, ::testing::ValuesIn(misuses()),
                         [](const ::testing::TestParamInfo<Misuse>& info) {
                             std::string name; // "a frame run" as "AFrameRun"
                             bool wordStart = true;
                             for (const char* c = info.param.name; *c; ++c) {
                                 const auto ch = static_cast<unsigned char>(*c);
                                 if (std::isalnum(ch)) name += static_cast<char>(wordStart ? std::toupper(ch) : ch);
                                 wordStart = *c == ' ';
                             }
                             return name;
                         });

// A check that holds costs nothing but reading it: the message is made only on a failure.
TEST(AssertionsThatHold, NeitherAbortNorLogNorMakeTheirMessage) {
    eng::ScopedAssertMode mode(eng::AssertMode::Abort);
    eng::LogCapture capture;
    bool made = false;
    auto message = [&] {
        made = true;
        return std::string("never");
    };
    EXPECT_TRUE(ARCHERY_ASSERT(1 + 1 == 2, message()));
    EXPECT_FALSE(made);
    EXPECT_TRUE(capture.lines.empty());
}

} // namespace
} // namespace coretest
