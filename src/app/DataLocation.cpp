// Where the data files are. Until the pack reader lands, pictures come from loose files in
// the program's cg folder and sounds from its voice folder.
#include "app/Application.h"

#include <cstdio>

#include "platform/Files.h"

int Application::LocateGraphicsPack() {
    cgFolder.Assign(programFolder.CStr());
    cgFolder.Append("cg\\");
    looseImages = 1;
    return 1;
}

int Application::LocateVoicePack() {
    voiceFolder.Assign(programFolder.CStr());
    voiceFolder.Append("voice\\");
    voicePackMissing = 1;
    return 1;
}

int Application::ImageExists(const char* name) const {
    if (!name) return 0;
    String base(cgFolder.GetLength() > 0 ? cgFolder.CStr() : programFolder.CStr());
    if (cgFolder.GetLength() == 0) base.Append("cg\\");
    base.Append(name);
    for (const char* extension : {".bmp", ".mrp"}) {
        String path(base.CStr());
        path.Append(extension);
        if (std::FILE* file = std::fopen(platform::NativePath(path.CStr()).c_str(), "rb")) {
            std::fclose(file);
            return 1;
        }
    }
    return 0;
}
