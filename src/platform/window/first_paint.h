// Work that can wait until the program's first window is on the screen.
#pragma once

#include <QObject>
#include <chrono>
#include <functional>

// Runs then, once, on the UI thread, after the first paint of any of the program's widgets
// has been handled (the window it lies in drawn and handed to the window system), or after
// latest should no widget have been painted by then (a window started minimised is not). Not
// run when context is gone before; the watch it keeps is context's child.
void AfterFirstPaint(QObject* context, std::function<void()> then,
                     std::chrono::milliseconds latest = std::chrono::seconds(1));
