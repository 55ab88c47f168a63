// Links out of the game, screenshots into the pictures folder, and the file cache.
#include "OnlineFixture.h"
#include "foundation/GameDatas.h"

using namespace onlinetest;
using redoubt::Link;

TEST_F(OnlineTest, OnlyWebAndMailLinksOpen) {
    std::vector<std::string> opened;
    Link::opener = [&](const std::string& url) {
        opened.push_back(url);
        return true;
    };
    for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "ftp://example.org/x", "/usr/bin/xterm",
                            "--help", "steam://run/1", ""})
        EXPECT_FALSE(Link::Open(bad)) << bad;
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(Link::Open(Link::linkGame()));
    EXPECT_TRUE(Link::Open(Link::linkGroup()));
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_EQ(Link::linkGame(), "https://example.org/redoubt/game?id=org.example.redoubt");
}

TEST_F(OnlineTest, TheFeedbackMailCarriesTheDeviceLinesEncoded) {
    std::string mail = Link::GetLinkMail("Bug & crash");
    EXPECT_EQ(mail.rfind("mailto:feedback@example.org;support@example.org;studio@example.org?subject=Redoubt%20-%20Bug%20%26%20crash&body=", 0), 0u) << mail;
    EXPECT_NE(mail.find("%20-%20ID%3A%20%20-%20Map%3A%201"), std::string::npos) << "no player: an empty ID line; " << mail;
    EXPECT_EQ(mail.find(' '), std::string::npos);
    EXPECT_EQ(mail.find('\n'), std::string::npos);
    SignIn();
    EXPECT_NE(Link::GetLinkMail("x").find("ID%3A%20" + redoubt::GameDatas::playerID()), std::string::npos);
}

TEST_F(OnlineTest, AScreenshotGoesToThePicturesFolderAndItsPathToTheClipboard) {
    TempFolder pictures;
    redoubt::ScreenShot::folderOverride = pictures.path() / "Screens";
    int calls = 0;
    std::filesystem::path file;
    std::shared_ptr<platform::Picture> image;
    auto cb = [&](std::shared_ptr<platform::Picture> p, const std::filesystem::path& f) {
        ++calls;
        image = p;
        file = f;
    };
    redoubt::ScreenShot::Capture(cb);
    redoubt::ScreenShot::Capture(cb);  // the same frame: ignored
    Frames(2);
    EXPECT_EQ(calls, 1);
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(file.parent_path(), pictures.path() / "Screens");
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(platform::Clipboard::Text(), file.string());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 1280);
    EXPECT_EQ(image->height, 720);
    EXPECT_FALSE(redoubt::ScreenShot::busy());
    redoubt::ScreenShot::Capture(cb);
    Frames(2);
    EXPECT_EQ(calls, 2) << "once done, the next capture runs";
}

TEST_F(OnlineTest, TheFileCacheKeepsBytesAndPicturesUnderItsFolder) {
    using redoubt::StreamingAssets;
    EXPECT_FALSE(StreamingAssets::LoadDatas("Flags", "vn.png")) << "never saved: none, not empty";
    ASSERT_TRUE(StreamingAssets::SaveDatas("Flags", "raw", {1, 2, 3}));
    EXPECT_TRUE(std::filesystem::is_directory(folder / "Flags")) << "the folder is made";
    EXPECT_EQ(*StreamingAssets::LoadDatas("Flags", "raw"), (std::vector<unsigned char>{1, 2, 3}));
    ASSERT_TRUE(StreamingAssets::SaveDatas("Flags", "raw", {9}));
    EXPECT_EQ(*StreamingAssets::LoadDatas("Flags", "raw"), std::vector<unsigned char>{9}) << "replaced";

    platform::Picture p;
    p.name = "flag";
    p.width = 3;
    p.height = 2;
    p.rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30, 40, 50, 60, 70, 80, 90};
    ASSERT_TRUE(StreamingAssets::SaveImage("Flags", p));
    auto back = StreamingAssets::LoadImage("Flags", "flag");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name, "flag");
    EXPECT_EQ(back->width, 3);
    EXPECT_EQ(back->rgb, p.rgb);
    EXPECT_FALSE(StreamingAssets::LoadImage("Flags", "raw")) << "bytes that are no picture";

    // Names that would reach outside the cache are refused.
    for (auto [dir, name] : {std::pair{"..", "x"}, {"Flags", "../../escape"}, {"a/b", "x"}, {"", "x"}, {"Flags", ""}})
        EXPECT_FALSE(StreamingAssets::SaveDatas(dir, name, {1})) << dir << "/" << name;
    EXPECT_FALSE(std::filesystem::exists(folder.path().parent_path() / "escape"));
}
