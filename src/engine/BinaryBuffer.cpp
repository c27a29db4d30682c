/*
 * Moves numbers, strings and raw bytes between the caller and the memory of the stream, at its
 * current position. Integers pass through Put and Get, which split and join them with shifts, so
 * the stored byte order does not depend on the host; floating-point values are first copied bit
 * for bit into an integer of the same size. PutBytes and GetBytes do the clipping and advance the
 * position for them. No type or width is stored, so reads must repeat the order and widths of the
 * writes.
 */
#include "engine/BinaryBuffer.h"

#include <cstring>

// The width may be at most 8, the size of the local array. 0x1234 with width 2 is stored as 34 12.
void BinaryBuffer::Put(uint64_t value, uint32_t width) {
    uint8_t bytes[8];
    for (uint32_t i = 0; i < width; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    PutBytes(bytes, width);
}

uint64_t BinaryBuffer::Get(uint32_t width) {
    uint8_t bytes[8] = {};
    GetBytes(bytes, width);
    uint64_t value = 0;
    for (uint32_t i = 0; i < width; ++i) value |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    return value;
}

// A short write raises no error; only the position shows it, which is how PutString gets its
// result. memmove allows a source inside this same buffer.
void BinaryBuffer::PutBytes(const void* source, uint32_t length) {
    if (source == nullptr || GetData() == nullptr) return;
    uint32_t fits = length < Remaining() ? length : Remaining();
    if (fits > 0) std::memmove(GetData() + Tell(), source, fits);
    SetTell(Tell() + fits);
}

int32_t BinaryBuffer::PutString(const char* text) {
    if (text == nullptr) text = "";
    uint32_t length = static_cast<uint32_t>(std::strlen(text)) + 1;
    uint32_t before = Tell();
    PutBytes(text, length);
    return static_cast<int32_t>(Tell() - before);
}

void BinaryBuffer::PutDouble(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    Put(bits, 8);
}

void BinaryBuffer::PutFloat(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    Put(bits, 4);
}

void BinaryBuffer::PutInt32(int32_t value) { Put(static_cast<uint32_t>(value), 4); }
void BinaryBuffer::PutUInt32(uint32_t value) { Put(value, 4); }
void BinaryBuffer::PutInt16(int16_t value) { Put(static_cast<uint16_t>(value), 2); }
void BinaryBuffer::PutUInt16(uint16_t value) { Put(value, 2); }
void BinaryBuffer::PutInt8(int8_t value) { Put(static_cast<uint8_t>(value), 1); }
void BinaryBuffer::PutUInt8(uint8_t value) { Put(value, 1); }

int8_t BinaryBuffer::GetInt8() { return static_cast<int8_t>(Get(1)); }
uint8_t BinaryBuffer::GetUInt8() { return static_cast<uint8_t>(Get(1)); }
// The narrowing cast restores the sign: the bytes FF FF come from Get as 65535 and leave here as
// -1.
int16_t BinaryBuffer::GetInt16() { return static_cast<int16_t>(Get(2)); }
uint16_t BinaryBuffer::GetUInt16() { return static_cast<uint16_t>(Get(2)); }
int32_t BinaryBuffer::GetInt32() { return static_cast<int32_t>(Get(4)); }
uint32_t BinaryBuffer::GetUInt32() { return static_cast<uint32_t>(Get(4)); }

float BinaryBuffer::GetFloat() {
    uint32_t bits = static_cast<uint32_t>(Get(4));
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

double BinaryBuffer::GetDouble() {
    uint64_t bits = Get(8);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void BinaryBuffer::GetString(char* destination, uint32_t maximum) {
    if (destination == nullptr) return;
    uint32_t copied = 0;
    const uint8_t* data = GetData();
    uint32_t available = data != nullptr ? Remaining() : 0;
    // The limits are tested before the byte is read, so an unterminated string ends at the end of
    // the data.
    while (copied < maximum && copied < available && data[Tell() + copied] != 0) {
        destination[copied] = static_cast<char>(data[Tell() + copied]);
        ++copied;
    }
    destination[copied] = 0;
    SetTell(Tell() + copied + 1);
}

void BinaryBuffer::GetBytes(void* destination, uint32_t length) {
    if (destination == nullptr) return;
    uint32_t available = GetData() != nullptr ? Remaining() : 0;
    uint32_t fits = length < available ? length : available;
    if (fits > 0) std::memmove(destination, GetData() + Tell(), fits);
    // Past the end of the data: zeros, never bytes from outside the buffer.
    if (fits < length) std::memset(static_cast<uint8_t*>(destination) + fits, 0, length - fits);
    SetTell(Tell() + fits);
}
