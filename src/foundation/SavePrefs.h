#pragma once
// The only door to the player's saved values. There is no save step: every write goes to the store at once,
// and every read asks the store, which answers from its copy of the file in memory.
//
// Numbers are kept scrambled, so that the player can neither read nor edit them in the file: the key is
// stored Base64-encoded and the value as the scrambled text of its single-precision float (EncodingData).
// Texts, dates and lists are plain text under the plain key. A number read falls back to a plain number
// under the plain key (as stores written before scrambling hold them), then to the caller's default.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {
class PreferencesStore;
}

namespace redoubt {

/// The scrambling of saved numbers and keys.
class EncodingData {
public:
    /// The offset subtracted from every byte of a scrambled value. Part of the stored format: data written
    /// with one offset cannot be read with another, so it never changes.
    static constexpr uint8_t kOffset = 23;

    /// A key as stored: the Base64 text (standard alphabet, padded) of its characters as ASCII bytes; a
    /// character outside ASCII counts as "?".
    static std::string Encode(std::string_view key);
    /// A value as stored: the 4 little-endian bytes of the float, byte i replaced by (byte + i - kOffset)
    /// modulo 256, then Base64; always 8 characters ending in "==".
    static std::string Encode(float value);
    /// The reverse of Encode(float); nothing when the text is not Base64 or holds fewer than 4 bytes.
    static std::optional<float> Decode(std::string_view text);
    /// A decoded value as an integer: truncated toward zero; NaN reads 0 and anything beyond the range of
    /// an int (infinity among them) reads -2,147,483,648.
    static int ToInt(float value);
};

class SavePrefs {
public:
    static void SetInt(std::string_view key, int value);
    static int GetInt(std::string_view key, int valueDefault = 0);
    static void SetFloat(std::string_view key, float value);
    static float GetFloat(std::string_view key, float valueDefault = 0);
    static void SetString(std::string_view key, std::string_view value);
    static std::string GetString(std::string_view key, std::string_view valueDefault = {});

    /// A number is saved under the key, scrambled or as a legacy plain number.
    static bool HasNumber(std::string_view key);
    /// A value of any type is saved under the plain key.
    static bool HasKey(std::string_view key);
    /// Removes the plain key only.
    static void DeleteKey(std::string_view key);
    /// Empties the whole store.
    static void DeleteAll();

    /// The store in use: the one set with Use, else the running game's. Null when there is neither; reads
    /// then answer their defaults and writes are dropped.
    static platform::PreferencesStore* Store();
    /// Makes the calls use this store (null: the running game's again); answers the one used before.
    static platform::PreferencesStore* Use(platform::PreferencesStore* store);
};

/// Saves that belong together, such as a victory's count, stars, stage, gold and experience: every write
/// made through SavePrefs while a SaveBatch lives is stored when the outermost one ends, all of them or,
/// if the game is killed or a write fails first, none. Reads inside see the writes already made. A batch
/// left by an exception drops its writes.
///
///     SaveBatch batch;
///     GameDatas::SetGold(GameDatas::Gold() - price);
///     item->SetQuantity(item->quantity() + 1);
class SaveBatch {
public:
    SaveBatch();
    ~SaveBatch();
    SaveBatch(const SaveBatch&) = delete;
    SaveBatch& operator=(const SaveBatch&) = delete;

private:
    platform::PreferencesStore* store_;
    int exceptions_;
};

}  // namespace redoubt
