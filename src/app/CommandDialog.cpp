#include "app/CommandDialog.h"

#include <vector>

namespace {

const int EditId = 100;

// A dialog template in memory: a header and its items, each DWORD-aligned, texts in UTF-16.
class TDialogTemplate {
public:
    TDialogTemplate(const char* title, short width, short height)
    {
        Align();
        Add32(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER);
        Add32(0);
        FItemCount = FWords.size();
        FWords.push_back(0);  // item count, filled in by each Item
        for (short v : {short(0), short(0), width, height}) FWords.push_back(static_cast<WORD>(v));
        FWords.push_back(0);  // no menu
        FWords.push_back(0);  // the standard dialog class
        Text(title);
        FWords.push_back(8);  // point size of the font below
        Text("MS Sans Serif");
    }

    void Item(WORD atom, DWORD style, short x, short y, short cx, short cy, WORD id, const char* text)
    {
        Align();
        Add32(WS_CHILD | WS_VISIBLE | style);
        Add32(0);
        for (short v : {x, y, cx, cy}) FWords.push_back(static_cast<WORD>(v));
        FWords.push_back(id);
        FWords.push_back(0xFFFF);  // a predefined class by its atom
        FWords.push_back(atom);
        Text(text);
        FWords.push_back(0);  // no creation data
        ++FWords[FItemCount];
    }

    LPCDLGTEMPLATEA Get() const { return reinterpret_cast<LPCDLGTEMPLATEA>(FWords.data()); }

private:
    void Align()
    {
        if (FWords.size() % 2) FWords.push_back(0);
    }
    void Add32(DWORD v)
    {
        FWords.push_back(LOWORD(v));
        FWords.push_back(HIWORD(v));
    }
    void Text(const char* s)
    {
        while (*s) FWords.push_back(static_cast<unsigned char>(*s++));
        FWords.push_back(0);
    }

    std::vector<WORD> FWords;
    size_t FItemCount = 0;
};

INT_PTR CALLBACK DialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_INITDIALOG:
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        SendDlgItemMessageA(dialog, EditId, EM_LIMITTEXT, 510, 0);  // a POP3 command line's most
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            auto* line = reinterpret_cast<String*>(GetWindowLongPtrA(dialog, DWLP_USER));
            char text[512] = {};
            GetDlgItemTextA(dialog, EditId, text, sizeof text);
            *line = text;
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}

}  // namespace

bool AskLine(HWND Owner, const char* Title, const char* Label, const char* Hint, String& Line)
{
    TDialogTemplate dialog(Title, 220, 52);
    dialog.Item(0x0082, 0, 7, 9, 40, 8, 0xFFFF, Label);                           // statics
    dialog.Item(0x0081, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 48, 7, 165, 12, EditId, "");  // edit
    dialog.Item(0x0082, 0, 7, 33, 98, 8, 0xFFFF, Hint);
    dialog.Item(0x0080, BS_DEFPUSHBUTTON | WS_TABSTOP, 109, 30, 50, 14, IDOK, "OK");  // buttons
    dialog.Item(0x0080, BS_PUSHBUTTON | WS_TABSTOP, 163, 30, 50, 14, IDCANCEL, "Cancel");
    String typed;
    if (DialogBoxIndirectParamA(GetModuleHandleA(nullptr), dialog.Get(), Owner, DialogProc,
                                reinterpret_cast<LPARAM>(&typed)) != IDOK)
        return false;
    Line = typed;
    return true;
}
