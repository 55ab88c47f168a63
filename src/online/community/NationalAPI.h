#pragma once
// Flag pictures by country code, fetched from the flag-image address (LinkSettings.flagImages) and kept in
// the file cache's folder "NationalIcon" under the code's name. The avatars' flags come with the flag atlas;
// this fetcher is for pictures the atlas does not carry.
#include <functional>
#include <optional>
#include <string>

#include "engine/render/Renderer.h"
#include "foundation/Ids.h"

namespace redoubt {

class NationalAPI {
public:
    using Callback = std::function<void(std::optional<engine::SpriteFrame>)>;
    static constexpr const char* folder = "NationalIcon";

    /// Calls back with the flag of `countryCode`: from the cache at once when it holds one, else once the
    /// download (the code in lower case, ".png", under the flag-image address) has come in and proved to be a
    /// picture, which the cache then keeps. Anything else calls back with nothing and keeps nothing; so does
    /// a value that is no country code, which never becomes a file or address name.
    static void GetIcon(CountryCode countryCode, Callback callback);

    /// The code's image name ("AF", "none"), or nothing when the value is not a member of CountryCode.
    static std::optional<std::string> ImageName(CountryCode countryCode);
    /// The flag-image address in use: the setting unless replaced (tests).
    static std::string address();
    static inline std::string addressOverride;
};

}  // namespace redoubt
