#pragma once
// The SDL2 display library, loaded at run time (never linked): its functions resolved into a table, and
// move-only owners of SDL's windows, surfaces, renderers, textures and GL contexts that free them with the
// matching SDL function. SDL's headers give the types only. Without SDL2 everything but window creation
// still works, and the display filter asks isLoaded() first.

#include <filter_chain/global_shared_library.h>
#include <morva/enum_flags.h>
#include <morva/functional.h>

#include <SDL2/SDL.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace morva::filterChain {

using ::SDL_Renderer;
using ::SDL_Surface;
using ::SDL_Texture;
using ::SDL_Window;

namespace sdl {

enum class WindowFlag : std::uint32_t {
    fullscreen = SDL_WINDOW_FULLSCREEN,
    opengl = SDL_WINDOW_OPENGL,
    shown = SDL_WINDOW_SHOWN,
    hidden = SDL_WINDOW_HIDDEN,
    borderless = SDL_WINDOW_BORDERLESS,
    resizable = SDL_WINDOW_RESIZABLE,
    minimized = SDL_WINDOW_MINIMIZED,
    maximized = SDL_WINDOW_MAXIMIZED,
    fullscreenDesktop = SDL_WINDOW_FULLSCREEN_DESKTOP,
    allowHighDpi = SDL_WINDOW_ALLOW_HIGHDPI,
};

enum class PixelFormatEnum : std::uint32_t {
    unknown = SDL_PIXELFORMAT_UNKNOWN,
    index8 = SDL_PIXELFORMAT_INDEX8,
    rgb24 = SDL_PIXELFORMAT_RGB24,
    bgr24 = SDL_PIXELFORMAT_BGR24,
    rgb888 = SDL_PIXELFORMAT_RGB888,
    bgr888 = SDL_PIXELFORMAT_BGR888,
    argb8888 = SDL_PIXELFORMAT_ARGB8888,
    rgba8888 = SDL_PIXELFORMAT_RGBA8888,
    abgr8888 = SDL_PIXELFORMAT_ABGR8888,
    bgra8888 = SDL_PIXELFORMAT_BGRA8888,
    rgba32 = SDL_PIXELFORMAT_RGBA32,
    bgra32 = SDL_PIXELFORMAT_BGRA32,
    yv12 = SDL_PIXELFORMAT_YV12,
    iyuv = SDL_PIXELFORMAT_IYUV,
    yuy2 = SDL_PIXELFORMAT_YUY2,
    nv12 = SDL_PIXELFORMAT_NV12,
};

// SDL's own enumeration under the binding's name.
using SDL_GLattr = ::SDL_GLattr;

}  // namespace sdl

enum class SdlTextureaccess : int {
    staticAccess = SDL_TEXTUREACCESS_STATIC,
    streaming = SDL_TEXTUREACCESS_STREAMING,
    target = SDL_TEXTUREACCESS_TARGET,
};

// The SDL functions the binding calls, in resolution order: member and SDL symbol.
#define MORVA_SDL2_FUNCTIONS(X)                                           \
    X(init, SDL_Init)                                                     \
    X(quit, SDL_Quit)                                                     \
    X(getError, SDL_GetError)                                             \
    X(createWindow, SDL_CreateWindow)                                     \
    X(setWindowSize, SDL_SetWindowSize)                                   \
    X(getWindowSize, SDL_GetWindowSize)                                   \
    X(destroyWindow, SDL_DestroyWindow)                                   \
    X(createRgbSurfaceWithFormatFrom, SDL_CreateRGBSurfaceWithFormatFrom) \
    X(freeSurface, SDL_FreeSurface)                                       \
    X(createRenderer, SDL_CreateRenderer)                                 \
    X(destroyRenderer, SDL_DestroyRenderer)                               \
    X(createTexture, SDL_CreateTexture)                                   \
    X(createTextureFromSurface, SDL_CreateTextureFromSurface)             \
    X(queryTexture, SDL_QueryTexture)                                     \
    X(destroyTexture, SDL_DestroyTexture)                                 \
    X(pollEvent, SDL_PollEvent)                                           \
    X(lockTexture, SDL_LockTexture)                                       \
    X(unlockTexture, SDL_UnlockTexture)                                   \
    X(setRenderDrawColor, SDL_SetRenderDrawColor)                         \
    X(renderClear, SDL_RenderClear)                                       \
    X(renderCopy, SDL_RenderCopy)                                         \
    X(renderPresent, SDL_RenderPresent)                                   \
    X(glExtensionSupported, SDL_GL_ExtensionSupported)                    \
    X(glResetAttributes, SDL_GL_ResetAttributes)                          \
    X(glSetAttribute, SDL_GL_SetAttribute)                                \
    X(glGetAttribute, SDL_GL_GetAttribute)                                \
    X(glCreateContext, SDL_GL_CreateContext)                              \
    X(glMakeCurrent, SDL_GL_MakeCurrent)                                  \
    X(glGetCurrentWindow, SDL_GL_GetCurrentWindow)                        \
    X(glGetCurrentContext, SDL_GL_GetCurrentContext)                      \
    X(glSwapWindow, SDL_GL_SwapWindow)                                    \
    X(glDeleteContext, SDL_GL_DeleteContext)

// Null entries when the library is not loaded or lacks the symbol.
struct Sdl2FunctionTable {
#define MORVA_SDL2_MEMBER(member, symbol) decltype(&::symbol) member = nullptr;
    MORVA_SDL2_FUNCTIONS(MORVA_SDL2_MEMBER)
#undef MORVA_SDL2_MEMBER
};

namespace detail {

// The rules the five owners share: one owned handle and a copy of the table, move-only, destroyed with
// its SDL function; an empty owner (default or moved from) destroys nothing and refuses every operation.
template <typename Handle>
class Sdl2Owned {
public:
    Sdl2Owned() noexcept;
    Sdl2Owned(const Sdl2FunctionTable& table, Handle handle);
    Sdl2Owned(Sdl2Owned&& other) noexcept;
    // Destroys what this owner held, then takes the other's.
    Sdl2Owned& operator=(Sdl2Owned&& other) noexcept;
    ~Sdl2Owned();

    explicit operator bool() const noexcept;
    Handle getInternal() const noexcept;

protected:
    // std::logic_error on an empty owner.
    const Sdl2FunctionTable& table() const;
    Handle handle() const;
    Handle releaseHandle() noexcept;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

}  // namespace detail

struct Sdl2TextureInfo {
    std::uint32_t format = 0;
    std::int32_t access = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

class Sdl2Surface : public detail::Sdl2Owned<SDL_Surface*> {
public:
    using Sdl2Owned::Sdl2Owned;
};

class Sdl2Texture : public detail::Sdl2Owned<SDL_Texture*> {
public:
    using Sdl2Owned::Sdl2Owned;
    Sdl2TextureInfo query() const;
    // Locks the whole texture, hands its pixels and pitch (bytes) to the function and unlocks, also when
    // it throws. A texture that cannot be locked throws SDL's error and never calls the function.
    void withPixels(morva::function_ref<void(void*, int)> function);
};

class Sdl2Renderer : public detail::Sdl2Owned<SDL_Renderer*> {
public:
    using Sdl2Owned::Sdl2Owned;
    Sdl2Texture createTexture(sdl::PixelFormatEnum format, SdlTextureaccess access, int width, int height);
    Sdl2Texture createTextureFrom(const Sdl2Surface& surface);
    // Black, clear, the whole texture stretched over the whole target, present.
    void render(const Sdl2Texture& texture);
};

class Sdl2GlContext : public detail::Sdl2Owned<void*> {
public:
    using Sdl2Owned::Sdl2Owned;
    void makeCurrent(SDL_Window* window);
    void endCurrent(SDL_Window* window);
};

class Sdl2Window : public detail::Sdl2Owned<SDL_Window*> {
public:
    using Sdl2Owned::Sdl2Owned;
    int getWidth() const;
    int getHeight() const;
    void resize(int width, int height);
    // Drains the event queue; false at once on a quit or key-press event (the rest stays queued). Otherwise
    // sleeps the given milliseconds when above 0 and returns true.
    bool poll(int milliseconds);
    // A software renderer (the first driver that offers one).
    Sdl2Renderer createRenderer();
    Sdl2GlContext createGlContext();
    void glSwap();
    // Gives up ownership: the window stays open.
    SDL_Window* release() noexcept;
};

// Absolute paths in the system library folders only, versioned name first: never the working directory
// or a relative path, so a file dropped next to the process is never loaded into it.
std::vector<std::string> getSdl2SearchPaths();
// The process-wide SDL2 library over getSdl2SearchPaths(); nothing is loaded until first use.
GlobalSharedLibrary& getSdl2Library();

class Sdl2Wrapper {
public:
    // The process-wide binding over getSdl2Library(), made on first use.
    static Sdl2Wrapper& instance();

    // Fetches the library (logging an error when it is missing), resolves the table and starts SDL's video
    // subsystem; the destructor quits SDL. instance() is the one to use; tests bring other libraries.
    explicit Sdl2Wrapper(GlobalSharedLibrary& library);
    Sdl2Wrapper(const Sdl2Wrapper&) = delete;
    Sdl2Wrapper& operator=(const Sdl2Wrapper&) = delete;
    ~Sdl2Wrapper();

    bool isLoaded() const noexcept;
    const Sdl2FunctionTable& getFunctions() const noexcept;

    // Without x or y the position is left to SDL. std::runtime_error "SDL2 library is not loaded" without
    // the library; a window SDL refuses gives an owner that converts to false.
    Sdl2Window createWindow(const char* title, int width, int height, std::optional<int> x,
                            std::optional<int> y, morva::EnumFlags<sdl::WindowFlag> flags);
    Sdl2Window attachWindow(SDL_Window* window);
    // A surface over the caller's pixels, which must outlive it.
    Sdl2Surface attachSurfaceTo(void* pixels, int width, int height, int depth, int pitch,
                                sdl::PixelFormatEnum format);
    // These throw std::runtime_error without the library; the attribute calls also with SDL's error text.
    bool isGlExtensionSupported(const char* name);
    void resetGlAttributes();
    void setGlAttribute(sdl::SDL_GLattr attribute, int value);
    int getGlAttribute(sdl::SDL_GLattr attribute) const;
    void* getCurrentGlContext() const;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

}  // namespace morva::filterChain
