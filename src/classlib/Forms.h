// A top-level window holding controls: its frame, its state on screen, closing, and the
// events of its life.
#pragma once

#include "classlib/WinControl.h"

enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TBorderIcon { biSystemMenu, biMinimize, biMaximize, biHelp };
using TBorderIcons = TSet<TBorderIcon>;
// fsMDIForm: a frame whose client area is the platform's MDI client window. fsMDIChild: a window
// inside the client of the main form, which must be such a frame.
enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TPosition { poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter };

// Posted to a form by Release.
const UINT CM_RELEASE = 0xB021;

using TCloseQueryEvent = TMethod<void(TObject* Sender, bool& CanClose)>;

class TForm : public TWinControl {
public:
    explicit TForm(TComponent* AOwner);
    ~TForm() override;
    String ClassName() const override { return "TForm"; }
    static const TPropList& Published();

    String Caption() const { return GetText(); }
    void SetCaption(const String& value) { SetText(value); }
    TFormBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TFormBorderStyle value);
    TBorderIcons BorderIcons() const { return FBorderIcons; }
    void SetBorderIcons(TBorderIcons value);
    TFormStyle FormStyle() const { return FFormStyle; }
    // Raises when the change is between an MDI style and another once the window exists.
    void SetFormStyle(TFormStyle value);
    // The window's state on screen, once it has one.
    TWindowState WindowState() const;
    void SetWindowState(TWindowState value);
    TPosition Position() const { return FPosition; }
    void SetPosition(TPosition value) { FPosition = value; }
    // Not owned: the caller keeps the icon alive (a LoadIcon result needs nothing).
    HICON Icon() const { return FIcon; }
    void SetIcon(HICON value);
    // Key combinations that send the form a command while it is active (its window menu's
    // commands arrive as WM_SYSCOMMAND, others as WM_COMMAND). Not owned.
    HACCEL Accelerators() const { return FAccelerators; }
    void SetAccelerators(HACCEL value) { FAccelerators = value; }
    // While a component paints the title bar itself, frame updates leave WS_SYSMENU out, so the
    // platform draws neither an icon nor buttons of its own.
    bool SystemMenuHidden() const { return FSystemMenuHidden; }
    void SetSystemMenuHidden(bool value) { FSystemMenuHidden = value; }
    // While loading, the client size waits for Loaded, when the frame style is known.
    void SetClientWidth(int value);
    void SetClientHeight(int value);
    RECT ClientRect() const override;

    void Show();
    void Hide() { SetVisible(false); }
    // Asks OnCloseQuery; when it agrees, closing the main form ends the application, an MDI child
    // is released and any other form is hidden.
    void Close();
    // Frees the form once the message being handled has returned, so a form's own handler may
    // end it. Only for a form made with new.
    void Release();
    virtual bool CloseQuery();
    // Raises the window above the others and activates it.
    void BringToFront();
    // An MDI frame's client window, made with the frame's window; null for other forms.
    HWND ClientHandle() const { return HandleAllocated() ? FClientHandle : nullptr; }
    // The MDI child shown active in this frame, or null.
    TForm* ActiveMDIChild() const;
    // This frame's children, the topmost (the active one) first.
    int MDIChildCount() const { return static_cast<int>(MDIChildList().size()); }
    TForm* MDIChildren(int index) const { return MDIChildList().at(index); }

    void Loaded() override;
    void WndProc(TMessage& Message) override;
    // Fires OnCreate; Application->CreateForm calls it once the form is built.
    virtual void DoCreate();

    TNotifyEvent OnCreate;
    TCloseQueryEvent OnCloseQuery;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    void DefaultHandler(TMessage& Message) override;
    void VisibleChanged() override;

private:
    void FrameStyle(DWORD& style, DWORD& exStyle) const;
    void UpdateFrame();
    std::vector<TForm*> MDIChildList() const;
    // False when the form has no control to take the focus.
    bool FocusChild();
    void WMClose(TMessage& m);
    void WMActivate(TMessage& m);
    void WMSetFocus(TMessage& m);

    TFormBorderStyle FBorderStyle = bsSizeable;
    TBorderIcons FBorderIcons{biSystemMenu, biMinimize, biMaximize};
    TFormStyle FFormStyle = fsNormal;
    TWindowState FWindowState = wsNormal;
    TPosition FPosition = poDesigned;
    HICON FIcon = nullptr;
    HACCEL FAccelerators = nullptr;
    int FLoadedClientWidth = -1;
    int FLoadedClientHeight = -1;
    HWND FFocusedChild = nullptr;
    HWND FClientHandle = nullptr;
    bool FSystemMenuHidden = false;
};
