// Typed little-endian reads and writes at the buffer position of a memory stream; the
// settings, save, compiled scenario and define files are built and parsed with it.
// Bounded: a put that does not fit stores what fits, a get past the end reads zeros, and the
// position never passes the end of the buffer.
#pragma once
#include "engine/MemoryFile.h"

class BinaryBuffer : public MemoryFile {
public:
    BinaryBuffer() = default;

    virtual void PutBytes(const void* source, uint32_t length);
    // The text with its terminator; returns the bytes stored (text length + 1 when it fits).
    virtual int32_t PutString(const char* text);
    virtual void PutDouble(double value);
    virtual void PutFloat(float value);
    virtual void PutInt32(int32_t value);
    virtual void PutUInt32(uint32_t value);
    virtual void PutInt16(int16_t value);
    virtual void PutUInt16(uint16_t value);
    virtual void PutInt8(int8_t value);
    virtual void PutUInt8(uint8_t value);

    virtual int8_t GetInt8();
    virtual uint8_t GetUInt8();
    virtual int16_t GetInt16();
    virtual uint16_t GetUInt16();
    virtual int32_t GetInt32();
    virtual uint32_t GetUInt32();
    virtual float GetFloat();
    virtual double GetDouble();
    // Copies up to the next 0 byte but at most `maximum` bytes, then a terminator (the
    // destination holds maximum + 1 bytes); advances by the bytes copied + 1, so that after a
    // longer stored string the position lands inside it.
    virtual void GetString(char* destination, uint32_t maximum);
    virtual void GetBytes(void* destination, uint32_t length);

private:
    void Put(uint64_t value, uint32_t width);
    uint64_t Get(uint32_t width);
};
