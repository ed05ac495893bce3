// The MDI example's windows: a frame with two children, each title bar painted by a caption
// component of its own.
#pragma once

#include "classlib/Forms.h"

// Makes the frame (the application's main form, owned by the application) and its two children,
// and shows them; the second child is the active one.
TForm* CreateMdiCaptionsFrame();
