#include "app/PopTst1.h"

#include <commdlg.h>

#include <vector>

#include "app/CommandDialog.h"
#include "app/ServerAddress.h"
#include "app/Settings.h"
#include "caption/VexaCap.h"
#include "classlib/Bevel.h"
#include "classlib/Button.h"
#include "classlib/Edit.h"
#include "classlib/IniFiles.h"
#include "classlib/Label.h"
#include "classlib/Memo.h"
#include "classlib/Panel.h"
#include "classlib/Published.h"
#include "classlib/Registration.h"
#include "classlib/SysUtils.h"
#include "pop3/Pop3Cli.h"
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

namespace {

const String kSection = "Data";
const String kHostKey = "Host";
const String kUserNameKey = "UserName";
// In a section named after the host: "1" for STLS on pop3:// URLs, a CA file for its
// certificate, the fingerprint of a certificate the user trusts.
const String kStartTlsKey = "StartTls";
const String kCAFileKey = "CAFile";
const String kTrustedCertificateKey = "TrustedCertificate";
// In "Data": "1" when the window logs in with APOP.
const String kApopKey = "Apop";

// The window menu's items below its separator: their mnemonics and their keys.
struct TMenuItem {
    WPARAM Command;
    const char* Text;
    WORD Key;  // with Ctrl; 0 for none
};
const TMenuItem MenuItems[] = {
    {TPOP3ExcercizerForm::cmMessageCount, "Message &Count\tCtrl+M", 'M'},
    {TPOP3ExcercizerForm::cmUniqueIds, "&Unique IDs\tCtrl+U", 'U'},
    {TPOP3ExcercizerForm::cmRetrieveMessage, "Re&trieve Message\tCtrl+R", 'R'},
    {TPOP3ExcercizerForm::cmCapabilities, "Ca&pabilities\tCtrl+P", 'P'},
    {TPOP3ExcercizerForm::cmSendCommand, "&Send Command...\tCtrl+E", 'E'},
    {TPOP3ExcercizerForm::cmCopyTranscript, "C&opy Transcript\tCtrl+Shift+C", 'C'},
    {TPOP3ExcercizerForm::cmSaveTranscript, "S&ave Transcript...\tCtrl+S", 'S'},
    {TPOP3ExcercizerForm::cmClearTranscript, "Cl&ear Transcript\tCtrl+L", 'L'},
    {TPOP3ExcercizerForm::cmApopLogIn, "APOP &Log-in", 0},
};

// Set while a client operation is on the stack, also when it ends by an exception.
class TRunningOperation {
public:
    explicit TRunningOperation(bool& flag) : FFlag(flag) { FFlag = true; }
    ~TRunningOperation() { FFlag = false; }

private:
    bool& FFlag;
};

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
    TIniFile settings(SettingsFileName());
    HostEdit->SetText(settings.ReadString(kSection, kHostKey, ""));
    UserNameEdit->SetText(settings.ReadString(kSection, kUserNameKey, ""));
    InfoLabel->SetCaption("");
    DisplayMemo->SetAccessibleName("Transcript");
    Wait1->SetAccessibleName("Time left");
    FServicePort = Pop3Client->Port();
    // The description leaves the client's Uidl events unassigned; the window menu's Unique IDs
    // shows them.
    Pop3Client->OnUidlBegin = TNotifyEvent::Of<&TPOP3ExcercizerForm::Pop3ClientUidlBegin>(this);
    Pop3Client->OnUidlLine = TNotifyEvent::Of<&TPOP3ExcercizerForm::Pop3ClientUidlLine>(this);
    Pop3Client->OnUidlEnd = TNotifyEvent::Of<&TPOP3ExcercizerForm::Pop3ClientUidlEnd>(this);
    AddWindowMenuItems();
    SetApopLogIn(settings.ReadString(kSection, kApopKey, "") == "1");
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
}

void TPOP3ExcercizerForm::SetApopLogIn(bool Value)
{
    FApopLogIn = Value;
    Pop3Client->SetLogInWithApop(Value);
    const UINT check = Value ? MF_CHECKED : MF_UNCHECKED;
    CheckMenuItem(GetSystemMenu(Handle(), FALSE), cmApopLogIn, MF_BYCOMMAND | check);
}

void TPOP3ExcercizerForm::SaveTranscriptAs()
{
    char name[MAX_PATH] = "transcript.txt";
    OPENFILENAMEA dialog = {};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = Handle();
    dialog.lpstrFilter = "Text files (*.txt)\0*.txt\0All files\0*.*\0";
    dialog.lpstrFile = name;
    dialog.nMaxFile = sizeof name;
    dialog.lpstrDefExt = "txt";
    dialog.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (GetSaveFileNameA(&dialog)) SaveTranscript(name);
}

void TPOP3ExcercizerForm::SaveTranscript(const String& FileName)
{
    // Written beside the target first, so that a failure leaves no half of it under its name.
    const String part = FileName + ".part";
    const String text = DisplayMemo->Lines()->Text();
    HANDLE file = CreateFileA(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    bool ok = file != INVALID_HANDLE_VALUE &&
              WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
              written == text.size();
    if (file != INVALID_HANDLE_VALUE) ok = CloseHandle(file) && ok;
    ok = ok && MoveFileExA(part.c_str(), FileName.c_str(), MOVEFILE_REPLACE_EXISTING);
    if (!ok) {
        DeleteFileA(part.c_str());
        throw Exception(Format("Cannot save the transcript to %s", {FileName}));
    }
}

void TPOP3ExcercizerForm::WndProc(TMessage& m)
{
    switch (m.Msg) {
    case WM_SYSCOMMAND: return WMSysCommand(m);
    case WM_COMMAND: return WMCommand(m);
    default: return TForm::WndProc(m);
    }
}

void TPOP3ExcercizerForm::WMCommand(TMessage& m)
{
    // An accelerator whose command the platform did not find in the window menu.
    if (HIWORD(m.WParam) != 1 || !MenuCommand(LOWORD(m.WParam))) TForm::WndProc(m);
}

void TPOP3ExcercizerForm::WMSysCommand(TMessage& m)
{
    if (!MenuCommand(m.WParam & 0xFFF0)) TForm::WndProc(m);
}

bool TPOP3ExcercizerForm::MenuCommand(WPARAM Command)
{
    const bool ours = Command >= cmMessageCount && Command <= cmSendCommand;
    if (!ours) return false;
    // As with the buttons, nothing starts while an operation runs.
    if (FOperationRunning) {
        MessageBeep(MB_OK);
        return true;
    }
    switch (Command) {
    case cmMessageCount:
        if (ExecCommand("Stat", &TPop3Client::Stat))
            AddLine("MsgCount = " + IntToStr(Pop3Client->MsgCount()) + "       MsgSize = " +
                    IntToStr(Pop3Client->MsgSize()));
        break;
    case cmUniqueIds: {
        // One message's id comes in the reply itself, without the Uidl events.
        int32_t asked = 0;
        const bool one = TryStrToInt(MsgNumEdit->Text(), asked) && asked > 0;
        if (ExecCommand("Uidl", &TPop3Client::Uidl) && one) Pop3ClientUidlLine(Pop3Client);
        break;
    }
    case cmRetrieveMessage: ExecCommand("Retr", &TPop3Client::Retr); break;
    case cmCapabilities:
        if (ExecCommand("Capa", &TPop3Client::Capa))
            for (int i = 0; i < Pop3Client->Capabilities().Count(); ++i) AddLine(Pop3Client->Capabilities()[i]);
        break;
    case cmCopyTranscript:
        DisplayMemo->SelectAll();
        DisplayMemo->CopyToClipboard();
        break;
    case cmSaveTranscript: SaveTranscriptAs(); break;
    case cmSendCommand: {
        String line;
        if (AskCommandLine(Handle(), line)) ExecLine(line);
        break;
    }
    case cmClearTranscript: DisplayMemo->Lines()->Clear(); break;
    case cmApopLogIn: {
        SetApopLogIn(!FApopLogIn);
        TIniFile(SettingsFileName()).WriteString(kSection, kApopKey, FApopLogIn ? "1" : "0");
        break;
    }
    }
    return true;
}

void TPOP3ExcercizerForm::ApplyServer()
{
    TServerAddress address = ParseServerAddress(HostEdit->Text());
    Pop3Client->SetHost(address.Host);
    Pop3Client->SetPort(address.Url ? address.Port : FServicePort);
    Pop3Client->SetCAFile("");
    Pop3Client->SetTrustedCertificate("");
    // A host typed as always stays in plain text, as it always did.
    if (!address.Url) {
        Pop3Client->SetSecurity(pop3Plain);
        return;
    }
    TIniFile settings(SettingsFileName());
    if (address.Security == pop3Plain && settings.ReadString(address.Host, kStartTlsKey, "") == "1")
        address.Security = pop3StartTls;
    Pop3Client->SetSecurity(address.Security);
    Pop3Client->SetCAFile(settings.ReadString(address.Host, kCAFileKey, ""));
    Pop3Client->SetTrustedCertificate(settings.ReadString(address.Host, kTrustedCertificateKey, ""));
}

void TPOP3ExcercizerForm::FormCloseQuery(TObject*, bool&)
{
    // Never the password: the file is plain text.
    TIniFile settings(SettingsFileName());
    settings.WriteString(kSection, kHostKey, HostEdit->Text());
    settings.WriteString(kSection, kUserNameKey, UserNameEdit->Text());
}

bool TPOP3ExcercizerForm::ExecCommand(const String& Name, TOperation Operation)
{
    return Exec(Name, [this, Operation] { return (Pop3Client->*Operation)(); });
}

bool TPOP3ExcercizerForm::ExecLine(const String& Line)
{
    return Exec("Send", [this, &Line] { return Pop3Client->SendRaw(Line); });
}

bool TPOP3ExcercizerForm::Exec(const String& Name, const std::function<bool()>& Operation)
{
    // The client pumps messages between the lines of a listing without the wait control's
    // filter; a click handled there must not start a second dialogue inside the first.
    if (FOperationRunning) {
        MessageBeep(MB_OK);
        return false;
    }
    ApplyServer();
    Pop3Client->SetUserName(UserNameEdit->Text());
    Pop3Client->SetPassWord(PassWordEdit->Text());
    Pop3Client->SetMsgNum(StrToInt(MsgNumEdit->Text()));
    Pop3Client->SetMsgLines(StrToInt(MsgLinesEdit->Text()));
    InfoLabel->SetCaption(Name + " started");
    bool ok;
    {
        TRunningOperation running(FOperationRunning);
        ok = Operation();
    }
    InfoLabel->SetCaption(Name + (ok ? " ok" : " failed"));
    return ok;
}

void TPOP3ExcercizerForm::ConnectButtonClick(TObject*)
{
    ExecCommand("Connect", &TPop3Client::Connect);
    if (FApopLogIn) {
        ExecCommand("Apop", &TPop3Client::Apop);
        return;
    }
    ExecCommand("User", &TPop3Client::User);
    ExecCommand("Pass", &TPop3Client::Pass);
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
    AddLine("*** Message " + IntToStr(static_cast<TPop3Client*>(Sender)->MsgNum()) + " begin ***");
}

void TPOP3ExcercizerForm::Pop3ClientMessageEnd(TObject* Sender)
{
    AddLine("*** Message " + IntToStr(static_cast<TPop3Client*>(Sender)->MsgNum()) + " end ***");
}

void TPOP3ExcercizerForm::Pop3ClientMessageLine(TObject* Sender)
{
    AddLine(static_cast<TPop3Client*>(Sender)->LastResponse());
}

void TPOP3ExcercizerForm::Pop3ClientUidlBegin(TObject*)
{
    AddLine("*** Uidl begin ***");
}

void TPOP3ExcercizerForm::Pop3ClientUidlLine(TObject* Sender)
{
    auto* client = static_cast<TPop3Client*>(Sender);
    AddLine("MsgNum = " + IntToStr(client->MsgNum()) + "       Uidl = " + client->MsgUidl());
}

void TPOP3ExcercizerForm::Pop3ClientUidlEnd(TObject*)
{
    AddLine("*** Uidl End ***");
}

void TPOP3ExcercizerForm::Pop3ClientListBegin(TObject*)
{
    AddLine("*** List begin ***");
}

void TPOP3ExcercizerForm::Pop3ClientListEnd(TObject*)
{
    AddLine("*** List End ***");
}

void TPOP3ExcercizerForm::Pop3ClientListLine(TObject* Sender)
{
    auto* client = static_cast<TPop3Client*>(Sender);
    AddLine("MsgNum = " + IntToStr(client->MsgNum()) + "       MsgSize = " + IntToStr(client->MsgSize()));
}
