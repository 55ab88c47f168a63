/*
 * Builds the outgoing addresses from LinkSettings, saves screenshots and keeps small files under
 * the player's folder. The Link getters read the settings at each call, and Open tests an address
 * before handing it on. A screenshot runs as a routine on a temporary object whose id doubles as
 * the busy flag. The cache's picture methods are built on its byte methods and so share their name
 * check.
 */
#include "online/Links.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <ctime>
#include <fstream>
#include <iterator>

#include "engine/app/Engine.h"
#include "foundation/GameDatas.h"
#include "online/OnlinePlatform.h"
#include "platform/Device.h"
#include "platform/Http.h"

namespace redoubt {

REGISTER_DATA(LinkSettings)
REGISTER_COMPONENT(ScreenShot)

const LinkSettings& LinkSettings::Instance() {
    // Static, so the returned reference stays valid when the asset is missing; the product name is
    // then "Redoubt" and the addresses are empty.
    static LinkSettings fallback;
    const auto* s = engine::Content::Get().Data<LinkSettings>("LinkSettings");
    return s ? *s : fallback;
}

std::string Link::linkStore() { return LinkSettings::Instance().storePage; }
std::string Link::linkGame() {
    auto& s = LinkSettings::Instance();
    // A page address that already has a query gets "&id=", one without gets "?id=". The
    // application id is escaped so that its characters cannot be read as query syntax.
    return s.gamePage + (s.gamePage.find('?') == std::string::npos ? "?" : "&") + "id=" + platform::Http::Escape(s.appId);
}
std::string Link::linkFanpage() { return LinkSettings::Instance().fanpage; }
std::string Link::linkGroup() { return LinkSettings::Instance().group; }

std::string Link::feedbackRecipients() {
    std::string out;
    // The separator goes before each entry but the first: "a" and "b" give "a;b", and an empty
    // list gives an empty string.
    for (auto& r : LinkSettings::Instance().feedback) out += (out.empty() ? "" : ";") + r;
    return out;
}

std::string Link::GetLinkMail(const std::string& topic) {
    auto part = [](const char* name, const std::string& value) { return fmt::format(" - {}: {}", name, value); };
    std::string body = part("Device", platform::Device::DeviceName()) + part("Platform", "Linux") +
                       part("Language", platform::Device::SystemLanguage()) + part("Ver", platform::Device::AppVersion()) +
                       part("ID", GameDatas::playerID()) + part("Map", std::to_string(GameDatas::StageCurrent())) +
                       " - Your feedback: [Please write your feedback after this section]";
    std::string subject = LinkSettings::Instance().productName + " - " + topic;
    // Both texts are escaped whole, since a bare "&" in a topic or device name would end the value
    // early and cut the mail's text.
    return "mailto:" + feedbackRecipients() + "?subject=" + platform::Http::Escape(subject) +
           "&body=" + platform::Http::Escape(body);
}

bool Link::Open(const std::string& url) {
    // The test comes before the choice of opener, so a replaced opener also sees only links that
    // passed. The log quotes at most 200 characters of a refused one.
    if (!platform::Device::IsOpenableUrl(url)) {
        spdlog::warn("Link: not a web or mail link, not opened: {:?}", url.substr(0, 200));
        return false;
    }
    return opener ? opener(url) : platform::Device::OpenUrl(url);
}

// ---- screenshots ----

bool ScreenShot::busy() { return engine::Scene::IsAlive(g); }

// Returns without calling back when there is no engine, too. The id is stored before the routine
// starts, so a second call finds the capture busy from then on.
void ScreenShot::Capture(Callback callBack) {
    if (busy()) return;
    auto* e = engine::Engine::Get();
    if (!e) return;
    engine::GameObject* o = e->scene().CreateObject("ScreenShot");
    g = o->id();
    o->Add<ScreenShot>()->GetScreen(std::move(callBack));
}

void ScreenShot::GetScreen(Callback callBack) { StartRoutine(GetScreenIE(std::move(callBack))); }

engine::Routine ScreenShot::GetScreenIE(Callback callBack) {
    // Waits for the frame to be finished, so the picture holds what was drawn in it.
    co_await engine::EndOfFrame();
    std::filesystem::path folder = folderOverride.empty() ? platform::Device::PicturesFolder() : folderOverride;
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    std::filesystem::path file = folder / fmt::format("redoubt-{}.png", stamp);
    // The stamp is only exact to the second, so a second picture within it would overwrite the
    // first; it gets "-2" instead, the next "-3".
    for (int n = 2; std::filesystem::exists(file); ++n) file = folder / fmt::format("redoubt-{}-{}.png", stamp, n);
    std::string error;
    std::shared_ptr<platform::Picture> image;
    std::error_code ec;
    // The error code only keeps this from throwing; a folder that cannot be made shows up as a
    // failed Shot below.
    std::filesystem::create_directories(folder, ec);
    if (engine::Engine::Get()->Shot(file, &error)) {
        if (auto p = platform::Picture::Load(file)) image = std::make_shared<platform::Picture>(std::move(*p));
        platform::Clipboard::SetText(file.string());
        spdlog::info("Screenshot saved to {} (its path is on the clipboard)", file.string());
    } else {
        spdlog::warn("Screenshot failed: {}", error);
        // An empty path tells the callback that the capture failed. A null image with a path means
        // that the file was written but could not be read back.
        file.clear();
    }
    // The object is still alive here, so a Capture called from within the callback counts as busy
    // and is ignored.
    if (callBack) callBack(image, file);
    if (auto* o = engine::Scene::Get(g)) o->Destroy();
    g = {};
}

// ---- the file cache ----

namespace {
// "af.png" passes; "a/b", ".." and the empty name do not. A zero byte is refused because system
// calls end a path there and would open another name than the one tested.
bool SingleName(const std::string& n) {
    return !n.empty() && n != "." && n != ".." && n.find('/') == std::string::npos && n.find('\\') == std::string::npos &&
           n.find('\0') == std::string::npos;
}
}  // namespace

std::filesystem::path StreamingAssets::streamingAssetPath() { return OnlinePlatform::Get().folder(); }

// Replaces a file of the same name. If the folder cannot be made, the stream fails to open, the
// write does nothing and the result is false.
bool StreamingAssets::SaveDatas(const std::string& folder, const std::string& name, const std::vector<unsigned char>& datas) {
    if (!SingleName(folder) || !SingleName(name)) {
        spdlog::warn("File cache: refused the name {:?}/{:?}", folder, name);
        return false;
    }
    std::filesystem::path dir = streamingAssetPath() / folder;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(datas.data()), std::streamsize(datas.size()));
    return bool(out);
}

// An existing but empty file gives an empty vector; nullopt means a refused name or a file that
// cannot be opened.
std::optional<std::vector<unsigned char>> StreamingAssets::LoadDatas(const std::string& folder, const std::string& name) {
    if (!SingleName(folder) || !SingleName(name)) return std::nullopt;
    std::ifstream in(streamingAssetPath() / folder / name, std::ios::binary);
    if (!in) return std::nullopt;
    return std::vector<unsigned char>{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The picture's own name becomes the file name, so SaveDatas refuses a picture whose name is empty
// or holds a slash.
bool StreamingAssets::SaveImage(const std::string& folder, const platform::Picture& image) {
    auto png = image.EncodePng();
    if (png.empty()) return false;
    return SaveDatas(folder, image.name, png);
}

std::shared_ptr<platform::Picture> StreamingAssets::LoadImage(const std::string& folder, const std::string& name) {
    auto bytes = LoadDatas(folder, name);
    if (!bytes) return nullptr;
    auto p = platform::Picture::Decode(*bytes);
    if (!p) return nullptr;
    // The name is set from the argument so that SaveImage would write the picture back to the same
    // file.
    p->name = name;
    return std::make_shared<platform::Picture>(std::move(*p));
}

}  // namespace redoubt
