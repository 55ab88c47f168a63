#pragma once
// Parsed content files kept from one run to the next. Parsing the YAML is most of what reading content
// costs; a file whose bytes are the same as when it was last parsed is read back from here instead, its
// tree exactly as the parse made it (lines included). Each file is kept under the hash and length of its
// own bytes, so any change to a file, in any way, parses it afresh; a file that does not parse is never kept.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace engine {

struct ContentNode;

class ContentCache {
public:
    /// What a file's bytes are known by.
    struct Key {
        uint64_t hash = 0;
        uint64_t length = 0;
        bool operator==(const Key&) const = default;
    };
    static Key KeyOf(std::string_view bytes);

    /// Reads the cache file; one that is missing, damaged or of another layout leaves the cache empty.
    void Open(const std::filesystem::path& file);
    /// The tree kept for a file (relative to the content folder) whose bytes have this key. Safe to call
    /// from several threads at once between Open and Save.
    std::optional<ContentNode> Find(const std::string& relativePath, Key key) const;
    /// Replaces the cache file with these trees, and those of this cache for the other files (through a
    /// file beside it, so a reader never sees half).
    void Save(const std::filesystem::path& file,
              const std::vector<std::tuple<std::string, Key, const ContentNode*>>& entries) const;

private:
    struct Entry {
        Key key;
        size_t offset = 0, size = 0;  // of the tree in data_
    };
    std::string data_;
    std::unordered_map<std::string, Entry> entries_;
};

}  // namespace engine
