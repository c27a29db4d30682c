/*
 * Reads and builds an archive: a 4-byte count, one 12-byte record of key, offset and size per
 * entry, the zero-terminated names, then the entries' bytes back to back. Open loads the
 * directory, and the read methods find an index by name or key and fetch that entry from the file.
 * A build runs BeginBuild, AddMemory or AddFile, WriteDirectory, then WriteNextEntry until the
 * entries are done; state_ refuses calls out of that order. Four parallel tables share one index,
 * with count_ slots used out of capacity_.
 */
#include "engine/PackFile.h"

#include <cstring>
#include <new>

#include "engine/String.h"

namespace {

// Puts the value together byte by byte, lowest first, so the result depends on neither the host's
// byte order nor alignment. Each byte is widened before its shift, because a byte of 128 or more
// shifted by 24 would not fit an int.
uint32_t ReadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// The inverse of ReadU32: 0x01020304 is stored as 04 03 02 01.
void PutU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The new table is value-initialised, so slots beyond the copied ones are null or zero. On failure
// the old table is left as it was.
template <typename T>
bool Regrow(T*& table, int32_t used, int32_t capacity) {
    T* fresh = new (std::nothrow) T[static_cast<size_t>(capacity)]();
    if (fresh == nullptr) return false;
    for (int32_t i = 0; i < used && table != nullptr; ++i) fresh[i] = table[i];
    delete[] table;
    table = fresh;
    return true;
}

}  // namespace

PackFile::~PackFile() { Reset(); }

void PackFile::FreeDirectory() {
    // Walks the capacity and not the count, so a slot filled without count_ being raised is freed
    // too. Unfilled slots are null, and deleting null does nothing.
    for (int32_t i = 0; i < capacity_; ++i) {
        if (sources_ != nullptr) delete sources_[i];
        if (sourcePaths_ != nullptr) delete[] sourcePaths_[i];
        if (names_ != nullptr) delete[] names_[i];
    }
    delete[] sources_;
    delete[] sourcePaths_;
    delete[] names_;
    delete[] entries_;
    sources_ = nullptr;
    sourcePaths_ = nullptr;
    names_ = nullptr;
    entries_ = nullptr;
    capacity_ = 0;
    count_ = 0;
}

StatusCode PackFile::AllocEntries(int32_t count) {
    // Refused before anything is freed, so a bad count leaves the present directory in place.
    if (count <= 0) return kStatusBadArgument;
    FreeDirectory();
    state_ = kPackBuildNone;
    size_t n = static_cast<size_t>(count);
    sources_ = new (std::nothrow) MemoryFile*[n]();
    sourcePaths_ = new (std::nothrow) char*[n]();
    names_ = new (std::nothrow) char*[n]();
    entries_ = new (std::nothrow) PackEntry[n]();
    if (sources_ == nullptr || sourcePaths_ == nullptr || names_ == nullptr || entries_ == nullptr) {
        // capacity_ is still 0 here, so this frees just the tables that were made and visits no
        // slots.
        FreeDirectory();
        return kStatusNoMemory;
    }
    capacity_ = count;
    return kStatusOk;
}

StatusCode PackFile::GrowEntries(int32_t more) {
    if (more <= 0) return kStatusBadArgument;
    if (entries_ == nullptr) return kStatusNothingLoaded;
    if (capacity_ > INT32_MAX - more) return kStatusNoMemory;
    int32_t grown = capacity_ + more;
    // Each table is replaced only once its larger copy exists, so a failure keeps them all.
    MemoryFile** sources = sources_;
    char** paths = sourcePaths_;
    char** names = names_;
    PackEntry* entries = entries_;
    // With the members null, Regrow has nothing to copy or delete and simply allocates. The old
    // tables stay in the locals until all four larger ones exist.
    sources_ = nullptr;
    sourcePaths_ = nullptr;
    names_ = nullptr;
    entries_ = nullptr;
    bool ok = Regrow(sources_, 0, grown) && Regrow(sourcePaths_, 0, grown) && Regrow(names_, 0, grown) &&
              Regrow(entries_, 0, grown);
    if (!ok) {
        // Frees the new tables alone and puts the old ones back, so the entries added so far
        // survive.
        delete[] sources_;
        delete[] sourcePaths_;
        delete[] names_;
        delete[] entries_;
        sources_ = sources;
        sourcePaths_ = paths;
        names_ = names;
        entries_ = entries;
        return kStatusNoMemory;
    }
    for (int32_t i = 0; i < capacity_; ++i) {
        sources_[i] = sources[i];
        sourcePaths_[i] = paths[i];
        names_[i] = names[i];
        entries_[i] = entries[i];
    }
    // Just the tables go: the streams, paths and names they pointed to now belong to the new
    // tables.
    delete[] sources;
    delete[] paths;
    delete[] names;
    delete[] entries;
    capacity_ = grown;
    return kStatusOk;
}

// Writes the names before the records, because the data start is known only once the name lengths
// are summed. Needs at least one entry, which WriteDirectory checks.
StatusCode PackFile::WriteHeader() {
    StatusCode status = OpenWrite(Name());
    if (status != kStatusOk) return status;
    uint8_t word[4];
    PutU32(word, static_cast<uint32_t>(count_));
    status = Write(word, 4);
    // Leaves a gap for the records, which are filled in after the names.
    if (status == kStatusOk) status = Seek(4 + 12 * count_);
    uint64_t dataStart = 4 + 12 * static_cast<uint64_t>(count_);
    for (int32_t i = 0; i < count_ && status == kStatusOk; ++i) {
        uint32_t length = static_cast<uint32_t>(std::strlen(names_[i])) + 1;
        status = Write(names_[i], length);
        dataStart += length;
    }
    // Offsets rise from entry to entry, so the end of the last one is the highest value to test.
    // The sum is made in 64 bits to keep it from wrapping.
    if (status == kStatusOk && dataStart + entries_[count_ - 1].offset + entries_[count_ - 1].size > 0xFFFFFFFFu)
        status = kStatusBadArgument;  // offsets are 32-bit
    if (status == kStatusOk) {
        // Until now offsets counted from the start of the data; here they become file positions.
        // Two entries with 5-letter names give 4 + 24 + 12 = 40, so offsets 0 and 100 become 40
        // and 140.
        for (int32_t i = 0; i < count_; ++i) entries_[i].offset += static_cast<uint32_t>(dataStart);
        status = Seek(4);
    }
    if (status == kStatusOk) {
        uint8_t* records = new (std::nothrow) uint8_t[12 * static_cast<size_t>(count_)];
        if (records == nullptr) {
            status = kStatusNoMemory;
        } else {
            for (int32_t i = 0; i < count_; ++i) {
                PutU32(records + 12 * i, entries_[i].key);
                PutU32(records + 12 * i + 4, entries_[i].offset);
                PutU32(records + 12 * i + 8, entries_[i].size);
            }
            status = Write(records, 12 * static_cast<uint32_t>(count_));
            delete[] records;
        }
    }
    StatusCode closed = Close();
    return status != kStatusOk ? status : closed;
}

// Loads the count, the records and the names in two reads. A directory that is cut short or
// malformed gives kStatusNoMemory, just as a failed allocation does, so callers cannot tell the
// two apart.
StatusCode PackFile::ReadDirectory() {
    StatusCode status = OpenRead(Name());
    if (status != kStatusOk) return status;
    uint64_t fileSize = static_cast<uint64_t>(Size());
    uint8_t word[4];
    status = Read(word, 4);
    uint32_t count = ReadU32(word);
    if (status == kStatusEndOfData) {
        status = kStatusNoMemory;
    } else if (status == kStatusOk) {
        // Every entry needs its record and at least a terminator for its name.
        if (count == 0) {
            status = kStatusBadArgument;
        } else if (4 + 13 * static_cast<uint64_t>(count) > fileSize || count > INT32_MAX / 12) {
            // A count of 1000 needs a file of at least 13,004 bytes, so a count the file cannot
            // back is turned away before the tables are allocated.
            status = kStatusNoMemory;
        } else {
            status = AllocEntries(static_cast<int32_t>(count));
        }
    }
    uint8_t* block = nullptr;
    if (status == kStatusOk) {
        // The records and the names: at most 260 bytes a name, never past the end of the file.
        uint64_t want = 12 * static_cast<uint64_t>(count) + (kPackNameMax + 1) * static_cast<uint64_t>(count);
        // The block may run on into entry data when names are short; that does no harm, since each
        // name ends at its terminator.
        if (want > fileSize - 4) want = fileSize - 4;
        block = new (std::nothrow) uint8_t[want];
        if (block == nullptr) {
            status = kStatusNoMemory;
        } else {
            status = Read(block, static_cast<uint32_t>(want));
            if (status == kStatusEndOfData) status = kStatusNoMemory;
        }
        // Names start right after the records: with 2 entries at 24, and after a 5-letter name the
        // next one starts at 30.
        uint64_t at = 12 * static_cast<uint64_t>(count);
        for (uint32_t i = 0; i < count && status == kStatusOk; ++i) {
            const uint8_t* record = block + 12 * i;
            // Kept as stored: an entry that does not fit in the file fails when it is read.
            entries_[i] = {ReadU32(record), ReadU32(record + 4), ReadU32(record + 8)};
            // If the names use up the block, the search covers 0 bytes and finds nothing, which
            // fails the load.
            const void* end = std::memchr(block + at, 0, static_cast<size_t>(want - at));
            size_t length = end == nullptr ? want - at : static_cast<const uint8_t*>(end) - (block + at);
            if (end == nullptr || length > kPackNameMax) {
                status = kStatusNoMemory;
                break;
            }
            names_[i] = CopyName(reinterpret_cast<const char*>(block + at));
            if (names_[i] == nullptr) status = kStatusNoMemory;
            at += length + 1;
            count_ = static_cast<int32_t>(i + 1);
        }
    }
    delete[] block;
    StatusCode closed = Close();
    if (status == kStatusOk) status = closed;
    // A failed load leaves no partial directory, so later lookups find nothing.
    if (status != kStatusOk) FreeDirectory();
    return status;
}

// On kStatusOk the slot at count_ exists, which AddEntry relies on. The count given to BeginBuild
// is therefore a starting size and not a limit.
StatusCode PackFile::CheckRoom() {
    if (state_ != kPackBuildAdding) return kStatusBuilderState;
    if (capacity_ == 0) return kStatusNothingLoaded;
    if (count_ >= capacity_) return GrowEntries(kPackGrowth);
    return kStatusOk;
}

// Places the entry right behind the previous one, counted from the start of the data: sizes 100
// and 50 get offsets 0 and 100, and the next entry gets 150. count_ is raised last, so a refused
// entry leaves the directory as it was.
StatusCode PackFile::AddEntry(const char* name, uint32_t key, uint32_t size) {
    if (name == nullptr) return kStatusNullPointer;
    // The reader refuses longer names, so the builder must not write them.
    if (std::strlen(name) > kPackNameMax) return kStatusBadArgument;
    uint64_t offset = 0;
    if (count_ > 0) offset = static_cast<uint64_t>(entries_[count_ - 1].offset) + entries_[count_ - 1].size;
    if (offset + size > 0xFFFFFFFFu) return kStatusBadArgument;
    names_[count_] = CopyName(name);
    if (names_[count_] == nullptr) return kStatusNoMemory;
    entries_[count_] = {key, static_cast<uint32_t>(offset), size};
    ++count_;
    return kStatusOk;
}

StatusCode PackFile::CheckEntryFits(int32_t index) {
    StatusCode status = OpenRead(Name());
    if (status != kStatusOk) return status;
    uint64_t fileSize = static_cast<uint64_t>(Size());
    StatusCode closed = Close();
    // What a read cut short by the end of the file reports.
    if (static_cast<uint64_t>(entries_[index].offset) + entries_[index].size > fileSize) return kStatusEndOfData;
    return closed;
}

StatusCode PackFile::ReadEntry(int32_t index, void* buffer) {
    if (index < 0 || index >= count_) return kStatusCannotOpen;
    // Comes before the null test because ReadFound passes a stream without a buffer for an empty
    // entry.
    if (entries_[index].size == 0) return kStatusOk;
    if (buffer == nullptr) return kStatusNullPointer;
    StatusCode status = CheckEntryFits(index);
    if (status != kStatusOk) return status;
    return ReadAt(buffer, static_cast<int32_t>(entries_[index].offset), entries_[index].size);
}

// Searches in order and ignores case, so of several entries with equal names the first is found.
// The -1 of a miss becomes kStatusCannotOpen in the callers.
int32_t PackFile::FindByName(const char* name) const {
    if (name == nullptr) return -1;
    for (int32_t i = 0; i < count_; ++i) {
        if (names_[i] != nullptr && CompareTextNoCase(names_[i], name) == 0) return i;
    }
    return -1;
}

int32_t PackFile::FindByKey(uint32_t key) const {
    for (int32_t i = 0; i < count_; ++i) {
        if (entries_[i].key == key) return i;
    }
    return -1;
}

// Drops the directory and any build in progress, but keeps the archive's name.
StatusCode PackFile::Reset() {
    state_ = kPackBuildNone;
    FreeDirectory();
    next_ = 0;
    return kStatusOk;
}

StatusCode PackFile::BeginBuild(int32_t count) {
    StatusCode status = AllocEntries(count);
    // Must follow AllocEntries, which sets the state back to kPackBuildNone.
    if (status == kStatusOk) state_ = kPackBuildAdding;
    next_ = 0;
    return status;
}

// Takes a copy of the stream's bytes, so the caller may change or free the stream before the
// archive is written.
StatusCode PackFile::AddMemory(const char* name, const MemoryFile* stream, uint32_t key) {
    StatusCode status = CheckRoom();
    if (status != kStatusOk) return status;
    if (name == nullptr || stream == nullptr) return kStatusNullPointer;
    auto* copy = new (std::nothrow) MemoryFile;
    if (copy == nullptr) return kStatusNoMemory;
    uint32_t length = stream->GetLength();
    if (length > 0) {
        copy->Allocate(length);
        if (copy->GetData() == nullptr) {
            delete copy;
            return kStatusNoMemory;
        }
        std::memcpy(copy->GetData(), stream->GetData(), length);
    }
    // Noted first, because AddEntry raises count_. The copy is handed to the slot only after
    // success; until then it is freed here on failure.
    int32_t index = count_;
    status = AddEntry(name, key, length);
    if (status != kStatusOk) {
        delete copy;
        return status;
    }
    sources_[index] = copy;
    return kStatusOk;
}

// Records the path and the present size only; the content is read in AppendEntry, so the file must
// still be there then.
StatusCode PackFile::AddFile(const char* path, uint32_t key) {
    StatusCode status = CheckRoom();
    if (status != kStatusOk) return status;
    if (path == nullptr) return kStatusNullPointer;
    char* copy = CopyName(path);
    if (copy == nullptr) return kStatusNoMemory;
    // The entry is named by what follows the last backslash: data\img\a.txt becomes a.txt. A
    // forward slash does not split the path.
    const char* slash = std::strrchr(path, '\\');
    const char* name = slash != nullptr ? slash + 1 : path;
    File source;
    status = source.OpenRead(path);
    if (status != kStatusOk) {
        delete[] copy;
        return kStatusCannotOpen;
    }
    int32_t size = source.Size();
    source.Close();
    int32_t index = count_;
    status = AddEntry(name, key, static_cast<uint32_t>(size));
    if (status != kStatusOk) {
        delete[] copy;
        return status;
    }
    sourcePaths_[index] = copy;
    return kStatusOk;
}

StatusCode PackFile::WriteDirectory(const char* archivePath) {
    if (state_ != kPackBuildAdding) return kStatusBuilderState;
    if (count_ == 0) return kStatusNothingLoaded;
    StatusCode status = SetName(archivePath);
    if (status != kStatusOk) return status;
    // SetName accepts null and returns kStatusOk, so a missing path shows up here.
    if (Name() == nullptr) return kStatusCannotOpen;
    status = WriteHeader();
    if (status != kStatusOk) return status;
    next_ = 0;
    // From here on CheckRoom refuses new entries, since the written directory has no place for
    // them.
    state_ = kPackBuildWriting;
    return kStatusOk;
}

// Writes one entry's bytes at the archive's current position. A slot holds either a copied stream
// or a path, and the stream is looked at first.
StatusCode PackFile::AppendEntry(File* archive, int32_t index) {
    if (sources_[index] != nullptr) {
        MemoryFile* source = sources_[index];
        if (source->GetLength() == 0) return kStatusOk;
        return archive->Write(source->GetData(), source->GetLength());
    }
    // Read whole at this moment: a file that changed size since it was added goes in at
    // its new length.
    File source;
    StatusCode status = source.OpenRead(sourcePaths_[index]);
    if (status != kStatusOk) return status;
    int32_t size = source.Size();
    if (size <= 0) return source.Close();
    auto* bytes = new (std::nothrow) uint8_t[static_cast<size_t>(size)];
    if (bytes == nullptr) return kStatusNoMemory;
    status = source.Read(bytes, static_cast<uint32_t>(size));
    source.Close();
    if (status == kStatusOk) status = archive->Write(bytes, static_cast<uint32_t>(size));
    delete[] bytes;
    return status;
}

// Appends one entry a call, so a caller can show progress in between. Entries must go in by index,
// because their offsets were laid out in that order.
StatusCode PackFile::WriteNextEntry(int32_t* number, int32_t* percent) {
    if (state_ != kPackBuildWriting) return kStatusBuilderState;
    if (next_ >= count_) return kStatusBuilderDone;
    File archive;
    // Not OpenWrite, which would empty the file and lose the directory and the entries already
    // written.
    StatusCode status = archive.OpenAlways(Name());
    if (status != kStatusOk) return status;
    status = archive.SeekEnd();
    if (status == kStatusOk) status = AppendEntry(&archive, next_);
    if (status != kStatusOk) {
        archive.Close();
        return status;
    }
    ++next_;
    if (number != nullptr) *number = next_;
    // Three entries report 33, 66 and 100. The product is 64-bit because next_ * 100 would
    // overflow an int32_t above 21,474,836 entries.
    if (percent != nullptr) *percent = static_cast<int32_t>(static_cast<int64_t>(next_) * 100 / count_);
    return archive.Close();
}

// Stops once next_ reaches count_, so a full build ends with kStatusOk and not kStatusBuilderDone.
StatusCode PackFile::BuildAll(const char* archivePath) {
    StatusCode status = WriteDirectory(archivePath);
    while (status == kStatusOk && next_ < count_) status = WriteNextEntry(nullptr, nullptr);
    return status;
}

StatusCode PackFile::Open(const char* archivePath) {
    // Clearing first means that a failed open leaves an empty directory and not the previous
    // archive's.
    Reset();
    StatusCode status = SetName(archivePath);
    if (status != kStatusOk) return status;
    return ReadDirectory();
}

// An empty directory gives kStatusNoText here, while the read methods give kStatusNothingLoaded.
// The copied offset is a file position after Open, but counts from the start of the data while
// entries are being added.
StatusCode PackFile::GetEntryByKey(uint32_t key, PackEntry* entry) const {
    if (count_ == 0 || entries_ == nullptr) return kStatusNoText;
    if (entry == nullptr) return kStatusNullPointer;
    int32_t index = FindByKey(key);
    if (index < 0) return kStatusCannotOpen;
    *entry = entries_[index];
    return kStatusOk;
}

StatusCode PackFile::GetEntryByName(const char* name, PackEntry* entry) const {
    if (count_ == 0 || entries_ == nullptr) return kStatusNoText;
    if (entry == nullptr) return kStatusNullPointer;
    int32_t index = FindByName(name);
    if (index < 0) return kStatusCannotOpen;
    *entry = entries_[index];
    return kStatusOk;
}

StatusCode PackFile::ReadFound(int32_t index, MemoryFile* stream) {
    if (index < 0) return kStatusCannotOpen;
    uint32_t size = entries_[index].size;
    // A size that the file cannot hold must not become an allocation.
    if (size > 0) {
        StatusCode fits = CheckEntryFits(index);
        if (fits != kStatusOk) return fits;
    }
    stream->Allocate(size);
    // Allocate reports kStatusOk even when it fails, so the buffer itself is tested. An empty
    // entry leaves the stream without one, and that is a success.
    if (size > 0 && stream->GetData() == nullptr) return kStatusNoMemory;
    return ReadEntry(index, stream->GetData());
}

StatusCode PackFile::ReadByKey(uint32_t key, MemoryFile* stream) {
    if (count_ == 0 || entries_ == nullptr) return kStatusNothingLoaded;
    if (stream == nullptr) return kStatusNullPointer;
    return ReadFound(FindByKey(key), stream);
}

StatusCode PackFile::ReadByName(const char* name, MemoryFile* stream) {
    if (count_ == 0 || entries_ == nullptr) return kStatusNothingLoaded;
    if (stream == nullptr) return kStatusNullPointer;
    return ReadFound(FindByName(name), stream);
}

StatusCode PackFile::ReadByKeyToBuffer(uint32_t key, void* buffer, uint32_t size) {
    if (count_ == 0 || entries_ == nullptr) return kStatusNothingLoaded;
    if (buffer == nullptr) return kStatusNullPointer;
    int32_t index = FindByKey(key);
    if (index < 0) return kStatusCannotOpen;
    // Tested before the read, so a buffer that is too small is left untouched.
    if (size < entries_[index].size) return kStatusEntryTooLarge;
    return ReadEntry(index, buffer);
}

StatusCode PackFile::ReadByNameToBuffer(const char* name, void* buffer, uint32_t size) {
    if (count_ == 0 || entries_ == nullptr) return kStatusNothingLoaded;
    if (buffer == nullptr) return kStatusNullPointer;
    int32_t index = FindByName(name);
    if (index < 0) return kStatusCannotOpen;
    // The same case as in ReadByKeyToBuffer but with another status; a caller that tests for a
    // small buffer must know which method it used.
    if (size < entries_[index].size) return kStatusSeekFailed;
    return ReadEntry(index, buffer);
}

// Replaces the whole named file, because WriteAt opens it through OpenWrite; it does not patch a
// block in place.
StatusCode PackFile::WriteBlock(const void* buffer, int32_t offset, uint32_t length) {
    return WriteAt(buffer, offset, length);
}

StatusCode PackFile::ReadBlock(void* buffer, int32_t offset, uint32_t length) {
    return ReadAt(buffer, offset, length);
}

// The name stays owned by the directory and is valid until that is freed, as by Reset, Open or a
// new BeginBuild.
const char* PackFile::EntryName(int32_t index) const {
    return index >= 0 && index < count_ ? names_[index] : nullptr;
}

// The pointer goes into the entry table, so adding an entry can also end its life when the table
// grows.
const PackEntry* PackFile::Entry(int32_t index) const {
    return index >= 0 && index < count_ ? &entries_[index] : nullptr;
}
