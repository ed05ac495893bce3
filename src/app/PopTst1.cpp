#include "app/PopTst1.h"

#include <ctime>

#include "app/FieldsSession.h"
#include "app/Settings.h"
#include "app/TokenLogIn.h"
#include "app/Transcript.h"
#include "caption/VexaCap.h"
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

TFieldsSession TPOP3ExcercizerForm::FieldsSession()
{
    const TFields fields{HostEdit->Text(), UserNameEdit->Text(), PassWordEdit->Text()};
    TFieldsSession session = SessionOf(fields, TSettings::Load(SettingsFileName()), FServicePort);
    if (!session.UnreadableTokenFile.empty()) AddLine(Transcript::TokenFileUnreadable(session.UnreadableTokenFile));
    if (session.KeptToken) {
        const String why = TakeKeptToken(session, std::time(nullptr));
        if (!why.empty()) AddLine(why);
    }
    return session;
}

void TPOP3ExcercizerForm::FollowTheFields(const TFieldsSession& Session)
{
    TPop3Client& client = *Pop3Client;
    if (client.ProtocolState() != pop3Disconnected && !IsSessionOf(client.Account(), Session.Account)) {
        AddLine(Transcript::SessionChange(Describe(client.Account()), Describe(Session.Account)));
        client.Quit();
    }
    client.SetAccount(Session.Account);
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

bool TPOP3ExcercizerForm::ExecCommand(const String& Name, TOperation Operation, const TFieldsSession* Session)
{
    return Exec(Name, [this, Operation](const TFieldsSession&) { return (Pop3Client->*Operation)(); },
                ReadsTheNumbers(Operation), Session);
}

bool TPOP3ExcercizerForm::ExecLine(const String& Line)
{
    return Exec("Send", [this, &Line](const TFieldsSession&) { return Pop3Client->SendRaw(Line); }, false);
}

bool TPOP3ExcercizerForm::Refused() const
{
    if (FOperationRunning) MessageBeep(MB_OK);
    return FOperationRunning;
}

bool TPOP3ExcercizerForm::Exec(const String& Name, const TSessionOperation& Operation, bool ReadsNumbers,
                               const TFieldsSession* Session)
{
    // The client pumps messages between the lines of a listing without the wait control's
    // filter; a click handled there must not start a second dialogue inside the first.
    if (Refused()) return false;
    // A field that is no number stops the operation before anything else is done.
    const int32_t msgNum = ReadsNumbers ? StrToInt(MsgNumEdit->Text()) : Pop3Client->MsgNum();
    const int32_t msgLines = ReadsNumbers ? StrToInt(MsgLinesEdit->Text()) : Pop3Client->MsgLines();
    const TFieldsSession session = Session ? *Session : FieldsSession();
    ShowOperation(Name + " started", "");
    const TStopwatch took;
    bool ok;
    {
        TRunningOperation running(FOperationRunning);
        FollowTheFields(session);
        Pop3Client->SetMsgNum(msgNum);
        Pop3Client->SetMsgLines(msgLines);
        ok = Operation(session);
    }
    if (!ok)
        for (const String& line : RefusedTokenLines(session, *Pop3Client, std::time(nullptr))) AddLine(line);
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
    // The fields and the settings are read once for all the steps. A refused click reads nothing.
    if (Refused()) return;
    const TFieldsSession session = FieldsSession();
    // Each step after a failed one would only fail again, the same way or after another wait.
    if (!ExecCommand("Connect", &TPop3Client::Connect, &session)) return;
    switch (session.Account.LogInMethod) {
    case pop3UserPass:
        if (ExecCommand("User", &TPop3Client::User, &session)) ExecCommand("Pass", &TPop3Client::Pass, &session);
        return;
    case pop3Apop: ExecCommand("Apop", &TPop3Client::Apop, &session); return;
    case pop3Automatic: ExecCommand("LogIn", &TPop3Client::LogIn, &session); return;
    default: ExecCommand("Auth", &TPop3Client::Auth, &session); return;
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
    DisplayMemo->Lines()->Add(Transcript::Shown(Line));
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
