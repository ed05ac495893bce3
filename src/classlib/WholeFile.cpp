#include "classlib/WholeFile.h"

#include <windows.h>

#include <algorithm>

bool WriteWholeFile(const String& Bytes, const String& FileName)
{
    const String part = FileName + ".part";
    HANDLE file = CreateFileA(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    // In pieces that a DWORD counts, for a message past 4 GiB.
    const size_t piece = 1u << 30;
    bool ok = true;
    for (size_t done = 0; ok && done < Bytes.size();) {
        const DWORD want = static_cast<DWORD>(std::min(piece, Bytes.size() - done));
        DWORD written = 0;
        ok = WriteFile(file, Bytes.data() + done, want, &written, nullptr) && written == want;
        done += written;
    }
    ok = CloseHandle(file) && ok;
    ok = ok && MoveFileExA(part.c_str(), FileName.c_str(), MOVEFILE_REPLACE_EXISTING);
    if (!ok) DeleteFileA(part.c_str());
    return ok;
}
