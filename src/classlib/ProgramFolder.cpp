#include "classlib/ProgramFolder.h"

#include <shlobj.h>
#include <windows.h>

String SettingsFolder()
{
    char appData[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, appData))) return "";
    return String(appData) + "\\Varnel Mail";
}
