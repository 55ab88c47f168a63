/*
 * Tells a clip's playing time from a few header fields, without decoding any samples.
 * ClipFileLength picks a reader by the first four bytes; each reader seeks back to the start
 * itself and returns 0 for whatever it cannot make sense of.
 */
#include "engine/audio/ClipFile.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace engine {
namespace {

uint32_t U32(const char* p) {
    uint32_t v = 0;
    // Little-endian whatever the host: bytes 44 AC 00 00 give 0xAC44, or 44100.
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(p[i]);
    return v;
}

uint64_t U64(const char* p) { return uint64_t(U32(p)) | (uint64_t(U32(p + 4)) << 32); }

// The sample rate is in the identification packet on the first page; the total frame count is the
// granule position of the last page.
double OggLength(std::ifstream& in, std::uintmax_t size) {
    char head[64];
    in.seekg(0);
    if (!in.read(head, sizeof head)) return 0;
    const int segments = static_cast<unsigned char>(head[26]);
    const int packet = 27 + segments;
    // The bound comes first so that the compare and the rate stay inside head; at most 21 segments
    // fit (27 + 21 + 16 = 64).
    if (packet + 16 > int(sizeof head) || std::memcmp(head + packet, "\x01vorbis", 7) != 0) return 0;
    const uint32_t rate = U32(head + packet + 12);
    if (rate == 0) return 0;

    const std::uintmax_t tailSize = std::min<std::uintmax_t>(size, 65536);
    std::vector<char> tail(tailSize);
    in.seekg(std::streamoff(size - tailSize));
    if (!in.read(tail.data(), std::streamsize(tailSize))) return 0;
    // Going backwards finds the last page first. The first i tried is tailSize - 14, which leaves
    // room for the 8 bytes at i + 6; the 64-byte read above keeps the subtraction from wrapping.
    for (std::size_t i = tailSize - 13; i-- > 0;)
        if (std::memcmp(tail.data() + i, "OggS", 4) == 0) return double(U64(tail.data() + i + 6)) / rate;
    return 0;
}

double WavLength(std::ifstream& in) {
    char riff[12];
    in.seekg(0);
    if (!in.read(riff, 12) || std::memcmp(riff + 8, "WAVE", 4) != 0) return 0;
    uint32_t rate = 0, bytesPerFrame = 0;
    char chunk[8];
    while (in.read(chunk, 8)) {
        const uint32_t size = U32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            char fmt[16];
            if (size < 16 || !in.read(fmt, 16)) return 0;
            rate = U32(fmt + 4);
            bytesPerFrame = static_cast<unsigned char>(fmt[12]) | (static_cast<unsigned char>(fmt[13]) << 8);
            // Chunks are padded to even length, so an odd size skips one byte more.
            in.seekg(std::streamoff(size - 16 + (size & 1)), std::ios::cur);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // With 176400 bytes, 4 per frame, at 44100 Hz this gives 1 second; data ahead of fmt
            // gives 0.
            return rate && bytesPerFrame ? double(size / bytesPerFrame) / rate : 0;
        } else {
            in.seekg(std::streamoff(size + (size & 1)), std::ios::cur);
        }
    }
    return 0;
}

}  // namespace

double ClipFileLength(const std::filesystem::path& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size < 44) return 0;
    std::ifstream in(path, std::ios::binary);
    char magic[4];
    if (!in.read(magic, 4)) return 0;
    if (std::memcmp(magic, "OggS", 4) == 0) return OggLength(in, size);
    if (std::memcmp(magic, "RIFF", 4) == 0) return WavLength(in);
    return 0;
}

}  // namespace engine
