#include <windows.h>

#include "app/AppMain.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    return RunExerciser();
}
