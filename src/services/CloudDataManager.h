#pragma once
// The cloud screen: a summary of the local save record, the stored copy fetched from the
// game's service and its summary, upload of the local record, and restore of the stored
// copy (saved, read back so its lists grow to the garage's, then the first scene again).
// Every request carries the signed-in account's e-mail address and its sign-in token.
#include "host/Http.h"
#include "host/Object.h"
#include "host/UiWidgets.h"
#include "services/save/GameData.h"

#include <optional>
#include <string>

class CloudDataManager : public host::Behaviour<CloudDataManager> {
public:
    std::string uploadUrl;
    std::string downloadUrl;
    std::string testURL;
    host::Ref<host::Text> debug;
    host::Ref<host::Text> currentDataLabel1;
    host::Ref<host::Text> currentDataLabel;
    host::Ref<host::Text> serverDataLabel;
    host::Ref<host::Text> cloudSaveNotif;
    host::Ref<host::Text> emailLabel;
    host::Ref<host::Button> loadButton;
    host::Ref<host::Button> saveButton;
    std::string currentDataDetail;
    std::optional<GameData> serverData;

    // The settings the screen's builder takes its addresses from: the game's service and
    // the developer test request's address (empty: no request).
    static std::string serviceAddress;
    static std::string testAddress;

    // The signed-in account's address, and whether an account is signed in.
    static std::string Email();
    static bool LoggedIn();

    // Four lines: ": <balance>", ": <owned>/<buses>", ": <bodies>/<buses>", ": <tunes>/<slots>".
    static std::string GetDataDetail(const GameData& data);

    // Why `data` is not a player record this garage can restore (a balance below 0, bus 0
    // not owned, longer lists than the garage's buses and tunes), or empty when it is one.
    static std::string CheckRecord(const GameData& data, int buses, int tunes);

    void ShowCurrentData();
    void ShowConfirmation();
    void SaveConfirmation();
    void LoadConfirmation();
    void PopulateServerData();

    void Upload();
    void RetrieveData();
    void TestRequest();

    void Update() override;

    // The exact headers of both requests, in order.
    static const host::HttpHeaders& RequestHeaders();
    // A failure that means the service's host could not be resolved or reached.
    static bool IsNoInternet(const host::HttpReply& reply);

private:
    static void Show(const host::Ref<host::Text>& label, const char* english, const char* indonesian,
                     const std::string& tail = "");
    void ShowNotice(const char* english, const char* indonesian);
    void SetButtons(bool save, bool load);
    // Shows a stored copy that is no valid record as refused; the local save stays.
    void Refuse(const std::string& why);
};
