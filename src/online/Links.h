#pragma once
// Links out of the game (store pages, the feedback mail, the makers' pages), screenshots and the file
// cache. Every address is a setting of the data asset "LinkSettings"; links open through the desktop
// without a shell, and only web and mail links open at all.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/content/Content.h"
#include "engine/scene/Registry.h"
#include "platform/Picture.h"

namespace redoubt {

class LinkSettings final : public engine::DataAsset {
public:
    std::string productName = "Redoubt";
    std::string storePage;   ///< the makers' page in the store
    std::string gamePage;    ///< this game's page; the application id goes in its query key "id"
    std::string appId;
    std::string fanpage;
    std::string group;
    std::vector<std::string> feedback;  ///< mail recipients
    std::string flagImages;  ///< where flag pictures lie, one PNG per lower-case country code ("af.png")
    FIELDS(productName, storePage, gamePage, appId, fanpage, group, feedback, flagImages)

    static const LinkSettings& Instance();
};

class Link {
public:
    static std::string linkStore();
    static std::string linkGame();
    static std::string linkFanpage();
    static std::string linkGroup();
    static std::string feedbackRecipients();
    /// "mailto:..." with the subject "<product> - <topic>" and a body of the device's details, both
    /// percent-encoded so that the mail program reads them whole.
    static std::string GetLinkMail(const std::string& topic);
    /// Opens a web or mail link with the player's own program; false (logged) for any other kind.
    static bool Open(const std::string& url);
    /// What opens a link that passed the check: the desktop's opener unless replaced (tests).
    static inline std::function<bool(const std::string&)> opener;
};

/// Captures the screen at the end of the frame into the pictures folder, and copies the file's path to the
/// clipboard.
class ScreenShot final : public engine::Component {
public:
    using Callback = std::function<void(std::shared_ptr<platform::Picture> image, const std::filesystem::path& file)>;
    /// Ignored (no callback) while a capture is in progress.
    static void Capture(Callback callBack);
    void GetScreen(Callback callBack);
    static bool busy();
    /// Where pictures go; the desktop's pictures folder unless set (tests).
    static inline std::filesystem::path folderOverride;

private:
    engine::Routine GetScreenIE(Callback callBack);
    static inline engine::ObjectId g;
};

/// A small file cache under the player's folder: <root>/<folder>/<name>. Folder and file names are single
/// names (no "/", no ".."), so nothing is read or written outside the cache.
class StreamingAssets {
public:
    static std::filesystem::path streamingAssetPath();
    static bool SaveDatas(const std::string& folder, const std::string& name, const std::vector<unsigned char>& datas);
    static std::optional<std::vector<unsigned char>> LoadDatas(const std::string& folder, const std::string& name);
    /// PNG under the picture's name.
    static bool SaveImage(const std::string& folder, const platform::Picture& image);
    static std::shared_ptr<platform::Picture> LoadImage(const std::string& folder, const std::string& name);
};

}  // namespace redoubt
