#include "classlib/Registration.h"

#include "classlib/Bevel.h"
#include "classlib/Button.h"
#include "classlib/Edit.h"
#include "classlib/Forms.h"
#include "classlib/Label.h"
#include "classlib/Memo.h"
#include "classlib/Panel.h"

void RegisterClasslibComponents()
{
    RegisterComponentClass<TForm>("TForm");
    RegisterComponentClass<TPanel>("TPanel");
    RegisterComponentClass<TBevel>("TBevel");
    RegisterComponentClass<TLabel>("TLabel");
    RegisterComponentClass<TButton>("TButton");
    RegisterComponentClass<TEdit>("TEdit");
    RegisterComponentClass<TMemo>("TMemo");
}
