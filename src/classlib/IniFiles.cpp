#include "classlib/IniFiles.h"

#include <windows.h>

String TIniFile::ReadString(const String& section, const String& key, const String& defaultValue) const
{
    char buffer[1024];
    DWORD length = GetPrivateProfileStringA(section.c_str(), key.c_str(), defaultValue.c_str(), buffer,
                                            sizeof buffer, FFileName.c_str());
    return String(buffer, length);
}

void TIniFile::WriteString(const String& section, const String& key, const String& value)
{
    if (!WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), FFileName.c_str()))
        throw Exception(Format("Unable to write to %s", {FFileName}));
}
