#include "app/GetTokenDialog.h"

#include <ctime>

#include "classlib/Application.h"

namespace {

long long Now() { return static_cast<long long>(std::time(nullptr)); }

// The longest the wait loop rests between passes: the countdown ticks once a second.
constexpr DWORD kPassMs = 100;

}  // namespace

TGetTokenDialog::TGetTokenDialog() : FForm(new TForm(Application))
{
    FForm->SetBorderStyle(bsDialog);
    FForm->SetPosition(poScreenCenter);
    FForm->SetCaption("Get Token");
    FForm->SetBounds(0, 0, 380, 190);
    auto* intro = new TLabel(FForm);
    intro->SetParent(FForm);
    intro->SetBounds(12, 12, 350, 16);
    intro->SetCaption("Open this address in a browser, sign in and enter the code:");
    FAddress = new TLabel(FForm);
    FAddress->SetParent(FForm);
    FAddress->SetBounds(12, 34, 350, 16);
    FCode = new TEdit(FForm);
    FCode->SetParent(FForm);
    FCode->SetBounds(12, 56, 200, 24);
    FCountdown = new TWait(FForm);
    FCountdown->SetParent(FForm);
    FCountdown->SetBounds(12, 92, 350, 22);
    FCountdown->SetInterval(1000);
    FCountdown->SetAccessibleName("Time left");
    FCancel = new TButton(FForm);
    FCancel->SetParent(FForm);
    FCancel->SetBounds(287, 124, 75, 25);
    FCancel->SetCaption("Cancel");
    FCancel->OnClick = TNotifyEvent::Of<&TGetTokenDialog::CancelClick>(this);
}

TGetTokenDialog::~TGetTokenDialog() { delete FForm; }

TDeviceFlowHost TGetTokenDialog::Host()
{
    TDeviceFlowHost host;
    host.Show = [this](const TDeviceCode& Code) { Show(Code); };
    host.Wait = [this](long long Seconds) { return Wait(Seconds); };
    host.Now = Now;
    return host;
}

void TGetTokenDialog::Show(const TDeviceCode& Code)
{
    FAddress->SetCaption(Code.VerificationUri);
    FCode->SetText(Code.UserCode);
    FCountdown->SetCaption(IntToStr(Code.ExpiresAt - Now()));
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
