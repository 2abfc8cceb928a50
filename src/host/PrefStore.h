#pragma once
// The persistent key-value preference store: ints, floats and strings by key.
//
// Each key holds one value of one type. A read with a different type than the key was
// last set with returns the caller's default, as on the platform store the game was
// designed on: after SetInt("Coins", 5), GetFloat("Coins", 1.5f) is 1.5 and
// GetString("Coins", "") is "". Setting a key with another type replaces the value and
// its type.
//
// The values live in memory (reads cost a map lookup) and are kept in one JSON file,
// `prefs.json` in the config directory, which is replaced atomically at every change
// (temporary file, flush, rename), so a crash never leaves it half-written. The file is
// one object: ints as JSON integers, floats as JSON numbers with a fraction or exponent
// (written so they read back bit for bit; NaN and infinities as {"float": "nan"},
// {"float": "inf"}, {"float": "-inf"}), strings as JSON strings (UTF-8; invalid byte
// sequences are written as U+FFFD).
//
// Failures never stop the game: an unreadable or damaged file (or a FIFO, a device or a
// directory in its place) is moved aside as `prefs.json.damaged-<time>` (MoveAside of
// host/Files.h) with a log line and the store starts from defaults (entries of a readable
// file that cannot be used are dropped the same way, keeping the good ones); when the file
// cannot be written the change stays in memory, one log line says
// so, and every later change tries again.
#include <filesystem>
#include <iterator>
#include <map>
#include <string>
#include <variant>

namespace host {

class PrefStore {
public:
    // Loads `configDir`/prefs.json if present. The directory is created on the first write.
    explicit PrefStore(std::filesystem::path configDir);
    PrefStore(const PrefStore&) = delete;  // (its recent reads point into its own values)
    PrefStore& operator=(const PrefStore&) = delete;

    // $XDG_CONFIG_HOME/parapap, or $HOME/.config/parapap.
    static std::filesystem::path DefaultConfigDir();
    static constexpr const char* kFileName = "prefs.json";

    int GetInt(const std::string& key, int def) const;
    float GetFloat(const std::string& key, float def) const;
    std::string GetString(const std::string& key, const std::string& def) const;

    void SetInt(const std::string& key, int value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, const std::string& value);

    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();

    // All or nothing: the changes made while a Transaction lives reach the file in one
    // atomic write when it ends (Commit or the destructor). When that write fails they are
    // undone in memory as well, so the store holds all of them or none of them.
    class Transaction {
    public:
        explicit Transaction(PrefStore& store);
        ~Transaction() { Commit(); }
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        // Ends the transaction; true when its changes are in the file (or there were none).
        bool Commit();

    private:
        PrefStore& store_;
        std::map<std::string, std::variant<int, float, std::string>, std::less<>> before_;
        bool open_ = true;
        bool committed_ = false;
    };

    const std::filesystem::path& File() const { return file_; }
    // True while the last write failed (the values are then only in memory).
    bool WriteFailing() const { return writeFailing_; }

private:
    using Value = std::variant<int, float, std::string>;

    void Load();
    void MoveAside(const std::string& reason, bool keepLoaded);
    void Set(const std::string& key, Value value);
    void Save();

    std::filesystem::path dir_;
    std::filesystem::path file_;
    std::map<std::string, Value, std::less<>> values_;
    // The last few keys read and what they hold (null: absent): the game reads a handful of
    // keys every frame. Forgotten at every change of values_.
    struct Recent {
        std::string key;
        const Value* value = nullptr;
        bool valid = false;
    };
    const Value* Find(const std::string& key) const;
    void Forget() const {
        for (Recent& r : recent_) r.valid = false;
    }
    mutable Recent recent_[4];
    mutable unsigned nextRecent_ = 0;
    bool writeFailing_ = false;
    bool inTransaction_ = false;
    bool transactionDirty_ = false;  // a change waits for the end of the transaction
    // Set when a damaged file could not be moved aside: writing would destroy it, so the
    // store keeps its changes in memory only.
    bool writeBlocked_ = false;
};

}  // namespace host
