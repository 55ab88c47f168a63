#pragma once
// A picture in memory (8-bit RGB, rows from the top) with PNG encoding and decoding, and the system
// clipboard's text.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct Picture {
    std::string name;
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;  ///< width * height * 3 bytes

    /// PNG bytes; empty when encoding fails.
    std::vector<unsigned char> EncodePng() const;
    /// The picture a PNG (or any format the image library reads) holds; nullopt when it holds none.
    static std::optional<Picture> Decode(const std::vector<unsigned char>& bytes);
    static std::optional<Picture> Load(const std::filesystem::path& file);
};

class Clipboard {
public:
    /// Puts text on the desktop's clipboard; without one (no display) it is kept for this run only.
    static void SetText(const std::string& text);
    static std::string Text();
};

}  // namespace platform
