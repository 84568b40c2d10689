#include "ProgramDialogs.h"

void RegisterProgramDialogs()
{
    static CProgramDialogs dialogs;
    SetShellDialogs(&dialogs);
}
