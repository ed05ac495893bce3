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

// A reader may hold the object longer than this component lives: it then describes nothing.
void TVexaCaption::WMGetObject(TMessage& m)
{
    const std::shared_ptr<TVexaCaption*> self = FAccessibleSelf;
    auto describe = [self] {
        std::vector<TAccessibleElement> elements;
        TVexaCaption* caption = *self;
        if (!caption) return elements;
        RECT wr;
        GetWindowRect(caption->FHandle, &wr);
        TAccessibleElement bar;
        bar.Name = caption->FForm->Caption();
        bar.Role = ROLE_SYSTEM_TITLEBAR;
        bar.ScreenRect = ToScreen(caption->FCaptionRect, wr);
        elements.push_back(bar);
        for (TVexaCaptionSystemButton* button : caption->ShownButtons()) {
            TAccessibleElement e;
            e.Name = ButtonName(button->Kind(), caption->FHandle);
            e.Role = ROLE_SYSTEM_PUSHBUTTON;
            e.State = (button->Enabled() ? 0 : STATE_SYSTEM_UNAVAILABLE) | (button->IsDown() ? STATE_SYSTEM_PRESSED : 0);
            e.ScreenRect = ToScreen(button->FrameRect(), wr);
            e.DefaultAction = "Press";
            elements.push_back(e);
        }
        return elements;
    };
    auto press = [self](int child) {
        if (!*self) return;
        const std::vector<TVexaCaptionSystemButton*> buttons = (*self)->ShownButtons();
        if (child >= 1 && static_cast<size_t>(child) <= buttons.size() && buttons[child - 1]->Enabled())
            buttons[child - 1]->PerformCommand(nullptr);
    };
    m.Result = AnswerGetObject(FHandle, m.WParam, m.LParam, OBJID_TITLEBAR, describe, press);
    if (!m.Result) CallDefault(m);
}

// Left to right, as they are seen.
std::vector<TVexaCaptionSystemButton*> TVexaCaption::ShownButtons() const
{
    std::vector<TVexaCaptionSystemButton*> buttons;
    for (TCaptionButtonKind kind : {cbHelp, cbMinimize, cbMaximize, cbClose})
        if (TVexaCaptionSystemButton* button = Button(kind); button && button->Visible()) buttons.push_back(button);
    return buttons;
}
