// The program's start-up and shut-down, apart from WinMain so that tests can run it.
#pragma once

// Builds the main window from its stored description, runs the message loop until the window
// closes, and frees the window before returning. Any failure on the way is shown in an error
// box; the result is then 1, otherwise 0.
int RunExerciser();
