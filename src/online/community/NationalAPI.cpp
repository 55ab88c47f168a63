/*
 * Turns a country code into a sprite of its flag, taking the picture from the file cache or else
 * downloading and then caching it. The code is first checked and turned into a name, which serves
 * as cache key, download file name and sprite name. Both sources end in ToSprite, which uploads
 * the pixels through the renderer.
 */
#include "online/community/NationalAPI.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cctype>

#include "engine/core/Services.h"
#include "foundation/Extensions.h"
#include "online/Links.h"
#include "online/RealtimeDatabase.h"

namespace redoubt {

namespace {

// A sprite over a texture of the picture's own pixels, fully opaque (cached pictures are RGB).
std::optional<engine::SpriteFrame> ToSprite(const platform::Picture& p) {
    auto* r = engine::Services::renderer;
    if (!r) return std::nullopt;
    // The sizes are widened to size_t before multiplying, so a large picture does not overflow
    // int. The source needs three bytes per pixel: pixel 2 is read from bytes 6 to 8 and written
    // to bytes 8 to 11.
    std::vector<unsigned char> rgba(size_t(p.width) * size_t(p.height) * 4);
    for (size_t i = 0, n = size_t(p.width) * size_t(p.height); i < n; ++i) {
        rgba[i * 4] = p.rgb[i * 3];
        rgba[i * 4 + 1] = p.rgb[i * 3 + 1];
        rgba[i * 4 + 2] = p.rgb[i * 3 + 2];
        rgba[i * 4 + 3] = 255;
    }
    int texture = r->CreateTexture(p.width, p.height, std::move(rgba));
    if (texture < 0) return std::nullopt;
    engine::SpriteFrame f = Extensions::ToSprite(texture);
    f.name = p.name;
    return f;
}

}  // namespace

std::optional<std::string> NationalAPI::ImageName(CountryCode countryCode) {
    std::string name = NameOf(countryCode);
    // NameOf gives a number for a value outside the enumeration; a member's name is letters only.
    bool letters = !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isalpha(c); });
    // The name must also convert back to the very same code. A value printed as digits already
    // fails the letters test, so no digits, dots or slashes reach a path.
    if (!letters || FromName<CountryCode>(name) != countryCode) return std::nullopt;
    return name;
}

std::string NationalAPI::address() {
    return addressOverride.empty() ? LinkSettings::Instance().flagImages : addressOverride;
}

void NationalAPI::GetIcon(CountryCode countryCode, Callback callback) {
    auto answer = [callback](std::optional<engine::SpriteFrame> s) {
        if (callback) callback(std::move(s));
    };
    auto name = ImageName(countryCode);
    if (!name) {
        spdlog::warn("Flag fetch: {} is not a country code", int(countryCode));
        return answer(std::nullopt);
    }
    // A cache hit answers before GetIcon returns, as do the early failures; callers must be ready
    // for the callback to run inside the call.
    if (auto cached = StreamingAssets::LoadImage(folder, *name)) return answer(ToSprite(*cached));

    // Only the download uses lower case: AF is fetched as "af.png" but cached and named "AF".
    std::string file = *name;
    std::transform(file.begin(), file.end(), file.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    std::string base = address();
    if (base.empty()) return answer(std::nullopt);
    if (base.back() != '/') base += '/';
    if (!Downloader::Instance()) return answer(std::nullopt);
    Downloader::Download(
        base + file + ".png", nullptr, [answer, name = *name](std::shared_ptr<DownloadHandler> got) {
            if (!got) return answer(std::nullopt);
            auto picture = platform::Picture::Decode(got->data);
            if (!picture) {
                spdlog::warn("Flag fetch: the download for {} is not a picture", name);
                return answer(std::nullopt);
            }
            picture->name = name;
            answer(ToSprite(*picture));
            // Stores the bytes as downloaded, and only after they decoded as a picture, so a bad
            // answer is not cached and the next call tries again.
            StreamingAssets::SaveDatas(folder, name, got->data);
        });
}

}  // namespace redoubt
