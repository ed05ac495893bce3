// A window with every kind of control, laid out like the exerciser's main window, to be looked
// at: the controls must look like the platform's own in the form's font. Runs until closed.
#include "classlib/Application.h"
#include "classlib/Bevel.h"
#include "classlib/Button.h"
#include "classlib/Edit.h"
#include "classlib/Forms.h"
#include "classlib/Label.h"
#include "classlib/Memo.h"
#include "classlib/Panel.h"
#include "classlib/SpeedButton.h"
#include "wait/Wait.h"

namespace {

template <class T>
T* Place(TForm* form, TWinControl* parent, int left, int top, int width, int height)
{
    T* control = new T(form);
    control->SetParent(parent);
    control->SetBounds(left, top, width, height);
    return control;
}

TLabel* Label(TForm* form, TWinControl* parent, int left, int top, int width, const char* caption)
{
    TLabel* label = Place<TLabel>(form, parent, left, top, width, 13);
    label->SetCaption(caption);
    return label;
}

TButton* Button(TForm* form, int left, int top, int width, const char* caption)
{
    TButton* button = Place<TButton>(form, form, left, top, width, 17);
    button->SetCaption(caption);
    return button;
}

TEdit* Edit(TForm* form, int left, int top, int width, const char* text)
{
    TEdit* edit = Place<TEdit>(form, form, left, top, width, 21);
    edit->SetText(text);
    return edit;
}

TForm* BuildForm()
{
    auto* form = new TForm(nullptr);
    form->SetCaption("Varnel Mail");
    form->SetBorderStyle(bsSingle);
    form->SetBounds(245, 149, 448, 323);
    form->SetClientWidth(442);
    form->SetClientHeight(298);

    auto* panel = Place<TPanel>(form, form, 0, 0, 442, 129);
    panel->SetAlign(alTop);
    Place<TBevel>(form, panel, 288, 8, 137, 113);
    Label(form, panel, 80, 152, 44, "InfoLabel");  // below the panel's edge: clipped away
    Label(form, panel, 24, 16, 56, "Mail Server ");
    Label(form, panel, 32, 48, 54, "Username  ");
    Label(form, panel, 32, 80, 52, "Password  ");
    Label(form, panel, 296, 16, 83, "Message Number");
    Label(form, panel, 352, 40, 25, "Lines");
    auto* speed = Place<TSpeedButton>(form, panel, 232, 40, 45, 22);
    speed->SetCaption("Speed");

    Button(form, 8, 104, 65, "&Connect");
    auto* wait = Place<TWait>(form, form, 312, 40, 25, 25);
    wait->SetCaption("60");
    auto* memo = Place<TMemo>(form, form, 0, 129, 442, 169);
    memo->SetAlign(alClient);
    memo->SetReadOnly(true);
    memo->SetScrollBars(ssVertical);
    memo->Font()->SetName("Arial");
    memo->Font()->SetColor(clBlack);
    memo->Font()->SetCharset(ANSI_CHARSET);
    for (int i = 1; i <= 40; ++i)
        memo->Lines()->Add(Format("MsgNum = %d       MsgSize = %d", {i, 1000 + 37 * i}));
    Button(form, 152, 104, 65, "&Disconnect");
    Edit(form, 88, 8, 81, "localhost");
    Edit(form, 88, 40, 81, "ZORBAK");
    Edit(form, 88, 72, 81, "secret")->SetPasswordChar('*');
    Edit(form, 384, 16, 33, "1");
    Button(form, 80, 104, 65, "List All");
    Button(form, 296, 96, 121, "Delete Message");
    Button(form, 296, 72, 121, "Display Header or Lines");
    Edit(form, 384, 40, 33, "0");
    return form;
}

}  // namespace

int main()
{
    Application->Initialize();
    TForm* form = BuildForm();
    Application->SetMainForm(form);
    Application->Run();
    delete form;
    return 0;
}
