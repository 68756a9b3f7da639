// Tools > Code Library: opens the snippet library window.
#include "app/frmPenwick2.h"

void frmPenwick2::mnuCodeLibrary_Click() {}
