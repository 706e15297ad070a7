// SPDX-License-Identifier: MIT
// Video pictures drawn through a RawImage by the SDL renderer: fitted inside the rectangle or
// stretched over it, uploaded again only for a new picture, and gone with their stream.
#include <SDL.h>

#include <gtest/gtest.h>

#include "engine/render/SdlRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/UiRect.h"
#include "tests/engine/video/VideoFixture.h"

namespace videotest {
namespace {

using eng::VideoPlayer;

// Sets pictures of known colours in the recording backend, runs a frame and reads single pixels
// back from the surface the renderer drew into. The texture name ties the two ends together: the
// raw image holds it, and the backend looks its picture up by it. One size serves as surface,
// screen and canvas reference, so a canvas unit is one output pixel and the expected positions can
// be worked out by hand. The last test replaces the set pictures with a real clip decoded by
// FFmpeg.
constexpr int kWidth = 400, kHeight = 300;

// The channels are int so that a failed comparison prints numbers; 8-bit values would be streamed
// as characters.
struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Rgb& c) { return os << c.r << "," << c.g << "," << c.b; }
constexpr Rgb kBack{0, 0, 0}, kRed{255, 0, 0}, kBlue{0, 0, 255};

// A solid picture of one colour, as a backend hands it over.
struct SolidPicture {
    std::vector<std::uint8_t> pixels;
    eng::VideoFrame frame;
    // The frame only points into pixels, so this object must outlive every draw that uses the
    // frame or a copy of it. The buffer gets its size before its address is taken. A 64x64 picture
    // has rows of 256 bytes and 16384 bytes in all.
    SolidPicture(int width, int height, Rgb c, bool fitInside, std::uint64_t serial) {
        pixels.resize(static_cast<std::size_t>(width) * height * 4);
        recolour(c);
        frame = {pixels.data(), width, height, width * 4, serial, 0, fitInside};
    }
    // Writes blue, green, red, alpha in place. The buffer does not move and the serial stays as it
    // was, so frames already handed out show the new colour under their old serial.
    void recolour(Rgb c) {
        for (std::size_t i = 0; i < pixels.size(); i += 4) {
            pixels[i] = static_cast<std::uint8_t>(c.b);
            pixels[i + 1] = static_cast<std::uint8_t>(c.g);
            pixels[i + 2] = static_cast<std::uint8_t>(c.r);
            pixels[i + 3] = 255;
        }
    }
};

// An engine drawn into a 400x300 software surface (black where nothing is drawn), with a canvas at that size and one
// raw image of 200x200 in its middle (columns 100..299, rows 50..249).
class Drawing {
public:
    explicit Drawing(eng::Engine& engine) : engine_(engine) {
        eng::Log::setStderrEnabled(false);
        engine.screen().width = kWidth;
        engine.screen().height = kHeight;
        // 32 bits a pixel, which at() relies on when it reads the surface as Uint32 values.
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
        sdl_ = surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
        if (!sdl_) {
            ADD_FAILURE() << "no software renderer: " << SDL_GetError();
            return;
        }
        renderer_ = std::make_unique<eng::SdlRenderer>(sdl_, std::filesystem::path());
        engine.setRenderer(renderer_.get());

        eng::SceneObject& canvas = engine.createObject("Canvas");
        canvas.addComponent<eng::Canvas>().referenceResolution = {kWidth, kHeight};
        auto& full = canvas.addComponent<eng::UiRect>();
        full.anchorMin = {0, 0};
        full.anchorMax = {1, 1};
        full.sizeDelta = {0, 0};
        eng::SceneObject& element = engine.createObject("Video", &canvas);
        // No anchors or position are set here, so the place in the middle comes from the defaults
        // of UiRect, and the coordinates checked in the tests rest on it.
        element.addComponent<eng::UiRect>().sizeDelta = {200, 200};
        image = &element.addComponent<eng::RawImage>();
    }
    // Taken down from the user to the used: the engine lets go of its plain pointer first, then
    // the renderer goes, then the SDL renderer it draws with, and last the surface that one draws
    // into.
    ~Drawing() {
        engine_.setRenderer(nullptr);
        renderer_.reset();
        if (sdl_) SDL_DestroyRenderer(sdl_);
        if (surface_) SDL_FreeSurface(surface_);
    }
    Drawing(const Drawing&) = delete;
    Drawing& operator=(const Drawing&) = delete;

    void frame() {
        engine_.runFrame(kFrame);
        // SDL may hold draw commands back in a batch. The flush carries them out, so that at()
        // reads this frame's pixels from the surface.
        SDL_RenderFlush(sdl_);
    }
    // Column x, row y from the top.
    Rgb at(int x, int y) const {
        // The pitch is in bytes and may include padding after a row, so the row is found by bytes
        // and only then indexed by pixel.
        const auto* row =
            static_cast<const Uint8*>(surface_->pixels) + static_cast<std::ptrdiff_t>(y) * surface_->pitch;
        Uint8 r, g, b;
        SDL_GetRGB(reinterpret_cast<const Uint32*>(row)[x], surface_->format, &r, &g, &b);
        return {r, g, b};
    }

    eng::RawImage* image = nullptr;

private:
    // Must outlive this object, as the destructor still calls it.
    eng::Engine& engine_;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    std::unique_ptr<eng::SdlRenderer> renderer_;
};

// The fixture for pictures set by hand. The log is declared before the engine because the backend
// owned by the engine writes to it by reference, and so the log is destroyed after it.
class VideoDraw : public ::testing::Test {
protected:
    VideoDraw() {
        auto made = std::make_unique<RecordingBackend>(engine, calls);
        // The plain pointer is taken before the move, as the engine owns the backend from then on.
        backend = made.get();
        engine.setVideo(std::move(made));
        drawing = std::make_unique<Drawing>(engine);
        drawing->image->texture = "video:test";
    }
    ~VideoDraw() override { drawing.reset(); }

    BackendLog calls;
    eng::Engine engine;
    RecordingBackend* backend = nullptr;
    std::unique_ptr<Drawing> drawing;
};

struct FitCase {
    const char* name;
    int width, height; // the picture
    bool fitInside;
    int left, top, right, bottom; // where it should cover, in output pixels (right, bottom outside)
};
std::ostream& operator<<(std::ostream& os, const FitCase& c) { return os << c.name; }

// VideoDraw is already a Test, so only the parameter interface is added; TestWithParam would bring
// in a second Test base.
class VideoFit : public VideoDraw, public ::testing::WithParamInterface<FitCase> {};

TEST_P(VideoFit, CoversItsPartOfTheRectangle) {
    const FitCase& c = GetParam();
    SolidPicture red(c.width, c.height, kRed, c.fitInside, 1);
    backend->pictures["video:test"] = red.frame;
    drawing->frame();
    // The middle of the expected area. For 100, 100, 300, 200 it is (200, 150), and the samples
    // reach out from there to each edge. The pixels touching an edge are left out on both sides,
    // so rounding there does not matter: columns 101 and 298 must be red, 98 and 301 black.
    const int mx = (c.left + c.right) / 2, my = (c.top + c.bottom) / 2;
    const struct {
        const char* where;
        int x, y;
        Rgb expect;
    } samples[] = {
        {"middle", mx, my, kRed},
        {"inside left", c.left + 1, my, kRed},
        {"inside right", c.right - 2, my, kRed},
        {"inside top", mx, c.top + 1, kRed},
        {"inside bottom", mx, c.bottom - 2, kRed},
        {"outside left", c.left - 2, my, kBack},
        {"outside right", c.right + 1, my, kBack},
        {"outside top", mx, c.top - 2, kBack},
        {"outside bottom", mx, c.bottom + 1, kBack},
    };
    for (const auto& s : samples) EXPECT_EQ(drawing->at(s.x, s.y), s.expect) << s.where;
}

// The smaller of the two scales decides a fitted picture. 320x160 is scaled by 200/320 = 0.625 to
// 200x100, which leaves 50 rows above and below, so it covers rows 100 to 199. 90x180 is scaled by
// 200/180 to 100x200 and covers columns 150 to 249. Without fitInside the shape is ignored and the
// whole rectangle is covered.
INSTANTIATE_TEST_SUITE_P(Shapes, VideoFit,
                         ::testing::Values(FitCase{"WideFitsWithBarsAboveAndBelow", 320, 160, true, 100, 100, 300, 200},
                                           FitCase{"TallFitsWithBarsLeftAndRight", 90, 180, true, 150, 50, 250, 250},
                                           FitCase{"SquareFillsIt", 64, 64, true, 100, 50, 300, 250},
                                           FitCase{"WideStretchesOverIt", 320, 160, false, 100, 50, 300, 250}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(VideoDraw, UploadsOnlyANewPictureAndDropsAGoneOne) {
    SolidPicture picture(32, 32, kRed, true, 1);
    backend->pictures["video:test"] = picture.frame;
    drawing->frame();
    EXPECT_EQ(drawing->at(200, 150), kRed);
    // The frame in the backend shares this buffer, so its pixels are blue from here on while its
    // serial is still 1.
    picture.recolour(kBlue);
    drawing->frame();
    EXPECT_EQ(drawing->at(200, 150), kRed) << "the same picture is not uploaded again";
    backend->pictures["video:test"].serial = 2;
    drawing->frame();
    EXPECT_EQ(drawing->at(200, 150), kBlue) << "a new picture is";
    backend->pictures.clear();
    drawing->frame();
    EXPECT_EQ(drawing->at(200, 150), kBack) << "no picture, nothing drawn";
    drawing->image->texture = "video:other";
    backend->pictures["video:other"] = SolidPicture(32, 32, kRed, true, 2).frame;
    // The temporary picture and its buffer are gone after the line above, so the frame is pointed
    // at a living buffer of the same size before anything is drawn. That buffer is blue, hence the
    // colour expected below.
    backend->pictures["video:other"].pixels = picture.pixels.data();
    drawing->frame();
    EXPECT_EQ(drawing->at(200, 150), kBlue) << "another name has a texture of its own";
}

// The whole way: a player on the FFmpeg backend, its texture in the raw image.
class ClipDraw : public FfmpegFixture {};

// The drawing is local to the test, so it is destroyed while the fixture's engine still exists.
TEST_F(ClipDraw, TheClipShowsLetterboxedInTheImage) {
    Drawing drawing(engine);
    VideoPlayer& p = clipPlayer();
    drawing.image->texture = p.texture();
    p.Play();
    ASSERT_TRUE(runUntil(engine, [&] { return p.isPrepared(); }));
    drawing.frame();
    // 16:9 in 200x200: 112.5 rows high, from row 93.75 to 206.25.
    const Rgb sky = drawing.at(110, 100), grass = drawing.at(200, 200);
    // Decoded video does not give exact colours, so the channels are compared with a margin of 40.
    // Both points lie 6.25 rows inside the picture's edges.
    EXPECT_GT(sky.b, sky.r + 40) << sky;
    EXPECT_GT(grass.g, grass.r + 40) << grass;
    EXPECT_EQ(drawing.at(200, 90), kBack) << "the bar above";
    EXPECT_EQ(drawing.at(200, 210), kBack) << "the bar below";
    p.Stop();
    drawing.frame();
    EXPECT_EQ(drawing.at(200, 150), kBack);
}

} // namespace
} // namespace videotest
