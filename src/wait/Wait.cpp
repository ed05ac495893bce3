#include "wait/Wait.h"

#include <algorithm>
#include <limits>

#include "classlib/Published.h"

namespace {

// Longest sleep of an idle pass of the modal loop: short enough that OnWaiting still runs many
// times per tick, long enough that a wait costs next to no processor time.
const DWORD IdlePassMs = 8;

// A new control's count, and the count a countdown starts from when Caption holds none.
const int32_t InitialCount = 60;
const int32_t FallbackCount = 15;
// The size a new control takes on a form, and the size of its count's type.
const int DefaultWidth = 192;
const int DefaultHeight = 32;
const int CountFontSize = 8;

// Puts the application's message filter back however the modal loop is left.
class TFilterRestorer {
public:
    TFilterRestorer() : FSaved(Application->OnMessage) {}
    ~TFilterRestorer() { Application->OnMessage = FSaved; }
    TFilterRestorer(const TFilterRestorer&) = delete;
    TFilterRestorer& operator=(const TFilterRestorer&) = delete;

private:
    TMessageEvent FSaved;
};

}  // namespace

TCustomWait::TCustomWait(TComponent* AOwner) : TCustomControl(AOwner)
{
    SetIsControl(true);
    SetWidth(DefaultWidth);
    SetHeight(DefaultHeight);
    FStartCount = InitialCount;
    FCaption = IntToStr(FStartCount);
    FBrush = std::make_unique<TBrush>();
    FOutlinePen = std::make_unique<TPen>();
    FFont = std::make_unique<TFont>();
    FFont->SetSize(CountFontSize);
    FFont->SetName("Courrier");
    FFont->SetPitch(fpFixed);
    FTimer = new TTimer(this);
    FTimer->SetEnabled(false);
    FTimer->OnTimer = TNotifyEvent::Of<&TCustomWait::TimerTick>(this);
}

TCustomWait::~TCustomWait()
{
    FOutlinePen.reset();
    FFont.reset();
    FBrush.reset();
    delete FTimer;
}

uint16_t TCustomWait::Interval() const
{
    return static_cast<uint16_t>(FTimer->Interval());
}

void TCustomWait::SetInterval(uint16_t interval)
{
    FTimer->SetInterval(interval);
}

bool TCustomWait::Running() const
{
    return FTimer->Enabled();
}

void TCustomWait::Start()
{
    FStartCount = LeadingNumber(FCaption);
    if (FStartCount == 0) {
        FStartCount = FallbackCount;
        FCaption = IntToStr(FStartCount);
    }
    FTimer->SetEnabled(true);
    if (OnWaitStart) OnWaitStart(this);
}

void TCustomWait::Stop()
{
    FModalResult = mrOk;
    FTimer->SetEnabled(false);
    FCaption = IntToStr(FStartCount);
    if (OnWaitStop) OnWaitStop(this);
}

void TCustomWait::StartModal()
{
    TFilterRestorer restorer;
    Application->OnMessage = TMessageEvent::Of<&TCustomWait::AppMessage>(this);
    FModalResult = mrNone;
    Start();
    while (Running()) {
        if (OnWaiting) OnWaiting(this);
        Application->ProcessMessagesOrIdle(IdlePassMs);
    }
}

void TCustomWait::ResetCaption()
{
    FCaption = IntToStr(FStartCount);
}

void TCustomWait::TimerTick(TObject*)
{
    // A count that wrapped round to the lowest number has run out already; it cannot go lower.
    int32_t count = LeadingNumber(FCaption);
    if (count > std::numeric_limits<int32_t>::min()) --count;
    if (OnWait) OnWait(this, count);
    if (count > 0) {
        FCaption = IntToStr(count);
    } else {
        FTimer->SetEnabled(false);
        FModalResult = mrCancel;
        FCaption = IntToStr(FStartCount);
        if (OnTimeout) OnTimeout(this);
    }
    Invalidate();
}

void TCustomWait::AppMessage(MSG& Msg, bool& Handled)
{
    switch (Msg.message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        MessageBeep(0);
        Handled = true;
        break;
    default:
        break;
    }
}

void TCustomWait::Paint()
{
    const int32_t w = Width();
    const int32_t h = Height();
    // 32-bit arithmetic as the count itself, but a quotient that leaves that range (the lowest
    // number divided by -1) must not trap. A bar past either side of the field looks the same
    // however far it reaches, so it reaches no further than that.
    const int32_t product = static_cast<int32_t>(static_cast<int64_t>(LeadingNumber(FCaption)) * (w - 7));
    const int64_t quotient = static_cast<int64_t>(product) / FStartCount;
    const int64_t reach = std::max(w, 0) + 3;
    const int32_t bar = static_cast<int32_t>(std::clamp(quotient, -reach, reach));
    TCanvas* canvas = Canvas();
    canvas->SetPen(FOutlinePen.get());
    canvas->SetFont(FFont.get());
    canvas->SetBrush(FBrush.get());
    canvas->Brush()->SetColor(clWhite);
    canvas->Rectangle(0, 0, w - 1, h - 1);
    canvas->Brush()->SetColor(clHighlight);
    canvas->Rectangle(3, 3, bar + 3, h - 4);
    canvas->TextOut(4, (h / 2) - 8, FCaption);
}

const TPropList& TWait::Published()
{
    static const TPropList list(TCustomWait::Published(), {
        Property("Caption", &TWait::Caption, &TWait::SetCaption),
        Property("ModalResult", &TWait::ModalResult, &TWait::SetModalResult),
        Property("Interval", &TWait::Interval, &TWait::SetInterval),
        Property("OnWait", &TWait::OnWait),
        Property("OnWaiting", &TWait::OnWaiting),
        Property("OnWaitStart", &TWait::OnWaitStart),
        Property("OnWaitStop", &TWait::OnWaitStop),
        Property("OnTimeout", &TWait::OnTimeout),
        Property("Running", &TWait::Running),
        Property("Visible", &TWait::Visible, &TWait::SetVisible),
        // Not a property of its own: the flag the constructor sets, stored after the properties.
        Property("IsControl", &TWait::IsControl, &TWait::SetIsControl),
    });
    return list;
}

void RegisterWaitComponents()
{
    RegisterComponentClass<TWait>("TWait");
}
