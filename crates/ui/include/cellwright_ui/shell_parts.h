#pragma once
// The neighbouring parts of the window whose state the application state holds: the grid and
// its editor, text boxes, dialogs, the File view, printing, key tips and the control channel.

#include "cellwright_ui/backstage.h"
#include "cellwright_ui/control.h"
#include "cellwright_ui/dialogs.h"
#include "cellwright_ui/editor.h"
#include "cellwright_ui/grid.h"
#include "cellwright_ui/keytips.h"
#include "cellwright_ui/printing.h"
#include "cellwright_ui/text_box.h"
