#include "caption/VexaCap.h"

#include "classlib/Application.h"
#include "classlib/DeviceContexts.h"
#include "classlib/Published.h"

const TPropList& TVexaCaption::Published()
{
    static const TPropList list(TComponent::Published(), {
        Property("ActiveBeginColor", &TVexaCaption::ActiveBeginColor, &TVexaCaption::SetActiveBeginColor, ColorNames),
        Property("ActiveEndColor", &TVexaCaption::ActiveEndColor, &TVexaCaption::SetActiveEndColor, ColorNames),
        Property("ActiveFontColor", &TVexaCaption::ActiveFontColor, &TVexaCaption::SetActiveFontColor, ColorNames),
        Property("InactiveBeginColor", &TVexaCaption::InactiveBeginColor, &TVexaCaption::SetInactiveBeginColor,
                 ColorNames),
        Property("InactiveEndColor", &TVexaCaption::InactiveEndColor, &TVexaCaption::SetInactiveEndColor, ColorNames),
        Property("InactiveFontColor", &TVexaCaption::InactiveFontColor, &TVexaCaption::SetInactiveFontColor,
                 ColorNames),
        Property("ApplicationName", &TVexaCaption::ApplicationName, &TVexaCaption::SetApplicationName),
        Property("ApplicationNameFont", &TVexaCaption::ApplicationNameFont),
        Property("CaptionFont", &TVexaCaption::CaptionFont),
        Property("NumColors", &TVexaCaption::NumColors, &TVexaCaption::SetNumColors),
        Property("AutoSize", &TVexaCaption::AutoSize, &TVexaCaption::SetAutoSize),
    });
    return list;
}

void RegisterCaptionComponents()
{
    RegisterComponentClass<TVexaCaption>("TVexaCaption");
}

TVexaCaption::TVexaCaption(TComponent* AOwner)
    : TComponent(AOwner), FHook(this, TWndMethod::Of<&TVexaCaption::WndProc>(this))
{
    FForm = dynamic_cast<TForm*>(AOwner);
    if (!FForm) throw Exception("The VexaCaption's owner must be a Form!");
    FBorderIcons = FForm->BorderIcons();
    FHandle = FForm->Handle();
    TObjectWndProc::RequireUnhooked(FHandle);  // a second component on the form changes nothing
    for (TCaptionButtonKind kind : {cbClose, cbMinimize, cbMaximize, cbHelp}) {
        auto* button = new TVexaCaptionSystemButton(this);
        button->SetKind(kind);
        button->SetParent(FForm);
        ButtonField(kind) = button;
    }
    FCaptionFont.Assign(*FForm->Font());
    FCaptionFont.SetStyle({});
    FApplicationNameFont.Assign(*FForm->Font());
    FApplicationNameFont.SetStyle({fsBold});
    FSavedStyle = GetWindowLongA(FHandle, GWL_STYLE);
    // The platform makes the window's own menu only while WS_SYSMENU is set, and keeps it after.
    if (FSavedStyle & WS_SYSMENU) GetSystemMenu(FHandle, FALSE);
    if (!IsDesigning()) {
        FForm->SetSystemMenuHidden(true);
        SetWindowLongA(FHandle, GWL_STYLE, FSavedStyle & ~WS_SYSMENU);
    }
    // Last: from here on every message may paint, and everything a paint uses exists.
    FHook.Hook(FHandle);
    FCaptionFont.OnChange = TNotifyEvent::Of<&TVexaCaption::FontChanged>(this);
    FApplicationNameFont.OnChange = TNotifyEvent::Of<&TVexaCaption::FontChanged>(this);
    UpdateLayout();
    PaintCaption(IsActive());
}

TVexaCaption::~TVexaCaption()
{
    if (!FHook.Window()) return;  // the window is gone
    FHook.Unhook();
    FForm->SetSystemMenuHidden(false);
    // Only the style this component took away: the window keeps its state and visibility.
    SetWindowLongA(FHandle, GWL_STYLE, GetWindowLongA(FHandle, GWL_STYLE) | (FSavedStyle & WS_SYSMENU));
    SetWindowPos(FHandle, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
}

void TVexaCaption::Loaded()
{
    TComponent::Loaded();
    if (!IsMDIChild()) return;
    // A maximised child's title bar is drawn into its frame's: that one repaints too.
    int count = 0;
    TForm* frame = nullptr;
    for (int i = 0; i < Application->FormCount(); ++i) {
        TForm* form = Application->Forms(i);
        if (form->FormStyle() == fsMDIForm) {
            ++count;
            frame = form;
        } else if (form->FormStyle() == fsMDIChild && form->WindowState() == wsMaximized) {
            ++count;
        }
    }
    if (count >= 2 && frame) PostMessageA(frame->Handle(), WM_NCPAINT, 0, 0);
    PostMessageA(FHandle, WM_NCPAINT, 0, 0);
}

TVexaCaptionSystemButton*& TVexaCaption::ButtonField(TCaptionButtonKind kind)
{
    switch (kind) {
    case cbMinimize: return FMinimizeButton;
    case cbMaximize: return FMaximizeButton;
    case cbHelp: return FHelpButton;
    default: return FCloseButton;
    }
}

TVexaCaptionSystemButton* TVexaCaption::Button(TCaptionButtonKind kind) const
{
    return const_cast<TVexaCaption*>(this)->ButtonField(kind);
}

void TVexaCaption::DestroyButtons()
{
    for (TCaptionButtonKind kind : {cbClose, cbMinimize, cbMaximize, cbHelp}) {
        delete ButtonField(kind);
        ButtonField(kind) = nullptr;
    }
}

bool TVexaCaption::IsActive() const
{
    const HWND active = GetActiveWindow();
    if (active == FHandle) return true;
    // An MDI child is never the active window itself: it shows its frame's activation.
    TForm* frame = Application->MainForm();
    return IsMDIChild() && frame && frame->ActiveMDIChild() == FForm && frame->HandleAllocated()
        && frame->Handle() == active;
}

void TVexaCaption::FrameChanged()
{
    if (!FHook.Window()) return;
    SetWindowPos(FHandle, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
}

void TVexaCaption::FontChanged(TObject*)
{
    FrameChanged();
}

// Only WS_SYSMENU changes: the style saved at construction is stale by now (visibility,
// state). The placement is written back so the normal, minimised and maximised positions survive.
void TVexaCaption::SetSystemMenuStyle(bool on)
{
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof placement;
    GetWindowPlacement(FHandle, &placement);
    const LONG style = GetWindowLongA(FHandle, GWL_STYLE) & ~WS_SYSMENU;
    if (!IsDesigning()) SetWindowLongA(FHandle, GWL_STYLE, on ? style | (FSavedStyle & WS_SYSMENU) : style);
    SetWindowPlacement(FHandle, &placement);
}

void TVexaCaption::RestoreSystemMenuStyle()
{
    SetSystemMenuStyle(true);
}

void TVexaCaption::RemoveSystemMenuStyle()
{
    SetSystemMenuStyle(false);
}

void TVexaCaption::WndProc(TMessage& m)
{
    switch (m.Msg) {
    case WM_DESTROY: return WMDestroy(m);
    case WM_ACTIVATE: return WMActivate(m);
    case WM_SETTEXT: return WMFrameText(m);
    case WM_SETICON: return WMSetIcon(m);
    case WM_NCPAINT: return WMNCPaint(m);
    case WM_NCACTIVATE: return WMNCActivate(m);
    case WM_NCMOUSEMOVE: return WMNCMouse(m);
    case WM_NCLBUTTONDOWN: return WMNCMouse(m);
    case WM_NCLBUTTONUP: return WMNCMouse(m);
    case WM_NCLBUTTONDBLCLK: return WMNCMouse(m);
    case WM_NCRBUTTONDOWN: return WMNCMouse(m);
    case WM_NCRBUTTONUP: return WMNCMouse(m);
    case WM_NCRBUTTONDBLCLK: return WMNCMouse(m);
    case WM_NCMBUTTONDOWN: return WMNCMouse(m);
    case WM_NCMBUTTONUP: return WMNCMouse(m);
    case WM_NCMBUTTONDBLCLK: return WMNCMouse(m);
    case WM_COMMAND: return WMCommand(m);
    case WM_SYSCOMMAND: return WMSysCommand(m);
    case WM_MOUSEMOVE: return WMMouseMove(m);
    case WM_LBUTTONUP: return WMLButtonUp(m);
    case WM_RBUTTONUP: return WMRButtonUp(m);
    case WM_CAPTURECHANGED: return WMCaptureLost(m);
    case WM_CANCELMODE: return WMCaptureLost(m);
    default: return CallDefault(m);
    }
}

void TVexaCaption::WMDestroy(TMessage& m)
{
    DestroyButtons();
    CallDefault(m);
}

void TVexaCaption::WMActivate(TMessage& m)
{
    PaintCaption(LOWORD(m.WParam) != WA_INACTIVE);
    CallDefault(m);
}

// The default processing of a new text or icon paints the platform's title bar straight away,
// without a WM_NCPAINT: ours goes over it at once.
void TVexaCaption::WMFrameText(TMessage& m)
{
    CallDefault(m);
    PaintCaption(IsActive());
}

// A new icon may take the handle of one destroyed meanwhile: no copy of the old one is kept.
void TVexaCaption::WMSetIcon(TMessage& m)
{
    FIconCopy.Clear();
    WMFrameText(m);
}

void TVexaCaption::WMNCPaint(TMessage& m)
{
    PaintCaption(IsActive());
    TWindowDC dc(FHandle, true);
    RECT wr;
    GetWindowRect(FHandle, &wr);
    TGdiObject<HRGN> rgn(CreateRectRgnIndirect(&wr));
    if (dc.Handle() && rgn.Handle()) {
        // The device context serves as a calculator: the update region less the title bar.
        if (SelectClipRgn(dc.Handle(), reinterpret_cast<HRGN>(m.WParam)) == ERROR) SelectClipRgn(dc.Handle(), rgn.Handle());
        OffsetClipRgn(dc.Handle(), -wr.left, -wr.top);
        ExcludeClipRect(dc.Handle(), FCaptionRect.left, FCaptionRect.top, FCaptionRect.right, FCaptionRect.bottom);
        OffsetClipRgn(dc.Handle(), wr.left, wr.top);
        GetClipRgn(dc.Handle(), rgn.Handle());
        m.WParam = reinterpret_cast<WPARAM>(rgn.Handle());
    }
    CallDefault(m);
}

void TVexaCaption::WMNCActivate(TMessage& m)
{
    if (m.WParam) CallDefault(m);
    // The frame's default processing, left out here, would have told its active child.
    else if (TForm* child = FForm->ActiveMDIChild()) SendMessageA(child->Handle(), WM_NCACTIVATE, FALSE, 0);
    PaintCaption(m.WParam != 0);
    m.Result = 1;
}

void TVexaCaption::WMCommand(TMessage& m)
{
    switch (m.WParam) {
    case SC_SIZE:
    case SC_MOVE:
    case SC_MINIMIZE:
    case SC_MAXIMIZE:
    case SC_CLOSE:
    case SC_RESTORE: {
        POINT p;
        GetCursorPos(&p);
        m.Result = SendMessageA(CommandTarget(p), WM_SYSCOMMAND, m.WParam, MAKELPARAM(p.x, p.y));
        return;
    }
    default: return CallDefault(m);
    }
}

// A frame's window menu picked away from the frame's title bar (as from a menu below it) acts
// on the active child while that child is maximised or minimised.
HWND TVexaCaption::CommandTarget(POINT cursor) const
{
    TForm* child = FForm->FormStyle() == fsMDIForm ? FForm->ActiveMDIChild() : nullptr;
    if (!child || child->WindowState() == wsNormal) return FHandle;
    RECT wr;
    GetWindowRect(FHandle, &wr);
    const POINT pt = {cursor.x - wr.left, cursor.y - wr.top};
    return PtInRect(&FCaptionRect, pt) ? FHandle : child->Handle();
}

void TVexaCaption::WMSysCommand(TMessage& m)
{
    const WPARAM code = m.WParam & 0xFFF0;
    // Without WS_SYSMENU the platform no longer opens the window menu on Alt+Space.
    if (code == SC_KEYMENU && m.LParam == ' ') {
        RECT wr;
        GetWindowRect(FHandle, &wr);
        UpdateLayout();
        return TrackMenuBelowCaption(wr);
    }
    const bool mdiChild = IsMDIChild();
    if (mdiChild && (code == SC_MAXIMIZE || (code == SC_RESTORE && Iconic()))) RestoreSystemMenuStyle();
    const bool minimizingZoomed = code == SC_MINIMIZE && IsZoomed(FHandle);
    CallDefault(m);
    if (mdiChild && (minimizingZoomed || (code == SC_RESTORE && !IsZoomed(FHandle)))) RemoveSystemMenuStyle();
}
