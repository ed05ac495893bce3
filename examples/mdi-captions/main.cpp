// mdi-captions: an MDI frame with two child windows, each title bar painted by its own caption
// component. Closing the frame ends the program.
#include <windows.h>

#include "MdiCaptions.h"
#include "classlib/Application.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    try {
        Application->Initialize();
        CreateMdiCaptionsFrame();
        Application->Run();
    } catch (...) {
        Application->HandleException(Application);
    }
    Application->DestroyComponents();
    return 0;
}
