// Not a test: a window with a painted title bar to look at and to try by hand (drag, buttons,
// window menu, double-clicks, Alt+Space). Runs until closed. An argument "inactive" opens a
// second window over it, so the first one shows its inactive colours.
#include <cstring>

#include "caption/VexaCap.h"
#include "classlib/Application.h"
#include "classlib/Button.h"

int main(int argc, char** argv)
{
    Application->Initialize();
    RegisterCaptionComponents();
    auto* form = new TForm(Application);
    form->SetCaption("Varnel Mail");
    form->SetBorderStyle(bsSingle);
    form->SetBounds(245, 149, 448, 323);
    form->SetClientWidth(442);
    form->SetClientHeight(298);
    auto* button = new TButton(form);
    button->SetParent(form);
    button->SetBounds(8, 104, 65, 17);
    button->SetCaption("&Connect");
    Application->SetMainForm(form);
    auto* caption = new TVexaCaption(form);
    caption->CaptionFont()->SetStyle({fsBold});
    caption->CaptionFont()->SetColor(clBlack);
    form->Show();
    if (argc > 1 && std::strcmp(argv[1], "inactive") == 0) {
        auto* other = new TForm(Application);
        other->SetCaption("Another window");
        other->SetBounds(520, 400, 300, 200);
        other->Show();
    }
    Application->Run();
    return 0;
}
