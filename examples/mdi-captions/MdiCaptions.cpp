#include "MdiCaptions.h"

#include "caption/VexaCap.h"
#include "classlib/Application.h"
#include "classlib/Label.h"

namespace {

void AddChild(const char* caption, const char* text, int left, int top)
{
    auto* child = new TForm(Application);
    child->SetFormStyle(fsMDIChild);
    child->SetCaption(caption);
    child->SetBounds(left, top, 300, 160);
    auto* label = new TLabel(child);
    label->SetParent(child);
    label->SetBounds(12, 12, 270, 20);
    label->SetCaption(text);
    new TVexaCaption(child);
    child->Show();
}

}  // namespace

TForm* CreateMdiCaptionsFrame()
{
    auto* frame = new TForm(Application);
    frame->SetFormStyle(fsMDIForm);
    frame->SetCaption("MDI captions");
    frame->SetBounds(40, 40, 680, 420);
    Application->SetMainForm(frame);
    auto* bar = new TVexaCaption(frame);
    bar->SetApplicationName("Varnel Mail - ");
    frame->Show();
    AddChild("Inbox", "Ctrl+F6: the other window. Ctrl+F4: close.", 16, 16);
    AddChild("Outbox", "Minimised, I am dragged by my title bar.", 340, 120);
    return frame;
}
