// The application object: the message loop, its application-wide filter, and what happens to
// an exception that escapes an event handler.
#pragma once

#include <windows.h>

#include "classlib/Classes.h"

class TForm;

using TMessageEvent = TMethod<void(MSG& Msg, bool& Handled)>;
using TExceptionEvent = TMethod<void(TObject* Sender, const Exception& E)>;

class TApplication : public TComponent {
public:
    TApplication();
    String ClassName() const override { return "TApplication"; }

    void Initialize();
    // Handles every pending message, then returns without waiting.
    void ProcessMessages();
    // Waits until a message is pending or maxWaitMs pass, then handles every pending message.
    // One pass of a nested loop that must keep running without spinning a core.
    void ProcessMessagesOrIdle(DWORD maxWaitMs);
    // Waits for one message and handles it.
    void HandleMessage();
    // Runs the message loop until Terminate or until the main form closes.
    void Run();
    void Terminate();
    bool Terminated() const { return FTerminated; }

    // To be called from inside a catch block: the exception goes to OnException when
    // assigned, otherwise to ShowException. Never throws.
    void HandleException(TObject* Sender);
    // An error box with the message followed by "." and the application's title.
    void ShowException(const Exception& E);

    const String& Title() const { return FTitle; }
    void SetTitle(const String& title) { FTitle = title; }
    TForm* MainForm() const { return FMainForm; }
    void SetMainForm(TForm* form) { FMainForm = form; }

    // Each message taken from the queue goes here first with Handled false; a handled message
    // is dropped before translation and dispatch.
    TMessageEvent OnMessage;
    TExceptionEvent OnException;

private:
    // Returns false when the queue was empty.
    bool ProcessMessage();
    void Dispatch(MSG& msg);

    String FTitle;
    TForm* FMainForm = nullptr;
    bool FTerminated = false;
};

extern TApplication* const Application;
