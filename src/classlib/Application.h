// The application object: the message loop, its application-wide filter, and what happens to
// an exception that escapes an event handler.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "classlib/Classes.h"
#include "classlib/DescriptionReader.h"

class TForm;

using TMessageEvent = TMethod<void(MSG& Msg, bool& Handled)>;
using TExceptionEvent = TMethod<void(TObject* Sender, const Exception& E)>;

class TApplication : public TComponent {
public:
    TApplication();
    String ClassName() const override { return "TApplication"; }

    void Initialize();
    // Builds a form of class T (registered, like the classes it holds) from the stored
    // description compiled into the program under T's class name, owned by the application;
    // puts it into `form`, makes the first form created the main form, then runs OnCreate.
    // A description that cannot be read raises EReadError and leaves nothing of the form.
    template <class T>
    void CreateForm(T*& form)
    {
        std::unique_ptr<T> built(new T(this));
        ReadComponentRes(built->ClassName(), built.get());
        form = built.release();
        FormCreated(form);
    }
    // Handles every pending message, then returns without waiting.
    void ProcessMessages();
    // Waits until a message is pending or maxWaitMs pass, then handles every pending message.
    // One pass of a nested loop that must keep running without spinning a core.
    void ProcessMessagesOrIdle(DWORD maxWaitMs);
    // Waits for one message and handles it.
    void HandleMessage();
    // Shows the main form and runs the message loop until Terminate or until the main form closes.
    void Run();
    void Terminate();
    bool Terminated() const { return FTerminated; }
    // Frees every form and whatever else the application owns, last first: a program calls it
    // before it returns, so nothing of its windows is left for static destruction.
    using TComponent::DestroyComponents;

    // To be called from inside a catch block: the exception goes to OnException when
    // assigned, otherwise to ShowException. Never throws.
    void HandleException(TObject* Sender);
    // An error box with the message followed by "." and the application's title.
    void ShowException(const Exception& E);

    // The program's own icon (its "MAINICON" resource, found by Initialize), or none.
    HICON Icon() const { return FIcon; }
    void SetIcon(HICON icon) { FIcon = icon; }
    const String& Title() const { return FTitle; }
    void SetTitle(const String& title) { FTitle = title; }
    TForm* MainForm() const { return FMainForm; }
    void SetMainForm(TForm* form) { FMainForm = form; }
    // Every form that exists, in order of creation; forms add and remove themselves.
    int FormCount() const { return static_cast<int>(FForms.size()); }
    TForm* Forms(int index) const { return FForms.at(index); }
    void AddForm(TForm* form);
    // The form whose window this is, or null.
    TForm* FormOf(HWND window) const;
    void RemoveForm(TForm* form);

    // Each message taken from the queue goes here first with Handled false; a handled message
    // is dropped before translation and dispatch.
    TMessageEvent OnMessage;
    TExceptionEvent OnException;

private:
    void FormCreated(TForm* form);
    // Returns false when the queue was empty.
    bool ProcessMessage();
    void Dispatch(MSG& msg);
    // Tab, Shift+Tab and Alt+letter move and click within the active form.
    bool IsDialogKey(MSG& msg);

    String FTitle;
    HICON FIcon = nullptr;
    TForm* FMainForm = nullptr;
    std::vector<TForm*> FForms;
    bool FTerminated = false;
};

extern TApplication* const Application;
