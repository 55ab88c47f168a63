#pragma once
// Reading declared fields from content, with errors that name file, line and the expected form.
//
// A content file is parsed once and read into a ContentNode tree: plain values with the line of each part,
// owned by the content and shared by nothing else. Everything that builds objects reads that tree; the
// parser's own nodes live only as long as the parse.
#include <string>
#include <string_view>
#include <vector>
#include <yaml-cpp/yaml.h>

#include "engine/content/Content.h"

namespace engine {

/// One part of a content file: nothing, a null, a scalar text, a list, or a map in the file's order.
struct ContentNode {
    enum class Kind : uint8_t { Undefined, Null, Scalar, Sequence, Map };
    Kind kind = Kind::Undefined;
    int line = 0;                   ///< 1-based; 0 when unknown.
    std::string scalar;             ///< The text of a scalar.
    std::vector<ContentNode> items; ///< A list's elements, or a map's values.
    std::vector<std::string> keys;  ///< A map's keys, one per value.
    std::vector<int> keyLines;      ///< The line of each key.

    static ContentNode From(const YAML::Node& n);
    /// Parses a YAML text's first document into a tree, the same as From(YAML::Load(text)) but without
    /// the parser's nodes; throws the parser's exceptions on a syntax error.
    static ContentNode Parse(std::string_view text);
    static ContentNode MakeMap(int line = 0);

    bool defined() const { return kind != Kind::Undefined; }
    bool IsNull() const { return kind == Kind::Null; }
    bool IsScalar() const { return kind == Kind::Scalar; }
    bool IsSequence() const { return kind == Kind::Sequence; }
    bool IsMap() const { return kind == Kind::Map; }
    size_t size() const { return items.size(); }
    /// The value under a key of a map; null when there is none or this is no map.
    const ContentNode* Find(std::string_view key) const;
    /// Adds (or replaces) a map entry.
    void Set(const std::string& key, ContentNode value, int keyLine = 0);

    /// The scalar read as a value of that type, by the rules of the YAML text; false when it is not one.
    bool As(bool& out) const;
    bool As(int& out) const;
    bool As(int64_t& out) const;
    bool As(float& out) const;
    bool As(double& out) const;
    bool As(std::string& out) const;
};

class YamlFieldReader final : public FieldVisitor {
public:
    /// Reads from a tree the caller keeps alive while the reader lives.
    YamlFieldReader(const ContentNode& root, const std::string& file, std::vector<ContentError>& errors,
                    std::string context);
    /// Reads from parsed YAML, taken in once.
    YamlFieldReader(const YAML::Node& root, const std::string& file, std::vector<ContentError>& errors,
                    std::string context);
    /// A key of the root map that is not a field but is known (not reported as unknown).
    void Skip(const std::string& key) { skip_.push_back(key); }
    /// Reports every key of the root map that no declared field took.
    void ReportUnknown();

    void Field(const char* name, bool& v) override;
    void Field(const char* name, int& v) override;
    void Field(const char* name, int64_t& v) override;
    void Field(const char* name, float& v) override;
    void Field(const char* name, double& v) override;
    void Field(const char* name, std::string& v) override;
    void Field(const char* name, Vec2& v) override;
    void Field(const char* name, Vec3& v) override;
    void Field(const char* name, Color& v) override;
    void Field(const char* name, SpriteRef& v) override;
    void Field(const char* name, SoundRef& v) override;
    void Field(const char* name, TemplateRef& v) override;
    void Enum(const char* name, int& v, const std::vector<std::string_view>& names) override;
    bool BeginRecord(const char* name) override;
    void EndRecord() override;
    size_t BeginList(const char* name, size_t size) override;
    void BeginElement(size_t i) override;
    void EndElement() override;
    void EndList() override;

private:
    /// A record, a list or a list's element being read. Its path in the file ("stats[0].value") is made only
    /// for an error, from the names and positions of the frames beneath it.
    struct Frame {
        const ContentNode* node = nullptr;  ///< null: nothing there
        const char* name = nullptr;         ///< the field this frame reads; null for a list's element
        size_t index = 0;                   ///< a list element's position
        size_t seenFrom = 0;                ///< where this frame's names start in seen_
        bool row = false;                   ///< a record written as a list of its values in field order
    };
    void Init(const ContentNode& root);
    /// The node for a field of the current record (or the element itself for ""), or null.
    const ContentNode* Take(const char* name);
    void Error(const ContentNode& at, const std::string& what);
    /// The path of the frame at `depth` in the stack, as errors name it.
    std::string Path(size_t depth) const;
    void Push(const ContentNode* node, const char* name, size_t index = 0, bool row = false);
    void Pop();
    template <class T>
    bool Scalar(const ContentNode* n, T& out, const char* expected);
    void ReportUnknown(size_t depth);

    ContentNode owned_;  // what a YAML root was read into
    std::vector<std::string> skip_;
    std::vector<Frame> stack_;
    std::vector<std::string_view> seen_;  // the fields each frame of the stack has asked for, in turn
    std::string file_;
    std::vector<ContentError>& errors_;
    std::string context_;
};

/// Parses a colour: "#rrggbb", "#rrggbbaa", or [r, g, b(, a)] in 0..1.
bool ParseColor(const ContentNode& n, Color& out);
bool ParseColor(const YAML::Node& n, Color& out);

}  // namespace engine
