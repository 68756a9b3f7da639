#include "platform/Guarded.h"

#include "platform/Platform.h"

#include <exception>

void Guarded(Platform& platform, QWidget* owner, const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& failure) {
        platform.SetMousePointer(owner, MousePointer::Default);
        platform.ShowFailure(owner, QString::fromStdString(failure.what()));
    }
}
