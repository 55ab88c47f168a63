#pragma once
// Gift codes at "GiftCode/<code>": a code grants gold and energy, once per player and to at most `max`
// players. The database's rules record each redemption once and refuse the one past the limit, so two
// players taking the last use at the same moment cannot both have it; the board then tells the one
// refused that the code has run out.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/Registry.h"
#include "foundation/Boards.h"
#include "foundation/JsonParse.h"

namespace redoubt {

class GiftCode {
public:
    struct Action {
        std::string key;    ///< "gold" or "energy"; any other is ignored
        std::string value;  ///< a whole decimal number
        JSON_FIELDS(key, value)
    };
    std::string codeId;
    std::vector<Action> actions;
    int max = 0;
    std::map<std::string, std::string> received;
    JSON_FIELDS(codeId, actions, max, received)

    /// The gold and energy the actions grant; nothing when an amount of a known key is not a whole
    /// number from 0 to a million, since such a code is not one the operators made.
    std::optional<std::pair<int, int>> Amounts() const;
    /// Whether a typed text can name a code: 1 to 64 letters, digits, "-" or "_".
    static bool IsCodeText(const std::string& text);
};

class GiftCodeAPI {
public:
    static constexpr const char* path = "GiftCode/";
    /// The record, or null when missing, unreadable or not a code's text.
    static void Get(const std::string& codeId, std::function<void(std::optional<GiftCode>)> complete);
    static void InsertId(const std::string& codeId, const std::string& id, std::function<void(bool)> complete);
    /// The operator's: writes a whole record.
    static void Push(const GiftCode& giftCode, std::function<void(bool)> callback);
};

/// The gift-code board, opened from the settings board: a field for the code and a redeem button.
class BoardGiftCode : public engine::Component, public IBoard {
public:
    std::string inputField = "Frame/Body/Code";
    std::string buttonGet = "Frame/Body/Redeem";
    FIELDS(inputField, buttonGet)

    /// The last fixed answer shown ("Gift code not available." and so on), or empty after a grant.
    std::string lastAnswer;
    int granted = 0;

    void Awake() override;
    void OnBegin() override;
    void OnClose() override {}
    void GetCode();

    static constexpr const char* kNotAvailable = "Gift code not available.";
    static constexpr const char* kAlready = "You have already received!";
    static constexpr const char* kExpired = "Gift code has expired.";
    static constexpr const char* kError = "Have something errors!";

private:
    void Answer(const std::string& text);
    void HandleAction(int gold, int energy);
    bool busy_ = false;
};

}  // namespace redoubt
