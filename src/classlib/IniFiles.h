// Settings files over the platform's private-profile service.
#pragma once

#include "classlib/Classes.h"

class TIniFile : public TObject {
public:
    // A name without a folder is the platform's to place: the Windows folder.
    explicit TIniFile(String fileName) : FFileName(std::move(fileName)) {}
    String ClassName() const override { return "TIniFile"; }

    const String& FileName() const { return FFileName; }
    // The value, cut after 1023 characters; `defaultValue` when the file, section or key is missing.
    String ReadString(const String& section, const String& key, const String& defaultValue) const;
    // Exception "Unable to write to <file name>" when the platform refuses.
    void WriteString(const String& section, const String& key, const String& value);

private:
    String FFileName;
};
