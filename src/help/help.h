// Help and search: the help viewer (F1) and find/replace (Ctrl-Q, Ctrl-I, Ctrl-L).
// This is the header other subsystems include.
#pragma once

#include "help/find_dialog.h"
#include "help/find_replace.h"
#include "help/help_viewer.h"
