/*
 * Keeps name and value pairs in a fixed array in the order they were added, and looks words up by
 * scanning the filled part.
 */
#include "script/AliasTable.h"

#include <cstring>

#include "engine/String.h"

void AliasTable::Clear() {
    std::memset(entries_, 0, sizeof(entries_));
    count_ = 0;
}

AliasTable::AddResult AliasTable::Add(const char* name, const char* value) {
    if (count_ >= kCapacity) return kTableFull;
    if (!name) name = "";
    if (!value) value = "";
    if (!*name || std::strlen(name) >= sizeof(AliasEntry::name) || std::strlen(value) >= sizeof(AliasEntry::value))
        return kRefused;
    AliasEntry& entry = entries_[count_];
    std::strcpy(entry.name, name);
    std::strcpy(entry.value, value);
    ++count_;
    return kAdded;
}

// The result points into the table or is the caller's own pointer, so a found value lasts only
// until Clear.
const char* AliasTable::Resolve(const char* word) const {
    if (!word) return word;
    for (int32_t i = 0; i < count_; ++i) {
        if (CompareTextNoCase(entries_[i].name, word) == 0) return entries_[i].value;
    }
    return word;
}
