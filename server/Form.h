#pragma once
// A URL-encoded form (application/x-www-form-urlencoded): the fields in the order sent.
// A field counts only when it is given exactly once, so a repeated field is no field.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace server {

class Form {
public:
    // None when `text` is not a well-formed form (a bad percent escape).
    static std::optional<Form> Parse(std::string_view text);

    // The value of `name` when it is given exactly once.
    std::optional<std::string> Field(std::string_view name) const;
    bool Has(std::string_view name) const { return Count(name) > 0; }
    size_t Count(std::string_view name) const;

private:
    std::vector<std::pair<std::string, std::string>> fields_;
};

}  // namespace server
