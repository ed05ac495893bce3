// The painted title bar as a screen reader finds it: the platform's title-bar object, with our
// buttons in it, named as the platform names its own.
#include "caption/VexaCap.h"

#include <oleacc.h>

#include "classlib/Accessible.h"

namespace {

String ButtonName(TCaptionButtonKind kind, HWND window)
{
    switch (kind) {
    case cbMinimize: return IsIconic(window) ? "Restore" : "Minimize";
    case cbMaximize: return IsZoomed(window) ? "Restore" : "Maximize";
    case cbHelp: return "Help";
    default: return "Close";
    }
}

RECT ToScreen(RECT r, const RECT& window)
{
    OffsetRect(&r, window.left, window.top);
    return r;
}

}  // namespace

void TVexaCaption::WMGetObject(TMessage& m)
{
    // Left to right, as they are seen.
    static const TCaptionButtonKind order[] = {cbHelp, cbMinimize, cbMaximize, cbClose};
    auto shown = [this] {
        std::vector<TVexaCaptionSystemButton*> buttons;
        for (TCaptionButtonKind kind : order)
            if (TVexaCaptionSystemButton* button = Button(kind); button && button->Visible()) buttons.push_back(button);
        return buttons;
    };
    auto describe = [this, shown] {
        RECT wr;
        GetWindowRect(FHandle, &wr);
        TAccessibleElement bar;
        bar.Name = FForm->Caption();
        bar.Role = ROLE_SYSTEM_TITLEBAR;
        bar.ScreenRect = ToScreen(FCaptionRect, wr);
        std::vector<TAccessibleElement> elements{bar};
        for (TVexaCaptionSystemButton* button : shown()) {
            TAccessibleElement e;
            e.Name = ButtonName(button->Kind(), FHandle);
            e.Role = ROLE_SYSTEM_PUSHBUTTON;
            e.State = (button->Enabled() ? 0 : STATE_SYSTEM_UNAVAILABLE) | (button->IsDown() ? STATE_SYSTEM_PRESSED : 0);
            e.ScreenRect = ToScreen(button->FrameRect(), wr);
            e.DefaultAction = "Press";
            elements.push_back(e);
        }
        return elements;
    };
    auto press = [shown](int child) {
        const std::vector<TVexaCaptionSystemButton*> buttons = shown();
        if (child >= 1 && static_cast<size_t>(child) <= buttons.size() && buttons[child - 1]->Enabled())
            buttons[child - 1]->PerformCommand(nullptr);
    };
    m.Result = AnswerGetObject(FHandle, m.WParam, m.LParam, OBJID_TITLEBAR, describe, press);
    if (!m.Result) CallDefault(m);
}
