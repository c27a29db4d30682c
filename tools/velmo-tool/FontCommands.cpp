// fonts: what the game sees of the installed fonts: the family list it would write to
// fontlist.log, or the face and file that each given face name resolves to.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ToolCommands.h"
#include "platform/Font.h"
#include "platform/Text.h"

// Without face names the families are listed; otherwise each name is resolved. Alias files are
// loaded while the arguments are read, so they apply to all names, including those given before
// the option.
int RunFonts(int argc, char** argv) {
    std::vector<std::string> faces;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--aliases") == 0 && i + 1 < argc) {
            if (!platform::LoadFontAliasFile(argv[++i])) {
                std::fprintf(stderr, "fonts: cannot load alias file %s\n", argv[i]);
                return 1;
            }
            continue;
        }
        // Names are kept in CP932, the encoding the font calls take, and turned back into UTF-8
        // for messages.
        faces.push_back(platform::Utf8ToCp932(argv[i]));
    }
    if (faces.empty()) {
        platform::EnumFontFamilies(
            nullptr,
            [](const char* name, uint32_t type, void*) {
                std::printf("%s%s\n", platform::Cp932ToUtf8(name).c_str(),
                            type == platform::TRUETYPE_FONTTYPE ? "" : "  (bitmap, not listed by the game)");
                // A nonzero result asks for the next family.
                return 1;
            },
            nullptr);
        return 0;
    }
    int status = 0;
    for (const std::string& face : faces) {
        platform::LogFont lf = {};
        lf.height = 20;
        lf.width = 10;
        lf.weight = platform::FW_NORMAL;
        // The limit counts CP932 bytes, not characters: 16 double-byte characters make 32 bytes
        // and are refused. At 31 bytes the zeroed structure still leaves room for the terminator.
        if (face.size() > 31) {
            std::fprintf(stderr, "fonts: %s: a face name holds at most 31 bytes\n", platform::Cp932ToUtf8(face.c_str()).c_str());
            // One bad name makes the command return 1, but the remaining names are still resolved.
            status = 1;
            continue;
        }
        std::memcpy(lf.faceName, face.c_str(), face.size());
        platform::FontHandle font = platform::CreateFontIndirect(&lf);
        if (font == nullptr) {
            std::fprintf(stderr, "fonts: %s: no face found\n", platform::Cp932ToUtf8(face.c_str()).c_str());
            status = 1;
            continue;
        }
        // The family and file are asked of the font handle, so this comes before it is deleted.
        std::printf("%s -> %s (%s)\n", platform::Cp932ToUtf8(face.c_str()).c_str(),
                    platform::Cp932ToUtf8(platform::GetResolvedFamily(font)).c_str(), platform::GetResolvedFile(font));
        platform::DeleteObject(font);
    }
    return status;
}
