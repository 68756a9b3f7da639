#pragma once
// Runs one of a window's handlers. A failure it raises is shown to the user in the program's own box,
// with the mouse pointer back to the default, instead of escaping into the event loop and ending Penwick.
// Work the user cancelled is not a failure to tell them about.
#include <functional>

class Platform;
class QWidget;

void Guarded(Platform& platform, QWidget* owner, const std::function<void()>& handler);
