/*
 * Keeps a player's signing key pair in a folder and makes and checks the signed tokens that prove
 * who the player is. LoadOrCreate starts libsodium, reads the secret key file or makes a new pair,
 * derives the id from the public key, then brings the public JSON file into line with it. The
 * secret file decides who the player is; the public file contributes just a name and a creation
 * stamp, and only when its id matches the key. Token signs with the loaded secret, while
 * VerifyToken needs nothing but the token and the clock, since the token carries its own public
 * key.
 */
#include "platform/Identity.h"

#include <fcntl.h>
#include <cstring>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>
#include <vector>

namespace fs = std::filesystem;

namespace platform {

namespace {

constexpr int kB64 = sodium_base64_VARIANT_URLSAFE_NO_PADDING;

// The static runs sodium_init once, even with several threads calling. It answers 1 when the
// library was already started, so anything from 0 up counts as success.
bool Ready() {
    static const bool ok = sodium_init() >= 0;
    return ok;
}

std::string ToB64(const unsigned char* data, size_t n) {
    // The encoded length includes room for a closing NUL, which the resize below cuts off again.
    std::string out(sodium_base64_encoded_len(n, kB64), '\0');
    sodium_bin2base64(out.data(), out.size(), data, n, kB64);
    out.resize(std::strlen(out.c_str()));
    return out;
}

// Decodes the whole text or nothing: no characters are skipped, and a stray one at the end fails
// the call, as does output longer than maxLen. Callers still check the exact size, since a shorter
// result is accepted here.
std::optional<std::vector<unsigned char>> FromB64(std::string_view text, size_t maxLen) {
    std::vector<unsigned char> out(maxLen);
    size_t len = 0;
    if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &len, nullptr, kB64) != 0)
        return std::nullopt;
    out.resize(len);
    return out;
}

std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The time in UTC to the second, 15 characters without any that a file name cannot hold.
std::string Stamp() {
    auto t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

// A name beside `file` that no file has yet: "<file>.<tag>-<stamp>", with a count after it when needed.
fs::path Beside(const fs::path& file, const std::string& tag) {
    fs::path base = file;
    base += "." + tag + "-" + Stamp();
    fs::path out = base;
    std::error_code ec;
    // Two files set aside within one second get the same stamp, so the second one ends in "-2". An
    // error from exists reads as "not there" and ends the loop.
    for (int n = 2; fs::exists(out, ec); ++n) {
        out = base;
        out += "-" + std::to_string(n);
    }
    return out;
}

// A member of a JSON object that is a text, or empty.
std::string TextOf(const nlohmann::json& j, const char* key) {
    // A text that failed to parse gives a value that is no object, so it ends up as an empty
    // string here too.
    auto it = j.is_object() ? j.find(key) : j.end();
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Writes the secret key readable by its owner alone; the file is made with those rights, never widened.
bool WriteSecret(const fs::path& p, const std::string& text) {
    fs::path tmp = p;
    tmp += ".new";
    // The mode given to open counts only when the file is created; a ".new" left from an earlier
    // run keeps its old rights until the fchmod below.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::fchmod(fd, 0600);
    // A short write counts as failure. The data is synced before the rename, so the real name
    // never points at a key that is only partly on the disk.
    bool ok = ::write(fd, text.data(), text.size()) == ssize_t(text.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok) return false;
    std::error_code ec;
    fs::rename(tmp, p, ec);
    return !ec;
}

}  // namespace

Identity::Identity(const Identity&) = default;
Identity& Identity::operator=(const Identity&) = default;
// Every copy holds its own secret, and each wipes it when it goes.
Identity::~Identity() { sodium_memzero(secret_.data(), secret_.size()); }

// The id is "u" and the first 12 bytes of the key's hash in hex, 25 characters in all: a byte 0xA7
// becomes "a7". It depends on the key alone, so VerifyToken can work it out again.
std::string Identity::IdOfKey(const unsigned char* pk) {
    unsigned char hash[16];
    crypto_generichash(hash, sizeof hash, pk, crypto_sign_PUBLICKEYBYTES, nullptr, 0);
    static const char* hex = "0123456789abcdef";
    std::string id = "u";
    for (int i = 0; i < 12; ++i) {
        id += hex[hash[i] >> 4];
        id += hex[hash[i] & 15];
    }
    return id;
}

std::optional<Identity> Identity::LoadOrCreate(const fs::path& folder, std::string* error) {
    auto fail = [&](std::string why) -> std::optional<Identity> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    if (!Ready()) return fail("the cryptography library did not start");
    std::error_code ec;
    fs::create_directories(folder, ec);
    Identity me;
    me.folder_ = folder;
    fs::path secretFile = folder / kSecretFile, publicFile = folder / kPublicFile;

    bool have = false;
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    if (fs::exists(secretFile, ec)) {
        struct stat st{};
        // Any right for group or others trips this: 0644 & 077 leaves 044, while 0600 leaves 0.
        if (::stat(secretFile.c_str(), &st) == 0 && (st.st_mode & 077) != 0) {
            spdlog::warn("Identity: the secret key file could be read by others; it is now the player's alone");
            ::chmod(secretFile.c_str(), 0600);
        }
        std::string text = ReadText(secretFile);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
        auto bytes = FromB64(text, 128);
        sodium_memzero(text.data(), text.size());
        std::string why = "it is not a key";
        if (bytes && bytes->size() == crypto_sign_SECRETKEYBYTES) {
            // The key holds its seed and the public key made from it: a key whose two halves disagree was
            // changed on the disk, and would sign as nobody (or, read as it stands, as another player).
            unsigned char made[crypto_sign_SECRETKEYBYTES];
            // Only the seed, the first half of the stored bytes, is read here. It also fills pk,
            // which the id is made from further down.
            crypto_sign_seed_keypair(pk, made, bytes->data());
            have = sodium_memcmp(made, bytes->data(), sizeof made) == 0;
            sodium_memzero(made, sizeof made);
            if (have) std::copy(bytes->begin(), bytes->end(), me.secret_.begin());
            else why = "its two halves do not match";
        }
        if (bytes) sodium_memzero(bytes->data(), bytes->size());
        if (!have) {
            // Kept, never overwritten: without it set aside no new identity is made.
            fs::path aside = Beside(secretFile, "damaged");
            fs::rename(secretFile, aside, ec);
            if (ec) return fail("the player's key in " + folder.string() + " is damaged and cannot be set aside");
            me.setAside_ = aside.filename().string();
            spdlog::warn("Identity: the secret key file was damaged ({}); it was kept as {} and a new identity made",
                         why, me.setAside_);
            // The old public file names the old player; it is kept beside the key rather than rewritten.
            if (fs::exists(publicFile, ec)) fs::rename(publicFile, Beside(publicFile, "damaged"), ec);
        }
    }
    if (!have) {
        // Overwrites pk as well, which may still hold the public half of a key rejected above.
        crypto_sign_keypair(pk, me.secret_.data());
        std::string text = ToB64(me.secret_.data(), me.secret_.size());
        bool ok = WriteSecret(secretFile, text + "\n");
        sodium_memzero(text.data(), text.size());
        if (!ok) return fail("cannot keep the player's identity in " + folder.string());
        me.created_ = true;
    }
    me.id_ = IdOfKey(pk);
    me.publicKey_ = ToB64(pk, sizeof pk);

    // The public file holds the name; one that is missing, damaged or of another key is written again.
    auto j = nlohmann::json::parse(ReadText(publicFile), nullptr, false);
    std::string named = TextOf(j, "id");
    // A missing or unreadable public file gives an empty id: no match, but nothing to set aside
    // either.
    bool matches = named == me.id_;
    if (!matches && !named.empty()) {
        // The public file of another player beside this key: kept, and a public file of this key written.
        fs::path old = Beside(publicFile, "other");
        fs::rename(publicFile, old, ec);
        spdlog::warn("Identity: {} named player {}, not the key's {}; it was kept as {}", kPublicFile, named,
                     me.id_, old.filename().string());
    }
    me.name_ = matches ? TextOf(j, "name") : "";
    me.createdAt_ = matches ? TextOf(j, "created") : "";
    // The fallback name comes from the id, so it is the same for the same key: "ua7f3..." gives
    // "Commander A7F3".
    if (me.name_.empty()) {
        std::string tail = me.id_.substr(1, 4);
        for (char& c : tail) c = char(std::toupper(static_cast<unsigned char>(c)));
        me.name_ = "Commander " + tail;
    }
    if (me.createdAt_.empty()) me.createdAt_ = Stamp();
    if (!matches && !me.SavePublic()) return fail("cannot keep the player's identity in " + folder.string());
    if (me.created_) spdlog::info("Identity: a new player identity {} was made", me.id_);
    return me;
}

bool Identity::SavePublic() const {
    nlohmann::ordered_json j = {{"id", id_}, {"publicKey", publicKey_}, {"name", name_}, {"created", createdAt_}};
    fs::path p = folder_ / kPublicFile, tmp = p;
    tmp += ".new";
    {
        // The inner block closes the stream, and so flushes it, before the rename puts the file in
        // place.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << j.dump(2) << "\n";
        if (!out) return false;
    }
    std::error_code ec;
    fs::rename(tmp, p, ec);
    return !ec;
}

// False means the new name is held in memory but did not reach the disk. The name must be valid
// UTF-8, or the JSON dump throws.
bool Identity::SetName(std::string name) {
    name_ = std::move(name);
    return SavePublic();
}

// Five fields joined by dots: version, id, public key, time, signature. The URL-safe base64
// alphabet has no dot, so the fields split cleanly. The signature covers everything before the
// last dot.
std::string Identity::Token(std::int64_t nowSeconds) const {
    std::string body = "v1." + id_ + "." + publicKey_ + "." + std::to_string(nowSeconds);
    unsigned char sig[crypto_sign_BYTES];
    crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(body.data()), body.size(), secret_.data());
    return body + "." + ToB64(sig, sizeof sig);
}

std::optional<std::string> Identity::VerifyToken(std::string_view token, std::int64_t nowSeconds,
                                                 std::int64_t maxSkewSeconds) {
    if (!Ready() || token.size() > 512) return std::nullopt;
    size_t dots[4];
    size_t at = 0;
    for (int i = 0; i < 4; ++i) {
        at = token.find('.', at);
        if (at == std::string_view::npos) return std::nullopt;
        // Stores the dot's place and steps past it: "v1.u12.K.5.S" gives 2, 6, 8 and 10.
        dots[i] = at++;
    }
    if (token.find('.', at) != std::string_view::npos || token.substr(0, dots[0]) != "v1") return std::nullopt;
    std::string id(token.substr(dots[0] + 1, dots[1] - dots[0] - 1));
    auto pk = FromB64(token.substr(dots[1] + 1, dots[2] - dots[1] - 1), 64);
    std::string_view when = token.substr(dots[2] + 1, dots[3] - dots[2] - 1);
    auto sig = FromB64(token.substr(dots[3] + 1), 128);
    if (!pk || pk->size() != crypto_sign_PUBLICKEYBYTES || !sig || sig->size() != crypto_sign_BYTES) return std::nullopt;
    // At most 18 digits always fit in 64 bits, so stoll cannot throw; a sign is refused as well.
    if (when.empty() || when.size() > 18 || when.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    std::int64_t t = std::stoll(std::string(when));
    // The clock may differ either way, ends included: at 1000 with a skew of 60, times from 940 to
    // 1060 pass.
    if (t > nowSeconds + maxSkewSeconds || t < nowSeconds - maxSkewSeconds) return std::nullopt;
    // Ties the id to the key. Without this, anyone could sign another player's id with a key of
    // their own, and the signature below would still hold.
    if (IdOfKey(pk->data()) != id) return std::nullopt;
    std::string_view signedPart = token.substr(0, dots[3]);
    if (crypto_sign_verify_detached(sig->data(), reinterpret_cast<const unsigned char*>(signedPart.data()),
                                    signedPart.size(), pk->data()) != 0)
        return std::nullopt;
    return id;
}

}  // namespace platform
