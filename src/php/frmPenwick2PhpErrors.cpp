// The PHP error-log command and the Errors pane's report.
#include "app/frmPenwick2.h"

void frmPenwick2::mnuPHPErrors_Click() {}

void frmPenwick2::Inkwell1_ContentRequested(QString&, TextBlock&) {}
