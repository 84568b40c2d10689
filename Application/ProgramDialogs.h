#pragma once

#include "ShellDialogs.h"

// The dialogs that the libraries above the shell make (editors, manager,
// options, setup), handed to the shell through its one interface. What no
// library provides yet is reported by the built-in implementation as not
// available.
class CProgramDialogs : public CUnavailableDialogs
{
};

// Makes the program's dialogs the ones the shell asks for; the object lives
// until the process ends.
void RegisterProgramDialogs();
