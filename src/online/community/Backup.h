#pragma once
// The cloud backup of the saved progress: one record at "Backup/<player id>" holding every saved key of the
// game with its value in three tables (whole numbers, decimals, texts) and the version of the record's form.
// A restore reads and checks the whole record first, and only then replaces the saved progress with it, in
// one batch: a record that is missing, damaged, of a newer form or unreadable leaves every saved value as
// it was.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/scene/Registry.h"
#include "foundation/JsonParse.h"

namespace redoubt {

class BackupStruct {
public:
    /// The form of the record this build writes; a record of a higher one is refused.
    static constexpr int kVersion = 1;

    int version = kVersion;
    std::map<std::string, int> keysInt;
    std::map<std::string, float> keysFloat;
    std::map<std::string, std::optional<std::string>> keysString;
    JSON_FIELDS(version, keysInt, keysFloat, keysString)

    /// Every backed-up key, in order, with the value the game reads when it is not stored.
    struct IntKey {
        std::string key;
        int fallback;
    };
    static std::vector<IntKey> IntKeys();
    static std::vector<std::pair<std::string, float>> FloatKeys();
    static std::vector<std::pair<std::string, std::optional<std::string>>> StringKeys();

    /// Fills the tables from the saved progress: every key, stored or not.
    void LoadData();
    /// Clears the saved progress and writes the tables back, all in one batch.
    void ForceData() const;
    /// Reads a record; on failure nothing, and `why` the language key of the reason.
    static std::optional<BackupStruct> Parse(const nlohmann::ordered_json& value, std::string& why);
};

class GameCloud {
public:
    static constexpr const char* packupPath = "Backup/";
    static std::string id();
    /// Answers true once the record is written. Signs in first when nobody is.
    static void Backup(std::function<void(bool)> complete);
    /// Answers the empty text once the saved progress holds the record's values, else the language key of
    /// why not ("notice_recoverFail", "notice_backupNewer", "notice_backupDamaged"); the saved progress is
    /// then untouched.
    static void Recover(std::function<void(const std::string& failure)> complete);
};

/// The backup panel of the profile board: the last backup's date, and the backup and restore buttons.
class BackupTable : public engine::Component {
public:
    std::string noteText = "Note";
    std::string buttonBackup = "Backup";
    std::string buttonRecover = "Recover";
    FIELDS(noteText, buttonBackup, buttonRecover)

    void Awake() override;
    void Setup();
    void Backup();
    void ConfirmBackup();
    void Recover();
    void ConfirmRecover();
};

/// The start scene's restore button: restores and goes to the menu. It shows while the play button does.
class RecoverManager : public engine::Component {
public:
    std::string buttonRecover = "Controls/Restore";
    std::string showWith = "Controls/Play";
    FIELDS(buttonRecover, showWith)

    void Awake() override;
    void Update() override;
    void Recover();
    void RecoverOrGuest(std::function<void()> faild);
};

}  // namespace redoubt
