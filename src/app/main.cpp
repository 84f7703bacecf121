#include "AppShell.h"
#include "Exceptions.h"
#include "TApplication.h"
#include "UniMain.h"
#include "uCommThread.h"

#include <memory>

int main(int argc, char* argv[])
{
    TApplication app(argc, argv);
    std::unique_ptr<IShell> shell;
    Guarded([&] { shell = CreateAppShell(); });
    int result = 0;
    {
        TfrmMain window(shell.get());
        window.show();
        result = app.exec();
    }
    // The link object outlives the window and goes while the application
    // object, which its port and timers need, is still there.
    CommThread.reset();
    return result;
}
