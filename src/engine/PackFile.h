// The .pck pack archive: a directory of named entries followed by their bytes. Reading keeps
// the directory in memory and opens the archive only around each entry read; building adds
// entries from files or memory, writes the directory and then appends one entry per call, so
// that a caller can show progress.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/MemoryFile.h"
#include "engine/NamedFile.h"

// One directory record as stored (little-endian).
struct PackEntry {
    uint32_t key;     // chosen by the builder, 0 when none was given
    uint32_t offset;  // of the entry's first byte from the start of the file
    uint32_t size;
};
static_assert(sizeof(PackEntry) == 12, "stored whole");
static_assert(offsetof(PackEntry, offset) == 4 && offsetof(PackEntry, size) == 8, "stored whole");

constexpr uint32_t kPackNameMax = 259;
constexpr int32_t kPackGrowth = 100;

enum PackBuildState : int32_t { kPackBuildNone = 0, kPackBuildAdding = 1, kPackBuildWriting = 2 };

class PackFile : public NamedFile {
public:
    PackFile() = default;
    ~PackFile() override;

    virtual void FreeDirectory();
    // Zeroed tables for `count` entries (2 for 0); the builder state becomes none.
    virtual StatusCode AllocEntries(int32_t count);
    virtual StatusCode GrowEntries(int32_t more);
    virtual StatusCode WriteHeader();
    // Reads count, records and names, and checks them against the file's size: a directory
    // cut short, a name longer than 259 bytes or an entry past the end of the file gives 4.
    virtual StatusCode ReadDirectory();
    virtual StatusCode CheckRoom();
    virtual StatusCode AddEntry(const char* name, uint32_t key, uint32_t size);
    virtual StatusCode ReadEntry(int32_t index, void* buffer);
    // Index of the first entry of that name (ignoring case) or key, else -1.
    virtual int32_t FindByName(const char* name) const;
    virtual int32_t FindByKey(uint32_t key) const;
    virtual StatusCode Reset();

    virtual StatusCode BeginBuild(int32_t count);
    virtual StatusCode AddMemory(const char* name, const MemoryFile* stream, uint32_t key);
    virtual StatusCode AddMemory(const char* name, const MemoryFile* stream) { return AddMemory(name, stream, 0); }
    // The entry is named after the part of the path after its last backslash.
    virtual StatusCode AddFile(const char* path, uint32_t key);
    virtual StatusCode AddFile(const char* path) { return AddFile(path, 0); }
    virtual StatusCode WriteDirectory(const char* archivePath);
    virtual StatusCode WriteNextEntry(int32_t* number, int32_t* percent);
    virtual StatusCode BuildAll(const char* archivePath);

    virtual StatusCode Open(const char* archivePath);
    virtual StatusCode GetEntryByKey(uint32_t key, PackEntry* entry) const;
    virtual StatusCode GetEntryByName(const char* name, PackEntry* entry) const;
    virtual StatusCode ReadByKey(uint32_t key, MemoryFile* stream);
    virtual StatusCode ReadByKeyToBuffer(uint32_t key, void* buffer, uint32_t size);
    virtual StatusCode ReadByName(const char* name, MemoryFile* stream);
    virtual StatusCode ReadByNameToBuffer(const char* name, void* buffer, uint32_t size);
    virtual StatusCode WriteBlock(const void* buffer, int32_t offset, uint32_t length);
    virtual StatusCode ReadBlock(void* buffer, int32_t offset, uint32_t length);

    int32_t Count() const { return count_; }
    int32_t Capacity() const { return capacity_; }
    int32_t State() const { return state_; }
    const char* EntryName(int32_t index) const;
    const PackEntry* Entry(int32_t index) const;

private:
    StatusCode ReadFound(int32_t index, MemoryFile* stream);
    StatusCode CheckEntryFits(int32_t index);
    StatusCode AppendEntry(File* archive, int32_t index);

    int32_t state_ = kPackBuildNone;
    int32_t capacity_ = 0;
    int32_t count_ = 0;
    int32_t next_ = 0;
    MemoryFile** sources_ = nullptr;
    char** sourcePaths_ = nullptr;
    char** names_ = nullptr;
    PackEntry* entries_ = nullptr;
};
