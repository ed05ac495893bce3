#include "app/AppMain.h"

#include "app/PopTst1.h"
#include "classlib/Application.h"

int RunExerciser()
{
    int exitCode = 0;
    try {
        Application->Initialize();
        RegisterExerciserComponents();
        Application->CreateForm(POP3ExcercizerForm);
        Application->Run();
    } catch (const Exception& e) {
        Application->ShowException(e);
        exitCode = 1;  // a start-up that failed is not a normal run
    }
    // The window, its client and the client's socket go now, while the platform is still ours,
    // rather than in a static destructor after WinMain.
    Application->DestroyComponents();
    POP3ExcercizerForm = nullptr;
    return exitCode;
}
