// What the window menu's commands do: the rest of the POP3 dialogue, the transcript's commands,
// the server check and its report.
#include <windows.h>

#include <commdlg.h>

#include <ctime>

#include "app/CommandDialog.h"
#include "app/FieldsSession.h"
#include "app/GetTokenDialog.h"
#include "app/PopTst1.h"
#include "app/Settings.h"
#include "app/TokenLogIn.h"
#include "app/Transcript.h"
#include "classlib/WholeFile.h"
#include "check/Pop3Check.h"
#include "check/ReportFormat.h"
#include "classlib/Edit.h"
#include "classlib/Memo.h"
#include "classlib/Stopwatch.h"
#include "classlib/SysUtils.h"
#include "oauth/StoredToken.h"
#include "pop3/Pop3Cli.h"
#include "pop3/Pop3Text.h"
#include "pop3/ServerAddress.h"

namespace {

// A window that takes no input while the holder lives.
class TWindowDisabled {
public:
    explicit TWindowDisabled(HWND Window) : FWindow(Window) { EnableWindow(FWindow, FALSE); }
    ~TWindowDisabled() { EnableWindow(FWindow, TRUE); }
    TWindowDisabled(const TWindowDisabled&) = delete;
    TWindowDisabled& operator=(const TWindowDisabled&) = delete;

private:
    HWND FWindow;
};

// A file name from the platform's save dialog, offered Name first; false when the user cancels.
bool AskSaveFileName(HWND Owner, const char* Filter, const char* Extension, String& Name)
{
    char name[MAX_PATH] = {};
    Name.copy(name, sizeof name - 1);
    OPENFILENAMEA dialog = {};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = Owner;
    dialog.lpstrFilter = Filter;
    dialog.lpstrFile = name;
    dialog.nMaxFile = sizeof name;
    dialog.lpstrDefExt = Extension;
    dialog.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (!GetSaveFileNameA(&dialog)) return false;
    Name = name;
    return true;
}

}  // namespace

void TPOP3ExcercizerForm::SaveTranscriptAs()
{
    String name = "transcript.txt";
    if (AskSaveFileName(Handle(), "Text files (*.txt)\0*.txt\0All files\0*.*\0", "txt", name)) SaveTranscript(name);
}

void TPOP3ExcercizerForm::SaveMessageAs()
{
    String name = "message.eml";
    if (AskSaveFileName(Handle(), "E-mail messages (*.eml)\0*.eml\0All files\0*.*\0", "eml", name)) SaveMessage(name);
}

bool TPOP3ExcercizerForm::SaveMessage(const String& FileName)
{
    String octets;
    bool retrieved = false;
    const bool saved = Exec("Save Message", [&](const TFieldsSession&) {
        retrieved = Pop3Client->RetrOctets(octets);
        return retrieved && WriteWholeFile(octets, FileName);
    }, true);
    if (retrieved && !saved) throw Exception(Format("Cannot save message %d to %s", {Pop3Client->MsgNum(), FileName}));
    return saved;
}

void TPOP3ExcercizerForm::CheckServerCommand()
{
    CheckServer();
}

bool TPOP3ExcercizerForm::CheckServer()
{
    return Exec("Check Server", [this](const TFieldsSession& Session) {
        // The check opens sessions of its own, to what the fields name.
        TPop3Check check(nullptr);
        TPop3Account account = Session.Account;
        account.CAFile = Session.CheckCAFile;
        check.SetAccount(account);
        check.SetServer(ServerUrl(account.Host, account.Port, account.Security));
        check.SetTimeOut(Pop3Client->TimeOut());
        check.SetWait(Wait1);
        FLastReport = check.Run();
        FLastReport->ExplainFailedLogIn(TokenFindings(Session, std::time(nullptr)));
        for (const String& line : ReportTextLines(*FLastReport)) AddLine(line);
        return FLastReport->Reachable;
    }, false);
}

void TPOP3ExcercizerForm::GetTokenCommand()
{
    TGetTokenDialog dialog;
    GetToken(dialog.DeviceHost(), dialog.BrowserHost());
}

bool TPOP3ExcercizerForm::GetToken(const TDeviceFlowHost& Device, const TCodeFlowHost& Browser)
{
    if (Refused()) return false;
    const String host = ParseServerAddress(HostEdit->Text()).Host;
    const TTokenOwner owner{SettingsFolder(), host, UserNameEdit->Text()};
    const TOAuthProvider provider = TSettings::Load(SettingsFileName()).OptionsFor(host).Provider();
    ShowOperation("Get Token started", "");
    const TStopwatch took;
    TTokenAnswer answer;
    if (provider.Configured()) {
        // The code's own window is the one to use meanwhile: no click or key starts an operation here.
        const TWindowDisabled disabled(Handle());
        answer = provider.UsesBrowser() ? GetTokenByBrowser(provider, owner, Browser)
                                        : GetTokenByDevice(provider, owner, Device);
    }
    AddLine(!provider.Configured() ? Transcript::NoProvider(host)
            : answer.Granted       ? Transcript::TokenKept(owner.UserName + " at " + host)
                                   : Transcript::NoToken(answer.Explanation));
    ShowOperation(String("Get Token") + (answer.Granted ? " ok" : " failed"), Pop3Text::TimingSuffix(took.ElapsedMs()));
    return answer.Granted;
}

void TPOP3ExcercizerForm::SaveReportAs()
{
    if (!FLastReport) {
        AddLine(Transcript::NoReport());
        return;
    }
    String name = "pop3-check.html";
    if (AskSaveFileName(Handle(), "Web pages (*.html)\0*.html\0All files\0*.*\0", "html", name)) SaveReport(name);
}

void TPOP3ExcercizerForm::SaveReport(const String& FileName)
{
    if (!FLastReport || !WriteWholeFile(ReportHtml(*FLastReport), FileName))
        throw Exception(Format("Cannot save the report to %s", {FileName}));
}

void TPOP3ExcercizerForm::ToggleShowTimings()
{
    const bool on = !Pop3Client->ShowTimings();
    ShowTimings(on);
    const String file = SettingsFileName();
    TSettings settings = TSettings::Load(file);
    settings.ShowTimings = on;
    settings.Save(file);
}

void TPOP3ExcercizerForm::ShowTimings(bool On)
{
    Pop3Client->SetShowTimings(On);
    CheckMenuItem(GetSystemMenu(Handle(), FALSE), cmShowTimings, MF_BYCOMMAND | (On ? MF_CHECKED : MF_UNCHECKED));
}

void TPOP3ExcercizerForm::SaveTranscript(const String& FileName)
{
    Transcript::Save(DisplayMemo->Lines()->Text(), FileName);
}

void TPOP3ExcercizerForm::MessageCount()
{
    if (ExecCommand("Stat", &TPop3Client::Stat))
        AddLine(Transcript::StatLine(Pop3Client->MsgCount(), Pop3Client->MsgSize()));
}

void TPOP3ExcercizerForm::UniqueIds()
{
    // One message's id comes in the reply itself, without the Uidl events.
    int32_t asked = 0;
    const bool one = TryStrToInt(MsgNumEdit->Text(), asked) && asked > 0;
    if (ExecCommand("Uidl", &TPop3Client::Uidl) && one) Pop3ClientUidlLine(Pop3Client);
}

void TPOP3ExcercizerForm::RetrieveMessage()
{
    ExecCommand("Retr", &TPop3Client::Retr);
}

void TPOP3ExcercizerForm::Capabilities()
{
    if (!ExecCommand("Capa", &TPop3Client::Capa)) return;
    for (int i = 0; i < Pop3Client->Capabilities().Count(); ++i) AddLine(Pop3Client->Capabilities()[i]);
}

void TPOP3ExcercizerForm::SendCommandLine()
{
    String line;
    if (AskLine(Handle(), "Send Command", "&Command:", "Sent as typed.", line)) ExecLine(line);
}

void TPOP3ExcercizerForm::EnterUtf8Mode()
{
    ExecCommand("Utf8", &TPop3Client::Utf8);
}

void TPOP3ExcercizerForm::ChooseLanguage()
{
    String tag;
    if (AskLine(Handle(), "Language", "&Tag:", "Empty: list them all.", tag))
        Exec("Lang", [this, &tag](const TFieldsSession&) { return Pop3Client->Lang(tag); }, false);
}

void TPOP3ExcercizerForm::CopyTranscript()
{
    DisplayMemo->SelectAll();
    DisplayMemo->CopyToClipboard();
}

void TPOP3ExcercizerForm::ClearTranscript()
{
    DisplayMemo->Lines()->Clear();
}

