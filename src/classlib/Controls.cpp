#include "classlib/Controls.h"

#include <windowsx.h>

#include "classlib/DeviceContexts.h"
#include "classlib/Published.h"
#include "classlib/WinControl.h"

TShiftState MouseShiftState(WPARAM keyFlags)
{
    TShiftState shift;
    if (keyFlags & MK_SHIFT) shift.Include(ssShift);
    if (keyFlags & MK_CONTROL) shift.Include(ssCtrl);
    if (keyFlags & MK_LBUTTON) shift.Include(ssLeft);
    if (keyFlags & MK_RBUTTON) shift.Include(ssRight);
    if (keyFlags & MK_MBUTTON) shift.Include(ssMiddle);
    if (GetKeyState(VK_MENU) < 0) shift.Include(ssAlt);
    return shift;
}

TShiftState KeyboardShiftState()
{
    TShiftState shift;
    if (GetKeyState(VK_SHIFT) < 0) shift.Include(ssShift);
    if (GetKeyState(VK_CONTROL) < 0) shift.Include(ssCtrl);
    if (GetKeyState(VK_MENU) < 0) shift.Include(ssAlt);
    return shift;
}

const TIdentMap AlignNames{"alNone", "alTop", "alClient", "alBottom"};

const TPropList& TControl::Published()
{
    static const TPropList list(TComponent::Published(), {
        Property("Left", &TControl::Left, &TControl::SetLeft),
        Property("Top", &TControl::Top, &TControl::SetTop),
        Property("Width", &TControl::Width, &TControl::SetWidth),
        Property("Height", &TControl::Height, &TControl::SetHeight),
        Property("Cursor", &TControl::Cursor, &TControl::SetCursor, {{crDefault, "crDefault"}}),
        Property("Hint", &TControl::Hint, &TControl::SetHint),
        Property("HelpContext", &TControl::HelpContext, &TControl::SetHelpContext),
    });
    return list;
}

TControl::TControl(TComponent* AOwner) : TComponent(AOwner)
{
    FFont.OnChange = TNotifyEvent::Of<&TControl::FontChange>(this);
}

TControl::~TControl()
{
    SetParent(nullptr);
}

void TControl::SetParent(TWinControl* AParent)
{
    if (AParent == FParent) return;
    if (FParent) FParent->RemoveControl(this);
    if (AParent) AParent->InsertControl(this);
}

TComponent* TControl::GetParentComponent() const
{
    return FParent;
}

void TControl::SetParentComponent(TComponent* AParent)
{
    SetParent(dynamic_cast<TWinControl*>(AParent));
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
    Invalidate();
    FLeft = ALeft;
    FTop = ATop;
    FWidth = AWidth;
    FHeight = AHeight;
    Invalidate();
    if (FParent && FAlign != alNone) FParent->Realign();
}

void TControl::ChangeScale(int M, int D)
{
    const RECT r = BoundsRect();
    const int left = MulDiv(r.left, M, D), top = MulDiv(r.top, M, D);
    SetBounds(left, top, MulDiv(r.right, M, D) - left, MulDiv(r.bottom, M, D) - top);
    if (!FParentFont) FFont.SetHeight(MulDiv(FFont.Height(), M, D));
}

void TControl::SetVisible(bool value)
{
    if (value == FVisible) return;
    FVisible = value;
    VisibleChanged();
}

void TControl::VisibleChanged()
{
    if (FParent) FParent->InvalidateRect(BoundsRect());
    if (FParent && FAlign != alNone) FParent->Realign();
}

void TControl::SetEnabled(bool value)
{
    if (value == FEnabled) return;
    FEnabled = value;
    EnabledChanged();
}

void TControl::SetAlign(TAlign value)
{
    if (value == FAlign) return;
    FAlign = value;
    if (FParent) FParent->Realign();
}

void TControl::SetColor(TColor value)
{
    if (value == FColor) return;
    FColor = value;
    ColorChanged();
}

void TControl::SetParentFont(bool value)
{
    FParentFont = value;
    ParentFontChanged();
}

void TControl::ParentFontChanged()
{
    if (!FParentFont || !FParent) return;
    FFollowingParent = true;
    FFont.Assign(*FParent->Font());
    FFollowingParent = false;
}

void TControl::FontChange(TObject*)
{
    if (!FFollowingParent) FParentFont = false;
    FontChanged();
}

void TControl::SetText(const String& text)
{
    if (text == GetText()) return;
    FText = text;
    TextChanged();
}

void TControl::Invalidate()
{
}

LRESULT TControl::Perform(UINT Msg, WPARAM WParam, LPARAM LParam)
{
    TMessage message{Msg, WParam, LParam, 0};
    WndProc(message);
    return message.Result;
}

void TControl::WndProc(TMessage& m)
{
    switch (m.Msg) {
    case WM_LBUTTONDOWN: return WMButtonDown(m, mbLeft, {});
    case WM_LBUTTONDBLCLK: return WMButtonDown(m, mbLeft, {ssDouble});
    case WM_RBUTTONDOWN: return WMButtonDown(m, mbRight, {});
    case WM_RBUTTONDBLCLK: return WMButtonDown(m, mbRight, {ssDouble});
    case WM_MBUTTONDOWN: return WMButtonDown(m, mbMiddle, {});
    case WM_MBUTTONDBLCLK: return WMButtonDown(m, mbMiddle, {ssDouble});
    case WM_LBUTTONUP: return WMButtonUp(m, mbLeft);
    case WM_RBUTTONUP: return WMButtonUp(m, mbRight);
    case WM_MBUTTONUP: return WMButtonUp(m, mbMiddle);
    case WM_MOUSEMOVE: return WMMouseMove(m);
    default: return DefaultHandler(m);
    }
}

void TControl::WMButtonDown(TMessage& m, TMouseButton button, TShiftState extra)
{
    DefaultHandler(m);
    if (button == mbLeft && FCaptureMouse) SetMouseCapture(true);
    MouseDown(button, MouseShiftState(m.WParam) + extra, GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam));
}

void TControl::WMButtonUp(TMessage& m, TMouseButton button)
{
    DefaultHandler(m);
    if (button == mbLeft && FCaptureMouse) SetMouseCapture(false);
    MouseUp(button, MouseShiftState(m.WParam), GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam));
}

void TControl::WMMouseMove(TMessage& m)
{
    DefaultHandler(m);
    MouseMove(MouseShiftState(m.WParam), GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam));
}

bool TControl::MouseCapture() const
{
    return FParent && FParent->FCaptureControl == this && GetCapture() == FParent->FHandle;
}

void TControl::SetMouseCapture(bool value)
{
    if (!FParent) return;
    if (value) FParent->SetCaptureControl(this);
    else if (FParent->FCaptureControl == this) FParent->SetCaptureControl(nullptr);
}

void TControl::Click()
{
    if (OnClick) OnClick(this);
}

TGraphicControl::TGraphicControl(TComponent* AOwner) : TControl(AOwner)
{
    FCaptureMouse = true;
}

void TGraphicControl::Invalidate()
{
    if (Parent() && Visible()) Parent()->InvalidateRect(BoundsRect());
}

void TGraphicControl::Repaint()
{
    if (!Visible() || !Parent() || !Parent()->HandleAllocated()) return;
    TWindowDC dc(Parent()->Handle());
    if (!dc.Handle()) return;
    TSavedDC saved(dc.Handle());
    IntersectClipRect(dc.Handle(), FLeft, FTop, FLeft + FWidth, FTop + FHeight);
    OffsetViewportOrgEx(dc.Handle(), FLeft, FTop, nullptr);
    PaintOn(dc.Handle());
}

void TGraphicControl::PaintOn(HDC dc)
{
    TCanvasLease lease(FCanvas, dc);
    FCanvas.SetFont(Font());
    Paint();
}
