#include "classlib/Application.h"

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
    if (handled) return;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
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
