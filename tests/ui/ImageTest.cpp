// Atlas pictures on the interface, drawn offscreen and read back: 9-slice, fill and grey.
#include <SDL.h>
#include <SDL_image.h>
#include <filesystem>
#include <fstream>

#include "UiTest.h"
#include "engine/core/Version.h"

using namespace uitest;
using A = RectTransform::Anchor;
namespace fs = std::filesystem;

namespace {

/// A build folder holding one atlas page: "ui/frame" (32x32, red 8-pixel corners, green edges, a blue
/// middle) and its grey copy, beside the real fonts.
fs::path MakeArt() {
    fs::path dir = fs::temp_directory_path() / ("redoubt-ui-art-" + std::to_string(::getpid()));
    fs::create_directories(dir / "atlases");
    if (!fs::exists(dir / "fonts")) fs::create_directory_symlink(engine::BuiltGenDir() / "fonts", dir / "fonts");
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 64, 32, 32, SDL_PIXELFORMAT_RGBA32);
    auto fill = [&](int x, int y, int w, int h, uint32_t rgb) {
        SDL_Rect r{x, y, w, h};
        SDL_FillRect(s, &r, SDL_MapRGBA(s->format, rgb >> 16, (rgb >> 8) & 255, rgb & 255, 255));
    };
    fill(0, 0, 32, 32, 0x00ff00);
    fill(8, 8, 16, 16, 0x0000ff);
    for (int x : {0, 24})
        for (int y : {0, 24}) fill(x, y, 8, 8, 0xff0000);
    fill(32, 0, 32, 32, 0x808080);
    IMG_SavePNG(s, (dir / "atlases" / "ui.png").string().c_str());
    SDL_FreeSurface(s);
    std::ofstream(dir / "atlases" / "ui.atlas") << "ui/frame 0 0 0 32 32 0.5 0.5 1\n"
                                                 << "ui/frame#grey 0 32 0 32 32 0.5 0.5 1\n";
    return dir;
}

struct Shot {
    SDL_Surface* s;
    explicit Shot(const fs::path& f) : s(SDL_ConvertSurfaceFormat(IMG_Load(f.string().c_str()), SDL_PIXELFORMAT_RGBA32, 0)) {}
    ~Shot() { SDL_FreeSurface(s); }
    uint32_t At(int x, int y) const {
        auto* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
        return (p[0] << 16) | (p[1] << 8) | p[2];
    }
};

}  // namespace

TEST(Image, AtlasPicturesSliceFillAndGrey) {
    fs::path art = MakeArt();
    EngineOptions o;
    o.genDir = art;
    Engine e(o);
    std::string error;
    ASSERT_TRUE(e.Init(&error)) << error;
    ASSERT_TRUE(e.renderer().HasSprite("ui/frame"));
    Scene& s = e.scene();
    GameObject* canvas = MakeCanvas(s);
    auto image = [&](Vec2 at, Vec2 size) {
        auto* i = Element(s, canvas, "Image", A::topLeft, at, size)->Add<Image>();
        i->image = {"ui/frame"};
        return i;
    };
    image({100, 100}, {200, 100})->border = {8, 8};
    Image* half = image({100, 300}, {200, 100});
    half->fill = Image::Fill::horizontal;
    half->fillAmount = 0.5f;
    image({400, 100}, {100, 100})->grey = true;
    Image* missing = image({400, 300}, {100, 100});
    missing->image = {"ui/not_drawn_yet"};  // drawn as its flat shape meanwhile
    missing->color = Color::Hex(0xffff00);
    e.Frame();
    fs::path file = art / "shot.png";
    ASSERT_TRUE(e.Shot(file, &error)) << error;
    Shot px(file);

    // Corners keep their 8 pixels, edges stretch along, the middle both ways.
    EXPECT_EQ(px.At(103, 103), 0xff0000u);
    EXPECT_EQ(px.At(296, 196), 0xff0000u);
    EXPECT_EQ(px.At(200, 103), 0x00ff00u);
    EXPECT_EQ(px.At(103, 150), 0x00ff00u);
    EXPECT_EQ(px.At(200, 150), 0x0000ffu);
    EXPECT_EQ(px.At(120, 150), 0x0000ffu);  // stretched whole, this would be the left edge's green
    // Half filled from the left: the right half shows the background.
    EXPECT_EQ(px.At(180, 350), 0x0000ffu);
    EXPECT_NE(px.At(260, 350), 0x0000ffu);
    EXPECT_EQ(px.At(450, 150), 0x808080u);
    EXPECT_EQ(px.At(450, 350), 0xffff00u);
    fs::remove_all(art);
}
