/*
 * Builds a SoundSet from JSON and answers lookups by name. LoadFile and Parse differ in where the
 * document comes from; both hand it to FromJson, which checks the entries one at a time and stores
 * the good ones through Add. Problems become messages in an optional list, and loading carries on
 * with the next item. Default keeps one set for the whole process, built on the first call under a
 * mutex.
 */
#include "host/AudioSoundSet.h"

#include "host/Log.h"
#include "host/TuningFiles.h"

#include <cmath>
#include <mutex>

namespace host {

namespace {

// Seconds, upper bound included: an effect of exactly 60 is kept, one of 60.5 is left out.
constexpr float kMaxLength = 60.0f;
// A music piece runs a few minutes at most before it loops.
constexpr float kMaxMusicLength = 240.0f;

// Callers may pass no list; the message is then dropped.
void Note(std::vector<std::string>* errors, std::string text) {
    if (errors) errors->push_back(std::move(text));
}

}  // namespace

// The last argument turns parse exceptions off: broken text becomes a discarded value, which
// FromJson reports like a document of the wrong shape.
SoundSet SoundSet::Parse(std::string_view jsonText, std::vector<std::string>* errors) {
    return FromJson(nlohmann::json::parse(jsonText, nullptr, false), errors);
}

SoundSet SoundSet::FromJson(const nlohmann::json& doc, std::vector<std::string>* errors) {
    SoundSet set;
    // The order matters: a const document may be indexed with "items" only once the key is known
    // to exist.
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("items") || !doc["items"].is_array()) {
        Note(errors, "sound set: not a JSON object with an \"items\" array");
        return set;
    }
    // Optional: an absent, non-integer or out-of-range rate leaves the default of 44100 and adds
    // no message.
    if (auto it = doc.find("sampleRate"); it != doc.end() && it->is_number_integer()) {
        const int rate = it->get<int>();
        if (rate >= 8000 && rate <= 96000) set.sampleRate_ = rate;
    }
    for (const nlohmann::json& e : doc["items"]) {
        if (!e.is_object()) {
            Note(errors, "sound set: an item that is not an object");
            continue;
        }
        SoundItem item;
        // A missing key and a value of another type both give an empty string, so the one check
        // below catches either.
        const auto text = [&](const char* key) {
            auto it = e.find(key);
            return it != e.end() && it->is_string() ? it->get<std::string>() : std::string{};
        };
        item.name = text("name");
        item.category = text("category");
        if (item.name.empty() || item.category.empty()) {
            Note(errors, "sound set: an item without name or category");
            continue;
        }
        // The 1e30 bound keeps the cast within what a float can hold; a larger number counts as
        // absent and gives the fallback.
        const auto number = [&](const char* key, float fallback) {
            auto it = e.find(key);
            if (it == e.end() || !it->is_number()) return fallback;
            const double v = it->get<double>();
            return std::isfinite(v) && std::fabs(v) < 1e30 ? static_cast<float>(v) : fallback;
        };
        const auto flag = [&](const char* key) {
            auto it = e.find(key);
            return it != e.end() && it->is_boolean() && it->get<bool>();
        };
        item.volume = number("volume", 1.0f);
        // A negative volume becomes full volume, not silence; 0 stays 0, and there is no upper
        // limit here.
        if (!std::isfinite(item.volume) || item.volume < 0.0f) item.volume = 1.0f;
        item.loop = flag("loop");
        item.music = flag("music");
        item.length = number("length", 0.0f);
        // The music flag must be read before this. A length of 90 passes for a music item and is
        // refused for an effect; a missing length reads as 0 and is refused for both.
        const float longest = item.music ? kMaxMusicLength : kMaxLength;
        if (!std::isfinite(item.length) || item.length <= 0.0f || item.length > longest) {
            Note(errors, "sound set: \"" + item.name + "\" has no length in (0, " +
                             std::to_string(static_cast<int>(longest)) + "] s");
            continue;
        }
        if (auto it = e.find("aliases"); it != e.end() && it->is_array())
            for (const nlohmann::json& alias : *it)
                if (alias.is_string() && !alias.get<std::string>().empty())
                    item.aliases.push_back(alias.get<std::string>());
        item.recipe = e;
        // When two entries share a name the later one wins, in the earlier one's place.
        set.Add(std::move(item));
    }
    return set;
}

SoundSet SoundSet::LoadFile(const std::filesystem::path& file, std::vector<std::string>* errors) {
    std::string error;
    const auto j = TuningFiles::ReadPath(file, &error);
    if (!j) {
        Note(errors, error);
        return {};
    }
    return FromJson(*j, errors);
}

std::filesystem::path SoundSet::DefaultPath() { return TuningFiles::PathOf(kFileName); }

// The lock is held during the load, so threads arriving together wait and get the same set. An
// empty result is cached too: a failed read is not tried again.
std::shared_ptr<const SoundSet> SoundSet::Default() {
    static std::mutex mutex;
    static std::shared_ptr<const SoundSet> cached;
    std::lock_guard lock(mutex);
    if (!cached) {
        std::vector<std::string> errors;
        const std::filesystem::path path = DefaultPath();
        auto set = std::make_shared<SoundSet>(LoadFile(path, &errors));
        if (set->items().empty())
            Log::Error("Audio: no sounds could be read from " + path.string() + "; the game runs silent");
        for (const std::string& e : errors) Log::Warning(e);
        cached = std::move(set);
    }
    return cached;
}

// Replacing keeps the item's index. Appending may move the whole vector, so pointers and
// references to items must not be kept across an Add.
void SoundSet::Add(SoundItem item) {
    for (SoundItem& existing : items_)
        if (existing.name == item.name) {
            existing = std::move(item);
            return;
        }
    items_.push_back(std::move(item));
}

// Two passes, so a real name beats an alias wherever it stands: if item 0 has the alias "horn" and
// item 3 is named "horn", the answer is 3.
int SoundSet::IndexOf(std::string_view name) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].name == name) return static_cast<int>(i);
    for (size_t i = 0; i < items_.size(); ++i)
        for (const std::string& alias : items_[i].aliases)
            if (alias == name) return static_cast<int>(i);
    return -1;
}

const SoundItem* SoundSet::Find(std::string_view name) const {
    const int i = IndexOf(name);
    return i < 0 ? nullptr : &items_[static_cast<size_t>(i)];
}

bool SoundSet::HasCategory(std::string_view category) const {
    for (const SoundItem& i : items_)
        if (i.category == category) return true;
    return false;
}

}  // namespace host
