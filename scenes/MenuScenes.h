// The screens around the game: the start page (main menu, sound switch, rate-us and social
// links, exit panel, loading canvas, menu music), how to play, and the score screen.
#pragma once

namespace eng {
class Engine;
}

namespace scenes {

constexpr int kStartPageIndex = 0;
constexpr int kHowToPlayIndex = 2;
constexpr int kScoreSceneIndex = 3;

void buildStartPage(eng::Engine& engine);
void buildHowToPlay(eng::Engine& engine);
void buildScoreScene(eng::Engine& engine);

} // namespace scenes
