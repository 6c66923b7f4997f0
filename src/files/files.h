// Files and tools: loading and saving, the pick list, the files menu and file keys, the
// open-file browser, the DOS shell and the external tools. This is the header other
// subsystems include.
#pragma once

#include "files/external_tools.h"
#include "files/file_keys.h"
#include "files/file_list_panel.h"
#include "files/load_save.h"
#include "files/open_file_browser.h"
#include "files/pick_list.h"
#include "files/pick_list_dialog.h"
