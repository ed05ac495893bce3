#include "classlib/Application.h"

#include <algorithm>

#include "classlib/Forms.h"

namespace {

String ModuleBaseName()
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    String name = path;
    size_t slash = name.find_last_of("\\/");
    if (slash != String::npos) name.erase(0, slash + 1);
    size_t dot = name.find_last_of('.');
    if (dot != String::npos) name.erase(dot);
    return name;
}

TApplication TheApplication;

}  // namespace

TApplication* const Application = &TheApplication;

TApplication::TApplication() : TComponent(nullptr)
{
}

void TApplication::Initialize()
{
    if (FTitle.empty()) FTitle = ModuleBaseName();
    if (!FIcon) FIcon = LoadIconA(GetModuleHandleA(nullptr), "MAINICON");
}

void TApplication::FormCreated(TForm* form)
{
    if (!FMainForm) FMainForm = form;
    form->DoCreate();
}

bool TApplication::ProcessMessage()
{
    MSG msg;
    if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) return false;
    if (msg.message == WM_QUIT) {
        FTerminated = true;
        return true;
    }
    Dispatch(msg);
    return true;
}

void TApplication::Dispatch(MSG& msg)
{
    bool handled = false;
    if (OnMessage) {
        try {
            OnMessage(msg, handled);
        } catch (...) {
            HandleException(this);
            return;
        }
    }
    if (handled || IsDialogKey(msg)) return;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
}

bool TApplication::IsDialogKey(MSG& msg)
{
    if (msg.message < WM_KEYFIRST || msg.message > WM_KEYLAST) return false;
    TForm* form = FormOf(GetActiveWindow());
    if (!form) return false;
    if (form->Accelerators() && TranslateAcceleratorA(form->Handle(), form->Accelerators(), &msg)) return true;
    if (form->FormStyle() == fsMDIForm) {
        // Ctrl+F4 closes the active child, Ctrl+F6 activates the next one.
        if (TranslateMDISysAccel(form->ClientHandle(), &msg)) return true;
        // The keys that move between controls belong to the active child.
        if (TForm* child = form->ActiveMDIChild()) form = child;
    }
    // Tab follows the controls' tab order, which the platform's own navigation does not know.
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_TAB && GetKeyState(VK_CONTROL) >= 0
        && GetKeyState(VK_MENU) >= 0
        && !(SendMessageA(msg.hwnd, WM_GETDLGCODE, VK_TAB, reinterpret_cast<LPARAM>(&msg))
             & (DLGC_WANTTAB | DLGC_WANTALLKEYS)))
        return form->SelectNext(GetKeyState(VK_SHIFT) >= 0);
    // Alt+letter and the other dialog keys; the platform dispatches whatever it does not use.
    return IsDialogMessageA(form->Handle(), &msg);
}

void TApplication::AddForm(TForm* form)
{
    FForms.push_back(form);
}

TForm* TApplication::FormOf(HWND window) const
{
    for (TForm* f : FForms)
        if (window && f->HandleAllocated() && f->Handle() == window) return f;
    return nullptr;
}

void TApplication::RemoveForm(TForm* form)
{
    FForms.erase(std::remove(FForms.begin(), FForms.end(), form), FForms.end());
    if (FMainForm == form) FMainForm = nullptr;
}

void TApplication::ProcessMessages()
{
    while (ProcessMessage()) {
    }
}

void TApplication::ProcessMessagesOrIdle(DWORD maxWaitMs)
{
    // MWMO_INPUTAVAILABLE returns at once for input already queued, also input an earlier peek
    // has seen; an idle pass then costs one call to the system instead of a peek and a wait.
    if (MsgWaitForMultipleObjectsEx(0, nullptr, maxWaitMs, QS_ALLINPUT, MWMO_INPUTAVAILABLE) == WAIT_OBJECT_0)
        ProcessMessages();
}

void TApplication::HandleMessage()
{
    if (!ProcessMessage()) WaitMessage();
}

void TApplication::Run()
{
    FTerminated = false;
    if (FMainForm) FMainForm->Show();
    while (!FTerminated) HandleMessage();
}

void TApplication::Terminate()
{
    PostQuitMessage(0);
}

void TApplication::HandleException(TObject* Sender)
{
    try {
        try {
            throw;
        } catch (const Exception& e) {
            if (OnException) OnException(Sender, e);
            else ShowException(e);
        } catch (const std::exception& e) {
            Exception wrapped(e.what());
            if (OnException) OnException(Sender, wrapped);
            else ShowException(wrapped);
        }
    } catch (...) {
        // An exception handler that fails has nobody left to tell.
    }
}

void TApplication::ShowException(const Exception& E)
{
    if (FTitle.empty()) FTitle = ModuleBaseName();
    MessageBoxA(nullptr, (E.Message() + ".").c_str(), FTitle.c_str(), MB_OK | MB_ICONSTOP | MB_TASKMODAL);
}
