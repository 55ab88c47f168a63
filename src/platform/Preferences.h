#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

/// The player's settings as a small key-value store in one SQLite file in the player's folder. Each key holds
/// one value of one type (int, float or string); a read of another type, or of a missing key, answers the
/// caller's default. Every write is its own committed transaction, so nothing that a Set has returned from is
/// lost when the game is killed, except inside a batch: the writes of a batch commit together at its end,
/// all of them or none. Reads are answered from a copy of the file's rows held in memory, read whole when
/// the store opens and written through with every write the file takes (the store is the file's only writer
/// while it is open), so a read in the middle of play costs a lookup, not a query. A damaged file is moved aside beside the original (never overwritten, never
/// deleted) and a fresh store takes its place; a file that cannot be opened at all leaves the game with a store
/// in memory for this run. All members may be called from any thread.
class PreferencesStore {
public:
    /// The file's name inside the player's folder.
    static constexpr std::string_view kFileName = "prefs.db";

    /// What Open had to do about the file, for a notice in the player's language.
    struct OpenReport {
        enum class Problem {
            none,
            setAside,          ///< damaged: moved aside, fresh settings in its place
            setAsideInMemory,  ///< damaged: moved aside, but no fresh file could be made; nothing is saved
            damagedInMemory,   ///< damaged and could not be moved aside; nothing is saved
            readOnly,          ///< cannot be written: its settings are read, changes are not saved
            unopenable,        ///< cannot be opened at all; nothing is saved
        };
        Problem problem = Problem::none;
        std::string keptAs;  ///< the name the damaged file was kept under, beside the original
    };

    /// Opens or creates the store at `file`, creating missing folders. Never fails short of running out of
    /// memory: a damaged or unusable file still gives a working store. `notice`, when given, receives a
    /// sentence for the player about what was done in that case, and is cleared otherwise.
    static std::unique_ptr<PreferencesStore> Open(const std::filesystem::path& file, std::string* notice = nullptr,
                                                  OpenReport* report = nullptr);

    ~PreferencesStore();
    PreferencesStore(const PreferencesStore&) = delete;
    PreferencesStore& operator=(const PreferencesStore&) = delete;

    bool HasKey(std::string_view key) const;
    std::int64_t GetInt(std::string_view key, std::int64_t def = 0) const;
    float GetFloat(std::string_view key, float def = 0) const;
    std::string GetString(std::string_view key, std::string_view def = {}) const;

    /// Each Set replaces the key's value and type. They answer false when the value was not stored: a failed
    /// write (logged), or a NaN, which the store refuses.
    bool SetInt(std::string_view key, std::int64_t value);
    bool SetFloat(std::string_view key, float value);
    bool SetString(std::string_view key, std::string_view value);

    bool DeleteKey(std::string_view key);
    bool DeleteAll();

    /// Starts a batch: the writes this thread makes until the matching EndBatch are one transaction, and
    /// other threads wait for its end before they touch the store. Batches nest; the outermost one commits.
    void BeginBatch();
    /// Ends the innermost batch. The outermost commits its writes, or drops them all when `commit` is false
    /// or one of them failed; false when they were not stored. Called on the thread that began it.
    bool EndBatch(bool commit = true);
    /// Every key, in ascending byte order.
    std::vector<std::string> Keys() const;

    /// False when the store lives only in memory and nothing will outlast this run.
    bool IsPersistent() const;
    /// The file in use; empty for a store in memory.
    const std::filesystem::path& File() const;

private:
    struct Impl;
    explicit PreferencesStore(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
