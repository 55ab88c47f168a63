#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "database/Value.h"

namespace database {

/// Checks one key: 1 to Limits::kMaxKeyBytes bytes of valid UTF-8 without '/', '.', '#', '$', '[', ']' or
/// control characters.
Status CheckKey(std::string_view key);

/// The address of a node: its keys from the root down. Text paths separate keys with '/'; empty segments
/// (a leading, doubled or trailing '/') are skipped, so "A//b/" and "A/b" name the same node, and "" or "/"
/// names the root.
class Path {
public:
    Path() = default;

    /// Parses and checks a text path: every key (CheckKey) and at most Limits::kMaxDepth keys.
    static Result<Path> Parse(std::string_view text);
    /// A path from keys already checked.
    static Path FromKeys(std::vector<std::string> keys);

    const std::vector<std::string>& keys() const { return keys_; }
    std::size_t depth() const { return keys_.size(); }
    bool root() const { return keys_.empty(); }
    const std::string& last() const { return keys_.back(); }

    Path Parent() const;
    /// This path with `key` (one checked key) below it.
    Path Child(std::string key) const;
    /// This path with the keys of `sub` below it.
    Path Join(const Path& sub) const;
    /// The keys of this path after the first `n`.
    Path Tail(std::size_t n) const;

    /// In place: one checked key more, or one less.
    void Push(std::string key) { keys_.push_back(std::move(key)); }
    void Pop() { keys_.pop_back(); }

    /// True when `other` is this path or below it.
    bool Contains(const Path& other) const;

    /// The canonical text: keys joined by '/', "" for the root.
    std::string str() const;

    bool operator==(const Path&) const = default;

private:
    explicit Path(std::vector<std::string> keys) : keys_(std::move(keys)) {}
    std::vector<std::string> keys_;
};

}  // namespace database
