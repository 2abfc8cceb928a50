/*
 * Moves the player record between SaveLoad::data and the game's service. A download only fills
 * serverData, after the reply has been decoded and checked; the live record is replaced later,
 * when LoadConfirmation leads to PopulateServerData. Both requests finish in callbacks, and the
 * buttons follow the download's progress: both are off while it runs, and load comes on only once
 * a checked copy is held. Messages about the stored copy go to serverDataLabel, connection and
 * upload results to the notice.
 */
#include "services/CloudDataManager.h"

#include "host/Log.h"
#include "host/PlayGames.h"
#include "host/PrefStore.h"
#include "host/Runtime.h"
#include "host/UiInputField.h"
#include "services/CloudData.h"
#include "services/GooglePlayGameServices.h"
#include "services/MemoryManager.h"
#include "services/save/GameDataText.h"
#include "services/save/GarageCounts.h"
#include "services/save/SaveLoad.h"

#include <algorithm>
#include <cctype>

using host::HttpReply;
using host::Log;

namespace {

// said where the player is looking: the cloud screen, never under the confirmation card
constexpr const char* kNotLoggedIn = "You are not signed in: sign in to use the cloud copy.";
constexpr const char* kNotLoggedInId = "Kamu belum masuk: masuk dulu untuk memakai salinan cloud.";

// The current language: 0 English, 1 Indonesian (the default).
int Language() { return host::Runtime::Current().prefs().GetInt("Localization", 1); }

std::string Lower(std::string s) {
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold for bytes above 127.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Counts the true entries: a list of true, false, true gives ": 2/3". A null pointer stands for a
// list the record does not have and gives ": 0/0".
std::string Owned(const GrowableList<bool>* list) {
    if (!list) return ": 0/0";
    int owned = 0;
    for (int32_t i = 0; i < list->Count(); ++i) owned += (*list)[static_cast<size_t>(i)] ? 1 : 0;
    return ": " + std::to_string(owned) + "/" + std::to_string(list->Count());
}

}  // namespace

std::string CloudDataManager::serviceAddress;
std::string CloudDataManager::testAddress;

std::string CloudDataManager::Email() { return host::Runtime::Current().playGames().Email(); }
bool CloudDataManager::LoggedIn() { return GooglePlayGameServices::LoggedIn(); }

const host::HttpHeaders& CloudDataManager::RequestHeaders() {
    static const host::HttpHeaders headers = {
        {"accept", "*/*"}, {"accept-encoding", "gzip, deflate"}, {"user-agent", "runscope/0.1"}};
    return headers;
}

// The first phrase counts whether or not the reply is flagged as a network error. The others count
// only with the flag, so an error the service itself answers with, even one saying "timed out", is
// not reported as a missing connection. The phrases are lower case because they are compared with
// the lowered text.
bool CloudDataManager::IsNoInternet(const HttpReply& reply) {
    const std::string e = Lower(reply.error);
    if (e.find("cannot resolve destination host") != std::string::npos) return true;
    // Any other failure to reach the host is the same to the player: no connection.
    if (!reply.isNetworkError) return false;
    for (const char* phrase : {"could not resolve", "couldn't connect", "could not connect", "failed to connect",
                               "connection refused", "timed out", "network is unreachable", "no route to host"})
        if (e.find(phrase) != std::string::npos) return true;
    return false;
}

// The coin field is in stored form, so it is converted to a balance before it is shown. The last
// two lists are optional in a record and are passed as null when absent.
std::string CloudDataManager::GetDataDetail(const GameData& data) {
    return ": " + std::to_string(MemoryManager::BalanceFromStored(data.coin)) + "\n" + Owned(&data.unlocked) + "\n" +
           Owned(data.shdUnlocked ? &*data.shdUnlocked : nullptr) + "\n" +
           Owned(data.klaksonUnlocked ? &*data.klaksonUnlocked : nullptr);
}

// Any language other than 0 gets the Indonesian text. The tail is added unchanged in both
// languages, and a label that is not set is skipped.
void CloudDataManager::Show(const host::Ref<host::Text>& label, const char* english, const char* indonesian,
                            const std::string& tail) {
    if (label) label->text = std::string(Language() != 0 ? indonesian : english) + tail;
}

void CloudDataManager::ShowNotice(const char* english, const char* indonesian) {
    Show(cloudSaveNotif, english, indonesian);
    if (cloudSaveNotif) cloudSaveNotif->gameObject()->SetActive(true);
}

void CloudDataManager::SetButtons(bool save, bool load) {
    if (saveButton) saveButton->interactable = save;
    if (loadButton) loadButton->interactable = load;
}

// Returns the first reason found. The balance test works on the stored form, where kCoinBias
// itself means 0. The count is tested before bus 0 is read, so an empty list is refused instead of
// indexed. Lists shorter than the garage's pass; with 8 tunes in the garage a record may still
// hold 10, with 12 it may hold 12.
std::string CloudDataManager::CheckRecord(const GameData& data, int buses, int tunes) {
    // files from before the horn-tune list hold ten tunes, whatever the garage has now
    constexpr int kOldFileTunes = 10;
    if (data.coin < MemoryManager::kCoinBias) return "a balance below 0";
    if (data.unlocked.Count() < 1 || !data.unlocked[0]) return "bus 0 is not owned";
    if (data.unlocked.Count() > buses || data.busStats.Count() > buses ||
        (data.shdUnlocked && data.shdUnlocked->Count() > buses))
        return "more buses than the garage's " + std::to_string(buses);
    if (data.klaksonUnlocked && data.klaksonUnlocked->Count() > std::max(tunes, kOldFileTunes))
        return "more horn tunes than the garage's " + std::to_string(tunes);
    return "";
}

void CloudDataManager::Refuse(const std::string& why) {
    Log::Warning("Retrieve Data: the stored copy is not a valid player record (" + why + "); the local save is kept");
    serverData.reset();
    SetButtons(true, false);
    Show(serverDataLabel, "The cloud copy is not a valid player record, so it cannot be restored; the save on this device is kept.",
         "Data cloud bukan data pemain yang sah, jadi tidak dapat dipulihkan; data di perangkat ini tetap disimpan.");
}

// The text kept in currentDataDetail is what ShowConfirmation puts on its card, so this has to run
// first; without it the card shows whatever was there before.
void CloudDataManager::ShowCurrentData() {
    if (!SaveLoad::data) return;
    currentDataDetail = GetDataDetail(*SaveLoad::data);
    if (currentDataLabel1) currentDataLabel1->text = currentDataDetail;
}

void CloudDataManager::ShowConfirmation() {
    if (currentDataLabel) currentDataLabel->text = currentDataDetail;
    RetrieveData();
}

void CloudDataManager::SaveConfirmation() { Upload(); }
void CloudDataManager::LoadConfirmation() { PopulateServerData(); }

// The record is turned into text at the moment of the call, so changes made while the request is
// under way are not part of the upload.
void CloudDataManager::Upload() {
    if (!LoggedIn()) {
        Show(debug, kNotLoggedIn, kNotLoggedInId);
        return;
    }
    if (!SaveLoad::data) {
        Log::Warning("Upload: no player record is loaded");
        return;
    }
    const std::string text = GameDataText::ToJson(*SaveLoad::data);
    Log::Info(text);
    host::PlayGamesClient& account = host::Runtime::Current().playGames();
    host::Runtime::Current().http().PostForm(
        uploadUrl, {{"email", Email()}, {"data", text}, {"token", account.Token()}}, RequestHeaders(),
        [self = host::Ref<CloudDataManager>(this)](const HttpReply& r) {
            // The reply arrives later than the call, when the screen may be gone, so the handle is
            // tested before any member is used.
            if (!self) return;
            if (r.Ok()) {
                self->ShowNotice("Your data is saved successfully", "Sukses menyimpan data pada cloud server");
                Log::Info("Finished save " + r.text);
                return;
            }
            Log::Info(r.error);
            // Other failures are only logged; the notice is kept for those where the connection is
            // the cause.
            if (IsNoInternet(r)) self->ShowNotice("Internet connection is needed", "Membutuhkan koneksi internet");
        });
}

void CloudDataManager::RetrieveData() {
    // Both buttons go off before the sign-in check, so they stay off for a player who is not
    // signed in and until the reply arrives for one who is.
    SetButtons(false, false);
    if (!LoggedIn()) {
        Show(debug, kNotLoggedIn, kNotLoggedInId);
        return;
    }
    if (emailLabel) emailLabel->text = "Signed in as: " + Email();
    host::PlayGamesClient& account = host::Runtime::Current().playGames();
    host::Runtime::Current().http().PostForm(
        downloadUrl, {{"email", Email()}, {"token", account.Token()}}, RequestHeaders(),
        [self = host::Ref<CloudDataManager>(this)](const HttpReply& r) {
            if (!self) return;
            CloudDataManager& m = *self;
            if (r.Ok()) {
                Log::Info(r.text);
                // This answer is plain text, not a JSON record, so it is matched before decoding;
                // otherwise it would be shown as an unreadable copy.
                if (r.text == "Data not found") {
                    m.SetButtons(true, false);
                    Show(m.serverDataLabel, "Can't find data with e-mail ", "Tidak menemukan data ", Email());
                } else {
                    // A reply that does not decode changes nothing of the player's record and
                    // leaves no stale copy to restore: only the upload stays possible.
                    const auto cloud = CloudData::FromJson(r.text);
                    // An outer reply that does not decode gives an empty result here, so it ends
                    // in the same branch as a save text that does not decode.
                    GameDataResult record = cloud ? GameDataText::FromJson(cloud->player_data) : GameDataResult{};
                    const GarageCounts garage = GarageCounts::Load();
                    // An empty reason also results when there is no record at all, so the branches
                    // below test the record as well.
                    const std::string invalid =
                        record ? CheckRecord(*record.record, garage.buses, garage.hornTunes) : std::string();
                    if (record && !invalid.empty()) {
                        m.Refuse(invalid);
                    } else if (record) {
                        m.SetButtons(true, true);
                        m.serverData = std::move(record.record);
                        if (m.serverDataLabel) m.serverDataLabel->text = GetDataDetail(*m.serverData);
                    } else {
                        Log::Warning("Retrieve Data: the reply is not a stored record");
                        m.serverData.reset();
                        m.SetButtons(true, false);
                        Show(m.serverDataLabel, "The cloud copy cannot be read", "Data cloud tidak dapat dibaca");
                    }
                }
            } else {
                Log::Info(r.error);
                if (IsNoInternet(r)) {
                    Log::Info("Masuk");
                    m.ShowNotice("Internet connection is needed", "Membutuhkan koneksi internet");
                }
                m.SetButtons(false, false);
            }
            Log::Info("Retrieve Data");
        });
}

// The copy is checked again against freshly loaded garage counts, just before it replaces the live
// record. SaveLoad::Save takes no argument, so the copy has to be put into SaveLoad::data first
// and the previous record kept aside for a failed write.
void CloudDataManager::PopulateServerData() {
    if (!serverData) return;
    const GarageCounts garage = GarageCounts::Load();
    if (const std::string invalid = CheckRecord(*serverData, garage.buses, garage.hornTunes); !invalid.empty()) {
        Refuse(invalid);
        return;
    }
    // A copy that cannot be written would be lost on the next start: the record on this
    // device stays the live one (the next change would otherwise save the copy unasked),
    // and the screen says so.
    std::optional<GameData> local = SaveLoad::data;
    SaveLoad::data = *serverData;
    if (!SaveLoad::Save()) {
        if (local) *SaveLoad::data = std::move(*local);
        Log::Warning("Restore: the save file cannot be written");
        Show(serverDataLabel, "The copy could not be saved on this device", "Data tidak dapat disimpan di perangkat ini");
        return;
    }
    SaveLoad::Load();
    host::Runtime::Current().LoadScene(0);
}

void CloudDataManager::TestRequest() {
    Log::Info("Test");
    if (testURL.empty()) {
        Log::Info("Error no test address is set");
        return;
    }
    // The callback captures nothing of the screen, so it needs no check that the screen still
    // exists.
    host::Runtime::Current().http().Get(testURL, {}, [](const HttpReply& r) {
        Log::Info(r.Ok() ? r.text : "Error " + r.error);
    });
}

void CloudDataManager::Update() {
    const host::Input& input = host::Runtime::Current().input;
    if (host::InputField::AnyFocused()) return;  // typed letters are not shortcuts
    if (input.GetKeyDown("S")) Upload();
    if (input.GetKeyDown("E")) TestRequest();
}
