// The compiler's index of the texts stored so far: finds the first equal text in constant
// time, so that compiling stays linear in the number of texts.
#pragma once
#include <cstdint>
#include <string_view>
#include <unordered_map>

class TextIndex {
public:
    // Brings the index up to the table texts[0 .. count): texts added since are indexed, a
    // table that shrank (freed, or read from an image) is indexed anew.
    void Sync(char* const* texts, int32_t count) {
        if (count < indexed_) Clear();
        if (first_.bucket_count() < kFirstBuckets) first_.reserve(kFirstBuckets);
        for (; indexed_ < count; ++indexed_) {
            if (texts[indexed_] != nullptr) first_.emplace(std::string_view(texts[indexed_]), indexed_);
        }
    }
    // The first index of a text equal to `text`, or -1.
    int32_t Find(std::string_view text) const {
        auto it = first_.find(text);
        return it != first_.end() ? it->second : -1;
    }
    void Clear() {
        first_.clear();
        indexed_ = 0;
    }

private:
    // Room for a short scenario's texts; a longer one grows the table (amortised, so the
    // compile stays linear) instead of every compile zeroing room for the longest.
    static constexpr size_t kFirstBuckets = 1 << 10;
    std::unordered_map<std::string_view, int32_t> first_;
    int32_t indexed_ = 0;
};
