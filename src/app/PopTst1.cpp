#include "app/PopTst1.h"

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
    FServicePort = Pop3Client->Port();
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
        ok = (Pop3Client->*Operation)();
    }
    InfoLabel->SetCaption(Name + (ok ? " ok" : " failed"));
    return ok;
}

void TPOP3ExcercizerForm::ConnectButtonClick(TObject*)
{
    ExecCommand("Connect", &TPop3Client::Connect);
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
