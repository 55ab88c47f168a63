/*
 * Brings balance numbers and data overrides from the realtime database into the running game, and
 * gives developers a panel to edit one map's balance. BalanceLoader starts two independent
 * downloads: one replaces GameBalance::dic, the other replaces DataServerAPI::values, whose raw
 * JSON OnFetched then lays over data assets through DataServerManager::Apply. Apply runs an
 * asset's own Fields with a PartialReader wrapped round a YAML reader, so fields the JSON leaves
 * out are not touched. GameBalanceManager reads the same dic and refuses a second request while
 * one is running.
 */
#include "online/GameBalance.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>
#include <yaml-cpp/yaml.h>

#include "engine/content/YamlFields.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "online/RealtimeDatabase.h"

namespace redoubt {

REGISTER_DATA(DataServerManager)
REGISTER_COMPONENT(BalanceLoader)
REGISTER_COMPONENT(GameBalanceManager)

platform::Value BalanceToJson(const GameBalance::EnemyBalance& b) { return {{"ratio", b.ratio}, {"ratioDamage", b.ratioDamage}}; }

// Each member is checked by itself, so a missing or non-numeric one keeps its default while the
// other is still read.
GameBalance::EnemyBalance BalanceFromJson(const platform::Value& v) {
    GameBalance::EnemyBalance b;
    if (!v.is_object()) return b;
    if (v.contains("ratio") && v["ratio"].is_number()) b.ratio = v["ratio"].get<int>();
    if (v.contains("ratioDamage") && v["ratioDamage"].is_number()) b.ratioDamage = v["ratioDamage"].get<float>();
    return b;
}

void GameBalance::LoadBalance(std::function<void(bool)> onSuccess) {
    RealtimeDatabaseManager::DownloadDatabase(path, [onSuccess](Snapshot s) {
        bool ok = s && s->HasValue() && s->value().is_object();
        if (ok) {
            // The new map is built aside and moved in whole: maps absent from the reply disappear,
            // and a failed download leaves the old entries alone.
            std::map<std::string, EnemyBalance> next;
            for (auto& [k, v] : s->value().items()) next[k] = BalanceFromJson(v);
            dic = std::move(next);
        }
        if (onSuccess) onSuccess(ok);
    });
}

// Map 3 is written to "/Map3" under the path, the same key Pull looks up. The local dic is not
// changed by an upload.
void GameBalance::UpBalance(int map, const EnemyBalance& enemyBalance, std::function<void(bool)> onSuccess) {
    RealtimeDatabaseManager::UploadDatabaseJson(std::string(path) + "/Map" + std::to_string(map), BalanceToJson(enemyBalance).dump(),
                                                std::move(onSuccess));
}

// Entries stay as raw JSON, because their shape depends on the asset each is later applied to.
void DataServerAPI::Fetch(std::function<void(bool)> callback) {
    RealtimeDatabaseManager::DownloadDatabase(root, [callback](Snapshot s) {
        bool ok = s && s->HasValue() && s->value().is_object();
        if (ok) {
            std::map<std::string, platform::Value> next;
            for (auto& [k, v] : s->value().items()) next[k] = v;
            values = std::move(next);
        }
        if (callback) callback(ok);
    });
}

// The default-built fallback lets callers have a valid reference even when the asset is not found.
const DataServerManager& DataServerManager::Instance() {
    static DataServerManager fallback;
    const auto* d = engine::Content::Get().Data<DataServerManager>("DataServerManager");
    return d ? *d : fallback;
}

namespace {
// JSON is a form of YAML: the asset's own field reader takes the members it knows.
YAML::Node ToYaml(const platform::Value& v) {
    if (v.is_object()) {
        YAML::Node n(YAML::NodeType::Map);
        for (auto& [k, x] : v.items()) n[k] = ToYaml(x);
        return n;
    }
    if (v.is_array()) {
        YAML::Node n(YAML::NodeType::Sequence);
        for (auto& x : v) n.push_back(ToYaml(x));
        return n;
    }
    if (v.is_string()) return YAML::Node(v.get<std::string>());
    if (v.is_null()) return YAML::Node();
    // Numbers and booleans remain here; their JSON text, such as 1.5 or true, is also valid YAML.
    return YAML::Load(v.dump());
}

// Reads only the fields the JSON names, in records too; the others keep their values. Inside a list every
// element is read whole, as the list is replaced whole.
class PartialReader final : public engine::FieldVisitor {
public:
    // The top of stack_ is the JSON object now being read. A null entry means the reader is inside
    // a list, where Has accepts every field.
    PartialReader(engine::FieldVisitor& inner, const platform::Value& json) : inner_(inner) { stack_.push_back(&json); }
    bool Has(const char* name) const {
        const platform::Value* top = stack_.back();
        return !top || (top->is_object() && top->contains(name));
    }
#define PASS(T) \
    void Field(const char* name, T& v) override { \
        if (Has(name)) inner_.Field(name, v); \
    }
    PASS(bool) PASS(int) PASS(int64_t) PASS(float) PASS(double) PASS(std::string) PASS(engine::Vec2) PASS(engine::Vec3)
    PASS(engine::Color) PASS(engine::SpriteRef) PASS(engine::SoundRef) PASS(engine::TemplateRef)
#undef PASS
    void Enum(const char* name, int& v, const std::vector<std::string_view>& names) override {
        if (!Has(name)) return;
        // Enumerations come as numbers, as the game's JSON writes them.
        const platform::Value* top = stack_.back();
        // An integer is stored directly, without a check against names. Names written as text, and
        // enumerations inside lists, go to the inner reader.
        if (top && (*top)[name].is_number_integer()) v = (*top)[name].get<int>();
        else inner_.Enum(name, v, names);
    }
    bool BeginRecord(const char* name) override {
        // The order matters: the inner reader must not enter a record the JSON lacks, and nothing
        // is pushed unless both agree. EndRecord may therefore follow only a true result.
        if (!Has(name) || !inner_.BeginRecord(name)) return false;
        const platform::Value* top = stack_.back();
        stack_.push_back(top ? &(*top)[name] : nullptr);
        return true;
    }
    void EndRecord() override {
        stack_.pop_back();
        inner_.EndRecord();
    }
    // A list cannot be refused as a record can, so skipped_ remembers for EndList whether the
    // inner reader was entered. Being a stack, it also copes with lists inside lists.
    size_t BeginList(const char* name, size_t size) override {
        if (!Has(name)) {
            skipped_.push_back(true);
            return 0;
        }
        skipped_.push_back(false);
        stack_.push_back(nullptr);
        return inner_.BeginList(name, size);
    }
    void BeginElement(size_t i) override { inner_.BeginElement(i); }
    void EndElement() override { inner_.EndElement(); }
    void EndList() override {
        bool skipped = skipped_.back();
        skipped_.pop_back();
        if (skipped) return;
        stack_.pop_back();
        inner_.EndList();
    }

private:
    engine::FieldVisitor& inner_;
    std::vector<const platform::Value*> stack_;
    std::vector<bool> skipped_;
};
}  // namespace

bool DataServerManager::Apply(const std::string& asset, const platform::Value& json) {
    if (!json.is_object()) return false;
    const engine::DataAsset* found = engine::Content::Get().LoadData(asset);
    if (!found) return false;
    auto* target = const_cast<engine::DataAsset*>(found);
    std::vector<engine::ContentError> errors;
    YAML::Node node = ToYaml(json);
    engine::YamlFieldReader reader(node, "Datas/" + asset, errors, asset);
    PartialReader partial(reader, json);
    // The partial reader holds pointers into json, so json has to stay alive and unchanged during
    // this call.
    target->Fields(partial);
    // Field errors are only logged. True means the asset was found and read, not that every field
    // was accepted.
    for (auto& e : errors) spdlog::warn("Data override of {}: {}", asset, e.ToString());
    return true;
}

void BalanceLoader::Start() {
    GameBalance::LoadBalance(nullptr);
    DataServerAPI::Fetch(&BalanceLoader::OnFetched);
}

// Being called without a loader instance, this works even if the BalanceLoader is gone by the time
// the reply arrives. An entry's id is the database key and its obj names the asset to change.
void BalanceLoader::OnFetched(bool success) {
    if (!success) {
        spdlog::info("No data!");
        return;
    }
    int count = 0;
    for (auto& entry : DataServerManager::GetObjects()) {
        auto it = DataServerAPI::values.find(entry.id);
        if (it == DataServerAPI::values.end()) continue;
        if (DataServerManager::Apply(entry.obj, it->second)) ++count;
    }
    spdlog::info("{} data applied!", count);
}

// ---- the developer panel ----

namespace {
engine::TextInput* Input(engine::GameObject& root, const std::string& path) {
    auto* o = root.Find(path);
    return o ? o->Get<engine::TextInput>() : nullptr;
}
// The whole text must be a number: "1.5" gives 1.5, while "1.5x", "12 " and an empty field give 0.
float Number(const std::string& text) {
    char* end = nullptr;
    float v = std::strtof(text.c_str(), &end);
    return text.empty() || (end && *end) ? 0.f : v;
}
}  // namespace

void GameBalanceManager::Awake() {
    for (auto [path, fn] : {std::pair{&pull, &GameBalanceManager::Pull}, std::pair{&push, &GameBalanceManager::Push}})
        if (auto* o = gameObject().Find(*path))
            if (auto* b = o->Get<engine::Button>()) b->onClick.push_back([this, fn = fn] { (this->*fn)(); });
}

void GameBalanceManager::Start() { Show(); }

// A field missing from the panel leaves its member as it was. Map and ratio lose any fraction, so
// "2.9" becomes 2.
void GameBalanceManager::Read() {
    if (auto* i = Input(gameObject(), mapField)) map = int(Number(i->text));
    if (auto* i = Input(gameObject(), ratioField)) enemyBalance.ratio = int(Number(i->text));
    if (auto* i = Input(gameObject(), damageField)) enemyBalance.ratioDamage = Number(i->text);
}

void GameBalanceManager::Show() {
    if (auto* i = Input(gameObject(), mapField)) i->text = std::to_string(map);
    if (auto* i = Input(gameObject(), ratioField)) i->text = std::to_string(enemyBalance.ratio);
    if (auto* i = Input(gameObject(), damageField)) i->text = fmt::format("{:.2f}", enemyBalance.ratioDamage);
}

// The flag is set even when the group is missing, so Pull and Push stay guarded without the visual
// lock.
void GameBalanceManager::SetLoading(bool on) {
    loading = on;
    if (auto* o = gameObject().Find(group)) {
        auto* g = o->Get<engine::CanvasGroup>();
        if (!g) g = o->Add<engine::CanvasGroup>();
        g->interactable = !on;
    }
}

void GameBalanceManager::Pull() {
    if (loading) return;
    Read();
    SetLoading(true);
    // The panel may be closed before the reply comes; the Ref then yields null and only dic has
    // been updated.
    engine::Ref<GameBalanceManager> self(this);
    GameBalance::LoadBalance([self](bool ok) {
        spdlog::info("Load balance enemy: {}", ok ? "True" : "False");
        auto* me = self.Get();
        if (!me) return;
        me->SetLoading(false);
        // This also runs after a failed download, using whatever dic held before. A map without an
        // entry shows the defaults. The map number cannot have changed meanwhile, as Read is not
        // reached while loading is set.
        auto it = GameBalance::dic.find("Map" + std::to_string(me->map));
        me->enemyBalance = it == GameBalance::dic.end() ? GameBalance::EnemyBalance{} : it->second;
        me->Show();
    });
}

void GameBalanceManager::Push() {
    if (loading) return;
    Read();
    SetLoading(true);
    engine::Ref<GameBalanceManager> self(this);
    GameBalance::UpBalance(map, enemyBalance, [self](bool ok) {
        // The panel is unlocked on failure too, so the upload can be tried again.
        if (auto* me = self.Get()) me->SetLoading(false);
        spdlog::info("Upload success: {}", ok ? "True" : "False");
    });
}

}  // namespace redoubt
