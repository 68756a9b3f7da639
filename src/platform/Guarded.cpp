#include "platform/Guarded.h"

#include "components/base/Failure.h"
#include "platform/Platform.h"

#include <exception>

void Guarded(Platform& platform, QWidget* owner, const std::function<void()>& handler) {
    try {
        handler();
    } catch (const Cancelled&) {
        // The user stopped the work and knows it; what it would have changed is as it was.
        platform.SetMousePointer(owner, MousePointer::Default);
    } catch (const std::exception& failure) {
        platform.SetMousePointer(owner, MousePointer::Default);
        platform.ShowFailure(owner, QString::fromStdString(failure.what()));
    }
}
