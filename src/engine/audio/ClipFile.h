#pragma once
#include <filesystem>

namespace engine {

/// Length in seconds of an Ogg Vorbis or WAV file, read from its headers without decoding it; 0 when the
/// file cannot be read or is of neither kind.
double ClipFileLength(const std::filesystem::path& path);

}  // namespace engine
