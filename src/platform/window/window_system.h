// Which of Qt's window-system platforms the program runs on, and what that platform lets a
// program know about its windows.
#pragma once

// Called before Qt starts. On a Wayland desktop that also offers X11 (DISPLAY set, as GNOME
// and KDE do through XWayland), Qt's X11 platform: a Wayland client may neither place its
// window nor bring it forward. A platform the user chose (QT_QPA_PLATFORM) is left alone.
void ChooseWindowSystem();

// False where a program neither places its windows nor learns where they are (Wayland):
// there a stored position is neither applied nor replaced by a made-up one.
bool WindowPositionsKnown();

// Makes the platform's accessibility bridge, through which screen readers see the windows,
// now rather than when the first control is made, as it would be. On Linux the bridge asks
// the session bus whether a screen reader listens and waits for the answer (or, without a
// bus, for the attempt to start one): made while other work of the start runs on its own
// thread, the wait costs the start nothing. Called once the Qt application exists.
void StartAccessibility();
