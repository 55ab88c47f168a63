/*
 * Turns YAML text into a ContentNode tree and reads declared fields out of that tree, collecting
 * errors instead of stopping at a bad value. ContentNode::Parse drives the YAML parser with a
 * TreeBuilder that assembles the tree from events, while ContentNode::From copies an already
 * loaded YAML::Node into the same shape. YamlFieldReader then walks the tree as Visit calls it,
 * keeping a stack of frames for the open records, lists and elements, and one shared list of the
 * names asked for. Field calls go through Take, which finds the node and notes the name, so that
 * leftover keys can be reported later. Begin and End calls must pair up, and the root's unknown
 * keys are reported only when the caller asks, after its fields are visited.
 */
#include "engine/content/YamlFields.h"

#include <algorithm>
#include <charconv>
#include <istream>
#include <streambuf>
#include <yaml-cpp/eventhandler.h>
#include <fmt/format.h>
#include <fmt/ranges.h>

#include "engine/content/Suggest.h"

namespace engine {

namespace {
int Line(const YAML::Node& n) { return n.Mark().line >= 0 ? n.Mark().line + 1 : 0; }

/// The parser's own reading of a scalar, for the forms the quick readings below leave to it.
template <class T>
bool Decode(const std::string& text, T& out) {
    // The constructor stores the text as a scalar and does not parse it again. The conversion then
    // accepts forms such as "yes" for a bool, "0x1F" for an integer or ".inf" for a float.
    YAML::Node n(text);
    return YAML::convert<T>::decode(n, out);
}

/// Plain decimal numbers, the common case, read without the parser's streams.
template <class T>
bool QuickNumber(const std::string& s, T& out) {
    // False here means "not a plain number", not "an error": the callers then try Decode. `out` is
    // written only on success.
    if (s.empty()) return false;
    // With "-5" the first digit is at 1. A lone "-" has nothing there and is refused before s[at]
    // is read.
    size_t at = s[0] == '-' ? 1 : 0;
    if (at >= s.size()) return false;
    char c = s[at];
    if constexpr (std::is_integral_v<T>) {
        // A leading 0 starts an octal or hex number, which the parser reads.
        if (c < '0' || c > '9' || (c == '0' && s.size() > at + 1)) return false;
    } else {
        bool digit = c >= '0' && c <= '9';
        // from_chars would also take words such as "inf" and "nan", so a number must start with a
        // digit, or with a point and a digit as in ".5". Anything else is left to the parser's
        // rules.
        if (!digit && !(c == '.' && at + 1 < s.size() && s[at + 1] >= '0' && s[at + 1] <= '9')) return false;
    }
    T v{};
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text must be used up: "12.5" read as an integer stops at the point and is refused,
    // as is a value too large for T.
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
    out = v;
    return true;
}
}  // namespace

ContentNode ContentNode::From(const YAML::Node& n) {
    ContentNode out;
    if (!n.IsDefined()) return out;
    out.line = Line(n);
    switch (n.Type()) {
    case YAML::NodeType::Null: out.kind = Kind::Null; break;
    case YAML::NodeType::Scalar:
        out.kind = Kind::Scalar;
        out.scalar = n.Scalar();
        break;
    case YAML::NodeType::Sequence:
        out.kind = Kind::Sequence;
        out.items.reserve(n.size());
        for (auto it = n.begin(); it != n.end(); ++it) out.items.push_back(From(*it));
        break;
    case YAML::NodeType::Map:
        out.kind = Kind::Map;
        out.items.reserve(n.size());
        out.keys.reserve(n.size());
        out.keyLines.reserve(n.size());
        // The three vectors grow together: keys[i], keyLines[i] and items[i] describe one entry,
        // in the file's order.
        for (auto it = n.begin(); it != n.end(); ++it) {
            out.keys.push_back(it->first.Scalar());
            out.keyLines.push_back(Line(it->first));
            out.items.push_back(From(it->second));
        }
        break;
    default: break;
    }
    return out;
}

namespace {

/// A text handed to the parser where it lies, with no copy.
struct TextBuffer : std::streambuf {
    // Holds only pointers into the text, which must outlive the buffer. The whole text is the read
    // area from the start, so the base class reports the end of input when it is used up, with no
    // override needed.
    explicit TextBuffer(std::string_view text) {
        char* at = const_cast<char*>(text.data());  // only ever read
        setg(at, at, at + text.size());
    }
};

/// Builds the content's tree straight from the parser's events, so that no parser node is ever made: the
/// same tree, line for line, as reading the parser's own nodes would give.
class TreeBuilder final : public YAML::EventHandler {
public:
    ContentNode root;
    int lineBase = 1;  ///< the file's line of the parser's first, counted from 1

    void OnDocumentStart(const YAML::Mark&) override {}
    void OnDocumentEnd() override {}
    void OnNull(const YAML::Mark& mark, YAML::anchor_t anchor) override {
        ContentNode n;
        n.kind = ContentNode::Kind::Null;
        n.line = mark.line + lineBase;
        Done(std::move(n), anchor);
    }
    // An alias becomes a full copy of the anchored node, and keeps the lines of the place where
    // that was written. A node is stored under its anchor only once whole, so in "&a [*a]" the
    // alias finds nothing yet and is refused.
    void OnAlias(const YAML::Mark& mark, YAML::anchor_t anchor) override {
        if (anchor >= anchored_.size() || !anchored_[anchor].defined())
            throw YAML::ParserException(mark, "an alias names a node that holds it");
        Done(ContentNode(anchored_[anchor]), 0);
    }
    // The tag is not kept, and quoted and plain scalars give the same node: "5" in quotes can
    // still be read as a number.
    void OnScalar(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor, const std::string& value) override {
        ContentNode n;
        n.kind = ContentNode::Kind::Scalar;
        n.line = mark.line + lineBase;
        n.scalar = value;
        Done(std::move(n), anchor);
    }
    void OnSequenceStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor,
                         YAML::EmitterStyle::value) override {
        Open(ContentNode::Kind::Sequence, mark, anchor);
    }
    void OnSequenceEnd() override { Close(); }
    void OnMapStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor, YAML::EmitterStyle::value) override {
        Open(ContentNode::Kind::Map, mark, anchor);
    }
    void OnMapEnd() override { Close(); }

private:
    struct Open_ {
        ContentNode node;
        YAML::anchor_t anchor = 0;
        bool hasKey = false;  // a map's key is read, its value not yet
        std::string key;
        int keyLine = 0;
    };
    // Starts a list or map that collects children until the matching Close. Its anchor waits with
    // it, since the node can be stored for aliases only when complete.
    void Open(ContentNode::Kind kind, const YAML::Mark& mark, YAML::anchor_t anchor) {
        Open_& o = open_.emplace_back();
        o.node.kind = kind;
        o.node.line = mark.line + lineBase;
        o.anchor = anchor;
    }
    void Close() {
        // The entry is taken off the stack before Done runs, because Done treats the top of the
        // stack as the parent.
        Open_ o = std::move(open_.back());
        open_.pop_back();
        Done(std::move(o.node), o.anchor);
    }
    /// A node is whole: it goes into the list or map that is open, or is the document.
    void Done(ContentNode n, YAML::anchor_t anchor) {
        // Anchor 0 means the node has none. The copy must be made here, before the node is moved
        // into its parent below.
        if (anchor) {
            if (anchored_.size() <= anchor) anchored_.resize(anchor + 1);
            anchored_[anchor] = n;
        }
        if (open_.empty()) {
            root = std::move(n);
            return;
        }
        // A map's children arrive as key, value, key, value, and hasKey tells which is due. For
        // {a: 1}, the scalar "a" is kept as the pending key, then "1" completes the entry and all
        // three vectors grow by one.
        Open_& o = open_.back();
        if (o.node.kind == ContentNode::Kind::Sequence) {
            o.node.items.push_back(std::move(n));
        } else if (!o.hasKey) {
            // As the parser's nodes read: a key that is no scalar (a list, a map, a null) reads as "".
            o.key = n.kind == ContentNode::Kind::Scalar ? std::move(n.scalar) : std::string();
            o.keyLine = n.line;
            o.hasKey = true;
        } else {
            o.node.keys.push_back(std::move(o.key));
            o.node.keyLines.push_back(o.keyLine);
            o.node.items.push_back(std::move(n));
            o.hasKey = false;
        }
    }

    std::vector<Open_> open_;
    std::vector<ContentNode> anchored_;  // by anchor number, once whole
};

}  // namespace

ContentNode ContentNode::Parse(std::string_view text) {
    // The comment lines a file opens with are passed over here: the parser reads a comment a character at a
    // time, and most files open with a paragraph of them. Its marks then count from the first line it reads.
    size_t from = 0;
    int skipped = 0;
    while (from < text.size() && (text[from] == '#' || text[from] == '\n')) {
        size_t end = text.find('\n', from);
        if (end == std::string_view::npos || text.substr(from, end - from).find('\r') != std::string_view::npos) break;
        from = end + 1;
        ++skipped;
    }
    TextBuffer buffer(text.substr(from));
    std::istream in(&buffer);
    YAML::Parser parser(in);
    TreeBuilder builder;
    builder.lineBase = 1 + skipped;
    // The first document only; a file with none reads as a null, as the parser's own loading gives.
    builder.root.kind = Kind::Null;
    // The parser's marks count from the text it was given. An error's line and position are moved
    // on by what was skipped; the column needs no change, as only whole lines were passed over. An
    // exception with no mark, or with nothing skipped, goes on as it is.
    try {
        parser.HandleNextDocument(builder);
    } catch (const YAML::Exception& e) {
        if (skipped == 0 || e.mark.is_null()) throw;
        YAML::Mark at = e.mark;
        at.line += skipped;
        at.pos += int(from);
        throw YAML::ParserException(at, e.msg);
    }
    return std::move(builder.root);
}

ContentNode ContentNode::MakeMap(int line) {
    ContentNode m;
    m.kind = Kind::Map;
    m.line = line;
    return m;
}

// With a duplicate key the first entry wins. The pointer leads into `items`, so a later Set that
// adds an entry may leave it dangling.
const ContentNode* ContentNode::Find(std::string_view key) const {
    if (kind != Kind::Map) return nullptr;
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i] == key) return &items[i];
    return nullptr;
}

// Replacing keeps the entry's place in the order. The kind is not changed here, so call this on a
// map, such as one from MakeMap: on another kind, Find would still return null.
void ContentNode::Set(const std::string& key, ContentNode value, int keyLine) {
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i] == key) {
            items[i] = std::move(value);
            keyLines[i] = keyLine;
            return;
        }
    keys.push_back(key);
    keyLines.push_back(keyLine);
    items.push_back(std::move(value));
}

// The two usual spellings are answered at once; others, such as "yes" or "off", go to the parser's
// conversion.
bool ContentNode::As(bool& out) const {
    if (kind != Kind::Scalar) return false;
    if (scalar == "true") return out = true, true;
    if (scalar == "false") return out = false, true;
    return Decode(scalar, out);
}
bool ContentNode::As(int& out) const { return kind == Kind::Scalar && (QuickNumber(scalar, out) || Decode(scalar, out)); }
bool ContentNode::As(int64_t& out) const {
    return kind == Kind::Scalar && (QuickNumber(scalar, out) || Decode(scalar, out));
}
bool ContentNode::As(float& out) const { return kind == Kind::Scalar && (QuickNumber(scalar, out) || Decode(scalar, out)); }
bool ContentNode::As(double& out) const {
    return kind == Kind::Scalar && (QuickNumber(scalar, out) || Decode(scalar, out));
}
// Any scalar is a text, so an unquoted 5 reads as "5".
bool ContentNode::As(std::string& out) const {
    if (kind != Kind::Scalar) return false;
    out = scalar;
    return true;
}

YamlFieldReader::YamlFieldReader(const ContentNode& root, const std::string& file, std::vector<ContentError>& errors,
                                 std::string context)
    : file_(file), errors_(errors), context_(std::move(context)) {
    Init(root);
}

// The frames point into owned_, so a reader made this way must stay in place: a copy's frames
// would still point into the first reader's tree.
YamlFieldReader::YamlFieldReader(const YAML::Node& root, const std::string& file, std::vector<ContentError>& errors,
                                 std::string context)
    : owned_(ContentNode::From(root)), file_(file), errors_(errors), context_(std::move(context)) {
    Init(owned_);
}

void YamlFieldReader::Init(const ContentNode& root) {
    stack_.reserve(8);
    // The root's frame must be there before Error is called, since Error looks at the top of the
    // stack. A null or undefined root is no error: its fields keep the values they had. A list as
    // root is reported and not read as a row.
    Push(root.defined() ? &root : nullptr, nullptr);
    if (root.defined() && !root.IsNull() && !root.IsMap()) Error(root, "expected a map of fields");
}

// The new frame's names start at the present end of seen_. The field's own name must have been
// taken before this, so that it counts for the parent.
void YamlFieldReader::Push(const ContentNode* node, const char* name, size_t index, bool row) {
    stack_.push_back({node, name, index, seen_.size(), row});
}

// Drops the names this frame asked for, so that the parent's are again the last in seen_. A row
// depends on this, as it counts them to find its next value.
void YamlFieldReader::Pop() {
    seen_.resize(stack_.back().seenFrom);
    stack_.pop_back();
}

// Frame 0 is the root and adds nothing, and a record that is itself a list element has the name ""
// and adds nothing either. The frames root, "stats", element 0, "", "bonus" give "stats[0].bonus".
std::string YamlFieldReader::Path(size_t depth) const {
    std::string path;
    for (size_t i = 1; i <= depth && i < stack_.size(); ++i) {
        const Frame& f = stack_[i];
        if (!f.name) path += fmt::format("[{}]", f.index);
        else if (*f.name) path += (path.empty() ? "" : ".") + std::string(f.name);
    }
    return path;
}

void YamlFieldReader::Error(const ContentNode& at, const std::string& what) {
    std::string where = context_;
    if (std::string path = Path(stack_.size() - 1); !path.empty()) where += "." + path;
    // In a row the value has no key of its own to be found by: name its field.
    if (stack_.back().row && seen_.size() > stack_.back().seenFrom) where += "." + std::string(seen_.back());
    errors_.push_back({file_, at.line, fmt::format("{}: {}", where, what)});
}

// Finds the node for a name and notes the name, even when the key is absent, so that it can be
// suggested for a misspelt one. The views in seen_ and the frames' names are not copies: the names
// passed in must live as long as the frame.
const ContentNode* YamlFieldReader::Take(const char* name) {
    Frame& f = stack_.back();
    if (!name || !*name) return f.node;
    if (!f.node) return nullptr;
    if (f.row) {
        // In a row the number of names asked for so far is the next value's position: with
        // seenFrom 3 and 5 names in seen_, this field reads items[2]. Past the row's end it gets
        // null and keeps its value; EndRecord reports the wrong count.
        size_t at = seen_.size() - f.seenFrom;
        seen_.push_back(name);
        return at < f.node->size() ? &f.node->items[at] : nullptr;
    }
    if (!f.node->IsMap()) return nullptr;
    seen_.push_back(name);
    return f.node->Find(name);
}

template <class T>
bool YamlFieldReader::Scalar(const ContentNode* n, T& out, const char* expected) {
    // A missing or null value is not an error: the field keeps what it had, so "speed:" with
    // nothing after it means the default. True is returned only when a value was read, which the
    // reference fields below rely on before using `n`.
    if (!n || n->IsNull() || !n->defined()) return false;
    if (!n->IsScalar()) {
        Error(*n, fmt::format("expected {}", expected));
        return false;
    }
    if (n->As(out)) return true;
    Error(*n, fmt::format("expected {}, found '{}'", expected, n->scalar));
    return false;
}

void YamlFieldReader::Field(const char* name, bool& v) { Scalar(Take(name), v, "true or false"); }
void YamlFieldReader::Field(const char* name, int& v) { Scalar(Take(name), v, "a whole number"); }
void YamlFieldReader::Field(const char* name, int64_t& v) { Scalar(Take(name), v, "a whole number"); }
void YamlFieldReader::Field(const char* name, float& v) { Scalar(Take(name), v, "a number"); }
void YamlFieldReader::Field(const char* name, double& v) { Scalar(Take(name), v, "a number"); }
void YamlFieldReader::Field(const char* name, std::string& v) { Scalar(Take(name), v, "a text"); }

namespace {
bool Present(const ContentNode* n) { return n && n->defined() && !n->IsNull(); }
}  // namespace

void YamlFieldReader::Field(const char* name, Vec2& v) {
    const ContentNode* n = Take(name);
    if (!Present(n)) return;
    if (!n->IsSequence() || n->size() != 2) return Error(*n, "expected [x, y]");
    // Both numbers go into a local first, so a pair with one bad part leaves `v` as it was.
    Vec2 r;
    if (!n->items[0].As(r.x) || !n->items[1].As(r.y)) return Error(*n, "expected [x, y] of numbers");
    v = r;
}

void YamlFieldReader::Field(const char* name, Vec3& v) {
    const ContentNode* n = Take(name);
    if (!Present(n)) return;
    if (!n->IsSequence() || (n->size() != 2 && n->size() != 3)) return Error(*n, "expected [x, y] or [x, y, z]");
    // A two-part value sets z to 0 rather than keeping the old one: [1, 2] gives 1, 2, 0.
    Vec3 r{0, 0, 0};
    if (!n->items[0].As(r.x) || !n->items[1].As(r.y) || (n->size() == 3 && !n->items[2].As(r.z)))
        return Error(*n, "expected [x, y, z] of numbers");
    v = r;
}

bool ParseColor(const ContentNode& n, Color& out) {
    if (n.IsScalar()) {
        const std::string& s = n.scalar;
        // Lengths include the '#'.
        if (s.size() != 7 && s.size() != 9) return false;
        if (s[0] != '#') return false;
        char* end = nullptr;
        unsigned long x = std::strtoul(s.c_str() + 1, &end, 16);
        if (*end) return false;
        if (s.size() == 7) out = Color::Hex(uint32_t(x));
        else out = Color::Hex(uint32_t(x >> 8), (x & 255) / 255.f);
        return true;
    }
    if (n.IsSequence() && (n.size() == 3 || n.size() == 4)) {
        Color c;
        // Alpha stays 1 when the list has three numbers. `out` is set only once every part has
        // been read.
        c.a = 1.f;
        if (n.items[0].As(c.r) && n.items[1].As(c.g) && n.items[2].As(c.b) && (n.size() == 3 || n.items[3].As(c.a))) {
            out = c;
            return true;
        }
    }
    return false;
}

bool ParseColor(const YAML::Node& n, Color& out) { return ParseColor(ContentNode::From(n), out); }

void YamlFieldReader::Field(const char* name, Color& v) {
    const ContentNode* n = Take(name);
    // A colour text must be quoted in the file: after a space, a bare '#' starts a YAML comment,
    // so the value is null and is passed over here without an error.
    if (!Present(n)) return;
    if (!ParseColor(*n, v)) Error(*n, "expected a colour as \"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a]");
}

void YamlFieldReader::Field(const char* name, SpriteRef& v) {
    const ContentNode* n = Take(name);
    if (!Scalar(n, v.name, "an image name")) return;
    auto& check = Content::Get().spriteExists;
    // An unknown name is reported but stays in `v`. An empty name means no image, and with no
    // check set names are taken unchecked.
    if (!v.name.empty() && check && !check(v.name))
        Error(*n, fmt::format("no image named '{}': expected the path of an SVG under content/art/ without .svg, like "
                              "world/guns/minigun1",
                              v.name));
}

void YamlFieldReader::Field(const char* name, SoundRef& v) {
    const ContentNode* n = Take(name);
    if (!Scalar(n, v.name, "a sound name")) return;
    auto& check = Content::Get().soundExists;
    if (!v.name.empty() && check && !check(v.name))
        Error(*n, fmt::format("no sound named '{}': expected the name of a recipe in content/audio/sfx/ or a piece in "
                              "content/audio/music/",
                              v.name));
}

void YamlFieldReader::Field(const char* name, TemplateRef& v) {
    const ContentNode* n = Take(name);
    if (!Scalar(n, v.name, "a template name")) return;
    if (!v.name.empty() && !Content::Get().HasTemplate(v.name)) Error(*n, fmt::format("no template named '{}'", v.name));
}

// Gives the index of the name, matched exactly; EnumValue adds the enumeration's first value. With
// names "none, daily" from -1, "daily" gives index 1 and so the value 0. On an error `v` is
// unchanged.
void YamlFieldReader::Enum(const char* name, int& v, const std::vector<std::string_view>& names) {
    const ContentNode* n = Take(name);
    if (!Present(n)) return;
    if (n->IsScalar()) {
        auto it = std::find(names.begin(), names.end(), n->scalar);
        if (it != names.end()) {
            v = int(it - names.begin());
            return;
        }
    }
    std::string all;
    for (auto& s : names) all += (all.empty() ? "" : ", ") + std::string(s);
    Error(*n, fmt::format("expected one of: {}", all));
}

// Returning false pushes no frame, and Visit then skips both the fields and EndRecord.
bool YamlFieldReader::BeginRecord(const char* name) {
    const ContentNode* n = Take(name);
    if (!Present(n)) return false;
    // A record may also be written as a row: a list of its values in the order of its fields.
    if (!n->IsMap() && !n->IsSequence()) {
        Error(*n, "expected a map of fields, or a list of their values in order");
        return false;
    }
    Push(n, name && *name ? name : "", 0, n->IsSequence());
    return true;
}

void YamlFieldReader::EndRecord() {
    const Frame& f = stack_.back();
    // By now each field has noted its name, so their count is the length the row must have: fields
    // a, b, c against [1, 2] are reported as 3 expected, 2 found. A map is checked for unknown
    // keys instead. Both need the frame, so Pop comes last.
    if (f.row) {
        size_t fields = seen_.size() - f.seenFrom;
        if (f.node->size() != fields) {
            std::string names = fmt::format("{}", fmt::join(seen_.begin() + ptrdiff_t(f.seenFrom), seen_.end(), ", "));
            seen_.resize(f.seenFrom);  // the error is about the row, not its last value
            Error(*f.node, fmt::format("expected a row of {} values [{}], found {}", fields, names, f.node->size()));
        }
    } else {
        ReportUnknown(stack_.size() - 1);
    }
    Pop();
}

// A frame is pushed in every case, because EndList always pops one. With no usable list the
// current size is returned: the caller's list stays as it is, and its elements are visited with
// null nodes and keep their values.
size_t YamlFieldReader::BeginList(const char* name, size_t size) {
    const ContentNode* n = Take(name);
    const char* field = name && *name ? name : "";
    if (!Present(n)) {
        Push(nullptr, field);
        return size;
    }
    if (!n->IsSequence()) {
        Error(*n, "expected a list");
        Push(nullptr, field);
        return size;
    }
    Push(n, field);
    return n->size();
}

void YamlFieldReader::BeginElement(size_t i) {
    Frame& list = stack_.back();
    // Null when the list is absent or shorter than `i`, and the fields of such an element then
    // read nothing.
    const ContentNode* e = list.node && list.node->IsSequence() && i < list.node->size() ? &list.node->items[i] : nullptr;
    Push(e, nullptr, i);
}

void YamlFieldReader::EndElement() { Pop(); }
void YamlFieldReader::EndList() { Pop(); }

void YamlFieldReader::ReportUnknown(size_t depth) {
    const Frame& f = stack_[depth];
    if (!f.node || !f.node->IsMap()) return;
    auto seenBegin = seen_.begin() + ptrdiff_t(f.seenFrom);
    // Names from deeper frames lie further on in seen_, so this frame's end where the next one's
    // start.
    auto seenEnd = depth + 1 < stack_.size() ? seen_.begin() + ptrdiff_t(stack_[depth + 1].seenFrom) : seen_.end();
    for (size_t i = 0; i < f.node->keys.size(); ++i) {
        const std::string& key = f.node->keys[i];
        if (depth == 0 && std::find(skip_.begin(), skip_.end(), key) != skip_.end()) continue;
        if (std::find(seenBegin, seenEnd, key) == seenEnd) {
            int line = f.node->keyLines[i] > 0 ? f.node->keyLines[i] : f.node->items[i].line;
            std::string path = Path(depth);
            std::string where = context_ + (path.empty() ? "" : "." + path);
            std::vector<std::string> seen(seenBegin, seenEnd);
            std::string expected;
            if (std::string near = Nearest(key, seen); !near.empty())
                expected = fmt::format("did you mean '{}'?", near);
            else if (seen.empty())
                expected = "it has no fields";
            else
                expected = fmt::format("expected one of {}", fmt::join(seen, ", "));
            errors_.push_back({file_, line, fmt::format("{}: unknown field '{}': {}", where, key, expected)});
        }
    }
}

// Call once the root's fields have been visited; before that, their keys would be reported as
// unknown.
void YamlFieldReader::ReportUnknown() { ReportUnknown(0); }

}  // namespace engine
