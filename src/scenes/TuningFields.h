#pragma once
// Reading the fields of a tuning file's JSON object without throwing, for the builders'
// FromJson readers. Each Read* leaves `out` as it was when `o` has no such key; a value
// that cannot be used leaves it too, sets `ok` to false and, for the first such value of
// a read, writes what is wrong with it to `error` ("minCD is not a usable number").
#include <nlohmann/json.hpp>

#include <glm/glm.hpp>

#include <string>
#include <vector>

namespace scenes {

bool Finite(const nlohmann::json& v);
// Notes a fault: the first one of a read goes to `error`; `ok` becomes false.
void Fail(std::string* error, bool& ok, const std::string& what);

void ReadFloat(const nlohmann::json& o, const char* key, float& out, bool& ok, std::string* error,
               bool positive = false);
void ReadInt(const nlohmann::json& o, const char* key, int& out, bool& ok, std::string* error, int min, int max);
void ReadBool(const nlohmann::json& o, const char* key, bool& out, bool& ok, std::string* error);
// A non-empty text.
void ReadString(const nlohmann::json& o, const char* key, std::string& out, bool& ok, std::string* error);
// A list of non-empty texts; an empty list only with `allowEmpty`.
void ReadStrings(const nlohmann::json& o, const char* key, std::vector<std::string>& out, bool& ok,
                 std::string* error, bool allowEmpty = false);
// A non-empty list of finite numbers.
void ReadFloats(const nlohmann::json& o, const char* key, std::vector<float>& out, bool& ok, std::string* error);
// A size [x, y, z] of three positive numbers; false when the value is there and unusable.
bool ReadVec3(const nlohmann::json& o, const char* key, glm::vec3& out, bool& ok, std::string* error);

// "#rrggbb" to an opaque colour; false (and `out` untouched) for anything else.
bool ParseColour(const std::string& text, glm::vec4& out);
bool ParseColour(const nlohmann::json& v, glm::vec4& out);

}  // namespace scenes
