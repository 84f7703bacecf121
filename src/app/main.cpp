#include "AppShell.h"
#include "Exceptions.h"
#include "TApplication.h"
#include "UniMain.h"

#include <memory>

int main(int argc, char* argv[])
{
    TApplication app(argc, argv);
    std::unique_ptr<IShell> shell;
    Guarded([&] { shell = CreateAppShell(); });
    TfrmMain window(shell.get());
    window.show();
    return app.exec();
}
