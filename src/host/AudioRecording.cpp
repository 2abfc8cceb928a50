/*
 * Produces no sound: it logs each start in a capped history and simulates the voices, so that they
 * fade and end as they would on a real device. Time passes only in Update, which moves positions
 * and fades and drops finished voices; between updates a voice leaves only through a Stop without
 * a fade.
 */
#include "host/AudioRecording.h"

#include <algorithm>
#include <cmath>

namespace host {

RecordingBackend::RecordingBackend(std::function<long long()> frame) : frame_(std::move(frame)) {}

VoiceId RecordingBackend::Start(const VoiceRequest& r) {
    if (!r.item) return 0;
    const VoiceId id = next_++;
    // Id 0 means no voice, so the counter skips it when it wraps around.
    if (next_ == 0) next_ = 1;
    Started s;
    s.name = std::string(r.asked);
    s.item = r.item->name;
    s.category = r.item->category;
    s.volume = r.volume;
    s.gain = r.gain;
    s.pitch = r.pitch;
    s.loop = r.loop;
    s.music = r.music;
    s.source = r.source;
    s.frame = frame_ ? frame_() : 0;
    s.voice = id;
    // The oldest start is dropped first, so counts and lookups cover at most the last kMaxHistory
    // starts.
    if (history_.size() >= kMaxHistory) history_.pop_front();
    history_.push_back(std::move(s));

    Playing p;
    p.id = id;
    p.item = r.item->name;
    p.category = r.item->category;
    p.gain = p.baseGain = r.gain;
    p.pitch = r.pitch;
    p.loop = r.loop;
    p.music = r.music;
    p.source = r.source;
    p.length = r.item->length;
    voices_.push_back(std::move(p));
    return id;
}

void RecordingBackend::Stop(VoiceId voice, float fadeOut) {
    auto it = std::find_if(voices_.begin(), voices_.end(), [&](const Playing& p) { return p.id == voice; });
    if (it == voices_.end()) return;
    // Written as a negation so that NaN, like 0 and negative values, stops at once.
    if (!(fadeOut > 0.0f)) {
        voices_.erase(it);
        return;
    }
    if (it->fading && it->fadeLeft <= fadeOut) return;  // an earlier, shorter fade goes on
    it->fading = true;
    it->fadeLeft = it->fadeTotal = fadeOut;
}

void RecordingBackend::SetGain(VoiceId voice, float gain) {
    for (Playing& p : voices_)
        if (p.id == voice) {
            p.baseGain = gain;
            // A new gain during a fade is scaled to the part left: 0.8 with 0.1 s of 0.4 s
            // remaining gives 0.2.
            p.gain = p.fading ? gain * p.fadeLeft / p.fadeTotal : gain;
        }
}

void RecordingBackend::SetPitch(VoiceId voice, float pitch) {
    for (Playing& p : voices_)
        if (p.id == voice) p.pitch = pitch;
}

bool RecordingBackend::IsPlaying(VoiceId voice) const { return Find(voice) != nullptr; }

void RecordingBackend::Update(float dt) {
    if (!(dt > 0.0f)) return;
    for (Playing& p : voices_) {
        // Pitch is playback speed: at pitch 2, 0.5 s moves the position by 1 s. At pitch 0 a
        // one-shot stays where it is.
        p.position += dt * std::max(0.0f, p.pitch);
        if (p.loop && p.length > 0.0f) p.position = std::fmod(p.position, p.length);
        if (p.fading) {
            p.fadeLeft -= dt;
            p.gain = p.fadeLeft > 0.0f ? p.baseGain * p.fadeLeft / p.fadeTotal : 0.0f;
        }
    }
    // A loop ends only by fading; a one-shot of length 0 ends at the first update.
    std::erase_if(voices_, [](const Playing& p) {
        return (p.fading && p.fadeLeft <= 0.0f) || (!p.loop && p.position >= p.length);
    });
}

std::vector<RecordingBackend::Started> RecordingBackend::StartedThisFrame() const {
    std::vector<Started> out;
    const long long now = frame_ ? frame_() : 0;
    // Starts are logged in frame order, so the walk from the newest can stop at the first other
    // frame; the result is then turned back into start order.
    for (auto it = history_.rbegin(); it != history_.rend() && it->frame == now; ++it) out.push_back(*it);
    std::reverse(out.begin(), out.end());
    return out;
}

int RecordingBackend::CountStarted(std::string_view name) const {
    // A start through an alias counts under both the alias and the item's name, but once per
    // query.
    return static_cast<int>(
        std::count_if(history_.begin(), history_.end(), [&](const Started& s) { return s.name == name || s.item == name; }));
}

// The pointer refers into voices_, so it is good only until the next Start, Stop or Update.
const RecordingBackend::Playing* RecordingBackend::Find(VoiceId voice) const {
    for (const Playing& p : voices_)
        if (p.id == voice) return &p;
    return nullptr;
}

const RecordingBackend::Playing* RecordingBackend::FindPlaying(std::string_view item) const {
    for (const Playing& p : voices_)
        if (p.item == item) return &p;
    return nullptr;
}

}  // namespace host
