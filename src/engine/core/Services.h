#pragma once

namespace engine {

class Renderer;
class Audio;
class Input;
class Random;
class Engine;

/// The engine's services for the running game, set by Engine while it lives. Components reach the
/// renderer's sprite table, the audio, the input and the seeded random stream through these.
struct Services {
    static inline Engine* engine = nullptr;
    static inline Renderer* renderer = nullptr;
    static inline Audio* audio = nullptr;
    static inline Input* input = nullptr;
    static inline Random* random = nullptr;
};

}  // namespace engine
