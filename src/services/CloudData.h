#pragma once
// The reply record of the cloud download: the account's e-mail address, the stored save
// record in its text form (a JSON text carried as a string) and the time of the upload
// as the service writes it (not read by the game).
#include <optional>
#include <string>
#include <string_view>

struct CloudData {
    std::string player_email;
    std::string player_data;
    std::string player_last_save;

    // Decodes a reply; none when it is not a JSON object whose three fields are strings.
    static std::optional<CloudData> FromJson(std::string_view text);
};
