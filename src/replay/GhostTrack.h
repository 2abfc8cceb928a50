#pragma once
// Where the bus of a kept best run was, frame by frame (the world position and rotation of
// its body), for the ghost that drives beside the player. Kept beside the best replay as
// "best-MODE-STAGE.track": "PPGT", u32 frames, then per frame seven f32 (x y z, quaternion
// w x y z). A file that is damaged or longer than kMaxFrames is refused.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace replay {

struct GhostPose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

struct GhostTrack {
    static constexpr size_t kMaxFrames = size_t{60} * 60 * 60;  // an hour
    std::vector<GhostPose> frames;  // [0]: the run's first frame

    bool Save(const std::filesystem::path& file, std::string* error) const;
    static std::optional<GhostTrack> Load(const std::filesystem::path& file, std::string* error);
};

}  // namespace replay
