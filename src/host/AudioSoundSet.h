#pragma once
// The sound set: every audio item the game can play, with its category and playback
// settings, read from data/sounds.json. The synthesis recipe of each item travels with
// it untouched; the desktop backend's synthesizer reads it, the host never does.
#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace host {

struct SoundItem {
    std::string name;
    std::string category;
    float volume = 1.0f;  // base gain of the item; a play's own volume multiplies it
    bool loop = false;    // loops until stopped (engine, rain, music, the kids' call)
    bool music = false;   // a music item: played by PlayMusic, never muted with the effects
    float length = 0.0f;  // seconds of one pass (a loop's period); the synthesizer renders exactly this
    std::vector<std::string> aliases;  // other names the item answers to ("aliases" in the file)
    nlohmann::json recipe;  // the item's whole entry, for the synthesizer
};

class SoundSet {
public:
    static constexpr const char* kFileName = "sounds.json";

    SoundSet() = default;

    // Parses the text of a sounds.json. Items with a missing name, category or a length
    // outside (0, 60] s (music pieces: (0, 240] s) are left out, each with a message in
    // `errors`; a text that is not a JSON object with an "items" array gives an empty set
    // and one message.
    static SoundSet Parse(std::string_view jsonText, std::vector<std::string>* errors = nullptr);
    static SoundSet FromJson(const nlohmann::json& doc, std::vector<std::string>* errors = nullptr);
    static SoundSet LoadFile(const std::filesystem::path& file, std::vector<std::string>* errors = nullptr);
    // sounds.json of the game's data folder (read once per process and shared); empty, with one
    // error line in the log, when it cannot be read.
    static std::shared_ptr<const SoundSet> Default();
    static std::filesystem::path DefaultPath();

    // The item of a name: the item of that name, else the first item that has it among its
    // aliases.
    const SoundItem* Find(std::string_view name) const;
    int IndexOf(std::string_view name) const;  // -1 when absent
    const std::vector<SoundItem>& items() const { return items_; }
    const SoundItem& item(int index) const { return items_[static_cast<size_t>(index)]; }
    bool HasCategory(std::string_view category) const;
    int sampleRate() const { return sampleRate_; }

    void Add(SoundItem item);  // replaces an item of the same name

private:
    std::vector<SoundItem> items_;
    int sampleRate_ = 44100;
};

}  // namespace host
