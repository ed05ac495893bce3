#include "classlib/Forms.h"

#include "classlib/Application.h"
#include "classlib/Published.h"

namespace {

// The menu identifiers the MDI client gives its children.
const UINT FirstMDIChildId = 0xFF00;

bool IsMDIStyle(TFormStyle style)
{
    return style == fsMDIChild || style == fsMDIForm;
}

// The frame a new MDI child goes into: the main form.
TForm* MDIFrame()
{
    TForm* frame = Application->MainForm();
    if (!frame || frame->FormStyle() != fsMDIForm)
        throw Exception("An MDI child needs an MDI frame as the main form");
    frame->HandleNeeded();
    return frame;
}

}  // namespace

const TPropList& TForm::Published()
{
    static const TPropList list(TWinControl::Published(), {
        Property("BorderIcons", &TForm::BorderIcons, &TForm::SetBorderIcons,
                 {"biSystemMenu", "biMinimize", "biMaximize", "biHelp"}),
        Property("BorderStyle", &TForm::BorderStyle, &TForm::SetBorderStyle,
                 {"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin"}),
        Property("Caption", &TForm::Caption, &TForm::SetCaption),
        Property("ClientHeight", &TForm::ClientHeight, &TForm::SetClientHeight),
        Property("ClientWidth", &TForm::ClientWidth, &TForm::SetClientWidth),
        Property("Color", &TForm::Color, &TForm::SetColor, ColorNames),
        Property("Font", &TForm::Font),
        Property("FormStyle", &TForm::FormStyle, &TForm::SetFormStyle,
                 {"fsNormal", "fsMDIChild", "fsMDIForm", "fsStayOnTop"}),
        Property("Position", &TForm::Position, &TForm::SetPosition,
                 {"poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly", "poScreenCenter"}),
        Property("WindowState", &TForm::WindowState, &TForm::SetWindowState, {"wsNormal", "wsMinimized", "wsMaximized"}),
        Property("OnCloseQuery", &TForm::OnCloseQuery),
        Property("OnCreate", &TForm::OnCreate),
    });
    return list;
}

TForm::TForm(TComponent* AOwner) : TWinControl(AOwner)
{
    SetVisible(false);
    SetParentFont(false);
    SetBounds(0, 0, 320, 240);
    Application->AddForm(this);
}

TForm::~TForm()
{
    Application->RemoveForm(this);
    DestroyHandle();
}

void TForm::FrameStyle(DWORD& style, DWORD& exStyle) const
{
    static const DWORD styles[] = {
        WS_POPUP,                       // bsNone
        WS_CAPTION | WS_BORDER,         // bsSingle
        WS_CAPTION | WS_THICKFRAME,     // bsSizeable
        WS_POPUP | WS_CAPTION,          // bsDialog
        WS_CAPTION | WS_BORDER,         // bsToolWindow
        WS_CAPTION | WS_THICKFRAME,     // bsSizeToolWin
    };
    style = WS_CLIPCHILDREN | styles[FBorderStyle];
    exStyle = WS_EX_CONTROLPARENT;
    if (FFormStyle == fsMDIChild) {
        style = (style & ~WS_POPUP) | WS_CHILD;
        exStyle |= WS_EX_MDICHILD;
    }
    if (FBorderStyle == bsDialog) exStyle |= WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
    if (FBorderStyle == bsToolWindow || FBorderStyle == bsSizeToolWin) exStyle |= WS_EX_TOOLWINDOW;
    if (FFormStyle == fsStayOnTop) exStyle |= WS_EX_TOPMOST;
    if (FBorderStyle == bsNone) return;
    TBorderIcons icons = FBorderIcons;
    if (FBorderStyle == bsDialog || FBorderStyle == bsToolWindow || FBorderStyle == bsSizeToolWin)
        icons = icons - TBorderIcons{biMinimize, biMaximize};
    if (icons.Contains(biSystemMenu) && !FSystemMenuHidden) style |= WS_SYSMENU;
    if (icons.Contains(biMinimize)) style |= WS_MINIMIZEBOX;
    if (icons.Contains(biMaximize)) style |= WS_MAXIMIZEBOX;
    if (icons.Contains(biHelp) && !icons.Contains(biMinimize) && !icons.Contains(biMaximize))
        exStyle |= WS_EX_CONTEXTHELP;
}

void TForm::CreateParams(TCreateParams& p)
{
    TWinControl::CreateParams(p);
    FrameStyle(p.Style, p.ExStyle);
    if (!Enabled()) p.Style |= WS_DISABLED;
    p.WndParent = nullptr;
    if (FFormStyle == fsMDIChild) p.WndParent = MDIFrame()->ClientHandle();
    if (FPosition == poDefault || FPosition == poDefaultPosOnly) p.X = p.Y = CW_USEDEFAULT;
    if (FPosition == poDefault || FPosition == poDefaultSizeOnly) p.Width = p.Height = CW_USEDEFAULT;
    if (FPosition == poScreenCenter) {
        p.X = (GetSystemMetrics(SM_CXSCREEN) - p.Width) / 2;
        p.Y = (GetSystemMetrics(SM_CYSCREEN) - p.Height) / 2;
    }
}

void TForm::CreateWnd()
{
    TWinControl::CreateWnd();
    if (FIcon) SetIcon(FIcon);
    if (FFormStyle != fsMDIForm) return;
    CLIENTCREATESTRUCT client = {nullptr, FirstMDIChildId};
    const RECT r = ClientRect();
    FClientHandle = CreateWindowExA(WS_EX_CLIENTEDGE, "MDICLIENT", nullptr,
                                    WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_HSCROLL | WS_VSCROLL,
                                    0, 0, r.right, r.bottom, Handle(), nullptr, GetModuleHandleA(nullptr), &client);
    if (!FClientHandle) throw EOutOfResources("Error creating window");
}

// The client keeps its list of children and its frame's text right only when told.
void TForm::DestroyWnd()
{
    HWND client = GetParent(Handle());
    if (FFormStyle == fsMDIChild && client) SendMessageA(client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(Handle()), 0);
    else TWinControl::DestroyWnd();
}

void TForm::DefaultHandler(TMessage& m)
{
    if (!HandleAllocated()) return TWinControl::DefaultHandler(m);
    switch (FFormStyle) {
    case fsMDIForm: m.Result = DefFrameProcA(Handle(), FClientHandle, m.Msg, m.WParam, m.LParam); break;
    case fsMDIChild: m.Result = DefMDIChildProcA(Handle(), m.Msg, m.WParam, m.LParam); break;
    default: TWinControl::DefaultHandler(m);
    }
}

TForm* TForm::ActiveMDIChild() const
{
    if (FFormStyle != fsMDIForm || !ClientHandle()) return nullptr;
    return Application->FormOf(reinterpret_cast<HWND>(SendMessageA(FClientHandle, WM_MDIGETACTIVE, 0, 0)));
}

std::vector<TForm*> TForm::MDIChildList() const
{
    std::vector<TForm*> children;
    if (FFormStyle != fsMDIForm || !ClientHandle()) return children;
    for (HWND w = GetWindow(FClientHandle, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
        if (TForm* form = Application->FormOf(w)) children.push_back(form);
    return children;
}

void TForm::UpdateFrame()
{
    if (!HandleAllocated()) return;
    DWORD style, exStyle;
    FrameStyle(style, exStyle);
    const DWORD kept = WS_VISIBLE | WS_DISABLED | WS_MINIMIZE | WS_MAXIMIZE;
    SetWindowLongA(Handle(), GWL_STYLE, (GetWindowLongA(Handle(), GWL_STYLE) & kept) | style);
    SetWindowLongA(Handle(), GWL_EXSTYLE, exStyle);
    SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::SetBorderStyle(TFormBorderStyle value)
{
    FBorderStyle = value;
    UpdateFrame();
}

void TForm::SetBorderIcons(TBorderIcons value)
{
    FBorderIcons = value;
    UpdateFrame();
}

void TForm::SetFormStyle(TFormStyle value)
{
    if (HandleAllocated() && value != FFormStyle && (IsMDIStyle(value) || IsMDIStyle(FFormStyle)))
        throw Exception("The form's window exists: it cannot become or stop being an MDI window");
    FFormStyle = value;
    UpdateFrame();
    if (HandleAllocated())
        SetWindowPos(Handle(), value == fsStayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

TWindowState TForm::WindowState() const
{
    if (!HandleAllocated()) return FWindowState;
    HWND handle = const_cast<TForm*>(this)->Handle();
    return IsIconic(handle) ? wsMinimized : IsZoomed(handle) ? wsMaximized : wsNormal;
}

void TForm::SetWindowState(TWindowState value)
{
    static const int commands[] = {SW_RESTORE, SW_MINIMIZE, SW_MAXIMIZE};
    static const WPARAM sysCommands[] = {SC_RESTORE, SC_MINIMIZE, SC_MAXIMIZE};
    const bool changes = HandleAllocated() && Visible() && value != WindowState();
    FWindowState = value;
    if (!changes) return;
    // An MDI child changes state as its window menu would change it, so whoever watches the
    // menu's commands (the title bar painter) sees the change.
    if (FFormStyle == fsMDIChild) SendMessageA(Handle(), WM_SYSCOMMAND, sysCommands[value], 0);
    else ShowWindow(Handle(), commands[value]);
}

void TForm::SetIcon(HICON value)
{
    FIcon = value;
    if (!HandleAllocated()) return;
    SendMessageA(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(value));
    SendMessageA(Handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(value));
}

RECT TForm::ClientRect() const
{
    if (HandleAllocated()) return TWinControl::ClientRect();
    DWORD style, exStyle;
    FrameStyle(style, exStyle);
    RECT frame = {0, 0, 0, 0};
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    return {0, 0, Width() - (frame.right - frame.left), Height() - (frame.bottom - frame.top)};
}

void TForm::SetClientWidth(int value)
{
    if (IsLoading()) FLoadedClientWidth = value;
    else SetWidth(Width() - ClientWidth() + value);
}

void TForm::SetClientHeight(int value)
{
    if (IsLoading()) FLoadedClientHeight = value;
    else SetHeight(Height() - ClientHeight() + value);
}

void TForm::Loaded()
{
    TWinControl::Loaded();
    if (FLoadedClientWidth >= 0) SetClientWidth(FLoadedClientWidth);
    if (FLoadedClientHeight >= 0) SetClientHeight(FLoadedClientHeight);
    FLoadedClientWidth = FLoadedClientHeight = -1;
}

void TForm::Show()
{
    SetVisible(true);
    BringToFront();
}

void TForm::VisibleChanged()
{
    static const int commands[] = {SW_SHOWNORMAL, SW_SHOWMINIMIZED, SW_SHOWMAXIMIZED};
    if (!Visible()) {
        if (HandleAllocated()) ShowWindow(Handle(), SW_HIDE);
        return;
    }
    ShowWindow(Handle(), commands[FWindowState]);
}

void TForm::BringToFront()
{
    SetWindowPos(Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

bool TForm::CloseQuery()
{
    bool canClose = true;
    if (OnCloseQuery) OnCloseQuery(this, canClose);
    return canClose;
}

void TForm::Close()
{
    if (!CloseQuery()) return;
    if (Application->MainForm() == this) Application->Terminate();
    else if (FFormStyle == fsMDIChild) Release();
    else Hide();
}

void TForm::Release()
{
    PostMessageA(Handle(), CM_RELEASE, 0, 0);
}

void TForm::DoCreate()
{
    if (OnCreate) OnCreate(this);
}

void TForm::WndProc(TMessage& m)
{
    switch (m.Msg) {
    case WM_CLOSE: return WMClose(m);
    case WM_ACTIVATE: return WMActivate(m);
    case WM_SETFOCUS: return WMSetFocus(m);
    case CM_RELEASE: delete this; return;
    default: return TWinControl::WndProc(m);
    }
}

void TForm::WMClose(TMessage&)
{
    Close();
}

// The focused control is remembered when the form is left and given back when it is entered.
void TForm::WMActivate(TMessage& m)
{
    if (LOWORD(m.WParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus && IsChild(Handle(), focus)) FFocusedChild = focus;
        return;
    }
    if (HIWORD(m.WParam)) return;  // not while minimised
    // A frame without a control of its own hands the focus to its active child.
    if (!FocusChild() && FFormStyle == fsMDIForm) DefaultHandler(m);
}

void TForm::WMSetFocus(TMessage& m)
{
    if (FFormStyle == fsMDIChild) DefaultHandler(m);  // activates the child in its frame
    if (!FocusChild() && FFormStyle == fsMDIForm) DefaultHandler(m);
}

bool TForm::FocusChild()
{
    if (FFocusedChild && IsChild(Handle(), FFocusedChild) && IsWindowVisible(FFocusedChild)
        && IsWindowEnabled(FFocusedChild)) {
        ::SetFocus(FFocusedChild);
        return true;
    }
    TWinControl* first = FindNextControl(nullptr, true);
    if (first) first->SetFocus();
    return first != nullptr;
}
