#pragma once
// The record's text form (the cloud copy): one compact JSON object, keys in field order.
// And the description form the save tool and the test fixtures use: the text form plus
// each list's capacity and change counter, which the text form leaves out.
#include "services/save/GameData.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

struct GameDataText {
    static nlohmann::ordered_json ToJsonValue(const GameData& data);
    // Compact text: {"multiPlier2X":false,...,"coin":1500}
    static std::string ToJson(const GameData& data);

    // A new record from text. Keys that name no field are ignored; a missing or null
    // horn-tune or body list stays absent (as in a file from before those lists); the
    // other lists and values keep a new record's defaults. Lists are filled entry by
    // entry, so they have the lengths of the text.
    static GameDataResult FromJson(std::string_view text);
    static GameDataResult FromJsonValue(const nlohmann::ordered_json& value);

    // {"record": <text form>, "lists": {"unlocked": {"capacity": C, "version": V}, ...}}
    static nlohmann::ordered_json Describe(const GameData& data);
    static std::string DescribeText(const GameData& data) { return Describe(data).dump(); }
    // The record a description stands for; lists without an entry under "lists" keep
    // what filling them entry by entry gave them.
    static GameDataResult FromDescription(const nlohmann::ordered_json& description);
    static GameDataResult FromDescriptionText(std::string_view text);
};
