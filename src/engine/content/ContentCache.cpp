#include "engine/content/ContentCache.h"

#include <cstring>
#include <fstream>
#include <system_error>
#include <tuple>
#include <unistd.h>

#include "engine/content/YamlFields.h"

namespace fs = std::filesystem;

namespace engine {

namespace {

// Changes whenever the layout below or the tree's own form changes.
constexpr char kMagic[8] = {'R', 'D', 'C', 'C', '0', '0', '0', '1'};

void Put(std::string& out, uint64_t v) { out.append(reinterpret_cast<const char*>(&v), sizeof v); }
void Put(std::string& out, std::string_view s) {
    Put(out, uint64_t(s.size()));
    out.append(s);
}

/// The bytes Write takes for a tree, so that a tree is written in one go into room made for it.
size_t SizeOf(const ContentNode& n) {
    size_t size = 1 + 8 + 8 + n.scalar.size() + 8 + 8;
    for (auto& item : n.items) size += SizeOf(item);
    for (auto& key : n.keys) size += 8 + key.size() + 8;
    return size;
}

char* Put(char* at, uint64_t v) {
    std::memcpy(at, &v, sizeof v);
    return at + sizeof v;
}
char* Put(char* at, std::string_view s) {
    at = Put(at, uint64_t(s.size()));
    std::memcpy(at, s.data(), s.size());
    return at + s.size();
}

/// Writes a tree at `at`, which has SizeOf(n) bytes of room; answers where it ends.
char* Write(char* at, const ContentNode& n) {
    *at++ = char(n.kind);
    at = Put(at, uint64_t(uint32_t(n.line)));
    at = Put(at, n.scalar);
    at = Put(at, uint64_t(n.items.size()));
    for (auto& item : n.items) at = Write(at, item);
    at = Put(at, uint64_t(n.keys.size()));
    for (size_t i = 0; i < n.keys.size(); ++i) {
        at = Put(at, n.keys[i]);
        at = Put(at, uint64_t(uint32_t(n.keyLines[i])));
    }
    return at;
}

/// Reads what Write wrote, checking every length against what is left.
struct Reader {
    std::string_view in;
    bool ok = true;

    uint64_t Number() {
        uint64_t v = 0;
        if (in.size() < sizeof v) return ok = false, 0;
        std::memcpy(&v, in.data(), sizeof v);
        in.remove_prefix(sizeof v);
        return v;
    }
    std::string_view Text() {
        uint64_t n = Number();
        if (!ok || n > in.size()) return ok = false, std::string_view{};
        std::string_view s = in.substr(0, n);
        in.remove_prefix(n);
        return s;
    }
    void Node(ContentNode& n, int depth) {
        if (in.empty() || depth > 256) return void(ok = false);
        auto kind = uint8_t(in[0]);
        in.remove_prefix(1);
        if (kind > uint8_t(ContentNode::Kind::Map)) return void(ok = false);
        n.kind = ContentNode::Kind(kind);
        n.line = int(uint32_t(Number()));
        n.scalar = Text();
        uint64_t items = Number();
        if (!ok || items > in.size()) return void(ok = false);
        n.items.resize(items);
        for (auto& item : n.items) {
            Node(item, depth + 1);
            if (!ok) return;
        }
        uint64_t keys = Number();
        if (!ok || keys > in.size()) return void(ok = false);
        n.keys.reserve(keys);
        n.keyLines.reserve(keys);
        for (uint64_t i = 0; i < keys && ok; ++i) {
            n.keys.emplace_back(Text());
            n.keyLines.push_back(int(uint32_t(Number())));
        }
    }
};

}  // namespace

ContentCache::Key ContentCache::KeyOf(std::string_view bytes) {
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
    return {h, bytes.size()};
}

void ContentCache::Open(const fs::path& file) {
    data_.clear();
    entries_.clear();
    // Read in one go into room made for it: the file is a few megabytes, read at every start.
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) return;
    const std::streamoff length = in.tellg();
    if (length <= 0) return;
    std::string data(size_t(length), '\0');
    in.seekg(0);
    if (!in.read(data.data(), length)) return;
    if (data.size() < sizeof kMagic || std::memcmp(data.data(), kMagic, sizeof kMagic) != 0) return;
    Reader r{std::string_view(data).substr(sizeof kMagic)};
    std::unordered_map<std::string, Entry> entries;
    uint64_t count = r.Number();
    for (uint64_t i = 0; i < count && r.ok; ++i) {
        std::string path(r.Text());
        Entry e;
        e.key.hash = r.Number();
        e.key.length = r.Number();
        e.size = r.Number();
        if (!r.ok || e.size > r.in.size()) return;
        e.offset = size_t(r.in.data() - data.data());
        r.in.remove_prefix(e.size);
        entries[std::move(path)] = e;
    }
    if (!r.ok) return;
    data_ = std::move(data);
    entries_ = std::move(entries);
}

std::optional<ContentNode> ContentCache::Find(const std::string& relativePath, Key key) const {
    auto it = entries_.find(relativePath);
    if (it == entries_.end() || !(it->second.key == key)) return std::nullopt;
    Reader r{std::string_view(data_).substr(it->second.offset, it->second.size)};
    ContentNode n;
    r.Node(n, 0);
    if (!r.ok || !r.in.empty()) return std::nullopt;
    return n;
}

void ContentCache::Save(const fs::path& file,
                        const std::vector<std::tuple<std::string, Key, const ContentNode*>>& entries) const {
    std::unordered_map<std::string_view, bool> given;
    for (auto& e : entries) given[std::get<0>(e)] = true;
    // The whole file is made in memory first, in room made for it at once.
    uint64_t kept = 0;
    size_t total = sizeof kMagic + 8;
    std::vector<size_t> sizes;
    sizes.reserve(entries.size());
    for (auto& [path, e] : entries_)
        if (!given.count(path)) ++kept, total += 32 + path.size() + e.size;
    for (auto& [path, key, root] : entries) total += 32 + path.size() + sizes.emplace_back(SizeOf(*root));
    std::string out;
    out.reserve(total);
    out.append(kMagic, sizeof kMagic);
    Put(out, uint64_t(entries.size()) + kept);
    auto head = [&out](std::string_view path, Key key, size_t treeSize) {
        Put(out, path);
        Put(out, key.hash);
        Put(out, key.length);
        Put(out, uint64_t(treeSize));
    };
    // Files another content folder checked (a test's, say) stay for its next check.
    for (auto& [path, e] : entries_)
        if (!given.count(path)) {
            head(path, e.key, e.size);
            out.append(std::string_view(data_).substr(e.offset, e.size));
        }
    for (size_t i = 0; i < entries.size(); ++i) {
        auto& [path, key, root] = entries[i];
        size_t size = sizes[i];
        head(path, key, size);
        size_t at = out.size();
        out.resize(at + size);
        Write(out.data() + at, *root);
    }
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    // Several games may check at once: each writes its own file and moves it over the old one.
    fs::path temp = file;
    temp += ".tmp" + std::to_string(::getpid());
    {
        std::ofstream o(temp, std::ios::binary | std::ios::trunc);
        if (!o.write(out.data(), std::streamsize(out.size()))) {
            o.close();
            fs::remove(temp, ec);
            return;
        }
    }
    fs::rename(temp, file, ec);
    if (ec) fs::remove(temp, ec);
}

}  // namespace engine
