// TPOP3ExcercizerForm: the exerciser's window. The fields give the client its server, account and
// message; each button runs one client operation through ExecCommand; every line the client
// reports lands in the transcript.
#pragma once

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
    // Copies the fields into the client and runs Operation, showing Name with " started", then
    // " ok" or " failed". Refused, with a beep and nothing sent, while another operation runs.
    bool ExecCommand(const String& Name, TOperation Operation);

    // Whether a client operation is on the stack.
    bool OperationRunning() const { return FOperationRunning; }

private:
    void AddLine(const String& Line);
    // The server field into the client: its host, and for a POP3 URL its port and protection,
    // with what the settings file says of that host.
    void ApplyServer();

    String FServicePort;  // the client's stored port, for a server typed without a URL
    bool FOperationRunning = false;
};

extern TPOP3ExcercizerForm* POP3ExcercizerForm;

// Makes the window's class and every class its stored description names known to the reader.
void RegisterExerciserComponents();
