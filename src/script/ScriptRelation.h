// The comparison operators of the source: one table serves the comparison keywords, the header
// jumps and the conditional blocks.
#pragma once

enum Relation {
    kRelationEqual = 0,
    kRelationNotEqual = 1,
    kRelationLess = 2,
    kRelationGreater = 3,
    kRelationLessOrEqual = 4,
    kRelationGreaterOrEqual = 5,
};

// The relation of an operator token, or -1 when it is none; the single "=" counts only where
// `singleEqualsAllowed` (the header form of "if" knows only "==").
int FindRelation(const char* token, bool singleEqualsAllowed);
// The relation that holds exactly when `relation` does not.
int NegatedRelation(int relation);
