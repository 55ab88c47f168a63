/*
 * Turns numbers and their keys into scrambled text and passes them, like plain texts, to whichever
 * store Store() picks. Each call asks for that store afresh, so a change made with Use takes
 * effect on the next read or write. Number reads try the scrambled key first and the plain key
 * second. SaveBatch brackets a group of these writes on a single store.
 */
#include "foundation/SavePrefs.h"

#include <cmath>
#include <cstring>
#include <exception>
#include <sodium.h>
#include <spdlog/spdlog.h>

#include "foundation/Game.h"
#include "platform/Preferences.h"

namespace redoubt {

namespace {

// Borrowed, not owned: whoever passes a store to Use keeps it alive until another one is set.
platform::PreferencesStore* override_ = nullptr;

std::string ToBase64(const unsigned char* bytes, size_t n) {
    // The length macro counts the terminating zero too, so the text is cut back to its real length
    // below.
    std::string out(sodium_base64_ENCODED_LEN(n, sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), bytes, n, sodium_base64_VARIANT_ORIGINAL);
    out.resize(std::strlen(out.c_str()));
    return out;
}

// A number whose saved text cannot be read: only a store edited by hand holds one.
void ReportDamaged(std::string_view key) {
    spdlog::warn("The saved value of \"{}\" cannot be read; using the default", key);
}

}  // namespace

std::string EncodingData::Encode(std::string_view key) {
    std::string ascii;
    ascii.reserve(key.size());
    for (size_t i = 0; i < key.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(key[i]);
        if (c < 0x80) {
            ascii += char(c);
        } else if ((c & 0xC0) != 0x80) {  // the first byte of a character beyond ASCII
            // Continuation bytes are skipped, so a UTF-8 character gives one "?" however many
            // bytes it takes: "é" (C3 A9) becomes a single "?".
            ascii += '?';
        }
    }
    return ToBase64(reinterpret_cast<const unsigned char*>(ascii.data()), ascii.size());
}

std::string EncodingData::Encode(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    unsigned char bytes[4];
    // Taking the bytes by shifts keeps the stored order the same on every processor. For 1.0f the
    // bytes 00 00 80 3F become E9 EA 6B 2B, saved as "6eprKw==".
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(((bits >> (8 * i)) & 0xFF) + i - kOffset);
    return ToBase64(bytes, 4);
}

std::optional<float> EncodingData::Decode(std::string_view text) {
    unsigned char bytes[64];
    size_t n = 0;
    // Longer text could not fit the 64-byte buffer, so it counts as unreadable before any
    // decoding.
    if (text.size() > 4 * sizeof(bytes) / 3) return std::nullopt;
    std::string copy(text);
    if (sodium_base642bin(bytes, sizeof(bytes), copy.data(), copy.size(), nullptr, &n, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        n < 4)
        return std::nullopt;
    // Only the first 4 bytes count, as a longer text was never written by the game.
    uint32_t bits = 0;
    // The cast back to a byte undoes the wrap of Encode: E9 is 233, and 233 - 0 + 23 = 256 becomes
    // 00 again.
    for (int i = 0; i < 4; ++i) bits |= uint32_t(static_cast<unsigned char>(bytes[i] - i + kOffset)) << (8 * i);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

int EncodingData::ToInt(float value) {
    if (std::isnan(value)) return 0;
    // Converting a float outside the range of int is undefined in C++, so the limits are tested
    // before the cast. -2147483648 itself passes and converts exactly.
    if (value >= 2147483648.0f || value < -2147483648.0f) return INT32_MIN;
    return static_cast<int>(value);
}

platform::PreferencesStore* SavePrefs::Store() {
    if (override_) return override_;
    Game* g = Game::Get();
    return g && g->hasPrefs() ? &g->prefs() : nullptr;
}

// The returned pointer lets a caller put the previous store back when it is done.
platform::PreferencesStore* SavePrefs::Use(platform::PreferencesStore* store) {
    auto* before = override_;
    override_ = store;
    return before;
}

void SavePrefs::SetInt(std::string_view key, int value) {
    // The trip through a float keeps integers exact only up to 16,777,216 in size; 16,777,217 is
    // saved as 16,777,216.
    if (auto* s = Store()) s->SetString(EncodingData::Encode(key), EncodingData::Encode(static_cast<float>(value)));
}

int SavePrefs::GetInt(std::string_view key, int valueDefault) {
    auto* s = Store();
    if (!s) return valueDefault;
    std::string encodedKey = EncodingData::Encode(key);
    if (!s->HasKey(encodedKey)) {
        // The legacy plain number, or the default, passes through a float like any saved number.
        auto legacy = static_cast<int>(s->GetInt(key, valueDefault));
        return EncodingData::ToInt(static_cast<float>(legacy));
    }
    // Once a scrambled value exists, the plain key is no longer consulted: damaged text gives the
    // caller's default, not the legacy number.
    auto value = EncodingData::Decode(s->GetString(encodedKey));
    if (!value) {
        ReportDamaged(key);
        return valueDefault;
    }
    return EncodingData::ToInt(*value);
}

void SavePrefs::SetFloat(std::string_view key, float value) {
    if (auto* s = Store()) s->SetString(EncodingData::Encode(key), EncodingData::Encode(value));
}

float SavePrefs::GetFloat(std::string_view key, float valueDefault) {
    auto* s = Store();
    if (!s) return valueDefault;
    std::string encodedKey = EncodingData::Encode(key);
    // Unlike in GetInt, the legacy number or the default is returned without any conversion.
    if (!s->HasKey(encodedKey)) return s->GetFloat(key, valueDefault);
    auto value = EncodingData::Decode(s->GetString(encodedKey));
    if (!value) {
        ReportDamaged(key);
        return valueDefault;
    }
    return *value;
}

void SavePrefs::SetString(std::string_view key, std::string_view value) {
    if (auto* s = Store()) s->SetString(key, value);
}

std::string SavePrefs::GetString(std::string_view key, std::string_view valueDefault) {
    auto* s = Store();
    return s ? s->GetString(key, valueDefault) : std::string(valueDefault);
}

bool SavePrefs::HasNumber(std::string_view key) {
    auto* s = Store();
    if (!s) return false;
    if (s->HasKey(EncodingData::Encode(key))) return true;
    // A legacy plain number: a read with two different defaults answers the same only for a number.
    return (s->GetInt(key, 0) == s->GetInt(key, 1)) || (s->GetFloat(key, 0) == s->GetFloat(key, 1));
}

// Does not see numbers written by SetInt or SetFloat, as those lie under the encoded key;
// HasNumber looks there.
bool SavePrefs::HasKey(std::string_view key) {
    auto* s = Store();
    return s && s->HasKey(key);
}

void SavePrefs::DeleteKey(std::string_view key) {
    if (auto* s = Store()) s->DeleteKey(key);
}

void SavePrefs::DeleteAll() {
    if (auto* s = Store()) s->DeleteAll();
}

// The store is remembered so that the batch ends on the one it began on, even if Use is called in
// between.
SaveBatch::SaveBatch() : store_(SavePrefs::Store()), exceptions_(std::uncaught_exceptions()) {
    if (store_) store_->BeginBatch();
}

SaveBatch::~SaveBatch() {
    // Comparing counts, rather than asking whether any exception is in flight, lets a batch opened
    // during unwinding still store its writes: it begins at 1, ends at 1 and commits.
    if (store_) store_->EndBatch(std::uncaught_exceptions() == exceptions_);
}

}  // namespace redoubt
