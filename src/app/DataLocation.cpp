// Where the data files are. Until the pack reader lands, pictures come from loose files in
// the program's cg folder and sounds from its voice folder.
#include "app/Application.h"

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
