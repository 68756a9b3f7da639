/*
 * Hands long work to TransferRunner unless a derived Platform overrides it.
 */
#include "platform/Platform.h"

#include "platform/TransferRunner.h"

void Platform::RunWork(QWidget* owner, const QString& label, const LongWork& work) {
    TransferRunner::Run(owner, label, work);
}
