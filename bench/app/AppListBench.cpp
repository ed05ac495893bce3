// "List All" of the 100,000-message mailbox through the exerciser's window: its button handlers,
// its client and every line into its transcript, with the window on screen. bench/app/run sets
// it beside the POP3 client benchmark's List with a counting handler.
#include "app/PopTst1.h"
#include "classlib/Application.h"
#include "classlib/Button.h"
#include "classlib/Edit.h"
#include "classlib/Label.h"
#include "classlib/Memo.h"
#include "pop3/BenchRun.h"
#include "pop3/Pop3Cli.h"

int main()
{
    std::string why;
    const int port = Pop3ServerPort(&why);
    if (port == 0) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return 1;
    }
    Application->Initialize();
    RegisterExerciserComponents();
    TPOP3ExcercizerForm* form = nullptr;
    Application->CreateForm(form);
    form->Show();
    Application->ProcessMessages();
    // The benchmark server listens on a port of its own rather than the service's.
    form->HostEdit->SetText("pop3://" + std::string(kPop3Host) + ":" + std::to_string(port));
    form->UserNameEdit->SetText(kPop3Big.user);
    form->PassWordEdit->SetText(kPop3Big.pass);

    const double start = WallSeconds();
    form->ListAllButtonClick(form->ListAllButton);
    const bool listed = form->InfoLabel->Caption() == "List All ok";
    form->DisconnectButtonClick(form->DisconnectButton);
    const double seconds = WallSeconds() - start;
    if (!listed || form->InfoLabel->Caption() != "Quit ok") {
        std::fprintf(stderr, "the listing failed: %s\n", form->Pop3Client->ErrorMessage().c_str());
        return 1;
    }
    // The transcript holds the log-in, the frame and one line per message.
    const long long lines = form->DisplayMemo->Lines()->Count();
    PrintResult(seconds, lines, 0, 0);
    Application->DestroyComponents();
    return 0;
}
