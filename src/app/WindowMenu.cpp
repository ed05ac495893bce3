// The window menu's items below its separator: their table, their keys, and the dispatch of a
// pick or a key to its handler; the Log-in Method submenu.
#include <vector>

#include "app/PopTst1.h"
#include "app/Settings.h"
#include "classlib/Edit.h"
#include "pop3/Pop3Cli.h"
#include "pop3/ServerAddress.h"

const TPOP3ExcercizerForm::TMenuItem TPOP3ExcercizerForm::MenuItems[] = {
    {cmMessageCount, "Message &Count\tCtrl+M", 'M', &TPOP3ExcercizerForm::MessageCount},
    {cmUniqueIds, "&Unique IDs\tCtrl+U", 'U', &TPOP3ExcercizerForm::UniqueIds},
    {cmRetrieveMessage, "Re&trieve Message\tCtrl+R", 'R', &TPOP3ExcercizerForm::RetrieveMessage},
    {cmCapabilities, "Ca&pabilities\tCtrl+P", 'P', &TPOP3ExcercizerForm::Capabilities},
    {cmUtf8, "UTF&8\tCtrl+8", '8', &TPOP3ExcercizerForm::EnterUtf8Mode},
    {cmLanguage, "Language...", 0, &TPOP3ExcercizerForm::ChooseLanguage},
    {cmSendCommand, "&Send Command...\tCtrl+E", 'E', &TPOP3ExcercizerForm::SendCommandLine},
    {cmCopyTranscript, "C&opy Transcript\tCtrl+Shift+C", 'C', &TPOP3ExcercizerForm::CopyTranscript},
    {cmSaveTranscript, "S&ave Transcript...\tCtrl+S", 'S', &TPOP3ExcercizerForm::SaveTranscriptAs},
    {cmClearTranscript, "Cl&ear Transcript\tCtrl+L", 'L', &TPOP3ExcercizerForm::ClearTranscript},
    {cmSaveMessage, "Save Messa&ge...\tCtrl+G", 'G', &TPOP3ExcercizerForm::SaveMessageAs},
    {cmShowTimings, "Show T&imings\tCtrl+T", 'T', &TPOP3ExcercizerForm::ToggleShowTimings},
    {cmCheckServer, "Chec&k Server...\tCtrl+K", 'K', &TPOP3ExcercizerForm::CheckServerCommand},
    {cmSaveReport, "Sa&ve Report...\tCtrl+H", 'H', &TPOP3ExcercizerForm::SaveReportAs},
    {cmGetToken, "Get Token...", 0, &TPOP3ExcercizerForm::GetTokenCommand},
};

namespace {

// The Log-in Method submenu's order: Automatic first, then as the methods are numbered.
TPop3LogInMethod LogInMethodAt(int Position)
{
    return Position == 0 ? pop3Automatic : static_cast<TPop3LogInMethod>(Position - 1);
}

int PositionOf(TPop3LogInMethod Method)
{
    return Method == pop3Automatic ? 0 : Method + 1;
}

}  // namespace

void TPOP3ExcercizerForm::AddWindowMenuItems()
{
    HMENU menu = GetSystemMenu(Handle(), FALSE);
    if (!menu) return;
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    std::vector<ACCEL> keys;
    for (const TMenuItem& item : MenuItems) {
        AppendMenuA(menu, MF_STRING, item.Command, item.Text);
        if (!item.Key) continue;
        // Ctrl+C alone copies from the field that has the focus, as always.
        BYTE shift = item.Command == cmCopyTranscript ? FSHIFT : 0;
        keys.push_back({static_cast<BYTE>(FVIRTKEY | FCONTROL | shift), item.Key, static_cast<WORD>(item.Command)});
    }
    FAccelerators.reset(CreateAcceleratorTableA(keys.data(), static_cast<int>(keys.size())));
    SetAccelerators(FAccelerators.get());
    // Every method, also one the server does not offer: the exerciser sends what it is told.
    FLogInMethodMenu = CreatePopupMenu();
    for (int position = 0; position <= pop3Automatic; ++position) {
        const TPop3LogInMethod method = LogInMethodAt(position);
        AppendMenuA(FLogInMethodMenu, MF_STRING, LogInMethodCommand(method), Pop3LogInMethodText(method).c_str());
    }
    AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(FLogInMethodMenu), "&Log-in Method");
}

void TPOP3ExcercizerForm::WMInitMenuPopup(TMessage& m)
{
    // The check follows the server field, which may have changed since the last choice.
    if (reinterpret_cast<HMENU>(m.WParam) == FLogInMethodMenu)
        CheckLogInMethod(TSettings::Load(SettingsFileName()).LogInFor(ParseServerAddress(HostEdit->Text()).Host));
    TForm::WndProc(m);
}

void TPOP3ExcercizerForm::CheckLogInMethod(TPop3LogInMethod Method)
{
    CheckMenuRadioItem(FLogInMethodMenu, 0, pop3Automatic, PositionOf(Method), MF_BYPOSITION);
}

void TPOP3ExcercizerForm::ChooseLogInMethod(TPop3LogInMethod Method)
{
    Pop3Client->SetLogInMethod(Method);
    CheckLogInMethod(Method);
    const String host = ParseServerAddress(HostEdit->Text()).Host;
    const String file = SettingsFileName();
    TSettings settings = TSettings::Load(file);
    if (host.empty())
        settings.LogIn = Method;
    else
        settings.Hosts[host].LogIn = Method;
    settings.Save(file);
}

void TPOP3ExcercizerForm::WndProc(TMessage& m)
{
    switch (m.Msg) {
    case WM_SYSCOMMAND: return WMSysCommand(m);
    case WM_COMMAND: return WMCommand(m);
    case WM_INITMENUPOPUP: return WMInitMenuPopup(m);
    default: return TForm::WndProc(m);
    }
}

void TPOP3ExcercizerForm::WMCommand(TMessage& m)
{
    // An accelerator whose command the platform did not find in the window menu, or a pick
    // from the Log-in Method submenu, which the platform reports as a menu's own command.
    if (m.LParam != 0 || !MenuCommand(LOWORD(m.WParam))) TForm::WndProc(m);
}

void TPOP3ExcercizerForm::WMSysCommand(TMessage& m)
{
    if (!MenuCommand(m.WParam & 0xFFF0)) TForm::WndProc(m);
}

bool TPOP3ExcercizerForm::MenuCommand(WPARAM Command)
{
    if (Command >= cmLogInMethod && Command <= LogInMethodCommand(pop3Automatic)) {
        if (!Refused()) ChooseLogInMethod(static_cast<TPop3LogInMethod>((Command - cmLogInMethod) / 16));
        return true;
    }
    for (const TMenuItem& item : MenuItems) {
        if (item.Command != Command) continue;
        // As with the buttons, nothing starts while an operation runs.
        if (!Refused()) (this->*item.Run)();
        return true;
    }
    return false;
}

