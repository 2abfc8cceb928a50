#pragma once
// Sound output through OpenAL Soft. Every item of the sound set is synthesized when the
// backend is made and kept in one buffer each; voices play on a pool of sources.
#include "host/Audio.h"

#include <memory>
#include <string>

namespace audio {

// Opens `device` (null: the system's default) and makes the backend. When no device or
// context can be had, the game runs silent: the result is then a RecordingBackend (voices
// still start, fade and end in time), and one log line says so. Never null.
// `opened`, when given, tells whether a real device is in use.
std::unique_ptr<host::AudioBackend> CreateOpenAlBackend(const host::SoundSet& set, const char* device = nullptr,
                                                        bool* opened = nullptr);

// The same without logging, so it may run on a worker thread while the game starts: the
// line CreateOpenAlBackend would log is returned in `message` (a warning when !opened).
struct OpenAlResult {
    std::unique_ptr<host::AudioBackend> backend;  // never null
    bool opened = false;
    std::string message;
};
OpenAlResult OpenOpenAl(const host::SoundSet& set, const char* device = nullptr);

}  // namespace audio
