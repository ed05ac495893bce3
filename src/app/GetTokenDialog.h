// The window menu's "Get Token...": the device flow's code and the address to enter it at (or,
// for the browser flow, the sign-in address the browser was opened on), in a small window of
// their own, the wait control counting down the time left, and Cancel.
#pragma once

#include "classlib/Button.h"
#include "classlib/Edit.h"
#include "classlib/Forms.h"
#include "classlib/Label.h"
#include "oauth/CodeFlow.h"
#include "oauth/DeviceFlow.h"
#include "wait/Wait.h"

class TGetTokenDialog {
public:
    TGetTokenDialog();
    ~TGetTokenDialog();
    TGetTokenDialog(const TGetTokenDialog&) = delete;
    TGetTokenDialog& operator=(const TGetTokenDialog&) = delete;

    // What the device flow needs: Show fills the window in and shows it; each Wait keeps the
    // messages flowing (the countdown, the Cancel button) and says false once the user cancelled.
    TDeviceFlowHost DeviceHost();
    // The same for the browser flow: OpenBrowser shows the window, then has Open open the address.
    TCodeFlowHost BrowserHost(std::function<void(const String& Url)> Open = OpenInBrowser);

    // For the tests: the window and its parts.
    TForm* Form() const { return FForm; }
    TEdit* Code() const { return FCode; }
    TLabel* Address() const { return FAddress; }
    TWait* Countdown() const { return FCountdown; }
    TButton* Cancel() const { return FCancel; }

private:
    void Show(const String& Intro, const String& Address, const String& Code, long long Seconds);
    bool Wait(long long Seconds);
    void CancelClick(TObject* Sender);

    TForm* FForm;
    TLabel* FIntro;
    TLabel* FAddress;
    TEdit* FCode;
    TWait* FCountdown;
    TButton* FCancel;
    bool FCancelled = false;
};
