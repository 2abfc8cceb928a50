/*
 * Reads and checks single tuning values from JSON, writing them over defaults the caller has
 * already set. The Read functions share one contract: a missing key or a parent that isn't an
 * object changes nothing, and an unusable value is reported through Fail and leaves `out` alone.
 * `ok` is never set back to true, so one flag can be carried through a whole file and tested at
 * the end.
 */
#include "scenes/TuningFields.h"

#include <cmath>

namespace scenes {

// The type is tested first because get<double> throws on a string, for example.
bool Finite(const nlohmann::json& v) { return v.is_number() && std::isfinite(v.get<double>()); }

void Fail(std::string* error, bool& ok, const std::string& what) {
    // Must run before `ok` is cleared: the flag tells whether this is the first failure, and only
    // the first message is kept.
    if (error && ok) *error = what;
    ok = false;
}

void ReadFloat(const nlohmann::json& o, const char* key, float& out, bool& ok, std::string* error, bool positive) {
    if (!o.is_object() || !o.contains(key)) return;
    const auto& v = o[key];
    // With `positive`, zero is refused too.
    if (!Finite(v) || (positive && v.get<double>() <= 0.0)) return Fail(error, ok, std::string(key) + " is not a usable number");
    out = v.get<float>();
}

void ReadInt(const nlohmann::json& o, const char* key, int& out, bool& ok, std::string* error, int min, int max) {
    if (!o.is_object() || !o.contains(key)) return;
    const auto& v = o[key];
    // Both limits are allowed values. A number written as 3.0 is refused, since JSON holds it as a
    // float.
    if (!v.is_number_integer() || v.get<long long>() < min || v.get<long long>() > max)
        return Fail(error, ok, std::string(key) + " is not an integer in [" + std::to_string(min) + ", " +
                                   std::to_string(max) + "]");
    out = v.get<int>();
}

void ReadBool(const nlohmann::json& o, const char* key, bool& out, bool& ok, std::string* error) {
    if (!o.is_object() || !o.contains(key)) return;
    if (!o[key].is_boolean()) return Fail(error, ok, std::string(key) + " is not true or false");
    out = o[key].get<bool>();
}

void ReadString(const nlohmann::json& o, const char* key, std::string& out, bool& ok, std::string* error) {
    if (!o.is_object() || !o.contains(key)) return;
    if (!o[key].is_string() || o[key].get<std::string>().empty()) return Fail(error, ok, std::string(key) + " is not a name");
    out = o[key].get<std::string>();
}

void ReadStrings(const nlohmann::json& o, const char* key, std::vector<std::string>& out, bool& ok, std::string* error,
                 bool allowEmpty) {
    if (!o.is_object() || !o.contains(key)) return;
    const auto& v = o[key];
    std::vector<std::string> read;
    if (v.is_array())
        for (const auto& e : v)
            if (e.is_string() && !e.get<std::string>().empty()) read.push_back(e.get<std::string>());
    // Unfit entries were skipped above, so a shorter result means the list had some: ["a", 5]
    // reads one of two, and the whole list is refused.
    if (!v.is_array() || read.size() != v.size() || (!allowEmpty && read.empty()))
        return Fail(error, ok, std::string(key) + " is not a list of names");
    out = std::move(read);
}

void ReadFloats(const nlohmann::json& o, const char* key, std::vector<float>& out, bool& ok, std::string* error) {
    if (!o.is_object() || !o.contains(key)) return;
    const auto& v = o[key];
    std::vector<float> read;
    if (v.is_array())
        for (const auto& e : v)
            if (Finite(e)) read.push_back(e.get<float>());
    // An empty list is refused here in any case; there is no allowEmpty switch as in ReadStrings.
    if (!v.is_array() || read.empty() || read.size() != v.size())
        return Fail(error, ok, std::string(key) + " is not a list of numbers");
    out = std::move(read);
}

bool ReadVec3(const nlohmann::json& o, const char* key, glm::vec3& out, bool& ok, std::string* error) {
    if (!o.is_object() || !o.contains(key)) return true;
    const auto& v = o[key];
    // The size test has to come before v[0] to v[2] are touched, as indexing past the end of a
    // const array is undefined.
    if (!v.is_array() || v.size() != 3 || !Finite(v[0]) || !Finite(v[1]) || !Finite(v[2]) || v[0].get<double>() <= 0 ||
        v[1].get<double>() <= 0 || v[2].get<double>() <= 0) {
        Fail(error, ok, std::string(key) + " is not a size [x, y, z]");
        return false;
    }
    out = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
    return true;
}

bool ParseColour(const std::string& s, glm::vec4& out) {
    if (s.size() != 7 || s[0] != '#') return false;
    float rgb[3];
    // Each colour is two hex digits in either case: "#ff8000" gives 255, 128 and 0, so 1.0, about
    // 0.5 and 0. `out` is written after the last digit has passed, so a bad string leaves it
    // unchanged.
    for (int i = 0; i < 3; ++i) {
        int value = 0;
        for (int k = 0; k < 2; ++k) {
            const char c = s[static_cast<size_t>(1 + 2 * i + k)];
            const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (d < 0) return false;
            value = value * 16 + d;
        }
        rgb[i] = static_cast<float>(value) / 255.0f;
    }
    out = {rgb[0], rgb[1], rgb[2], 1.0f};
    return true;
}

bool ParseColour(const nlohmann::json& v, glm::vec4& out) { return v.is_string() && ParseColour(v.get<std::string>(), out); }

}  // namespace scenes
