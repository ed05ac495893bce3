// The title bar's system buttons.
#include "caption/VexaCap.h"

#include "classlib/DeviceContexts.h"

TVexaCaptionSystemButton::TVexaCaptionSystemButton(TComponent* AOwner) : TSpeedButton(AOwner)
{
    if (auto* caption = dynamic_cast<TVexaCaption*>(AOwner)) FForm = caption->Form();
    SetVisible(false);
    SetBounds(0, 0, 0, 0);
    OnClick = TNotifyEvent::Of<&TVexaCaptionSystemButton::PerformCommand>(this);
}

void TVexaCaptionSystemButton::SetKind(TCaptionButtonKind value)
{
    if (value == FKind) return;
    FKind = value;
    Repaint();
}

void TVexaCaptionSystemButton::PaintTo(HDC dc)
{
    if (!FForm) return;
    HWND h = FForm->Handle();
    UINT state = DFCS_CAPTIONCLOSE;
    switch (FKind) {
    case cbClose: state = DFCS_CAPTIONCLOSE; break;
    case cbMinimize: state = IsIconic(h) ? DFCS_CAPTIONRESTORE : DFCS_CAPTIONMIN; break;
    case cbMaximize: state = IsZoomed(h) ? DFCS_CAPTIONRESTORE : DFCS_CAPTIONMAX; break;
    case cbHelp: state = DFCS_CAPTIONHELP; break;
    }
    if (FDown) state |= DFCS_PUSHED;
    if (!Enabled()) state |= DFCS_INACTIVE;
    RECT r = FrameRect();
    DrawFrameControl(dc, &r, DFC_CAPTION, state);
}

bool TVexaCaptionSystemButton::HitTest(POINT pt) const
{
    return CaptionButtonHit(FrameRect(), FKind, pt);
}

void TVexaCaptionSystemButton::Repaint()
{
    if (Visible() && FForm && FForm->HandleAllocated()) Paint();
}

void TVexaCaptionSystemButton::Paint()
{
    TWindowDC dc(FForm->Handle(), true);
    if (dc.Handle()) PaintTo(dc.Handle());
}

bool TVexaCaptionSystemButton::CursorOver() const
{
    POINT p;
    RECT wr;
    GetCursorPos(&p);
    GetWindowRect(FForm->Handle(), &wr);
    return HitTest({p.x - wr.left, p.y - wr.top});
}

void TVexaCaptionSystemButton::MouseDown(TMouseButton Button, TShiftState, int, int)
{
    if (Button != mbLeft || !Enabled()) return;
    FDown = true;
    FTracking = true;
    Repaint();
}

void TVexaCaptionSystemButton::MouseMove(TShiftState, int, int)
{
    if (!FTracking) return;
    const bool over = CursorOver();
    if (over == FDown) return;
    FDown = over;
    Repaint();
}

void TVexaCaptionSystemButton::MouseUp(TMouseButton Button, TShiftState, int, int)
{
    if (!FTracking || Button != mbLeft) return;
    const bool over = CursorOver();
    FDown = false;
    FTracking = false;
    Repaint();
    if (over) Click();
}

void TVexaCaptionSystemButton::MouseCaptureLost()
{
    FTracking = false;
    if (!FDown) return;
    FDown = false;
    Repaint();
}

void TVexaCaptionSystemButton::PerformCommand(TObject*)
{
    if (!FForm) return;
    POINT p;
    GetCursorPos(&p);
    const LPARAM lp = MAKELPARAM(p.x, p.y);
    HWND h = FForm->Handle();
    switch (FKind) {
    case cbClose: SendMessageA(h, WM_SYSCOMMAND, SC_CLOSE, lp); break;
    case cbMinimize: SendMessageA(h, WM_SYSCOMMAND, IsIconic(h) ? SC_RESTORE : SC_MINIMIZE, lp); break;
    case cbMaximize: {
        if (IsZoomed(h)) {
            SendMessageA(h, WM_SYSCOMMAND, SC_RESTORE, lp);
            break;
        }
        // From the minimised state the placement from before is kept.
        WINDOWPLACEMENT placement = {};
        placement.length = sizeof placement;
        const bool iconic = IsIconic(h) && GetWindowPlacement(h, &placement);
        SendMessageA(h, WM_SYSCOMMAND, SC_MAXIMIZE, lp);
        if (iconic) {
            placement.showCmd = SW_SHOWNA;
            SetWindowPlacement(h, &placement);
        }
        break;
    }
    case cbHelp: SendMessageA(h, WM_SYSCOMMAND, SC_CONTEXTHELP, lp); break;
    }
}
