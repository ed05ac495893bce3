#include "app/PopTst1.h"

#include <commdlg.h>

#include <vector>

#include "app/CommandDialog.h"
#include "app/Settings.h"
#include "app/Transcript.h"
#include "app/WholeFile.h"
#include "caption/VexaCap.h"
#include "check/Pop3Check.h"
#include "check/ReportFormat.h"
#include "classlib/Application.h"
#include "classlib/Bevel.h"
#include "classlib/Button.h"
#include "classlib/Edit.h"
#include "classlib/Label.h"
#include "classlib/Memo.h"
#include "classlib/Panel.h"
#include "classlib/Published.h"
#include "classlib/Registration.h"
#include "classlib/SysUtils.h"
#include "classlib/Stopwatch.h"
#include "pop3/Pop3Cli.h"
#include "pop3/Pop3Text.h"
#include "pop3/ServerAddress.h"
#include "sasl/SaslMechanism.h"
#include "wait/Wait.h"

TPOP3ExcercizerForm* POP3ExcercizerForm = nullptr;

void RegisterExerciserComponents()
{
    RegisterClasslibComponents();
    RegisterWaitComponents();
    RegisterPop3Components();
    RegisterCaptionComponents();
    RegisterComponentClass<TPOP3ExcercizerForm>("TPOP3ExcercizerForm");
}

const TPOP3ExcercizerForm::TMenuItem TPOP3ExcercizerForm::MenuItems[] = {
    {cmMessageCount, "Message &Count\tCtrl+M", 'M', &TPOP3ExcercizerForm::MessageCount},
    {cmUniqueIds, "&Unique IDs\tCtrl+U", 'U', &TPOP3ExcercizerForm::UniqueIds},
    {cmRetrieveMessage, "Re&trieve Message\tCtrl+R", 'R', &TPOP3ExcercizerForm::RetrieveMessage},
    {cmCapabilities, "Ca&pabilities\tCtrl+P", 'P', &TPOP3ExcercizerForm::Capabilities},
    {cmSendCommand, "&Send Command...\tCtrl+E", 'E', &TPOP3ExcercizerForm::SendCommandLine},
    {cmCopyTranscript, "C&opy Transcript\tCtrl+Shift+C", 'C', &TPOP3ExcercizerForm::CopyTranscript},
    {cmSaveTranscript, "S&ave Transcript...\tCtrl+S", 'S', &TPOP3ExcercizerForm::SaveTranscriptAs},
    {cmClearTranscript, "Cl&ear Transcript\tCtrl+L", 'L', &TPOP3ExcercizerForm::ClearTranscript},
    {cmSaveMessage, "Save Messa&ge...\tCtrl+G", 'G', &TPOP3ExcercizerForm::SaveMessageAs},
    {cmShowTimings, "Show T&imings\tCtrl+T", 'T', &TPOP3ExcercizerForm::ToggleShowTimings},
    {cmCheckServer, "Chec&k Server...\tCtrl+K", 'K', &TPOP3ExcercizerForm::CheckServerCommand},
    {cmSaveReport, "Sa&ve Report...\tCtrl+H", 'H', &TPOP3ExcercizerForm::SaveReportAs},
};

namespace {

// Set while a client operation is on the stack, also when it ends by an exception.
class TRunningOperation {
public:
    explicit TRunningOperation(bool& flag) : FFlag(flag) { FFlag = true; }
    ~TRunningOperation() { FFlag = false; }

private:
    bool& FFlag;
};

// The operations on a message: only they read the number fields.
bool ReadsTheNumbers(TPOP3ExcercizerForm::TOperation Operation)
{
    using C = TPop3Client;
    for (auto reads : {&C::List, &C::Top, &C::Dele, &C::Uidl, &C::Retr})
        if (Operation == reads) return true;
    return false;
}

// The Log-in Method submenu's order: Automatic first, then as the methods are numbered.
TPop3LogInMethod LogInMethodAt(int Position)
{
    return Position == 0 ? pop3Automatic : static_cast<TPop3LogInMethod>(Position - 1);
}

int PositionOf(TPop3LogInMethod Method)
{
    return Method == pop3Automatic ? 0 : Method + 1;
}

// The session the fields ask for.
struct TFieldsSession {
    TServerAddress Address;  // with the port to use and the protection the settings file adds
    THostOptions Options;    // its protection and trust only for a POP3 URL
    TPop3LogInMethod LogIn = pop3UserPass;
    String UserName;
};

TFieldsSession SessionOf(const String& Server, const String& UserName, const String& ServicePort)
{
    TFieldsSession session;
    session.Address = ParseServerAddress(Server);
    session.UserName = UserName;
    TServerAddress& address = session.Address;
    const TSettings settings = TSettings::Load(SettingsFileName());
    session.LogIn = settings.LogInFor(address.Host);
    session.Options = settings.OptionsFor(address.Host);
    // A host typed as always stays in plain text on the stored service, as it always did.
    if (!address.Url) {
        address.Port = ServicePort;
        session.Options.StartTls = false;
        session.Options.CAFile.clear();
        session.Options.TrustedCertificate.clear();
        return session;
    }
    if (address.Security == pop3Plain && session.Options.StartTls) address.Security = pop3StartTls;
    return session;
}

bool IsSessionOf(const TPop3Client& Client, const TFieldsSession& Session)
{
    return Client.Host() == Session.Address.Host && Client.Port() == Session.Address.Port &&
           Client.Security() == Session.Address.Security && Client.UserName() == Session.UserName;
}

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

String Describe(const String& UserName, const String& Host, const String& Port, TPop3Security Security)
{
    static const char* const protection[] = {"plain text", "TLS", "STLS"};
    return UserName + " at " + Host + ":" + Port + " (" + protection[Security] + ")";
}

}  // namespace

const TPropList& TPOP3ExcercizerForm::Published()
{
    using F = TPOP3ExcercizerForm;
    static const TPropList list(TForm::Published(), {
        Field("ConnectButton", &F::ConnectButton),
        Field("Wait1", &F::Wait1),
        Field("DisconnectButton", &F::DisconnectButton),
        Field("HostEdit", &F::HostEdit),
        Field("UserNameEdit", &F::UserNameEdit),
        Field("PassWordEdit", &F::PassWordEdit),
        Field("MsgNumEdit", &F::MsgNumEdit),
        Field("ListAllButton", &F::ListAllButton),
        Field("DeleteButton", &F::DeleteButton),
        Field("TopButton", &F::TopButton),
        Field("MsgLinesEdit", &F::MsgLinesEdit),
        Field("Pop3Client", &F::Pop3Client),
        Field("Panel1", &F::Panel1),
        Field("InfoLabel", &F::InfoLabel),
        Field("Label1", &F::Label1),
        Field("Label2", &F::Label2),
        Field("Label3", &F::Label3),
        Field("Label4", &F::Label4),
        Field("Label5", &F::Label5),
        Field("Bevel1", &F::Bevel1),
        Field("DisplayMemo", &F::DisplayMemo),
        Field("StatusPanel", &F::StatusPanel),
        Field("StatusLabel", &F::StatusLabel),
        Field("ProtectionLabel", &F::ProtectionLabel),
        Field("VexaCaption1", &F::VexaCaption1),
        Method<&F::FormCreate>("FormCreate"),
        Method<&F::FormCloseQuery>("FormCloseQuery"),
        Method<&F::Pop3ClientDisplay>("Pop3ClientDisplay"),
        Method<&F::ConnectButtonClick>("ConnectButtonClick"),
        Method<&F::DisconnectButtonClick>("DisconnectButtonClick"),
        Method<&F::TopButtonClick>("TopButtonClick"),
        Method<&F::ListAllButtonClick>("ListAllButtonClick"),
        Method<&F::DeleteButtonClick>("DeleteButtonClick"),
        Method<&F::Pop3ClientMessageBegin>("Pop3ClientMessageBegin"),
        Method<&F::Pop3ClientMessageEnd>("Pop3ClientMessageEnd"),
        Method<&F::Pop3ClientMessageLine>("Pop3ClientMessageLine"),
        Method<&F::Pop3ClientListBegin>("Pop3ClientListBegin"),
        Method<&F::Pop3ClientListEnd>("Pop3ClientListEnd"),
        Method<&F::Pop3ClientListLine>("Pop3ClientListLine"),
    });
    return list;
}

void TPOP3ExcercizerForm::FormCreate(TObject*)
{
    const TSettings settings = TSettings::Load(SettingsFileName());
    HostEdit->SetText(settings.Host);
    UserNameEdit->SetText(settings.UserName);
    ShowOperation("", "");
    DisplayMemo->SetAccessibleName("Transcript");
    Wait1->SetAccessibleName("Time left");
    FServicePort = Pop3Client->Port();
    // The description leaves the client's Uidl events unassigned; the window menu's Unique IDs
    // shows them.
    Pop3Client->OnUidlBegin = TNotifyEvent::Of<&TPOP3ExcercizerForm::Pop3ClientUidlBegin>(this);
    Pop3Client->OnUidlLine = TNotifyEvent::Of<&TPOP3ExcercizerForm::Pop3ClientUidlLine>(this);
    Pop3Client->OnUidlEnd = TNotifyEvent::Of<&TPOP3ExcercizerForm::Pop3ClientUidlEnd>(this);
    Pop3Client->OnStateChange = TNotifyEvent::Of<&TPOP3ExcercizerForm::Pop3ClientStateChange>(this);
    ShowProtection();
    AddWindowMenuItems();
    ShowTimings(settings.ShowTimings);
}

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
        CheckLogInMethod(SessionOf(HostEdit->Text(), UserNameEdit->Text(), FServicePort).LogIn);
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
    const bool saved = Exec("Save Message", [&] {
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
    return Exec("Check Server", [this] {
        // The check opens sessions of its own, with what the fields gave the client.
        const TPop3Client& client = *Pop3Client;
        TPop3Check check(nullptr);
        check.SetHost(client.Host());
        check.SetPort(client.Port());
        check.SetSecurity(client.Security());
        check.SetServer(ServerUrl(client.Host(), client.Port(), client.Security()));
        check.SetUserName(client.UserName());
        check.SetPassWord(client.PassWord());
        check.SetLogInMethod(client.LogInMethod());
        check.SetToken(client.Token());
        // The check tries STLS also on a host typed bare, which the session leaves in plain text:
        // it trusts what the settings trust for that host.
        const String hostRoots = TSettings::Load(SettingsFileName()).OptionsFor(client.Host()).CAFile;
        check.SetCAFile(client.CAFile().empty() ? hostRoots : client.CAFile());
        check.SetTimeOut(client.TimeOut());
        check.SetWait(Wait1);
        FLastReport = check.Run();
        for (const String& line : ReportTextLines(*FLastReport)) AddLine(line);
        return FLastReport->Reachable;
    }, false);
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
    if (AskCommandLine(Handle(), line)) ExecLine(line);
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

void TPOP3ExcercizerForm::FollowTheFields()
{
    const TFieldsSession wanted = SessionOf(HostEdit->Text(), UserNameEdit->Text(), FServicePort);
    TPop3Client& client = *Pop3Client;
    if (client.ProtocolState() != pop3Disconnected && !IsSessionOf(client, wanted)) {
        AddLine(Transcript::SessionChange(
            Describe(client.UserName(), client.Host(), client.Port(), client.Security()),
            Describe(wanted.UserName, wanted.Address.Host, wanted.Address.Port, wanted.Address.Security)));
        client.Quit();
    }
    client.SetHost(wanted.Address.Host);
    client.SetPort(wanted.Address.Port);
    client.SetSecurity(wanted.Address.Security);
    client.SetCAFile(wanted.Options.CAFile);
    client.SetTrustedCertificate(wanted.Options.TrustedCertificate);
    client.SetUserName(wanted.UserName);
    client.SetPassWord(PassWordEdit->Text());
    client.SetLogInMethod(wanted.LogIn);
    client.SetInitialResponse(wanted.Options.InitialResponse.value_or(pop3InitialResponseIfFits));
    String token;
    if (!wanted.Options.TokenFile.empty()) {
        if (!ReadToken(wanted.Options.TokenFile, token)) AddLine(Transcript::TokenFileUnreadable(wanted.Options.TokenFile));
    } else if (SaslNeedsToken(Pop3LogInMethodText(wanted.LogIn))) {
        token = PassWordEdit->Text();
    }
    client.SetToken(token);
}

void TPOP3ExcercizerForm::FormCloseQuery(TObject*, bool&)
{
    const String file = SettingsFileName();
    TSettings settings = TSettings::Load(file);
    settings.Host = HostEdit->Text();
    settings.UserName = UserNameEdit->Text();
    try {
        settings.Save(file);
    } catch (const Exception& e) {
        // The window closes all the same: the user may have no way to repair the folder now.
        Application->ShowException(Exception(e.Message() + ". The server and the user name were not saved"));
    }
}

bool TPOP3ExcercizerForm::ExecCommand(const String& Name, TOperation Operation)
{
    return Exec(Name, [this, Operation] { return (Pop3Client->*Operation)(); }, ReadsTheNumbers(Operation));
}

bool TPOP3ExcercizerForm::ExecLine(const String& Line)
{
    return Exec("Send", [this, &Line] { return Pop3Client->SendRaw(Line); }, false);
}

bool TPOP3ExcercizerForm::Refused() const
{
    if (FOperationRunning) MessageBeep(MB_OK);
    return FOperationRunning;
}

bool TPOP3ExcercizerForm::Exec(const String& Name, const std::function<bool()>& Operation, bool ReadsNumbers)
{
    // The client pumps messages between the lines of a listing without the wait control's
    // filter; a click handled there must not start a second dialogue inside the first.
    if (Refused()) return false;
    // A field that is no number stops the operation before anything else is done.
    const int32_t msgNum = ReadsNumbers ? StrToInt(MsgNumEdit->Text()) : Pop3Client->MsgNum();
    const int32_t msgLines = ReadsNumbers ? StrToInt(MsgLinesEdit->Text()) : Pop3Client->MsgLines();
    ShowOperation(Name + " started", "");
    const TStopwatch took;
    bool ok;
    {
        TRunningOperation running(FOperationRunning);
        FollowTheFields();
        Pop3Client->SetMsgNum(msgNum);
        Pop3Client->SetMsgLines(msgLines);
        ok = Operation();
    }
    ShowOperation(Name + (ok ? " ok" : " failed"), Pop3Text::TimingSuffix(took.ElapsedMs()));
    return ok;
}

void TPOP3ExcercizerForm::ShowOperation(const String& Text, const String& Time)
{
    InfoLabel->SetCaption(Text);
    StatusLabel->SetCaption(Text + Time);
}

void TPOP3ExcercizerForm::ShowProtection()
{
    const String protection = Pop3Client->Protection();
    ProtectionLabel->SetCaption(protection.empty() ? "Not connected" : "Connection: " + protection);
}

void TPOP3ExcercizerForm::Pop3ClientStateChange(TObject*)
{
    ShowProtection();
}

void TPOP3ExcercizerForm::ConnectButtonClick(TObject*)
{
    // Each step after a failed one would only fail again, the same way or after another wait.
    if (!ExecCommand("Connect", &TPop3Client::Connect)) return;
    switch (Pop3Client->LogInMethod()) {
    case pop3UserPass:
        if (ExecCommand("User", &TPop3Client::User)) ExecCommand("Pass", &TPop3Client::Pass);
        return;
    case pop3Apop: ExecCommand("Apop", &TPop3Client::Apop); return;
    case pop3Automatic: ExecCommand("LogIn", &TPop3Client::LogIn); return;
    default: ExecCommand("Auth", &TPop3Client::Auth); return;
    }
}

void TPOP3ExcercizerForm::DisconnectButtonClick(TObject*)
{
    ExecCommand("Quit", &TPop3Client::Quit);
}

void TPOP3ExcercizerForm::TopButtonClick(TObject*)
{
    ExecCommand("Top", &TPop3Client::Top);
}

void TPOP3ExcercizerForm::ListAllButtonClick(TObject*)
{
    // A refused click leaves the number as it was, for the next Delete or Top.
    if (Refused()) return;
    MsgNumEdit->SetText("0");
    ExecCommand("List All", &TPop3Client::List);
}

void TPOP3ExcercizerForm::DeleteButtonClick(TObject*)
{
    ExecCommand("Dele", &TPop3Client::Dele);
}

void TPOP3ExcercizerForm::AddLine(const String& Line)
{
    DisplayMemo->Lines()->Add(Line);
}

void TPOP3ExcercizerForm::Pop3ClientDisplay(TObject*, const String& Msg)
{
    AddLine(Msg);
}

void TPOP3ExcercizerForm::Pop3ClientMessageBegin(TObject* Sender)
{
    AddLine(Transcript::MessageBegin(static_cast<TPop3Client*>(Sender)->MsgNum()));
}

void TPOP3ExcercizerForm::Pop3ClientMessageEnd(TObject* Sender)
{
    AddLine(Transcript::MessageEnd(static_cast<TPop3Client*>(Sender)->MsgNum()));
}

void TPOP3ExcercizerForm::Pop3ClientMessageLine(TObject* Sender)
{
    AddLine(static_cast<TPop3Client*>(Sender)->LastResponse());
}

void TPOP3ExcercizerForm::Pop3ClientUidlBegin(TObject*)
{
    AddLine(Transcript::UidlBegin());
}

void TPOP3ExcercizerForm::Pop3ClientUidlLine(TObject* Sender)
{
    auto* client = static_cast<TPop3Client*>(Sender);
    AddLine(Transcript::UidlLine(client->MsgNum(), client->MsgUidl()));
}

void TPOP3ExcercizerForm::Pop3ClientUidlEnd(TObject*)
{
    AddLine(Transcript::UidlEnd());
}

void TPOP3ExcercizerForm::Pop3ClientListBegin(TObject*)
{
    AddLine(Transcript::ListBegin());
}

void TPOP3ExcercizerForm::Pop3ClientListEnd(TObject*)
{
    AddLine(Transcript::ListEnd());
}

void TPOP3ExcercizerForm::Pop3ClientListLine(TObject* Sender)
{
    auto* client = static_cast<TPop3Client*>(Sender);
    AddLine(Transcript::ListLine(client->MsgNum(), client->MsgSize()));
}
