/*
 * Turns operator tokens into relation numbers by scanning a table, and finds the opposite of a
 * relation by indexing a second one; unknown input gives -1 in both.
 */
#include "script/ScriptRelation.h"

#include <cstring>

namespace {

struct RelationWord {
    const char* text;
    int relation;
    bool singleEquals;
};

const RelationWord kRelationWords[] = {
    {"=", kRelationEqual, true},
    {"==", kRelationEqual, false},
    {"!=", kRelationNotEqual, false},
    {"<", kRelationLess, false},
    {">", kRelationGreater, false},
    {"<=", kRelationLessOrEqual, false},
    {">=", kRelationGreaterOrEqual, false},
};

// Indexed by the Relation value, so its order must follow the enum: entry 2, less, holds
// greater-or-equal.
const int kNegated[] = {
    kRelationNotEqual, kRelationEqual, kRelationGreaterOrEqual,
    kRelationLessOrEqual, kRelationGreater, kRelationLess,
};

}  // namespace

int FindRelation(const char* token, bool singleEqualsAllowed) {
    for (const RelationWord& word : kRelationWords) {
        if (std::strcmp(word.text, token) != 0) continue;
        if (word.singleEquals && !singleEqualsAllowed) return -1;
        return word.relation;
    }
    return -1;
}

int NegatedRelation(int relation) { return relation >= 0 && relation < 6 ? kNegated[relation] : -1; }
