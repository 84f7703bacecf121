// Compiled into each test executable; see TestRunner.h.
#include "TestRunner.h"

int main(int argc, char** argv)
{
    return RunTests(argc, argv);
}
