// The record listing of velmo-tool dump-define.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "script/DefineRecords.h"

namespace {

// Declared apart from the definition because GCC doesn't accept the attribute on a definition.
// With it the compiler checks the arguments against the format.
void Append(std::string* out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Append(std::string* out, const char* format, ...) {
    char line[2048];
    va_list args;
    va_start(args, format);
    // Output beyond 2047 bytes is cut but still terminated. The limit applies to each call, not to
    // the whole listing line, which several calls build up.
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    out->append(line);
}

int32_t IntAt(const uint8_t* p) {
    int32_t value;
    // Copied because a record behind a text of odd length starts at an unaligned address.
    std::memcpy(&value, p, 4);
    return value;
}

void AppendEntry(std::string* out, const DefineRecord& record) {
    AnimeEntry entry;
    std::memcpy(&entry, record.body, sizeof(entry));
    // The bytes come from a file, and a name filling its field would have no terminator; forcing
    // one keeps %s inside the field.
    entry.name[sizeof(entry.name) - 1] = 0;
    entry.groupName[sizeof(entry.groupName) - 1] = 0;
    Append(out, " name \"%s\" group \"%s\" frame %d,%d %dx%d mask %d,%d offset %d,%d frames %d time %d pause %d random %d",
           entry.name, entry.groupName, entry.frameX, entry.frameY, entry.frameWidth, entry.frameHeight, entry.maskX,
           entry.maskY, entry.offsetX, entry.offsetY, entry.frameCount, entry.frameTime, entry.pause,
           entry.randomPause);
}

}  // namespace

int ListDefineRecords(const uint8_t* data, size_t length, std::string* out) {
    size_t offset = 0;
    DefineRecord record;
    int result;
    while (true) {
        // Kept because a successful read moves `offset` on, while the listing shows where each
        // record starts.
        const size_t at = offset;
        result = NextDefineRecord(data, length, &offset, &record);
        if (result <= 0) {
            // The reader can't find the next record after a bad one, so this line ends the
            // listing. Plain end of data (0) adds nothing.
            if (result < 0) Append(out, "%08zx  damaged or unknown record (%zu bytes left)\n", at, length - at);
            break;
        }
        Append(out, "%08zx  %2d %s", at, record.type, DefineRecordName(record.type));
        switch (record.type) {
            case kDefineMepachi:
            case kDefineKutiAnime:
            case kDefineFullAnime: AppendEntry(out, record); break;
            case kDefineMepachiTime:
                Append(out, " %d %d %d", IntAt(record.body), IntAt(record.body + 4), IntAt(record.body + 8));
                break;
            case kDefineFlowXY:
                // The first of the four values is already decoded as the record's number, so the
                // body is read from byte 4.
                Append(out, " %d %d %d %d", record.number, IntAt(record.body + 4), IntAt(record.body + 8),
                       IntAt(record.body + 12));
                break;
            case kDefineAlias: {
                char name[40], value[10];
                // The same split as in CompileAliasRecord: 40 bytes of name, then 10 of value. The
                // last byte of each copy is set to 0 in case the field is full.
                std::memcpy(name, record.body, 40);
                std::memcpy(value, record.body + 40, 10);
                name[39] = 0;
                value[9] = 0;
                Append(out, " \"%s\" \"%s\"", name, value);
                break;
            }
            case kDefineDebugCgList: break;
            case kDefineLanguage: Append(out, " %d", record.number); break;
            // Serves the types made of a number and one to three texts; places in `texts` that the
            // type doesn't use are null and are skipped.
            default:
                Append(out, " %d", record.number);
                for (const char* text : record.texts) {
                    if (text) Append(out, " \"%s\"", text);
                }
                break;
        }
        out->append("\n");
    }
    return result < 0 ? 0 : 1;
}
