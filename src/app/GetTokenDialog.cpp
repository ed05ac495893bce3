#include "app/GetTokenDialog.h"

#include <ctime>

#include "classlib/Application.h"

namespace {

long long Now() { return static_cast<long long>(std::time(nullptr)); }

// The longest the wait loop rests between passes: the countdown ticks once a second.
constexpr DWORD kPassMs = 100;

// A control of the window, where it goes.
template <typename T>
T* Placed(TForm* Form, int Left, int Top, int Width, int Height)
{
    auto* control = new T(Form);
    control->SetParent(Form);
    control->SetBounds(Left, Top, Width, Height);
    return control;
}

}  // namespace

TGetTokenDialog::TGetTokenDialog() : FForm(new TForm(Application))
{
    FForm->SetBorderStyle(bsDialog);
    FForm->SetPosition(poScreenCenter);
    FForm->SetCaption("Get Token");
    FForm->SetBounds(0, 0, 380, 190);
    FIntro = Placed<TLabel>(FForm, 12, 12, 350, 16);
    FAddress = Placed<TLabel>(FForm, 12, 34, 350, 16);
    FCode = Placed<TEdit>(FForm, 12, 56, 200, 24);
    FCountdown = Placed<TWait>(FForm, 12, 92, 350, 22);
    FCountdown->SetInterval(1000);
    FCountdown->SetAccessibleName("Time left");
    FCancel = Placed<TButton>(FForm, 287, 124, 75, 25);
    FCancel->SetCaption("Cancel");
    FCancel->OnClick = TNotifyEvent::Of<&TGetTokenDialog::CancelClick>(this);
}

TGetTokenDialog::~TGetTokenDialog() { delete FForm; }

TDeviceFlowHost TGetTokenDialog::DeviceHost()
{
    TDeviceFlowHost host;
    host.Show = [this](const TDeviceCode& Code) {
        Show("Open this address in a browser, sign in and enter the code:", Code.VerificationUri, Code.UserCode,
             Code.ExpiresAt - Now());
    };
    host.Wait = [this](long long Seconds) { return Wait(Seconds); };
    host.Now = Now;
    return host;
}

TCodeFlowHost TGetTokenDialog::BrowserHost(std::function<void(const String& Url)> Open)
{
    TCodeFlowHost host;
    host.OpenBrowser = [this, Open](const String& Url) {
        // The address in the field too, for a browser that did not open.
        Show("Sign in in the browser that opened on this address:", Url.substr(0, Url.find('?')), Url, kCodeFlowSeconds);
        Open(Url);
    };
    host.Wait = [this](long long Seconds) { return Wait(Seconds); };
    host.Now = Now;
    return host;
}

void TGetTokenDialog::Show(const String& Intro, const String& Address, const String& Code, long long Seconds)
{
    FIntro->SetCaption(Intro);
    FAddress->SetCaption(Address);
    FCode->SetText(Code);
    FCountdown->SetCaption(IntToStr(Seconds));
    FForm->Show();
    // Read-only, but selectable, so that the code can be copied into the browser.
    SendMessageA(FCode->Handle(), EM_SETREADONLY, TRUE, 0);
    FCountdown->Start();
}

bool TGetTokenDialog::Wait(long long Seconds)
{
    const ULONGLONG until = GetTickCount64() + static_cast<ULONGLONG>(Seconds) * 1000;
    // Closing the window is cancelling too; so is the application ending.
    while (!FCancelled && FForm->Visible() && !Application->Terminated() && GetTickCount64() < until)
        Application->ProcessMessagesOrIdle(kPassMs, true);
    FCancelled = FCancelled || !FForm->Visible() || Application->Terminated();
    return !FCancelled;
}

void TGetTokenDialog::CancelClick(TObject*)
{
    FCancelled = true;
}
