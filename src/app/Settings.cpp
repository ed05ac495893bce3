#include "app/Settings.h"

#include <shlobj.h>
#include <windows.h>

String SettingsFolder()
{
    char appData[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, appData))) return "";
    return String(appData) + "\\Varnel Mail";
}

String SettingsFileName()
{
    String folder = SettingsFolder();
    if (folder.empty()) return "vmail";
    // A folder that cannot be made shows later, as the settings file that cannot be written.
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder + "\\vmail";
}
