#pragma once
// The check the game makes of its data files before it builds a scene: every file is
// there, is JSON and holds usable values. A scene built from a broken file would play
// with empty tables or an empty road, so the game does not start instead.
#include <nlohmann/json_fwd.hpp>

#include <string>

namespace scenes {

// True when road.json, traffic.json, vehicles.json, balancing.json, garage.json,
// sounds.json and gift.json of the game's data folder can all be used as they stand; otherwise false
// and `error` names the first file that cannot, and why.
bool CheckDataFiles(std::string* error);

// One line of CheckDataFiles' table: a data file and the check of its contents, which
// names the first unusable value in its second argument.
struct DataFileRule {
    const char* name;
    bool (*check)(const nlohmann::json&, std::string&);
};

}  // namespace scenes
