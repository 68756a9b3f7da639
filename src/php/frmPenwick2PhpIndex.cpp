// The PHP function index builder command.
#include "app/frmPenwick2.h"

void frmPenwick2::mnuHelpParsePHPDocumentation_Click() {}
