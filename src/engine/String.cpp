/*
 * Keeps a zero-terminated byte string in a heap buffer that it owns, with its length and capacity
 * beside it. Assign and Append enlarge the buffer through Grow, which rounds the size up to a step
 * and leaves the allocation to Reserve. A failed allocation leaves a null buffer with zero length
 * and capacity, so methods test data_ before touching the text. Truncate and KeepRight adjust
 * their cut so as not to split a two-byte character.
 */
#include "engine/String.h"

#include <cstring>
#include <new>

namespace {
// Both sizes are shared by all strings; changing them affects later allocations, not existing
// buffers.
int32_t g_initialCapacity = 16;
int32_t g_growStep = 16;

int32_t TextLength(const char* text) { return static_cast<int32_t>(std::strlen(text)); }

unsigned char FoldAscii(unsigned char c) { return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c; }
}  // namespace

// Null sorts before any text and equals only null. Bytes compare as unsigned after folding to
// upper case, so "a" counts as 65 and sorts before "_" (95).
int CompareTextNoCase(const char* a, const char* b) {
    if (a == nullptr || b == nullptr) return a == b ? 0 : (a == nullptr ? -1 : 1);
    const unsigned char* p = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* q = reinterpret_cast<const unsigned char*>(b);
    for (;;) {
        unsigned char c = *p;
        unsigned char d = *q;
        // The tests for a following zero keep a lone lead byte at the end of a text from pulling
        // the pointer past the terminator.
        if (IsLeadByte(c) && p[1] != 0 && IsLeadByte(d) && q[1] != 0) {
            // A two-byte character is compared whole; its trail byte is never folded.
            if (c != d) return c < d ? -1 : 1;
            if (p[1] != q[1]) return p[1] < q[1] ? -1 : 1;
            p += 2;
            q += 2;
            continue;
        }
        unsigned char fc = FoldAscii(c);
        unsigned char fd = FoldAscii(d);
        if (fc != fd) return fc < fd ? -1 : 1;
        if (c == 0) return 0;
        ++p;
        ++q;
    }
}

int32_t String::InitialCapacity() { return g_initialCapacity; }
int32_t String::GrowStep() { return g_growStep; }

String::String() {
    data_ = new (std::nothrow) char[static_cast<size_t>(g_initialCapacity)];
    if (data_ != nullptr) {
        data_[0] = 0;
        capacity_ = g_initialCapacity;
    }
}

// This capacity includes the terminator, so 8 leaves room for 7 bytes. The constructor from text
// adds the extra byte itself.
String::String(int32_t capacity) {
    if (capacity > 0) {
        Reserve(capacity);
    } else {
        Grow(0);
    }
    if (data_ != nullptr) data_[0] = 0;
}

String::String(const char* text, int32_t capacity) {
    if (text == nullptr) return;
    int32_t len = TextLength(text);
    if (capacity > 0) {
        Reserve((capacity > len ? capacity : len) + 1);
    } else {
        Grow(len + 1);
    }
    if (data_ == nullptr) return;
    std::memcpy(data_, text, static_cast<size_t>(len) + 1);
    length_ = len;
}

String::~String() { delete[] data_; }

int String::IsTrailByte(int32_t pos) const {
    if (pos <= 0 || pos >= capacity_ || data_ == nullptr) return 0;
    if (!IsLeadByte(static_cast<unsigned char>(data_[pos - 1]))) return 0;
    if (pos == 1) return 1;
    // If the byte two back is a lead byte too, those two are taken as one character, and the byte
    // at pos starts a new one.
    return IsLeadByte(static_cast<unsigned char>(data_[pos - 2])) ? 0 : 1;
}

char String::CharAt(int32_t pos) const {
    if (data_ == nullptr || pos < 0 || pos >= length_) return 0;
    return data_[pos];
}

// Compares single bytes, so a hit may be the second half of a two-byte character.
int32_t String::FindChar(char byte, int32_t start) const {
    if (start < 0 || start >= capacity_ || data_ == nullptr) return -1;
    for (int32_t p = start; p < length_; ++p) {
        if (data_[p] == byte) return p;
    }
    return -1;
}

int32_t String::Find(const char* text, int32_t start) const {
    if (text == nullptr || start < 0 || start >= capacity_ || data_ == nullptr || start >= length_) return -1;
    int32_t n = TextLength(text);
    if (n == 0) return -1;
    for (int32_t p = start; p + n <= length_; ++p) {
        if (std::memcmp(data_ + p, text, static_cast<size_t>(n)) == 0) return p;
    }
    return -1;
}

int32_t String::FindString(const String& other, int32_t start) const { return Find(other.CStr(), start); }

// Null stands for an empty text on either side here, unlike in CompareTextNoCase.
int String::CompareNoCase(const char* text) const { return CompareTextNoCase(data_ ? data_ : "", text ? text : ""); }

int String::CompareNoCaseString(const String& other) const { return CompareNoCase(other.CStr()); }

void String::FillChar(char byte) {
    // Every byte of the text; the length stays.
    if (data_ == nullptr) return;
    std::memset(data_, static_cast<unsigned char>(byte), static_cast<size_t>(length_));
}

void String::Truncate(int32_t pos) {
    if (data_ == nullptr || pos < 0 || pos >= length_) return;
    // With a two-byte character at offsets 2 and 3, Truncate(3) cuts at 2 and drops it whole.
    int32_t cut = IsTrailByte(pos) ? pos - 1 : pos;
    data_[cut] = 0;
    length_ = cut;
}

void String::KeepRight(int32_t n) {
    if (data_ == nullptr || n < 0 || n >= length_) return;
    int32_t start = length_ - n;
    // Starting on a trail byte would keep half a character, so the result may be one byte shorter
    // than n.
    if (IsTrailByte(start)) ++start;
    int32_t remain = length_ - start;
    std::memmove(data_, data_ + start, static_cast<size_t>(remain) + 1);
    length_ = remain;
}

void String::Mid(int32_t start, int32_t count) {
    if (data_ == nullptr || count <= 0) return;
    // The part before the text uses up count: Mid(-2, 5) keeps the first 3 bytes.
    if (start < 0) {
        count += start;
        if (count <= 0) return;
        start = 0;
    }
    if (start + count >= length_) {
        KeepRight(length_ - start);
    } else {
        // Cutting the end first turns the wanted part into the tail: Mid(1, 3) on "abcdef" goes
        // through "abcd" to "bcd".
        Truncate(start + count);
        KeepRight(count);
    }
}

void String::Grow(int32_t n) {
    // Floor division, so that 0..15 give 16, 16..31 give 32 and so on: the smallest step
    // that is greater than n.
    int32_t over = n - g_initialCapacity;
    // Integer division rounds toward zero, so negative values need their own branch. With both
    // sizes at 16, n = 4 gives -1 step and 16 bytes; plain division would give 0 steps and 32.
    int32_t steps = over >= 0 ? over / g_growStep : -((-over + g_growStep - 1) / g_growStep);
    Reserve(g_initialCapacity + g_growStep * (steps + 1));
}

// Sets the capacity to exactly n, which may also shrink the buffer, but never below the text and
// its terminator.
void String::Reserve(int32_t n) {
    if (data_ != nullptr && n <= length_) n = length_ + 1;
    if (n == capacity_) return;
    if (n <= 0) return;
    char* fresh = new (std::nothrow) char[static_cast<size_t>(n)];
    if (fresh == nullptr) {
        // The old text is given up as well. Append then does nothing, while Assign can start again
        // because a capacity of 0 sends it to Grow.
        delete[] data_;
        data_ = nullptr;
        capacity_ = 0;
        length_ = 0;
        return;
    }
    if (data_ != nullptr) {
        std::memcpy(fresh, data_, static_cast<size_t>(length_) + 1);
        delete[] data_;
    } else {
        fresh[0] = 0;
        length_ = 0;
    }
    data_ = fresh;
    capacity_ = n;
}

void String::SetInitialCapacity(int32_t n) {
    if (n > 0) g_initialCapacity = n;
}

void String::SetGrowStep(int32_t n) {
    // Grow divides by this value, so zero and negative steps are ignored.
    if (n > 0) g_growStep = n;
}

void String::Assign(const char* text) {
    if (text == nullptr) return;
    int32_t len = TextLength(text);
    if (len >= capacity_) Grow(len + 1);
    if (data_ == nullptr) return;
    // A text inside this buffer is shorter than the capacity, so it is never freed by Grow first,
    // and memmove copes with the overlap.
    std::memmove(data_, text, static_cast<size_t>(len) + 1);
    length_ = len;
}

void String::AssignString(const String& other) {
    if (other.CStr() == nullptr || &other == this) return;
    Assign(other.CStr());
}

void String::Append(const char* text) {
    if (text == nullptr || data_ == nullptr) return;
    int32_t len = TextLength(text);
    int32_t total = length_ + len;
    if (total >= capacity_) {
        // The text may live inside this buffer: copy it out before growing.
        if (text >= data_ && text < data_ + capacity_) {
            String copy(text);
            Append(copy.CStr());
            return;
        }
        Grow(total + 1);
        if (data_ == nullptr) return;
    }
    // With enough room the text may still overlap its destination, as when a string is appended to
    // itself, so memcpy would not do.
    std::memmove(data_ + length_, text, static_cast<size_t>(len) + 1);
    length_ = total;
}

void String::AppendString(const String& other) { Append(other.CStr()); }

