#pragma once
// Reading declared fields from YAML, with errors that name file, line and the expected form.
#include <string>
#include <vector>
#include <yaml-cpp/yaml.h>

#include "engine/content/Content.h"

namespace engine {

class YamlFieldReader final : public FieldVisitor {
public:
    YamlFieldReader(const YAML::Node& root, const std::string& file, std::vector<ContentError>& errors,
                    std::string context);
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
    struct Frame {
        YAML::Node node;
        std::vector<std::string> seen;
        std::string path;
    };
    /// The node for a field of the current record (or the element itself for ""), or an undefined one.
    YAML::Node Take(const char* name);
    void Error(const YAML::Node& at, const std::string& what);
    template <class T>
    bool Scalar(const YAML::Node& n, T& out, const char* expected);
    void ReportUnknown(Frame& f);

    std::vector<Frame> stack_;
    std::string file_;
    std::vector<ContentError>& errors_;
    std::string context_;
};

/// Parses a colour: "#rrggbb", "#rrggbbaa", or [r, g, b(, a)] in 0..1.
bool ParseColor(const YAML::Node& n, Color& out);

}  // namespace engine
