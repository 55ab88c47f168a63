#pragma once
// The player's identity on this machine: an Ed25519 key pair made on first run and kept in the player's
// folder, the player id derived from its public key, and a display name. Requests to a server carry a
// token signed with the secret key, so a server can check who is asking without any password.
//
//   identity.json   {"id": "u3f2...", "publicKey": "...", "name": "Commander 3F2A", "created": "..."}
//   identity.key    the secret key, Base64, readable by the player alone (0600); never logged
//
// A token reads "v1.<id>.<public key>.<seconds since 1970>.<signature>" (Base64 without padding, URL-safe):
// the signature covers everything before it. VerifyToken checks it, that the id is the one the key gives,
// and that the time is near the checker's own.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class Identity {
public:
    static constexpr std::string_view kPublicFile = "identity.json";
    static constexpr std::string_view kSecretFile = "identity.key";

    /// Reads the identity kept in `folder`, or makes and keeps a new one there. A secret key file that cannot
    /// be read as one, or whose public half is not the one its seed makes (bytes changed on the disk), is
    /// moved aside with the public file beside it (never deleted) and replaced, and setAside() names it; one
    /// that cannot be moved aside is never replaced. Nullopt, with the reason in `error`, when no identity
    /// can be kept in the folder.
    static std::optional<Identity> LoadOrCreate(const std::filesystem::path& folder, std::string* error = nullptr);

    Identity(const Identity&);
    Identity& operator=(const Identity&);
    ~Identity();

    const std::string& id() const { return id_; }
    const std::string& publicKey() const { return publicKey_; }
    const std::string& name() const { return name_; }
    /// True when LoadOrCreate made it in this run.
    bool created() const { return created_; }
    /// The name a damaged key was kept under when this identity was made to replace it; empty otherwise.
    const std::string& setAside() const { return setAside_; }
    /// Renames the player and saves the public file.
    bool SetName(std::string name);

    /// A token for requests made at `nowSeconds`.
    std::string Token(std::int64_t nowSeconds) const;
    /// The player id a valid token names, or nullopt: bad form or signature, an id that is not the key's, or a
    /// time more than `maxSkewSeconds` away from `nowSeconds`.
    static std::optional<std::string> VerifyToken(std::string_view token, std::int64_t nowSeconds,
                                                  std::int64_t maxSkewSeconds = 600);
    /// The player id of a raw 32-byte public key: "u" and 24 hex digits of its hash.
    static std::string IdOfKey(const unsigned char* publicKey32);

private:
    Identity() = default;
    bool SavePublic() const;

    std::filesystem::path folder_;
    std::string id_, publicKey_, name_, createdAt_, setAside_;
    std::array<unsigned char, 64> secret_{};
    bool created_ = false;
};

}  // namespace platform
