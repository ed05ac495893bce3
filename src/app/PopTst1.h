// TPOP3ExcercizerForm: the exerciser's window. The fields give the client its server, account and
// message; each button runs one client operation through ExecCommand; every line the client
// reports lands in the transcript.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

#include "oauth/CodeFlow.h"
#include "oauth/DeviceFlow.h"
#include "app/Settings.h"
#include "check/CheckReport.h"
#include "classlib/Forms.h"

class TButton;
class TEdit;
class TLabel;
class TPanel;
class TBevel;
class TMemo;
class TWait;
class TPop3Client;
class TVexaCaption;
struct TFieldsSession;

class TPOP3ExcercizerForm : public TForm {
public:
    using TForm::TForm;
    String ClassName() const override { return "TPOP3ExcercizerForm"; }
    static const TPropList& Published();

    // Published fields, set by the stored description.
    TButton* ConnectButton = nullptr;
    TWait* Wait1 = nullptr;
    TButton* DisconnectButton = nullptr;
    TEdit* HostEdit = nullptr;
    TEdit* UserNameEdit = nullptr;
    TEdit* PassWordEdit = nullptr;
    TEdit* MsgNumEdit = nullptr;
    TButton* ListAllButton = nullptr;
    TButton* DeleteButton = nullptr;
    TButton* TopButton = nullptr;
    TEdit* MsgLinesEdit = nullptr;
    TPop3Client* Pop3Client = nullptr;
    TPanel* Panel1 = nullptr;
    TLabel* InfoLabel = nullptr;
    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TLabel* Label3 = nullptr;
    TLabel* Label4 = nullptr;
    TLabel* Label5 = nullptr;
    TBevel* Bevel1 = nullptr;
    TMemo* DisplayMemo = nullptr;
    // The status strip under the transcript: the last operation with its time, and the
    // connection's protection.
    TPanel* StatusPanel = nullptr;
    TLabel* StatusLabel = nullptr;
    TLabel* ProtectionLabel = nullptr;
    // Paints the title bar; the window works the same without it.
    TVexaCaption* VexaCaption1 = nullptr;

    // Published event handlers.
    void FormCreate(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void Pop3ClientDisplay(TObject* Sender, const String& Msg);
    void ConnectButtonClick(TObject* Sender);
    void DisconnectButtonClick(TObject* Sender);
    void TopButtonClick(TObject* Sender);
    void ListAllButtonClick(TObject* Sender);
    void DeleteButtonClick(TObject* Sender);
    void Pop3ClientMessageBegin(TObject* Sender);
    void Pop3ClientMessageEnd(TObject* Sender);
    void Pop3ClientMessageLine(TObject* Sender);
    void Pop3ClientListBegin(TObject* Sender);
    void Pop3ClientListEnd(TObject* Sender);
    void Pop3ClientListLine(TObject* Sender);

    // A client operation bound to the client: Connect, User, Pass, Quit, List, Top or Dele.
    using TOperation = bool (TPop3Client::*)();
    // Gives the client the session the fields name (Session, or else the fields and the
    // settings file read now) and runs Operation, showing Name with " started", then " ok" or
    // " failed"; the number fields only for the operations on a message. When the fields name
    // another server or user than the open session's, that session ends first. Refused, with a
    // beep and nothing sent, while another operation runs.
    bool ExecCommand(const String& Name, TOperation Operation, const TFieldsSession* Session = nullptr);
    // The same for a command line a user typed ("Send Command...").
    bool ExecLine(const String& Line);

    // The commands below a separator in the window menu; their ids are multiples of 16 below
    // the system's own, as the window menu wants.
    enum TMenuCommand : WPARAM {
        cmMessageCount = 0x0100,
        cmUniqueIds = 0x0110,
        cmRetrieveMessage = 0x0120,
        cmCapabilities = 0x0130,
        cmCopyTranscript = 0x0140,
        cmClearTranscript = 0x0150,
        cmSaveTranscript = 0x0170,
        cmSendCommand = 0x0180,
        cmSaveMessage = 0x0190,
        cmShowTimings = 0x01A0,
        cmCheckServer = 0x01B0,
        cmSaveReport = 0x01C0,
        cmUtf8 = 0x01D0,
        cmLanguage = 0x01E0,
        cmGetToken = 0x01F0,
        // The Log-in Method submenu: this plus 16 times the method.
        cmLogInMethod = 0x0200,
    };
    static WPARAM LogInMethodCommand(TPop3LogInMethod Method) { return cmLogInMethod + 16 * Method; }
    void WndProc(TMessage& Message) override;
    // Writes the transcript, each line followed by CR LF, to FileName whole or not at all.
    // Exception "Cannot save the transcript to <name>" when it cannot.
    void SaveTranscript(const String& FileName);
    // RETR of the message in the number field, as the server sent it (RetrOctets), written to
    // FileName whole or not at all; as ExecCommand, named "Save Message". Exception "Cannot save
    // message <n> to <name>" when the message came but the file cannot be written.
    bool SaveMessage(const String& FileName);
    // TPop3Check against the fields' server and account, as ExecCommand runs an operation
    // (named "Check Server"); the report's text goes into the transcript.
    bool CheckServer();
    // The last check's report; nullptr before the first.
    const TCheckReport* LastReport() const { return FLastReport ? &*FLastReport : nullptr; }
    // The last report as an HTML page, written to FileName whole or not at all. Exception
    // "Cannot save the report to <name>" when it cannot.
    void SaveReport(const String& FileName);
    // The device flow (Device showing the code and waiting) or the browser flow (Browser), as
    // the provider that the settings name for the host in the server field wants, for the user
    // in the fields; the token kept when granted. The transcript says which, and why not.
    bool GetToken(const TDeviceFlowHost& Device, const TCodeFlowHost& Browser);

private:
    // The window menu's items below its separator: their mnemonics, keys and handlers.
    struct TMenuItem {
        WPARAM Command;
        const char* Text;
        WORD Key;  // with Ctrl; 0 for none
        void (TPOP3ExcercizerForm::*Run)();
    };
    static const TMenuItem MenuItems[];

    void WMSysCommand(TMessage& m);
    void WMCommand(TMessage& m);
    void AddWindowMenuItems();
    // Runs a window menu command; false when it is none of ours.
    bool MenuCommand(WPARAM Command);
    void MessageCount();
    void UniqueIds();
    void RetrieveMessage();
    void Capabilities();
    // UTF8: the session in UTF-8 mode, as the button operations run.
    void EnterUtf8Mode();
    // Asks for a language tag and sends LANG with it; with none, LANG lists the languages.
    void ChooseLanguage();
    void SendCommandLine();
    void CopyTranscript();
    // Asks where to save the transcript, with the platform's save dialog, and saves it there.
    void SaveTranscriptAs();
    void ClearTranscript();
    // Asks where to save the message, with the platform's save dialog, and saves it there.
    void SaveMessageAs();
    void CheckServerCommand();
    void GetTokenCommand();
    // Asks where to save the last report, with the platform's save dialog, and saves it there.
    void SaveReportAs();
    // Turns the timings of the transcript's status lines on or off, remembered in the settings.
    void ToggleShowTimings();
    // The timings on or off, and the menu item's check.
    void ShowTimings(bool On);
    // What InfoLabel says of the last operation, and the strip with Time after it.
    void ShowOperation(const String& Text, const String& Time);
    void ShowProtection();
    void Pop3ClientStateChange(TObject* Sender);
    void WMInitMenuPopup(TMessage& m);
    // The method becomes the host's in the server field, or, with no host there, every host's
    // that names none; remembered in the settings file.
    void ChooseLogInMethod(TPop3LogInMethod Method);
    void CheckLogInMethod(TPop3LogInMethod Method);
    void Pop3ClientUidlBegin(TObject* Sender);
    void Pop3ClientUidlLine(TObject* Sender);
    void Pop3ClientUidlEnd(TObject* Sender);
    void AddLine(const String& Line);
    // A beep, and true, while an operation runs: nothing may start then.
    bool Refused() const;
    // ExecCommand's steps around any operation of the client, which is given the session.
    using TSessionOperation = std::function<bool(const TFieldsSession& Session)>;
    bool Exec(const String& Name, const TSessionOperation& Operation, bool ReadsNumbers,
              const TFieldsSession* Session = nullptr);
    // The session the fields name, with what the settings file (read once) says of its host;
    // a token file that cannot be read is said in the transcript.
    TFieldsSession FieldsSession();
    // Session into the client; an open session with another server or user ends first, with QUIT.
    void FollowTheFields(const TFieldsSession& Session);

    String FServicePort;  // the client's stored port, for a server typed without a URL
    HMENU FLogInMethodMenu = nullptr;  // the window menu's, which frees it
    struct TAcceleratorsFree {
        void operator()(HACCEL h) const { DestroyAcceleratorTable(h); }
    };
    std::unique_ptr<std::remove_pointer_t<HACCEL>, TAcceleratorsFree> FAccelerators;
    bool FOperationRunning = false;
    std::optional<TCheckReport> FLastReport;
};

extern TPOP3ExcercizerForm* POP3ExcercizerForm;

// Makes the window's class and every class its stored description names known to the reader.
void RegisterExerciserComponents();
