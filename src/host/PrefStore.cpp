/*
 * Holds typed preference values in a map and mirrors the whole map to a JSON file. The constructor
 * loads the file once; after that each effective change edits the map and goes through Save, which
 * either rewrites the file or, inside a transaction, only marks it dirty until Commit. Reads go
 * through Find, which remembers recent results as pointers into the map, so Forget has to run
 * before the map is changed. Two flags steer saving: one records that the last write failed, so
 * the next change retries; the other blocks writing for good.
 */
#include "host/PrefStore.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <system_error>

#include "host/Files.h"
#include "host/Log.h"

namespace host {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// A preferences file is a few kilobytes; anything far larger is not one of ours.
constexpr uintmax_t kMaxFileBytes = uintmax_t{64} << 20;

// JSON has no literal for NaN or infinity, so such a float becomes a one-key object. A plain
// string would come back from Load as a string value.
json NonFiniteFloat(float value) {
    const char* text = std::isnan(value) ? "nan" : value > 0 ? "inf" : "-inf";
    return json::object({{"float", text}});
}

// Accepts only the exact shape NonFiniteFloat writes; out is set only when the result is true.
bool ReadNonFiniteFloat(const json& j, float& out) {
    if (!j.is_object() || j.size() != 1 || !j.contains("float") || !j["float"].is_string()) return false;
    const std::string& text = j["float"].get_ref<const std::string&>();
    if (text == "nan") out = std::numeric_limits<float>::quiet_NaN();
    else if (text == "inf") out = std::numeric_limits<float>::infinity();
    else if (text == "-inf") out = -std::numeric_limits<float>::infinity();
    else return false;
    return true;
}

// Compares bits because == calls NaN different from itself, which would cause a write at every
// repeated set, and calls 0.0 and -0.0 equal, which would lose a change of sign.
bool SameFloat(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

// file_ is built from dir_, so dir_ must stay declared first in the class.
PrefStore::PrefStore(fs::path configDir) : dir_(std::move(configDir)), file_(dir_ / kFileName) { Load(); }

fs::path PrefStore::DefaultConfigDir() { return UserBaseDir("XDG_CONFIG_HOME", ".config") / "parapap"; }

void PrefStore::Load() {
    Forget();
    RemoveStaleTempFiles(dir_, kFileName);
    std::error_code ec;
    // The link itself is examined, not its target: a dangling link counts as present and goes on
    // to the read below.
    const fs::file_status status = fs::symlink_status(file_, ec);
    if (!fs::exists(status)) return;  // first run: nothing stored yet

    std::string error;
    const std::optional<std::vector<uint8_t>> bytes = ReadFileBytes(file_, &error, kMaxFileBytes);
    if (!bytes) {
        MoveAside(error, false);
        return;
    }
    // With exceptions turned off, a syntax error yields a discarded value instead of a throw.
    const json root = json::parse(bytes->begin(), bytes->end(), nullptr, false);
    if (root.is_discarded()) {
        MoveAside("not valid JSON", false);
        return;
    }
    if (!root.is_object()) {
        MoveAside("not a JSON object", false);
        return;
    }

    // Counts entries that fit no stored type: booleans, nulls, arrays, other objects and numbers
    // out of range. 2147483648, one above the largest int, is dropped rather than wrapped.
    size_t dropped = 0;
    for (auto it = root.begin(); it != root.end(); ++it) {
        const json& v = it.value();
        if (v.is_number_integer()) {
            // Unsigned values come back as number_unsigned; both must fit an int.
            if (v.is_number_unsigned() ? v.get<uint64_t>() <= uint64_t(std::numeric_limits<int>::max())
                                       : v.get<int64_t>() >= std::numeric_limits<int>::min() &&
                                             v.get<int64_t>() <= std::numeric_limits<int>::max()) {
                values_[it.key()] = static_cast<int>(v.get<int64_t>());
                continue;
            }
        } else if (v.is_number_float()) {
            const double d = v.get<double>();
            // A double such as 1e39 is finite but beyond float range, and converting it would be
            // undefined.
            if (std::isfinite(d) && std::fabs(d) <= double(FLT_MAX)) {
                values_[it.key()] = static_cast<float>(d);
                continue;
            }
        } else if (v.is_string()) {
            values_[it.key()] = v.get<std::string>();
            continue;
        } else if (float f; ReadNonFiniteFloat(v, f)) {
            values_[it.key()] = f;
            continue;
        }
        ++dropped;
    }
    // The order matters: MoveAside gets the old file out of the way before Save writes a new one.
    // If the move fails, writeBlocked_ is set and Save leaves the file alone.
    if (dropped > 0) {
        MoveAside(std::to_string(dropped) + " unusable value" + (dropped == 1 ? "" : "s"), true);
        Save();  // the readable values go back into a clean file at once
    }
}

// Handles a file that cannot be used in full. keepLoaded is true when Load has already collected
// good entries, which then survive in memory whether or not the move works.
void PrefStore::MoveAside(const std::string& reason, bool keepLoaded) {
    std::string moveError;
    // The host:: is needed, since the bare name would find this member function instead.
    const fs::path aside = host::MoveAside(file_, &moveError);
    if (aside.empty()) {
        // Nothing clears this again, so the block lasts as long as the store.
        writeBlocked_ = true;
        Forget();
        if (!keepLoaded) values_.clear();
        Log::Warning("preferences file '" + file_.string() + "' is damaged (" + reason +
                     ") and could not be moved aside (" + moveError +
                     "); using defaults, and changes will not be saved this session");
        return;
    }
    Forget();
    if (!keepLoaded) values_.clear();
    Log::Warning("preferences file '" + file_.string() + "' is damaged (" + reason + "); moved it to '" +
                 aside.string() + "' and " +
                 (keepLoaded ? "kept " + std::to_string(values_.size()) + " readable values" : "using defaults"));
}

int PrefStore::GetInt(const std::string& key, int def) const {
    const Value* found = Find(key);
    // get_if gives null for another type, so a missing key and a key of the wrong type both end in
    // def, with no conversion.
    const int* v = found ? std::get_if<int>(found) : nullptr;
    return v ? *v : def;
}

float PrefStore::GetFloat(const std::string& key, float def) const {
    const Value* found = Find(key);
    const float* v = found ? std::get_if<float>(found) : nullptr;
    return v ? *v : def;
}

std::string PrefStore::GetString(const std::string& key, const std::string& def) const {
    const Value* found = Find(key);
    const std::string* v = found ? std::get_if<std::string>(found) : nullptr;
    return v ? *v : def;
}

// Returns a pointer into values_, or null for an absent key; it must not be kept across a change.
// Absence is remembered too, which is why even adding a key has to call Forget first. Const reads
// also write recent_, so reads from several threads need a lock outside.
const PrefStore::Value* PrefStore::Find(const std::string& key) const {
    for (const Recent& r : recent_)
        if (r.valid && r.key == key) return r.value;
    const auto it = values_.find(key);
    // Slots are reused in turn: the fifth miss overwrites the first slot.
    Recent& r = recent_[nextRecent_++ % std::size(recent_)];
    r.key = key;
    r.value = it == values_.end() ? nullptr : &it->second;
    r.valid = true;
    return r.value;
}

void PrefStore::SetInt(const std::string& key, int value) { Set(key, value); }
void PrefStore::SetFloat(const std::string& key, float value) { Set(key, value); }
void PrefStore::SetString(const std::string& key, const std::string& value) { Set(key, value); }

// True for a value of any type, even where a getter of another type would return its default.
bool PrefStore::HasKey(const std::string& key) const { return Find(key) != nullptr; }

void PrefStore::Set(const std::string& key, Value value) {
    Forget();
    auto it = values_.find(key);
    if (it != values_.end()) {
        // The type is compared first, as std::get would throw on a different one. Int 5 replaced
        // by float 5.0 therefore counts as a change.
        const bool same = it->second.index() == value.index() &&
                          (std::holds_alternative<float>(value)
                               ? SameFloat(std::get<float>(it->second), std::get<float>(value))
                               : it->second == value);
        // An unchanged value needs no write, unless the last write failed.
        if (same && !writeFailing_) return;
        it->second = std::move(value);
    } else {
        values_.emplace(key, std::move(value));
    }
    Save();
}

void PrefStore::DeleteKey(const std::string& key) {
    Forget();
    const auto it = values_.find(key);
    // Deleting an absent key still saves after a failed write, which gives the pending values
    // another try.
    if (it == values_.end() && !writeFailing_) return;
    if (it != values_.end()) values_.erase(it);
    Save();
}

void PrefStore::DeleteAll() {
    // An empty store with no file needs no write. If a file exists it is rewritten as an empty
    // object, not removed.
    if (values_.empty() && !writeFailing_) {
        std::error_code ec;
        if (!fs::exists(file_, ec)) return;
    }
    Forget();
    values_.clear();
    Save();
}

// Copies the whole map, so that a failed Commit can put it back.
PrefStore::Transaction::Transaction(PrefStore& store) : store_(store), before_(store.values_) {
    store_.inTransaction_ = true;  // (not nested: the store has one at a time)
    store_.transactionDirty_ = false;
}

bool PrefStore::Transaction::Commit() {
    // Later calls repeat the first result, so the destructor does nothing after an explicit
    // Commit.
    if (!open_) return committed_;
    open_ = false;
    // Must be cleared before Save, which would otherwise only mark the transaction dirty again.
    store_.inTransaction_ = false;
    committed_ = true;
    if (!store_.transactionDirty_) return true;
    store_.transactionDirty_ = false;
    store_.Save();
    // Save returns nothing; this flag carries its outcome.
    if (store_.writeFailing_) {
        // Replacing the map frees its old entries, so remembered pointers have to go first.
        store_.Forget();
        store_.values_ = std::move(before_);
        committed_ = false;
    }
    return committed_;
}

void PrefStore::Save() {
    if (inTransaction_) {
        transactionDirty_ = true;
        return;
    }
    std::string error;
    bool ok = false;
    if (writeBlocked_) {
        error = "the damaged preferences file is still in the way";
    } else {
        json root = json::object();
        for (const auto& [key, value] : values_) {
            if (const int* i = std::get_if<int>(&value)) {
                root[key] = *i;
            } else if (const float* f = std::get_if<float>(&value)) {
                // Widening to double is exact, and a float keeps its fraction in the text: 2.0f is
                // written as 2.0, since a bare 2 would load as an int.
                root[key] = std::isfinite(*f) ? json(double(*f)) : NonFiniteFloat(*f);
            } else {
                root[key] = std::get<std::string>(value);
            }
        }
        // The default error handler would throw on a string that is not valid UTF-8.
        const std::string text = root.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
        std::error_code ec;
        fs::create_directories(dir_, ec);
        // The return value of create_directories is false for an existing directory too, so only
        // ec tells of failure.
        if (ec) {
            error = "cannot create config directory '" + dir_.string() + "': " + ec.message();
        } else {
            ok = WriteFileAtomic(file_, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
                                 &error);
        }
    }
    if (ok) {
        if (writeFailing_) Log::Info("preferences saved again to '" + file_.string() + "'");
        writeFailing_ = false;
        return;
    }
    // writeFailing_ still holds the previous outcome here, so a run of failures logs one warning
    // and the first success after it logs one recovery.
    if (!writeFailing_)
        Log::Warning("cannot save preferences: " + error + "; changes are kept in memory for this session");
    writeFailing_ = true;
}

}  // namespace host
