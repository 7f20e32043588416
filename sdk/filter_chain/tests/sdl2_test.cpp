#include <filter_chain/sdl2.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include <tkv_testing/log_capture.h>

namespace fc = morva::filterChain;
using fc::Sdl2Wrapper;
using ::testing::ElementsAre;

namespace {

// The dummy video driver needs no display; it must be chosen before SDL starts its video subsystem.
Sdl2Wrapper& headlessSdl2() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    return Sdl2Wrapper::instance();
}

TEST(Sdl2, CandidatesAreAbsoluteSystemPathsOnly) {
    const std::vector<std::string> paths = fc::getSdl2SearchPaths();
    ASSERT_FALSE(paths.empty());
    EXPECT_EQ(paths.front(), "/usr/lib/libSDL2-2.0.so.0");
    for (const std::string& path : paths) {
        EXPECT_EQ(path.front(), '/') << path;
        EXPECT_EQ(path.find("./"), std::string::npos) << path;
    }
    EXPECT_NE(std::find(paths.begin(), paths.end(), "/usr/lib/x86_64-linux-gnu/libSDL2-2.0.so.0"),
              paths.end());
    EXPECT_EQ(fc::getSdl2Library().getSearchPaths(), paths);
}

TEST(Sdl2, MissingLibraryIsLoggedAndRefusesWindows) {
    fc::GlobalSharedLibrary missing({"/nonexistent/libSDL2-2.0.so.0"});
    tkv_test::LogCapture log(morva::LogLevel::error);
    Sdl2Wrapper wrapper(missing);
    EXPECT_THAT(log.Texts(), ElementsAre(::testing::EndsWith("Could not find SDL2 shared library")));
    EXPECT_FALSE(wrapper.isLoaded());
    EXPECT_EQ(wrapper.getFunctions().init, nullptr);
    EXPECT_EQ(wrapper.getFunctions().glDeleteContext, nullptr);
    try {
        wrapper.createWindow("t", 8, 8, std::nullopt, std::nullopt, fc::sdl::WindowFlag::hidden);
        ADD_FAILURE() << "nothing thrown";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "SDL2 library is not loaded");
    }
    std::uint8_t pixels[16] = {};
    EXPECT_THROW(wrapper.attachSurfaceTo(pixels, 2, 2, 32, 8, fc::sdl::PixelFormatEnum::argb8888),
                 std::runtime_error);
    EXPECT_THROW(wrapper.getGlAttribute(SDL_GL_RED_SIZE), std::runtime_error);
    // Owners made without the library hold nothing to destroy.
    fc::Sdl2Window window = wrapper.attachWindow(nullptr);
    EXPECT_FALSE(window);
    EXPECT_THROW(window.getWidth(), std::runtime_error);
    fc::Sdl2Texture empty;
    EXPECT_THROW(empty.query(), std::logic_error);
}

TEST(Sdl2, HeadlessWindowRendererAndTexture) {
    Sdl2Wrapper& sdl2 = headlessSdl2();
    if (!sdl2.isLoaded()) {
        GTEST_SKIP() << "SDL2 is not installed";
    }
    fc::Sdl2Window window =
        sdl2.createWindow("test", 64, 48, std::nullopt, std::nullopt, fc::sdl::WindowFlag::hidden);
    ASSERT_TRUE(window) << sdl2.getFunctions().getError();
    EXPECT_EQ(window.getWidth(), 64);
    EXPECT_EQ(window.getHeight(), 48);
    window.resize(32, 16);
    EXPECT_EQ(window.getWidth(), 32);
    EXPECT_EQ(window.getHeight(), 16);

    fc::Sdl2Renderer renderer = window.createRenderer();
    ASSERT_TRUE(renderer) << sdl2.getFunctions().getError();
    fc::Sdl2Texture texture =
        renderer.createTexture(fc::sdl::PixelFormatEnum::argb8888, fc::SdlTextureaccess::streaming, 4, 3);
    ASSERT_TRUE(texture);
    const fc::Sdl2TextureInfo info = texture.query();
    EXPECT_EQ(info.format, SDL_PIXELFORMAT_ARGB8888);
    EXPECT_EQ(info.access, SDL_TEXTUREACCESS_STREAMING);
    EXPECT_EQ(info.width, 4);
    EXPECT_EQ(info.height, 3);

    int seenPitch = 0;
    texture.withPixels([&](void* pixels, int pitch) {
        seenPitch = pitch;
        std::fill_n(static_cast<std::uint8_t*>(pixels), static_cast<std::size_t>(pitch) * 3, 0x7f);
    });
    EXPECT_GE(seenPitch, 16);
    // The lock is released also when the function throws: a second lock succeeds.
    EXPECT_THROW(texture.withPixels([](void*, int) { throw std::out_of_range("x"); }), std::out_of_range);
    texture.withPixels([](void*, int) {});
    renderer.render(texture);

    // A surface over our own pixels, turned into a texture.
    std::vector<std::uint32_t> pixels(4 * 2, 0xff00ff00u);
    fc::Sdl2Surface surface =
        sdl2.attachSurfaceTo(pixels.data(), 4, 2, 32, 16, fc::sdl::PixelFormatEnum::argb8888);
    ASSERT_TRUE(surface);
    fc::Sdl2Texture fromSurface = renderer.createTextureFrom(surface);
    ASSERT_TRUE(fromSurface);
    EXPECT_EQ(fromSurface.query().width, 4);

    // Moving onto a texture destroys it; an empty one leaves the target empty.
    texture = std::move(fromSurface);
    EXPECT_FALSE(fromSurface);
    EXPECT_EQ(texture.query().height, 2);
    texture = fc::Sdl2Texture();
    EXPECT_FALSE(texture);

    // SDL refuses a texture of no size: the owner is false, not an exception.
    EXPECT_FALSE(
        renderer.createTexture(fc::sdl::PixelFormatEnum::argb8888, fc::SdlTextureaccess::streaming, 0, 0));
}

TEST(Sdl2, PollStopsAtQuitWithoutSleeping) {
    Sdl2Wrapper& sdl2 = headlessSdl2();
    if (!sdl2.isLoaded()) {
        GTEST_SKIP() << "SDL2 is not installed";
    }
    fc::Sdl2Window window = sdl2.createWindow("poll", 8, 8, 0, 0, fc::sdl::WindowFlag::hidden);
    ASSERT_TRUE(window);
    while (!window.poll(0)) {
        // drain whatever the driver queued at creation
    }
    auto* pushEvent =
        reinterpret_cast<int (*)(SDL_Event*)>(fc::getSdl2Library().fetch().getSymbol("SDL_PushEvent"));
    ASSERT_NE(pushEvent, nullptr);
    SDL_Event event{};
    event.type = SDL_QUIT;
    ASSERT_EQ(pushEvent(&event), 1);
    EXPECT_FALSE(window.poll(10'000));  // returns without the 10 s sleep
    EXPECT_TRUE(window.poll(0));
}

TEST(Sdl2, ReleasedWindowStaysOpen) {
    Sdl2Wrapper& sdl2 = headlessSdl2();
    if (!sdl2.isLoaded()) {
        GTEST_SKIP() << "SDL2 is not installed";
    }
    SDL_Window* raw = nullptr;
    {
        fc::Sdl2Window window = sdl2.createWindow("released", 8, 8, std::nullopt, std::nullopt, {});
        ASSERT_TRUE(window);
        raw = window.release();
        EXPECT_FALSE(window);
    }
    fc::Sdl2Window adopted = sdl2.attachWindow(raw);
    EXPECT_EQ(adopted.getWidth(), 8);  // still alive; destroyed by its new owner
}

}  // namespace
