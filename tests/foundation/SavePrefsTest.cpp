// The saved-values store: the exact scrambled texts, the storage forms, legacy plain numbers and damaged texts.
#include <cmath>
#include <limits>

#include "SavedFixture.h"

using namespace redoubt;

namespace {

using SavePrefsTest = SavedStore;

// Worked out by hand from the format: the float's 4 little-endian bytes, byte i taken to
// (byte + i - 23) mod 256, then Base64.
TEST(EncodingDataTest, ValuesAndKeysEncodeToTheStoredTexts) {
    struct Value {
        float value;
        const char* text;
    };
    const Value values[] = {
        {0.0f, "6err7A=="},         // 00 00 00 00 -> E9 EA EB EC
        {1.0f, "6eprKw=="},         // 00 00 80 3F -> E9 EA 6B 2B
        {-1.0f, "6eprqw=="},        // the sign bit lands in the last byte
        {0.25f, "6eprKg=="},
        {3.5f, "6epLLA=="},
        {100.0f, "6eqzLg=="},
        {250.0f, "6eplLw=="},
        {300.0f, "6eqBLw=="},
        {16777216.0f, "6eprNw=="},
        {-16777216.0f, "6eprtw=="},
        {std::numeric_limits<float>::infinity(), "6epraw=="},
    };
    for (auto& c : values) {
        EXPECT_EQ(EncodingData::Encode(c.value), c.text) << c.value;
        auto back = EncodingData::Decode(c.text);
        ASSERT_TRUE(back) << c.text;
        EXPECT_EQ(*back, c.value) << c.text;
    }

    struct Key {
        const char* key;
        const char* text;
    };
    const Key keys[] = {
        {"Gold", "R29sZA=="},
        {"StageCurrent", "U3RhZ2VDdXJyZW50"},  // a multiple of 3 bytes: no padding
        {"RankGunminiGun", "UmFua0d1bm1pbmlHdW4="},
        {"a", "YQ=="},
        {"", ""},
        {"\xc3\x89nergie", "P25lcmdpZQ=="},  // a character beyond ASCII counts as "?"
    };
    for (auto& c : keys) EXPECT_EQ(EncodingData::Encode(std::string_view(c.key)), c.text) << c.key;
}

TEST(EncodingDataTest, EveryScrambledValueIsEightCharactersEndingInPadding) {
    for (float v : {0.0f, -0.0f, 1e-30f, 7.0f, -123456.75f, 3.4e38f, std::nanf("")}) {
        std::string text = EncodingData::Encode(v);
        EXPECT_EQ(text.size(), 8u) << v;
        EXPECT_EQ(text.substr(6), "==") << v;
    }
}

TEST_F(SavePrefsTest, NumbersAreStoredScrambledUnderTheEncodedKeyAndTextsPlain) {
    SavePrefs::SetInt("Gold", 300);
    SavePrefs::SetFloat("VolumeMusic", 0.25f);
    SavePrefs::SetString("PlayerName", "Ada");
    EXPECT_FALSE(store().HasKey("Gold"));
    EXPECT_EQ(store().GetString("R29sZA=="), "6eqBLw==");
    EXPECT_EQ(store().GetString(EncodingData::Encode(std::string_view("VolumeMusic"))), "6eprKg==");
    EXPECT_EQ(store().GetString("PlayerName"), "Ada");
    EXPECT_EQ(SavePrefs::GetInt("Gold"), 300);
    EXPECT_EQ(SavePrefs::GetFloat("VolumeMusic"), 0.25f);
    EXPECT_EQ(SavePrefs::GetString("PlayerName"), "Ada");
    EXPECT_EQ(SavePrefs::GetInt("Never", -7), -7);
    EXPECT_EQ(SavePrefs::GetFloat("Never", 0.8f), 0.8f);
    EXPECT_EQ(SavePrefs::GetString("Never", "none"), "none");
}

TEST_F(SavePrefsTest, IntegersPassThroughASingleFloat) {
    struct Case {
        int written, read;
    };
    const Case cases[] = {
        {0, 0},
        {-1, -1},
        {16777216, 16777216},
        {-16777216, -16777216},
        {16777217, 16777216},  // the nearest float
        {16777219, 16777220},  // ties go to the even neighbour
        {2147483647, std::numeric_limits<int>::min()},  // rounds to 2^31, beyond an int
    };
    for (auto& c : cases) {
        SavePrefs::SetInt("N", c.written);
        EXPECT_EQ(SavePrefs::GetInt("N"), c.read) << c.written;
    }
    // Every integer of magnitude up to 2^24 comes back exactly.
    for (int v = -16777216; v <= 16777216; v += 65537) {
        SavePrefs::SetInt("N", v);
        ASSERT_EQ(SavePrefs::GetInt("N"), v);
    }
    // A stored infinity or NaN, as a hand-edited store could hold.
    store().SetString(EncodingData::Encode(std::string_view("N")), EncodingData::Encode(INFINITY));
    EXPECT_EQ(SavePrefs::GetInt("N"), std::numeric_limits<int>::min());
    store().SetString(EncodingData::Encode(std::string_view("N")), EncodingData::Encode(std::nanf("")));
    EXPECT_EQ(SavePrefs::GetInt("N"), 0);
}

TEST_F(SavePrefsTest, ALegacyPlainNumberIsReadUntilTheFirstWrite) {
    store().SetInt("Gold", 250);
    store().SetFloat("VolumeSound", 0.5f);
    EXPECT_EQ(SavePrefs::GetInt("Gold", 0), 250);
    EXPECT_EQ(SavePrefs::GetFloat("VolumeSound", 1), 0.5f);
    EXPECT_TRUE(SavePrefs::HasNumber("Gold"));

    SavePrefs::SetInt("Gold", 300);
    EXPECT_EQ(SavePrefs::GetInt("Gold", 0), 300);
    EXPECT_EQ(store().GetInt("Gold"), 250) << "the plain key stays, unread";

    // A legacy number passes through a float like any other, and so does the default.
    store().SetInt("Big", 16777217);
    EXPECT_EQ(SavePrefs::GetInt("Big"), 16777216);
    EXPECT_EQ(SavePrefs::GetInt("Missing", 16777217), 16777216);
    // A legacy plain text is not a number.
    store().SetString("Name", "12");
    EXPECT_EQ(SavePrefs::GetInt("Name", 3), 3);
    EXPECT_FALSE(SavePrefs::HasNumber("Name"));
}

TEST_F(SavePrefsTest, ADamagedScrambledTextReadsAsTheDefaultAndNamesTheKey) {
    const char* damaged[] = {"not base64!", "AAA=", "AAAA", "6err7A="};  // not Base64, 2 bytes, 3 bytes, bad padding
    for (const char* text : damaged) {
        store().SetInt("Energy", 99);  // a legacy number does not stand in for a damaged one
        store().SetString(EncodingData::Encode(std::string_view("Energy")), text);
        LogWatch log;
        EXPECT_EQ(SavePrefs::GetInt("Energy", 5), 5) << text;
        EXPECT_EQ(SavePrefs::GetFloat("Energy", 0.5f), 0.5f) << text;
        EXPECT_EQ(log.Count("\"Energy\""), 2) << text;
    }
    // Bytes beyond the fourth are ignored, as the game never writes them.
    store().SetString(EncodingData::Encode(std::string_view("Energy")), "6eprKwAA");
    EXPECT_EQ(SavePrefs::GetInt("Energy"), 1);
}

TEST_F(SavePrefsTest, DeleteKeyRemovesThePlainKeyAndDeleteAllEverything) {
    SavePrefs::SetString("Language", "French");
    SavePrefs::SetInt("Gold", 10);
    SavePrefs::DeleteKey("Language");
    EXPECT_FALSE(SavePrefs::HasKey("Language"));
    SavePrefs::DeleteKey("Gold");
    EXPECT_EQ(SavePrefs::GetInt("Gold"), 10) << "the encoded key is not the plain one";
    SavePrefs::DeleteAll();
    EXPECT_TRUE(store().Keys().empty());
}

TEST(SavePrefsWithoutStoreTest, ReadsAnswerDefaultsAndWritesAreDropped) {
    ASSERT_EQ(SavePrefs::Store(), nullptr);
    SavePrefs::SetInt("Gold", 5);
    EXPECT_EQ(SavePrefs::GetInt("Gold", 2), 2);
    EXPECT_EQ(SavePrefs::GetString("Name", "x"), "x");
}

}  // namespace
