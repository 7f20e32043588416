#include <filter_chain/sdl2.h>

#include <chrono>
#include <stdexcept>
#include <thread>
#include <utility>

#include <morva/log.h>
#include <morva/strings.h>

namespace morva::filterChain {

namespace {

constexpr std::uint32_t initVideo = 0x20;
constexpr int undefinedPosition = 0x1FFF0000;
constexpr std::uint32_t softwareRenderer = 1;
constexpr std::uint32_t quitEvent = 0x100;
constexpr std::uint32_t keyDownEvent = 0x300;

[[noreturn]] void sdlThrow(const Sdl2FunctionTable& table) {
    const char* text = table.getError != nullptr ? table.getError() : nullptr;
    throw std::runtime_error(text != nullptr ? text : "SDL2 error");
}

// Never calls through a null entry: a function the library lacks throws instead.
template <typename Function>
Function require(Function function, const char* name) {
    if (function == nullptr) {
        throw std::runtime_error(std::string("SDL2 function ") + name + " is not available");
    }
    return function;
}
#define MORVA_SDL2_CALL(table, member) require((table).member, #member)

void destroy(const Sdl2FunctionTable& table, SDL_Window* window) noexcept {
    if (window != nullptr && table.destroyWindow != nullptr) {
        table.destroyWindow(window);
    }
}
void destroy(const Sdl2FunctionTable& table, SDL_Surface* surface) noexcept {
    if (table.freeSurface != nullptr) {
        table.freeSurface(surface);  // SDL ignores null
    }
}
void destroy(const Sdl2FunctionTable& table, SDL_Renderer* renderer) noexcept {
    if (renderer != nullptr && table.destroyRenderer != nullptr) {
        table.destroyRenderer(renderer);
    }
}
void destroy(const Sdl2FunctionTable& table, SDL_Texture* texture) noexcept {
    if (texture != nullptr && table.destroyTexture != nullptr) {
        table.destroyTexture(texture);
    }
}
void destroy(const Sdl2FunctionTable& table, void* context) noexcept {
    if (context != nullptr && table.glDeleteContext != nullptr) {
        table.glDeleteContext(context);
    }
}

Sdl2FunctionTable resolveFunctions(const SharedLibrary& library) {
    Sdl2FunctionTable table;
    if (!library.isLoaded()) {
        return table;
    }
#define MORVA_SDL2_RESOLVE(member, symbol) \
    table.member = reinterpret_cast<decltype(table.member)>(library.getSymbol(#symbol));
    MORVA_SDL2_FUNCTIONS(MORVA_SDL2_RESOLVE)
#undef MORVA_SDL2_RESOLVE
    return table;
}

}  // namespace

namespace detail {

template <typename Handle>
struct Sdl2Owned<Handle>::Impl_ {
    Sdl2FunctionTable table;
    Handle handle;
};

template <typename Handle>
Sdl2Owned<Handle>::Sdl2Owned() noexcept = default;

template <typename Handle>
Sdl2Owned<Handle>::Sdl2Owned(const Sdl2FunctionTable& table, Handle handle)
    : impl_(std::make_unique<Impl_>(Impl_{table, handle})) {}

template <typename Handle>
Sdl2Owned<Handle>::Sdl2Owned(Sdl2Owned&& other) noexcept = default;

template <typename Handle>
Sdl2Owned<Handle>& Sdl2Owned<Handle>::operator=(Sdl2Owned&& other) noexcept {
    if (this != &other) {
        if (impl_ != nullptr) {
            destroy(impl_->table, impl_->handle);
        }
        impl_ = std::move(other.impl_);
    }
    return *this;
}

template <typename Handle>
Sdl2Owned<Handle>::~Sdl2Owned() {
    if (impl_ != nullptr) {
        destroy(impl_->table, impl_->handle);
    }
}

template <typename Handle>
Sdl2Owned<Handle>::operator bool() const noexcept {
    return impl_ != nullptr && impl_->handle != nullptr;
}

template <typename Handle>
Handle Sdl2Owned<Handle>::getInternal() const noexcept {
    return impl_ != nullptr ? impl_->handle : nullptr;
}

template <typename Handle>
const Sdl2FunctionTable& Sdl2Owned<Handle>::table() const {
    if (impl_ == nullptr) {
        throw std::logic_error("Empty SDL2 object");
    }
    return impl_->table;
}

template <typename Handle>
Handle Sdl2Owned<Handle>::handle() const {
    table();  // refuses an empty owner
    return impl_->handle;
}

template <typename Handle>
Handle Sdl2Owned<Handle>::releaseHandle() noexcept {
    return impl_ != nullptr ? std::exchange(impl_->handle, nullptr) : nullptr;
}

template class Sdl2Owned<SDL_Window*>;
template class Sdl2Owned<SDL_Surface*>;
template class Sdl2Owned<SDL_Renderer*>;
template class Sdl2Owned<SDL_Texture*>;
template class Sdl2Owned<void*>;

}  // namespace detail

Sdl2TextureInfo Sdl2Texture::query() const {
    Sdl2TextureInfo info;
    MORVA_SDL2_CALL(table(), queryTexture)(handle(), &info.format, &info.access, &info.width, &info.height);
    return info;
}

void Sdl2Texture::withPixels(morva::function_ref<void(void*, int)> function) {
    const Sdl2FunctionTable& functions = table();
    auto unlock = MORVA_SDL2_CALL(functions, unlockTexture);
    void* pixels = nullptr;
    int pitch = 0;
    if (MORVA_SDL2_CALL(functions, lockTexture)(handle(), nullptr, &pixels, &pitch) != 0 ||
        pixels == nullptr) {
        sdlThrow(functions);
    }
    struct Unlock {
        decltype(unlock) call;
        SDL_Texture* texture;
        ~Unlock() { call(texture); }
    } guard{unlock, handle()};
    function(pixels, pitch);
}

Sdl2Texture Sdl2Renderer::createTexture(sdl::PixelFormatEnum format, SdlTextureaccess access, int width,
                                        int height) {
    const Sdl2FunctionTable& functions = table();
    return Sdl2Texture(functions,
                       MORVA_SDL2_CALL(functions, createTexture)(handle(), static_cast<Uint32>(format),
                                                                 static_cast<int>(access), width, height));
}

Sdl2Texture Sdl2Renderer::createTextureFrom(const Sdl2Surface& surface) {
    const Sdl2FunctionTable& functions = table();
    return Sdl2Texture(functions,
                       MORVA_SDL2_CALL(functions, createTextureFromSurface)(handle(), surface.getInternal()));
}

void Sdl2Renderer::render(const Sdl2Texture& texture) {
    const Sdl2FunctionTable& functions = table();
    MORVA_SDL2_CALL(functions, setRenderDrawColor)(handle(), 0, 0, 0, 255);
    MORVA_SDL2_CALL(functions, renderClear)(handle());
    MORVA_SDL2_CALL(functions, renderCopy)(handle(), texture.getInternal(), nullptr, nullptr);
    MORVA_SDL2_CALL(functions, renderPresent)(handle());
}

void Sdl2GlContext::makeCurrent(SDL_Window* window) {
    const Sdl2FunctionTable& functions = table();
    if (MORVA_SDL2_CALL(functions, glMakeCurrent)(window, handle()) != 0) {
        sdlThrow(functions);
    }
}

void Sdl2GlContext::endCurrent(SDL_Window* window) {
    const Sdl2FunctionTable& functions = table();
    if (MORVA_SDL2_CALL(functions, glMakeCurrent)(window, nullptr) != 0) {
        sdlThrow(functions);
    }
}

int Sdl2Window::getWidth() const {
    int width = 0;
    MORVA_SDL2_CALL(table(), getWindowSize)(handle(), &width, nullptr);
    return width;
}

int Sdl2Window::getHeight() const {
    int height = 0;
    MORVA_SDL2_CALL(table(), getWindowSize)(handle(), nullptr, &height);
    return height;
}

void Sdl2Window::resize(int width, int height) {
    MORVA_SDL2_CALL(table(), setWindowSize)(handle(), width, height);
}

bool Sdl2Window::poll(int milliseconds) {
    auto pollEvent = MORVA_SDL2_CALL(table(), pollEvent);
    SDL_Event event;
    while (pollEvent(&event) != 0) {
        if (event.type == quitEvent || event.type == keyDownEvent) {
            return false;
        }
    }
    if (milliseconds > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));  // resumes after signals
    }
    return true;
}

Sdl2Renderer Sdl2Window::createRenderer() {
    const Sdl2FunctionTable& functions = table();
    return Sdl2Renderer(functions,
                        MORVA_SDL2_CALL(functions, createRenderer)(handle(), -1, softwareRenderer));
}

Sdl2GlContext Sdl2Window::createGlContext() {
    const Sdl2FunctionTable& functions = table();
    void* context = MORVA_SDL2_CALL(functions, glCreateContext)(handle());
    if (context == nullptr) {
        sdlThrow(functions);
    }
    return Sdl2GlContext(functions, context);
}

void Sdl2Window::glSwap() {
    MORVA_SDL2_CALL(table(), glSwapWindow)(handle());
}

SDL_Window* Sdl2Window::release() noexcept {
    return releaseHandle();
}

std::vector<std::string> getSdl2SearchPaths() {
    std::vector<std::string> paths;
    for (const char* name : {"libSDL2-2.0.so.0", "libSDL2.so"}) {
        for (const std::string& directory : GlobalSharedLibrary::getDefaultSearchDirectories()) {
            if (directory.starts_with('/')) {
                paths.push_back(enforceEndingSlash(directory) + name);
            }
        }
    }
    return paths;
}

GlobalSharedLibrary& getSdl2Library() {
    static GlobalSharedLibrary library(getSdl2SearchPaths());
    return library;
}

struct Sdl2Wrapper::Impl_ {
    explicit Impl_(SharedLibrary& sdl2) : library(sdl2), functions(resolveFunctions(sdl2)) {}

    SharedLibrary& library;
    const Sdl2FunctionTable functions;

    // Operations other than createWindow refuse a missing library the same way.
    const Sdl2FunctionTable& loaded() const {
        if (!library.isLoaded()) {
            throw std::runtime_error("SDL2 library is not loaded");
        }
        return functions;
    }
};

Sdl2Wrapper& Sdl2Wrapper::instance() {
    static Sdl2Wrapper wrapper(getSdl2Library());
    return wrapper;
}

Sdl2Wrapper::Sdl2Wrapper(GlobalSharedLibrary& library) : impl_(std::make_unique<Impl_>(library.fetch())) {
    if (!impl_->library.isLoaded()) {
        MORVA_LOG_ERROR("Could not find SDL2 shared library");
        return;
    }
    if (impl_->functions.init != nullptr) {
        impl_->functions.init(initVideo);
    }
}

Sdl2Wrapper::~Sdl2Wrapper() {
    if (impl_->library.isLoaded() && impl_->functions.quit != nullptr) {
        impl_->functions.quit();
    }
}

bool Sdl2Wrapper::isLoaded() const noexcept {
    return impl_->library.isLoaded();
}

const Sdl2FunctionTable& Sdl2Wrapper::getFunctions() const noexcept {
    return impl_->functions;
}

Sdl2Window Sdl2Wrapper::createWindow(const char* title, int width, int height, std::optional<int> x,
                                     std::optional<int> y, morva::EnumFlags<sdl::WindowFlag> flags) {
    const Sdl2FunctionTable& functions = impl_->loaded();
    return Sdl2Window(functions, MORVA_SDL2_CALL(functions, createWindow)(
                                     title, x.value_or(undefinedPosition), y.value_or(undefinedPosition),
                                     width, height, flags.raw()));
}

Sdl2Window Sdl2Wrapper::attachWindow(SDL_Window* window) {
    return Sdl2Window(impl_->functions, window);
}

Sdl2Surface Sdl2Wrapper::attachSurfaceTo(void* pixels, int width, int height, int depth, int pitch,
                                         sdl::PixelFormatEnum format) {
    const Sdl2FunctionTable& functions = impl_->loaded();
    return Sdl2Surface(functions, MORVA_SDL2_CALL(functions, createRgbSurfaceWithFormatFrom)(
                                      pixels, width, height, depth, pitch, static_cast<Uint32>(format)));
}

bool Sdl2Wrapper::isGlExtensionSupported(const char* name) {
    return MORVA_SDL2_CALL(impl_->loaded(), glExtensionSupported)(name) == SDL_TRUE;
}

void Sdl2Wrapper::resetGlAttributes() {
    MORVA_SDL2_CALL(impl_->loaded(), glResetAttributes)();
}

void Sdl2Wrapper::setGlAttribute(sdl::SDL_GLattr attribute, int value) {
    const Sdl2FunctionTable& functions = impl_->loaded();
    if (MORVA_SDL2_CALL(functions, glSetAttribute)(attribute, value) != 0) {
        sdlThrow(functions);
    }
}

int Sdl2Wrapper::getGlAttribute(sdl::SDL_GLattr attribute) const {
    const Sdl2FunctionTable& functions = impl_->loaded();
    int value = 0;
    if (MORVA_SDL2_CALL(functions, glGetAttribute)(attribute, &value) != 0) {
        sdlThrow(functions);
    }
    return value;
}

void* Sdl2Wrapper::getCurrentGlContext() const {
    return MORVA_SDL2_CALL(impl_->loaded(), glGetCurrentContext)();
}

}  // namespace morva::filterChain
