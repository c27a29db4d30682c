// Readable names for short operand texts (a flag or string-flag reference), filled by the
// scenario and define compilers and by the alias command; names compare ignoring case and the
// first entry of a name wins.
#pragma once
#include <cstddef>
#include <cstdint>

struct AliasEntry {
    char name[40];  // NUL-terminated, at most 39 bytes
    char value[10]; // NUL-terminated, at most 9 bytes
};
static_assert(sizeof(AliasEntry) == 50, "alias entry is a 40-byte name and a 10-byte value");
static_assert(offsetof(AliasEntry, value) == 40, "value follows the name");

class AliasTable {
public:
    static constexpr int32_t kCapacity = 200;

    enum AddResult { kAdded = 1, kTableFull = 0, kRefused = -1 };

    AliasTable() { Clear(); }
    virtual ~AliasTable() = default;

    void Clear();
    // Appends an entry. A full table, an empty name, or a name or value longer than its field
    // changes nothing: a cut name or value could name another flag without a word.
    AddResult Add(const char* name, const char* value);
    // The value of the first entry named `word` ignoring case, else `word` itself.
    const char* Resolve(const char* word) const;

    int32_t Count() const { return count_; }
    const AliasEntry& Entry(int32_t index) const { return entries_[index]; }

private:
    AliasEntry entries_[kCapacity];
    int32_t count_ = 0;
};
