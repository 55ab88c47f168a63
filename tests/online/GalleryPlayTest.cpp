// The online gallery played by pointer alone, as the driver's scripts play it: the consent board, a
// rewarded video skipped and one watched to its end, and a sign-in, each press counted by analytics.
#include <fstream>

#include "OnlineFixture.h"

using namespace onlinetest;

namespace {
// The screen position of a tappable control whose path ends with `suffix`.
std::pair<double, double> Where(redoubt::Driver& d, const std::string& suffix) {
    auto buttons = json::parse(d.Execute("buttons"))["buttons"];
    for (auto& b : buttons) {
        std::string path = b["path"];
        if (path.size() >= suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0)
            return {b["screen"][0].get<double>(), b["screen"][1].get<double>()};
    }
    ADD_FAILURE() << "nothing to tap at " << suffix << " in " << buttons.dump();
    return {0, 0};
}
}  // namespace

TEST_F(OnlineTest, TheGalleryPaysForAVideoOnlyWhenItRanToItsEnd) {
    auto tap = [&](const std::string& suffix) {
        auto [x, y] = Where(*driver, suffix);
        ASSERT_TRUE(Ask("tap " + std::to_string(x) + " " + std::to_string(y))["ok"].get<bool>());
    };
    auto rewards = [&] { return Ask("find OnlineGallery")["objects"][0]["fields"]["OnlineGallery"]["rewards"].get<int>(); };

    tap("Buttons/Rewarded");
    Ask("step 0.5");
    tap("consent/Frame/Accept");
    Ask("step 3");
    tap("rewarded/Frame/Close");  // skipped
    Ask("step 1");
    EXPECT_EQ(rewards(), 0);

    tap("Buttons/Rewarded");
    Ask("step 15.5");
    auto texts = [&] { return Ask("texts")["texts"]; };
    bool earned = false;
    for (auto& t : texts()) earned |= t["text"] == "Reward earned";
    EXPECT_TRUE(earned);
    tap("rewarded/Frame/Close");
    Ask("step 0.5");
    EXPECT_EQ(rewards(), 1);
    bool said = false;
    for (auto& t : texts()) said |= t["text"] == "Reward granted";
    EXPECT_TRUE(said);

    tap("Buttons/SignIn");
    Ask("step 0.5");
    std::string status;
    for (auto& t : texts())
        if (t["path"] == "Menu/Panel/Status") status = t["text"];
    EXPECT_EQ(status, "Signed in as " + redoubt::OnlinePlatform::Get().identity()->id());

    // Each press was counted under its button's name.
    std::ifstream in(folder / "analytics.jsonl");
    std::vector<std::string> pressed;
    for (std::string line; std::getline(in, line);)
        if (auto j = json::parse(line); j["event"] == "click_on_button") pressed.push_back(j["params"]["buttonName"]);
    EXPECT_EQ(pressed, (std::vector<std::string>{"Rewarded", "Rewarded", "SignIn"}));
}
